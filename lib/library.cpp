#include "lib/library.h"

#include <cstring>

namespace lib {

bool read_directory_block(objfmt::stream& in, uint64_t pos, directory_block& block) {
    std::memset(block.bytes, 0, sizeof block.bytes);
    if (!in.seek(pos)) return false;
    return in.read(block.bytes, sizeof block.bytes) == sizeof block.bytes;
}

std::vector<directory_entry> block_entries(const directory_block& block) {
    std::vector<directory_entry> entries;
    size_t at = 4;
    while (at + 2 <= DIRECTORY_BLOCK_SIZE) {
        uint16_t offset = host::get_le16(block.bytes + at);
        if (offset == 0 || offset == 0xFFFF) break;
        at += 2;
        const void* nul = std::memchr(block.bytes + at, 0, DIRECTORY_BLOCK_SIZE - at);
        if (!nul) break;
        size_t len = static_cast<const unsigned char*>(nul) - (block.bytes + at);
        entries.push_back(
            {offset, std::string(reinterpret_cast<const char*>(block.bytes + at), len)});
        at += len + 1;
    }
    return entries;
}

bool member_walker::next(member& m) {
    if (ended_) return false;
    m = member{};
    m.pos = next_;
    objfmt::header_status st;
    objfmt::read_module_header(in_, next_, objfmt::ACCEPT_ALL, m.header, &st);
    switch (st.found) {
    case objfmt::header_found::SHORT: ended_ = true; return false;
    case objfmt::header_found::DIRECTORY:
        m.kind = member_kind::DIRECTORY;
        next_ += DIRECTORY_BLOCK_SIZE;
        return true;
    case objfmt::header_found::MODULE:
        m.kind = member_kind::MODULE;
        if (m.header.module_len == 0) ended_ = true;
        next_ += 4 * static_cast<uint64_t>(m.header.module_len);
        return true;
    case objfmt::header_found::NOT_ACCEPTED:
        m.kind = member_kind::BAD;
        ended_ = true;
        return true;
    }
    return false;
}

} // namespace lib
