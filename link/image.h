// The output image: a 28- or 36-byte header, then the root code, the data (jump table first)
// and each overlay hunk's code, all big-endian; the uninitialised data takes no room.
//
//   0   601A  code size  data size  udata size  0  0  code base  0001  [data base  udata base]
//
// Every byte goes through a write-back cache of at most 80 pages of 1024 bytes, addressed by
// 68000 address (file offset = address + displacement), so the image is never held whole
// in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/context.h"

namespace romlink {

constexpr size_t PAGE_SIZE = 1024;
constexpr size_t MAX_PAGE_BUFFERS = 80;

struct page_buffer {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(PAGE_SIZE);
    uint32_t page = 0;
    bool dirty = false;
    bool holds_page = false; // has been given a page (its stamp alone wraps around)
    uint16_t stamp = 0;
};

struct image_state {
    host::rw_file file; // under image_temp_name until image_close renames it
    bool temp_created = false;
    std::vector<int32_t> page_map; // buffer index, or NEVER_LOADED / WRITTEN_OUT
    std::vector<page_buffer> buffers;
    uint32_t file_extent = 0; // pages that exist in the file
    uint16_t use_counter = 0;
    size_t current = 0;  // current buffer
    size_t position = 0; // byte in the current buffer
    int32_t address = 0; // current target address
    int32_t displacement = 0;
};

void image_create(context& ctx);
void image_set_displacement(context& ctx, int32_t displacement);
void image_seek(context& ctx, int32_t address);
void image_put_byte(context& ctx, uint8_t b);
void image_put_word(context& ctx, uint16_t w);
void image_put_long(context& ctx, uint32_t l);
uint8_t image_get_byte(context& ctx);
int32_t image_address(const context& ctx);
void image_close(context& ctx);
// Closes without writing back and removes the unfinished file, for a fatal error.
void image_abandon(context& ctx);
// The name the image is written under until it is complete.
std::string image_temp_name(const context& ctx);

void write_start_stub(context& ctx);
void write_jump_table(context& ctx);
void write_image_header(context& ctx);

} // namespace romlink
