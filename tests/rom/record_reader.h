// An independent reader of S-record and Intel hex files, written from the record formats'
// public definitions (not from the generators' code): it checks every line's framing, count
// and checksum, and gives back the records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rom_test {

struct read_record {
    int type = 0;         // S-record digit 0..9, or Intel record type
    uint32_t address = 0; // as wide as the record type defines it
    std::vector<uint8_t> data;
};

struct read_result {
    std::vector<read_record> records;
    std::string error; // empty when every line is well formed
};

// Address widths by S-record type: S0/S1/S9 2 bytes, S2/S8 3, S3/S7 4 (S0 is read with the
// width `header_address_bytes`, since the generators widen it with -a).
read_result read_srecords(const std::string& text, int header_address_bytes = 2);
read_result read_intel_hex(const std::string& text);

// Every data byte of a file by its address (data records only); fails the test on overlap.
std::vector<std::pair<uint32_t, uint8_t>> data_bytes(const read_result& file, int data_type);

} // namespace rom_test
