// Reading the orderer's input: a text list of module file names, and in each named file the
// global code and data definitions and the references of its named symbol table.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "host/files.h"
#include "objfmt/obj_reader.h"
#include "order/notes.h"

namespace order {

// A failure that ends the run: the message and the file it names (may be empty).
struct read_failure {
    std::string message;
    std::string file;
};

class module_reader {
  public:
    // `accepted`: the module magics taken (topo takes small-code modules only).
    explicit module_reader(topo_input& input, unsigned accepted = objfmt::ACCEPT_SMALL)
        : input_(input), accepted_(accepted) {}

    // Reads one module file and adds its notes at the front of the two lists (see notes.h).
    // Throws read_failure.
    void read_file(const std::string& file_name);

    // The same for the module at `module_pos` of `in`, kept as the item `item_name`.
    void read_module(objfmt::stream& in, uint64_t module_pos, const std::string& item_name);

    // Leaves both lists in list order. Call once after the last file.
    void finish();

  private:
    uint32_t item_for(const std::string& file_name);

    topo_input& input_;
    unsigned accepted_;
    std::unordered_map<std::string, uint32_t> item_index_;
};

// Calls `fn` for each word of the list (words are separated by spaces, tabs and newlines).
void for_each_word(host::text_reader& list, const std::function<void(const std::string&)>& fn);

} // namespace order
