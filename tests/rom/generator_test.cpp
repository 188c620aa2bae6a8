// motgen and intelgen run in-process on images built from text: console lines, statuses,
// the files they leave and the records in them.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "host/files.h"
#include "record_reader.h"
#include "rom/programs.h"
#include "tests/support/test_support.h"
#include "tools/mkobj/fixture.h"

namespace {

using namespace testing_support;

const char* const MOTGEN_BANNER = "MOTGEN 3.6a 6/7/88\n";
const char* const INTELGEN_BANNER = "INTELGEN 3.6a 6/7/88\n";

void make_image(const std::string& name, const std::string& body) {
    write_file(name, fixture::build_or_throw("image\n" + body));
}

run_result motgen(const std::vector<std::string>& args) {
    return run(rom::run_motgen, args);
}
run_result intelgen(const std::vector<std::string>& args) {
    return run(rom::run_intelgen, args);
}

std::string crlf_lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* l : lines)
        text += std::string(l) + "\r\n";
    return text;
}

// Data bytes of a ROM file as (address, byte), checked by the independent reader.
std::vector<std::pair<uint32_t, uint8_t>> srec_data(const std::string& file, int length = 2) {
    rom_test::read_result r = rom_test::read_srecords(read_text(file), length);
    EXPECT_EQ(r.error, "") << file;
    return rom_test::data_bytes(r, length - 1);
}

std::vector<std::pair<uint32_t, uint8_t>> intel_data(const std::string& file) {
    rom_test::read_result r = rom_test::read_intel_hex(read_text(file));
    EXPECT_EQ(r.error, "") << file;
    return rom_test::data_bytes(r, 0);
}

std::vector<std::pair<uint32_t, uint8_t>> counting_at(uint32_t address, int n, int from = 0) {
    std::vector<std::pair<uint32_t, uint8_t>> v;
    for (int i = 0; i < n; ++i)
        v.emplace_back(address + static_cast<uint32_t>(i), static_cast<uint8_t>(from + i));
    return v;
}

TEST(RomGenerators, UsageWithoutArguments) {
    scratch_dir dir;
    run_result m = motgen({});
    EXPECT_EQ(m.status, 0);
    EXPECT_EQ(m.out, std::string(MOTGEN_BANNER) +
                         "usage: motgen [-options] infile\n"
                         "a -- length of data addresses in bytes (2, 3, or 4)\n"
                         "p -- size of individual roms in kilobytes\n"
                         "b -- base address of code in rom\n"
                         "e -- put out only even numbered bytes\n"
                         "o -- put out only odd numbered bytes\n");
    run_result i = intelgen({});
    EXPECT_EQ(i.status, 0);
    EXPECT_EQ(i.out, std::string(INTELGEN_BANNER) + "usage: intelgen [-options] infile\n"
                                                    "p -- size of individual roms in kilobytes\n"
                                                    "b -- base address of code in rom\n"
                                                    "e -- put out only even numbered bytes\n"
                                                    "o -- put out only odd numbered bytes\n");
    EXPECT_TRUE(list_dir(".").empty());
}

TEST(RomGenerators, ThreeBytePrograms) {
    scratch_dir dir;
    make_image("prog.img",
               "code_size 3\ncode_base 0x1000\nbytes 01 02 03\nbytes ee ee # overlay code\n");
    run_result m = motgen({"prog.img"});
    EXPECT_EQ(m.status, 0);
    EXPECT_EQ(m.out, MOTGEN_BANNER);
    EXPECT_EQ(read_text("prog.m00"),
              crlf_lines({"S00600004844521B", "S1060000010203F3", "S9031000EC"}));

    make_image("prog.img", "code_size 2\ndata_size 1\nbytes 01 02 03\n");
    run_result i = intelgen({"prog.img"});
    EXPECT_EQ(i.status, 0);
    EXPECT_EQ(i.out, INTELGEN_BANNER);
    EXPECT_EQ(read_text("prog.h00"), crlf_lines({":03000000010203F7", ":00000001FF"}));
    EXPECT_EQ(list_dir("."), (std::vector<std::string>{"prog.h00", "prog.img", "prog.m00"}));
}

