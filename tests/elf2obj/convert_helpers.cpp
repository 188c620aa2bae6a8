/*
 * Helpers that assemble test sources, run elf2obj and itemdump in-process, and turn a module file
 * into comparable text. have_tools checks that each cross tool is on the PATH, and assemble uses
 * it before calling GNU as in the scratch folder. items_of filters itemdump's output: it drops the
 * banner and the file position of each item. records_of reads the module header and symbol tables
 * through objfmt and prints one line per record, named records before locals, using the kind table
 * and flag words defined here. Problems are reported as gtest failures or as a message in the
 * returned text.
 */
#include "tests/elf2obj/convert_helpers.h"

#include <cstdio>
#include <sstream>

#include "dump/item_dump.h"
#include "elf2obj/elf2obj.h"
#include "objfmt/obj_reader.h"

namespace ts = testing_support;

namespace elf2obj_test {

bool have_tools(const std::vector<std::string>& tools) {
    // Every tool is checked, not just up to the first missing one, so one run names all the
    // missing tools.
    bool all = true;
    for (const std::string& t : tools)
        if (ts::run_command("command -v " + t + " >/dev/null 2>&1") != 0) {
            ADD_FAILURE() << t << " is not installed (it comes with the cross tool packages)";
            all = false;
        }
    return all;
}

bool assemble(const std::string& name, const std::string& source, const std::string& flags) {
    if (!have_tools({"m68k-linux-gnu-as"})) return false;
    ts::write_text(name + ".s", source);
    std::string out;
    int status = ts::run_command(
        "m68k-linux-gnu-as -m68000 " + flags + " -o " + name + ".o " + name + ".s 2>&1", &out);
    if (status != 0) ADD_FAILURE() << name << ".s does not assemble:\n" << out;
    return status == 0;
}

ts::run_result convert(const std::vector<std::string>& args) {
    return ts::run(elf2obj::run, args);
}

std::string items_of(const std::string& module_file) {
    ts::run_result r = ts::run(dump::run, {module_file});
    EXPECT_EQ(r.status, 0) << r.out;
    std::istringstream in(r.out);
    std::string line, text;
    std::getline(in, line); // the banner
    while (std::getline(in, line)) {
        // "Code (0024) (000a): ..." loses its first number, the item's position in the file.
        size_t open = line.find(" ("), close = line.find(") (");
        if (open != std::string::npos && close != std::string::npos && open < close)
            line.erase(open, close - open + 1);
        text += line + "\n";
    }
    return text;
}

namespace {

// Indexed by the low four bits of a record's kind in record_line, so all 16 values have a word.
const char* const KINDS[] = {"0",  "ab", "pg", "dt", "oc", "rf", "ov", "un",
                             "wk", "bs", "gr", "ps", "ss", "ms", "cm", "cl"};

// Joins the words of the set bits with '|' in the order of WORDS, not bit order, and gives "-"
// when no listed bit is set; that is why a record reads code|global|data.
std::string flag_words(uint8_t flags) {
    static const std::pair<uint8_t, const char*> WORDS[] = {
        {objfmt::SF_CODE_DATA, "codedata"}, {objfmt::SF_DIRECTORY_DEF, "dirdef"},
        {objfmt::SF_CODE_COUNT, "code"},    {objfmt::SF_GLOBAL, "global"},
        {objfmt::SF_VALUE_HIGH, "high"},    {objfmt::SF_DATA_COUNT, "data"},
        {objfmt::SF_ENTRY, "entry"}};
    std::string s;
    for (auto [bit, word] : WORDS)
        if (flags & bit) s += (s.empty() ? "" : "|") + std::string(word);
    return s.empty() ? "-" : s;
}

std::string record_line(const char* table, const objfmt::symbol_record& r, bool named) {
    char value[16];
    // The value in hex, without leading zeros, as the expected records are written.
    std::snprintf(value, sizeof value, "0x%x", unsigned(r.value()));
    std::string line = std::string(table) + " " + KINDS[r.kind & 15] + " " +
                       flag_words(r.symbol_flags) + " " + value;
    // Local records are printed without a name.
    if (named) line += " " + r.name;
    if (r.symbol_flags & objfmt::SF_CODE_COUNT)
        line += " code=" + std::to_string(r.code_reloc_count);
    if (r.symbol_flags & objfmt::SF_DATA_COUNT)
        line += " data=" + std::to_string(r.data_reloc_count);
    return line + "\n";
}

} // namespace

std::string records_of(const std::string& module_file) {
    host::in_file in;
    // Failures give a one-line message instead of records, so the caller's comparison fails and
    // shows which file went wrong.
    if (!in.open(module_file)) return "cannot open " + module_file;
    objfmt::module_header h;
    objfmt::symbol_tables t;
    if (objfmt::read_module_header(in, 0, objfmt::ACCEPT_ALL, h) != objfmt::condition::OK ||
        objfmt::load_symbol_tables(in, 0, h, t) != objfmt::condition::OK)
        return "not a module: " + module_file;
    char header[160];
    std::snprintf(header, sizeof header, "module %s magic 0x%x flags 0x%x code %u data %u bss %u\n",
                  objfmt::module_name_text(h).c_str(), h.magic, h.header_flags,
                  unsigned(h.code_size), unsigned(h.data_size), unsigned(h.bss_size));
    std::string text = header;
    for (const objfmt::symbol_record& r : t.named)
        text += record_line("named", r, true);
    for (const objfmt::symbol_record& r : t.locals)
        text += record_line("local", r, false);
    return text;
}

} // namespace elf2obj_test
