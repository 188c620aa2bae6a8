// The bundled example run through the whole tool chain (examples/run.sh, the main job) in a
// scratch folder; every file the chain writes must equal, byte for byte, the reviewed file of
// tests/e2e/expected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace ts = testing_support;

namespace {

// What the chain writes, as paths inside its work folder.
const std::vector<std::string> OUTPUTS = {
    "rt.lst",     // topo: the run-time modules in library order
    "lib/rt.lib", // shelf: the library built from that list
    "rt.symlist", // symlist of the library
    "main.dump",  // itemdump of main.r
    "demo",       // romlink: the output image
    "demo.sym",   // romlink -t: the symbol listing
    "demo.map",   // romlink: banner, size line and -v hunk map
    "demo.e00",   // motgen -e: even ROM
    "demo.o00",   // motgen -o: odd ROM
    "demo.h00",   // intelgen: Intel hex
    "demo.elf",   // img2elf --reset-vector: the program as an ELF file
    "demo.run",   // romrun -v on the ROM pair: how the run ended, registers, RAM left behind
    "demo.trace", // romrun --trace=demo.trace: every instruction of that run, with its symbol
    // ROM production on a second link of the demo with checksum slots.
    "demo-crc",        // romlink --checksum rom_crc=crc32 --checksum rom_sum=sum16
    "demo-crc.map",    // its size line, hunk map, ROM budget and checksum lines (-v)
    "demo-crc.why",    // romlink --why: why each library module was linked
    "demo-crc.e00",    // motgen -e
    "demo-crc.o00",    // motgen -o
    "demo-crc.sums",   // motgen --sums: each chip's figures
    "demo-crc.verify", // motgen --verify: the written files read back
};

// The C example's files in c/: built from GCC's output, so they depend on the GCC release and
// are not compared with reviewed files (run.sh checks the exit status of the qemu run).
const std::vector<std::string> C_FILES = {
    "cdemo",     "cdemo-linux", "cdemo-linux.elf", "cdemo-linux.sym", "cdemo.e00",
    "cdemo.elf", "cdemo.h00",   "cdemo.o",         "cdemo.o00",       "cdemo.r",
    "cdemo.run", "cdemo.sym",   "glue.o",          "glue.r"};

// Everything else in the work folder: the object modules and topo's input.
const std::vector<std::string> INPUTS = {"checksum.r", "main.r",   "memcpy.r",
                                         "romsum.r",   "spare.r",  "startup.r",
                                         "strcpy.r",   "strlen.r", "rt.in"};

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The source tree: ROM68_SOURCE when the test's environment gives it, else the tree it was
// built from.
std::string source_dir() {
    std::string dir = env("ROM68_SOURCE");
    return dir.empty() ? ROM68_SOURCE_DIR : dir;
}

std::string build_dir() {
    std::string bin = env("ROM68_BIN");
    return bin.substr(0, bin.find_last_of('/'));
}

// Where two files first differ, with the line there when the expected file is text.
std::string first_difference(const ts::bytes& want, const ts::bytes& got) {
    size_t at = 0;
    while (at < want.size() && at < got.size() && want[at] == got[at])
        ++at;
    std::ostringstream s;
    s << "sizes " << want.size() << " (expected) and " << got.size()
      << ", first difference at byte " << at;
    bool text = std::all_of(want.begin(), want.end(), [](uint8_t c) {
        return c == '\t' || c == '\r' || c == '\n' || (c >= 32 && c < 127);
    });
    if (text) {
        auto line_of = [at](const ts::bytes& b) {
            size_t from = at;
            while (from > 0 && from <= b.size() && b[from - 1] != '\n')
                --from;
            size_t to = from;
            while (to < b.size() && b[to] != '\n')
                ++to;
            return std::string(b.begin() + std::min(from, b.size()), b.begin() + to);
        };
        s << "\n  expected line: " << line_of(want) << "\n  written line:  " << line_of(got);
    }
    return s.str();
}

void run_chain(const std::string& work) {
    std::string command =
        "bash '" + source_dir() + "/examples/run.sh' '" + build_dir() + "' '" + work + "' 2>&1";
    std::string console;
    ASSERT_EQ(ts::run_command(command, &console), 0) << console;
}

void expect_outputs(const std::string& work) {
    const std::string expected = source_dir() + "/tests/e2e/expected/";
    for (const std::string& name : OUTPUTS) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(ts::exists(work + "/" + name));
        ts::bytes want = ts::read_file(expected + name);
        ts::bytes got = ts::read_file(work + "/" + name);
        EXPECT_TRUE(want == got) << first_difference(want, got);
    }
    // Nothing else is left behind: no temporary files, no stray ROM files.
    std::vector<std::string> names = INPUTS;
    for (const std::string& name : OUTPUTS)
        if (name.find('/') == std::string::npos) names.push_back(name);
    names.push_back("lib");
    names.push_back("c");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(ts::list_dir(work), names);
    EXPECT_EQ(ts::list_dir(work + "/lib"), std::vector<std::string>{"rt.lib"});
    EXPECT_EQ(ts::list_dir(work + "/c"), C_FILES);
}

TEST(Example, ChainWritesTheReviewedFiles) {
    ts::scratch_dir dir;
    const std::string work = dir.file("work");
    run_chain(work);
    expect_outputs(work);
    // A second run over the first one's files (the library and the ROM files are replaced)
    // gives the same bytes.
    run_chain(work);
    expect_outputs(work);
}

} // namespace
