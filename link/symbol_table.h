// The global symbol table: one name record per distinct name, numbered in creation order,
// each owning at most one symbol_entry. Entries are also threaded on address-ordered lists:
// one per hunk (between its __H%d_org and __H%d_end entries), `abs_list` and `undef_list`.
#pragma once

#include <string>

#include "link/context.h"

namespace romlink {

// Bucket of a name: an 8-bit rotate-and-xor of the lower-cased characters. Names differing
// only in case share a bucket; lookups still compare exactly.
uint8_t symbol_hash(std::string_view text);

void symbol_table_init(context& ctx);
symbol_entry* symbol_lookup(context& ctx, std::string_view text);
symbol_entry* symbol_create(context& ctx, std::string_view text);
uint16_t name_number(context& ctx, std::string_view text);
const char* entry_name(const symbol_entry& e); // "" for a sentinel

// Inserts `entry` into the list that ends at `tail`, after the last entry (walking back from
// the tail) whose value it is not below; undefined entries simply go to the end.
void symbol_insert_sorted(symbol_entry* entry, symbol_entry* tail);
void symbol_unlink(symbol_entry* entry);
// Makes the list ending at `tail` keep an index for sorted inserts.
void index_list(context& ctx, symbol_entry* tail);
// Sets the value of an entry that stays on its list (options +s and +j, the largest oc).
void set_value_in_place(symbol_entry* entry, int32_t value);

void predefine_symbols(context& ctx);

// End of pass 1: commons become uninitialised data, every other undefined symbol is an error.
void report_undefined(context& ctx);

} // namespace romlink
