#include "rom/rom_set.h"

#include <algorithm>
#include <map>

#include "host/bytes.h"
#include "host/files.h"
#include "host/hex.h"
#include "host/paths.h"
#include "host/print.h"
#include "imgfmt/image_format.h"
#include "rom/read_error.h"
#include "rom/record_facts.h"

namespace rom {

namespace {

const char* lane_name(lane which) {
    switch (which) {
    case lane::even: return "even";
    case lane::odd: return "odd";
    case lane::all: break;
    }
    return "all-bytes";
}

using host::hex_digit;

struct chip_file {
    chip_place place;
    record_file records;
};

std::string kilobytes(uint64_t bytes) {
    return bytes % 1024 == 0
               ? host::format("%llu KB", static_cast<unsigned long long>(bytes / 1024))
               : host::format("%llu bytes", static_cast<unsigned long long>(bytes));
}

// Without -p, one chip per lane is as large as the smallest power of two that holds it.
uint32_t fitting_chip_size(const std::vector<chip_file>& files) {
    uint64_t end = 1;
    for (const chip_file& f : files)
        for (const data_record& r : f.records.records)
            end = std::max(end, uint64_t{r.address} + r.bytes.size());
    uint64_t size = 1024;
    while (size < end && size < ADDRESS_SPACE)
        size *= 2;
    return static_cast<uint32_t>(size);
}

// Every lane needs the same chips 00, 01, ... with none missing.
void check_chip_set(const std::vector<chip_file>& files, lane first_lane, unsigned chips) {
    std::map<std::pair<lane, unsigned>, const std::string*> seen;
    for (const chip_file& f : files) {
        if ((f.place.which == lane::all) != (first_lane == lane::all))
            throw read_error{f.records.name + ": holds " + lane_name(f.place.which) +
                             " bytes, but " + files[0].records.name + " holds " +
                             lane_name(first_lane) +
                             " bytes; give the files of one ROM set (all bytes, or even and odd)"};
        if (f.place.swapped != files[0].place.swapped)
            throw read_error{f.records.name + ": " +
                             (f.place.swapped ? "holds words with their bytes swapped"
                                              : "holds words in their own byte order") +
                             ", but " + files[0].records.name +
                             " does not; give the files of one ROM set"};
        auto [it, fresh] = seen.emplace(std::pair{f.place.which, f.place.number}, &f.records.name);
        if (!fresh)
            throw read_error{f.records.name + ": chip " + host::format("%02X", f.place.number) +
                             " of the " + lane_name(f.place.which) + " lane was given already by " +
                             *it->second + "; give each chip once"};
    }
    const lane lanes[] = {lane::all, lane::even, lane::odd};
    for (lane which : lanes) {
        if ((which == lane::all) != (first_lane == lane::all)) continue;
        for (unsigned n = 0; n < chips; ++n)
            if (!seen.contains({which, n}))
                throw read_error{host::format(
                    "chip %02X of the %s lane is missing (the set has %u chips per lane); give "
                    "every file the generator wrote, even and odd",
                    n, lane_name(which), chips)};
    }
}

rom_contents read_output_image(const std::string& path, const std::vector<uint8_t>& file) {
    imgfmt::header_read r = imgfmt::decode_image_header(file.data(), file.size());
    if (r.condition == imgfmt::header_condition::relocations)
        throw read_error{path + ": the image holds relocation records; link it for a fixed "
                                "address (romlink without relocation)"};
    if (r.condition != imgfmt::header_condition::ok)
        throw read_error{path + ": the image's header is cut short; link it again"};
    const uint64_t size = r.header.program_size();
    if (file.size() < r.header.header_length() + size)
        throw read_error{path + host::format(": the image is cut short (%llu of %llu program "
                                             "bytes); link it again",
                                             static_cast<unsigned long long>(
                                                 file.size() - r.header.header_length()),
                                             static_cast<unsigned long long>(size))};
    if (r.header.image_code_base + size > ADDRESS_SPACE)
        throw read_error{path + ": the program runs past the 68000's 16 MB address space"};
    rom_contents rom;
    auto first = file.begin() + r.header.header_length();
    rom.bytes.assign(first, first + static_cast<long>(size));
    rom.base = r.header.image_code_base;
    rom.start_address = r.header.image_code_base;
    rom.layout = "the output image " + path;
    return rom;
}

bool is_output_image(const std::vector<uint8_t>& file) {
    if (file.size() < 2) return false;
    uint16_t magic = host::get_be16(file.data());
    return magic == imgfmt::IMAGE_MAGIC || magic == imgfmt::IMAGE_MAGIC_BASES;
}

} // namespace

chip_place chip_place_of(std::string_view path) {
    size_t dot = path.rfind('.');
    size_t slash = path.find_last_of('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) ||
        path.size() - dot != 4)
        return {};
    int high = hex_digit(path[dot + 2]), low = hex_digit(path[dot + 3]);
    if (high < 0 || low < 0) return {};
    chip_place p{lane::all, static_cast<unsigned>(high * 16 + low), true};
    switch (path[dot + 1] | 0x20) {
    case EVEN_LANE_LETTER: p.which = lane::even; return p;
    case ODD_LANE_LETTER: p.which = lane::odd; return p;
    case SREC_ALL_BYTES_LETTER:
    case INTEL_ALL_BYTES_LETTER: return p;
    case SWAPPED_WORDS_LETTER: p.swapped = true; return p;
    default: return {};
    }
}

chip_contents place_on_chip(const record_file& file, uint32_t chip_size, uint8_t fill) {
    chip_contents chip;
    chip.bytes.assign(chip_size, fill);
    chip.programmed.assign(chip_size, false);
    for (const data_record& r : file.records) {
        if (uint64_t{r.address} + r.bytes.size() > chip_size)
            throw read_error{
                file.name +
                host::format(":%u: address 0x%lX lies beyond the chip "
                             "size of ",
                             r.line, static_cast<unsigned long>(r.address + r.bytes.size() - 1)) +
                kilobytes(chip_size) + "; give the chip size the generator used (its -p)"};
        for (size_t i = 0; i < r.bytes.size(); ++i) {
            if (chip.programmed[r.address + i])
                throw read_error{file.name +
                                 host::format(":%u: address 0x%lX is given twice; "
                                              "the file is not one ROM's image",
                                              r.line, static_cast<unsigned long>(r.address + i))};
            chip.programmed[r.address + i] = true;
            chip.bytes[r.address + i] = r.bytes[i];
        }
        chip.programmed_count += r.bytes.size();
    }
    return chip;
}

rom_contents read_rom_files(const std::vector<std::string>& paths,
                            std::optional<uint32_t> chip_size) {
    if (paths.empty()) throw read_error{"no ROM file given"};
    std::vector<chip_file> files;
    for (const std::string& path : paths) {
        std::vector<uint8_t> bytes = read_rom_file_bytes(path);
        if (is_output_image(bytes)) {
            if (paths.size() != 1)
                throw read_error{path + ": an output image is the whole ROM; give it alone"};
            return read_output_image(path, bytes);
        }
        chip_place place = chip_place_of(path);
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        files.push_back({place, parse_record_text(path, text)});
        if (!place.from_name && paths.size() != 1)
            throw read_error{path + ": its name does not say which chip it holds; name the "
                                    "files as the generators do (.e00, .o00, .m00, .h00, .w00)"};
    }
    unsigned chips = 0;
    for (const chip_file& f : files)
        chips = std::max(chips, f.place.number + 1);
    const lane first_lane = files[0].place.which;
    check_chip_set(files, first_lane, chips);
    if (chips > 1 && !chip_size)
        throw read_error{host::format("%u chips per lane: give the chip size the generator used "
                                      "(--chip-size, in KB as motgen -p)",
                                      chips)};
    const uint32_t size = chip_size ? *chip_size : fitting_chip_size(files);
    const unsigned lanes = first_lane == lane::all ? 1 : 2;
    const uint64_t total = uint64_t{size} * chips * lanes;
    if (total > ADDRESS_SPACE)
        throw read_error{"the chips hold " + kilobytes(total) +
                         ", more than the 68000's 16 MB address space; check the chip size"};

    rom_contents rom;
    rom.bytes.assign(static_cast<size_t>(total), ERASED_BYTE);
    for (const chip_file& f : files) {
        chip_contents chip = place_on_chip(f.records, size);
        if (f.place.swapped)
            for (size_t i = 0; i + 1 < chip.bytes.size(); i += 2)
                std::swap(chip.bytes[i], chip.bytes[i + 1]);
        const size_t first = size_t{f.place.number} * size * lanes;
        const size_t lane_offset = f.place.which == lane::odd ? 1 : 0;
        for (size_t i = 0; i < size; ++i)
            rom.bytes[first + i * lanes + lane_offset] = chip.bytes[i];
    }
    for (const chip_file& f : files)
        if (f.place.number == 0 && f.place.which != lane::odd)
            rom.start_address = f.records.start_address;
    if (rom.start_address)
        rom.base = static_cast<uint32_t>(*rom.start_address - *rom.start_address % total);
    rom.layout =
        host::format("%u chip%s of %s ", chips, chips == 1 ? "" : "s", kilobytes(size).c_str()) +
        (lanes == 1 ? "holding all bytes" : "on each of the even and odd lanes") +
        (files[0].place.swapped ? ", each word's bytes swapped" : "");
    return rom;
}

} // namespace rom
