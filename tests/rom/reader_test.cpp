// The ROM file readers: what motgen and intelgen write reads back to the program bytes in
// every layout (the generators are the independent side), and every kind of damage is refused
// with a message that names the file and the line.
#include <gtest/gtest.h>

#include <random>

#include "host/print.h"
#include "rom/programs.h"
#include "rom/read_error.h"
#include "rom/record_reader.h"
#include "rom/rom_set.h"
#include "tests/support/test_support.h"
#include "tools/mkobj/fixture.h"

namespace {

using namespace testing_support;

std::string image_text(uint32_t code_base, const std::vector<uint8_t>& program) {
    std::string text = host::format("image\ncode_size %zu\ndata_size 0\ncode_base %u\n",
                                    program.size(), code_base);
    for (size_t i = 0; i < program.size(); ++i)
        text += host::format("%s%02x%s", i % 32 == 0 ? "bytes " : "", program[i],
                             i % 32 == 31 || i + 1 == program.size() ? "\n" : " ");
    return text;
}

std::string read_error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const rom::read_error& e) {
        return e.message;
    }
    return "(no error)";
}

struct layout_case {
    const char* what;
    bool intel;
    std::vector<std::string> options; // generator options, run once per lane
    std::vector<std::string> files;
    std::optional<uint32_t> chip_size;
    uint32_t base; // the base the files give
};

TEST(RomFiles, ReadBackToTheProgramInEveryLayout) {
    std::mt19937 rng(28);
    std::vector<uint8_t> program(5000);
    for (uint8_t& b : program)
        b = static_cast<uint8_t>(rng());
    const layout_case cases[] = {
        {"one S-record file", false, {"-p8"}, {"t.m00"}, {}, 0},
        {"even/odd pair", false, {"-e -p8", "-o -p8"}, {"t.e00", "t.o00"}, {}, 0},
        {"two chips per lane",
         false,
         {"-e -p2", "-o -p2"},
         {"t.o01", "t.e00", "t.o00", "t.e01"},
         2048,
         0},
        {"3-byte addresses, base 0xFC0000",
         false,
         {"-a3 -e -p1", "-a3 -o -p1"},
         {"t.e00", "t.o00", "t.e01", "t.o01", "t.e02", "t.o02"},
         1024,
         0xFC0000},
        {"Intel hex", true, {"-p8"}, {"t.h00"}, {}, 0},
        {"Intel hex pair", true, {"-e -p4", "-o -p4"}, {"t.e00", "t.o00"}, {}, 0},
        {"16-bit chip, bytes swapped", false, {"--word-wide --swap-bytes -p8"}, {"t.w00"}, {}, 0},
        {"16-bit chips, bytes swapped, Intel hex",
         true,
         {"--word-wide --swap-bytes -p2"},
         {"t.w00", "t.w01"},
         4096,
         0},
    };
    for (const layout_case& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_dir dir;
        write_file("t", fixture::build_or_throw(image_text(c.base, program)));
        for (const std::string& options : c.options) {
            std::vector<std::string> args;
            for (size_t pos = 0; pos < options.size();) {
                size_t space = options.find(' ', pos);
                if (space == std::string::npos) space = options.size();
                args.push_back(options.substr(pos, space - pos));
                pos = space + 1;
            }
            args.push_back("t");
            ASSERT_EQ(run(c.intel ? rom::run_intelgen : rom::run_motgen, args).status, 0);
        }
        rom::rom_contents rom = rom::read_rom_files(c.files, c.chip_size);
        ASSERT_GE(rom.bytes.size(), program.size());
        EXPECT_TRUE(std::equal(program.begin(), program.end(), rom.bytes.begin()));
        EXPECT_TRUE(std::all_of(rom.bytes.begin() + static_cast<long>(program.size()),
                                rom.bytes.end(), [](uint8_t b) { return b == 0xFF; }));
        EXPECT_EQ(rom.base, c.intel ? 0u : c.base);
    }
}

