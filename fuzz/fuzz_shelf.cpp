// shelf listing, extracting from and editing an arbitrary library, and building a library
// from an arbitrary module file. Input: one byte that chooses the edit, the library with a
// 16-bit length in front, then the module file.
//   control bits 0-2: the edit (unique, append, insert, delete, replace, move, insert before,
//                     create); bit 3: list the new library too; bits 4-5 and 6-7: the two
//                     module names an edit names.
#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "host/paths.h"
#include "lib/shelf.h"

namespace {

std::vector<std::string> edit_command(uint8_t control) {
    static const char* const NAMES[] = {"one", "two", "m", "util"};
    const std::string target = NAMES[(control >> 4) & 3];
    const std::string other = NAMES[(control >> 6) & 3];
    const std::string list = control & 8 ? "t" : "";
    switch (control & 7) {
    case 0: return {"f.lib", "-su" + list};
    case 1: return {"f.lib", "-sa+" + list, "in.r"};
    case 2: return {"f.lib", "-si+" + list, "in.r"};
    case 3: return {"f.lib", "-sd" + list, target, other};
    case 4: return {"f.lib", "-sr" + list, target, "in.r"};
    case 5: return {"f.lib", "-sma" + list, target, other};
    case 6: return {"f.lib", "-sb" + list, target, "in.r"};
    default: return {"new.lib", "-s" + list, "in.r", "in.r"};
    }
}

// No temporary file of the librarian (".$$$" of a library, ".$x$" of an extracted module)
// outlives a run, whatever its end.
void check_no_temporary_files(const std::vector<std::string>& args) {
    for (const auto& e : std::filesystem::directory_iterator(".")) {
        std::string ext = e.path().extension().string();
        if (ext == host::PASSING_SUFFIX || ext == host::EXTRACT_PASSING_SUFFIX)
            fuzzing::violation("shelf " + args[1] + " left " + e.path().filename().string());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::session s;
    fuzzing::input_reader in(data, size);
    uint8_t control = in.control();
    const fuzzing::bytes library = in.part();
    s.write("f.lib", library);
    s.write("in.r", in.rest());

    // Listing and extracting never change the library.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"f.lib", "-st"}, std::vector<std::string>{"f.lib", "-sxv"}}) {
        s.run(lib::shelf::run, args);
        if (s.read("f.lib") != library) fuzzing::violation("shelf " + args[1] + " changed f.lib");
        check_no_temporary_files(args);
    }

    // A failed edit leaves the old library byte for byte; a failed creation leaves none.
    std::vector<std::string> edit = edit_command(control);
    int status = s.run(lib::shelf::run, edit);
    check_no_temporary_files(edit);
    if (status != 0 && edit[0] == "f.lib" && s.read("f.lib") != library)
        fuzzing::violation("failed shelf " + edit[1] + " changed f.lib");
    if (status != 0 && edit[0] == "new.lib" && s.exists("new.lib"))
        fuzzing::violation("failed shelf creation left new.lib");
    return 0;
}
