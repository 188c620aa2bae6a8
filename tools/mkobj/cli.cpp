/*
 * Runs the mkobj command: after standard options are answered it takes one description path and an
 * optional -o output, derives the output from the description when none is given, and refuses an
 * output that would be the description itself. Only then does it read the description, build the
 * bytes with fixture::build and write them through a staged file, so no step before the write
 * touches the output. Each failure prints one line on the error stream and returns 1.
 */
#include "tools/mkobj/cli.h"

#include <ostream>

#include "host/files.h"
#include "host/staged_file.h"
#include "host/standard_options.h"
#include "tools/mkobj/fixture.h"

namespace mkobj {

namespace {

constexpr const char* USAGE = "usage: mkobj DESCRIPTION [-o OUTPUT]\n";
constexpr const char* OPTIONS =
    "  DESCRIPTION  a module, library or image described as text\n"
    "  -o OUTPUT    the file to write (default: DESCRIPTION without its extension)\n";

// DESCRIPTION without its extension: "t/mod.txt" -> "t/mod".
std::string default_output(const std::string& description) {
    size_t slash = description.find_last_of('/');
    size_t dot = description.find_last_of('.');
    // Keeps the name when it has no dot, when its last dot lies in a directory part ("a.b/c") or
    // when the dot starts the last component (".rc", "t/.rc"); otherwise cuts at the last dot, so
    // "rom.img.txt" gives "rom.img".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot == (slash == std::string::npos ? 0 : slash + 1))
        return description;
    return description.substr(0, dot);
}

// Through a temporary file and a rename: a failed run leaves an existing file as it was.
bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    host::staged_file out;
    return out.create(path) && out.write(bytes) && out.commit(false);
}

} // namespace

int run(const std::vector<std::string>& args, host::console& con) {
    // A tool of the source tree, without a manual page: its README tells the description.
    std::string help = std::string(USAGE) + OPTIONS;
    if (host::answer_standard_option(
            args, {"mkobj", {}, help, "See tools/mkobj/README.md for details."}, con))
        return 0;
    std::string description, output;
    // A repeated -o keeps the last value; a second path, a trailing -o, an empty argument or any
    // other dash argument ends in the usage line.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size()) {
            output = args[++i];
        } else if (description.empty() && !args[i].empty() && args[i][0] != '-') {
            description = args[i];
        } else {
            con.err << USAGE;
            return 1;
        }
    }
    if (description.empty()) {
        con.err << USAGE;
        return 1;
    }
    if (output.empty()) output = default_output(description);
    // Without an extension the default output equals the description, so this check keeps a run
    // from overwriting its own input.
    if (host::names_one_of(output, {description})) {
        con.err << "mkobj: " << output << ": the output would replace the description\n";
        return 1;
    }

    std::string text;
    if (host::read_whole_file(description, UINT64_MAX, text) != host::whole_read::OK) {
        con.err << "mkobj: " << description << ": " << host::error_text() << "\n";
        return 1;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!fixture::build(text, bytes, error)) {
        // Build errors already name their line, so only the description is put before them.
        con.err << description << ": " << error << "\n";
        return 1;
    }
    if (!write_bytes(output, bytes)) {
        con.err << "mkobj: " << output << ": cannot write: " << host::error_text() << "\n";
        return 1;
    }
    return 0;
}

} // namespace mkobj
