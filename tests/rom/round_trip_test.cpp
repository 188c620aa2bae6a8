// Random images and settings, read back with the independent reader and compared with where
// each kept program byte belongs: kept byte k sits at position base + k of the ROM sequence,
// that is in ROM (base + k) / rom_size at address (base + k) % rom_size.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "host/print.h"
#include "record_reader.h"
#include "rom/programs.h"
#include "tests/support/test_support.h"
#include "tools/mkobj/fixture.h"

namespace {

using namespace testing_support;

struct trial {
    bool intel;
    int address_length;
    uint32_t rom_kb, base;
    char select; // 'a', 'e', 'o'
    uint32_t code_size, data_size, tail, code_base;
    bool header36;
};

std::string image_text(const trial& t, const std::vector<uint8_t>& payload) {
    std::string text = "image\n";
    text += t.header36 ? "header 36\n" : "";
    text += host::format("code_size %u\ndata_size %u\ncode_base %u\n", t.code_size, t.data_size,
                         t.code_base);
    for (size_t i = 0; i < payload.size(); ++i)
        text += host::format("%s%02x%s", i % 32 == 0 ? "bytes " : "", payload[i],
                             i % 32 == 31 || i + 1 == payload.size() ? "\n" : " ");
    return text;
}

// Expected files: name suffix -> bytes by address.
std::map<uint32_t, std::map<uint32_t, uint8_t>> expected_roms(const trial& t,
                                                              const std::vector<uint8_t>& p) {
    std::map<uint32_t, std::map<uint32_t, uint8_t>> roms;
    uint32_t rom_size = t.rom_kb * 1024, k = 0;
    for (uint32_t i = 0; i < t.code_size + t.data_size; ++i) {
        if ((t.select == 'e' && i % 2 != 0) || (t.select == 'o' && i % 2 == 0)) continue;
        uint32_t at = t.base + k++;
        roms[at / rom_size][at % rom_size] = p[i];
    }
    if (roms.empty() && t.base != 0) roms[0]; // header and end record only
    return roms;
}

void check_trial(const trial& t, std::mt19937& rng) {
    scratch_dir dir;
    std::vector<uint8_t> payload(t.code_size + t.data_size + t.tail);
    for (uint8_t& b : payload)
        b = static_cast<uint8_t>(rng());
    write_file("t.img", fixture::build_or_throw(image_text(t, payload)));

    std::vector<std::string> args;
    if (!t.intel) args.push_back(host::format("-a%d", t.address_length));
    args.push_back(host::format("-p%u", t.rom_kb));
    args.push_back(host::format("-b%x", t.base));
    if (t.select != 'a') args.push_back(std::string("-") + t.select);
    args.push_back("t.img");
    run_result r = run(t.intel ? rom::run_intelgen : rom::run_motgen, args);
    ASSERT_EQ(r.status, 0) << r.out;

    auto roms = expected_roms(t, payload);
    char letter = t.select == 'a' ? (t.intel ? 'h' : 'm') : t.select;
    std::vector<std::string> names{"t.img"};
    for (auto& [number, bytes] : roms)
        names.push_back(host::format("t.%c%02X", letter, number));
    std::sort(names.begin(), names.end());
    ASSERT_EQ(list_dir("."), names);

    for (auto& [number, bytes] : roms) {
        std::string name = host::format("t.%c%02X", letter, number);
        std::string text = read_text(name);
        rom_test::read_result file = t.intel ? rom_test::read_intel_hex(text)
                                             : rom_test::read_srecords(text, t.address_length);
        ASSERT_EQ(file.error, "") << name;
        int data_type = t.intel ? 0 : t.address_length - 1;
        int end_type = t.intel ? 1 : 11 - t.address_length;
        auto& recs = file.records;
        ASSERT_GE(recs.size(), t.intel ? 1u : 2u);
        if (!t.intel) {
            EXPECT_EQ(recs.front().type, 0);
            EXPECT_EQ(recs.front().data, (std::vector<uint8_t>{'H', 'D', 'R'}));
        }
        EXPECT_EQ(recs.back().type, end_type);
        if (!t.intel) {
            EXPECT_EQ(recs.back().address, number == 0 ? t.code_base : 0u) << name;
        }
        size_t first_data = t.intel ? 0 : 1;
        for (size_t i = first_data; i + 1 < recs.size(); ++i) {
            const rom_test::read_record& rec = recs[i];
            ASSERT_EQ(rec.type, data_type);
            ASSERT_TRUE(!rec.data.empty() && rec.data.size() <= 16);
            // Records never cross a multiple of 16; all but the very first start on one.
            EXPECT_EQ(rec.address / 16, (rec.address + rec.data.size() - 1) / 16);
            if (number != 0 || i != first_data) {
                EXPECT_EQ(rec.address % 16, 0u) << name;
            }
        }
        auto got = rom_test::data_bytes(file, data_type);
        std::vector<std::pair<uint32_t, uint8_t>> want(bytes.begin(), bytes.end());
        EXPECT_EQ(got, want) << name;
    }
}

TEST(RomRoundTrip, RandomImagesReadBackToTheirBytes) {
    std::mt19937 rng(20260612);
    for (int n = 0; n < 60; ++n) {
        trial t;
        t.intel = rng() % 2;
        t.address_length = 2 + static_cast<int>(rng() % 3);
        t.rom_kb = 1 + rng() % 4;
        t.base = rng() % 3 == 0 ? 0 : static_cast<uint32_t>(rng() % (t.rom_kb * 1024));
        t.select = "aaeo"[rng() % 4];
        t.code_size = rng() % 6000;
        t.data_size = rng() % 3 == 0 ? 0 : rng() % 300;
        t.tail = rng() % 3 == 0 ? rng() % 50 : 0;
        t.code_base = static_cast<uint32_t>(rng()) >> (8 * (4 - t.address_length));
        t.header36 = rng() % 4 == 0;
        SCOPED_TRACE(host::format("trial %d: %s -a%d -p%u -b%x -%c code %u data %u", n,
                                  t.intel ? "intelgen" : "motgen", t.address_length, t.rom_kb,
                                  t.base, t.select, t.code_size, t.data_size));
        check_trial(t, rng);
        if (HasFatalFailure()) return;
    }
}

} // namespace
