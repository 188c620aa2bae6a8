// gdb-multiarch against romrun --gdb on the bundled example's ROM pair and demo.elf (the
// reviewed files of tests/e2e/expected), and on the C example's ROM pair and cdemo.elf as
// examples/run.sh builds them: each case is one gdb -batch session, checked for the lines gdb
// and romrun print. The README's sessions are among the cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace ts = testing_support;

namespace {

struct session_case {
    const char* name;
    std::vector<std::string> commands; // @PORT@: the port romrun listens on
    std::vector<std::string> expected; // lines of the output, in this order
    const char* interrupt_after = "";  // seconds before gdb gets Ctrl-C
};

const session_case CASES[] = {
    {"readme: break main, registers, stepi, the copied greeting, detach",
     {"break main", "continue", "info registers pc sp ps", "stepi", "x/s &greeting", "detach"},
     {"0x00000030 in _start ()", "Breakpoint 1 at 0x70", "Breakpoint 1, 0x00000070 in main ()",
      "pc             0x70                0x70 <main>",
      "sp             0x10043e            0x10043e", "ps             0x2704              9988",
      "0x00000074 in main ()", "0x10000c <greeting>:\t\"hello from ROM!\"",
      "[Inferior 1 (Remote target) detached]",
      // The run goes on to its end after the detach.
      "romrun:   10001E  68 65 6C 6C 6F 20 66 72 6F 6D 20 52 4F 4D 21 00  |hello from ROM!.|",
      "romrun status 123"}},
    {"a breakpoint in ROM library code, a watchpoint on the store, the run to its end",
     {"break strcpy", "continue", "info registers pc", "watch *(short *)&sum", "continue", "delete",
      "continue"},
     {"Breakpoint 1, 0x000080a2 in strcpy ()", "pc             0x80a2              0x80a2 <strcpy>",
      "Hardware watchpoint 2: *(short *)&sum", "Old value = 0", "New value = -29926",
      "0x0000008c in main ()", "[Inferior 1 (Remote target) exited with code 0173]",
      "romrun status 123"}},
    {"an unknown packet, Ctrl-C on a loop, a second client refused, kill",
     {"maint packet qNoSuchPacket", "set {int}0x100500 = 0x4e7160fc", "set $pc = 0x100500",
      "continue", "info registers pc",
      "shell gdb-multiarch -batch -nx -ex 'target remote 127.0.0.1:@PORT@' 2>&1 | head -1",
      "x/2xh 0x100500", "kill"},
     {"received: \"\"", "Program received signal SIGINT, Interrupt.",
      "pc             0x100500            0x100500", "Connection reset by peer",
      "0x100500:\t0x4e71\t0x60fc", "[Inferior 1 (Remote target) killed]", "romrun status 123"},
     "2"},
    {"faults stop with their signals: illegal instruction, zero divide, address error",
     {"set {int}0x100500 = 0x4afc4e71", "set {int}0x100504 = 0x80fc0000", "set $pc = 0x100500",
      "continue", "set $pc = 0x100504", "continue", "set $pc = 0x100501", "stepi", "kill"},
     {"Program received signal SIGILL, Illegal instruction.", "0x00100500 in ?? ()",
      "Program received signal SIGFPE, Arithmetic exception.", "0x00100504 in ?? ()",
      "Program received signal SIGSEGV, Segmentation fault.",
      "[Inferior 1 (Remote target) killed]"}},
};

const std::string SOURCE = ROM68_SOURCE_DIR;

bool have_gdb() {
    return ts::run_command("command -v gdb-multiarch >/dev/null") == 0;
}

// One session on the ROM pair NAME.e00/NAME.o00 in `dir`; `expected` must appear in order.
void expect_session(const std::string& dir, const std::string& name, const session_case& c) {
    ts::scratch_dir work;
    std::string commands;
    for (const std::string& line : c.commands)
        commands += line + "\n";
    ts::write_text(work.file("commands.gdb"), commands);
    std::string out;
    ts::run_command("sh '" + SOURCE + "/tests/gdbremote/gdb_session.sh' '" +
                        ts::program_path("romrun") + "' '" + dir + "' " + name + " '" +
                        work.file("commands.gdb") + "' " + c.interrupt_after,
                    &out);
    size_t at = 0;
    for (const std::string& line : c.expected) {
        const size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos)
            << "no \"" << line << "\" after offset " << at << " in:\n"
            << out;
        at = found + line.size();
    }
}

class GdbSession : public testing::TestWithParam<session_case> {};

TEST_P(GdbSession, ShowsWhatGdbShouldShow) {
    if (!have_gdb()) GTEST_SKIP() << "gdb-multiarch is not installed (./setup.sh installs it)";
    expect_session(SOURCE + "/tests/e2e/expected", "demo", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Example, GdbSession, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<session_case>& info) {
                             return "case" + std::to_string(info.index);
                         });

// The C example, built by the main job from GCC's output: its addresses depend on the GCC
// release, so the session is checked by symbol. cdemo.c keeps its frame pointer, so gdb finds
// callers without call-frame information: `nexti` steps over the call to strcpy (the copy is
// done, the pc still in main), `finish` returns from the library's strlen to main, and `next`
// runs main to its return into the start-up, with the result in d0.
TEST(GdbSessionC, BreakOnMainNextiOverACallFinishAndNext) {
    if (!have_gdb()) GTEST_SKIP() << "gdb-multiarch is not installed (./setup.sh installs it)";
    ts::scratch_dir work;
    const std::string bin = ts::program_path("romrun");
    const std::string build = bin.substr(0, bin.rfind("/bin/"));
    std::string console;
    ASSERT_EQ(ts::run_command("bash '" + SOURCE + "/examples/run.sh' '" + build + "' '" +
                                  work.file("example") + "' 2>&1",
                              &console),
              0)
        << console;
    const session_case c = {
        "cdemo",
        {"break main", "continue", "x/s &greeting", "while *(char *)&buffer == 0", "nexti", "end",
         "info symbol $pc", "x/s &buffer", "break strlen", "continue", "bt", "finish",
         "info symbol $pc", "next", "info registers d0"},
        {"Breakpoint 1, 0x", " in main ()", "<greeting>:\t\"hello from C!\"",
         // nexti stepped over the whole copy: still in main, the buffer filled.
         "main + ", "<buffer>:\t\"hello from C!\"", "Breakpoint 2, 0x", " in strlen ()", "#0  0x",
         " in strlen ()", "#1  0x", " in main ()", "main + ",
         "Single stepping until exit from function main,", "which has no line number information.",
         " in _start ()", "d0             0x2a                42",
         "[Inferior 1 (Remote target) detached]", "|hello from C!...|", "romrun status 123"}};
    expect_session(work.file("example") + "/c", "cdemo", c);
}

} // namespace
