// Text of the parts of an item line: expressions as indented trees, debug items in words.
#pragma once

#include <string>

#include "dump/dump_context.h"

namespace dump {

// Appends an expression read from the stream, its root at depth 0. False when the file ends
// inside it.
bool append_expression(dump_context& ctx, std::string& line);

// Appends the text of a debug item of `kind`, reading its operands. False at the end of the
// file.
bool append_debug_item(dump_context& ctx, objfmt::item_kind kind, std::string& line);

} // namespace dump
