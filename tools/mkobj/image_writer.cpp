/*
 * Turns the statements of an image description into a header followed by payload bytes.
 * build_image offers each statement first to the shared tail handler and then to image_statement,
 * which fills an image_desc. A word that neither accepts fails with the statement's line. After
 * all statements are read, the header is filled from the desc: the magic defaults by header size
 * and the code size defaults to the payload length. The header is encoded, the payload is
 * appended, and the tail is applied to the finished file.
 */
#include "tools/mkobj/image_writer.h"

#include <optional>

#include "imgfmt/image_format.h"

#include "tools/mkobj/file_tail.h"

namespace fixture {

namespace {

// Settings gathered from the statements. A repeated header word overwrites the earlier value,
// while bytes, fill and pattern append to the payload in the order written.
struct image_desc {
    unsigned header = imgfmt::IMAGE_HEADER_SIZE;
    // These two are optional so build_image can tell a value that was not given from an explicit
    // one and derive a default only for the first.
    std::optional<uint16_t> magic;
    std::optional<uint32_t> code_size;
    uint32_t data_size = 0, udata_size = 0, symbols_size = 0, reserved = 0, code_base = 0;
    uint16_t no_reloc = 1;
    uint32_t data_base = 0, udata_base = 0;
    std::vector<uint8_t> payload;
};

// The 32-bit bounds accept both signed and unsigned spellings, so -1 passes and is stored through
// uint32_t as 0xFFFFFFFF.
constexpr int64_t U32_MAX = 0xFFFFFFFFLL;
constexpr int64_t S32_MIN = -0x80000000LL;
constexpr uint64_t MAX_PAYLOAD = uint64_t(1) << 28; // keeps a mistyped count from eating memory

// When counting, byte i is the low 8 bits of i, so pattern 300 writes 00..FF and then 00..2B.
void add_payload(token_reader& r, image_desc& img, uint64_t n, uint8_t byte, bool counting) {
    // The size check runs before any byte is pushed.
    if (img.payload.size() + n > MAX_PAYLOAD) r.fail("the payload grows beyond 256 MB");
    for (uint64_t i = 0; i < n; ++i)
        img.payload.push_back(counting ? uint8_t(i) : byte);
}

// Returns false for a word it does not know so the caller can report it. Every known word must use
// up all of its tokens, as expect_end checks.
bool image_statement(const statement& s, image_desc& img) {
    const std::string& word = s.tokens[0].text;
    token_reader r(s, 1);
    if (word == "header") {
        img.header = unsigned(
            r.number("header", imgfmt::IMAGE_HEADER_SIZE, imgfmt::IMAGE_HEADER_SIZE_BASES));
        // The range check alone would let through sizes between the two, such as 30; this check
        // keeps only the two exact sizes.
        if (img.header != imgfmt::IMAGE_HEADER_SIZE &&
            img.header != imgfmt::IMAGE_HEADER_SIZE_BASES)
            r.fail("header needs 28 or 36");
    } else if (word == "magic") {
        img.magic = uint16_t(r.number("magic", 0, 0xFFFF));
    } else if (word == "code_size") {
        img.code_size = uint32_t(r.number("code_size", S32_MIN, U32_MAX));
    } else if (word == "no_reloc") {
        // no_reloc accepts -32768..65535, so a negative word such as -1 is stored as 0xFFFF.
        img.no_reloc = uint16_t(r.number("no_reloc", -32768, 0xFFFF));
    } else if (word == "bytes") {
        std::vector<uint8_t> b = r.hex_bytes("bytes", 1);
        img.payload.insert(img.payload.end(), b.begin(), b.end());
    } else if (word == "fill") {
        uint64_t n = uint64_t(r.number("fill", 0, U32_MAX));
        // The fill byte is optional and defaults to 0.
        uint8_t byte = r.at_end() ? 0 : uint8_t(r.number("fill byte", 0, 255));
        add_payload(r, img, n, byte, false);
    } else if (word == "pattern") {
        add_payload(r, img, uint64_t(r.number("pattern", 0, U32_MAX)), 0, true);
    } else {
        // Maps the remaining 32-bit header words to their fields. A word that matches none returns
        // false before expect_end is reached.
        struct {
            const char* name;
            uint32_t* field;
        } const fields[] = {{"data_size", &img.data_size},       {"udata_size", &img.udata_size},
                            {"symbols_size", &img.symbols_size}, {"reserved", &img.reserved},
                            {"code_base", &img.code_base},       {"data_base", &img.data_base},
                            {"udata_base", &img.udata_base}};
        bool known = false;
        for (const auto& f : fields)
            if (word == f.name) {
                *f.field = uint32_t(r.number(f.name, S32_MIN, U32_MAX));
                known = true;
            }
        if (!known) return false;
    }
    r.expect_end();
    return true;
}

} // namespace

std::vector<uint8_t> build_image(const std::vector<statement>& statements) {
    image_desc img;
    file_tail tail;
    // A quoted first token is reported as unknown without being offered to either handler.
    for (const statement& s : statements)
        if (s.tokens[0].quoted || (!tail_statement(s, tail) && !image_statement(s, img)))
            fail(s.line, "unknown statement '" + s.tokens[0].text + "' in an image");

    imgfmt::image_header h;
    // The 36-byte header is the form with bases, and its default magic differs from the 28-byte
    // form.
    h.with_bases = img.header == imgfmt::IMAGE_HEADER_SIZE_BASES;
    h.image_magic =
        img.magic.value_or(h.with_bases ? imgfmt::IMAGE_MAGIC_BASES : imgfmt::IMAGE_MAGIC);
    // Without code_size, the code size equals the payload length; for example, bytes 4e 75
    // followed by fill 6 gives 8.
    h.image_code_size = img.code_size.value_or(uint32_t(img.payload.size()));
    h.image_data_size = img.data_size;
    h.image_udata_size = img.udata_size;
    h.image_symbols_size = img.symbols_size;
    h.image_reserved = img.reserved;
    h.image_code_base = img.code_base;
    h.image_no_reloc = img.no_reloc;
    h.image_data_base = img.data_base;
    h.image_udata_base = img.udata_base;
    std::vector<uint8_t> file = imgfmt::encode_image_header(h);
    file.insert(file.end(), img.payload.begin(), img.payload.end());
    // The tail is applied last so that it works on the complete header and payload.
    apply_tail(tail, file);
    return file;
}

} // namespace fixture
