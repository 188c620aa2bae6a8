// A board for tests of the core: RAM from address 0 up to a size chosen at construction (a bus
// error above it), optionally mapped straight into the core, and a log of what the core asked
// of the board (RESET pulses, interrupt acknowledges, accesses that reached the board).
#pragma once

#include "cpu/core.h"

#include <cstdint>
#include <vector>

namespace cpu_test {

struct test_board : cpu::board {
    explicit test_board(uint32_t size = 0x100000) : memory(size) {}

    std::vector<uint8_t> memory;
    int resets = 0;
    std::vector<int> acknowledged;
    int level_after_acknowledge = 0;
    uint32_t stop_address = 0xffffffff;   // a write here answers bus::ok_then_stop
    cpu::core* stop_by_request = nullptr; // set: that write calls request_stop and answers ok
    uint32_t readonly_from = 0xffffffff;  // writes at or above this address are bus errors
    uint32_t readonly_to = 0;

    bool present(uint32_t address, uint32_t bytes) const {
        return uint64_t(address) + bytes <= memory.size();
    }
    bool writable(uint32_t address) const {
        return address < readonly_from || address >= readonly_to;
    }

    cpu::bus read_byte(uint32_t address, cpu::function_code, uint8_t& value) override {
        if (!present(address, 1)) return cpu::bus::error;
        value = memory[address];
        return cpu::bus::ok;
    }
    cpu::bus read_word(uint32_t address, cpu::function_code, uint16_t& value) override {
        if (!present(address, 2)) return cpu::bus::error;
        value = uint16_t(memory[address] << 8 | memory[address + 1]);
        return cpu::bus::ok;
    }
    cpu::bus write_byte(uint32_t address, cpu::function_code, uint8_t value) override {
        if (!present(address, 1) || !writable(address)) return cpu::bus::error;
        memory[address] = value;
        return stop_after(address);
    }
    cpu::bus write_word(uint32_t address, cpu::function_code, uint16_t value) override {
        if (!present(address, 2) || !writable(address)) return cpu::bus::error;
        memory[address] = uint8_t(value >> 8);
        memory[address + 1] = uint8_t(value);
        return stop_after(address);
    }
    cpu::bus stop_after(uint32_t address) {
        if (address != stop_address) return cpu::bus::ok;
        if (!stop_by_request) return cpu::bus::ok_then_stop;
        cpu::request_stop(*stop_by_request);
        return cpu::bus::ok;
    }
    void reset_devices() override { ++resets; }
    int acknowledge_interrupt(int level) override {
        acknowledged.push_back(level);
        return level_after_acknowledge;
    }

    void put16(uint32_t address, uint16_t v) {
        memory[address] = uint8_t(v >> 8);
        memory[address + 1] = uint8_t(v);
    }
    void put32(uint32_t address, uint32_t v) {
        put16(address, uint16_t(v >> 16));
        put16(address + 2, uint16_t(v));
    }
    uint16_t get16(uint32_t address) const {
        return uint16_t(memory[address] << 8 | memory[address + 1]);
    }
    uint32_t get32(uint32_t address) const {
        return uint32_t(get16(address)) << 16 | get16(address + 2);
    }
};

} // namespace cpu_test
