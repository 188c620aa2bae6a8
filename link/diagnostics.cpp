/*
 * Prints every line the linker shows on the console stream. A status line ends in a carriage
 * return, so the next text overwrites it. shown_length holds how many characters are on screen, so
 * shorter text is padded with spaces. status_buffer keeps the current status, and end_line redraws
 * it below each message, warning and error. warning, error and fatal share prefixed_text; fatal
 * ends with a plain line feed and throws fatal_exit instead of redrawing the status.
 */
#include "link/diagnostics.h"

#include <cstdarg>
#include <cstring>
#include <ostream>

#include "host/print.h"

namespace romlink {
namespace {

// Status text is cut to this many characters.
constexpr size_t STATUS_LIMIT = 119;

bool console_lines(const context& ctx) {
    return ctx.diag.con->out_is_terminal && !ctx.opt.quiet;
}

std::ostream& out(context& ctx) {
    return ctx.diag.con->out;
}

void show_status(context& ctx, const std::string& text) {
    auto& d = ctx.diag;
    // Off the console nothing is shown, and the buffer is cleared, so end_line redraws nothing.
    if (console_lines(ctx)) {
        std::string shown = text.substr(0, STATUS_LIMIT);
        out(ctx) << shown;
        // Blanks the rest of the old text: 30 characters shown, now 12, gives 18 spaces.
        if (d.shown_length > shown.size())
            out(ctx) << std::string(d.shown_length - shown.size(), ' ');
        out(ctx) << '\r';
        out(ctx).flush();
        d.shown_length = shown.size();
        d.status_buffer = shown;
    } else {
        d.status_buffer.clear();
    }
}

// Line end of message, warning and error: the status text reappears on the next line.
void end_line(context& ctx) {
    out(ctx) << '\n';
    // After the line feed the cursor is on an empty line, so nothing is left to pad over.
    ctx.diag.shown_length = 0;
    show_status(ctx, ctx.diag.status_buffer);
}

// "file: <name>(module) " or nothing when no file is current.
std::string context_prefix(const context& ctx) {
    const auto& d = ctx.diag;
    if (d.cur_file.empty()) return {};
    std::string p = "file: <";
    p += d.cur_file;
    p += '>';
    // The module field is 8 bytes and need not end in a NUL; strnlen stops at 8.
    if (d.cur_module[0] != 0) {
        p += '(';
        p.append(d.cur_module, strnlen(d.cur_module, 8));
        p += ')';
    }
    p += ' ';
    return p;
}

// Steps 1 and 2 of a warning: the prefixed text, erasing what is left of the status line.
void prefixed_text(context& ctx, const char* fmt, va_list ap) {
    std::string text = context_prefix(ctx) + host::vformat(fmt, ap);
    out(ctx) << text;
    auto& d = ctx.diag;
    // The text is printed either way; padding and the carriage return are for the console only.
    if (console_lines(ctx)) {
        if (d.shown_length > text.size())
            out(ctx) << std::string(d.shown_length - text.size(), ' ');
        out(ctx) << '\r';
        out(ctx).flush();
    }
    d.shown_length = text.size();
}

} // namespace

void status(context& ctx, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = host::vformat(fmt, ap);
    va_end(ap);
    show_status(ctx, text);
}

void message(context& ctx, const char* fmt, ...) {
    // Blanks the status line and also empties status_buffer, so no status reappears after a
    // message.
    show_status(ctx, "");
    va_list ap;
    va_start(ap, fmt);
    out(ctx) << host::vformat(fmt, ap);
    va_end(ap);
    end_line(ctx);
}

void warning(context& ctx, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    prefixed_text(ctx, fmt, ap);
    va_end(ap);
    end_line(ctx);
}

void error(context& ctx, const char* fmt, ...) {
    // Counted whether or not the text is shown.
    ++ctx.diag.error_count;
    va_list ap;
    va_start(ap, fmt);
    prefixed_text(ctx, fmt, ap);
    va_end(ap);
    end_line(ctx);
}

void fatal(context& ctx, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    prefixed_text(ctx, fmt, ap);
    va_end(ap);
    // No end_line, so the status is not redrawn; the stream is flushed before unwinding.
    out(ctx) << '\n';
    out(ctx).flush();
    throw fatal_exit{};
}

void set_context_module(context& ctx, const char name[8]) {
    std::memcpy(ctx.diag.cur_module, name, 8);
}

void clear_context_module(context& ctx) {
    std::memset(ctx.diag.cur_module, 0, 8);
}

int exit_status(const context& ctx) {
    long n = ctx.diag.error_count;
    // Counts above 255 give 255.
    return n > MAX_EXIT_STATUS ? MAX_EXIT_STATUS : static_cast<int>(n);
}

} // namespace romlink
