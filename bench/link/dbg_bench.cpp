// romlink -g at scale: 2,000 modules in 20 object files, each describing 10 structures
// (20,000 in all) with 2 members, some variables and source lines. Four structures are
// the same in every module and unify; three have names of their own; three share the tag
// name node with a size of their own, so that one tag name carries 6,000 structures.
// BM_DebugFile links with -g, BM_NoDebugFile the same files without it: the difference is
// what the ".dbg" file costs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "link/driver.h"
#include "tools/mkobj/fixture.h"

namespace {

constexpr int MODULES = 2000;
constexpr int FILES = 20;
constexpr int SHARED = 4, OWN = 3, NODES = 3;
constexpr int STRUCTS = SHARED + OWN + NODES;

std::string numbered(const char* prefix, int n) {
    std::string s = prefix;
    return s += std::to_string(n);
}

std::string structure(int tag, const std::string& name, int size) {
    std::string s = "DBG_STRUCT_TAG " + name + "\n";
    s += "DBG_STRUCT_DEF " + std::to_string(tag) + " 2 " + std::to_string(size) +
         " member a 0 i member b 2 *:1\n";
    return s;
}

std::string module_text(int m) {
    std::string t = "module m" + std::to_string(m) + "\nnamed pg global 0 f" + std::to_string(m) +
                    "\nlocal pg 0 32\n";
    t += "DBG_SOURCE_FILE m" + std::to_string(m) + ".c 0x01020304\n";
    int tag = 0;
    for (int i = 0; i < SHARED; ++i)
        t += structure(++tag, numbered("shared", i), 12);
    for (int i = 0; i < OWN; ++i)
        t += structure(++tag, numbered("s", m * OWN + i), 12);
    for (int i = 0; i < NODES; ++i)
        t += structure(++tag, "node", 12 + m * NODES + i);
    t += "DBG_GLOBAL 0 *:1\nDBG_SOURCE_LINE 1\nDBG_BLOCK 0\n";
    for (int k = 1; k <= STRUCTS; ++k)
        t += "DBG_AUTO v" + std::to_string(k) + " -" + std::to_string(4 * k) + " :" +
             std::to_string(k) + "\n";
    for (int l = 0; l < 8; ++l)
        t += "ABSDATA 4e 71 4e 71\nNLINE\n";
    return t + "DBG_BLOCK 0xFFFF\nTHEEND\n";
}

// The object files, written once into a temporary folder; returns the arguments after -g.
const std::vector<std::string>& inputs() {
    static std::vector<std::string> args = [] {
        char tmpl[] = "/tmp/dbg_bench_XXXXXX";
        std::string dir = mkdtemp(tmpl);
        std::vector<std::string> files;
        for (int f = 0; f < FILES; ++f) {
            std::string text;
            for (int m = f * (MODULES / FILES); m < (f + 1) * (MODULES / FILES); ++m)
                text += module_text(m);
            const auto bytes = fixture::build_or_throw(text);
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
    return args;
}

void link(benchmark::State& state, bool debug) {
    std::vector<std::string> args = inputs();
    if (debug) args.insert(args.begin(), "-g");
    for (auto _ : state) {
        std::ostringstream out, err;
        host::console con{out, err, false};
        if (romlink::run(args, con) != 0) state.SkipWithError("link failed");
    }
    state.counters["structures"] = MODULES * STRUCTS;
}

void BM_DebugFile(benchmark::State& state) {
    link(state, true);
}
BENCHMARK(BM_DebugFile)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_NoDebugFile(benchmark::State& state) {
    link(state, false);
}
BENCHMARK(BM_NoDebugFile)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

BENCHMARK_MAIN();
