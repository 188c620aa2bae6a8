#include "rom/record_reader.h"

#include "host/files.h"
#include "host/hex.h"
#include "host/print.h"
#include "rom/read_error.h"
#include "rom/record_facts.h"

namespace rom {

namespace {

using host::hex_digit;

// One line on its way through the checks; `fail` builds the message for its place.
struct line_reader {
    std::string_view name;
    unsigned number = 0;

    [[noreturn]] void fail(const std::string& cause, const char* way_out) const {
        throw read_error{host::format("%.*s:%u: %s; %s", static_cast<int>(name.size()), name.data(),
                                      number, cause.c_str(), way_out)};
    }

    std::vector<uint8_t> line_bytes; // reused from line to line

    // The hex digits after the record mark, as bytes; valid until the next line's.
    const std::vector<uint8_t>& decode(std::string_view digits) {
        if (digits.size() % 2 != 0)
            fail("the record has an odd number of hex digits", "the line is cut or damaged");
        line_bytes.resize(digits.size() / 2);
        for (size_t i = 0; i < line_bytes.size(); ++i) {
            int high = hex_digit(digits[2 * i]), low = hex_digit(digits[2 * i + 1]);
            if (high < 0 || low < 0) {
                size_t at = 2 * i + (high < 0 ? 0 : 1);
                fail(host::format("'%c' is not a hex digit", digits[at]),
                     "the line is damaged or the file is not a record file");
            }
            line_bytes[i] = static_cast<uint8_t>(high << 4 | low);
        }
        return line_bytes;
    }

    void check_sum(uint8_t stated, uint8_t computed) const {
        if (stated != computed)
            fail(host::format("checksum 0x%02X does not match the record's bytes (0x%02X)", stated,
                              computed),
                 "the line was changed or damaged; write the file again");
    }
};

const char* const CUT = "the line is cut or damaged";

struct srec_state {
    record_file& file;
    unsigned data_records = 0;
    bool ended = false;
};

void read_srec_line(line_reader& at, std::string_view line, srec_state& state) {
    if (line.size() < 2 || line[0] != 'S' || line[1] < '0' || line[1] > '9')
        at.fail("not an S-record (S0-S9)", "S-record files hold only S-record lines");
    int type = line[1] - '0';
    if (type == 4) at.fail("S4 is a reserved record type", "the file is not a 68000 ROM file");
    const std::vector<uint8_t>& b = at.decode(line.substr(2));
    if (b.empty()) at.fail("the record has no byte count", CUT);
    if (b[0] != b.size() - 1)
        at.fail(
            host::format("the byte count says %u bytes, the line holds %zu", b[0], b.size() - 1),
            CUT);
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < b.size(); ++i)
        sum += b[i];
    at.check_sum(b.back(), srec_checksum(sum));
    size_t width = SREC_ADDRESS_BYTES[type];
    // motgen widens the header's address with -a; a header's address means nothing.
    if (type != 0 && b.size() < 2 + width)
        at.fail(host::format("an S%d record needs %zu address bytes", type, width), CUT);
    if (state.ended && type != 0)
        at.fail("a record follows the end record",
                "each file holds one ROM; give the files one by one");
    uint32_t address = 0;
    for (size_t i = 0; type != 0 && i < width; ++i)
        address = address << 8 | b[1 + i];
    switch (type) {
    case 1:
    case 2:
    case 3:
        state.file.records.push_back(
            {address, std::vector<uint8_t>(b.begin() + 1 + static_cast<long>(width), b.end() - 1),
             at.number});
        ++state.data_records;
        return;
    case 5:
    case 6:
        if (b.size() != 2 + width) at.fail("a count record holds no data", CUT);
        if (address != state.data_records % (1u << 8 * width))
            at.fail(host::format("the count record says %u data records, the file holds %u",
                                 address, state.data_records),
                    "records were lost or added; write the file again");
        return;
    case 7:
    case 8:
    case 9:
        state.file.start_address = address;
        state.ended = true;
        return;
    default: return; // S0: a header
    }
}

struct intel_state {
    record_file& file;
    uint32_t base = 0; // from the last 02 or 04 record
    bool ended = false;
};

void read_intel_line(line_reader& at, std::string_view line, intel_state& state) {
    if (line.empty() || line[0] != ':')
        at.fail("not an Intel hex record (':')", "Intel hex files hold only record lines");
    const std::vector<uint8_t>& b = at.decode(line.substr(1));
    if (b.size() < 5) at.fail("the record is shorter than its count, address, type and sum", CUT);
    if (b[0] != b.size() - 5)
        at.fail(host::format("the byte count says %u data bytes, the line holds %zu", b[0],
                             b.size() - 5),
                CUT);
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < b.size(); ++i)
        sum += b[i];
    at.check_sum(b.back(), intel_checksum(sum));
    if (state.ended)
        at.fail("a record follows the end record",
                "each file holds one ROM; give the files one by one");
    uint32_t offset = static_cast<uint32_t>(b[1] << 8 | b[2]);
    uint8_t type = b[3];
    const uint8_t* data = b.data() + 4;
    auto need = [&](size_t count) {
        if (b[0] != count)
            at.fail(
                host::format("a type %02X record holds %zu data bytes, not %u", type, count, b[0]),
                CUT);
    };
    switch (type) {
    case INTEL_DATA:
        state.file.records.push_back(
            {state.base + offset, std::vector<uint8_t>(data, data + b[0]), at.number});
        return;
    case INTEL_END:
        need(0);
        state.ended = true;
        return;
    case INTEL_EXTENDED_SEGMENT:
        need(2);
        state.base = static_cast<uint32_t>(data[0] << 8 | data[1]) << 4;
        return;
    case INTEL_START_SEGMENT:
        need(4);
        state.file.start_address = (static_cast<uint32_t>(data[0] << 8 | data[1]) << 4) +
                                   static_cast<uint32_t>(data[2] << 8 | data[3]);
        return;
    case INTEL_EXTENDED_LINEAR:
        need(2);
        state.base = static_cast<uint32_t>(data[0] << 8 | data[1]) << 16;
        return;
    case INTEL_START_LINEAR:
        need(4);
        state.file.start_address = static_cast<uint32_t>(data[0]) << 24 |
                                   static_cast<uint32_t>(data[1]) << 16 |
                                   static_cast<uint32_t>(data[2] << 8 | data[3]);
        return;
    default:
        at.fail(host::format("record type %02X is not one of 00-05", type),
                "the file is not an Intel hex file for a 68000 ROM");
    }
}

} // namespace

