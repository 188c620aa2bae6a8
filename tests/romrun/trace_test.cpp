// romrun --trace: the line of each instruction with its symbol, words, text and changed
// registers; the report after a fault taken, a halt and a fault stopped at; the trace file.
#include <gtest/gtest.h>

#include "romrun/romrun.h"
#include "tests/romrun/rom_image.h"
#include "tests/support/test_support.h"

namespace {

using namespace testing_support;
using romrun_test::rom_image;

// Reset: SSP 0x1000, PC 0x40; bus and address errors and illegal instructions go to 0x60,
// which stops.
const std::string VECTORS = "0000 1000 0000 0040 0000 0060 0000 0060 0000 0060";
const std::string SYMBOLS = "Segment 00:  Hunk 000\n\t00000000 __H0_org\n\t00000040 main\n"
                            "\t00000060 on_fault\n\t00000100 __H0_end\n\n"
                            "Segment 00:  Hunk 001\n\t00000800 __H1_org\n\t00000800 __H1_end\n\n"
                            "Segment 00:  Hunk 002\n\t00000800 __H2_org\n\t00000800 __H2_end\n\n";

run_result traced(const std::map<uint32_t, std::string>& code, std::vector<std::string> options) {
    write_file("rom", rom_image(code));
    write_text("prog.sym", SYMBOLS);
    std::vector<std::string> args = {"--ram", "0x800:2K", "--exit", "0xFFF004",
                                     "-s",    "prog.sym", "--trace"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("rom");
    return run(romrun::run, args);
}

TEST(Trace, OneLinePerInstructionWithWhatItChanged) {
    scratch_dir dir;
    run_result r = traced({{0, VECTORS},
                           {0x40, "7E2A"              // moveq  #42,d7
                                  "2F07"              // move.l d7,-(sp)
                                  "23DF 00FF F004"}}, // move.l (sp)+,$FFF004
                          {});
    EXPECT_EQ(r.status, 42);
    EXPECT_EQ(r.err, "0x000040 <main>           7e2a                      moveq #42,%d7"
                     "                     D7=0000002A\n"
                     "0x000042 <main+2>         2f07                      movel %d7,%sp@-"
                     "                   A7=00000FFC\n"
                     "0x000044 <main+4>         23df 00ff f004            movel %sp@+,0xfff004"
                     "              A7=00001000\n");
}

TEST(Trace, GoesToItsFileAndLeavesTheRunAsItWas) {
    scratch_dir dir;
    const std::map<uint32_t, std::string> code = {{0, VECTORS}, {0x40, "7E07 23C7 00FF F004"}};
    run_result to_file = traced(code, {"--trace=trace.txt"});
    EXPECT_EQ(to_file.status, 7);
    EXPECT_EQ(to_file.err, "");
    run_result to_err = traced(code, {});
    EXPECT_EQ(read_text("trace.txt"), to_err.err);
    EXPECT_EQ(list_dir("."), (std::vector<std::string>{"prog.sym", "rom", "trace.txt"}));

    run_result over_input = traced(code, {"--trace=rom"});
    EXPECT_EQ(over_input.status, 2);
    EXPECT_EQ(over_input.err, "romrun: --trace rom would replace an input file\n");
    run_result no_name = traced(code, {"--trace="});
    EXPECT_EQ(no_name.status, 2);
}

// Each report names the fault and its place, lists the instructions before it, and ends with
// the registers; a fault taken shows the frame the 68000 pushed.
TEST(Trace, FaultsAndHaltsAreReported) {
    struct report_case {
        const char* what;
        std::map<uint32_t, std::string> code;
        std::vector<std::string> options;
        int status;
        std::vector<std::string> lines; // in this order in the error output
    };
    const std::string odd_read = "7001 3039 0000 0001"; // moveq #1,d0; move.w $1,d0
    const report_case cases[] = {
        {"address error taken",
         {{0, VECTORS}, {0x40, odd_read}, {0x60, "4E72 2700"}},
         {},
         123,
         {"exception: vector 3 (address error), handler 0x000060 <on_fault>",
          "fault: vector 3 (address error) at PC 0x000042 <main+2>",
          "last 2 instructions:", "  0x000040 <main>",
          "  0x000042 <main+2>         3039 0000 0001            movew 0x1,%d0",
          "frame at SSP 0x000FF2: 0015 00000001 3039 2700",
          "  access 0x000001, read, function code 5, in an instruction; IR 0x3039, SR 0x2700, PC "
          "0x000048 <main+8>",
          "PC 0x000060 <on_fault>  SR 0x2700", "D0 00000001 D1 00000000", "0x000060 <on_fault>"}},
        {"halt: the frame cannot be pushed",
         {{0, "00F0 0000 0000 0040"}, {0x40, odd_read}},
         {},
         125,
         {"halted: a fault during exception processing, the last vector 2 (bus error) at PC",
          "last 2 instructions:", "(halted)"}},
        {"illegal instruction stopped at",
         {{0, VECTORS}, {0x40, "7001 4AFC"}},
         {"--stop-on-fault"},
         125,
         {"0x000042 <main+2>         4afc                      illegal"
          "                           (stopped before it ran)",
          "fault: vector 4 (illegal instruction) at PC 0x000042 <main+2>, stopped before its "
          "exception",
          "last 2 instructions:", "PC 0x000042 <main+2>  SR 0x2700"}},
    };
    for (const report_case& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        run_result r = traced(c.code, c.options);
        EXPECT_EQ(r.status, c.status) << r.err;
        size_t at = 0;
        for (const std::string& line : c.lines) {
            size_t found = r.err.find(line, at);
            ASSERT_NE(found, std::string::npos) << "missing: " << line << "\nin:\n" << r.err;
            at = found + line.size();
        }
    }
}

} // namespace

namespace {

// An interrupt is taken after the instruction during which the board raised it: the line of
// that instruction shows what the exception processing changed (the stack, the mask), the
// exception line follows, then the handler's lines; the main line goes on after its RTE.
TEST(Trace, InterruptsAreShownWhereTheyAreTaken) {
    scratch_dir dir;
    run_result r = traced({{0, VECTORS},
                           {0x64, "0000 0080"},      // vector 25: level 1 autovector
                           {0x40, "46FC 2000"        // move #$2000,sr
                                  "4E71 4E71 4E71"   // nop; nop; nop
                                  "23C7 00FF F004"}, // move.l d7,$FFF004
                           {0x80, "7E05 4E73"}},     // moveq #5,d7; rte
                          {"--timer", "1:3"});
    EXPECT_EQ(r.status, 5);
    const char* exception = "exception: vector 25 (interrupt level 1), handler 0x000080 "
                            "<on_fault+32>\n";
    EXPECT_EQ(r.err, std::string("0x000040 <main>           46fc 2000                 movew "
                                 "#8192,%sr                   SR=2000\n"
                                 "0x000044 <main+4>         4e71                      nop\n"
                                 "0x000046 <main+6>         4e71                      nop\n"
                                 "0x000048 <main+8>         4e71                      nop"
                                 "                               A7=00000FFA SR=2100\n") +
                         exception +
                         "0x000080 <on_fault+32>    7e05                      moveq #5,%d7"
                         "                      D7=00000005\n"
                         "0x000082 <on_fault+34>    4e73                      rte"
                         "                               A7=00001000 SR=2000\n"
                         "0x00004A <main+10>        23c7 00ff f004            movel "
                         "%d7,0xfff004                A7=00000FFA SR=2100\n" +
                         exception);
}

} // namespace
