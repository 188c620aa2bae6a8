/*
 * Collects the append and truncate statements of a description into one file_tail while the rest
 * is read, and applies them once the whole file is built. Appended bytes pile up in statement
 * order; a later truncate replaces an earlier one and keeps its line for the error message.
 */
#include "tools/mkobj/file_tail.h"

namespace fixture {

bool tail_statement(const statement& s, file_tail& tail) {
    const token& first = s.tokens[0];
    if (first.quoted) return false;
    token_reader r(s, 1);
    if (first.text == "append") {
        std::vector<uint8_t> bytes = r.hex_bytes("append", 1);
        tail.appended.insert(tail.appended.end(), bytes.begin(), bytes.end());
        return true;
    }
    if (first.text == "truncate") {
        tail.truncate_to = uint64_t(r.number("truncate", 0, 0xFFFFFFFFLL));
        tail.truncated = true;
        tail.truncate_line = s.line;
        r.expect_end();
        return true;
    }
    return false;
}

void apply_tail(const file_tail& tail, std::vector<uint8_t>& file) {
    // Appending first lets truncate cut into appended bytes.
    file.insert(file.end(), tail.appended.begin(), tail.appended.end());
    if (!tail.truncated) return;
    // A truncate beyond the end is an error, not padding; a size equal to the file is allowed.
    if (tail.truncate_to > file.size())
        fail(tail.truncate_line, "truncate " + std::to_string(tail.truncate_to) +
                                     " is beyond the end of the file (" +
                                     std::to_string(file.size()) + " bytes)");
    file.resize(tail.truncate_to);
}

} // namespace fixture
