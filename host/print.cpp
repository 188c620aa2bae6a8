/*
 * Formats with vsnprintf into a 512-byte stack buffer first and, only when the text does not fit,
 * a second time into a string of the exact length.
 */
#include "host/print.h"

#include <cstdio>
#include <ostream>

namespace host {

std::string vformat(const char* fmt, va_list ap) {
    char small[512];
    va_list copy;
    // The first pass consumes a copy, so `ap` is still unused for the second.
    va_copy(copy, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    // A negative count is a formatting error and yields empty text.
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    // One more byte for the NUL vsnprintf writes; the resize drops it.
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    big.resize(static_cast<size_t>(n));
    return big;
}

std::string format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vformat(fmt, ap);
    va_end(ap);
    return s;
}

int vprint(std::ostream& out, const char* fmt, va_list ap) {
    std::string s = vformat(fmt, ap);
    out.write(s.data(), static_cast<std::streamsize>(s.size()));
    return static_cast<int>(s.size());
}

int print(std::ostream& out, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vprint(out, fmt, ap);
    va_end(ap);
    return n;
}

} // namespace host
