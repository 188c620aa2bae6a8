#include "romrun/state_file.h"

#include <algorithm>

#include "host/hex.h"
#include "host/print.h"
#include "romrun/exit_status.h"
#include "romrun/json.h"

namespace romrun {

namespace {

constexpr uint64_t ADDRESS_SPACE = uint64_t{1} << 24;
// Equal bytes between two changed runs that still join them into one block.
constexpr size_t JOIN_GAP = 8;

struct checker {
    std::string_view name;

    [[noreturn]] void fail(const json::value& at, const std::string& cause) const {
        throw usage_error{host::format("%.*s:%u: %s; see the state format in man romrun",
                                       static_cast<int>(name.size()), name.data(), at.line,
                                       cause.c_str())};
    }

    const json::value& required(const json::value& object, std::string_view key) const {
        const json::value* v = object.find(key);
        if (!v) fail(object, "the member \"" + std::string(key) + "\" is missing");
        return *v;
    }

    const json::value& member(const json::value& object, std::string_view key,
                              json::kind type) const {
        const json::value& v = required(object, key);
        if (v.type != type) fail(v, "\"" + std::string(key) + "\" has the wrong type");
        return v;
    }

    void only_members(const json::value& object,
                      std::initializer_list<std::string_view> known) const {
        for (const json::value& v : object.items)
            if (std::find(known.begin(), known.end(), v.key) == known.end())
                fail(v, "unknown member \"" + v.key + "\"");
    }

    uint64_t number(const json::value& v, uint64_t max, const char* what) const {
        uint64_t n = 0;
        if (v.type == json::kind::number && v.whole) {
            n = v.number;
        } else if (v.type == json::kind::string && v.text.size() > 2 && v.text.size() <= 18 &&
                   v.text[0] == '0' && (v.text[1] == 'x' || v.text[1] == 'X')) {
            const std::optional<uint64_t> hex =
                host::hex_number(std::string_view(v.text).substr(2));
            if (!hex) fail(v, std::string(what) + " is not a hex number");
            n = *hex;
        } else {
            fail(v, std::string(what) + " must be a whole number or a \"0x...\" string");
        }
        if (n > max)
            fail(v, host::format("%s 0x%llX is larger than 0x%llX", what,
                                 static_cast<unsigned long long>(n),
                                 static_cast<unsigned long long>(max)));
        return n;
    }

    uint32_t number_of(const json::value& object, std::string_view key, uint64_t max) const {
        return static_cast<uint32_t>(number(required(object, key), max, std::string(key).c_str()));
    }

    cpu::registers registers(const json::value& r) const {
        only_members(r, {"d", "a", "usp", "ssp", "pc", "sr", "stopped", "halted"});
        cpu::registers regs;
        const json::value& d = member(r, "d", json::kind::array);
        const json::value& a = member(r, "a", json::kind::array);
        if (d.items.size() != 8) fail(d, "\"d\" must list D0-D7 (8 numbers)");
        if (a.items.size() != 7) fail(a, "\"a\" must list A0-A6 (7 numbers; A7 is usp or ssp)");
        for (size_t i = 0; i < 8; ++i)
            regs.d[i] = static_cast<uint32_t>(number(d.items[i], UINT32_MAX, "a data register"));
        for (size_t i = 0; i < 7; ++i)
            regs.a[i] =
                static_cast<uint32_t>(number(a.items[i], UINT32_MAX, "an address register"));
        regs.usp = number_of(r, "usp", UINT32_MAX);
        regs.ssp = number_of(r, "ssp", UINT32_MAX);
        regs.pc = number_of(r, "pc", UINT32_MAX);
        regs.sr = static_cast<uint16_t>(number_of(r, "sr", 0xFFFF));
        if (regs.sr & ~cpu::SR_IMPLEMENTED)
            fail(*r.find("sr"), "\"sr\" sets bits the 68000 does not have");
        if (const json::value* s = r.find("stopped")) regs.stopped = flag(*s);
        if (const json::value* h = r.find("halted")) regs.halted = flag(*h);
        return regs;
    }

    bool flag(const json::value& v) const {
        if (v.type != json::kind::boolean) fail(v, "true or false is expected");
        return v.boolean;
    }

