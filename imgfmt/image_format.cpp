#include "imgfmt/image_format.h"

#include "host/bytes.h"

namespace imgfmt {

std::vector<uint8_t> encode_image_header(const image_header& h) {
    std::vector<uint8_t> out(h.header_length());
    uint8_t* p = out.data();
    host::put_be16(p + 0, h.image_magic);
    host::put_be32(p + 2, h.image_code_size);
    host::put_be32(p + 6, h.image_data_size);
    host::put_be32(p + 10, h.image_udata_size);
    host::put_be32(p + 14, h.image_symbols_size);
    host::put_be32(p + 18, h.image_reserved);
    host::put_be32(p + 22, h.image_code_base);
    host::put_be16(p + 26, h.image_no_reloc);
    if (h.with_bases) {
        host::put_be32(p + 28, h.image_data_base);
        host::put_be32(p + 32, h.image_udata_base);
    }
    return out;
}

header_read decode_image_header(const uint8_t* bytes, size_t n) {
    header_read r;
    image_header& h = r.header;
    if (n < IMAGE_HEADER_SIZE) {
        r.condition = header_condition::too_short;
        return r;
    }
    h.image_magic = host::get_be16(bytes + 0);
    h.image_code_size = host::get_be32(bytes + 2);
    h.image_data_size = host::get_be32(bytes + 6);
    h.image_udata_size = host::get_be32(bytes + 10);
    h.image_symbols_size = host::get_be32(bytes + 14);
    h.image_reserved = host::get_be32(bytes + 18);
    h.image_code_base = host::get_be32(bytes + 22);
    h.image_no_reloc = host::get_be16(bytes + 26);
    h.with_bases = h.image_magic == IMAGE_MAGIC_BASES;
    if (h.with_bases && n >= IMAGE_HEADER_SIZE_BASES) {
        h.image_data_base = host::get_be32(bytes + 28);
        h.image_udata_base = host::get_be32(bytes + 32);
    }
    if (h.image_magic == IMAGE_MAGIC_FAILED)
        r.condition = header_condition::failed_link;
    else if (h.image_magic != IMAGE_MAGIC && h.image_magic != IMAGE_MAGIC_BASES)
        r.condition = header_condition::bad_magic;
    else if (h.image_no_reloc == 0)
        r.condition = header_condition::relocations;
    else if (h.with_bases && n < IMAGE_HEADER_SIZE_BASES)
        r.condition = header_condition::bases_cut;
    else
        r.condition = header_condition::ok;
    return r;
}

} // namespace imgfmt
