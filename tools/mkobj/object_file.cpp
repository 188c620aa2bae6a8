/*
 * Builds an object file. Each `module` statement starts a new module_desc, and every other
 * statement goes to the tail handler or to the latest module; a statement neither accepts fails
 * with its line. The modules are encoded in order and concatenated, and the tail is applied to the
 * whole file.
 */
#include "tools/mkobj/object_file.h"

#include "tools/mkobj/file_tail.h"
#include "tools/mkobj/module_writer.h"

namespace fixture {

std::vector<uint8_t> build_object_file(const std::vector<statement>& statements) {
    std::vector<module_desc> modules;
    file_tail tail;
    for (const statement& s : statements) {
        const token& first = s.tokens[0];
        if (!first.quoted && first.text == "module") {
            modules.push_back(begin_module(s));
        } else if (!tail_statement(s, tail) && !module_statement(s, modules.back())) {
            fail(s.line, "unknown statement '" + first.text + "' in an object file");
        }
    }
    std::vector<uint8_t> file;
    for (const module_desc& m : modules) {
        std::vector<uint8_t> bytes = encode_module(m);
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    apply_tail(tail, file);
    return file;
}

} // namespace fixture
