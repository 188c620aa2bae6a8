#include "gdbremote/packet.h"

#include "host/hex.h"

namespace gdbremote {

namespace {

constexpr char HEX[] = "0123456789abcdef";

using host::hex_digit;

// The payload with its escapes undone; nullopt for a '}' at the end.
std::optional<std::string> unescape(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '}') {
            out += raw[i];
            continue;
        }
        if (++i == raw.size()) return std::nullopt;
        out += static_cast<char>(raw[i] ^ 0x20);
    }
    return out;
}

} // namespace

std::vector<event> reader::feed(std::string_view bytes) {
    std::vector<event> out;
    for (char c : bytes) {
        switch (at_) {
        case state::idle:
            if (c == '$') {
                at_ = state::payload;
                raw_.clear();
                too_long_ = false;
                sum_digits_ = 0;
            } else if (c == '\x03') {
                out.push_back({event::interrupt, {}});
            }
            // '+', '-' and noise between packets need no answer.
            break;
        case state::payload:
            if (c == '#') {
                at_ = state::checksum1;
            } else if (raw_.size() < MAX_PAYLOAD) {
                raw_ += c;
            } else {
                too_long_ = true;
            }
            break;
        case state::checksum1:
        case state::checksum2: {
            const int d = hex_digit(c);
            sum_digits_ = d < 0 ? -1 : sum_digits_ < 0 ? -1 : sum_digits_ * 16 + d;
            if (at_ == state::checksum1) {
                at_ = state::checksum2;
            } else {
                finish(out);
                at_ = state::idle;
            }
            break;
        }
        }
    }
    return out;
}

void reader::finish(std::vector<event>& out) {
    unsigned sum = 0;
    for (char c : raw_)
        sum += static_cast<uint8_t>(c);
    std::optional<std::string> payload;
    if (!too_long_ && sum_digits_ == static_cast<int>(sum % 256)) payload = unescape(raw_);
    if (payload)
        out.push_back({event::packet, std::move(*payload)});
    else
        out.push_back({event::bad_packet, {}});
    raw_.clear();
}

std::string frame(std::string_view payload) {
    std::string out = "$";
    unsigned sum = 0;
    for (char c : payload) {
        if (c == '#' || c == '$' || c == '}' || c == '*') {
            out += '}';
            sum += '}';
            c = static_cast<char>(c ^ 0x20);
        }
        out += c;
        sum += static_cast<uint8_t>(c);
    }
    out += '#';
    out += HEX[(sum >> 4) & 15];
    out += HEX[sum & 15];
    return out;
}

std::string to_hex(const uint8_t* bytes, size_t size) {
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += HEX[bytes[i] >> 4];
        out += HEX[bytes[i] & 15];
    }
    return out;
}

std::string to_hex(std::string_view text) {
    return to_hex(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string hex_number(uint32_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) {
        const uint8_t b = static_cast<uint8_t>(value >> (8 * i));
        out += HEX[b >> 4];
        out += HEX[b & 15];
    }
    return out;
}

std::optional<std::vector<uint8_t>> from_hex(std::string_view hex) {
    if (hex.size() % 2) return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = hex_digit(hex[i]), low = hex_digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return out;
}

std::optional<uint32_t> parse_hex(std::string_view hex) {
    const std::optional<uint64_t> value = host::hex_number(hex, 8);
    if (!value) return std::nullopt;
    return static_cast<uint32_t>(*value);
}

std::optional<std::pair<std::string_view, std::string_view>> split(std::string_view text,
                                                                   char separator) {
    const size_t at = text.find(separator);
    if (at == std::string_view::npos) return std::nullopt;
    return std::pair{text.substr(0, at), text.substr(at + 1)};
}

} // namespace gdbremote