    std::vector<uint8_t> hex_bytes(const json::value& v) const {
        if (v.type != json::kind::string || v.text.size() % 2 != 0)
            fail(v, "\"bytes\" must be a string of hex digit pairs");
        std::vector<uint8_t> bytes(v.text.size() / 2);
        for (size_t i = 0; i < bytes.size(); ++i) {
            int high = host::hex_digit(v.text[2 * i]), low = host::hex_digit(v.text[2 * i + 1]);
            if (high < 0 || low < 0) fail(v, "\"bytes\" must be a string of hex digit pairs");
            bytes[i] = static_cast<uint8_t>(high << 4 | low);
        }
        return bytes;
    }
};

} // namespace

std::vector<state_block> changed_blocks(const ram_region& region, const uint8_t* bytes) {
    std::vector<state_block> blocks;
    size_t i = 0;
    while (i < region.size) {
        if (bytes[i] == region.fill) {
            ++i;
            continue;
        }
        // A block ends after JOIN_GAP fill bytes in a row, or when it is full.
        size_t end = i, last_changed = i;
        while (end < region.size && end - i < STATE_BLOCK_BYTES && end - last_changed <= JOIN_GAP) {
            if (bytes[end] != region.fill) last_changed = end;
            ++end;
        }
        blocks.push_back({region.base + static_cast<uint32_t>(i),
                          std::vector<uint8_t>(bytes + i, bytes + last_changed + 1)});
        i = last_changed + 1;
    }
    return blocks;
}

std::string write_state(const board_state& state) {
    const cpu::registers& r = state.registers;
    std::string out = "{\n  \"format\": " + json::quote(STATE_FORMAT) + ",\n";
    out += "  \"registers\": {\"d\": [";
    for (size_t i = 0; i < 8; ++i)
        out += host::format("%s%u", i ? ", " : "", r.d[i]);
    out += "], \"a\": [";
    for (size_t i = 0; i < 7; ++i)
        out += host::format("%s%u", i ? ", " : "", r.a[i]);
    out += host::format("],\n                \"usp\": %u, \"ssp\": %u, \"pc\": %u, \"sr\": %u,\n"
                        "                \"stopped\": %s, \"halted\": %s},\n",
                        r.usp, r.ssp, r.pc, r.sr, r.stopped ? "true" : "false",
                        r.halted ? "true" : "false");
    out += "  \"ram\": [";
    for (size_t i = 0; i < state.regions.size(); ++i) {
        const ram_region& g = state.regions[i];
        out += host::format("%s{\"base\": %u, \"size\": %u, \"fill\": %u}", i ? ", " : "", g.base,
                            g.size, g.fill);
    }
    out += "],\n  \"blocks\": [";
    for (size_t i = 0; i < state.blocks.size(); ++i) {
        const state_block& b = state.blocks[i];
        out += host::format("%s\n    {\"address\": %u, \"bytes\": \"", i ? "," : "", b.address);
        static constexpr char DIGITS[] = "0123456789abcdef";
        for (uint8_t byte : b.bytes) {
            out += DIGITS[byte >> 4];
            out += DIGITS[byte & 15];
        }
        out += "\"}";
    }
    out += state.blocks.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

board_state read_state(std::string_view name, std::string_view text) {
    checker c{name};
    json::value root;
    try {
        root = json::parse(text);
    } catch (const json::syntax_error& e) {
        throw usage_error{host::format("%.*s:%u: %s; the state file is not JSON",
                                       static_cast<int>(name.size()), name.data(), e.line,
                                       e.cause.c_str())};
    }
    if (root.type != json::kind::object) c.fail(root, "the state must be a JSON object");
    c.only_members(root, {"format", "registers", "ram", "blocks"});
    const json::value& format = c.member(root, "format", json::kind::string);
    if (format.text != STATE_FORMAT)
        c.fail(format, "the format is not \"" + std::string(STATE_FORMAT) + "\"");

    board_state state;
    state.registers = c.registers(c.member(root, "registers", json::kind::object));
    for (const json::value& g : c.member(root, "ram", json::kind::array).items) {
        if (g.type != json::kind::object) c.fail(g, "a RAM region must be an object");
        c.only_members(g, {"base", "size", "fill"});
        ram_region region;
        region.base = c.number_of(g, "base", ADDRESS_SPACE - 1);
        region.size = c.number_of(g, "size", ADDRESS_SPACE);
        region.fill = static_cast<uint8_t>(g.find("fill") ? c.number_of(g, "fill", 0xFF) : 0);
        if (region.size == 0) c.fail(g, "a RAM region needs a size");
        if (uint64_t{region.base} + region.size > ADDRESS_SPACE)
            c.fail(g, "the region runs past the 16 MB address space");
        for (const ram_region& other : state.regions)
            if (region.base < uint64_t{other.base} + other.size &&
                other.base < uint64_t{region.base} + region.size)
                c.fail(g, "the region overlaps an earlier one");
        state.regions.push_back(region);
    }
    for (const json::value& b : c.member(root, "blocks", json::kind::array).items) {
        if (b.type != json::kind::object) c.fail(b, "a block must be an object");
        c.only_members(b, {"address", "bytes"});
        state_block block;
        block.address = c.number_of(b, "address", ADDRESS_SPACE - 1);
        block.bytes = c.hex_bytes(c.required(b, "bytes"));
        const uint64_t end = uint64_t{block.address} + block.bytes.size();
        bool inside = std::any_of(state.regions.begin(), state.regions.end(), [&](auto& g) {
            return block.address >= g.base && end <= uint64_t{g.base} + g.size;
        });
        if (!inside) c.fail(b, "the block does not lie inside one RAM region");
        state.blocks.push_back(std::move(block));
    }
    return state;
}

} // namespace romrun
