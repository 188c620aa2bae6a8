/*
 * Walks the library's members and prints each name, directory blocks as **DIR**, cut to 8
 * characters and padded to 12 columns, six to a line; a bad header is reported by its byte
 * position in hex.
 */
#include "lib/shelf_listing.h"

#include "host/print.h"

namespace lib::shelf {

void list_members(context& cx, objfmt::stream& in) {
    std::ostream& out = cx.con.out;
    unsigned count = 0;
    member_walker walker(in);
    member m;
    while (walker.next(m)) {
        std::string name;
        switch (m.kind) {
        case member_kind::DIRECTORY: name = "**DIR**"; break;
        case member_kind::MODULE: name = name_key(m.header.module_name); break;
        // A bad member prints no name and does not count toward the six.
        case member_kind::BAD:
            host::print(out, "\nbad header @%lx\n", static_cast<unsigned long>(m.pos));
            continue; // the walk ends after it
        }
        host::print(out, "%-12.8s", name.c_str());
        if (++count % 6 == 0) host::print(out, "\n");
    }
    // Ends a partly filled last line only; an empty library prints nothing.
    if (count % 6 != 0) host::print(out, "\n");
}

} // namespace lib::shelf