TEST(RomGenerators, SplitsIntoNumberedRomFiles) {
    scratch_dir dir;
    make_image("big.img", "code_base 0x400\npattern 10000\n");
    ASSERT_EQ(motgen({"-p4", "big.img"}).status, 0);
    EXPECT_EQ(list_dir("."),
              (std::vector<std::string>{"big.img", "big.m00", "big.m01", "big.m02"}));
    EXPECT_EQ(srec_data("big.m00"), counting_at(0, 4096));
    EXPECT_EQ(srec_data("big.m01"), counting_at(0, 4096, 4096));
    EXPECT_EQ(srec_data("big.m02"), counting_at(0, 1808, 8192));
    // Only the first file's end record carries the start address.
    std::string first = read_text("big.m00"), later = read_text("big.m01");
    EXPECT_TRUE(first.ends_with("\r\nS9030400F8\r\n"));
    EXPECT_TRUE(later.ends_with("\r\nS9030000FC\r\n"));
    EXPECT_TRUE(later.starts_with("S00600004844521B\r\nS1130000"));

    ASSERT_EQ(intelgen({"-p4", "big.img"}).status, 0);
    EXPECT_EQ(intel_data("big.h02"), counting_at(0, 1808, 8192));

    // Sixteen ROMs number their files in upper-case hexadecimal.
    make_image("many.img", "pattern 16385\n");
    ASSERT_EQ(intelgen({"-p1", "many.img"}).status, 0);
    EXPECT_TRUE(exists("many.h0F"));
    EXPECT_EQ(intel_data("many.h10"), counting_at(0, 1, 16384));
}

TEST(RomGenerators, ProgramEndingAtRomBoundaryLeavesNoEmptyFile) {
    scratch_dir dir;
    make_image("exact.img", "pattern 2048\n");
    ASSERT_EQ(motgen({"exact.img"}).status, 0);
    ASSERT_EQ(intelgen({"exact.img"}).status, 0);
    EXPECT_EQ(list_dir("."), (std::vector<std::string>{"exact.h00", "exact.img", "exact.m00"}));
    EXPECT_EQ(srec_data("exact.m00"), counting_at(0, 2048));

    // No program bytes and base 0: nothing to keep. With a base the file holds header and end.
    make_image("empty.img", "");
    ASSERT_EQ(motgen({"empty.img"}).status, 0);
    EXPECT_FALSE(exists("empty.m00"));
    ASSERT_EQ(motgen({"-b10", "empty.img"}).status, 0);
    EXPECT_EQ(read_text("empty.m00"), crlf_lines({"S00600004844521B", "S9030000FC"}));
}

TEST(RomGenerators, BaseAddressShortensTheFirstRecord) {
    scratch_dir dir;
    make_image("b.img", "pattern 40\n");
    ASSERT_EQ(motgen({"-b5", "b.img"}).status, 0);
    rom_test::read_result r = rom_test::read_srecords(read_text("b.m00"));
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.records.size(), 5u); // header, 11 + 16 + 13 bytes, end
    EXPECT_EQ(r.records[1].address, 5u);
    EXPECT_EQ(r.records[1].data.size(), 11u);
    EXPECT_EQ(r.records[2].address, 16u);
    EXPECT_EQ(r.records[3].address, 32u);
    EXPECT_EQ(srec_data("b.m00"), counting_at(5, 40));

    // A program shorter than the first record is one record of just its bytes.
    make_image("s.img", "bytes 01 02 03\n");
    ASSERT_EQ(intelgen({"-B5", "s.img"}).status, 0);
    EXPECT_EQ(read_text("s.h00"), crlf_lines({":03000500010203F2", ":00000001FF"}));

    // The base counts only in the first ROM: the second starts at 0.
    make_image("two.img", "pattern 2000\n");
    ASSERT_EQ(motgen({"-p1", "-b3f0", "two.img"}).status, 0);
    EXPECT_EQ(srec_data("two.m00"), counting_at(0x3F0, 16));
    EXPECT_EQ(srec_data("two.m01"), counting_at(0, 1024, 16));
    EXPECT_EQ(srec_data("two.m02"), counting_at(0, 960, 1040));
}

