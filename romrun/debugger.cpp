#include "romrun/debugger.h"

#include <algorithm>
#include <deque>
#include <ostream>

#include "gdbremote/packet.h"
#include "gdbremote/stub.h"
#include "host/tcp.h"
#include "romrun/exit_status.h"

namespace romrun {

// Instructions run at full speed between two looks for Ctrl-C.
constexpr uint64_t POLL_EVERY = 1u << 16;
// How long a wait for gdb's next packet lasts before a second client is turned away again.
constexpr int WAIT_MS = 100;

struct debugger {
    host::tcp_server server;
    host::tcp_client client;
    gdbremote::reader reader;
    std::deque<gdbremote::event> pending;
    gdbremote::stub stub;
    bool attached = true;
    bool waiting = true; // stopped: gdb's packets are served, the core does not run
    bool stepping = false;
    std::optional<int> fault_to_take; // the vector of the fault stopped at
    std::optional<gdbremote::stop> watch_hit;
};

namespace {

// ROM and RAM as the program left them; devices stay untouched.
struct board_memory : gdbremote::memory_access {
    explicit board_memory(romrun::board& b) : b_(b) {}
    bool read(uint32_t address, uint8_t& value) override {
        return b_.peek(address & 0xFFFFFF, value);
    }
    bool write(uint32_t address, uint8_t value) override {
        ram* r = b_.ram_at(address & 0xFFFFFF);
        if (!r) return false;
        r->bytes[(address & 0xFFFFFF) - r->region.base] = value;
        return true;
    }

