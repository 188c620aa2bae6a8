#include "rom/chip_tally.h"

#include <algorithm>
#include <ostream>

#include "host/files.h"
#include "host/print.h"
#include "rom/read_error.h"
#include "rom/record_reader.h"
#include "rom/rom_set.h"
#include "rom/run_context.h"
#include "rom/run_error.h"

namespace rom {

namespace {

// Hex digits that every address of a chip of `size` bytes takes, at least 4.
int address_digits(uint64_t size) {
    int digits = 4;
    while (digits < 16 && (size - 1) >> (4 * digits) != 0)
        ++digits;
    return digits;
}

bool is_raw_dump(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return c | 0x20; });
    return ext == ".bin";
}

// A raw dump (name ending in .bin) holds the chip's bytes from address 0, the whole chip; any
// other file is a record file, read as romrun reads ROM files.
std::vector<uint8_t> read_back(const std::string& name, uint32_t chip_size, uint8_t fill) {
    if (!is_raw_dump(name)) return place_on_chip(read_record_file(name), chip_size, fill).bytes;
    std::vector<uint8_t> bytes;
    switch (host::read_whole_file(name, chip_size, bytes)) {
    case host::whole_read::OK:
        if (bytes.size() == chip_size) return bytes;
        [[fallthrough]];
    case host::whole_read::TOO_LARGE:
        throw read_error{host::format("%s: a raw dump of %llu bytes, but the chip holds %lu; "
                                      "dump the whole chip, or give the chip size (-p)",
                                      name.c_str(), static_cast<unsigned long long>(bytes.size()),
                                      static_cast<unsigned long>(chip_size))};
    case host::whole_read::CANNOT_OPEN:
    case host::whole_read::CANNOT_READ: break;
    }
    throw read_error{name + ": cannot read the file: " + host::error_text()};
}

void print_sums(run_context& ctx, const std::string& file_name) {
    const chip_tally& t = ctx.tally;
    const int digits = address_digits(ctx.opts.rom_size);
    ctx.console->out << host::format(
        "%s: 0x%0*lX-0x%0*lX, %llu bytes, fill %02X, sum16 0x%04X, crc32 0x%08X\n",
        file_name.c_str(), digits, 0ul, digits, static_cast<unsigned long>(ctx.opts.rom_size - 1),
        static_cast<unsigned long long>(t.programmed), ctx.opts.fill_value, t.sum16.value(),
        t.crc32.value());
}

void compare_chip(run_context& ctx) {
    const std::vector<std::string>& files = ctx.opts.verify_files;
    if (ctx.rom_number >= files.size())
        throw run_error{host::format("chip %02X has no file to compare (%zu given); give one "
                                     "--verify file per chip, in chip order",
                                     ctx.rom_number, files.size())};
    const std::string& name = files[ctx.rom_number];
    const std::vector<uint8_t> chip = read_back(name, ctx.opts.rom_size, ctx.opts.fill_value);
    const std::vector<uint8_t>& want = ctx.tally.image_chip;
    auto first = std::mismatch(want.begin(), want.end(), chip.begin());
    if (first.first == want.end()) {
        ctx.console->out << host::format("%s: chip %02X OK\n", name.c_str(), ctx.rom_number);
        return;
    }
    uint64_t differing = 0;
    for (size_t i = static_cast<size_t>(first.first - want.begin()); i < want.size(); ++i)
        differing += want[i] != chip[i];
    ++ctx.tally.differing_chips;
    ctx.console->out << host::format(
        "%s: chip %02X differs at 0x%0*lX (image %02X, chip %02X), %llu byte%s differ%s\n",
        name.c_str(), ctx.rom_number, address_digits(ctx.opts.rom_size),
        static_cast<unsigned long>(first.first - want.begin()), *first.first, *first.second,
        static_cast<unsigned long long>(differing), differing == 1 ? "" : "s",
        differing == 1 ? "s" : "");
}

// `count` chip bytes that no record gives: they hold the fill value.
void feed_fill(run_context& ctx, uint64_t count) {
    ctx.tally.sum16.feed_repeated(ctx.opts.fill_value, count);
    ctx.tally.crc32.feed_repeated(ctx.opts.fill_value, count);
}

} // namespace

void tally_start(run_context& ctx) {
    chip_tally& t = ctx.tally;
    t.fed_to = 0;
    t.programmed = 0;
    t.sum16 = checksum{checksum_kind::sum16};
    t.crc32 = checksum{checksum_kind::crc32};
    if (ctx.opts.verifying()) t.image_chip.assign(ctx.opts.rom_size, ctx.opts.fill_value);
}

void tally_bytes(run_context& ctx, uint32_t address, const uint8_t* bytes, size_t count) {
    chip_tally& t = ctx.tally;
    t.programmed += count;
    if (ctx.opts.verifying()) std::copy(bytes, bytes + count, t.image_chip.begin() + address);
    if (!ctx.opts.sums) return;
    // Records come in address order, so a gap before this one holds the fill value.
    feed_fill(ctx, address - t.fed_to);
    t.sum16.feed(bytes, count);
    t.crc32.feed(bytes, count);
    t.fed_to = address + count;
}

void tally_end(run_context& ctx, const std::string& file_name) {
    chip_tally& t = ctx.tally;
    if (ctx.opts.sums) {
        feed_fill(ctx, ctx.opts.rom_size - t.fed_to);
        t.fed_to = ctx.opts.rom_size;
        print_sums(ctx, file_name);
    }
    if (ctx.opts.verifying()) compare_chip(ctx);
    ++t.chips_done;
}

void tally_finish(run_context& ctx) {
    const std::vector<std::string>& files = ctx.opts.verify_files;
    if (!ctx.opts.verifying()) return;
    const unsigned chips = ctx.tally.chips_done;
    if (files.size() > chips)
        throw run_error{host::format("%s: the image fills only %u chip%s; give one --verify file "
                                     "per chip, in chip order",
                                     files[chips].c_str(), chips, chips == 1 ? "" : "s")};
    if (ctx.tally.differing_chips > 0)
        throw run_error{
            host::format("%u of %u chips differ from the image", ctx.tally.differing_chips, chips)};
}

} // namespace rom
