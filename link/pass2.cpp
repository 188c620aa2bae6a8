#include "link/pass2.h"

#include "link/arithmetic.h"
#include "link/debug_file.h"
#include "link/diagnostics.h"
#include "link/image.h"

namespace romlink {
namespace {

constexpr uint32_t MAX_EXPRESSION_DEPTH = 1000; // far beyond what a compiler writes

// The object file ended inside a module's items; caught by load_module.
struct module_cut_short {};

pass2_state& p2(context& ctx) {
    return *ctx.pass2;
}

class item_loader {
  public:
    item_loader(context& ctx, loaded_module& m) : ctx_(ctx), st_(p2(ctx)), m_(m), in_(st_.file) {}

    // Starts the module in its code part.
    void start() { activate(true); }
    // Executes items up to THEEND; false when the file ends first.
    bool run();
    // Advances the hunk bases as THEEND would, for a module cut short.
    void finish_cut_module() { end_of_module(); }

  private:
    void top_level(const objfmt::loader_item& it);
    int32_t evaluate_item(const objfmt::loader_item& it);
    int32_t evaluate_operand();
    int32_t evaluate_node(const objfmt::expression& e, size_t& i);
    template <class Operand> int32_t apply(uint8_t op, uint8_t operands, Operand&& operand);
    int32_t leaf(objfmt::item_kind kind, uint16_t number, int32_t value);
    int32_t global_symbol(uint16_t k);
    int32_t local_symbol(uint16_t k);
    int32_t slot_of(const symbol_entry& e);
    [[noreturn]] void bad_operand(const objfmt::expr_node& n);

    void activate(bool code);
    void end_of_module();
    void debug_item(objfmt::item_kind kind);
    void byte_branch();
    void word_reference();
    bool code_out_of_reach(int32_t pc);
    void out_of_range(int32_t pc) { error(ctx_, "Branch out of range @pc=%lx", ul(pc)); }
    void addressing_mode_rewrite(uint8_t flag_byte);