  private:
    romrun::board& b_;
};

void stop_at_faults(session& s, bool stop) {
    for (int v : FAULT_VECTORS)
        cpu::stop_at_vector(s.core, v, stop || s.opts.stop_on_fault);
}

// Watched pages go through the board, the rest straight to memory.
void map_watched_pages(session& s) {
    debugger& d = *s.gdb;
    map_plain_memory(s);
    // unmap_memory clears every page the range touches, up to the end of the address space.
    for (const gdbremote::watchpoint& w : d.stub.watchpoints)
        cpu::unmap_memory(s.core, w.address, w.length);
}

bool watch_matches(const gdbremote::watchpoint& w, uint32_t address, bool write) {
    if (address - w.address >= w.length) return false;
    using gdbremote::watch_kind;
    return w.kind == watch_kind::access || (w.kind == watch_kind::write) == write;
}

void send(debugger& d, std::string_view bytes) {
    if (d.attached && !d.client.write(bytes)) d.attached = false;
}

// The next event from gdb, waiting at most `wait_ms`; nullopt when none came in time or the
// client is gone (attached goes false).
std::optional<gdbremote::event> next_event(debugger& d, int wait_ms) {
    while (d.pending.empty()) {
        std::optional<std::string> bytes = d.client.read(wait_ms);
        if (!bytes) {
            d.attached = false;
            return std::nullopt;
        }
        if (bytes->empty()) return std::nullopt;
        for (gdbremote::event& e : d.reader.feed(*bytes))
            d.pending.push_back(std::move(e));
    }
    gdbremote::event e = std::move(d.pending.front());
    d.pending.pop_front();
    return e;
}

// Whether gdb sent Ctrl-C while the program runs: what the socket holds is read without
// waiting, and an interrupt is taken from among the events, also behind a packet; packets wait
// for the stop.
bool interrupted(debugger& d) {
    std::optional<std::string> bytes = d.client.read(0);
    if (!bytes) {
        d.attached = false;
        return false;
    }
    for (gdbremote::event& e : d.reader.feed(*bytes))
        d.pending.push_back(std::move(e));
    auto it = std::ranges::find(d.pending, gdbremote::event::interrupt, &gdbremote::event::what);
    if (it == d.pending.end()) return false;
    d.pending.erase(it);
    return true;
}

void let_go(session& s) {
    debugger& d = *s.gdb;
    d.attached = false;
    d.client = {};
    d.stub.breakpoints.clear();
    d.stub.watchpoints.clear();
    map_plain_memory(s);
    stop_at_faults(s, false);
}

// Serves gdb while the target is stopped, until it asks to run, step, kill or detach.
gdbremote::request serve_stopped(session& s) {
    debugger& d = *s.gdb;
    board_memory memory(s.board);
    while (d.attached) {
        d.server.refuse_waiting();
        std::optional<gdbremote::event> e = next_event(d, WAIT_MS);
        if (!e) continue;
        if (e->what == gdbremote::event::interrupt) continue; // already stopped
        if (e->what == gdbremote::event::bad_packet) {
            send(d, "-");
            continue;
        }
        send(d, "+");
        gdbremote::answer a = gdbremote::serve(d.stub, s.core, memory, e->payload);
        if (a.watches_changed) map_watched_pages(s);
        if (a.resume_at) {
            cpu::registers r = cpu::get_registers(s.core);
            r.pc = *a.resume_at;
            cpu::set_registers(s.core, r);
        }
        if (a.then == gdbremote::request::resume || a.then == gdbremote::request::step)
            return a.then;
        // k has no reply; vKill has one.
        if (a.then != gdbremote::request::kill || !a.reply.empty())
            send(d, gdbremote::frame(a.reply));
        if (a.then != gdbremote::request::none) return a.then;
    }
    // gdb went away without detaching: the run goes on as if it had.
    return gdbremote::request::detach;
}

void stop_for_gdb(debugger& d, const gdbremote::stop& why) {
    d.stub.last = why;
    d.waiting = true;
    send(d, gdbremote::frame(gdbremote::stop_reply(why)));
}

// Runs up to `max` instructions, one at a time when a breakpoint may stop them. Returns what
// stopped the core; a stop for gdb sets d.waiting.
cpu::run_result run_some(session& s, uint64_t max, bool resumed) {
    debugger& d = *s.gdb;
    if (d.fault_to_take) {
        // The fault stopped at is taken now, as the program would have taken it.
        cpu::stop_at_vector(s.core, *d.fault_to_take, false);
        cpu::run_result r = cpu::step(s.core);
        stop_at_faults(s, true);
        d.fault_to_take.reset();
        if (d.stepping || r.reason != cpu::stop_reason::limit) return r;
        return {cpu::stop_reason::limit, r.instructions};
    }
    if (d.stepping) return cpu::step(s.core);
    if (d.stub.breakpoints.empty()) return cpu::run(s.core, std::min(max, POLL_EVERY));
    const uint64_t n = std::min(max, POLL_EVERY);
    for (uint64_t done = 0; done < n; ++done) {
        const uint32_t pc = cpu::get_registers(s.core).pc & 0xFFFFFF;
        if ((done > 0 || !resumed) && d.stub.breakpoints.count(pc)) {
            stop_for_gdb(d, {gdbremote::signal::TRAP, std::nullopt, 0});
            return {cpu::stop_reason::limit, done};
        }
        cpu::run_result r = cpu::step(s.core);
        if (r.reason != cpu::stop_reason::limit) return {r.reason, done + r.instructions};
    }
    return {cpu::stop_reason::limit, n};
}

} // namespace

void attach_debugger(session& s) {
    std::string why;
    std::optional<host::tcp_server> server = host::listen_loopback(*s.opts.gdb_port, why);
    if (!server)
        throw usage_error{"--gdb " + std::to_string(*s.opts.gdb_port) + ": cannot listen: " + why +
                          " (is another romrun or gdbserver using the port?)"};
    s.con.err << "romrun: waiting for gdb on 127.0.0.1:" << server->port << '\n';
    s.con.err.flush();
    std::optional<host::tcp_client> client = server->accept();
    if (!client) throw usage_error{"--gdb: no debugger could connect"};
    auto d = std::make_shared<debugger>();
    d->server = std::move(*server);
    d->client = std::move(*client);
    s.gdb = d;
    stop_at_faults(s, true);
    debugger* raw = d.get();
    s.board.watched = [raw](uint32_t address, bool write) {
        for (const gdbremote::watchpoint& w : raw->stub.watchpoints)
            if (watch_matches(w, address, write)) {
                raw->watch_hit = gdbremote::stop{gdbremote::signal::TRAP, w, address};
                return true;
            }
        return false;
    };
}

cpu::run_result run_debugged(session& s, uint64_t max_instructions) {
    debugger& d = *s.gdb;
    uint64_t done = 0;
    while (d.attached) {
        bool resumed = false;
        if (d.waiting) {
            const gdbremote::request rq = serve_stopped(s);
            if (rq == gdbremote::request::kill) {
                s.killed = true;
                let_go(s);
                return {cpu::stop_reason::board, done};
            }
            if (rq == gdbremote::request::detach) {
                let_go(s);
                break;
            }
            d.stepping = rq == gdbremote::request::step;
            d.waiting = false;
            resumed = true;
        }
        if (done >= max_instructions) return {cpu::stop_reason::limit, done};
        cpu::run_result r = run_some(s, max_instructions - done, resumed);
        done += r.instructions;
        if (d.waiting) continue; // a breakpoint
        switch (r.reason) {
        case cpu::stop_reason::board:
            if (!d.watch_hit) return {r.reason, done};
            stop_for_gdb(d, *d.watch_hit);
            d.watch_hit.reset();
            break;
        case cpu::stop_reason::fault:
            if (s.opts.stop_on_fault) return {r.reason, done};
            d.fault_to_take = cpu::last_fault(s.core).vector;
            stop_for_gdb(d, {gdbremote::signal_for_vector(*d.fault_to_take), std::nullopt, 0});
            break;
        case cpu::stop_reason::halted:
        case cpu::stop_reason::stopped: return {r.reason, done};
        case cpu::stop_reason::limit:
            if (d.stepping) {
                stop_for_gdb(d, {gdbremote::signal::TRAP, std::nullopt, 0});
                break;
            }
            if (interrupted(d)) stop_for_gdb(d, {gdbremote::signal::INT, std::nullopt, 0});
            break;
        }
    }
    if (!d.attached && d.client.socket.is_open()) let_go(s);
    const uint64_t left = max_instructions - done;
    cpu::run_result r = left ? cpu::run(s.core, left) : cpu::run_result{cpu::stop_reason::limit, 0};
    return {r.reason, done + r.instructions};
}

void end_debugging(session& s, const outcome& o) {
    debugger& d = *s.gdb;
    if (!d.attached) return;
    std::string exited = "W";
    exited += gdbremote::hex_number(static_cast<uint32_t>(o.status), 1);
    send(d, gdbremote::frame(exited));
    let_go(s);
}

} // namespace romrun
