// The librarian's three name lists. Module names are compared on at most 8 characters,
// case-sensitively, so every name is kept as its first 8 characters (up to a NUL).
//   move_list     modules to move, in the order given, each with where the pass last saw it
//   skip_list     modules the pass passes over: names to delete (-d), or every name already
//                 copied (-u)
//   extract_list  modules to extract; a name is used up by one extraction
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace lib::shelf {

// The comparison key of a module name or a word: at most 8 characters, up to a NUL.
std::string name_key(std::string_view name);
std::string name_key(const char (&module_name)[8]);

struct name_entry {
    std::string name;
    uint64_t library_offset = 0; // header of the module in the old library, once seen
    bool seen = false;
};

struct move_list {
    std::vector<name_entry> entries;
    std::unordered_map<std::string, size_t> first; // name -> its first entry

    void add(const std::string& word);
    name_entry* find(const std::string& key);
};

struct skip_list {
    std::unordered_set<std::string> names;
    void add(const std::string& key) { names.insert(key); }
    bool contains(const std::string& key) const { return names.count(key) != 0; }
};

struct extract_list {
    std::unordered_map<std::string, unsigned> counts;
    void add(const std::string& word) { ++counts[name_key(word)]; }
    bool contains(const std::string& key) const { return counts.count(key) != 0; }
    void use(const std::string& key);
};

} // namespace lib::shelf
