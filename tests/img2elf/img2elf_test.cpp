// img2elf on real files: the bundled example read by objdump, readelf and gdb; a program run
// under qemu-m68k; and the inputs it must refuse without leaving a file behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/files.h"
#include "img2elf/img2elf.h"
#include "imgfmt/symbol_listing.h"
#include "tests/img2elf/exit_status_program.h"
#include "tests/img2elf/program_builder.h"
#include "tests/support/test_support.h"
#include "tools/mkobj/fixture.h"

namespace ts = testing_support;
using namespace img2elf_test;

namespace {

// The outside tools these tests need: a missing one fails the test (./setup.sh installs them).
bool have_tools(std::initializer_list<const char*> tools) {
    bool all = true;
    for (const char* t : tools)
        if (ts::run_command(std::string("command -v ") + t + " >/dev/null 2>&1") != 0) {
            ADD_FAILURE() << t << " is missing: run ./setup.sh";
            all = false;
        }
    return all;
}

std::string hex(uint32_t v, const char* format = "%x") {
    char buf[16];
    snprintf(buf, sizeof buf, format, v);
    return buf;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The main job on the bundled example, run once for the tests of its demo.elf.
class ExampleElf : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new ts::scratch_dir;
        std::string bin = std::getenv("ROM68_BIN");
        std::string console;
        status_ = ts::run_command("bash '" ROM68_SOURCE_DIR "/examples/run.sh' '" +
                                      bin.substr(0, bin.find_last_of('/')) + "' '" +
                                      dir_->file("work") + "' 2>&1",
                                  &console);
        console_ = console;
    }
    static void TearDownTestSuite() { delete dir_; }
    void SetUp() override { ASSERT_EQ(status_, 0) << console_; }

    static std::string work(const std::string& name) { return dir_->file("work/" + name); }
    static std::string tool(const std::string& command) {
        std::string out;
        EXPECT_EQ(ts::run_command(command + " '" + work("demo.elf") + "' 2>&1", &out), 0) << out;
        return out;
    }

    static inline ts::scratch_dir* dir_ = nullptr;
    static inline int status_ = -1;
    static inline std::string console_;
};

