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

bool append_debug_item(dump_context& ctx, objfmt::item_kind kind, std::string& line) {
    using objfmt::item_kind;
    objfmt::debug_item d;
    if (read_debug_item(ctx.in, kind, d, dump_rules()) != objfmt::condition::OK) return false;
    const char* name = d.name.c_str();
    switch (kind) {
    case item_kind::DBG_BLOCK:
        if (d.number == 0xFFFF)
            line += "Start of file scope symbols";
        else if (d.number < ctx.symbols.locals.size())
            line +=
                host::format("Block start, ends @ %04x", ctx.symbols.locals[d.number].value_low);
        else
            line += "Block start, ends @ ????";
        return true;
    case item_kind::DBG_AUTO:
    case item_kind::DBG_ARG:
        line += host::format("%s var %s @%d", kind == item_kind::DBG_AUTO ? "Auto" : "Arg", name,
                             d.frame_offset);
        break;
    case item_kind::DBG_REG:
    case item_kind::DBG_ARG_REG:
        line += host::format("%s var %s (%s)", kind == item_kind::DBG_REG ? "Reg" : "Arg reg", name,
                             register_text(d.reg).c_str());
        break;
    case item_kind::DBG_STATIC: line += host::format("Static var %s $%d", name, d.number); break;
    case item_kind::DBG_FILE_STATIC:
        line +=
            host::format("File static var %s #%d %s", name, d.number, ctx.global_name(d.number));
        break;
    case item_kind::DBG_GLOBAL:
        line += host::format("Global var #%d, %s", d.number, ctx.global_name(d.number));
        break;
    case item_kind::DBG_TYPEDEF: line += host::format("Typedef %s", name); break;
    case item_kind::DBG_STRUCT_TAG: {
        unsigned tag = ctx.tags.enter(d.name);
        line += host::format("Struct #%u  '%s'", tag, name);
        return true;
    }
    case item_kind::DBG_STRUCT_DEF: append_struct_def(ctx, d, line); return true;
    case item_kind::DBG_SOURCE_FILE:
        line += host::format(
            "Source file: %s  date: %ld", name,
            static_cast<long>(static_cast<int32_t>((uint32_t(d.date_high) << 16) | d.date_low)));
        return true;
    case item_kind::DBG_SOURCE_LINE: line += host::format("source line #%d", d.number); return true;
    // Not debug items: the item dump shows them itself.
    case item_kind::THEEND:
    case item_kind::UNASSIGNED_LOW:
    case item_kind::ABSDATA:
    case item_kind::EXPR:
    case item_kind::SMLINT:
    case item_kind::SMLNEG:
    case item_kind::MEDINT:
    case item_kind::LCLSYM:
    case item_kind::GBLSYM:
    case item_kind::SPACE:
    case item_kind::USECOMN:
    case item_kind::CODEREF:
    case item_kind::DATAREF:
    case item_kind::BSSREF:
    case item_kind::SEGREL:
    case item_kind::UNASSIGNED_CLASS:
    case item_kind::DATASEG:
    case item_kind::BEXPR:
    case item_kind::BREL:
    case item_kind::LRGINT:
    case item_kind::USECODE:
    case item_kind::USEDATA:
    case item_kind::STARTAD:
    case item_kind::LRGCODE:
    case item_kind::LRGDATA:
    case item_kind::INTJSR:
    case item_kind::WREL:
    case item_kind::LRGBSS:
    case item_kind::HUGINT:
    case item_kind::LEXPR:
    case item_kind::CODESEG:
    case item_kind::NLINE: return true;
    }
    append_type(ctx, d.type, line);
    return true;
}

} // namespace dump
