// Helpers for the librarian's tests: fixtures from text, in-process runs, table listings.
#pragma once

#include <string>
#include <vector>

#include "lib/shelf.h"
#include "tests/support/test_support.h"
#include "tools/mkobj/fixture.h"

namespace shelf_test {

using testing_support::bytes;
using testing_support::run_result;

inline void make(const std::string& path, const std::string& text) {
    testing_support::write_file(path, fixture::build_or_throw(text));
}

// A small-code module with one global code symbol _NAME and a two-byte code.
inline std::string module_text(const std::string& name, const std::string& magic = "small") {
    return "module " + name + "\nmagic " + magic + "\nnamed pg global 0 _" + name +
           "\nABSDATA 4e 75\nTHEEND\n";
}

// One object file per name, NAME.o.
inline void make_modules(const std::vector<std::string>& names) {
    for (const std::string& n : names)
        make(n + ".o", module_text(n));
}

inline run_result shelf(const std::vector<std::string>& args) {
    return testing_support::run(lib::shelf::run, args);
}

// The table listing of a library, without the banner.
inline std::string listing(const std::string& library) {
    return shelf({library, "-s", "-t"}).out;
}

// A listing line of names as the librarian prints them ("%-12.8s" each).
inline std::string row(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names)
        s += n + std::string(n.size() < 12 ? 12 - n.size() : 0, ' ');
    return s + "\n";
}

constexpr const char* BANNER = "shelf 3.6a 2-5-88\n";

} // namespace shelf_test
