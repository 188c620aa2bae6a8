// elf2obj's command line and files: output names, module names, -v, inputs that are not
// relocatable 68000 objects, and outputs that must never replace an input or be left half
// written.
#include <gtest/gtest.h>

#include "tests/elf2obj/convert_helpers.h"

namespace ts = testing_support;
using namespace elf2obj_test;

namespace {

// The source every naming and output case reuses: one global function f that only returns.
const char* const CODE = "\t.globl\tf\nf:\trts\n";

// One command line and what it must give: the name the object is moved to before the run, the
// module file expected, and the module name expected at the start of its records.
struct naming_case {
    std::vector<std::string> args;
    const char* input;  // assembled under this name
    const char* output; // expected module file
    const char* module; // expected module name
};

// The default output replaces a trailing .o with .r and otherwise appends .r, so noext gives
// noext.r and sub/lib.obj gives sub/lib.obj.r. The default module name drops the folder and the
// extension and keeps at most 8 characters, so averylongname.o gives averylon. -n and -o override
// both, in the spaced and the joined forms.
TEST(CommandLine, NamesOutputsAndModules) {
    const naming_case CASES[] = {
        {{"prog.o"}, "prog.o", "prog.r", "prog"},
        {{"noext"}, "noext", "noext.r", "noext"},
        {{"sub/lib.obj"}, "sub/lib.obj", "sub/lib.obj.r", "lib"},
        {{"averylongname.o"}, "averylongname.o", "averylongname.r", "averylon"},
        {{"-o", "out.mod", "-n", "mine", "a.o"}, "a.o", "out.mod", "mine"},
        {{"-o=out.mod", "-n=mine", "a.o"}, "a.o", "out.mod", "mine"}, // the joined forms
    };
    for (const naming_case& c : CASES) {
        // A fresh scratch folder for each case, so an output left by one case cannot satisfy the
        // next.
        ts::scratch_dir dir;
        // Made in every case so the sub/lib.obj case has a folder to move its object into.
        ts::run_command("mkdir -p sub");
        ASSERT_TRUE(assemble("t", CODE));
        // The assembler always writes t.o, and this move gives it the name under test.
        ts::run_command(std::string("mv t.o ") + c.input);
        ts::run_result r = convert(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        // Only the start of the records is compared: the 7 characters of "module " and then the
        // name, so for prog that is the 11 characters "module prog".
        EXPECT_EQ(records_of(c.output).substr(0, 7 + std::string(c.module).size()),
                  std::string("module ") + c.module)
            << c.input;
        // Converting must leave the input where it was.
        EXPECT_TRUE(ts::exists(c.input));
    }
}

// .text holds jsr ext, a 6-byte instruction (opcode word plus absolute long), and .data holds one
// long, so code 6 and data 4. The named records are f and ext, and the two relocations are the
// jsr's target and the .long f. .text, .data and .bss each ask for alignment 4 here and are each
// reported, while the unallocated .comment is reported as dropped.
TEST(CommandLine, VerboseReportsDroppedSectionsAlignmentAndCounts) {
    ts::scratch_dir dir;
    ASSERT_TRUE(assemble("t", "\t.globl\tf\nf:\tjsr\text\n\t.data\n\t.balign\t4\n\t.long\tf\n"
                              "\t.section .comment\n\t.byte\t0\n"));
    ts::run_result r = convert({"-v", "t.o"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "t.o: section .text: asks for alignment 4, placed at an even offset of the code\n"
              "t.o: section .data: asks for alignment 4, placed at an even offset of the data\n"
              "t.o: section .bss: asks for alignment 4, placed at an even offset of the "
              "uninitialised data\n"
              "t.o: section .comment: dropped (not allocated)\n"
              "t.o: code 6, data 4, uninitialised 0 bytes; 2 named and 0 local records; 2 "
              "relocations\n"
              "t.o -> t.r\n");
}

// Each bad input must end with status 1, exactly its own message on the error output, and no
// change in the folder.
TEST(CommandLine, RefusesWhatIsNotARelocatable68000Object) {
    ts::scratch_dir dir;
    // A file that is not ELF at all.
    ts::write_text("text.o", "just text\n");
    ASSERT_TRUE(assemble("t", "\t.globl\t_start\n_start:\trts\n"));
    // A copy cut by one byte: its section headers, at the end of the file, are no longer whole.
    ts::bytes whole = ts::read_file("t.o");
    ts::write_file("cut.o", ts::bytes(whole.begin(), whole.end() - 1));
    ts::write_file("empty.o", {});
    // 30 bytes is less than the 52-byte ELF header of a 32-bit object, which the expected message
    // quotes as "30 of 52".
    ts::write_file("header.o", ts::bytes(whole.begin(), whole.begin() + 30));
    ASSERT_TRUE(have_tools({"m68k-linux-gnu-ld"}));
    // Linking gives an executable, ELF type 2, which elf2obj must refuse; the source defines
    // _start so ld has its default entry symbol.
    ASSERT_EQ(ts::run_command("m68k-linux-gnu-ld -o linked t.o"), 0);
    // One refused input and the exact text expected on the error output.
    struct {
        const char* file;
        const char* err;
    } const CASES[] = {
        {"text.o", "text.o: not an ELF object file\n"},
        {"linked", "linked: not a relocatable object (ELF type 2): convert the .o files, before "
                   "they are linked\n"},
        {"missing.o", "missing.o: No such file or directory\n"},
        {"cut.o", "cut.o: the section headers lie outside the file (is it cut short?)\n"},
        {"empty.o", "empty.o: empty file, not an ELF object: compile or assemble it again\n"},
        {"header.o", "header.o: cut short in the ELF header (30 of 52 bytes): compile or "
                     "assemble it again\n"},
    };
    for (const auto& c : CASES) {
        // The whole folder is compared before and after, so a refused input leaves neither an
        // output nor a temporary file.
        ts::folder before = ts::snapshot();
        ts::run_result r = convert({c.file});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(ts::snapshot(), before);
    }
}

// More than 65279 sections (gcc -ffunction-sections on a large source): the counts lie in
// section 0 and symbols name their sections through the extended index table, where a
// section's number may equal a reserved one (0xfff1 is also SHN_ABS).
TEST(CommandLine, ReadsExtendedSectionNumbering) {
    ts::scratch_dir dir;
    std::string source;
    // 65530 sections of one 2-byte nop each, which is more than 65279, so the assembler must use
    // extended numbering. The code is therefore 65530 × 2 = 131060 bytes. a is at 65517 × 2 =
    // 0x1ffda and z at 65529 × 2 = 0x1fff2. Both values exceed 16 bits and both records carry
    // high, and a is still shown as code (pg), not as an absolute.
    for (int i = 0; i < 65530; ++i) {
        source += "\t.section .t" + std::to_string(i) + ",\"ax\"\n";
        if (i == 65517) source += "\t.globl\ta\na:\n"; // section 0xfff1
        if (i == 65529) source += "\t.globl\tz\nz:\n";
        source += "\tnop\n";
    }
    ASSERT_TRUE(assemble("t", source));
    ts::run_result r = convert({"t.o"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(records_of("t.r"), "module t magic 0x414a flags 0x0 code 131060 data 0 bss 0\n"
                                 "named pg global|high 0x1ffda a\n"
                                 "named pg global|high 0x1fff2 z\n");
}

// bad.o comes first, so the existence of good.r shows the run went on to the next input, while
// status 1 still reports the earlier failure.
TEST(CommandLine, GoesOnAfterAFailedInputAndFailsTheRun) {
    ts::scratch_dir dir;
    ASSERT_TRUE(assemble("good", CODE));
    ts::write_text("bad.o", "not ELF");
    ts::run_result r = convert({"bad.o", "good.o"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(ts::exists("good.r"));
    EXPECT_FALSE(ts::exists("bad.r"));
}

// "a" is a plain copy of a.o. The first case names a.o as both input and output. The second gives
// two inputs, a and a.r, where the default output of a would be a.r, the other input.
TEST(CommandLine, NeverReplacesAnInput) {
    ts::scratch_dir dir;
    ASSERT_TRUE(assemble("a", CODE));
    ASSERT_TRUE(assemble("b", CODE));
    ts::run_command("cp a.o a");
    struct {
        std::vector<std::string> args;
        const char* err;
    } const CASES[] = {
        {{"-o", "a.o", "a.o"}, "a.o: the output a.o would replace an input\n"},
        {{"a", "a.r"}, "a: the output a.r would replace an input\n"},
        // Nor a device or a directory.
        {{"-o", "/dev/null", "a.o"},
         "a.o: /dev/null: cannot write: not a plain file (a device, a pipe or a directory is "
         "never replaced by an output): name a plain file with -o\n"},
        {{"-o", ".", "a.o"},
         "a.o: .: cannot write: not a plain file (a device, a pipe or a directory is never "
         "replaced by an output): name a plain file with -o\n"},
    };
    // a.r is a valid object (a copy of b.o), so in the second case it is a real input, and its
    // bytes are what the checks below must find unchanged.
    ts::run_command("cp b.o a.r");
    for (const auto& c : CASES) {
        ts::folder before = ts::snapshot();
        ts::run_result r = convert(c.args);
        EXPECT_EQ(r.status, 1);
        // Only the expected prefix of the error output is compared.
        EXPECT_EQ(r.err.substr(0, std::string(c.err).size()), c.err);
        // Only a.o and a.r are compared, not the whole folder, so outputs of other inputs on the
        // same command line do not fail the case.
        EXPECT_EQ(ts::snapshot()["a.o"], before["a.o"]);
        EXPECT_EQ(ts::snapshot()["a.r"], before["a.r"]);
    }
}

TEST(CommandLine, AFailedWriteLeavesTheOldModuleAndNoTemporaryFile) {
    ts::scratch_dir dir;
    ASSERT_TRUE(assemble("t", CODE));
    ts::write_text("t.r", "old module");
    for (host::faults::op kind : {host::faults::op::create, host::faults::op::write,
                                  host::faults::op::close, host::faults::op::rename}) {
        host::faults::arm(kind, 1);
        ts::run_result r = convert({"t.o"});
        // Disarmed right after the run so that the test's own reads of t.r and of the folder below
        // are not failed too.
        host::faults::disarm();
        EXPECT_EQ(r.status, 1) << ts::fault_name(kind);
        EXPECT_EQ(ts::read_text("t.r"), "old module") << ts::fault_name(kind);
        EXPECT_EQ(ts::list_dir("."), (std::vector<std::string>{"t.o", "t.r", "t.s"}))
            << ts::fault_name(kind);
    }
}

// Run without a scratch folder: each expected message is about the command line itself, so a.o and
// b.o are never read.
TEST(CommandLine, UsageHelpAndErrors) {
    struct {
        std::vector<std::string> args;
        int status;
        const char* first_line; // of the output or error output
    } const CASES[] = {
        {{"--help"}, 0, "usage: elf2obj [options] FILE ..."},
        {{"--version"}, 0, "elf2obj 1.0.0"},
        {{}, 1, "elf2obj: no input file"},
        {{"--bogus", "a.o"}, 1, "elf2obj: unknown option '--bogus'"},
        {{"-o", "x.r", "a.o", "b.o"}, 1, "elf2obj: -o names the output of one input"},
        {{"-n", "ninechars", "a.o"}, 1, "elf2obj: module name 'ninechars' needs 1 to 8 characters"},
        // An option whose value is missing is named as img2elf names it.
        {{"a.o", "-o"}, 1, "elf2obj: option -o needs a value"},
        {{"a.o", "--entry"}, 1, "elf2obj: option --entry needs a value"},
    };
    for (const auto& c : CASES) {
        ts::run_result r = convert(c.args);
        EXPECT_EQ(r.status, c.status);
        // Help and version go to the standard output with status 0; every error goes to the error
        // output.
        const std::string& text = c.status == 0 ? r.out : r.err;
        // When the text has no newline, find returns npos and substr then takes the whole text.
        EXPECT_EQ(text.substr(0, text.find('\n')), c.first_line);
    }
}

} // namespace
