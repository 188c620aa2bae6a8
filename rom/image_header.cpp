#include "rom/image_header.h"

#include "rom/run_error.h"

namespace rom {

namespace {
uint16_t get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
uint32_t get32(const uint8_t* p) {
    return uint32_t{get16(p)} << 16 | get16(p + 2);
}
} // namespace

image_header read_image_header(host::in_file& in) {
    uint8_t raw[IMAGE_HEADER_READ];
    image_header h;
    if (in.read(raw, sizeof raw) != sizeof raw) throw run_error{"input file is not a .exe file!"};
    h.image_magic = get16(raw);
    if (h.image_magic != IMAGE_MAGIC && h.image_magic != IMAGE_MAGIC_BASES)
        throw run_error{"input file is not a .exe file!"};
    h.image_code_size = get32(raw + 2);
    h.image_data_size = get32(raw + 6);
    h.image_code_base = get32(raw + 22);
    h.image_no_reloc = get16(raw + 26);
    if (h.image_no_reloc == 0) throw run_error{"input file contains relocation records!"};
    return h;
}

} // namespace rom
