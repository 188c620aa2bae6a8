// Building the board: the ROM from its files, RAM from the options or the state file, the
// devices, and the checks that no two of them share an address.
#include <algorithm>

#include "host/files.h"
#include "host/print.h"
#include "host/staged_file.h"
#include "rom/read_error.h"
#include "rom/rom_set.h"
#include "romrun/exit_status.h"
#include "romrun/session.h"

namespace romrun {

namespace {

constexpr uint64_t ADDRESS_SPACE = uint64_t{1} << 24;
constexpr uint64_t MAX_STATE_BYTES = 256u << 20;

struct claimed {
    uint32_t base;
    uint64_t size;
    std::string what;
};

void check_apart(const std::vector<claimed>& parts) {
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].base + parts[i].size > ADDRESS_SPACE)
            throw usage_error{parts[i].what + " runs past the 68000's 16 MB address space"};
        for (size_t j = 0; j < i; ++j)
            if (parts[i].base < parts[j].base + parts[j].size &&
                parts[j].base < parts[i].base + parts[i].size)
                throw usage_error{parts[i].what + " overlaps " + parts[j].what +
                                  "; give them addresses apart"};
    }
}

void load_rom(session& s) {
    rom::rom_contents rom;
    try {
        rom = rom::read_rom_files(s.opts.rom_files, s.opts.chip_size);
    } catch (const rom::read_error& e) {
        throw usage_error{e.message};
    }
    s.board.rom = std::move(rom.bytes);
    s.board.rom_base =
        s.opts.rom_base ? resolve_address(*s.opts.rom_base, s.symbols, "--rom-base") : rom.base;
    s.rom_layout = rom.layout;
}

ram_region ram_option(const session& s, const std::string& text) {
    size_t colon = text.rfind(':');
    std::optional<uint64_t> size =
        colon == std::string::npos ? std::nullopt : parse_number(text.substr(colon + 1), true);
    if (!size || *size == 0 || *size > ADDRESS_SPACE)
        throw usage_error{"--ram takes BASE:SIZE (a size from 1 to 16M), not \"" + text +
                          "\"; see romrun --help"};
    return {resolve_address(text.substr(0, colon), s.symbols, "--ram"),
            static_cast<uint32_t>(*size), s.opts.ram_fill};
}

board_state read_state_file(const std::string& path) {
    std::string text;
    if (host::read_whole_file(path, MAX_STATE_BYTES, text) != host::whole_read::OK)
        throw usage_error{path + ": cannot read the state file: " + host::error_text()};
    return read_state(path, text);
}

} // namespace

void build_board(session& s) {
    if (s.opts.symbols) s.symbols = read_symbols(*s.opts.symbols);
    if (!s.opts.rom_files.empty()) load_rom(s);
    s.board.rom_writes_fault = s.opts.rom_writes_fault;

    std::optional<board_state> state;
    std::vector<ram_region> regions;
    if (s.opts.load_state) {
        state = read_state_file(*s.opts.load_state);
        regions = state->regions;
    } else {
        for (const std::string& text : s.opts.rams)
            regions.push_back(ram_option(s, text));
    }
    for (const ram_region& g : regions)
        s.board.rams.push_back({g, std::vector<uint8_t>(g.size, g.fill)});
    if (state)
        for (const state_block& b : state->blocks) {
            ram* r = s.board.ram_at(b.address, static_cast<uint32_t>(b.bytes.size()));
            std::copy(b.bytes.begin(), b.bytes.end(),
                      r->bytes.begin() + (b.address - r->region.base));
        }
    if (s.opts.console)
        s.board.console_address = resolve_address(*s.opts.console, s.symbols, "--console");
    if (s.opts.exit) s.board.exit_address = resolve_address(*s.opts.exit, s.symbols, "--exit");

    std::vector<claimed> parts;
    if (!s.board.rom.empty())
        parts.push_back({s.board.rom_base, s.board.rom.size(),
                         host::format("the ROM at 0x%06X", s.board.rom_base)});
    for (const ram& r : s.board.rams)
        parts.push_back(
            {r.region.base, r.region.size, host::format("the RAM at 0x%06X", r.region.base)});
    if (s.board.console_address)
        parts.push_back({*s.board.console_address, CONSOLE_SIZE, "the console"});
    if (s.board.exit_address)
        parts.push_back({*s.board.exit_address, EXIT_REGISTER_SIZE, "the exit register"});
    check_apart(parts);

    map_plain_memory(s);
    if (state) cpu::set_registers(s.core, state->registers);
}

void map_plain_memory(session& s) {
    if (!s.board.rom.empty())
        cpu::map_memory(s.core, s.board.rom_base, static_cast<uint32_t>(s.board.rom.size()),
                        s.board.rom.data(), cpu::memory_kind::rom);
    for (ram& r : s.board.rams)
        cpu::map_memory(s.core, r.region.base, r.region.size, r.bytes.data(),
                        cpu::memory_kind::ram);
}

void save_state(session& s) {
    board_state state;
    state.registers = cpu::get_registers(s.core);
    for (const ram& r : s.board.rams) {
        state.regions.push_back(r.region);
        std::vector<state_block> blocks = changed_blocks(r.region, r.bytes.data());
        state.blocks.insert(state.blocks.end(), blocks.begin(), blocks.end());
    }
    const std::string text = write_state(state);
    const std::string& path = *s.opts.save_state;
    host::staged_file file;
    if (!file.create(path) ||
        !file.write({reinterpret_cast<const uint8_t*>(text.data()), text.size()}) ||
        !file.commit(false))
        throw usage_error{path + ": cannot write the state file: " + host::error_text()};
}

} // namespace romrun
