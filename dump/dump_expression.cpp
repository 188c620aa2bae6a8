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
        else if (n.code == objfmt::DATASEG || n.code == objfmt::CODESEG)
            line += name;
        else
            line += host::format("Invalid operator in evaluate %x", n.code);
        return;
    case node_kind::LEAF: break;
    }
    switch (n.code >> 4) {
    case objfmt::CLASS_SMLINT:
    case objfmt::CLASS_SMLNEG:
    case objfmt::CLASS_MEDINT: line += host::format("%s: %d", name, n.value); return;
    case objfmt::CLASS_LCLSYM: line += host::format("LCLSYM .%d", n.number); return;
    case objfmt::CLASS_GBLSYM:
        line += host::format("GBLSYM %d, %s", n.number, ctx.global_name(n.number));
        return;
    case objfmt::CLASS_CODEREF:
    case objfmt::CLASS_DATAREF:
    case objfmt::CLASS_BSSREF: line += host::format("%s: %04x", name, n.number); return;
    default: break;
    }
    if (n.code == objfmt::LRGINT)
        line += host::format("LRGINT: %d", n.value);
    else if (n.code == objfmt::HUGINT)
        line += host::format("HUGINT: %04x %04x", (uint32_t(n.value) >> 16) & 0xFFFF,
                             uint32_t(n.value) & 0xFFFF);
    else // LRGCODE, LRGDATA, LRGBSS
        line += host::format("%s: %04x", name, n.number);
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
