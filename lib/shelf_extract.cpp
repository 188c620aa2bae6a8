#include "lib/shelf_extract.h"

#include <vector>

#include "host/files.h"
#include "host/paths.h"
#include "lib/shelf_files.h"

namespace lib::shelf {

namespace {

enum class copy_result { OK, CUT_SHORT, WRITE_FAILED };

copy_result copy_module_bytes(objfmt::stream& lib, const module_at& m, host::out_file& out) {
    unsigned char header[objfmt::MODULE_HEADER_SIZE];
    objfmt::encode_module_header(m.header, header);
    std::vector<unsigned char> body(4 * size_t(m.header.module_len) - sizeof header);
    if (!lib.seek(m.pos + sizeof header) || lib.read(body.data(), body.size()) != body.size())
        return copy_result::CUT_SHORT;
    return out.write(header, sizeof header) && out.write(body.data(), body.size())
               ? copy_result::OK
               : copy_result::WRITE_FAILED;
}

} // namespace

bool plain_file_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

void extract_module(context& cx, const module_at& m) {
    const std::string name = name_key(m.header.module_name);
    if (!plain_file_name(name))
        fatal(cx, "Cannot extract module '%s': its name is not a plain file name\n", name.c_str());
    const std::string file = name + cx.object_extension;
    check_name_length(cx, file);
    verbose(cx, "Extracting: %s\n", file.c_str());

    const std::string passing = host::extract_passing_name(file);
    // A module file never takes the place of the library it comes from (-e can make the two
    // names alike), nor of the new library being written.
    const std::vector<std::string> libraries{cx.library_name, cx.temp_name};
    if (host::names_one_of(file, libraries) || host::names_one_of(passing, libraries))
        fatal(cx, "Cannot extract module '%s': %s is the library\n", name.c_str(), file.c_str());
    host::out_file out;
    if (!out.create(passing)) fatal(cx, "Cannot create %s\n", file.c_str());
    copy_result r = copy_module_bytes(cx.old_library, m, out);
    bool closed = out.close();
    if (r != copy_result::OK || !closed) {
        host::remove_file(passing);
        if (r == copy_result::CUT_SHORT) fatal(cx, "Invalid object module\n");
        fatal(cx, "Error writing file: %s\n", file.c_str());
    }
    // The name cannot take a file (a directory stands there, say): it could not be created.
    if (!host::rename_file(passing, file)) {
        host::remove_file(passing);
        fatal(cx, "Cannot create %s\n", file.c_str());
    }
    cx.old_library.seek(objfmt::part_pos(m.pos, m.header.module_len));
}

} // namespace lib::shelf
