#include "record_reader.h"

#include <gtest/gtest.h>
#include <map>

namespace rom_test {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1; // lower case is not what the generators write
}

// Splits into lines that must each end in CR LF; decodes the hex after the first character.
bool split_line(const std::string& text, size_t& pos, std::string& line, std::string& error) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) {
        error = "line without CR LF at offset " + std::to_string(pos);
        return false;
    }
    line = text.substr(pos, end - pos);
    pos = end + 2;
    return true;
}

bool decode_hex(const std::string& line, std::vector<uint8_t>& bytes, std::string& error) {
    if (line.size() < 3 || (line.size() - 1) % 2 != 0) {
        error = "bad line length: " + line;
        return false;
    }
    bytes.clear();
    for (size_t i = 1; i < line.size(); i += 2) {
        int hi = hex_value(line[i]), lo = hex_value(line[i + 1]);
        if (hi < 0 || lo < 0) {
            error = "bad hex digit: " + line;
            return false;
        }
        bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    return true;
}

} // namespace

read_result read_srecords(const std::string& text, int header_address_bytes) {
    read_result r;
    size_t pos = 0;
    std::string line;
    std::vector<uint8_t> b;
    while (pos < text.size()) {
        if (!split_line(text, pos, line, r.error)) return r;
        if (line.size() < 2 || line[0] != 'S' || line[1] < '0' || line[1] > '9' || line[1] == '4' ||
            line[1] == '6') {
            r.error = "not an S-record: " + line;
            return r;
        }
        int type = line[1] - '0';
        if (!decode_hex(line.substr(1), b, r.error)) return r; // skips the type digit
        // b[0] is the count: bytes after it, checksum included.
        if (b.empty() || b[0] != b.size() - 1) {
            r.error = "count does not match: " + line;
            return r;
        }
        unsigned sum = 0;
        for (size_t i = 0; i + 1 < b.size(); ++i)
            sum += b[i];
        if (static_cast<uint8_t>(~sum) != b.back()) {
            r.error = "bad checksum: " + line;
            return r;
        }
        static const int widths[10] = {2, 2, 3, 4, 0, 2, 0, 4, 3, 2};
        size_t width = type == 0 ? header_address_bytes : widths[type];
        if (b.size() < 2 + width) {
            r.error = "record shorter than its address: " + line;
            return r;
        }
        read_record rec;
        rec.type = type;
        for (size_t i = 0; i < width; ++i)
            rec.address = rec.address << 8 | b[1 + i];
        rec.data.assign(b.begin() + 1 + static_cast<long>(width), b.end() - 1);
        r.records.push_back(std::move(rec));
    }
    return r;
}

read_result read_intel_hex(const std::string& text) {
    read_result r;
    size_t pos = 0;
    std::string line;
    std::vector<uint8_t> b;
    while (pos < text.size()) {
        if (!split_line(text, pos, line, r.error)) return r;
        if (line.empty() || line[0] != ':') {
            r.error = "not an Intel hex record: " + line;
            return r;
        }
        if (!decode_hex(line, b, r.error)) return r;
        if (b.size() < 5 || b[0] != b.size() - 5) {
            r.error = "count does not match: " + line;
            return r;
        }
        unsigned sum = 0;
        for (uint8_t x : b)
            sum += x;
        if (sum % 256 != 0) {
            r.error = "bad checksum: " + line;
            return r;
        }
        read_record rec;
        rec.type = b[3];
        rec.address = static_cast<uint32_t>(b[1] << 8 | b[2]);
        rec.data.assign(b.begin() + 4, b.end() - 1);
        r.records.push_back(std::move(rec));
    }
    return r;
}

std::vector<std::pair<uint32_t, uint8_t>> data_bytes(const read_result& file, int data_type) {
    std::map<uint32_t, uint8_t> seen;
    for (const read_record& rec : file.records) {
        if (rec.type != data_type) continue;
        for (size_t i = 0; i < rec.data.size(); ++i) {
            uint32_t a = rec.address + static_cast<uint32_t>(i);
            if (!seen.emplace(a, rec.data[i]).second)
                ADD_FAILURE() << "address written twice: " << a;
        }
    }
    return {seen.begin(), seen.end()};
}

} // namespace rom_test
