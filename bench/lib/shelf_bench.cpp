// shelf on 500 module files named by a list file: building the library (every module copied,
// re-laid with its symbol tables first, 2,000 names entered in the directory), and moving 100
// modules listed in a second list file to the end of that library (each found by name).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/console.h"
#include "lib/shelf.h"
#include "tools/mkobj/fixture.h"

namespace {

constexpr unsigned MODULES = 500;
constexpr unsigned NAMES_PER_MODULE = 4;
constexpr unsigned MOVED = 100;

std::string module_name(unsigned k) {
    return "mod" + std::to_string(k);
}

std::string module_text(unsigned k) {
    std::string text = "module " + module_name(k) + "\n";
    for (unsigned s = 0; s < NAMES_PER_MODULE; ++s)
        text += "named pg global " + std::to_string(4 * s) + " _" + module_name(k) + "_entry" +
                std::to_string(s) + "\n";
    text += "named un global 0 _printf\nlocal pg code 0 code=1\n";
    for (unsigned line = 0; line < 4; ++line)
        text += "ABSDATA 4e 56 00 00 48 e7 30 00 20 2e 00 08 4e b9 00 00\n";
    return text + "THEEND\n";
}

struct workload {
    std::filesystem::path dir;

    workload() {
        dir = std::filesystem::temp_directory_path() / "rom68-shelf-bench";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::ofstream list(dir / "modules.lst"), moved(dir / "moved.lst");
        for (unsigned k = 0; k < MODULES; ++k) {
            std::vector<uint8_t> bytes = fixture::build_or_throw(module_text(k));
            std::ofstream(dir / (module_name(k) + ".o"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            list << module_name(k) << (k % 8 == 7 ? "\n" : " ");
            if (k % (MODULES / MOVED) == 0) moved << module_name(k) << "\n";
        }
    }
    ~workload() { std::filesystem::remove_all(dir); }
};

int run_shelf(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    host::console con{out, err, false};
    return lib::shelf::run(args, con);
}

workload& shared_workload() {
    static workload w;
    std::filesystem::current_path(w.dir);
    return w;
}

void BM_BuildFromListFile(benchmark::State& state) {
    shared_workload();
    for (auto _ : state)
        if (run_shelf({"bench", "-s", "-f", "modules.lst"}) != 0) state.SkipWithError("failed");
    state.counters["modules"] = MODULES;
    state.counters["library_bytes"] = static_cast<double>(std::filesystem::file_size("bench.lib"));
}
BENCHMARK(BM_BuildFromListFile)->Unit(benchmark::kMillisecond);

void BM_MoveHundredToTheEnd(benchmark::State& state) {
    shared_workload();
    if (run_shelf({"bench", "-s", "-f", "modules.lst"}) != 0) state.SkipWithError("build failed");
    for (auto _ : state)
        if (run_shelf({"bench", "-s", "-ma+", "-f", "moved.lst"}) != 0)
            state.SkipWithError("failed");
    state.counters["moved"] = MOVED;
}
BENCHMARK(BM_MoveHundredToTheEnd)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
