#include "romrun/trace.h"

#include <algorithm>
#include <ostream>

#include "cpu/disassemble.h"
#include "host/print.h"
#include "romrun/exit_status.h"
#include "romrun/session.h"

namespace romrun {

namespace {

std::string vector_name(int v) {
    switch (v) {
    case cpu::vector::BUS_ERROR: return "bus error";
    case cpu::vector::ADDRESS_ERROR: return "address error";
    case cpu::vector::ILLEGAL: return "illegal instruction";
    case cpu::vector::ZERO_DIVIDE: return "zero divide";
    case cpu::vector::CHK: return "CHK";
    case cpu::vector::TRAPV: return "TRAPV";
    case cpu::vector::PRIVILEGE: return "privilege violation";
    case cpu::vector::TRACE: return "trace";
    case cpu::vector::LINE_A: return "line 1010";
    case cpu::vector::LINE_F: return "line 1111";
    }
    if (v == cpu::vector::AUTOVECTOR_BASE) return "spurious interrupt";
    if (v > cpu::vector::AUTOVECTOR_BASE && v < cpu::vector::AUTOVECTOR_BASE + 8)
        return host::format("interrupt level %d", v - cpu::vector::AUTOVECTOR_BASE);
    if (v >= cpu::vector::TRAP_BASE && v < cpu::vector::TRAP_BASE + 16)
        return host::format("TRAP #%d", v - cpu::vector::TRAP_BASE);
    return "";
}

// The exceptions a fault report follows: errors, not the program's own traps.
bool is_fault(int v) {
    return std::ranges::find(FAULT_VECTORS, v) != std::end(FAULT_VECTORS);
}

void write(session& s, const std::string& line) {
    tracer& t = *s.trace;
    if (t.path.empty()) {
        s.con.err << line << '\n';
        return;
    }
    // A failed write is remembered by the writer and refuses the commit.
    t.out.file.write(line.data(), line.size());
    t.out.file.put('\n');
}

// Memory as the program left it, without touching a device; false where nothing is.
bool peek_word(session& s, uint32_t address, uint16_t& word) {
    uint8_t high = 0, low = 0;
    if (!s.board.peek(address & 0xFFFFFF, high) || !s.board.peek((address + 1) & 0xFFFFFF, low))
        return false;
    word = uint16_t(high << 8 | low);
    return true;
}
bool peek_long(session& s, uint32_t address, uint32_t& value) {
    uint16_t high = 0, low = 0;
    if (!peek_word(s, address, high) || !peek_word(s, address + 2, low)) return false;
    value = uint32_t(high) << 16 | low;
    return true;
}

// "0x000408 <main+8>   2f00   movel %d0,%sp@-": the words and text at `pc`.
std::string instruction_text(session& s, uint32_t pc) {
    uint16_t words[cpu::MAX_INSTRUCTION_WORDS];
    size_t count = 0;
    while (count < std::size(words) && peek_word(s, pc + uint32_t(2 * count), words[count]))
        ++count;
    std::string where = s.symbols.describe(pc & 0xFFFFFF);
    if (count == 0) return host::format("%-26s", where.c_str()) + "(no memory here)";
    cpu::disassembly d = cpu::disassemble(pc & 0xFFFFFF, std::span(words, count));
    std::string hex;
    for (int i = 0; i < d.words; ++i)
        hex += host::format(i ? " %04x" : "%04x", words[i]);
    return host::format("%-26s%-26s%-34s", where.c_str(), hex.c_str(), d.text.c_str());
}

// "D0=0000002A A7=0000FFFC SR=2704": what the instruction (and any exception) changed.
std::string changes(const cpu::registers& before, const cpu::registers& after) {
    std::string text;
    auto note = [&](char name, int n, uint32_t was, uint32_t is) {
        if (was != is) text += host::format(" %c%d=%08X", name, n, is);
    };
    for (int i = 0; i < 8; ++i)
        note('D', i, before.d[size_t(i)], after.d[size_t(i)]);
    for (int i = 0; i < 7; ++i)
        note('A', i, before.a[size_t(i)], after.a[size_t(i)]);
    note('A', 7, before.active_sp(), after.active_sp());
    bool user_now = !(after.sr & cpu::SR_S);
    if (user_now ? before.ssp != after.ssp : before.usp != after.usp)
        text +=
            user_now ? host::format(" SSP=%08X", after.ssp) : host::format(" USP=%08X", after.usp);
    if (before.sr != after.sr) text += host::format(" SR=%04X", after.sr);
    return text.empty() ? text : text.substr(1);
}

// The vectors taken since the last look, in vector order (one step takes at most a few). The
// counts are copied only when an exception was taken, not at every instruction.
std::vector<int> vectors_taken(session& s) {
    std::vector<int> taken;
    const cpu::counters& now = cpu::counts(s.core);
    cpu::counters& seen = s.trace->seen;
    if (now.exceptions == seen.exceptions) return taken;
    for (size_t v = 0; v < now.by_vector.size(); ++v)
        if (now.by_vector[v] != seen.by_vector[v]) taken.push_back(int(v));
    seen = now;
    return taken;
}

void note_exception(session& s, int v) {
    uint32_t handler = 0;
    peek_long(s, uint32_t(v) * 4, handler);
    std::string name = vector_name(v);
    write(s, host::format("exception: vector %d", v) + (name.empty() ? "" : " (" + name + ")") +
                 ", handler " + s.symbols.describe(handler & 0xFFFFFF));
}

void print_registers(session& s) {
    const cpu::registers r = cpu::get_registers(s.core);
    write(s, "PC " + s.symbols.describe(r.pc & 0xFFFFFF) + host::format("  SR 0x%04X", r.sr) +
                 (r.stopped ? " (stopped)" : "") + (r.halted ? " (halted)" : ""));
    std::string line;
    for (size_t i = 0; i < r.d.size(); ++i)
        line += host::format(i ? " D%zu %08X" : "D%zu %08X", i, r.d[i]);
    write(s, line);
    line.clear();
    for (size_t i = 0; i < r.a.size(); ++i)
        line += host::format(i ? " A%zu %08X" : "A%zu %08X", i, r.a[i]);
    write(s, line + host::format(" USP %08X SSP %08X", r.usp, r.ssp));
}

std::string access_text(const cpu::fault_record& f) {
    return host::format("access 0x%06X, %s, %s, function code %d", f.address & 0xFFFFFF,
                        f.write ? "write" : "read",
                        f.instruction_fetch ? "instruction fetch" : "data", int(f.fc));
}

// The frame the 68000 pushed for `v` at the supervisor stack pointer: seven words for a bus or
// address error (access word, address, instruction register, SR, PC), three for the others.
void print_frame(session& s, int v) {
    const uint32_t ssp = cpu::get_registers(s.core).ssp;
    const bool long_frame = v == cpu::vector::BUS_ERROR || v == cpu::vector::ADDRESS_ERROR;
    uint16_t words[7];
    const size_t count = long_frame ? 7 : 3;
    for (size_t i = 0; i < count; ++i)
        if (!peek_word(s, ssp + uint32_t(2 * i), words[i])) {
            write(s, host::format("frame at SSP 0x%06X: not in memory", ssp & 0xFFFFFF));
            return;
        }
    if (long_frame) {
        const uint32_t address = uint32_t(words[1]) << 16 | words[2];
        const uint32_t pc = uint32_t(words[5]) << 16 | words[6];
        write(s, host::format("frame at SSP 0x%06X: %04X %08X %04X %04X %08X", ssp & 0xFFFFFF,
                              words[0], address, words[3], words[4], pc));
        // The access word: R/W in bit 4, I/N in bit 3 (set when not in an instruction), FC.
        write(s, host::format("  access 0x%06X, %s, function code %d, %s; IR 0x%04X, SR 0x%04X, "
                              "PC ",
                              address & 0xFFFFFF, words[0] & 0x10 ? "read" : "write", words[0] & 7,
                              words[0] & 0x08 ? "in exception processing" : "in an instruction",
                              words[3], words[4]) +
                     s.symbols.describe(pc & 0xFFFFFF));
        return;
    }
    const uint32_t pc = uint32_t(words[1]) << 16 | words[2];
    write(s, host::format("frame at SSP 0x%06X: %04X %08X", ssp & 0xFFFFFF, words[0], pc));
    write(s, host::format("  SR 0x%04X, PC ", words[0]) + s.symbols.describe(pc & 0xFFFFFF));
}

void print_recent(session& s) {
    write(s, host::format("last %zu instructions:", s.trace->recent.size()));
    for (const std::string& line : s.trace->recent)
        write(s, "  " + line);
}

// A fault taken: its vector, the instructions before it, the frame it pushed, the registers.
void report_fault_taken(session& s, int v, uint32_t pc) {
    write(s, host::format("fault: vector %d (%s) at PC ", v, vector_name(v).c_str()) +
                 s.symbols.describe(pc & 0xFFFFFF));
    print_recent(s);
    print_frame(s, v);
    print_registers(s);
}

void remember(tracer& t, const std::string& line) {
    if (t.recent.size() == REPORTED_INSTRUCTIONS) t.recent.pop_front();
    t.recent.push_back(line);
}

} // namespace

void open_trace(session& s) {
    s.trace = std::make_unique<tracer>();
    tracer& t = *s.trace;
    t.path = *s.opts.trace;
    if (!t.path.empty() && !t.out.create(t.path))
        throw usage_error{t.path + ": cannot write the trace: " + host::error_text()};
}

cpu::run_result run_traced(session& s, uint64_t max_instructions) {
    uint64_t done = 0;
    s.trace->seen = cpu::counts(s.core);
    while (done < max_instructions) {
        // An interrupt that wakes a STOP is taken first, so that the line shows the
        // instruction that runs. (Any other interrupt follows the instruction during which the
        // board raised it, in the same step.)
        cpu::run_result pending = cpu::run(s.core, 0);
        for (int v : vectors_taken(s))
            note_exception(s, v);
        if (pending.reason != cpu::stop_reason::limit) return {pending.reason, done};

        const cpu::registers before = cpu::get_registers(s.core);
        std::string line = instruction_text(s, before.pc);
        cpu::run_result r = cpu::step(s.core);
        done += r.instructions;
        const cpu::registers after = cpu::get_registers(s.core);
        if (r.reason == cpu::stop_reason::fault)
            line += "(stopped before it ran)";
        else
            line += changes(before, after);
        line.erase(line.find_last_not_of(' ') + 1);
        write(s, line);
        remember(*s.trace, line);
        for (int v : vectors_taken(s)) {
            note_exception(s, v);
            if (is_fault(v)) report_fault_taken(s, v, before.pc);
        }
        if (r.reason != cpu::stop_reason::limit) return {r.reason, done};
    }
    return {cpu::stop_reason::limit, done};
}

void report_ending_fault(session& s, bool halted) {
    const cpu::fault_record& f = cpu::last_fault(s.core);
    if (halted) {
        write(s, host::format("halted: a fault during exception processing, the last vector %d "
                              "(%s) at PC ",
                              f.vector, vector_name(f.vector).c_str()) +
                     s.symbols.describe(f.pc & 0xFFFFFF));
    } else {
        write(s, host::format("fault: vector %d (%s) at PC ", f.vector,
                              vector_name(f.vector).c_str()) +
                     s.symbols.describe(f.pc & 0xFFFFFF) + ", stopped before its exception");
    }
    if (f.vector == cpu::vector::BUS_ERROR || f.vector == cpu::vector::ADDRESS_ERROR)
        write(s, "  " + access_text(f));
    print_recent(s);
    print_registers(s);
}

void close_trace(session& s) {
    tracer& t = *s.trace;
    if (t.path.empty()) return;
    if (!t.out.commit(false)) {
        std::string cause = host::error_text();
        t.out.staged.discard();
        throw usage_error{t.path + ": cannot write the trace: " + cause};
    }
}

} // namespace romrun
