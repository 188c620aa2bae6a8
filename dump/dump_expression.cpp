// Expressions are shown in prefix order, each operand on a line of its own 4 columns further
// in than its parent:
//
//   Code (0031) (0002): Expr SUB
//                        LRGCODE: 0010
//                        Expr NEG
//                            SMLINT: 3
#include "dump/dump_text.h"

#include <algorithm>

#include "host/print.h"

namespace dump {

namespace {

// Indentation stops growing at this depth, so that a hostile chain of nested operators gives
// output linear in its size rather than quadratic.
constexpr size_t MAX_SHOWN_DEPTH = 64;

void append_node(const dump_context& ctx, const objfmt::expr_node& n, std::string& line) {
    using objfmt::item_kind;
    using objfmt::node_kind;
    const char* name = objfmt::item_name(n.code);
    switch (n.kind) {
    case node_kind::OPERATOR: line += host::format("Expr %s", objfmt::operator_name(n.op)); return;
    case node_kind::LONG_CONTEXT: line += "LEXPR"; return;
    case node_kind::BAD:
        if (n.segrel)
            line += host::format("SEGREL (%s, %d) ", (n.number & 0x80) ? "dst" : "src",
                                 n.number & 0x7F);
        else if (n.has_word)
            line += host::format("%s: %04x", name, n.word);
        else if (n.item == item_kind::DATASEG || n.item == item_kind::CODESEG)
            line += name;
        else
            line += host::format("Invalid operator in evaluate %x", n.code);
        return;
    case node_kind::LEAF: break;
    }
    switch (n.item) {
    case item_kind::SMLINT:
    case item_kind::SMLNEG:
    case item_kind::MEDINT:
    case item_kind::LRGINT: line += host::format("%s: %d", name, n.value); return;
    case item_kind::LCLSYM: line += host::format("LCLSYM .%d", n.number); return;
    case item_kind::GBLSYM:
        line += host::format("GBLSYM %d, %s", n.number, ctx.global_name(n.number));
        return;
    case item_kind::CODEREF:
    case item_kind::DATAREF:
    case item_kind::BSSREF: line += host::format("%s: %04x", name, n.number); return;
    case item_kind::LRGCODE:
    case item_kind::LRGDATA:
    case item_kind::LRGBSS:
        line += host::format("%s: %04x", name, static_cast<unsigned>(n.value & 0xFFFF));
        return;
    case item_kind::HUGINT:
        line += host::format("HUGINT: %04x %04x", (uint32_t(n.value) >> 16) & 0xFFFF,
                             uint32_t(n.value) & 0xFFFF);
        return;
    // Not leaves: operators, long context and bad bytes are shown above.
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
    case item_kind::NLINE: return;
    }
}

} // namespace

bool append_expression(dump_context& ctx, std::string& line) {
    objfmt::expression e;
    if (objfmt::read_expression(ctx.in, e, objfmt::expression_mode::DUMP) ==
        objfmt::condition::END_OF_FILE)
        return false;
    for (const objfmt::expr_node& n : e.nodes) {
        if (n.depth != 0) {
            line += '\n';
            line.append(13 + 4 * std::min<size_t>(n.depth, MAX_SHOWN_DEPTH), ' ');
        }
        append_node(ctx, n, line);
    }
    return true;
}

} // namespace dump
