// Motorola S-record writers (motgen). Every ROM file is one header record, the data records
// of that ROM and one end record; with the default 2-byte addresses:
//
//   S00600004844521B       header: address 0, the bytes "HDR"
//   S1060000010203F3       data: count, address, bytes, checksum
//   S9030000FC             end: the start address in the first file, 0 in later ones
//
// The type digits for address lengths 2, 3 and 4 are S1/S9, S2/S8 and S3/S7.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rom {

char* write_srec_header_record(char* out, int address_length);
char* write_srec_data_record(char* out, int address_length, uint32_t address, const uint8_t* bytes,
                             size_t count);
char* write_srec_end_record(char* out, int address_length, uint32_t start_address);
int srec_address_bits(int address_length);

} // namespace rom
