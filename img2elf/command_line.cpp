#include "img2elf/command_line.h"

#include "host/paths.h"

namespace img2elf {

std::optional<settings> parse_command_line(const std::vector<std::string>& args,
                                           std::string& error) {
    settings s;
    std::optional<std::string> listing, output;
    bool entry_given = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--merge") {
            s.plan.merge = true;
        } else if (a == "--reset-vector" || a == "-e") {
            if (entry_given) {
                error = "the entry is given twice (-e, --reset-vector)";
                return std::nullopt;
            }
            entry_given = true;
            if (a == "--reset-vector") {
                s.plan.entry.kind = entry_choice::reset_vector;
            } else {
                if (!value(v)) return std::nullopt;
                s.plan.entry = {entry_choice::named, v};
            }
        } else if (a == "-o" || a == "-s") {
            if (!value(v)) return std::nullopt;
            (a == "-o" ? output : listing) = v;
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option " + a;
            return std::nullopt;
        } else if (!s.image_name.empty()) {
            error = "more than one image: " + s.image_name + ", " + a;
            return std::nullopt;
        } else {
            s.image_name = a;
        }
    }
    if (s.image_name.empty()) {
        error = "no image named";
        return std::nullopt;
    }
    // The listing's name as the linker gives it: the image's name with ".sym" for its
    // extension.
    s.listing_name = listing ? *listing : host::linker_output_name(s.image_name, ".sym");
    s.output_name = output ? *output : s.image_name + ".elf";
    return s;
}

} // namespace img2elf
