// printf-style formatting onto a std::ostream: the tools' texts are given as C formats
// ("%04x", "%.8s", ...) and are reproduced exactly this way.
#pragma once

#include <cstdarg>
#include <iosfwd>
#include <string>

namespace host {

// Formats like printf and writes the result to `out`; returns the number of characters written.
int print(std::ostream& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int vprint(std::ostream& out, const char* fmt, va_list ap);

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* fmt, va_list ap);

} // namespace host
