#include "bench/link/link_inputs.h"

#include <cstdio>
#include <stdexcept>

#include "host/bytes.h"
#include "objfmt/obj_writer.h"

namespace link_bench {
namespace {

std::string symbol(int module, int i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%d_%d", module, i);
    return name;
}

// The symbol call c of module m names.
std::string callee(int m, int c) {
    return symbol((m * 7 + c * 13 + 1) % MANY_MODULES, (m + c) % MANY_DEFINED);
}

uint8_t code_byte(int k) {
    return static_cast<uint8_t>(0x4E + k % 16);
}

void pad4(std::vector<uint8_t>& b) {
    while (b.size() % 4)
        b.push_back(0);
}

// One object module: items first, then the named table, as a compiler writes them.
std::vector<uint8_t> many_modules_module(int m) {
    std::vector<uint8_t> items;
    for (int k = 0; k < MANY_CODE_BLOCKS; ++k) {
        items.push_back(0x1F);
        for (int j = 0; j < 16; ++j)
            items.push_back(code_byte(j));
    }
    for (int c = 0; c < MANY_CALLS; ++c) { // JSR f: 4EB9, LEXPR GBLSYM DEFINED + c
        items.insert(items.end(), {0x1F - 14, 0x4E, 0xB9});
        const int n = MANY_DEFINED + c;
        items.push_back(0xFD);
        items.push_back(static_cast<uint8_t>(0x70 | (n & 0xF)));
        items.push_back(static_cast<uint8_t>(n >> 4));
    }
    items.push_back(0x00);

    std::vector<uint8_t> named;
    auto record = [&](uint8_t kind, uint16_t value, const std::string& name) {
        named.push_back(kind);
        named.push_back(0x08); // global
        host::append_le16(named, value);
        named.insert(named.end(), name.begin(), name.end());
        named.push_back(0);
    };
    for (int i = 0; i < MANY_DEFINED; ++i)
        record(2, static_cast<uint16_t>(i * 20), symbol(m, i));
    for (int c = 0; c < MANY_CALLS; ++c)
        record(7, 0, callee(m, c));

    std::vector<uint8_t> out(36);
    out.insert(out.end(), items.begin(), items.end());
    pad4(out);
    const size_t named_pos = out.size() / 4;
    out.insert(out.end(), named.begin(), named.end());
    pad4(out);
    const size_t locals_pos = out.size() / 4;
    std::vector<uint8_t> h;
    host::append_le16(h, 0x414A);
    char name[16] = {};
    std::snprintf(name, sizeof name, "m%d", m);
    h.insert(h.end(), name, name + 8);
    host::append_le32(h, MANY_CODE_SIZE);
    host::append_le32(h, 0);
    host::append_le32(h, 0);
    host::append_le16(h, MANY_DEFINED + MANY_CALLS);
    host::append_le16(h, 0);
    host::append_le16(h, 9);
    host::append_le16(h, static_cast<uint32_t>(named_pos));
    host::append_le16(h, static_cast<uint32_t>(locals_pos));
    host::append_le16(h, static_cast<uint32_t>(out.size() / 4));
    host::append_le16(h, 0);
    std::copy(h.begin(), h.end(), out.begin());
    return out;
}

} // namespace

std::vector<uint8_t> many_modules_object(int f) {
    std::vector<uint8_t> bytes;
    const int per_file = MANY_MODULES / MANY_FILES;
    for (int m = f * per_file; m < (f + 1) * per_file; ++m) {
        const std::vector<uint8_t> module = many_modules_module(m);
        bytes.insert(bytes.end(), module.begin(), module.end());
    }
    return bytes;
}

// The same code: a label every 20 bytes, then the calls as absolute long JSRs.
std::string many_modules_source(int m) {
    std::string s = "\t.text\n";
    char byte[8];
    for (int i = 0; i < MANY_DEFINED; ++i) {
        s += "\t.globl\t" + symbol(m, i) + "\n" + symbol(m, i) + ":\t.byte\t";
        for (int k = i * 20; k < (i + 1) * 20; ++k) {
            std::snprintf(byte, sizeof byte, "%s0x%02x", k == i * 20 ? "" : ",", code_byte(k));
            s += byte;
        }
        s += "\n";
    }
    for (int c = 0; c < MANY_CALLS; ++c)
        s += "\t.short\t0x4eb9\n\t.long\t" + callee(m, c) + "\n";
    return s;
}

std::vector<uint8_t> rom_module_code(int m) {
    std::vector<uint8_t> code(ROM_MODULE_CODE);
    uint32_t x = 0x9E3779B9u * static_cast<uint32_t>(m + 1);
    for (uint8_t& b : code) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    return code;
}

namespace {

objfmt::module_out code_module(const std::string& name, int first, int count) {
    objfmt::module_out out;
    out.name = name;
    out.code_size = ROM_MODULE_CODE * static_cast<uint32_t>(count);
    for (int m = first; m < first + count; ++m) {
        const std::vector<uint8_t> code = rom_module_code(m);
        objfmt::put_absdata(out.items, code.data(), code.size());
    }
    out.items.push_back(objfmt::item_byte(objfmt::item_kind::THEEND));
    return out;
}

} // namespace

std::vector<uint8_t> rom_module_object(int m) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!objfmt::write_module(code_module("m" + std::to_string(m), m, 1), bytes, why))
        throw std::runtime_error(why);
    return bytes;
}

std::vector<uint8_t> rom_whole_object() {
    objfmt::module_out out = code_module("whole", 0, ROM_MODULES);
    out.tables_first = true; // the item stream's position fits its field
    objfmt::module_layout l = objfmt::lay_out_module(out);
    objfmt::encode_module_header(objfmt::header_for(out, l), l.bytes.data());
    return std::move(l.bytes);
}

} // namespace link_bench
