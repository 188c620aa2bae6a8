// How romlink reports. Five printers carry every line the linker prints:
//
//  - `message`: a permanent line.
//  - `status`: a transient line on the console only (standard output is a terminal and +q
//    is off); it is overwritten in place and shown again below each warning or error.
//  - `warning`: "file: <name>(module) text"; not counted. The link goes on unchanged.
//  - `error`: the same prefix; counted. The link goes on with a safe value so that more
//    problems show in one run; the count is checked after the layout (no image is written
//    when it is not 0) and after pass 2 (the image's magic word is zeroed). The count is the
//    exit status.
//  - `fatal`: the same prefix; input that cannot be continued. It unwinds to `romlink::run`,
//    which removes the output image and returns 10.
//
// A message text that ends in a line feed of its own is followed by an empty line.
#pragma once

#include "link/context.h"

namespace romlink {

constexpr int FATAL_STATUS = 10;
constexpr int MAX_EXIT_STATUS = 255;

// Thrown by `fatal`; caught only in `romlink::run`.
struct fatal_exit {};

void message(context& ctx, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void status(context& ctx, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void warning(context& ctx, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void error(context& ctx, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] void fatal(context& ctx, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Sets the module name the prefix shows (the 8-byte field of a module header).
void set_context_module(context& ctx, const char name[8]);
void clear_context_module(context& ctx);

// The exit status for a run that reached its end: the error count, capped so that a failed
// link can never come out as 0.
int exit_status(const context& ctx);

} // namespace romlink
