#include "rom/command_line.h"

#include <cctype>

#include "host/print.h"
#include "rom/run_error.h"

namespace rom {

namespace {

// Reads the digits at text[pos...] in the given base, stopping at the first other character;
// no digits give 0. Numbers wrap at 32 bits.
uint32_t read_number(const std::string& text, size_t& pos, unsigned base) {
    uint32_t value = 0;
    for (; pos < text.size(); ++pos) {
        unsigned char c = static_cast<unsigned char>(text[pos]);
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = value * base + digit;
    }
    return value;
}

void read_options(const std::string& arg, bool takes_address_length, settings& s) {
    size_t pos = 1;
    while (pos < arg.size()) {
        char letter = arg[pos++];
        switch (std::tolower(static_cast<unsigned char>(letter))) {
        case 'a':
            if (!takes_address_length) break;
            s.address_length = static_cast<int>(read_number(arg, pos, 10));
            if (s.address_length < 2 || s.address_length > 4)
                throw run_error{"illegal argument value " + arg.substr(2)};
            continue;
        case 'p': s.rom_size = read_number(arg, pos, 10) * 1024u; continue;
        case 'b': s.base_address = read_number(arg, pos, 16); continue;
        case 'e': s.select = byte_select::even; continue;
        case 'o': s.select = byte_select::odd; continue;
        default: break;
        }
        throw run_error{host::format("illegal argument %c", letter)};
    }
}

} // namespace

settings parse_command_line(const std::vector<std::string>& args, bool takes_address_length) {
    settings s;
    for (const std::string& arg : args) {
        if (!arg.empty() && arg[0] == '-') {
            read_options(arg, takes_address_length, s);
        } else if (!s.input_name) {
            s.input_name = arg;
        } else {
            throw run_error{"illegal argument string " + arg};
        }
    }
    return s;
}

} // namespace rom
