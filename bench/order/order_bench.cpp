// topo on 5,000 module files with 200,000 global symbols in all: half of them definitions,
// half references to names that other modules define, so that the order has long chains and
// many cycles to break. Measures the whole run (reading the files included) and the three
// in-memory phases alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "objfmt/obj_reader.h"
#include "order/ordering.h"
#include "order/read_modules.h"
#include "order/topo.h"

namespace {

constexpr unsigned FILES = 5000;
constexpr unsigned SYMBOLS_PER_FILE = 40;

void put_u16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

// One small-code module: header, an item stream holding only THEEND, the named table.
std::string module_bytes(const std::vector<std::pair<bool, std::string>>& symbols) {
    std::string table;
    for (const auto& [definition, name] : symbols) {
        table.push_back(static_cast<char>(definition ? objfmt::KIND_PG : objfmt::KIND_UN));
        table.push_back(static_cast<char>(objfmt::SF_GLOBAL));
        put_u16(table, 0);
        table += name;
        table.push_back('\0');
    }
    while (table.size() % 4)
        table.push_back('\0');
    objfmt::module_header h;
    h.magic = objfmt::MAGIC_SMALL_CODE;
    h.named_count = static_cast<uint16_t>(symbols.size());
    h.items_pos = 9;
    h.named_pos = 10;
    h.locals_pos = h.module_len = static_cast<uint16_t>(10 + table.size() / 4);
    unsigned char header[objfmt::MODULE_HEADER_SIZE];
    objfmt::encode_module_header(h, header);
    return std::string(reinterpret_cast<char*>(header), sizeof header) + std::string(4, '\0') +
           table;
}

struct workload {
    std::filesystem::path dir;
    std::string list_file, out_file;

    workload() {
        dir = std::filesystem::temp_directory_path() / "rom68-order-bench";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::mt19937 rng(1988);
        std::ofstream list(dir / "modules.lst");
        for (unsigned f = 0; f < FILES; ++f) {
            std::vector<std::pair<bool, std::string>> symbols;
            for (unsigned s = 0; s < SYMBOLS_PER_FILE / 2; ++s) {
                symbols.push_back({true, "_f" + std::to_string(f) + "_" + std::to_string(s)});
                // Mostly references to modules nearby, some anywhere.
                unsigned target = rng() % 4 ? (f + 1 + rng() % 50) % FILES : rng() % FILES;
                symbols.push_back({false, "_f" + std::to_string(target) + "_" +
                                              std::to_string(rng() % (SYMBOLS_PER_FILE / 2))});
            }
            std::string path = (dir / ("m" + std::to_string(f) + ".o")).string();
            std::ofstream(path, std::ios::binary) << module_bytes(symbols);
            list << path << (f % 8 == 7 ? "\n" : " ");
        }
        list_file = (dir / "modules.lst").string();
        out_file = (dir / "order.lst").string();
    }
    ~workload() { std::filesystem::remove_all(dir); }
};

workload& files() {
    static workload w;
    return w;
}

void BM_TopoWholeRun(benchmark::State& state) {
    workload& w = files();
    size_t cycles = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        host::console con{out, err, false};
        int status = order::run({w.list_file, w.out_file}, con);
        if (status != 0) state.SkipWithError(err.str().c_str());
        std::string report = err.str();
        cycles = 0;
        for (size_t at = 0; (at = report.find("cycle found", at)) != std::string::npos; ++at)
            ++cycles;
    }
    state.counters["cycles_broken"] = static_cast<double>(cycles);
}
BENCHMARK(BM_TopoWholeRun)->Unit(benchmark::kMillisecond);

void BM_TopoSortJoinOrder(benchmark::State& state) {
    workload& w = files();
    order::topo_input input;
    order::module_reader reader(input);
    for (unsigned f = 0; f < FILES; ++f)
        reader.read_file((w.dir / ("m" + std::to_string(f) + ".o")).string());
    reader.finish();
    for (auto _ : state) {
        auto defs = input.definitions, refs = input.references;
        order::sort_by_name(defs);
        order::sort_by_name(refs);
        order::referrer_graph g = order::join(defs, refs, input.items.size());
        benchmark::DoNotOptimize(order::write_order(g));
    }
}
BENCHMARK(BM_TopoSortJoinOrder)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
