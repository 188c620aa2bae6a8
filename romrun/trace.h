// --trace and --trace=FILE: one line per instruction, and a fault report at a fault or halt.
//
//   0x000408 <main+8>         2f00                      movel %d0,%sp@-       A7=0000FFFC
//   0x00040A <main+10>        4eb9 0000 0420            jsr 0x420             A7=0000FFF8
//   exception: vector 3 (address error), handler 0x000500 <on_fault>
//
// The report, after a bus or address error, an illegal instruction, a zero divide, a
// privilege violation, line 1010 or 1111, or a halt or a fault stopped at:
//
//   fault: vector 3 (address error) at PC 0x000042 <main+2>
//   last 2 instructions:
//     0x000040 <main>           7001                      moveq #1,%d0          D0=00000001
//     0x000042 <main+2>         3039 0000 0001            movew 0x1,%d0         A7=00000FF2
//   frame at SSP 0x000FF2: 0015 00000001 3039 2700 00000048
//     access 0x000001, read, function code 5, in an instruction; IR 0x3039, SR 0x2700, PC ...
//   PC 0x000060 <on_fault>  SR 0x2700
//   D0 00000001 D1 ... D7 00000000
//   A0 00000000 ... A6 00000000 USP 00000000 SSP 00000FF2
//
// The core runs one instruction a step while tracing; without --trace the run loop is the
// same as ever.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "cpu/core.h"
#include "host/files.h"
#include "host/staged_file.h"

namespace romrun {

struct session;

// The last instructions a fault report shows.
constexpr size_t REPORTED_INSTRUCTIONS = 32;

struct tracer {
    std::string path;               // empty: the error output
    host::staged_out_file out;      // the trace file under a temporary name until it is whole
    std::deque<std::string> recent; // the last REPORTED_INSTRUCTIONS lines
    cpu::counters seen;             // the core's counts when exceptions were last looked for
    // A run that ended early leaves no temporary file behind: `out` removes it.
};

// Opens the trace file (under a temporary name beside it); throws usage_error when it cannot.
void open_trace(session& s);
// Runs up to `max_instructions` one at a time, each written to the trace, as cpu::run would.
cpu::run_result run_traced(session& s, uint64_t max_instructions);
// The fault report for a run that ended halted or at --stop-on-fault.
void report_ending_fault(session& s, bool halted);
// Closes the trace file under its final name; throws usage_error when it cannot.
void close_trace(session& s);

} // namespace romrun
