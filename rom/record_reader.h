// Readers of the ROM files the generators write and EPROM programmers read back: Motorola
// S-records (S0-S9) and Intel hex (record types 00-05). Every line is checked in full (its
// characters, byte count, checksum and the record type's length), so a cut line, a flipped
// digit or a stale checksum is refused with the file name and line number:
//
//   demo.e00:12: checksum 0x3A does not match the record's bytes (0x3B): the line was
//   changed or damaged; write the file again
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rom {

enum class record_syntax { srecord, intel_hex };

// The bytes of one data record, at the address the record gives (for Intel hex, with the
// extended address of the records before it added).
struct data_record {
    uint32_t address = 0;
    std::vector<uint8_t> bytes;
    unsigned line = 0; // line number in the file, for messages
};

struct record_file {
    std::string name; // as given, for messages
    record_syntax syntax = record_syntax::srecord;
    std::vector<data_record> records;
    std::optional<uint32_t> start_address; // S7/S8/S9, Intel 03 (CS * 16 + IP) or 05
};

// Largest record file read: a 16 MB chip as S-records with room to spare.
constexpr uint64_t MAX_RECORD_FILE_BYTES = 64u << 20;

// Reads the text of a record file; the syntax is taken from its first record ('S' or ':').
// Lines end in LF or CR LF; empty lines are skipped; digits may be of either case. The file
// must end with its end record (S7/S8/S9 or Intel 01), so a file cut at a line end is noticed.
// Throws read_error.
record_file parse_record_text(std::string_view name, std::string_view text);
// The same on a file; throws read_error when it cannot be read.
record_file read_record_file(const std::string& path);
// The bytes of a ROM file of any kind (records, an output image, a chip's raw dump), at most
// MAX_RECORD_FILE_BYTES; throws read_error when it cannot be read or is larger.
std::vector<uint8_t> read_rom_file_bytes(const std::string& path);

} // namespace rom
