// Every file operation that an edit performs fails in turn: each write, close, create and
// rename that a clean run of the same edit makes. Whichever fails, the run ends with status 1
// and a message, the old library keeps every byte, and no temporary file is left; only a
// failed rename at the end keeps the finished new library beside the old one.
#include <gtest/gtest.h>

#include <map>

#include "host/files.h"
#include "tests/lib/shelf_fixtures.h"

using namespace shelf_test;
using host::faults::op;
using testing_support::list_dir;
using testing_support::read_file;
using testing_support::scratch_dir;

namespace {

// Global names enough to fill the first directory block, so the library has two.
std::string wide_module() {
    std::string text = "module wide\n";
    for (int k = 0; k < 120; ++k)
        text += "named pg global 0 _wide_symbol_number_" + std::to_string(k) + "\n";
    return text + "ABSDATA 4e 75\nTHEEND\n";
}

// A module of 70 KB of code: the new library outgrows the file layer's write buffer, so
// bytes reach the file while the pass is still copying modules.
std::string big_module() {
    std::string text = "module big\nnamed pg global 0 _big\n";
    for (int k = 0; k < 70 * 1024 / 16; ++k)
        text += "ABSDATA 4e 71 4e 71 4e 71 4e 71 4e 71 4e 71 4e 71 4e 71\n";
    return text + "THEEND\n";
}

struct edit {
    const char* name;
    std::vector<std::string> args;
};

// Every kind of edit, on lib.lib = m1 wide big m2 m3 m2 (two directory blocks).
const std::vector<edit> EDITS = {
    {"create", {"lib", "-s", "m1", "wide", "big", "m4"}},
    {"append", {"lib", "-s", "-a", "m1", "m4", "m5"}},
    {"append at the end", {"lib", "-s", "-a+", "m4"}},
    {"insert", {"lib", "-s", "-i", "m3", "m4"}},
    {"replace", {"lib", "-s", "-r", "wide", "m4"}},
    {"move", {"lib", "-s", "-mb", "m1", "m3", "big"}},
    {"delete", {"lib", "-s", "-d", "m1", "m3"}},
    {"unique", {"lib", "-s", "-u"}},
    {"extract", {"lib", "-s", "-x"}},
    {"extract some", {"lib", "-s", "-x", "wide", "m3"}},
};

// What a failed operation of each kind may report.
const std::map<op, std::vector<std::string>> MESSAGES = {
    {op::write,
     {"Error writing library!\n", "Error writing final lib header!", "Error writing file: "}},
    {op::close, {"Error closing output file!", "Error writing file: "}},
    {op::create, {"Cannot open library: lib.lib!\n", "Cannot create "}},
    {op::rename, {"Cannot rename lib.$$$ to lib.lib: ", "Cannot create "}},
};

bool reported(op kind, const std::string& out) {
    for (const std::string& m : MESSAGES.at(kind))
        if (out.rfind(m, 0) == 0) return true;
    return false;
}

using testing_support::folder;
using testing_support::snapshot;

class ShelfFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        make_modules({"m1", "m2", "m3", "m4", "m5"});
        make("wide.o", wide_module());
        make("big.o", big_module());
        ASSERT_EQ(shelf({"lib", "-s", "m1", "wide", "big", "m2", "m3", "m2"}).status, 0);
        ASSERT_NE(listing("lib.lib").find("**DIR**", 1), std::string::npos);
        start = snapshot();
    }
    void TearDown() override { host::faults::disarm(); }

    void restore() {
        for (const std::string& name : list_dir("."))
            if (!start.count(name)) std::remove(name.c_str());
        for (const auto& [name, data] : start)
            testing_support::write_file(name, data);
    }

    // After a failed run every file is as it was, except that an extraction may have
    // written files of the clean run before it failed, and a failed rename at the end
    // leaves the complete new library under its temporary name.
    void expect_kept(op kind, const folder& clean) {
        const folder now = snapshot();
        EXPECT_TRUE(now.at("lib.lib") == start.at("lib.lib")) << "the library changed";
        for (const auto& [name, data] : now) {
            if (name == "lib.$$$" && kind == op::rename) {
                EXPECT_TRUE(data == clean.at("lib.lib")) << "lib.$$$ is not the new library";
                continue;
            }
            auto before = start.find(name);
            auto after = clean.find(name);
            bool as_before = before != start.end() && before->second == data;
            bool as_extracted = after != clean.end() && after->second == data;
            EXPECT_TRUE(as_before || as_extracted) << name;
        }
    }

    scratch_dir dir;
    folder start;
};

} // namespace

TEST_F(ShelfFaults, EveryFailedFileOperationKeepsTheLibrary) {
    for (const edit& e : EDITS) {
        SCOPED_TRACE(e.name);
        restore();
        host::faults::disarm();
        ASSERT_EQ(shelf(e.args).status, 0);
        std::map<op, int> counts;
        for (op kind : {op::write, op::close, op::create, op::rename})
            counts[kind] = host::faults::performed(kind);
        const folder clean = snapshot();
        ASSERT_GT(counts[op::write], 0);

        for (const auto& [kind, count] : counts) {
            for (int nth = 1; nth <= count; ++nth) {
                SCOPED_TRACE(::testing::Message()
                             << testing_support::fault_name(kind) << " " << nth << " of " << count);
                restore();
                host::faults::arm(kind, nth);
                run_result r = shelf(e.args);
                host::faults::disarm();
                EXPECT_EQ(r.status, 1);
                EXPECT_TRUE(reported(kind, r.out)) << r.out;
                expect_kept(kind, clean);
            }
        }
    }
}
