#include "lib/shelf_listing.h"

#include "host/print.h"

namespace lib::shelf {

void list_members(context& cx, objfmt::stream& in) {
    std::ostream& out = cx.con.out;
    uint64_t pos = 0;
    unsigned count = 0;
    for (bool more = true; more;) {
        unsigned char raw[objfmt::MODULE_HEADER_SIZE];
        if (!in.seek(pos) || in.read(raw, sizeof raw) != sizeof raw) break;
        objfmt::module_header h;
        objfmt::decode_module_header(raw, h);
        std::string name;
        if (h.magic == LIBRARY_MAGIC) {
            name = "**DIR**";
            pos += DIRECTORY_BLOCK_SIZE;
        } else if (objfmt::magic_accepted(h.magic, objfmt::ACCEPT_ALL)) {
            name = name_key(h.module_name);
            pos += 4 * uint64_t(h.module_len);
            more = h.module_len != 0; // a zero length would name the module itself again
        } else {
            host::print(out, "\nbad header @%lx\n", static_cast<unsigned long>(pos));
            break;
        }
        host::print(out, "%-12.8s", name.c_str());
        if (++count % 6 == 0) host::print(out, "\n");
    }
    if (count % 6 != 0) host::print(out, "\n");
}

} // namespace lib::shelf
