// The record writers, line by line, and the independent reader agreeing with them.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "record_reader.h"
#include "rom/intel_hex.h"
#include "rom/srecord.h"

namespace {

using bytes = std::vector<uint8_t>;

template <typename Writer> std::string line_of(Writer write) {
    char buffer[128];
    char* end = write(buffer);
    EXPECT_LE(end - buffer, 64);
    return std::string(buffer, end);
}

bytes counting(int n, int from = 0) {
    bytes b;
    for (int i = 0; i < n; ++i)
        b.push_back(static_cast<uint8_t>(from + i));
    return b;
}

struct srec_case {
    const char* what;
    int address_length;
    char kind; // 'h' header, 'd' data, 'e' end
    uint32_t address;
    bytes data;
    const char* line;
};

TEST(SRecordWriter, WritesEachRecordKindForEachAddressLength) {
    const srec_case cases[] = {
        {"header, 2-byte addresses", 2, 'h', 0, {}, "S00600004844521B"},
        {"header, 3-byte addresses", 3, 'h', 0, {}, "S0070000004844521A"},
        {"header, 4-byte addresses", 4, 'h', 0, {}, "S0080000000048445219"},
        {"three bytes at 0", 2, 'd', 0, {1, 2, 3}, "S1060000010203F3"},
        {"full record: count 0x13", 2, 'd', 0x10, counting(16),
         "S1130010000102030405060708090A0B0C0D0E0F64"},
        {"S2 with 6 address digits", 3, 'd', 0x123456, {0xFF}, "S2051234 56FF5F"},
        {"S3 with 8 address digits", 4, 'd', 0xFC001230, {0xAA, 0x55}, "S307FC001230AA55BB"},
        {"end, start 0", 2, 'e', 0, {}, "S9030000FC"},
        {"end, start 0xFC0000 in 3 bytes", 3, 'e', 0xFC0000, {}, "S804FC0000FF"},
        {"end, start in 4 bytes", 4, 'e', 0x00FC0400, {}, "S70500FC0400FA"},
    };
    for (const srec_case& c : cases) {
        std::string expected = c.line;
        std::erase(expected, ' ');
        std::string line = line_of([&](char* out) {
            switch (c.kind) {
            case 'h': return rom::write_srec_header_record(out, c.address_length);
            case 'd':
                return rom::write_srec_data_record(out, c.address_length, c.address, c.data.data(),
                                                   c.data.size());
            default: return rom::write_srec_end_record(out, c.address_length, c.address);
            }
        });
        EXPECT_EQ(line, expected + "\r\n") << c.what;
        // The independent reader accepts the line and finds the same address and bytes.
        rom_test::read_result r = rom_test::read_srecords(line, c.address_length);
        ASSERT_EQ(r.error, "") << c.what;
        ASSERT_EQ(r.records.size(), 1u);
        if (c.kind != 'h') {
            EXPECT_EQ(r.records[0].address, c.address) << c.what;
            EXPECT_EQ(r.records[0].data, c.data) << c.what;
        }
    }
}

TEST(IntelHexWriter, WritesDataAndEndRecords) {
    struct intel_case {
        uint32_t address;
        bytes data;
        const char* line;
    } cases[] = {
        {0, {1, 2, 3}, ":03000000010203F7"},
        {16, counting(16), ":10001000000102030405060708090A0B0C0D0E0F68"},
        {0xFFFF, {0xAA}, ":01FFFF00AA57"},
        {0x1230, {0x00}, ":011230000 0BD"},
    };
    for (const intel_case& c : cases) {
        std::string expected = c.line;
        std::erase(expected, ' ');
        std::string line = line_of([&](char* out) {
            return rom::write_intel_data_record(out, 2, c.address, c.data.data(), c.data.size());
        });
        EXPECT_EQ(line, expected + "\r\n");
        rom_test::read_result r = rom_test::read_intel_hex(line);
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.records[0].address, c.address);
        EXPECT_EQ(r.records[0].data, c.data);
    }
    // The end record carries no start address.
    EXPECT_EQ(line_of([](char* out) { return rom::write_intel_end_record(out, 2, 0xFC0000); }),
              ":00000001FF\r\n");
}

// Every byte value, in full and in short records, against digits formatted one by one.
TEST(RecordWriters, EncodeEveryByteValue) {
    for (size_t count : {16, 15, 1}) {
        for (int from = 0; from < 256; from += 16) {
            bytes data = counting(static_cast<int>(count), from);
            std::string digits;
            unsigned sum = 0;
            for (uint8_t b : data) {
                char pair[3];
                std::snprintf(pair, sizeof pair, "%02X", b);
                digits += pair;
                sum += b;
            }
            char tail[8];
            unsigned s_sum = static_cast<unsigned>(count) + 3 + 0x12 + 0x30 + sum;
            std::snprintf(tail, sizeof tail, "%02X\r\n", ~s_sum & 0xFF);
            char head[16];
            std::snprintf(head, sizeof head, "S1%02X1230", static_cast<unsigned>(count) + 3);
            EXPECT_EQ(line_of([&](char* out) {
                          return rom::write_srec_data_record(out, 2, 0x1230, data.data(), count);
                      }),
                      head + digits + tail);
            std::snprintf(head, sizeof head, ":%02X123000", static_cast<unsigned>(count));
            std::snprintf(tail, sizeof tail, "%02X\r\n",
                          static_cast<unsigned>(0x100 - (count + 0x12 + 0x30 + sum) % 0x100) %
                              0x100);
            EXPECT_EQ(line_of([&](char* out) {
                          return rom::write_intel_data_record(out, 2, 0x1230, data.data(), count);
                      }),
                      head + digits + tail);
        }
    }
}

} // namespace
