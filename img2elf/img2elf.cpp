#include "img2elf/img2elf.h"

#include <ostream>

#include "elfkit/failure.h"
#include "host/files.h"
#include "host/print.h"
#include "host/staged_file.h"
#include "host/standard_options.h"
#include "img2elf/command_line.h"
#include "img2elf/elf_plan.h"
#include "img2elf/elf_writer.h"
#include "img2elf/rom_program.h"

namespace img2elf {
namespace {

constexpr const char* USAGE_LINE = "usage: img2elf [options] IMAGE";
constexpr const char* USAGE =
    "usage: img2elf [options] IMAGE\n"
    "  -o NAME          the ELF file to write (default: IMAGE.elf)\n"
    "  -s FILE          the linker's symbol listing (default: IMAGE's name with .sym)\n"
    "  -e SYMBOL|HEX    entry address: a symbol of the listing, else a hexadecimal number\n"
    "  --reset-vector   entry address: the long at code base + 4 (the reset vector)\n"
    "  --merge          parts that follow each other in memory share one segment\n";

// Far more than the listing of any program that fits in a 68000's memory.
constexpr uint64_t MAX_LISTING_BYTES = uint64_t{1} << 28;

using elfkit::fail;

template <class Bytes> Bytes read_whole(const std::string& name, uint64_t limit, const char* what) {
    Bytes bytes;
    switch (host::read_whole_file(name, limit, bytes)) {
    case host::whole_read::OK: return bytes;
    case host::whole_read::CANNOT_OPEN:
        fail(name, "cannot open " + std::string(what) + ": " + host::error_text());
    case host::whole_read::TOO_LARGE:
        fail(name, "larger than any " + std::string(what) + " of a 68000 program");
    case host::whole_read::CANNOT_READ: break;
    }
    fail(name, "cannot read: " + host::error_text());
}

// The listing is written by the linker only when asked (-t).
std::string read_listing(const settings& s) {
    if (!host::file_exists(s.listing_name))
        fail(s.listing_name, "no symbol listing (link with -t to write it, or name "
                             "it with -s)");
    return read_whole<std::string>(s.listing_name, MAX_LISTING_BYTES, "symbol listing");
}

// The output must not replace an input, nor a device or a directory.
void check_output_name(const settings& s) {
    for (const std::string& input : {s.image_name, s.listing_name})
        if (host::names_one_of(s.output_name, {input}))
            fail(s.output_name, "the output would replace the input " + input);
    if (!host::may_replace(s.output_name)) fail(s.output_name, host::NOT_REPLACEABLE);
}

void write_output(const settings& s, const elf_plan& plan, const rom_program& program) {
    host::staged_file out;
    if (!out.create(s.output_name)) fail(s.output_name, "cannot create: " + host::error_text());
    write_elf(out.descriptor(), s.output_name, plan, program);
    if (!out.commit(true)) fail(s.output_name, "cannot write: " + host::error_text());
}

int convert(const settings& s, host::console& con) {
    check_output_name(s);

    // The image through the image format's reader, and the listing that names its parts;
    // both are checked to come from the same link before anything is written.
    auto image = read_whole<std::vector<uint8_t>>(
        s.image_name, imgfmt::IMAGE_HEADER_SIZE_BASES + 2 * MAX_PROGRAM_BYTES, "image");
    std::string listing = read_listing(s);
    const rom_program program =
        read_program(std::move(image), s.image_name, listing, s.listing_name);

    // Older linkers leave off the part of the last page that nothing wrote.
    if (program.missing)
        host::print(con.err,
                    "img2elf: warning: %s: ends %llu bytes short of its hunks; they "
                    "are read as 0\n",
                    s.image_name.c_str(), static_cast<unsigned long long>(program.missing));

    // Segments, sections and symbols, decided in full before the file is begun.
    const elf_plan plan = plan_elf(program, s.plan);

    // The ELF file, under a temporary name until it is complete.
    write_output(s, plan, program);
    return 0;
}

} // namespace

int run(const std::vector<std::string>& args, host::console& con) {
    if (host::answer_standard_option(args, {"img2elf", "", USAGE}, con)) return 0;
    std::string error;
    std::optional<settings> s = parse_command_line(args, error);
    if (!s) {
        host::print(con.err, "img2elf: %s\n%s\n", error.c_str(), USAGE_LINE);
        return 1;
    }
    try {
        return convert(*s, con);
    } catch (const elfkit::failure& e) {
        // A failure that names no file lies in the image.
        const std::string& file = e.file.empty() ? s->image_name : e.file;
        host::print(con.err, "img2elf: %s: %s\n", file.c_str(), e.cause.c_str());
        return 1;
    }
}

} // namespace img2elf
