// Helpers of the elf2obj tests: GNU as sources assembled in the test's scratch folder,
// converted in-process, and the module shown as its loader items (through itemdump) and its
// symbol records (in the fixture tool's words: "named pg global|code 0x0 main code=1").
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace elf2obj_test {

// True when every tool is on the PATH; otherwise a test failure naming the missing one (the
// cross tools are part of the build's requirements: a missing tool is never a skip).
bool have_tools(const std::vector<std::string>& tools);

// Assembles `source` into NAME.o with `m68k-linux-gnu-as -m68000 FLAGS`; false (after a test
// failure showing the assembler's messages) when it does not assemble.
bool assemble(const std::string& name, const std::string& source, const std::string& flags = "");

// elf2obj run in-process.
testing_support::run_result convert(const std::vector<std::string>& args);

// The loader items of a module as itemdump prints them, without the banner and without the
// file positions ("Code (0000): Long GBLSYM 1, table").
std::string items_of(const std::string& module_file);

// The module's header ("module NAME magic 0x414a flags 0x0 code 8 data 2 bss 4") and symbol
// records, one line each: "named KIND FLAGS VALUE NAME [code=N] [data=N]" and
// "local KIND FLAGS VALUE [code=N] [data=N]".
std::string records_of(const std::string& module_file);

} // namespace elf2obj_test
