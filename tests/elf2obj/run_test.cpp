// A C program compiled by gcc in both code models, converted, linked by romlink with a
// start-up written for GNU as, made an ELF executable by img2elf --merge and run under
// qemu-m68k as a 68000: it exits with the status it computes only when every relocation
// of code, data, read-only data and uninitialised data landed where gcc meant it.
#include <gtest/gtest.h>

#include "tests/elf2obj/convert_helpers.h"

namespace ts = testing_support;
using namespace elf2obj_test;

namespace {

// Sums what each kind of reference reaches: 14 from initialised data, 5 from a string in
// read-only data counted into uninitialised data, 6 through function pointers in read-only
// data, 8 through a pointer in data, 1 from a string a read-only pointer names: 34.
const char* const PROGRAM = R"(
static int counter;
int table[5] = {3, 1, 4, 1, 5};
static const char text[] = "hello";

struct op { const char *name; int (*fn)(int, int); };
static int add(int a, int b) { return a + b; }
static int __attribute__((noinline)) twice(int a, int b) { return (a + b) << 1; }
const struct op ops[] = {{"add", add}, {"twice", twice}};
int (*volatile pick)(int, int) = twice;

static int __attribute__((noinline)) length(const char *s) {
    int n = 0;
    while (*s++) n++;
    return n;
}

int main(void) {
    int s = 0;
    for (int i = 0; i < 5; i++) s += table[i];
    counter += length(text);
    s += counter;
    s = ops[0].fn(s, ops[1].fn(1, 2));
    s += pick(1, 3);
    s += ops[1].name[0] == 't';
    return s;
}
)";

// Sets the small-data base that code compiled with -mpcrel -ffixed-a5 reaches its data
// through, calls main and exits with its result (Linux: exit is call 1, status in d1).
const char* const START = R"(
	.text
	.globl	_start
_start:	lea	__H1_org+32766,%a5
	jsr	main
	move.l	%d0,%d1
	moveq	#1,%d0
	trap	#0
)";

struct code_model {
    const char* name;
    const char* gcc_flags;
    std::vector<std::string> elf2obj_options;
};

TEST(RunUnderQemu, TheProgramExitsWithItsStatusInBothCodeModels) {
    if (!have_tools({"m68k-linux-gnu-gcc", "m68k-linux-gnu-as", "qemu-m68k"})) return;
    const code_model MODELS[] = {
        {"absolute", "-m68000 -O2 -fno-pic", {}},
        {"pcrel", "-m68000 -O2 -mpcrel -ffixed-a5", {"--pcrel"}},
    };
    for (const code_model& m : MODELS) {
        SCOPED_TRACE(m.name);
        ts::scratch_dir dir;
        ts::write_text("prog.c", PROGRAM);
        std::string out;
        ASSERT_EQ(ts::run_command(std::string("m68k-linux-gnu-gcc -c ") + m.gcc_flags +
                                      " -o prog.o prog.c 2>&1",
                                  &out),
                  0)
            << out;
        ASSERT_TRUE(assemble("start", START));
        std::vector<std::string> args = m.elf2obj_options;
        args.push_back("prog.o");
        ts::run_result r = convert(args);
        ASSERT_EQ(r.status, 0) << r.err;
        r = convert({"--entry", "_start", "start.o"});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(ts::run_command("'" + ts::program_path("romlink") +
                                      "' -t +c 100000 -o prog start.r prog.r 2>&1",
                                  &out),
                  0)
            << out;
        ASSERT_EQ(ts::run_command("'" + ts::program_path("img2elf") + "' --merge prog 2>&1", &out),
                  0)
            << out;
        EXPECT_EQ(ts::run_command("qemu-m68k -cpu m68000 ./prog.elf"), 34);
    }
}

} // namespace
