// The exceptions as the manual tabulates them: each vector with the instruction that raises it,
// the PC the frame holds (the instruction itself for illegal, line A/F and privilege violations,
// the next one for traps and trace), the 14-byte frame of bus and address errors (status word
// R/W 0x10, I/N 0x08, function code; access address; first opcode word; SR; PC), then the
// behaviours around them: halting, reset, interrupts and their mask, STOP, RESET, trace.
#include "tests/cpu/assembler.h"
#include "tests/cpu/fixture.h"

#include <gtest/gtest.h>

namespace cpu_test {
namespace {

struct exception_case {
    const char* name;
    const char* source;
    const char* given;
    int vector;
    uint32_t stacked_pc; // from CODE; for an instruction fetch the faulting address itself
    // Bus and address errors only.
    uint32_t address = 0;
    uint16_t status = 0;
    int stacked_sr = -1; // when the instruction changed SR before trapping; else as given
};

const exception_case CASES[] = {
    {"illegal", "illegal", "", 4, 0},
    {"rtd_is_68010", ".word 0x4e74, 0", "", 4, 0},
    {"move_from_ccr_is_68010", ".word 0x42c0", "", 4, 0},
    {"extb_is_68020", ".word 0x49c0", "", 4, 0},
    {"cmpi_pc_relative_is_68020", ".word 0x0c3a, 1, 2", "", 4, 0},
    {"tst_an_is_68020", ".word 0x4a48", "", 4, 0},
    {"line_a", ".word 0xa123", "", 10, 0},
    {"line_f", ".word 0xf200", "", 11, 0},
    {"divu_by_zero", "divu.w #0,%d0", "d0=1", 5, 4},
    {"divs_by_zero_register", "divs.w %d1,%d0", "d0=1 d1=0x10000", 5, 2},
    {"chk_negative_sets_n", "chk.w #10,%d0", "d0=0xffff", 6, 4, 0, 0, 0x0008},
    {"chk_above_bound_clears_n", "chk.w %d1,%d0", "d0=11 d1=10 ccr=0x08", 6, 2, 0, 0, 0x0000},
    {"trapv_with_v", "trapv", "ccr=0x02", 7, 2},
    {"trap_0", "trap #0", "", 32, 2},
    {"trap_15", "trap #15", "", 47, 2},
    {"privilege_move_to_sr", "move.w #0,%sr", "", 8, 0},
    {"privilege_ori_to_sr", "ori.w #0x700,%sr", "", 8, 0},
    {"privilege_rte", "rte", "", 8, 0},
    {"privilege_stop", "stop #0x2000", "", 8, 0},
    {"privilege_reset", "reset", "", 8, 0},
    {"privilege_move_usp", "move.l %a0,%usp", "", 8, 0},
    {"trace_after_instruction", "nop", "sr=0x8000", 9, 2},
    {"address_error_read", "move.w (%a0),%d0", "a0=0x3001", 3, 2, 0x3001, 0x11},
    {"address_error_write_long", "move.l %d0,4(%a0)", "a0=0x3001", 3, 4, 0x3005, 0x01},
    {"address_error_supervisor_data", "move.w (%a0),%d0", "sr=0x2000 a0=0x3001", 3, 2, 0x3001,
     0x15},
    {"address_error_fetch", "jmp (%a0)", "a0=0x3001", 3, 0x3001 - CODE, 0x3001, 0x12},
    {"address_error_branch_minus_one", ".word 0x60ff", "", 3, 1, CODE + 1, 0x12},
    {"bus_error_read", "move.w 0x200000,%d0", "", 2, 6, 0x200000, 0x11},
    {"bus_error_write", "move.b %d0,0x200000", "", 2, 6, 0x200000, 0x01},
    {"bus_error_pc_relative_in_program_space", "move.w 0(%pc,%d0.l),%d1", "d0=0x200000", 2, 4,
     CODE + 2 + 0x200000, 0x12},
};

class exception_table : public ::testing::TestWithParam<exception_case> {};

TEST_P(exception_table, frame_and_vector) {
    const exception_case& c = GetParam();
    std::vector<uint8_t> code = assemble(c.source);
    ASSERT_FALSE(code.empty());
    fixture f;
    cpu::registers given = parse_registers(c.given);
    f.load(code, given);
    f.run_snippet(code.size(), 1);
    cpu::registers r = cpu::get_registers(f.core);
    ASSERT_EQ(r.pc, handler(c.vector)) << "vector " << (r.pc - HANDLERS) / 4 << " taken";
    EXPECT_EQ(cpu::counts(f.core).by_vector[size_t(c.vector)], 1u);
    EXPECT_EQ(r.sr & (cpu::SR_S | cpu::SR_T), cpu::SR_S);
    uint32_t sp = r.ssp;
    if (c.vector == cpu::vector::BUS_ERROR || c.vector == cpu::vector::ADDRESS_ERROR) {
        EXPECT_EQ(sp, SSP - 14);
        EXPECT_EQ(f.board.get16(sp) & 0x1f, c.status);
        EXPECT_EQ(f.board.get32(sp + 2), c.address);
        EXPECT_EQ(f.board.get16(sp + 6), uint16_t(code[0] << 8 | code[1])); // instruction register
        sp += 8;
    } else {
        EXPECT_EQ(sp, SSP - 6);
    }
    EXPECT_EQ(f.board.get16(sp), c.stacked_sr < 0 ? given.sr : c.stacked_sr) << "stacked SR";
    EXPECT_EQ(f.board.get32(sp + 2), CODE + c.stacked_pc) << "stacked PC";
}

INSTANTIATE_TEST_SUITE_P(cases, exception_table, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Loads the assembled source and returns the fixture ready to run it.
void load(fixture& f, const char* source, const char* given) {
    std::vector<uint8_t> code = assemble(source);
    ASSERT_FALSE(code.empty());
    f.load(code, parse_registers(given));
}

TEST(exceptions, reset_takes_ssp_and_pc_from_the_first_vectors) {
    fixture f;
    cpu::registers r = cpu::get_registers(f.core);
    EXPECT_EQ(r.ssp, SSP);
    EXPECT_EQ(r.pc, CODE);
    EXPECT_EQ(r.sr & 0xff00, 0x2700);
    f.board.put32(4, 0x200000); // reset PC outside the board: the first fetch is a bus error
    cpu::reset(f.core);
    cpu::step(f.core);
    EXPECT_EQ(cpu::get_registers(f.core).pc, handler(cpu::vector::BUS_ERROR));
}

TEST(exceptions, fault_while_fetching_the_reset_vectors_halts) {
    test_board board(4); // too small to hold the reset PC
    cpu::core core(board);
    cpu::reset(core);
    EXPECT_TRUE(cpu::get_registers(core).halted);
    EXPECT_EQ(cpu::run(core, 10).reason, cpu::stop_reason::halted);
}

TEST(exceptions, address_error_while_stacking_halts) {
    fixture f;
    load(f, "trap #0", "ssp=0x7fff");
    cpu::run_result r = cpu::run(f.core, 10);
    EXPECT_EQ(r.reason, cpu::stop_reason::halted);
    EXPECT_TRUE(cpu::get_registers(f.core).halted);
    cpu::reset(f.core);
    EXPECT_FALSE(cpu::get_registers(f.core).halted);
}

TEST(exceptions, bus_error_while_stacking_a_trap_is_taken_not_a_halt) {
    // The trap frame's PC straddles the end of RAM: its second word is a bus error, whose frame
    // then fits below; only a fault while processing a bus or address error halts.
    fixture f;
    load(f, "trap #1", "ssp=0x100002");
    cpu::step(f.core);
    cpu::registers r = cpu::get_registers(f.core);
    EXPECT_FALSE(r.halted);
    EXPECT_EQ(r.pc, handler(cpu::vector::BUS_ERROR));
    EXPECT_EQ(f.board.get16(r.ssp) & 0x08, 0x08); // I/N: not an instruction
}

TEST(exceptions, trace_of_a_trap_runs_the_trace_handler_first) {
    fixture f;
    load(f, "trap #2", "sr=0x8000");
    cpu::step(f.core);
    cpu::registers r = cpu::get_registers(f.core);
    EXPECT_EQ(r.pc, handler(cpu::vector::TRACE));
    // The trace frame holds the trap handler's address and the trap's supervisor SR.
    EXPECT_EQ(f.board.get32(r.ssp + 2), handler(cpu::vector::TRAP_BASE + 2));
    EXPECT_EQ(f.board.get16(r.ssp), 0x2000);
    EXPECT_EQ(f.board.get32(r.ssp + 8), CODE + 2);
}

TEST(exceptions, an_instruction_not_executed_is_not_traced) {
    fixture f;
    load(f, "illegal", "sr=0x8000");
    cpu::step(f.core);
    EXPECT_EQ(cpu::get_registers(f.core).pc, handler(cpu::vector::ILLEGAL));
    EXPECT_EQ(cpu::counts(f.core).by_vector[cpu::vector::TRACE], 0u);
}

TEST(exceptions, interrupts_above_the_mask_are_autovectored) {
    fixture f;
    load(f, "nop\n nop\n nop", "sr=0x2200 ssp=0x8000");
    cpu::set_interrupt_level(f.core, 2); // not above the mask
    cpu::step(f.core);
    EXPECT_EQ(cpu::get_registers(f.core).pc, CODE + 2);
    f.board.level_after_acknowledge = 0;
    cpu::set_interrupt_level(f.core, 3);
    cpu::step(f.core);
    cpu::registers r = cpu::get_registers(f.core);
    EXPECT_EQ(r.pc, handler(cpu::vector::AUTOVECTOR_BASE + 3));
    EXPECT_EQ(r.sr & cpu::SR_MASK, 0x0300);
    EXPECT_EQ(f.board.acknowledged, std::vector<int>{3});
    EXPECT_EQ(f.board.get16(r.ssp), 0x2200);
    EXPECT_EQ(f.board.get32(r.ssp + 2), CODE + 4);
}

TEST(exceptions, level_7_is_taken_once_per_rising_edge_even_when_masked) {
    fixture f;
    load(f, "nop\n nop\n nop", "sr=0x2700");
    f.board.level_after_acknowledge = 7; // the request stays
    cpu::set_interrupt_level(f.core, 7);
    cpu::step(f.core);
    EXPECT_EQ(cpu::get_registers(f.core).pc, handler(31));
    cpu::step(f.core); // the handler's first instruction (zeros: ORI.B #0,D0), no new interrupt
    EXPECT_EQ(cpu::counts(f.core).by_vector[31], 1u);
}

TEST(exceptions, stop_waits_for_an_interrupt) {
    fixture f;
    load(f, "stop #0x2000\n nop", "sr=0x2700");
    cpu::run_result r = cpu::run(f.core, 100);
    EXPECT_EQ(r.reason, cpu::stop_reason::stopped);
    EXPECT_EQ(r.instructions, 1u);
    EXPECT_TRUE(cpu::get_registers(f.core).stopped);
    cpu::set_interrupt_level(f.core, 1);
    r = cpu::run(f.core, 1);
    cpu::registers regs = cpu::get_registers(f.core);
    EXPECT_FALSE(regs.stopped);
    // The handler's first instruction ran: zero words are ORI.B #0,D0, 4 bytes.
    EXPECT_EQ(regs.pc, handler(cpu::vector::AUTOVECTOR_BASE + 1) + 4);
    EXPECT_EQ(f.board.get32(regs.ssp + 2), CODE + 4); // returns past the STOP
}

TEST(exceptions, reset_instruction_pulses_the_board) {
    fixture f;
    load(f, "reset", "sr=0x2000");
    cpu::step(f.core);
    EXPECT_EQ(f.board.resets, 1);
    EXPECT_EQ(cpu::get_registers(f.core).pc, CODE + 2);
}

TEST(exceptions, rte_restores_sr_and_switches_stacks) {
    fixture f;
    f.board.put16(0x7ffa, 0x0015);
    f.board.put32(0x7ffc, 0x1234);
    load(f, "rte", "sr=0x2700 ssp=0x7ffa usp=0x5000");
    cpu::step(f.core);
    cpu::registers r = cpu::get_registers(f.core);
    EXPECT_EQ(r.sr, 0x0015);
    EXPECT_EQ(r.pc, 0x1234u);
    EXPECT_EQ(r.ssp, 0x8000u);
    EXPECT_EQ(r.active_sp(), 0x5000u);
}

TEST(exceptions, a_chosen_vector_stops_the_run_before_it_is_taken) {
    fixture f;
    load(f, "moveq #1,%d0\n .word 0x4afc", "");
    cpu::stop_at_vector(f.core, cpu::vector::ILLEGAL, true);
    cpu::run_result r = cpu::run(f.core, 10);
    EXPECT_EQ(r.reason, cpu::stop_reason::fault);
    EXPECT_EQ(cpu::last_fault(f.core).vector, cpu::vector::ILLEGAL);
    EXPECT_EQ(cpu::get_registers(f.core).pc, CODE + 2);
    EXPECT_EQ(cpu::counts(f.core).exceptions, 0u);

    load(f, "move.w (%a0),%d0", "a0=0x3001");
    cpu::stop_at_vector(f.core, cpu::vector::ADDRESS_ERROR, true);
    EXPECT_EQ(cpu::run(f.core, 10).reason, cpu::stop_reason::fault);
    EXPECT_EQ(cpu::last_fault(f.core).address, 0x3001u);
    EXPECT_EQ(cpu::get_registers(f.core).pc, CODE);
}

TEST(exceptions, the_board_stops_the_run_after_the_instruction) {
    // By its answer to the cycle, and by request_stop from the callback.
    for (bool by_request : {false, true}) {
        fixture f;
        load(f, "nop\n move.w %d0,0x3000\n nop\n nop", "");
        f.board.stop_address = 0x3000;
        if (by_request) f.board.stop_by_request = &f.core;
        cpu::run_result r = cpu::run(f.core, 10);
        EXPECT_EQ(r.reason, cpu::stop_reason::board) << by_request;
        EXPECT_EQ(r.instructions, 2u) << by_request;
        EXPECT_EQ(cpu::run(f.core, 2).reason, cpu::stop_reason::limit) << by_request;
    }
}

TEST(exceptions, rom_pages_send_writes_to_the_board) {
    fixture f;
    load(f, "move.w %d0,(%a0)", "a0=0x4000 d0=0x55aa");
    cpu::map_memory(f.core, 0, 0x100000, f.board.memory.data(), cpu::memory_kind::ram);
    cpu::map_memory(f.core, 0x4000, 0x1000, f.board.memory.data() + 0x4000, cpu::memory_kind::rom);
    f.board.readonly_from = 0x4000;
    f.board.readonly_to = 0x5000;
    cpu::step(f.core);
    EXPECT_EQ(cpu::get_registers(f.core).pc, handler(cpu::vector::BUS_ERROR));
    EXPECT_EQ(f.board.get16(0x4000), 0);
}

TEST(exceptions, two_cores_run_side_by_side) {
    fixture one, two;
    load(one, "moveq #1,%d0\n addq.l #1,%d0", "");
    load(two, "moveq #5,%d0\n trap #3", "");
    cpu::step(one.core);
    cpu::step(two.core);
    cpu::step(two.core);
    cpu::step(one.core);
    EXPECT_EQ(cpu::get_registers(one.core).d[0], 2u);
    EXPECT_EQ(cpu::get_registers(two.core).pc, handler(35));
    EXPECT_EQ(cpu::counts(one.core).exceptions, 0u);
}

} // namespace
} // namespace cpu_test
