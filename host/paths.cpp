/*
 * Splits and rewrites path names with string_view searches and never touches the file system.
 * component_start and dot_begins_component decide which dots may start an extension; the extension
 * finders and with_extension_at build output and passing names from them. The elf2obj names take
 * only '/' as a separator, while the other rules take '/' or '\'.
 */
#include "host/paths.h"

namespace host {

namespace {

constexpr std::string_view FOLDER_SEPARATORS = "/\\";

// find_last_of searches backwards from `at` inclusive, or from the end when `at` is npos; "a/b.c"
// at 3 finds '/' at 1 and returns 2.
size_t component_start(std::string_view path, size_t at) {
    const size_t sep = path.find_last_of(FOLDER_SEPARATORS, at);
    return sep == std::string_view::npos ? 0 : sep + 1;
}

// True when the dot at `dot` begins its path component (only dots stand between it and the
// '/' or '\' before it, or the start of the path).
bool dot_begins_component(std::string_view path, size_t dot) {
    // "dir/.build": the dot at 4 starts the component at 4, the first non-dot is at 5 > 4, so
    // true; in "a.b" the first non-dot is at 0 < 1, so false; an all-dot component gives npos,
    // which is greater, so true.
    return path.find_first_not_of('.', component_start(path, dot)) > dot;
}

// The last dot at or after `start` that starts an extension; npos when none does.
size_t last_extension_dot(std::string_view path, size_t start) {
    // Walks the dots from the last one backwards; the dot == 0 test stops the loop before dot - 1
    // would wrap round to npos. "a.b/.c": the dot at 4 begins its component and is passed over,
    // the dot at 1 is returned.
    for (size_t dot = path.rfind('.'); dot != std::string_view::npos && dot >= start;
         dot = dot == 0 ? std::string_view::npos : path.rfind('.', dot - 1))
        if (!dot_begins_component(path, dot)) return dot;
    return std::string_view::npos;
}

// A dot of npos keeps the whole path, so `extension` is appended.
std::string with_extension_at(std::string_view path, size_t dot, std::string_view extension) {
    std::string out(path.substr(0, dot));
    out += extension;
    return out;
}

} // namespace

const char* standard_input_name() {
    return "/dev/stdin";
}

// Searches forwards, so a dot in a folder counts: "dir.v2/a.b" gives 3.
size_t first_extension_dot(std::string_view path) {
    for (size_t dot = path.find('.'); dot != std::string_view::npos; dot = path.find('.', dot + 1))
        if (!dot_begins_component(path, dot)) return dot;
    return std::string_view::npos;
}

// Each separator cuts once, at its first place in what remains, in the order ':', '/', '\':
// "d:x/y/z.o" becomes "x/y/z.o", then "y/z.o".
std::string linker_input_file_part(std::string_view name) {
    std::string_view rest = name;
    for (char sep : {':', '/', '\\'}) {
        const size_t at = rest.find(sep);
        if (at != std::string_view::npos) rest = rest.substr(at + 1);
    }
    return std::string(rest);
}

// The search starts at 0, so the last extension dot may lie in a folder name: "v1.2/out" with
// ".sym" gives "v1.sym".
std::string linker_output_name(std::string_view name, std::string_view extension) {
    return with_extension_at(name, last_extension_dot(name, 0), extension);
}

std::string passing_name(std::string_view name) {
    return std::string(name).append(PASSING_SUFFIX);
}

// Starting at the last component keeps folder dots out: "lib.d/math" gives "lib.d/math.$$$",
// "math.lib" gives "math.$$$".
std::string library_passing_name(std::string_view name) {
    const size_t start = component_start(name, std::string_view::npos);
    return with_extension_at(name, last_extension_dot(name, start), PASSING_SUFFIX);
}

std::string extract_passing_name(std::string_view file) {
    return std::string(file).append(EXTRACT_PASSING_SUFFIX);
}

std::string_view module_word_file_part(std::string_view word) {
    size_t sep = word.find_last_of('/');
    // '\' is looked for only when there is no '/' at all: "a\b/c" gives "c", "a/b\c" gives "b\c".
    if (sep == std::string_view::npos) sep = word.find_last_of('\\');
    return sep == std::string_view::npos ? word : word.substr(sep + 1);
}

std::string module_name_from_path(std::string_view path) {
    // The last dot is cut before any separator is looked for, so in "dir.x/mod" it is the folder's
    // dot: the result is "dir".
    std::string_view base = path.substr(0, path.find_last_of('.'));
    size_t sep = base.find_last_of('/');
    if (sep == std::string_view::npos) sep = base.find_last_of('\\');
    if (sep == std::string_view::npos) sep = base.find_last_of(':');
    if (sep != std::string_view::npos) base.remove_prefix(sep + 1);
    return std::string(base);
}

namespace {

// The part after the last '/'.
std::string_view posix_file_name(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// At least one character must precede the extension and it must not be '/', so "dir/.o" keeps its
// name and becomes "dir/.o.r".
bool ends_with_extension(std::string_view name, std::string_view extension) {
    return name.size() > extension.size() && name.ends_with(extension) &&
           name[name.size() - extension.size() - 1] != '/';
}

} // namespace

std::string elf_object_output_name(std::string_view input) {
    if (ends_with_extension(input, ".o")) input.remove_suffix(2);
    return std::string(input) + ".r";
}

std::string elf_archive_library_name(std::string_view input) {
    std::string_view base = posix_file_name(input);
    const std::string_view folder = input.substr(0, input.size() - base.size());
    // Each cut needs something left after it: "dir/lib.a" loses ".a", but "lib" stays, giving
    // "dir/lib.lib".
    if (base.size() > 2 && base.ends_with(".a")) base.remove_suffix(2);
    if (base.size() > 3 && base.starts_with("lib")) base.remove_prefix(3);
    return std::string(folder) + std::string(base) + ".lib";
}

std::string elf_module_name(std::string_view input) {
    std::string_view base = posix_file_name(input);
    const size_t dot = base.find_last_of('.');
    // dot > 0 keeps a name such as ".o" whole; "dir/longmodulename.o" gives "longmodu".
    if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
    return std::string(base.substr(0, 8));
}

} // namespace host
