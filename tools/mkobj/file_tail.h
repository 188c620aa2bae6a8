// Statements that change a whole finished file: `append hh hh ...` adds raw bytes after
// everything described, `truncate N` cuts the result to N bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkobj/tokens.h"

namespace fixture {

struct file_tail {
    std::vector<uint8_t> appended;
    bool truncated = false;
    uint64_t truncate_to = 0;
    int truncate_line = 0;
};

// Applies an `append` or `truncate` statement; false for any other statement.
bool tail_statement(const statement& s, file_tail& tail);

// Appends, then truncates the finished file.
void apply_tail(const file_tail& tail, std::vector<uint8_t>& file);

} // namespace fixture
