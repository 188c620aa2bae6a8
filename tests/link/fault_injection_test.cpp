// Every file operation of a link fails in turn: each write, close, create and rename that a
// clean run of the same link makes, of the output image, the ".dbg" file and the ".sym"
// listing. Whichever fails, the link stops with status 10 and a fatal message, leaves no
// output image and no temporary file, and keeps its inputs; a ".dbg" file and a listing are
// each either the earlier one or the complete new one.
#include <gtest/gtest.h>

#include <map>

#include "host/files.h"
#include "tests/link/link_helpers.h"

namespace {

using namespace link_test;
using host::faults::op;
using testing_support::bytes;
using testing_support::list_dir;
using testing_support::read_file;
using testing_support::scratch_dir;

// 100 KB of code with a source line every 4 KB, so that pass 2 moves more pages than the
// image's page cache holds and reads evicted ones back for the jump table and the header.
// The call to _far lands beyond the reach of a 16-bit displacement: a jump table slot.
std::string main_module() {
    std::string text = "module main\nheader_flags short_code_refs\n"
                       "named pg global 0 _main\nnamed un global 0 _far\n"
                       "DBG_SOURCE_FILE main.c 0x00010002\nDBG_SOURCE_LINE 1\n"
                       "ABSDATA 4e ba\nWREL GBLSYM 1\n";
    for (int k = 0; k < 25; ++k)
        text += "SPACE 4096\nNLINE\n";
    return text + "USEDATA\nABSDATA 00 01 02 03\nUSECODE\nABSDATA 4e 75\nTHEEND\n";
}

const char* LIBRARY = R"(library
block
entry far _far
module far
named pg global 0 _far
DBG_SOURCE_FILE far.c 0x00010002
DBG_SOURCE_LINE 7
ABSDATA 4e 75
NLINE
THEEND
)";

const std::vector<std::string> ARGS = {"-g", "-t", "main", "-lc", "-o", "out"};

// The fatal messages a failed operation may end the link with.
const std::vector<std::string> FATALS = {
    "Error writing output file!", "Cannot create output file: out",
    "Error creating symbol listing file!", "Out of disk space!",
    "Cannot create debugger symbol file out.dbg"};

bool ends_with_fatal(const std::string& out) {
    for (const std::string& m : FATALS)
        if (out.size() >= m.size() + 1 && out.compare(out.size() - m.size() - 1, m.size(), m) == 0)
            return true;
    return false;
}

using testing_support::folder;
using testing_support::snapshot;

} // namespace

TEST(LinkFaults, EveryFailedFileOperationLeavesNoImage) {
    scratch_dir dir;
    make("main.r", main_module());
    make("c.lib", LIBRARY);
    testing_support::write_text("out.dbg", "from an earlier link");
    testing_support::write_text("out.sym", "from an earlier link");
    const folder start = snapshot();

    host::faults::disarm();
    auto clean_run = link(ARGS);
    ASSERT_EQ(clean_run.status, 0) << clean_run.out;
    std::map<op, int> counts;
    for (op kind : {op::write, op::close, op::create, op::rename})
        counts[kind] = host::faults::performed(kind);
    const folder clean = snapshot();
    ASSERT_GT(clean.at("out").size(), 80u * 1024);
    ASSERT_NE(clean.at("out.dbg"), start.at("out.dbg"));
    ASSERT_NE(clean.at("out.sym"), start.at("out.sym"));

    for (const auto& [kind, count] : counts) {
        for (int nth = 1; nth <= count; ++nth) {
            SCOPED_TRACE(::testing::Message()
                         << testing_support::fault_name(kind) << " " << nth << " of " << count);
            for (const std::string& name : list_dir("."))
                if (!start.count(name)) std::remove(name.c_str());
            for (const char* earlier : {"out.dbg", "out.sym"})
                testing_support::write_file(earlier, start.at(earlier));
            host::faults::arm(kind, nth);
            auto r = link(ARGS);
            host::faults::disarm();
            EXPECT_EQ(r.status, 10);
            EXPECT_TRUE(ends_with_fatal(r.out)) << r.out;

            const folder now = snapshot();
            EXPECT_FALSE(now.count("out"));
            EXPECT_TRUE(now.count("out.sym") && now.count("out.dbg"));
            for (const auto& [name, data] : now) {
                if (name == "out.sym" || name == "out.dbg") {
                    EXPECT_TRUE(data == start.at(name) || data == clean.at(name)) << "cut " << name;
                } else {
                    EXPECT_TRUE(start.count(name) && start.at(name) == data) << name;
                }
            }
        }
    }
    host::faults::disarm();
}