TEST(RomGenerators, EvenAndOddBytes) {
    scratch_dir dir;
    make_image("eo.img", "code_size 4\ndata_size 2\nbytes 10 11 12 13 14 15 16 17\n");
    ASSERT_EQ(motgen({"-e", "eo.img"}).status, 0);
    EXPECT_EQ(read_text("eo.e00"),
              crlf_lines({"S00600004844521B", "S1060000101214C3", "S9030000FC"}));
    ASSERT_EQ(intelgen({"-e", "-o", "eo.img"}).status, 0); // the last of -e and -o counts
    EXPECT_EQ(read_text("eo.o00"), crlf_lines({":03000000111315C4", ":00000001FF"}));
    ASSERT_EQ(motgen({"-oe", "eo.img"}).status, 0);
    EXPECT_EQ(srec_data("eo.e00"),
              (std::vector<std::pair<uint32_t, uint8_t>>{{0, 0x10}, {1, 0x12}, {2, 0x14}}));

    // With -e a ROM holds every other byte: addresses count kept bytes.
    make_image("pair.img", "pattern 5000\n");
    ASSERT_EQ(intelgen({"-p1", "-o", "pair.img"}).status, 0);
    EXPECT_EQ(list_dir("."), (std::vector<std::string>{"eo.e00", "eo.img", "eo.o00", "pair.img",
                                                       "pair.o00", "pair.o01", "pair.o02"}));
    auto odd = intel_data("pair.o01");
    ASSERT_EQ(odd.size(), 1024u);
    EXPECT_EQ(odd[0], (std::pair<uint32_t, uint8_t>{0, static_cast<uint8_t>(2049 % 256)}));
    EXPECT_EQ(intel_data("pair.o02").size(), 2500u - 2048u);
}

TEST(RomGenerators, ImageHeaderForms) {
    scratch_dir dir;
    // The 36-byte header: program bytes start at offset 36.
    make_image("h36.img", "header 36\ndata_base 0x20000\nbytes a1 a2\n");
    ASSERT_EQ(motgen({"h36.img"}).status, 0);
    EXPECT_EQ(srec_data("h36.m00"),
              (std::vector<std::pair<uint32_t, uint8_t>>{{0, 0xA1}, {1, 0xA2}}));

    // A 36-byte header that the file cuts after its first 28 bytes is an image without
    // program bytes: the run succeeds and keeps no empty ROM file.
    make_image("cut36.img", "header 36\nbytes a1 a2\ntruncate 30\n");
    run_result cut = motgen({"cut36.img"});
    EXPECT_EQ(cut.status, 0);
    EXPECT_EQ(cut.out, std::string(MOTGEN_BANNER));
    EXPECT_FALSE(exists("cut36.m00"));

    // Sizes of 64 KB and more are read in full.
    make_image("wide.img", "code_size 73728\ndata_size 1024\npattern 74752\n");
    ASSERT_EQ(motgen({"-a3p128", "wide.img"}).status, 0);
    EXPECT_EQ(srec_data("wide.m00", 3), counting_at(0, 74752));
    ASSERT_EQ(intelgen({"-p64", "wide.img"}).status, 0);
    EXPECT_EQ(intel_data("wide.h01"), counting_at(0, 74752 - 65536, 65536));

    // An image that ends before its sizes say: what it holds goes out.
    make_image("short.img", "code_size 100\nbytes 01 02 03\n");
    ASSERT_EQ(intelgen({"short.img"}).status, 0);
    EXPECT_EQ(read_text("short.h00"), crlf_lines({":03000000010203F7", ":00000001FF"}));
}

TEST(RomGenerators, OptionLettersAndBaseName) {
    scratch_dir dir;
    make_image("x.y.img", "code_base 0xFC0000\npattern 20\n");
    ASSERT_EQ(motgen({"-A3P8E", "x.y.img"}).status, 0);
    std::string text = read_text("x.e00"); // the base name ends at the first '.'
    EXPECT_TRUE(text.starts_with("S0070000004844521A\r\nS20E000000"));
    EXPECT_TRUE(text.ends_with("\r\nS804FC0000FF\r\n"));

    // A dot that begins a path component does not end the base name.
    ASSERT_EQ(run_command("mkdir -p d1/.b sub"), 0);
    make_image("d1/img", "bytes 01\n");
    make_image("d1/.b/img.x", "bytes 01\n");
    const struct {
        const char* input;
        const char* output;
    } names[] = {
        {"./x.y.img", "x.h00"},
        {"sub/../d1/img", "d1/img.h00"},
        {"./d1/.b/img.x", "d1/.b/img.h00"},
    };
    for (const auto& n : names) {
        ASSERT_EQ(intelgen({n.input}).status, 0) << n.input;
        EXPECT_TRUE(exists(n.output)) << n.input;
    }
    EXPECT_FALSE(exists(".h00"));
}

