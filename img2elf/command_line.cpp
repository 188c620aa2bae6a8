#include "img2elf/command_line.h"

#include "elfkit/arguments.h"
#include "host/paths.h"

namespace img2elf {

std::optional<settings> parse_command_line(const std::vector<std::string>& args,
                                           std::string& error) {
    using elfkit::usage_error;
    settings s;
    std::optional<std::string> listing, output;
    bool entry_given = false;
    auto give_entry = [&] {
        if (entry_given) throw usage_error{"the entry is given twice (-e, --reset-vector)"};
        entry_given = true;
    };
    try {
        std::string v;
        for (elfkit::arguments a(args); !a.done(); a.next()) {
            if (a.is("--merge")) {
                s.plan.merge = true;
            } else if (a.is("--reset-vector")) {
                give_entry();
                s.plan.entry.kind = entry_choice::reset_vector;
            } else if (a.value_of("-e", v)) {
                give_entry();
                s.plan.entry = {entry_choice::named, v};
            } else if (a.value_of("-o", v)) {
                output = v;
            } else if (a.value_of("-s", v)) {
                listing = v;
            } else if (a.is_option()) {
                throw usage_error{"unknown option " + a.current()};
            } else if (!s.image_name.empty()) {
                throw usage_error{"more than one image: " + s.image_name + ", " + a.current()};
            } else {
                s.image_name = a.current();
            }
        }
        if (s.image_name.empty()) throw usage_error{"no image named"};
    } catch (const usage_error& e) {
        error = e.what;
        return std::nullopt;
    }
    // The listing's name as the linker gives it: the image's name with ".sym" for its
    // extension.
    s.listing_name = listing ? *listing : host::linker_output_name(s.image_name, ".sym");
    s.output_name = output ? *output : s.image_name + ".elf";
    return s;
}

} // namespace img2elf
