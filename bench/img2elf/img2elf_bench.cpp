// img2elf on an 8 MB program with 100000 listed symbols, and, for comparison, reading the
// image and the listing once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/files.h"
#include "img2elf/img2elf.h"
#include "imgfmt/image_format.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t CODE_BASE = 0x100000, CODE_SIZE = 8u << 20, DATA_SIZE = 0x1000,
                   UDATA_SIZE = 0x1000;
constexpr int SYMBOLS = 100000;

void write(const std::string& name, const void* bytes, size_t n) {
    host::out_file f;
    f.create(name);
    f.write(bytes, n);
    f.close();
}

// The image and its listing in a temporary folder, which becomes the working folder.
struct program_files {
    fs::path dir = fs::temp_directory_path() / "rom68-img2elf-bench";

    program_files() {
        fs::create_directories(dir);
        fs::current_path(dir);
        imgfmt::image_header h;
        h.image_code_size = CODE_SIZE;
        h.image_data_size = DATA_SIZE;
        h.image_udata_size = UDATA_SIZE;
        h.image_code_base = CODE_BASE;
        std::vector<uint8_t> image = imgfmt::encode_image_header(h);
        std::mt19937 rng(1);
        for (uint32_t i = 0; i < CODE_SIZE + DATA_SIZE; ++i)
            image.push_back(static_cast<uint8_t>(rng()));
        write("img", image.data(), image.size());

        std::string text;
        char line[64];
        auto add = [&](uint32_t v, const char* name) {
            std::snprintf(line, sizeof line, "\t%08x %s\n", v, name);
            text += line;
        };
        text += "Segment 00:  Hunk 000\n";
        add(CODE_BASE, "__H0_org");
        for (int i = 0; i < SYMBOLS; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "function_%d", i);
            add(CODE_BASE + static_cast<uint32_t>(i) * (CODE_SIZE / SYMBOLS), name);
        }
        const uint32_t data = CODE_BASE + CODE_SIZE, udata = data + DATA_SIZE;
        add(data, "__H0_end");
        text += "\nSegment 00:  Hunk 001\n";
        add(data, "__H1_org");
        add(udata, "__H1_end");
        text += "\nSegment 00:  Hunk 002\n";
        add(udata, "__H2_org");
        add(udata + UDATA_SIZE, "__H2_end");
        text += "\n";
        write("img.sym", text.data(), text.size());
    }
    ~program_files() {
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(dir);
    }
};

void BM_ReadInputs(benchmark::State& state) {
    program_files files;
    std::vector<uint8_t> buffer(CODE_SIZE + DATA_SIZE + 64);
    for (auto _ : state) {
        for (const char* name : {"img", "img.sym"}) {
            host::in_file f;
            f.open(name);
            benchmark::DoNotOptimize(f.read(buffer.data(), buffer.size()));
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (CODE_SIZE + DATA_SIZE));
}
BENCHMARK(BM_ReadInputs)->Unit(benchmark::kMillisecond);

void BM_Img2elf(benchmark::State& state) {
    program_files files;
    for (auto _ : state) {
        std::ostringstream out, err;
        host::console con{out, err, false};
        if (img2elf::run({"img"}, con) != 0) state.SkipWithError("conversion failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (CODE_SIZE + DATA_SIZE));
}
BENCHMARK(BM_Img2elf)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