struct error_case {
    const char* what;
    bool intel;
    std::vector<std::string> args;
    const char* message;
};

TEST(RomGenerators, ErrorsEndTheRunWithStatusOne) {
    scratch_dir dir;
    make_image("ok.img", "bytes 01\n");
    make_image("magic0.img", "magic 0\nbytes 01\n");
    make_image("magic.img", "magic 0x601C\nbytes 01\n");
    make_image("reloc.img", "no_reloc 0\nbytes 01\n");
    write_file("short.img", {0x60, 0x1A, 0, 0, 0, 1});
    const error_case cases[] = {
        {"foreign letter shown as typed", false, {"-pZ", "ok.img"}, "illegal argument Z"},
        {"intelgen has no -a", true, {"-a3", "ok.img"}, "illegal argument a"},
        {"-a out of range", false, {"-p8a5", "ok.img"}, "illegal argument value 8a5"},
        {"-a without digits", false, {"-a", "ok.img"}, "illegal argument value "},
        {"second input name", false, {"ok.img", "more", "-x"}, "illegal argument string more"},
        {"base at the rom size",
         false,
         {"-b800", "ok.img"},
         "base address exceeds individual rom size of 2048 bytes!"},
        {"rom size 0",
         true,
         {"-p", "ok.img"},
         "base address exceeds individual rom size of 0 bytes!"},
        {"no input name", false, {"-e"}, "can't open input file!"},
        {"missing input", true, {"none.img"}, "can't open input file!"},
        {"directory as input", true, {"."}, "can't open input file!"},
        {"magic 0 of a failed link", false, {"magic0.img"}, "input file is not a .exe file!"},
        {"foreign magic", true, {"magic.img"}, "input file is not a .exe file!"},
        {"short header", false, {"short.img"}, "input file is not a .exe file!"},
        {"relocation records", true, {"reloc.img"}, "input file contains relocation records!"},
    };
    for (const error_case& c : cases) {
        run_result r = c.intel ? intelgen(c.args) : motgen(c.args);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.out, std::string(c.intel ? INTELGEN_BANNER : MOTGEN_BANNER) + c.message + "\n")
            << c.what;
    }
    // No run left a file behind.
    EXPECT_EQ(list_dir("."), (std::vector<std::string>{"magic.img", "magic0.img", "ok.img",
                                                       "reloc.img", "short.img"}));

    // With a base address too, a refused image leaves an earlier file of the first ROM's
    // name as it was (not a file with a header record alone), and no temporary file.
    const struct {
        bool intel;
        std::vector<std::string> args;
        const char* file;
    } kept[] = {
        {false, {"-b10", "magic.img"}, "magic.m00"},
        {false, {"-eb7FF", "short.img"}, "short.e00"},
        {true, {"-b1", "reloc.img"}, "reloc.h00"},
    };
    for (const auto& k : kept) {
        write_text(k.file, "earlier\r\n");
        run_result r = k.intel ? intelgen(k.args) : motgen(k.args);
        EXPECT_EQ(r.status, 1) << k.file;
        EXPECT_EQ(read_text(k.file), "earlier\r\n") << k.file;
        host::remove_file(k.file);
    }
    EXPECT_EQ(list_dir(".").size(), 5u); // nothing else, no temporary file
}

TEST(RomGenerators, FailedRunKeepsTheEarlierFile) {
    scratch_dir dir;
    write_text("prog.m00", "earlier\r\n");
    make_image("prog.img", "magic 0\nbytes 01\n");
    ASSERT_EQ(motgen({"prog.img"}).status, 1);
    EXPECT_EQ(read_text("prog.m00"), "earlier\r\n");
    make_image("prog.img", "bytes 01\n");
    ASSERT_EQ(motgen({"prog.img"}).status, 0);
    EXPECT_EQ(read_text("prog.m00"),
              crlf_lines({"S00600004844521B", "S104000001FA", "S9030000FC"}));
}

