// itemdump over a module whose item stream is about 1 MB of mixed items.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "dump/item_dump.h"
#include "tools/mkobj/fixture.h"

namespace {

std::string make_module_file() {
    std::string text = "module big\nnamed un global 0 _ext\n";
    for (int i = 0; i < 40000; ++i)
        text += "ABSDATA 4e b9\nLEXPR EXPR ADD GBLSYM 0 MEDINT 100\nDBG_SOURCE_LINE 7\nSPACE 4\n"
                "WREL CODEREF 0x10\n";
    text += "THEEND\n";
    auto bytes = fixture::build_or_throw(text);
    std::string path = "/tmp/rom68-bench-itemdump.r";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

void BM_ItemDump1MB(benchmark::State& state) {
    static const std::string path = make_module_file();
    for (auto _ : state) {
        std::ostringstream out, err;
        host::console con{out, err, false};
        benchmark::DoNotOptimize(dump::run({path}, con));
    }
}
BENCHMARK(BM_ItemDump1MB)->Unit(benchmark::kMillisecond);

} // namespace
