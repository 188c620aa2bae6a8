// Intel hex writers (intelgen). Every ROM file is its data records and one end record; there
// are no extended address records, so one file addresses at most 64 KB:
//
//   :03000000010203F7      data: count, 16-bit address, type 00, bytes, checksum
//   :00000001FF            end
#pragma once

#include <cstddef>
#include <cstdint>

namespace rom {

char* write_intel_data_record(char* out, int address_length, uint32_t address, const uint8_t* bytes,
                              size_t count);
char* write_intel_end_record(char* out, int address_length, uint32_t start_address);
int intel_address_bits(int address_length);

} // namespace rom
