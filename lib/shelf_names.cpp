/*
 * Builds the 8-character comparison keys of module names and keeps the move list, where a key is
 * entered once, and the extract list, where each use lowers a count.
 */
#include "lib/shelf_names.h"

#include <cstring>

namespace lib::shelf {

std::string name_key(std::string_view name) {
    std::string_view k = name.substr(0, 8);
    size_t nul = k.find('\0');
    // "printf_long" gives "printf_l"; "abc\0xyz" gives "abc".
    return std::string(nul == std::string_view::npos ? k : k.substr(0, nul));
}

std::string name_key(const char (&module_name)[8]) {
    return std::string(module_name, strnlen(module_name, 8));
}

void move_list::add(const std::string& word) {
    std::string key = name_key(word);
    if (first.count(key)) return; // a name moves once; a repeat in the list adds nothing
    first.emplace(key, entries.size());
    entries.push_back({key, 0, false});
}

name_entry* move_list::find(const std::string& key) {
    auto it = first.find(key);
    return it == first.end() ? nullptr : &entries[it->second];
}

void extract_list::use(const std::string& key) {
    auto it = counts.find(key);
    // An unknown key is ignored; a count reaching zero is erased, so contains turns false.
    if (it != counts.end() && --it->second == 0) counts.erase(it);
}

} // namespace lib::shelf