TEST(RomGenerators, OutputFailures) {
    scratch_dir dir;
    make_image("prog.img", "pattern 3000\n");
    struct {
        host::faults::op op;
        int nth;
        const char* message;
        std::vector<std::string> files;
    } cases[] = {
        {host::faults::op::create, 1, "can't open output file!", {}},
        {host::faults::op::create, 2, "can't open output file!", {"prog.h00"}},
        {host::faults::op::write, 1, "can't write output file!", {}},
        {host::faults::op::close, 2, "can't write output file!", {"prog.h00"}},
        {host::faults::op::rename, 1, "can't open output file!", {}},
    };
    for (const auto& c : cases) {
        for (const std::string& name : list_dir("."))
            if (name != "prog.img") host::remove_file(name);
        host::faults::arm(c.op, c.nth);
        run_result r = intelgen({"prog.img"});
        host::faults::disarm();
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.out, std::string(INTELGEN_BANNER) + c.message + "\n");
        std::vector<std::string> expected = c.files;
        expected.insert(expected.begin(), "prog.img");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(list_dir("."), expected) << c.message; // no temporary file stays either
    }
}

// A ROM file name taken by a folder is an output that cannot be created; a ROM file that
// would replace the image itself is refused before anything is written.
TEST(RomGenerators, OutputNamesThatCannotBeTaken) {
    scratch_dir dir;
    ASSERT_EQ(run_command("mkdir prog.h00"), 0);
    make_image("prog.img", "bytes 01\n");
    run_result r = intelgen({"prog.img"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, std::string(INTELGEN_BANNER) + "can't open output file!\n");

    make_image("prog.m00", "pattern 3000\n");
    make_image("prog.m02", "pattern 3000\n");
    const struct {
        std::vector<std::string> args;
        const char* image;
    } cases[] = {
        {{"prog.m00"}, "prog.m00"},
        {{"-p1", "prog.m02"}, "prog.m02"}, // the third of three 1 KB ROMs
        {{"-p1", "-b200", "prog.m02"}, "prog.m02"},
        {{"./prog.m00"}, "prog.m00"},
    };
    for (const auto& c : cases) {
        const bytes before = read_file(c.image);
        r = motgen(c.args);
        EXPECT_EQ(r.status, 1) << c.args.back();
        EXPECT_EQ(r.out, std::string(MOTGEN_BANNER) + "output file would replace the input file!\n")
            << c.args.back();
        EXPECT_EQ(read_file(c.image), before) << c.args.back();
        EXPECT_EQ(list_dir("."),
                  (std::vector<std::string>{"prog.h00", "prog.img", "prog.m00", "prog.m02"}));
    }
    // One ROM is enough for this image: prog.m02 is not among its names.
    EXPECT_EQ(motgen({"prog.m02"}).status, 0);
}

// Records whose address does not fit the record's address field are refused.
TEST(RomGenerators, RefusesAddressesBeyondTheRecordField) {
    scratch_dir dir;
    make_image("full.img", "pattern 65536\n");
    make_image("over.img", "pattern 65537\n");
    make_image("high.img", "code_base 0x10000\nbytes 01\n");
    const error_case cases[] = {
        {"S1 beyond 64K",
         false,
         {"-p128", "over.img"},
         "rom address 0x10000 does not fit in a 16-bit record address! use -a3 or -a4, or roms "
         "of at most 64 kilobytes (-p64)"},
        {"intel beyond 64K",
         true,
         {"-p128", "over.img"},
         "rom address 0x10000 does not fit in a 16-bit record address! use roms of at most 64 "
         "kilobytes (-p64)"},
        {"base beyond 64K",
         true,
         {"-p128", "-b10000", "full.img"},
         "rom address 0x10000 does not fit in a 16-bit record address! use roms of at most 64 "
         "kilobytes (-p64)"},
        {"S2 beyond 16M",
         false,
         {"-a3", "-p32768", "-bFFFFFF", "full.img"},
         "rom address 0x1000000 does not fit in a 24-bit record address! use -a4, or roms of at "
         "most 16384 kilobytes (-p16384)"},
        {"start address in S9",
         false,
         {"high.img"},
         "start address 0x10000 does not fit in a 16-bit record address! use -a3 or -a4"},
    };
    for (const error_case& c : cases) {
        run_result r = c.intel ? intelgen(c.args) : motgen(c.args);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.out, std::string(c.intel ? INTELGEN_BANNER : MOTGEN_BANNER) + c.message + "\n")
            << c.what;
    }
    EXPECT_EQ(list_dir("."), (std::vector<std::string>{"full.img", "high.img", "over.img"}));

    // Up to the last address the field holds, the runs go through.
    ASSERT_EQ(motgen({"-p128", "full.img"}).status, 0);
    EXPECT_EQ(srec_data("full.m00"), counting_at(0, 65536));
    ASSERT_EQ(intelgen({"-p128", "-e", "over.img"}).status, 0);
    ASSERT_EQ(motgen({"-a3", "-p128", "over.img"}).status, 0);
    EXPECT_EQ(srec_data("over.m00", 3), counting_at(0, 65537));
    ASSERT_EQ(motgen({"-a3", "high.img"}).status, 0);
}

