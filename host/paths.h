// The path rules of the tool set, each in one place. Folders are separated by '/' or '\'
// (romlink and shelf also take a "d:" drive prefix where their rule says so). A dot that
// begins a path component (".", "..", ".build") never starts an extension.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// The longest path name the host's file calls take (PATH_MAX less its NUL); a longer name is
// refused with a message rather than handed to the system.
constexpr size_t PATH_NAME_LIMIT = 4095;

// The name under which a program opens its standard input as a file.
const char* standard_input_name();

// The first dot of `path`, in any component, that starts an extension; npos when none does.
// motgen's and intelgen's output base name ends here; shelf adds ".lib" to a library name
// without one.
size_t first_extension_dot(std::string_view path);

// romlink's input names: the part after the first ':', then after the first '/' of what
// remains, then after the first '\'. The default extension is added when it holds no dot.
std::string linker_input_file_part(std::string_view name);

// romlink's output names (the default output, the .sym and .dbg files): `name` up to its last
// dot that starts an extension, in any component, followed by `extension`; `extension`
// appended when no dot starts one.
std::string linker_output_name(std::string_view name, std::string_view extension);

// The names an output is written under until it is complete and renamed into place, so that
// a failure never leaves a cut file where one of that name was.
constexpr std::string_view PASSING_SUFFIX = ".$$$";
constexpr std::string_view EXTRACT_PASSING_SUFFIX = ".$x$";

// An output's passing name, as romlink, topo, the record writers and romrun use it: `name`
// followed by ".$$$" ("out.img" -> "out.img.$$$").
std::string passing_name(std::string_view name);

// shelf's temporary library, beside the library: `name` up to its last dot that starts an
// extension in its last component, followed by ".$$$"; appended when there is none.
std::string library_passing_name(std::string_view name);

// shelf's passing name of a module file it extracts: `file` followed by ".$x$".
std::string extract_passing_name(std::string_view file);

// shelf's module-file words: the part after the last '/', else after the last '\'. The object
// extension is added when it holds no dot.
std::string_view module_word_file_part(std::string_view word);

// shelf's name for a module without one: the path up to its last dot, then the part after the
// last '/', else the last '\', else the last ':'.
std::string module_name_from_path(std::string_view path);

// elf2obj's names, in POSIX paths: "dir/foo.o" -> "dir/foo.r" (".r" appended to a name
// without ".o"); "dir/libfoo.a" -> "dir/foo.lib", so that romlink's -lfoo finds it; a
// module's default name is the file name without its extension, cut to 8 characters.
std::string elf_object_output_name(std::string_view input);
std::string elf_archive_library_name(std::string_view input);
std::string elf_module_name(std::string_view input);

} // namespace host
