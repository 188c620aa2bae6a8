// The run loop and the core's public calls. Each turn of the loop is one instruction: fetch the
// opcode word, call its handler from the decode table, then the trace exception and a pending
// interrupt. A bus or address error unwinds out of the handler (bus_fault) to here.
#include "cpu/core.h"

#include "cpu/machine.h"

#include <algorithm>
#include <optional>

namespace cpu {

core::core(board& b) : m(std::make_unique<machine>(b)) {
    decode_table();
}
core::~core() = default;

namespace {

// Takes the bus or address error recorded in m.fault; one during exception processing of
// another halts the core.
void take_fault(machine& m) {
    if (m.in_group0) {
        m.halted = true;
        return;
    }
    try {
        take_access_fault(m);
    } catch (const bus_fault&) {
        m.halted = true;
    }
}

bool interrupt_pending(const machine& m) {
    return m.ipl > (m.system >> 8 & 7) || m.nmi_edge;
}

// Runs an exception step guarded like an instruction; false when the core halted.
template <typename F> bool guarded(machine& m, F f) {
    try {
        f();
    } catch (const bus_fault&) {
        take_fault(m);
    }
    return !m.halted;
}

} // namespace

void reset(core& c) {
    machine& m = *c.m;
    m.stopped = m.halted = m.fault_stop = m.in_group0 = false;
    m.system = 0x2700;
    m.nmi_edge = false;
    m.in_exception = true;
    m.attention = true;
    try {
        uint32_t ssp = uint32_t(read16_fc(m, 0, function_code::supervisor_program)) << 16;
        ssp |= read16_fc(m, 2, function_code::supervisor_program);
        uint32_t pc = uint32_t(read16_fc(m, 4, function_code::supervisor_program)) << 16;
        pc |= read16_fc(m, 6, function_code::supervisor_program);
        m.a[7] = ssp;
        m.pc = pc;
    } catch (const bus_fault&) {
        m.halted = true;
    }
    m.in_exception = false;
}

namespace {

// Before an instruction, with the attention flag up: a halted core stays halted, a stop asked
// for before the run ends it, and a stopped core waits for an interrupt above its mask.
std::optional<stop_reason> before_instruction(machine& m) {
    if (m.halted) return stop_reason::halted;
    if (m.stop_requested) {
        m.stop_requested = false;
        return stop_reason::board;
    }
    if (!m.stopped) return std::nullopt;
    if (!interrupt_pending(m)) return stop_reason::stopped;
    if (!guarded(m, [&] { take_interrupt(m, m.ipl); })) return stop_reason::halted;
    return std::nullopt;
}

// After an instruction, with the attention flag up: a stop at a chosen vector, a halt, the
// board's request, then a pending interrupt is taken. Lowers the flag when nothing is left to
// watch.
std::optional<stop_reason> after_instruction(machine& m) {
    if (m.fault_stop) {
        m.fault_stop = false;
        return stop_reason::fault;
    }
    if (m.halted) return stop_reason::halted;
    std::optional<stop_reason> reason;
    if (m.stop_requested) {
        m.stop_requested = false;
        reason = stop_reason::board;
    }
    if (interrupt_pending(m) && !guarded(m, [&] { take_interrupt(m, m.ipl); }))
        return stop_reason::halted;
    m.attention = m.stopped || (m.system & SR_T) || interrupt_pending(m);
    return reason;
}

// An instruction with the trace bit set: the trace exception follows it (after the exception
// processing of a TRAP, TRAPV, CHK or zero divide it raised).
// An instruction that was not executed (illegal, line A or F, a privilege violation) is not
// traced. Returns whether the instruction ran (not stopped at a chosen vector).
bool traced_instruction(machine& m, const std::array<handler, 65536>& table) {
    auto refused = [&] {
        const auto& v = m.count.by_vector;
        return v[vector::ILLEGAL] + v[vector::PRIVILEGE] + v[vector::LINE_A] + v[vector::LINE_F];
    };
    uint64_t refused_before = refused();
    m.instruction_pc = m.pc;
    uint16_t op = fetch16(m);
    m.ir = op;
    table[op](m, op);
    if (m.fault_stop) return false;
    if (refused() != refused_before) return true;
    if (m.stop_vectors[vector::TRACE]) {
        m.fault = {vector::TRACE, m.instruction_pc, 0, function_code::user_data, false, false};
        m.fault_stop = m.attention = true;
        return true;
    }
    take_exception(m, vector::TRACE, m.pc);
    return true;
}

} // namespace

run_result run(core& c, uint64_t max_instructions) {
    machine& m = *c.m;
    const std::array<handler, 65536>& table = decode_table();
    uint64_t done = 0;
    std::optional<stop_reason> reason;
    for (;;) {
        if (m.attention && (reason = before_instruction(m))) break;
        if (done >= max_instructions) break;
        try {
            if (m.system & SR_T) {
                if (traced_instruction(m, table)) ++done;
            } else {
                m.instruction_pc = m.pc;
                uint16_t op = fetch16(m);
                m.ir = op;
                table[op](m, op);
                // An instruction stopped at a chosen vector did not run.
                if (!m.fault_stop) ++done;
            }
        } catch (const bus_fault&) {
            m.attention = true;
            if (m.stop_vectors[size_t(m.fault.vector)] && !m.in_exception) {
                m.pc = m.instruction_pc;
                m.fault_stop = true;
            } else {
                ++done;
                m.in_exception = false;
                take_fault(m);
            }
        }
        if (m.attention && (reason = after_instruction(m))) break;
    }
    m.count.instructions += done;
    return {reason.value_or(stop_reason::limit), done};
}

run_result step(core& c) {
    return run(c, 1);
}

void request_stop(core& c) {
    // The run loop looks at the request only with its attention raised.
    c.m->stop_requested = c.m->attention = true;
}

registers get_registers(const core& c) {
    const machine& m = *c.m;
    registers r;
    std::copy_n(m.d.begin(), 8, r.d.begin());
    std::copy_n(m.a.begin(), 7, r.a.begin());
    bool s = m.supervisor();
    r.ssp = s ? m.a[7] : m.other_sp;
    r.usp = s ? m.other_sp : m.a[7];
    r.pc = m.pc;
    r.sr = get_sr(m);
    r.stopped = m.stopped;
    r.halted = m.halted;
    return r;
}

void set_registers(core& c, const registers& r) {
    machine& m = *c.m;
    std::copy_n(r.d.begin(), 8, m.d.begin());
    std::copy_n(r.a.begin(), 7, m.a.begin());
    uint16_t sr = r.sr & SR_IMPLEMENTED;
    m.system = sr & 0xff00;
    set_ccr(m, uint8_t(sr));
    bool s = sr & SR_S;
    m.a[7] = s ? r.ssp : r.usp;
    m.other_sp = s ? r.usp : r.ssp;
    m.pc = r.pc;
    m.stopped = r.stopped;
    m.halted = r.halted;
    m.attention = true;
}

void set_interrupt_level(core& c, int level) {
    machine& m = *c.m;
    level = std::clamp(level, 0, 7);
    if (level == 7 && m.ipl != 7) m.nmi_edge = true;
    m.ipl = level;
    m.attention = true;
}

void map_memory(core& c, uint32_t base, uint32_t size, uint8_t* bytes, memory_kind kind) {
    machine& m = *c.m;
    uint64_t end = std::min<uint64_t>(uint64_t(base) + size, uint64_t(ADDRESS_MASK) + 1);
    uint64_t first = (uint64_t(base) + PAGE_SIZE - 1) / PAGE_SIZE;
    for (uint64_t p = first; (p + 1) * PAGE_SIZE <= end; ++p) {
        uint8_t* start = bytes + (p * PAGE_SIZE - base);
        m.pages[p].read = start;
        m.pages[p].write = kind == memory_kind::ram ? start : nullptr;
    }
}

void unmap_memory(core& c, uint32_t base, uint32_t size) {
    machine& m = *c.m;
    uint64_t end = std::min<uint64_t>(uint64_t(base) + size, uint64_t(ADDRESS_MASK) + 1);
    for (uint64_t p = base / PAGE_SIZE; p * PAGE_SIZE < end; ++p)
        m.pages[p] = page{};
}

const counters& counts(const core& c) {
    return c.m->count;
}
const fault_record& last_fault(const core& c) {
    return c.m->fault;
}

void stop_at_vector(core& c, int vector, bool stop) {
    if (vector >= 0 && vector < 256) c.m->stop_vectors[size_t(vector)] = stop;
}

} // namespace cpu
