// Debug items in words, e.g.
//
//   Code (0040) (0012): Auto var count @-4  type: i
//   Code (0052) (0012): Struct #1  'point'  2 members  4 bytes
//                    member x @0  type: i
//                    field f @2  pos 0  wid 3  type: I
#include "dump/dump_text.h"

#include "host/print.h"

namespace dump {

namespace {

objfmt::debug_rules dump_rules() {
    objfmt::debug_rules r;
    r.names = {NAME_LIMIT, objfmt::name_end::NUL_OR_HIGH_BIT};
    r.type_limit = SIZE_MAX; // every byte of a type is shown
    return r;
}

void append_type(const dump_context& ctx, const objfmt::type_string& type, std::string& line) {
    line += "  type: ";
    line += type.bytes;
    if (type.has_tag) line += host::format("   #%d '%s'", type.tag, ctx.tags.name_of(type.tag));
}

std::string register_text(unsigned reg) {
    const char* name = objfmt::register_name(reg);
    return name ? name : host::format("r%u", reg);
}

void append_struct_def(const dump_context& ctx, const objfmt::debug_item& d, std::string& line) {
    line += host::format("Struct #%d  '%s'  %d members  %d bytes", d.number,
                         ctx.tags.name_of(d.number), d.member_count, d.size);
    for (const objfmt::struct_member& m : d.members) {
        line += '\n';
        line.append(17, ' ');
        line += host::format("%s %s @%d", m.member_kind == 2 ? "field" : "member", m.name.c_str(),
                             m.offset);
        if (m.member_kind == 2) line += host::format("  pos %d  wid %d", m.bit_pos, m.bit_width);
        append_type(ctx, m.type, line);
    }
}

} // namespace

bool append_debug_item(dump_context& ctx, uint8_t code, std::string& line) {
    using namespace objfmt;
    debug_item d;
    debug_rules rules = dump_rules();
    if (read_debug_item(ctx.in, code, d, rules) != condition::OK) return false;
    const char* name = d.name.c_str();
    switch (code) {
    case DBG_BLOCK:
        if (d.number == 0xFFFF)
            line += "Start of file scope symbols";
        else if (d.number < ctx.symbols.locals.size())
            line +=
                host::format("Block start, ends @ %04x", ctx.symbols.locals[d.number].value_low);
        else
            line += "Block start, ends @ ????";
        return true;
    case DBG_AUTO:
    case DBG_ARG:
        line +=
            host::format("%s var %s @%d", code == DBG_AUTO ? "Auto" : "Arg", name, d.frame_offset);
        break;
    case DBG_REG:
    case DBG_ARG_REG:
        line += host::format("%s var %s (%s)", code == DBG_REG ? "Reg" : "Arg reg", name,
                             register_text(d.reg).c_str());
        break;
    case DBG_STATIC: line += host::format("Static var %s $%d", name, d.number); break;
    case DBG_FILE_STATIC:
        line +=
            host::format("File static var %s #%d %s", name, d.number, ctx.global_name(d.number));
        break;
    case DBG_GLOBAL:
        line += host::format("Global var #%d, %s", d.number, ctx.global_name(d.number));
        break;
    case DBG_TYPEDEF: line += host::format("Typedef %s", name); break;
    case DBG_STRUCT_TAG: {
        unsigned tag = ctx.tags.enter(d.name);
        line += host::format("Struct #%u  '%s'", tag, name);
        return true;
    }
    case DBG_STRUCT_DEF: append_struct_def(ctx, d, line); return true;
    case DBG_SOURCE_FILE:
        line += host::format(
            "Source file: %s  date: %ld", name,
            static_cast<long>(static_cast<int32_t>((uint32_t(d.date_high) << 16) | d.date_low)));
        return true;
    case DBG_SOURCE_LINE: line += host::format("source line #%d", d.number); return true;
    default: return true;
    }
    append_type(ctx, d.type, line);
    return true;
}

} // namespace dump
