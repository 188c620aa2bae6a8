#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>

#include "host/hex.h"
#include "host/print.h"
#include "romrun/exit_status.h"
#include "romrun/settings.h"

namespace romrun {

namespace {

[[noreturn]] void refuse(const std::string& what) {
    throw usage_error{what + "; see romrun --help"};
}

uint64_t count_of(const std::string& option, const std::string& text) {
    std::optional<uint64_t> n = parse_number(text, true);
    if (!n) refuse(option + " takes a number, not \"" + text + "\"");
    return *n;
}

using handler = std::function<void(settings&, const std::string& option, const std::string&)>;

// The options that take a value, by name; the value follows as the next argument or after '='.
const std::map<std::string, handler>& valued_options() {
    static const std::map<std::string, handler> options{
        {"--rom-base", [](settings& s, auto&, auto& v) { s.rom_base = v; }},
        {"--chip-size",
         [](settings& s, auto& o, auto& v) {
             uint64_t kb = count_of(o, v);
             if (kb == 0 || kb > 16384) refuse(o + " is in KB, from 1 to 16384");
             s.chip_size = static_cast<uint32_t>(kb * 1024);
         }},
        {"--ram", [](settings& s, auto&, auto& v) { s.rams.push_back(v); }},
        {"--ram-fill",
         [](settings& s, auto& o, auto& v) {
             std::string_view digits = v;
             if (digits.starts_with("0x") || digits.starts_with("0X")) digits.remove_prefix(2);
             const std::optional<uint64_t> fill = host::hex_number(digits);
             if (v.size() > 4 || !fill || *fill > 0xFF)
                 refuse(o + " takes one byte in hex (00-FF), not \"" + v + "\"");
             s.ram_fill = static_cast<uint8_t>(*fill);
         }},
        {"--console", [](settings& s, auto&, auto& v) { s.console = v; }},
        {"--exit", [](settings& s, auto&, auto& v) { s.exit = v; }},
        {"--timer",
         [](settings& s, auto& o, auto& v) {
             size_t colon = v.find(':');
             std::optional<uint64_t> level = parse_number(v.substr(0, colon));
             std::optional<uint64_t> every = colon == std::string::npos
                                                 ? std::nullopt
                                                 : parse_number(v.substr(colon + 1), true);
             if (!level || *level < 1 || *level > 7 || !every || *every == 0)
                 refuse(o + " takes LEVEL:N, a level 1-7 and a count of instructions, not \"" + v +
                        "\"");
             s.timer = timer_settings{static_cast<int>(*level), *every};
         }},
        {"--input", [](settings& s, auto&, auto& v) { s.input = v; }},
        {"--gdb",
         [](settings& s, auto& o, auto& v) {
             std::optional<uint64_t> port = parse_number(v);
             if (!port || *port > 65535) refuse(o + " takes a TCP port, 0-65535 (0: any free one)");
             s.gdb_port = static_cast<uint16_t>(*port);
         }},
        {"-s", [](settings& s, auto&, auto& v) { s.symbols = v; }},
        {"--symbols", [](settings& s, auto&, auto& v) { s.symbols = v; }},
        {"--rom-writes",
         [](settings& s, auto& o, auto& v) {
             if (v != "fault" && v != "ignore") refuse(o + " is fault or ignore");
             s.rom_writes_fault = v == "fault";
         }},
        {"--max-instructions",
         [](settings& s, auto& o, auto& v) { s.max_instructions = count_of(o, v); }},
        {"--steps", [](settings& s, auto& o, auto& v) { s.steps = count_of(o, v); }},
        {"--seconds",
         [](settings& s, auto& o, auto& v) {
             char* end = nullptr;
             double seconds = std::strtod(v.c_str(), &end);
             if (v.empty() || *end || !(seconds > 0) || seconds > 1e9)
                 refuse(o + " takes a positive number of seconds, not \"" + v + "\"");
             s.seconds = seconds;
         }},
        {"--dump", [](settings& s, auto&, auto& v) { s.dumps.push_back(v); }},
        {"--save-state", [](settings& s, auto&, auto& v) { s.save_state = v; }},
        {"--load-state", [](settings& s, auto&, auto& v) { s.load_state = v; }},
    };
    return options;
}

} // namespace

std::optional<uint64_t> parse_number(const std::string& text, bool with_suffix) {
    std::string digits = text;
    uint64_t scale = 1;
    if (with_suffix && !digits.empty()) {
        char last = static_cast<char>(std::toupper(static_cast<unsigned char>(digits.back())));
        if (last == 'K' || last == 'M') {
            scale = last == 'K' ? 1024 : 1024 * 1024;
            digits.pop_back();
        }
    }
    unsigned base = 10;
    size_t pos = 0;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        pos = 2;
    }
    if (pos >= digits.size()) return std::nullopt;
    uint64_t value = 0;
    for (; pos < digits.size(); ++pos) {
        int c = std::tolower(static_cast<unsigned char>(digits[pos]));
        unsigned d = std::isdigit(c)        ? unsigned(c - '0')
                     : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                                            : 99u;
        if (d >= base || value > (UINT64_MAX - d) / base) return std::nullopt;
        value = value * base + d;
    }
    if (value > UINT64_MAX / scale) return std::nullopt;
    return value * scale;
}

settings parse_command_line(const std::vector<std::string>& args) {
    settings s;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-v" || arg == "--verbose") {
            s.verbose = true;
        } else if (arg == "--stop-on-fault") {
            s.stop_on_fault = true;
        } else if (arg == "--trace" || arg.starts_with("--trace=")) {
            // The file only after '=': a name that follows is a ROM file.
            s.trace = arg.size() > 8 ? arg.substr(8) : "";
            if (arg.size() == 8 && arg.back() == '=') refuse("--trace= needs a file name");
        } else if (arg.size() > 1 && arg[0] == '-') {
            size_t eq = arg.find('=');
            std::string name = arg.substr(0, eq);
            auto it = valued_options().find(name);
            if (it == valued_options().end()) refuse("unknown option " + name);
            std::string value;
            if (eq != std::string::npos)
                value = arg.substr(eq + 1);
            else if (i + 1 < args.size())
                value = args[++i];
            else
                refuse(name + " needs a value");
            it->second(s, name, value);
        } else {
            s.rom_files.push_back(arg);
        }
    }
    if (s.rom_files.empty() && !s.load_state) refuse("no ROM file given");
    if (s.load_state && !s.rams.empty())
        refuse(
            "--ram and --load-state both give the RAM; the state's regions are used, drop --ram");
    if (s.trace && s.gdb_port)
        refuse("--trace and --gdb: gdb steps and shows the run itself; drop one of them");
    return s;
}

} // namespace romrun
