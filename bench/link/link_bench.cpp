// romlink at scale: 5,000 modules in 50 object files, each module defining 20 code symbols
// (100,000 globals) and calling 5 symbols of other modules, with 430 bytes of code each
// (a 2 MB image).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "link/command_line.h"
#include "link/context.h"
#include "link/driver.h"
#include "link/pass1.h"
#include "link/symbol_table.h"

namespace {

constexpr int MODULES = 5000;
constexpr int FILES = 50;
constexpr int DEFINED = 20;
constexpr int CALLS = 5;
constexpr int CODE_BLOCKS = 25; // ABSDATA items of 16 bytes

void put16(std::vector<uint8_t>& b, unsigned v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void pad4(std::vector<uint8_t>& b) {
    while (b.size() % 4)
        b.push_back(0);
}

std::string symbol(int module, int i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%d_%d", module, i);
    return name;
}

// One object module: items first, then the named table, as a compiler writes them.
std::vector<uint8_t> module_bytes(int m) {
    std::vector<uint8_t> items;
    for (int k = 0; k < CODE_BLOCKS; ++k) {
        items.push_back(0x1F);
        for (int j = 0; j < 16; ++j)
            items.push_back(static_cast<uint8_t>(0x4E + j));
    }
    for (int c = 0; c < CALLS; ++c) { // JSR f: 4EB9, LEXPR GBLSYM DEFINED + c
        items.insert(items.end(), {0x1F - 14, 0x4E, 0xB9});
        const int n = DEFINED + c;
        items.push_back(0xFD);
        items.push_back(static_cast<uint8_t>(0x70 | (n & 0xF)));
        items.push_back(static_cast<uint8_t>(n >> 4));
    }
    items.push_back(0x00);
    const uint32_t code_size = CODE_BLOCKS * 16 + CALLS * 6;

    std::vector<uint8_t> named;
    auto record = [&](uint8_t kind, uint16_t value, const std::string& name) {
        named.push_back(kind);
        named.push_back(0x08); // global
        put16(named, value);
        named.insert(named.end(), name.begin(), name.end());
        named.push_back(0);
    };
    for (int i = 0; i < DEFINED; ++i)
        record(2, static_cast<uint16_t>(i * 20), symbol(m, i));
    for (int c = 0; c < CALLS; ++c)
        record(7, 0, symbol((m * 7 + c * 13 + 1) % MODULES, (m + c) % DEFINED));

    std::vector<uint8_t> out;
    out.reserve(36 + items.size() + named.size() + 8);
    out.resize(36);
    for (uint8_t b : items)
        out.push_back(b);
    pad4(out);
    const size_t named_pos = out.size() / 4;
    for (uint8_t b : named)
        out.push_back(b);
    pad4(out);
    const size_t locals_pos = out.size() / 4;
    std::vector<uint8_t> h;
    put16(h, 0x414A);
    char name[16] = {};
    std::snprintf(name, sizeof name, "m%d", m);
    for (int i = 0; i < 8; ++i)
        h.push_back(static_cast<uint8_t>(name[i]));
    put32(h, code_size);
    put32(h, 0);
    put32(h, 0);
    put16(h, DEFINED + CALLS);
    put16(h, 0);
    put16(h, 9);
    put16(h, static_cast<unsigned>(named_pos));
    put16(h, static_cast<unsigned>(locals_pos));
    put16(h, static_cast<unsigned>(out.size() / 4));
    put16(h, 0);
    std::copy(h.begin(), h.end(), out.begin());
    return out;
}

// The object files, written once into a temporary folder; returns the argument list.
const std::vector<std::string>& inputs() {
    static std::vector<std::string> names = [] {
        char tmpl[] = "/tmp/link_bench_XXXXXX";
        std::string dir = mkdtemp(tmpl);
        std::vector<std::string> files;
        for (int f = 0; f < FILES; ++f) {
            std::vector<uint8_t> bytes;
            for (int m = f * (MODULES / FILES); m < (f + 1) * (MODULES / FILES); ++m) {
                auto mod = module_bytes(m);
                bytes.insert(bytes.end(), mod.begin(), mod.end());
            }
            std::string name = dir + "/o" + std::to_string(f) + ".r";
            FILE* out = std::fopen(name.c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
            files.push_back(name);
        }
        files.push_back("-o");
        files.push_back(dir + "/image");
        return files;
    }();
    return names;
}

void BM_Pass1(benchmark::State& state) {
    const auto& args = inputs();
    for (auto _ : state) {
        std::ostringstream out, err;
        host::console con{out, err, false};
        romlink::context ctx(con);
        romlink::symbol_table_init(ctx);
        romlink::symtab_init(ctx);
        romlink::predefine_symbols(ctx);
        romlink::process_arguments(ctx, args);
        benchmark::DoNotOptimize(ctx.symtab.names.size());
    }
    state.counters["modules"] = MODULES;
    state.counters["globals"] = MODULES * DEFINED;
}
BENCHMARK(BM_Pass1)->Unit(benchmark::kMillisecond);

void BM_WholeLink(benchmark::State& state) {
    const auto& args = inputs();
    for (auto _ : state) {
        std::ostringstream out, err;
        host::console con{out, err, false};
        if (romlink::run(args, con) != 0) state.SkipWithError("link failed");
    }
    state.counters["image_bytes"] = MODULES * (CODE_BLOCKS * 16 + CALLS * 6);
}
BENCHMARK(BM_WholeLink)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
