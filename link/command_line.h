// The command line: option groups and file arguments processed strictly left to right, with
// -f argument files. A file argument is read by pass 1 the moment it is met, so an option
// affects only the files named after it.
#pragma once

#include <string>
#include <vector>

#include "link/context.h"

namespace romlink {

constexpr size_t OUTPUT_NAME_LIMIT = 39;
constexpr size_t TOKEN_LIMIT = 29; // longest token of an argument file

void process_arguments(context& ctx, const std::vector<std::string>& args);

// Hexadecimal option value: digits up to the first other character, no prefix, no error.
int32_t parse_hex(const std::string& text);
// Decimal option value: optional sign and digits, up to the first other character.
int32_t parse_decimal(const std::string& text);

} // namespace romlink
