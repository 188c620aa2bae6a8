#include "elf2obj/library_output.h"

#include <cctype>
#include <ostream>

#include "elfkit/failure.h"
#include "host/staged_file.h"
#include "lib/library_writer.h"
#include "order/ordering.h"
#include "order/read_modules.h"

namespace elf2obj {

namespace {

using elfkit::fail;

// The orderer's own wording ("File not in proper format ", as topo prints it before a file
// name) as a clause of a message of ours.
std::string clause(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    if (!text.empty()) text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

// Members that refer to one another in a cycle cannot all come after their users: the
// linker's single pass over the library may then miss one, where GNU ld searches the
// archive again. Each cycle the order had to break is named.
void warn_of_cycles(const std::string& input, const order::order_result& result,
                    const std::vector<converted_member>& members, host::console& con) {
    std::string names;
    for (const order::order_event& e : result.events) {
        if (e.kind == order::event_kind::CYCLE_MEMBER)
            names += (names.empty() ? "" : ", ") + members[e.item].member;
        if (e.kind != order::event_kind::FORCING) continue;
        con.err << input << ": warning: members " << names
                << " refer to one another in a cycle; a single pass over the library may "
                   "miss one of them (name the library twice when linking)\n";
        names.clear();
    }
}

std::string library_failure(lib::write_result r) {
    switch (r) {
    case lib::write_result::TOO_BIG: return "the library would grow past its largest size";
    case lib::write_result::NAME_TOO_LONG:
        return "a global name is longer than a library directory holds (" +
               std::to_string(lib::MAX_DIRECTORY_NAME) + " characters)";
    case lib::write_result::BAD_MODULE: return "the converted module does not read back";
    case lib::write_result::WRITE_FAILED:
    case lib::write_result::OK: break;
    }
    return "cannot write the library: " + host::error_text();
}

} // namespace

void write_library(const std::string& input, const std::string& out,
                   const std::vector<converted_member>& members, host::console& con) {
    // The modules one after another in memory, read by the orderer and the library writer
    // as they read a file.
    std::vector<unsigned char> all;
    std::vector<uint64_t> pos;
    for (const converted_member& c : members) {
        pos.push_back(all.size());
        all.insert(all.end(), c.bytes.begin(), c.bytes.end());
    }
    objfmt::stream in;
    in.open_bytes(std::move(all));

    // The order topo gives for these modules, members named as in the archive. The names
    // differ (their cut forms do), so item i of the orderer is module i.
    order::topo_input notes;
    order::order_result result;
    try {
        order::module_reader reader(notes, objfmt::ACCEPT_SMALL_LARGE);
        for (size_t i = 0; i < members.size(); ++i)
            reader.read_module(in, pos[i], members[i].member);
        reader.finish();
        result = order::order_of(notes);
    } catch (const order::read_failure& f) {
        fail(input + "(" + f.file + ")",
             "the converted module does not read back for ordering: " + clause(f.message));
    }
    if (!result.failure.empty()) {
        const std::string why = "the orderer found no cycle to break among the members left";
        fail(input, "no module order: " + why + " (" + result.failure + ")");
    }
    warn_of_cycles(input, result, members, con);

    host::staged_out_file lib_out;
    if (!lib_out.create(out)) fail(input, out + ": cannot write: " + host::error_text());
    lib::library_writer w;
    lib::write_result r = lib::begin_library(w, lib_out.file);
    for (const order::order_event& e : result.events) {
        if (e.kind != order::event_kind::WRITE || r != lib::write_result::OK) continue;
        objfmt::module_header h;
        if (objfmt::read_module_header(in, pos[e.item], objfmt::ACCEPT_SMALL_LARGE, h) !=
            objfmt::condition::OK)
            fail(members[e.item].label, "the converted module does not read back");
        r = lib::add_module(w, h, in, pos[e.item]);
        if (r != lib::write_result::OK) fail(members[e.item].label, library_failure(r));
    }
    if (r != lib::write_result::OK || !lib::finish_library(w) || !lib_out.commit(false))
        fail(input, out + ": cannot write: " + host::error_text());
}

} // namespace elf2obj