record_file parse_record_text(std::string_view name, std::string_view text) {
    record_file file;
    file.name = std::string(name);
    line_reader at{name, 0, {}};
    srec_state srec{file};
    intel_state intel{file};
    bool syntax_known = false;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++at.number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (!syntax_known) {
            syntax_known = true;
            if (line[0] == ':')
                file.syntax = record_syntax::intel_hex;
            else if (line[0] != 'S')
                at.fail("neither an S-record nor an Intel hex record",
                        "give the ROM files motgen or intelgen wrote, or the output image");
        }
        if (file.syntax == record_syntax::srecord)
            read_srec_line(at, line, srec);
        else
            read_intel_line(at, line, intel);
    }
    if (!syntax_known)
        throw read_error{std::string(name) + ": the file holds no records; give a ROM file"};
    if (!srec.ended && !intel.ended)
        throw read_error{std::string(name) +
                         ": the file has no end record, so it was cut short; write it again"};
    return file;
}

std::vector<uint8_t> read_rom_file_bytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    switch (host::read_whole_file(path, MAX_RECORD_FILE_BYTES, bytes)) {
    case host::whole_read::OK: return bytes;
    case host::whole_read::TOO_LARGE:
        throw read_error{path + ": larger than any ROM file (64 MB); give the ROM files"};
    case host::whole_read::CANNOT_OPEN:
    case host::whole_read::CANNOT_READ: break;
    }
    throw read_error{path + ": cannot read the file: " + host::error_text()};
}

record_file read_record_file(const std::string& path) {
    const std::vector<uint8_t> bytes = read_rom_file_bytes(path);
    return parse_record_text(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

} // namespace rom
