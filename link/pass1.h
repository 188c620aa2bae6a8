// Pass 1: reads the header and both symbol tables of every module the link takes in, enters
// global symbols by the definition table, notes which code symbols need a jump-table slot,
// and grows the hunks. It leaves the input journal, one module_entry per module and the
// hunk sizes for the layout and pass 2.
#pragma once

#include "link/context.h"

namespace romlink {

// Overlay table, hunks 0 to 2 and the hunk symbols.
void symtab_init(context& ctx);
int new_hunk(context& ctx);
void select_overlay(context& ctx, int n);

// Reads the module whose header lies at `offset` of the current input file; the header is
// already in ctx.input.header.
void read_module(context& ctx, uint64_t offset);

// Enters one global symbol by the definition table; returns its entry. `code_data` marks a
// code definition as data kept with the code, never given a jump-table slot.
symbol_entry* define_symbol(context& ctx, const std::string& name, uint8_t kind, int32_t value,
                            bool code_data = false);

void journal_add_file(context& ctx, const std::string& name);

} // namespace romlink