// File names number 256 ROMs; a run that needs more is refused before any file is written.
TEST(RomGenerators, RefusesMoreRomsThanFileNames) {
    scratch_dir dir;
    make_image("n256.img", "pattern 262144\n");
    make_image("n257.img", "pattern 262145\n");
    const char* message =
        "more than 256 rom files needed, their names would repeat! use larger roms (-p)\n";
    run_result r = motgen({"-p1", "n257.img"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, std::string(MOTGEN_BANNER) + message);
    r = intelgen({"-p1", "-b1", "n256.img"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, std::string(INTELGEN_BANNER) + message);
    EXPECT_EQ(list_dir(".").size(), 2u);

    // Exactly 256 full ROMs: the file opened after the last one must not touch the first.
    ASSERT_EQ(motgen({"-p1", "n256.img"}).status, 0);
    EXPECT_EQ(list_dir(".").size(), 2u + 256u);
    EXPECT_EQ(srec_data("n256.m00"), counting_at(0, 1024));
    EXPECT_EQ(srec_data("n256.mFF"), counting_at(0, 1024, 255 * 1024));
    // Odd bytes of 257 ROMs' worth fit in half as many files.
    ASSERT_EQ(intelgen({"-p1", "-o", "n257.img"}).status, 0);
    EXPECT_TRUE(exists("n257.o7F"));
    EXPECT_FALSE(exists("n257.o80"));
}

// A pipe has no size to check in advance: the image streams through, and a run that needs
// more than 256 ROMs stops when the 257th would begin.
TEST(RomGenerators, StreamsFromAPipe) {
    scratch_dir dir;
    std::signal(SIGPIPE, SIG_IGN); // a reader that stops early must not kill the test
    auto convert_from_pipe = [](const std::string& text, const std::vector<std::string>& args) {
        host::remove_file("pipe.img");
        EXPECT_EQ(mkfifo("pipe.img", 0600), 0);
        bytes image = fixture::build_or_throw("image\n" + text);
        std::thread writer([&] { write_file("pipe.img", image); });
        run_result r = intelgen(args);
        // Should the run not have opened the pipe, a reader that comes and goes frees the writer.
        ::close(::open("pipe.img", O_RDONLY | O_NONBLOCK));
        writer.join();
        return r;
    };
    run_result r = convert_from_pipe("header 36\npattern 5000\n", {"-p4", "pipe.img"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(intel_data("pipe.h00"), counting_at(0, 4096));
    EXPECT_EQ(intel_data("pipe.h01"), counting_at(0, 904, 4096));

    r = convert_from_pipe("pattern 262145\n", {"-p1", "pipe.img"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, std::string(INTELGEN_BANNER) +
                         "more than 256 rom files needed, their names would repeat! use larger "
                         "roms (-p)\n");
    EXPECT_EQ(intel_data("pipe.h00"), counting_at(0, 1024)); // not overwritten by the 257th
    EXPECT_EQ(list_dir(".").size(), 1u + 256u);
}

} // namespace