    context& ctx_;
    pass2_state& st_;
    loaded_module& m_;
    host::in_file& in_;
};

void item_loader::activate(bool code) {
    const hunk& h = ctx_.hunks[code ? st_.cur_hunk : DATA_HUNK];
    // Each hunk's addresses map onto its own bytes in the file: file offset = address -
    // the hunk's first address + the hunk's file offset. For the root code and the data this
    // is the code base and the data base; an overlay hunk is linked from address 0.
    image_set_displacement(ctx_, static_cast<int32_t>(int64_t(h.file_offset) - h.org_sym->value));
    st_.code_active = code;
    image_seek(ctx_, code ? st_.code_cursor : st_.data_cursor);
}

bool item_loader::run() {
    objfmt::loader_item it;
    for (;;) {
        // Runs of literal bytes, the bulk of any module, go to the image a run at a time.
        if (const size_t n = objfmt::read_literal_run(in_, st_.literal_run)) {
            image_put_bytes(ctx_, {st_.literal_run.data(), n});
            continue;
        }
        if (objfmt::read_item(in_, it) != objfmt::condition::OK) return false;
        if (it.kind == objfmt::item_kind::THEEND) {
            end_of_module();
            return true;
        }
        st_.long_context = false;
        st_.value_hunk = ABS_HUNK;
        top_level(it);
    }
}

// The bases advance by the header's sizes; with +a (as pass 1 had it for this module) the
// code base is raised to a multiple of 4 counted from the hunk's start, as pass 1 did.
void item_loader::end_of_module() {
    hunk& code = ctx_.hunks[st_.cur_hunk];
    code.base = add32(code.base, m_.header.code_size);
    if (m_.entry->align_code) {
        uint32_t used = static_cast<uint32_t>(code.base) - static_cast<uint32_t>(code.load_start);
        code.base = add32(code.load_start, (used + 3) & ~3u);
    }
    hunk& data = ctx_.hunks[DATA_HUNK];
    data.base = add32(data.base, m_.header.data_size);
    hunk& udata = ctx_.hunks[UDATA_HUNK];
    udata.base = add32(udata.base, m_.header.bss_size);
}

void item_loader::top_level(const objfmt::loader_item& it) {
    using objfmt::item_kind;
    if (!objfmt::item_row_for(it.kind).linked) fatal(ctx_, "Unknown loader item (%02x).", it.code);
    switch (it.kind) {
    case item_kind::DBG_BLOCK:
    case item_kind::DBG_AUTO:
    case item_kind::DBG_ARG:
    case item_kind::DBG_REG:
    case item_kind::DBG_ARG_REG:
    case item_kind::DBG_STATIC:
    case item_kind::DBG_FILE_STATIC:
    case item_kind::DBG_GLOBAL:
    case item_kind::DBG_TYPEDEF:
    case item_kind::DBG_STRUCT_TAG:
    case item_kind::DBG_STRUCT_DEF:
    case item_kind::DBG_SOURCE_FILE:
    case item_kind::DBG_SOURCE_LINE:
    case item_kind::UNASSIGNED_LOW: debug_item(it.kind); return;
    case item_kind::ABSDATA: image_put_bytes(ctx_, {it.data, it.data_len}); return;
    case item_kind::EXPR:
    case item_kind::SMLINT:
    case item_kind::SMLNEG:
    case item_kind::MEDINT:
    case item_kind::LCLSYM:
    case item_kind::GBLSYM:
    case item_kind::CODEREF:
    case item_kind::DATAREF:
    case item_kind::BSSREF:
    case item_kind::LRGINT:
    case item_kind::LRGCODE:
    case item_kind::LRGDATA:
    case item_kind::LRGBSS: image_put_word(ctx_, static_cast<uint16_t>(evaluate_item(it))); return;
    case item_kind::HUGINT: image_put_long(ctx_, static_cast<uint32_t>(evaluate_item(it))); return;
    case item_kind::SPACE: image_put_zeros(ctx_, size_t{it.number} + 1); return;
    case item_kind::SEGREL: addressing_mode_rewrite(it.segrel_byte); return;
    case item_kind::BEXPR: image_put_byte(ctx_, static_cast<uint8_t>(evaluate_operand())); return;
    case item_kind::BREL: byte_branch(); return;
    case item_kind::WREL: word_reference(); return;
    case item_kind::USECODE:
    case item_kind::USEDATA:
        (st_.code_active ? st_.code_cursor : st_.data_cursor) = image_address(ctx_);
        activate(it.kind == item_kind::USECODE);
        return;
    case item_kind::STARTAD: evaluate_operand(); return; // the program starts through the stub
    case item_kind::LEXPR:
        st_.long_context = true;
        image_put_long(ctx_, static_cast<uint32_t>(evaluate_operand()));
        return;
    case item_kind::NLINE: dbg_take_line(ctx_, m_); return;
    case item_kind::THEEND: return; // run() ends the module before it comes here
    case item_kind::USECOMN:
    case item_kind::UNASSIGNED_CLASS:
    case item_kind::DATASEG:
    case item_kind::INTJSR:
    case item_kind::CODESEG: return; // refused above: the item table marks them not linked
    }
}

// Debug items are read whole so that the item stream stays in step, then handed over.
void item_loader::debug_item(objfmt::item_kind kind) {
    using objfmt::item_kind;
    objfmt::debug_rules rules;
    rules.type_limit = DEBUG_TYPE_LIMIT;
    objfmt::debug_item item;
    if (objfmt::read_debug_item(in_, kind, item, rules) != objfmt::condition::OK)
        throw module_cut_short{};
    const size_t locals = m_.entry->locals.size(), named = m_.entry->named.size();
    const bool local_ref =
        (kind == item_kind::DBG_BLOCK && item.number != 0xFFFF) || kind == item_kind::DBG_STATIC;
    if (local_ref && item.number >= locals)
        fatal(ctx_, "Bad local symbol number %d in debug item (module has %zu).", item.number,
              locals);
    if (kind == item_kind::DBG_FILE_STATIC && item.number >= named)
        fatal(ctx_, "Bad global symbol number %d in debug item (module has %zu).", item.number,
              named);
    dbg_take_item(ctx_, m_, item);
}

int32_t item_loader::evaluate_item(const objfmt::loader_item& it) {
    if (it.kind == objfmt::item_kind::EXPR)
        return apply(it.nibble, it.operands_follow, [&] { return evaluate_operand(); });
    return leaf(it.kind, it.number, it.value);
}

int32_t item_loader::evaluate_operand() {
    objfmt::expression e;
    if (objfmt::read_expression(in_, e) == objfmt::condition::END_OF_FILE) throw module_cut_short{};
    for (const auto& n : e.nodes)
        if (n.depth > MAX_EXPRESSION_DEPTH) fatal(ctx_, "Expression nested too deeply!");
    size_t i = 0;
    return evaluate_node(e, i);
}

int32_t item_loader::evaluate_node(const objfmt::expression& e, size_t& i) {
    const objfmt::expr_node& n = e.nodes[i++];
    switch (n.kind) {
    case objfmt::node_kind::LEAF: return leaf(n.item, n.number, n.value);
    case objfmt::node_kind::LONG_CONTEXT: st_.long_context = true; return evaluate_node(e, i);
    case objfmt::node_kind::OPERATOR:
        return apply(n.op, n.operands, [&] { return evaluate_node(e, i); });
    case objfmt::node_kind::BAD: break;
    }
    bad_operand(n);
}

// Operator `op` over its one or two operands, as the reader counted them; the hunk of the
// result is the left operand's, else the right one's, and a difference of two relocatable
// values is absolute.
template <class Operand>
int32_t item_loader::apply(uint8_t op, uint8_t operands, Operand&& operand) {
    const int32_t a = operand();
    int32_t b = 0;
    if (operands == 2) {
        const uint16_t t = st_.value_hunk;
        st_.value_hunk = ABS_HUNK;
        b = operand();
        if (op == static_cast<uint8_t>(objfmt::expr_operator::SUB) && t != ABS_HUNK &&
            st_.value_hunk != ABS_HUNK)
            st_.value_hunk = ABS_HUNK;
        else if (t != ABS_HUNK)
            st_.value_hunk = t;
    }
    int32_t r;
    if (!objfmt::apply_operator(op, a, b, r)) fatal(ctx_, "Unknown loader item (%02x).", op);
    return r;
}

void item_loader::bad_operand(const objfmt::expr_node& n) {
    if (n.code >= objfmt::item_byte(objfmt::item_kind::DATASEG)) { // the one-byte items
        message(ctx_, "opr=%x off=%lx", n.code, static_cast<unsigned long>(n.pos));
        fatal(ctx_, "Object file is bad!");
    }
    fatal(ctx_, "Unknown loader item (%02x).", n.code);
}

int32_t item_loader::leaf(objfmt::item_kind kind, uint16_t number, int32_t value) {
    using objfmt::item_kind;
    switch (kind) {
    case item_kind::LCLSYM: return local_symbol(number);
    case item_kind::GBLSYM: return global_symbol(number);
    case item_kind::CODEREF: return add32(m_.code_start, number);
    case item_kind::DATAREF: return add32(m_.data_start, number);
    case item_kind::BSSREF: return add32(m_.bss_start, number);
    case item_kind::LRGCODE: return add32(m_.code_start, value);
    case item_kind::LRGDATA: return add32(m_.data_start, value);
    case item_kind::LRGBSS: return add32(m_.bss_start, value);
    case item_kind::SMLINT:
    case item_kind::SMLNEG:
    case item_kind::MEDINT:
    case item_kind::LRGINT:
    case item_kind::HUGINT: return value;
    // Not values: the reader never makes them leaves.
    case item_kind::THEEND:
    case item_kind::DBG_BLOCK:
    case item_kind::DBG_AUTO:
    case item_kind::DBG_ARG:
    case item_kind::DBG_REG:
    case item_kind::DBG_ARG_REG:
    case item_kind::DBG_STATIC:
    case item_kind::DBG_FILE_STATIC:
    case item_kind::DBG_GLOBAL:
    case item_kind::DBG_TYPEDEF:
    case item_kind::DBG_STRUCT_TAG:
    case item_kind::DBG_STRUCT_DEF:
    case item_kind::DBG_SOURCE_FILE:
    case item_kind::DBG_SOURCE_LINE:
    case item_kind::UNASSIGNED_LOW:
    case item_kind::ABSDATA:
    case item_kind::EXPR:
    case item_kind::SPACE:
    case item_kind::USECOMN:
    case item_kind::SEGREL:
    case item_kind::UNASSIGNED_CLASS:
    case item_kind::DATASEG:
    case item_kind::BEXPR:
    case item_kind::BREL:
    case item_kind::USECODE:
    case item_kind::USEDATA:
    case item_kind::STARTAD:
    case item_kind::INTJSR:
    case item_kind::WREL:
    case item_kind::LEXPR:
    case item_kind::CODESEG:
    case item_kind::NLINE: break;
    }
    return value;
}

int32_t item_loader::local_symbol(uint16_t k) {
    const auto& locals = m_.entry->locals;
    if (k >= locals.size())
        fatal(ctx_, "Bad local symbol number %d (module has %zu).", k, locals.size());
    st_.value_hunk = locals[k].hunk_word & HUNK_NUMBER_MASK;
    return locals[k].value;
}

int32_t item_loader::global_symbol(uint16_t k) {
    const auto& named = m_.entry->named;
    if (k >= named.size())
        fatal(ctx_, "Bad global symbol number %d (module has %zu).", k, named.size());
    const table_pair& pair = named[k];
    const uint16_t s = pair.hunk_word & HUNK_NUMBER_MASK;
    if (s == SLOT_HUNK || s == OVERLAY_SLOT_HUNK) {
        if (!st_.long_context) {
            st_.value_hunk = s;
            return slot_of(*pair.entry);
        }
        if (s == OVERLAY_SLOT_HUNK) {
            st_.value_hunk = DATA_HUNK; // the slot lies in the jump table
            return slot_of(*pair.entry);
        }
        st_.value_hunk = pair.entry->hunk;
        return pair.entry->value;
    }
    st_.value_hunk = s;
    return (pair.hunk_word & HUNK_WORD_ENTRY) ? pair.entry->value : pair.value;
}

// The jump-table slot of a symbol reached through one. Only symbols of the root code get
// slots; a reference to any other through a slot would jump to nowhere.
int32_t item_loader::slot_of(const symbol_entry& e) {
    const bool root_code = e.hunk < ctx_.hunks.size() && e.hunk != DATA_HUNK &&
                           e.hunk != UDATA_HUNK && ctx_.hunks[e.hunk].segment == 0;
    if (!root_code || !(e.flags & SYM_NEEDS_SLOT)) {
        const int overlay = e.hunk < ctx_.hunks.size() ? ctx_.hunks[e.hunk].segment : 0;
        error(ctx_, "Symbol %s in overlay %d has no jump-table slot!",
              e.name ? e.name->text.c_str() : "", overlay);
    }
    return e.slot;
}

// BREL: an 8-bit displacement from the byte after it.
void item_loader::byte_branch() {
    const int32_t v = evaluate_operand();
    const int32_t pc = image_address(ctx_);
    const int32_t d = static_cast<int32_t>(int64_t(v) - (int64_t(pc) + 1));
    if (d < -128 || d > 127) out_of_range(pc);
    if (d == 0) error(ctx_, "Short branch to next location @pc=%lx", ul(pc));
    image_put_byte(ctx_, static_cast<uint8_t>(d));
}

// WREL: PC-relative inside the hunk being loaded; anything else is reached through the
// base register, so the opcode word before the extension word is rewritten.
void item_loader::word_reference() {
    const int32_t v = evaluate_operand();
    const int32_t pc = image_address(ctx_);
    if (st_.value_hunk == st_.cur_hunk) {
        const int32_t d = static_cast<int32_t>(int64_t(v) - pc);
        if (!fits_signed16(d)) out_of_range(pc);
        image_put_word(ctx_, static_cast<uint16_t>(d));
        return;
    }
    // Code in another hunk that has no slot (data kept with the code, or any code named by
    // a module without short code references) cannot be reached from here: the base
    // register serves the data and the jump table alone.
    if (code_out_of_reach(pc)) {
        image_put_word(ctx_, 0);
        return;
    }
    const int32_t at = add32(pc, -2);
    image_seek(ctx_, at);
    uint16_t opcode = image_get_word(ctx_);
    opcode = static_cast<uint16_t>((opcode & 0xFFC0) | ((0x28 + ctx_.opt.base_register) & 0x3F));
    image_seek(ctx_, at);
    image_put_word(ctx_, opcode);
    image_put_word(ctx_, static_cast<uint16_t>(int64_t(v) - ctx_.layout.small_data_base));
}

// A reference from `pc` to code of another hunk that has no slot: an error, as nothing
// reaches it from here.
bool item_loader::code_out_of_reach(int32_t pc) {
    const uint16_t h = st_.value_hunk;
    if (h >= ctx_.hunks.size() || h == DATA_HUNK || h == UDATA_HUNK) return false;
    out_of_range(pc);
    return true;
}

// SEGREL: an operand word plus a rewrite of the source or destination field of the opcode
// word `back` bytes before it.
void item_loader::addressing_mode_rewrite(uint8_t flag_byte) {
    const bool dest = flag_byte & 0x80;
    const int32_t p = image_address(ctx_);
    const int32_t o = add32(p, -int32_t(flag_byte & 0x7F));
    image_seek(ctx_, o);
    uint16_t opcode = static_cast<uint16_t>(image_get_word(ctx_) & (dest ? 0xF03F : 0xFFC0));
    image_seek(ctx_, p);

    const int32_t v = evaluate_operand();
    if (st_.value_hunk == ABS_HUNK && !fits_signed16(v))
        error(ctx_, "Attempt to use SMALL reference to $%lx.", ul(v));
    const int reg = ctx_.opt.base_register;
    const int32_t here = image_address(ctx_);
    if (st_.value_hunk == st_.cur_hunk) {
        if (dest)
            error(ctx_, "Can't do PC rel as dest @pc=%lx", ul(here));
        else
            opcode |= 0x3A; // (d16,PC)
        const int32_t d = static_cast<int32_t>(int64_t(v) - here);
        if (!fits_signed16(d)) out_of_range(here);
        image_put_word(ctx_, static_cast<uint16_t>(d));
    } else if (code_out_of_reach(here)) {
        image_put_word(ctx_, 0);
    } else {
        if (dest)
            opcode = static_cast<uint16_t>(opcode | ((reg * 512 + 0x140) & 0x0FC0)); // (d16,An)
        else
            opcode = static_cast<uint16_t>(opcode | ((0x28 + reg) & 0x3F));
        const int32_t d = static_cast<int32_t>(int64_t(v) - ctx_.layout.small_data_base);
        image_put_word(ctx_, static_cast<uint16_t>(d));
        if (!fits_signed16(d) && !st_.data_range_reported) {
            error(ctx_, "Data ref out of range -- remake with large data model");
            st_.data_range_reported = true;
        }
    }
    const int32_t q = image_address(ctx_);
    image_seek(ctx_, o);
    image_put_word(ctx_, opcode);
    image_seek(ctx_, q);
}

// Rebases a table pair to this module's addresses.
uint16_t rebase(context& ctx, table_pair& pair) {
    uint16_t s = pair.hunk_word & HUNK_NUMBER_MASK;
    if (pair.hunk_word & HUNK_WORD_ENTRY) {
        const uint8_t f = pair.entry->flags;
        s = (f & SYM_OVERLAY)      ? OVERLAY_SLOT_HUNK
            : (f & SYM_NEEDS_SLOT) ? SLOT_HUNK
                                   : pair.entry->hunk;
    } else if (s != ABS_HUNK && s < ctx.hunks.size()) {
        pair.value = add32(pair.value, ctx.hunks[s].base);
    }
    pair.hunk_word =
        static_cast<uint16_t>((pair.hunk_word & ~HUNK_NUMBER_MASK) | (s & HUNK_NUMBER_MASK));
    return s;
}

void load_module(context& ctx, module_entry& me) {
    pass2_state& st = p2(ctx);
    st.data_range_reported = false;
    loaded_module m;
    m.entry = &me;
    objfmt::header_status found;
    if (objfmt::read_module_header(st.file, static_cast<uint32_t>(me.header_offset),
                                   objfmt::ACCEPT_SMALL_LARGE, m.header,
                                   &found) != objfmt::condition::OK) {
        if (found.found == objfmt::header_found::SHORT) m.header = objfmt::module_header{};
        set_context_module(ctx, m.header.module_name);
        fatal(ctx, "Error reading module on pass2.");
    }
    set_context_module(ctx, m.header.module_name);
    if (m.header.module_name[0] != 0) status(ctx, " >%.8s", m.header.module_name);

    st.code_cursor = m.code_start = ctx.hunks[st.cur_hunk].base;
    st.data_cursor = m.data_start = ctx.hunks[DATA_HUNK].base;
    m.bss_start = ctx.hunks[UDATA_HUNK].base;
    for (table_pair& pair : me.locals)
        rebase(ctx, pair);
    for (table_pair& pair : me.named)
        rebase(ctx, pair);

    st.file.seek(objfmt::part_pos(static_cast<uint32_t>(me.header_offset), m.header.items_pos));
    item_loader loader(ctx, m);
    loader.start();
    dbg_begin_module(ctx, m);
    bool complete;
    try {
        complete = loader.run();
    } catch (const module_cut_short&) {
        complete = false;
    }
    if (!complete) {
        // The module's bytes are missing: the image is unusable, but later modules still
        // start where the layout placed them.
        error(ctx, "Object module ends before THEEND: the file is cut short.");
        loader.finish_cut_module();
    }
}

} // namespace

void run_pass2(context& ctx) {
    ctx.pass2 = std::make_unique<pass2_state>();
    pass2_state& st = p2(ctx);
    st.cur_hunk = ROOT_CODE_HUNK;
    for (const journal_record& r : ctx.journal) {
        switch (r.kind) {
        case journal_kind::FILE:
            st.file.close();
            ctx.diag.cur_file = r.name;
            clear_context_module(ctx);
            if (!st.file.open(r.name)) fatal(ctx, "Couldn't open <%s> in pass 2!", r.name.c_str());
            status(ctx, " %s", r.name.c_str());
            break;
        case journal_kind::MODULE: load_module(ctx, ctx.modules[r.module]); break;
        case journal_kind::HUNK: st.cur_hunk = r.number; break;
        case journal_kind::OVERLAY: break;
        }
    }
    st.file.close();
    ctx.diag.cur_file.clear();
    dbg_finish(ctx);
    status(ctx, " pass2 cleanup");
}

} // namespace romlink