TEST(RomFiles, TheOutputImageIsReadAtItsCodeBase) {
    scratch_dir dir;
    write_file("t", fixture::build_or_throw(image_text(0x400, {1, 2, 3})));
    rom::rom_contents rom = rom::read_rom_files({"t"}, {});
    EXPECT_EQ(rom.bytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(rom.base, 0x400u);
    write_file("cut", fixture::build_or_throw("image\ncode_size 8\nbytes 01 02\n"));
    EXPECT_EQ(read_error_of([] { rom::read_rom_files({"cut"}, {}); }),
              "cut: the image is cut short (2 of 8 program bytes); link it again");
}

struct damage_case {
    const char* what;
    const char* text;
    const char* message;
};

TEST(RecordReader, RefusesDamagedRecordsNamingFileLineAndCause) {
    const damage_case cases[] = {
        {"flipped byte, stale checksum", "S00600004844521B\nS1060000010203F3\nS1060003010203F3\n",
         "f:3: checksum 0xF3 does not match the record's bytes (0xF0); the line was changed or "
         "damaged; write the file again"},
        {"cut record", "S1060000010203F3\nS10600\n",
         "f:2: the byte count says 6 bytes, the line holds 1; the line is cut or damaged"},
        {"odd digits", "S1060000010203F\n",
         "f:1: the record has an odd number of hex digits; "
         "the line is cut or damaged"},
        {"bad digit", "S1060000010G03F3\n",
         "f:1: 'G' is not a hex digit; the line is damaged or the file is not a record file"},
        {"no end record", "S1060000010203F3\r\n",
         "f: the file has no end record, so it was cut short; write it again"},
        {"reserved S4", "S4030000FC\n",
         "f:1: S4 is a reserved record type; the file is not a "
         "68000 ROM file"},
        {"S5 count wrong", "S1060000010203F3\nS5030002FA\nS9030000FC\n",
         "f:2: the count record says 2 data records, the file holds 1; records were lost or "
         "added; write the file again"},
        {"record after the end", "S9030000FC\nS1060000010203F3\n",
         "f:2: a record follows the end record; each file holds one ROM; give the files one by "
         "one"},
        {"S3 shorter than its address", "S3030000FC\n",
         "f:1: an S3 record needs 4 address bytes; the line is cut or damaged"},
        {"neither format", "hello\n",
         "f:1: neither an S-record nor an Intel hex record; give the "
         "ROM files motgen or intelgen wrote, or the output image"},
        {"empty file", "\n\n", "f: the file holds no records; give a ROM file"},
        {"Intel checksum", ":03000000010203F6\n:00000001FF\n",
         "f:1: checksum 0xF6 does not match the record's bytes (0xF7); the line was changed or "
         "damaged; write the file again"},
        {"Intel cut", ":03000000\n",
         "f:1: the record is shorter than its count, address, "
         "type and sum; the line is cut or damaged"},
        {"Intel type 06", ":00000006FA\n",
         "f:1: record type 06 is not one of 00-05; the file "
         "is not an Intel hex file for a 68000 ROM"},
        {"Intel end with data", ":01000001AA54\n",
         "f:1: a type 01 record holds 0 data bytes, not 1; the line is cut or damaged"},
        {"Intel mixed with S-records", ":00000001FF\nS9030000FC\n",
         "f:2: not an Intel hex record (':'); Intel hex files hold only record lines"},
    };
    for (const damage_case& c : cases)
        EXPECT_EQ(read_error_of([&] { rom::parse_record_text("f", c.text); }), c.message) << c.what;
}

TEST(RecordReader, ReadsEveryIntelAddressAndStartRecord) {
    // 02 sets a segment base, 04 a linear base; 03 and 05 give the start address.
    rom::record_file f = rom::parse_record_text("f", ":020000021000EC\n"
                                                     ":0100100011DE\n"
                                                     ":0200000400FCFE\n"
                                                     ":02FFFE002233AC\n"
                                                     ":0400000300120034B3\n"
                                                     ":00000001FF\n");
    ASSERT_EQ(f.records.size(), 2u);
    EXPECT_EQ(f.records[0].address, 0x10010u);
    EXPECT_EQ(f.records[1].address, 0xFCFFFEu);
    EXPECT_EQ(f.start_address, 0x12u * 16 + 0x34);
    f = rom::parse_record_text("f", ":0400000500FC0400F7\r\n:00000001ff\r\n");
    EXPECT_EQ(f.start_address, 0xFC0400u);
    // S2/S8 and lower-case digits, a header with a widened address and a count record.
    f = rom::parse_record_text("f", "S0070000004844521A\n"
                                    "S205123456FF5F\nS5030001FB\nS804fc0000ff\n");
    ASSERT_EQ(f.records.size(), 1u);
    EXPECT_EQ(f.records[0].address, 0x123456u);
    EXPECT_EQ(f.records[0].bytes, std::vector<uint8_t>{0xFF});
    EXPECT_EQ(f.start_address, 0xFC0000u);
}

TEST(RomFiles, RefusesSetsThatAreNotOneRom) {
    scratch_dir dir;
    const std::string pair = "S1050000AABB95\nS9030000FC\n";
    for (const char* name :
         {"t.e00", "t.o00", "t.e01", "t.o01", "t.m00", "t.o02", "u.e00", "plain", "t.w01"})
        write_text(name, pair);
    write_text("big.e00", "S1050800AABB8D\nS9030000FC\n");
    write_text("big.o00", pair);
    write_text("twice.m00", "S1050000AABB95\nS1050001AABB94\nS9030000FC\n");
    const struct {
        std::vector<std::string> files;
        std::optional<uint32_t> chip_size;
        const char* message;
    } cases[] = {
        {{"t.e00"},
         {},
         "chip 00 of the odd lane is missing (the set has 1 chips per lane); give "
         "every file the generator wrote, even and odd"},
        {{"t.e00", "t.o00", "t.e01"},
         1024,
         "chip 01 of the odd lane is missing (the set has 2 "
         "chips per lane); give every file the generator "
         "wrote, even and odd"},
        {{"t.e00", "t.o00", "t.o02"},
         1024,
         "chip 01 of the even lane is missing (the set has 3 "
         "chips per lane); give every file the generator "
         "wrote, even and odd"},
        {{"t.e00", "t.o00", "t.m00"},
         {},
         "t.m00: holds all-bytes bytes, but t.e00 holds even "
         "bytes; give the files of one ROM set (all bytes, or "
         "even and odd)"},
        {{"t.e00", "u.e00", "t.o00"},
         {},
         "u.e00: chip 00 of the even lane was given already by "
         "t.e00; give each chip once"},
        {{"t.e00", "t.o00", "t.e01", "t.o02"},
         {},
         "chip 02 of the even lane is missing (the set "
         "has 3 chips per lane); give every file the "
         "generator wrote, even and odd"},
        {{"t.e00", "t.o00", "t.e01", "t.o01"},
         {},
         "2 chips per lane: give the chip size the "
         "generator used (--chip-size, in KB as "
         "motgen -p)"},
        {{"big.e00", "big.o00"},
         1024,
         "big.e00:1: address 0x801 lies beyond the chip size of "
         "1 KB; give the chip size the generator used (its -p)"},
        {{"twice.m00"},
         {},
         "twice.m00:2: address 0x1 is given twice; the file is not one ROM's "
         "image"},
        {{"plain", "t.o00"},
         {},
         "plain: its name does not say which chip it holds; name the "
         "files as the generators do (.e00, .o00, .m00, .h00, .w00)"},
        {{"t.m00", "t.w01"},
         1024,
         "t.w01: holds words with their bytes swapped, but t.m00 does not; give the files of "
         "one ROM set"},
        {{"missing.e00"}, {}, "missing.e00: cannot read the file: No such file or directory"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_error_of([&] { rom::read_rom_files(c.files, c.chip_size); }), c.message);
}

} // namespace
