// romrun on small ROMs written here in 68000 machine code: each ending and its exit status,
// the devices, faults and ROM writes, the timer, and a state saved part-way that runs on to
// the same end as a run without the break.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

#include "host/print.h"
#include "rom/programs.h"
#include "romrun/romrun.h"
#include "tests/romrun/rom_image.h"
#include "tests/support/test_support.h"
#include "tools/mkobj/fixture.h"

namespace {

using namespace testing_support;
using romrun_test::rom_image;
using romrun_test::VECTORS;

const std::vector<std::string> BOARD = {"--ram",    "0:0",    "--console",
                                        "0xFFF000", "--exit", "0xFFF004"};

struct run_case {
    const char* what;
    std::map<uint32_t, std::string> code;
    std::vector<std::string> options;
    int status;
    std::string out;
    std::string err; // a line -v or an error prints
};

TEST(Romrun, EachEndingHasItsStatus) {
    const std::map<uint32_t, std::string> hello = {
        {0, VECTORS},
        {8, "13FC 0048 00FF F000" // move.b #'H',$FFF000
            "13FC 0069 00FF F000" // move.b #'i',$FFF000
            "7E2A"                // moveq  #42,d7
            "23C7 00FF F004"      // move.l d7,$FFF004
            "4E72 2700"},         // stop   #$2700
    };
    const std::map<uint32_t, std::string> echo = {
        {0, VECTORS},
        {8, "1E39 00FF F000"   // move.b $FFF000,d7
            "23C7 00FF F004"}, // move.l d7,$FFF004
    };
    const std::map<uint32_t, std::string> status = {
        {0, VECTORS},
        {8, "1E39 00FF F001"   // move.b $FFF001,d7 (console status)
            "23C7 00FF F004"}, // move.l d7,$FFF004
    };
    const std::map<uint32_t, std::string> count = {
        {0, VECTORS}, {8, "5287 60FC"}, // loop: addq.l #1,d7; bra.s loop
    };
    const std::map<uint32_t, std::string> rom_write = {
        {0, VECTORS},
        {8, "42B9 0000 0040"   // clr.l  $40 (ROM)
            "7E07"             // moveq  #7,d7
            "23C7 00FF F004"}, // move.l d7,$FFF004
    };
    const run_case cases[] = {
        {"exit register and console",
         hello,
         {},
         42,
         "Hi",
         "romrun: ended: exit register, status 42"},
        {"console input", echo, {"--input", "in"}, 'A', "", ""},
        {"console input used up",
         echo,
         {"--input", "empty"},
         123,
         "",
         "romrun: ended: the console's input was used up"},
        {"STOP with interrupts masked",
         {{0, VECTORS}, {8, "4E72 2700"}},
         {},
         123,
         "",
         "romrun: ended: STOP with no interrupt that could wake the processor"},
        {"branch to itself",
         {{0, VECTORS}, {8, "60FE"}},
         {},
         123,
         "",
         "romrun: ended: a branch to itself"},
        {"instruction limit",
         count,
         {"--max-instructions", "1000"},
         124,
         "",
         "romrun: 1000 instructions, 0 exceptions"},
        {"steps",
         count,
         {"--steps", "5"},
         0,
         "",
         "romrun: D0 00000000 D1 00000000 D2 00000000 "
         "D3 00000000 D4 00000000 D5 00000000 "
         "D6 00000000 D7 00000003"},
        {"write to ROM ignored",
         rom_write,
         {"--rom-writes=ignore"},
         7,
         "",
         "romrun: 2 writes to ROM, the first at 0x000040"},
        {"write to ROM stops at the fault",
         rom_write,
         {"--stop-on-fault"},
         125,
         "",
         "romrun: ended: fault, vector 2 at PC 0x000008"},
        {"bus error through a vector that leads nowhere",
         rom_write,
         {},
         125,
         "",
         "romrun: ended: halted by a bus or address error during exception processing"},
        {"odd reset PC",
         {{0, "0000 1000 0000 0009"}},
         {},
         125,
         "",
         "romrun: reset: the reset PC 0x00000009 is odd, so the first fetch is an address error; "
         "are the even and odd ROM files swapped?"},
        {"vector table outside memory",
         {{0, VECTORS}},
         {"--rom-base", "0x2000"},
         125,
         "",
         "romrun: reset: the reset vectors at 0x000000-0x000007 cannot be read; the ROM (or RAM) "
         "must start at address 0 (see --rom-base)"},
    };
    for (const run_case& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        write_file("rom", rom_image(c.code));
        write_text("in", "A");
        write_text("empty", "");
        std::vector<std::string> args = BOARD;
        args[1] = "0x0800:2K";
        args.push_back("-v");
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("rom");
        run_result r = run(romrun::run, args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        if (!c.err.empty()) {
            EXPECT_NE(r.err.find(c.err + "\n"), std::string::npos) << r.err;
        }
    }
}

TEST(Romrun, TheTimerWakesStopAndInterruptsAtItsLevel) {
    // Level 5 autovector (29, at 0x74) counts in d7; the main loop STOPs with the mask at 0
    // until three interrupts have come.
    const std::map<uint32_t, std::string> code = {
        {0, VECTORS},
        {8, "7003"             // moveq  #3,d0
            "4E72 2000"        // wait: stop #$2000
            "BE80"             // cmp.l  d0,d7
            "66F8"             // bne.s  wait
            "23C7 00FF F004"}, // move.l d7,$FFF004
        {0x74, "0000 0080"},
        {0x80, "5287 4E73"}, // addq.l #1,d7; rte
    };
    scratch_dir dir;
    write_file("rom", rom_image(code));
    std::vector<std::string> args = BOARD;
    args[1] = "0x0800:2K";
    args.insert(args.end(), {"--timer", "5:100", "-v", "rom"});
    run_result r = run(romrun::run, args);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("(vector 29: 3)"), std::string::npos) << r.err;
    // Masked at level 5, the same timer cannot wake the STOP.
    write_file("rom", rom_image({{0, VECTORS}, {8, "4E72 2500"}}));
    EXPECT_EQ(run(romrun::run, args).status, 123);
}

TEST(Romrun, AStateSavedPartWayRunsOnToTheSameEnd) {
    const std::map<uint32_t, std::string> code = {
        {0, VECTORS},
        {8, "41F9 0000 0800"   // lea    $800,a0
            "10FC 0061"        // loop: move.b #'a',(a0)+
            "5287"             // addq.l #1,d7
            "0C87 0000 0010"   // cmpi.l #16,d7
            "66F2"             // bne.s loop
            "23C7 00FF F004"}, // move.l d7,$FFF004
    };
    scratch_dir dir;
    write_file("rom", rom_image(code));
    auto run_with = [](std::vector<std::string> extra) {
        std::vector<std::string> args = BOARD;
        args[1] = "0x0800:2K";
        args.insert(args.end(), extra.begin(), extra.end());
        return run(romrun::run, args);
    };
    ASSERT_EQ(run_with({"--steps", "30", "--save-state", "whole.json", "rom"}).status, 0);
    ASSERT_EQ(run_with({"--steps", "11", "--save-state", "half.json", "rom"}).status, 0);
    // The state gives the RAM: --ram is refused beside it.
    std::vector<std::string> args = {"--load-state", "half.json", "--steps",  "19", "--save-state",
                                     "rest.json",    "--exit",    "0xFFF004", "rom"};
    ASSERT_EQ(run(romrun::run, args).status, 0);
    EXPECT_EQ(read_text("rest.json"), read_text("whole.json"));
    EXPECT_NE(read_text("whole.json").find("\"bytes\": \"6161616161"), std::string::npos);
    args = {"--load-state", "rest.json", "--exit", "0xFFF004", "rom"};
    EXPECT_EQ(run(romrun::run, args).status, 16);

    // No output over an input; a refused run writes nothing.
    folder before = snapshot();
    args = {"--load-state", "half.json", "--save-state", "half.json", "rom"};
    run_result r = run(romrun::run, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "romrun: --save-state half.json would replace an input file\n");
    EXPECT_EQ(snapshot(), before);
}

TEST(Romrun, NoticesBrokenRomPairs) {
    // The pair motgen writes for a program that exits with 42; each way of breaking it.
    const std::map<uint32_t, std::string> code = {
        {0, VECTORS}, {8, "7E2A 23C7 00FF F004"}, // moveq #42,d7; move.l d7,$FFF004
    };
    const struct {
        const char* what;
        std::function<void()> damage;
        int status;
        const char* err;
    } cases[] = {
        {"as written", [] {}, 42, ""},
        {"swapped",
         [] {
             ASSERT_EQ(std::rename("t.e00", "x"), 0);
             ASSERT_EQ(std::rename("t.o00", "t.e00"), 0);
             ASSERT_EQ(std::rename("x", "t.o00"), 0);
         },
         125,
         "romrun: reset: the reset PC 0x00000800 lies outside the ROM (0x000000-0x0007FF); are "
         "the even and odd ROM files swapped? (or see --rom-base)\n"},
        {"a cut record",
         [] {
             std::string text = read_text("t.e00");
             write_text("t.e00", text.substr(0, text.find('\n') + 13));
         },
         2,
         "romrun: t.e00:2: the byte count says 19 bytes, the line holds 4; the line is cut or "
         "damaged\n"},
        {"a flipped byte, its checksum stale",
         [] {
             std::string text = read_text("t.o00");
             text[text.find("S113") + 9] ^= 1; // the first data byte's low digit
             write_text("t.o00", text);
         },
         2,
         "romrun: t.o00:2: checksum 0xF0 does not match the record's bytes (0xEF); the line was "
         "changed or damaged; write the file again\n"},
        {"only one of the pair", [] { std::remove("t.o00"); }, 2,
         "romrun: t.o00: cannot read the file: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        write_file("t", rom_image(code));
        ASSERT_EQ(run(rom::run_motgen, {"-e", "-p1", "t"}).status, 0);
        ASSERT_EQ(run(rom::run_motgen, {"-o", "-p1", "t"}).status, 0);
        c.damage();
        std::vector<std::string> args = BOARD;
        args[1] = "0x0800:2K";
        args.insert(args.end(), {"t.e00", "t.o00"});
        run_result r = run(romrun::run, args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(Romrun, RefusesBoardsThatCannotBe) {
    scratch_dir dir;
    write_file("rom", rom_image({{0, VECTORS}}));
    write_text("prog.sym", "Segment 00:  Hunk 000\n\t00000000 __H0_org\n\t00000008 main\n"
                           "\t00000100 __H0_end\n\n"
                           "Segment 00:  Hunk 001\n\t00000800 __H1_org\n\t00000800 __H1_end\n\n"
                           "Segment 00:  Hunk 002\n\t00000800 __H2_org\n\t00000800 __H2_end\n\n");
    const struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"--ram", "0x80:16", "rom"},
         "romrun: the RAM at 0x000080 overlaps the ROM at 0x000000; give them addresses apart\n"},
        {{"--ram", "0xFFFF00:512", "rom"},
         "romrun: the RAM at 0xFFFF00 runs past the 68000's 16 MB address space\n"},
        {{"--exit", "main", "rom"},
         "romrun: --exit: \"main\" is not a number (give the listing with -s to use symbol "
         "names)\n"},
        {{"-s", "prog.sym", "--exit", "main+2", "rom"},
         "romrun: the exit register overlaps the ROM at 0x000000; give them addresses apart\n"},
        {{"-s", "prog.sym", "--exit", "mian", "rom"},
         "romrun: --exit: \"mian\" is neither a number nor a symbol of the listing\n"},
        {{"--timer", "8:10", "rom"},
         "romrun: --timer takes LEVEL:N, a level 1-7 and a count of instructions, not \"8:10\"; "
         "see romrun --help\n"},
        {{"--ram", "0x1000", "rom"},
         "romrun: --ram takes BASE:SIZE (a size from 1 to 16M), not \"0x1000\"; see romrun "
         "--help\n"},
        {{"--frobnicate", "rom"}, "romrun: unknown option --frobnicate; see romrun --help\n"},
        {{}, "romrun: no ROM file given; see romrun --help\n"},
        {{"--trace", "--gdb", "1234", "rom"},
         "romrun: --trace and --gdb: gdb steps and shows the run itself; drop one of them; see "
         "romrun --help\n"},
        {{"nothing.e00"}, "romrun: nothing.e00: cannot read the file: No such file or directory\n"},
        {{"--ram-fill", "1A5", "rom"},
         "romrun: --ram-fill takes one byte in hex (00-FF), not \"1A5\"; see romrun --help\n"},
        {{"--ram-fill", "0x", "rom"},
         "romrun: --ram-fill takes one byte in hex (00-FF), not \"0x\"; see romrun --help\n"},
        {{"--ram-fill", "-1", "rom"},
         "romrun: --ram-fill takes one byte in hex (00-FF), not \"-1\"; see romrun --help\n"},
    };
    for (const auto& c : cases) {
        run_result r = run(romrun::run, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
    }
}

} // namespace
