/*
 * Answers --help and --version from a program_info. The banner loses its trailing line feeds; help
 * prints banner, usage and the details or a pointer to the manual page, version prints the name,
 * the build's version and the banner in parentheses. The build must define ROM68_VERSION as a
 * string; without it compilation stops.
 */
#include "host/standard_options.h"

#include <algorithm>
#include <ostream>

#ifndef ROM68_VERSION
#error "ROM68_VERSION comes from the project's version in the build"
#endif

namespace host {

namespace {

std::string_view banner_line(const program_info& program) {
    std::string_view b = program.banner;
    // Every trailing line feed goes, so a banner of line feeds alone prints nothing.
    while (!b.empty() && b.back() == '\n')
        b.remove_suffix(1);
    return b;
}

void print_help(const program_info& program, std::ostream& out) {
    std::string_view banner = banner_line(program);
    if (!banner.empty()) out << banner << '\n';
    // usage brings its own line feeds, so nothing is added after it.
    out << program.usage;
    if (!program.details.empty())
        out << program.details << '\n';
    else
        out << "See man " << program.name << " for details.\n";
}

void print_version(const program_info& program, std::ostream& out) {
    out << program.name << ' ' << toolset_version();
    std::string_view banner = banner_line(program);
    if (!banner.empty()) out << " (" << banner << ')';
    out << '\n';
}

} // namespace

std::string_view toolset_version() {
    return ROM68_VERSION;
}

bool answer_standard_option(const std::vector<std::string>& args, const program_info& program,
                            console& con) {
    // Only the first of the two words counts: "--version --help" prints the version.
    auto word = std::find_if(args.begin(), args.end(), [](const std::string& a) {
        return a == "--help" || a == "--version";
    });
    if (word == args.end()) return false;
    if (*word == "--help")
        print_help(program, con.out);
    else
        print_version(program, con.out);
    return true;
}

} // namespace host
