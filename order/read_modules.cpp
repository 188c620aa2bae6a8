#include "order/read_modules.h"

#include <algorithm>
#include <limits>

#include "objfmt/obj_reader.h"

namespace order {

namespace {

bool is_separator(int c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// A kept symbol is a global whose kind, cut to its low 3 bits, is a code or data definition
// or a reference. Other kinds and local symbols do not affect the order.
enum class note_list { NONE, DEFINITIONS, REFERENCES };

note_list list_for(uint8_t kind, uint8_t flags) {
    if (!(flags & objfmt::SF_GLOBAL)) return note_list::NONE;
    if (kind == objfmt::KIND_PG || kind == objfmt::KIND_DT) return note_list::DEFINITIONS;
    if (kind == objfmt::KIND_UN) return note_list::REFERENCES;
    return note_list::NONE;
}

} // namespace

void for_each_word(host::text_reader& list, const std::function<void(const std::string&)>& fn) {
    std::string word;
    for (int c = list.get();; c = list.get()) {
        if (c < 0 || is_separator(c)) {
            if (!word.empty()) fn(word);
            word.clear();
            if (c < 0) return;
        } else {
            word.push_back(static_cast<char>(c));
        }
    }
}

uint32_t module_reader::item_for(const std::string& file_name) {
    auto [it, made] = item_index_.try_emplace(file_name, uint32_t(input_.items.size()));
    if (made) input_.items.push_back(file_name);
    return it->second;
}

void module_reader::read_file(const std::string& file_name) {
    objfmt::stream in;
    if (!in.open(file_name)) throw read_failure{"Error opening ", file_name};
    read_module(in, 0, file_name);
}

void module_reader::read_module(objfmt::stream& in, uint64_t module_pos,
                                const std::string& file_name) {
    objfmt::module_header h;
    objfmt::header_status st;
    objfmt::read_module_header(in, module_pos, accepted_, h, &st);
    // Only the accepted modules: other kinds and libraries are refused.
    switch (st.found) {
    case objfmt::header_found::SHORT: throw read_failure{"Error reading ", file_name};
    case objfmt::header_found::DIRECTORY:
    case objfmt::header_found::NOT_ACCEPTED:
        throw read_failure{"File not in proper format ", file_name};
    case objfmt::header_found::MODULE: break;
    }
    if (!in.seek(objfmt::part_pos(module_pos, h.named_pos)))
        throw read_failure{"Error seeking in ", file_name};

    uint32_t item = item_for(file_name);
    // Names are kept whole: two names that differ only after many characters still differ.
    const objfmt::name_rules names{std::numeric_limits<size_t>::max(), objfmt::name_end::NUL_ONLY};
    // Only the named table plays a part in the order; the local records are not read.
    std::vector<objfmt::symbol_record> named;
    if (objfmt::read_symbol_table(in, h.named_count, true, named, {names}) != objfmt::condition::OK)
        throw read_failure{"Error reading symbol table in file ", file_name};
    for (objfmt::symbol_record& rec : named) {
        uint8_t kind = rec.kind & 0x07;
        note_list list = list_for(kind, rec.symbol_flags);
        if (list == note_list::NONE) continue;
        symbol_note note{kind, rec.symbol_flags, rec.value_low, item, std::move(rec.name)};
        (list == note_list::DEFINITIONS ? input_.definitions : input_.references)
            .push_back(std::move(note));
    }
}

void module_reader::finish() {
    // Notes were appended in reading order; the lists are built by adding at the front.
    std::reverse(input_.definitions.begin(), input_.definitions.end());
    std::reverse(input_.references.begin(), input_.references.end());
}

} // namespace order