TEST_F(ExampleElf, ReadelfFindsNothingToWarnAbout) {
    if (!have_tools({"m68k-linux-gnu-readelf"})) return;
    std::string out = tool("m68k-linux-gnu-readelf -a -W");
    EXPECT_FALSE(contains(out, "Warning") || contains(out, "Error")) << out;
    EXPECT_TRUE(contains(out, "Flags:                             0x1000000, m68000")) << out;
    EXPECT_TRUE(contains(out, "Entry point address:               0x30")) << out; // reset vector
    struct stat st {};
    ASSERT_EQ(stat(work("demo.elf").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
}

TEST_F(ExampleElf, ObjdumpShowsTheListedNamesAndTheSlots) {
    if (!have_tools({"m68k-linux-gnu-objdump"})) return;
    std::string out = tool("m68k-linux-gnu-objdump -d");
    imgfmt::listing_read listing = imgfmt::read_symbol_listing(ts::read_text(work("demo.sym")));
    ASSERT_TRUE(listing.ok) << listing.cause;
    uint32_t strcpy_address = 0;
    for (const auto& s : listing.listing.hunks[0].symbols) {
        if (s.name == imgfmt::hunk_end_name(0)) continue;
        EXPECT_TRUE(contains(out, hex(s.value, "%08x") + " <" + s.name + ">:")) << s.name;
        if (s.name == "strcpy") strcpy_address = s.value;
    }
    ASSERT_NE(strcpy_address, 0u);
    // The slot is disassembled as a jump to the routine.
    size_t slot = out.find("<strcpy.slot>:\n");
    ASSERT_NE(slot, std::string::npos) << out;
    std::string line = out.substr(slot, out.find('\n', out.find('\n', slot) + 1) - slot);
    EXPECT_TRUE(contains(line, "jmp " + hex(strcpy_address) + " <strcpy>")) << line;
}

TEST_F(ExampleElf, GdbLoadsItFor68000) {
    if (!have_tools({"gdb-multiarch"})) return;
    std::string out = tool("gdb-multiarch -batch -nx -ex 'show architecture' -ex 'info symbol main'"
                           " -ex 'x/s &greeting'");
    EXPECT_TRUE(contains(out, "m68k:68000")) << out;
    EXPECT_TRUE(contains(out, "main in section .text")) << out;
    EXPECT_TRUE(contains(out, "<greeting>:\t\"hello from ROM!\"")) << out;
}

TEST(Qemu, MergedProgramExitsWithTheStatusItComputes) {
    if (!have_tools({"qemu-m68k"})) return;
    ts::scratch_dir dir;
    ts::write_file("prog.r", fixture::build_or_throw(EXIT_STATUS_PROGRAM));
    std::string out;
    ASSERT_EQ(ts::run_command(
                  "'" + ts::program_path("romlink") + "' -t +c 100000 -o prog prog.r 2>&1", &out),
              0)
        << out;
    ts::run_result r = ts::run(img2elf::run, {"--merge", "prog"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ts::run_command("qemu-m68k -cpu m68000 ./prog.elf"), 42);
}

// Reads a long of initialised data and one of uninitialised data by their absolute
// addresses and exits with their sum, 42: wherever the linker puts the parts.
const char* const ABSOLUTE_PROGRAM = R"(module main
named pg global 0 main
named dt global 0 value
named bs global 0 scratch
bss_size 4
ABSDATA 22 39            # move.l  value,d1
LEXPR GBLSYM 1
ABSDATA d2 b9            # add.l   scratch,d1
LEXPR GBLSYM 2
ABSDATA 70 01 4e 40      # moveq #1,d0; trap #0: exit(d1)
USEDATA
ABSDATA 00 00 00 2a
THEEND
)";

// A loader maps whole pages: parts that share a page, touching or not, keep their bytes.
TEST(Qemu, MergedPartsThatShareAPageKeepTheirBytes) {
    if (!have_tools({"qemu-m68k"})) return;
    for (const char* bases :
         {"+d 200000 +u 200100", "+u 100100", "+d 100400 +u 100100", "+d 200100 +u 200000", ""}) {
        SCOPED_TRACE(bases);
        ts::scratch_dir dir;
        ts::write_file("prog.r", fixture::build_or_throw(ABSOLUTE_PROGRAM));
        std::string out;
        ASSERT_EQ(ts::run_command("'" + ts::program_path("romlink") + "' -t +c 100000 " + bases +
                                      " -o prog prog.r 2>&1",
                                  &out),
                  0)
            << out;
        ts::run_result r = ts::run(img2elf::run, {"--merge", "prog"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ts::run_command("qemu-m68k -cpu m68000 ./prog.elf"), 42);
    }
}

// An overlay hunk of a real link: not loaded, linked for address 0, with its names.
TEST(Overlay, BecomesAnUnloadedSectionWithItsNames) {
    if (!have_tools({"m68k-linux-gnu-objdump"})) return;
    ts::scratch_dir dir;
    ts::write_file("prog.r", fixture::build_or_throw(EXIT_STATUS_PROGRAM));
    ts::write_file("ov.r", fixture::build_or_throw("module ov\n"
                                                   "named pg global 0 ovf\n"
                                                   "named pg global 2 ovg\n"
                                                   "ABSDATA 4e 71 4e 75   # nop; rts\n"
                                                   "THEEND\n"));
    std::string out;
    ASSERT_EQ(ts::run_command("'" + ts::program_path("romlink") +
                                  "' -t +c 100000 -o prog prog.r +o1 ov.r 2>&1",
                              &out),
              0)
        << out;
    ts::run_result r = ts::run(img2elf::run, {"prog"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(ts::run_command("m68k-linux-gnu-objdump -d -j .overlay1 prog.elf", &out), 0);
    EXPECT_TRUE(contains(out, "00000000 <ovf>:\n   0:\t4e71 ")) << out;
    EXPECT_TRUE(contains(out, "00000002 <ovg>:\n   2:\t4e75 ")) << out;
    ASSERT_EQ(ts::run_command("m68k-linux-gnu-readelf -lW prog.elf", &out), 0);
    EXPECT_FALSE(contains(out, ".overlay1")) << out; // in no segment
}

// A small program whose image and listing belong together.
void write_program(const layout& l = layout{}) {
    ts::write_file("img", image_of(l));
    ts::write_text("img.sym", listing_of(l));
}

TEST(Img2elf, RefusesBadInputsAndLeavesNoFile) {
    struct bad_input {
        const char* what;
        void (*prepare)();
        std::vector<std::string> args;
        const char* message;
    };
    const bad_input cases[] = {
        {"shorter than a header",
         [] {
             write_program();
             ts::write_file("img", {0x60, 0x1a, 0});
         },
         {"img"},
         "img: shorter than an image header"},
        {"error-marked image",
         [] {
             write_program();
             ts::bytes b = ts::read_file("img");
             b[0] = b[1] = 0;
             ts::write_file("img", b);
         },
         {"img"},
         "img: the link that wrote this image counted errors (magic 0): mend them and link "
         "again"},
        {"foreign listing",
         [] {
             layout other;
             other.code_size = 0x102;
             write_program();
             ts::write_text("img.sym", listing_of(other));
         },
         {"img"},
         "img.sym: listing does not belong to the image: link again with -t, or name the listing "
         "of this image with -s"},
        {"image longer than its hunks",
         [] {
             write_program();
             ts::bytes b = ts::read_file("img");
             b.push_back(0);
             ts::write_file("img", b);
         },
         {"img"},
         "img.sym: listing does not belong to the image: link again with -t, or name the listing "
         "of this image with -s"},
        {"listing with an overlay for an image without",
         [] {
             layout with_overlay;
             with_overlay.overlay_sizes = {0x22};
             write_program();
             ts::write_text("img.sym", listing_of(with_overlay));
         },
         {"img"},
         "img.sym: listing does not belong to the image: link again with -t, or name the listing "
         "of this image with -s"},
        {"a part past the top of memory",
         [] {
             layout l;
             l.code_base = 0xfffffff0;
             write_program(l);
         },
         {"img"},
         "img: a part of the program runs past address ffffffff: link it at lower addresses "
         "(romlink +c, +d, +u)"},
        {"malformed listing",
         [] {
             write_program();
             std::string text = ts::read_text("img.sym");
             ts::write_text("img.sym", text.replace(text.find("\t00100000 __H0_org"), 1, " "));
         },
         {"img"},
         "img.sym: line 2: not a symbol line"},
        {"no listing",
         [] {
             write_program();
             host::remove_file("img.sym");
         },
         {"img"},
         "img.sym: no symbol listing (link with -t to write it, or name it with -s)"},
        {"no image",
         [] {
             write_program();
             host::remove_file("img");
         },
         {"img"},
         "img: cannot open image: No such file or directory"},
        {"overlapping bases",
         [] {
             layout l;
             l.with_bases = true;
             l.data_base = 0x100080; // inside the code
             l.udata_base = 0x200000;
             write_program(l);
         },
         {"img"},
         "img: code, data and uninitialised data overlap: link with bases that keep them apart "
         "(romlink +c, +d, +u)"},
        {"output over the image",
         [] { write_program(); },
         {"-o", "img", "img"},
         "img: the output would replace the input img"},
        {"output over the listing",
         [] { write_program(); },
         {"-o", "./img.sym", "img"},
         "./img.sym: the output would replace the input img.sym"},
        {"output a device",
         [] { write_program(); },
         {"-o", "/dev/null", "img"},
         "/dev/null: cannot write: not a plain file (a device, a pipe or a directory is never "
         "replaced by an output): name a plain file with -o"},
        {"unknown entry symbol",
         [] { write_program(); },
         {"-e", "nowhere", "img"},
         "img: entry 'nowhere' is neither a symbol of the listing nor a hexadecimal address"},
    };
    for (const bad_input& c : cases) {
        SCOPED_TRACE(c.what);
        ts::scratch_dir dir;
        c.prepare();
        ts::folder before = ts::snapshot();
        ts::run_result r = ts::run(img2elf::run, c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("img2elf: ") + c.message + "\n");
        EXPECT_EQ(ts::snapshot(), before);
    }
}

TEST(Img2elf, FailedWriteLeavesNoFile) {
    using host::faults::op;
    for (op kind : {op::create, op::close, op::rename}) {
        SCOPED_TRACE(ts::fault_name(kind));
        ts::scratch_dir dir;
        write_program();
        ts::write_text("img.elf", "an earlier file");
        ts::folder before = ts::snapshot();
        host::faults::arm(kind, 1);
        ts::run_result r = ts::run(img2elf::run, {"img"});
        host::faults::disarm();
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(contains(r.err, "img2elf: img.elf: cannot ")) << r.err;
        EXPECT_EQ(ts::snapshot(), before);
    }
}

// A command line that cannot be read: the first line says why, the second how to call.
TEST(Img2elf, UsageErrors) {
    const struct {
        std::vector<std::string> args;
        const char* first_line;
    } cases[] = {
        {{}, "img2elf: no image named"},
        {{"--bogus", "img"}, "img2elf: unknown option --bogus"},
        {{"img", "other"}, "img2elf: more than one image: img, other"},
        {{"img", "-o"}, "img2elf: option -o needs a value"},
        {{"-e=main", "--reset-vector", "img"},
         "img2elf: the entry is given twice (-e, --reset-vector)"},
    };
    for (const auto& c : cases) {
        ts::run_result r = ts::run(img2elf::run, c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string(c.first_line) + "\nusage: img2elf [options] IMAGE\n");
    }
}

// The listing is found under the linker's name for it; the output is the image's name with
// ".elf" appended.
TEST(Img2elf, FileNames) {
    struct names {
        std::vector<std::string> args;
        std::string image, listing, output;
    };
    const names cases[] = {
        {{"img"}, "img", "img.sym", "img.elf"},
        {{"demo.bin"}, "demo.bin", "demo.sym", "demo.bin.elf"},
        {{"./img"}, "img", "img.sym", "img.elf"}, // the dot of "./" is not an extension's
        {{"-s", "other.lst", "img"}, "img", "other.lst", "img.elf"},
        {{"img", "-o", "out"}, "img", "img.sym", "out"},
        {{"-s=other.lst", "-o=out", "img"}, "img", "other.lst", "out"}, // the joined forms
    };
    for (const names& c : cases) {
        SCOPED_TRACE(c.output);
        ts::scratch_dir dir;
        layout l;
        ts::write_file(c.image, image_of(l));
        ts::write_text(c.listing, listing_of(l));
        ts::run_result r = ts::run(img2elf::run, c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> want = {c.image, c.listing, c.output}; // nothing else
        std::sort(want.begin(), want.end());
        EXPECT_EQ(ts::list_dir("."), want);
    }
}

// Older linkers leave off the bytes of the last page that nothing wrote.
TEST(Img2elf, ImageCutShortReadsTheRestAsZero) {
    ts::scratch_dir dir;
    write_program();
    ts::bytes b = ts::read_file("img");
    ASSERT_GT(b.size(), 6u);
    b.erase(b.end() - 6, b.end());
    ts::write_file("img", b);
    ts::run_result r = ts::run(img2elf::run, {"-o", "out", "img"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "img2elf: warning: img: ends 6 bytes short of its hunks; they are read as 0\n");
    EXPECT_TRUE(ts::exists("out"));
}

} // namespace
