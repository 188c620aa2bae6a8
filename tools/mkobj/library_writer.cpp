/*
 * Builds a library file from block and module members. read_members groups the statements: block
 * and module each open a new member, and later statements go to the last member, while tail
 * statements are taken anywhere. build_library encodes every module first to learn each member's
 * byte offset. It then encodes the blocks, whose entries and next links need those offsets in
 * 4-byte units. Members are concatenated in their written order and the tail is applied last.
 */
#include "tools/mkobj/library_writer.h"

#include <map>
#include <optional>

#include "host/bytes.h"
#include "lib/library.h"
#include "tools/mkobj/file_tail.h"
#include "tools/mkobj/module_writer.h"

namespace fixture {

namespace {

// An entry names its module either by a label, which is resolved later to that module's offset, or
// by a direct @N offset.
struct entry_desc {
    int line = 0;
    std::string label;   // empty for an @N entry
    uint16_t offset = 0; // @N
    std::string symbol;
};

struct block_desc {
    int line = 0;
    uint16_t magic = lib::LIBRARY_MAGIC;
    std::optional<uint16_t> next;
    std::vector<entry_desc> entries;
};

struct member_desc {
    bool is_block = true;
    block_desc block;
    module_desc module;
    std::vector<std::string> labels;
    // build_library fills this in before any block is encoded.
    uint64_t offset = 0; // byte offset in the file, once laid out
};

entry_desc parse_entry(const statement& s) {
    token_reader r(s, 1);
    entry_desc e;
    e.line = s.line;
    const token& label = r.take("entry label");
    // A bare "@" (size 1) or a quoted "@5" is read as a label, not as an offset.
    if (!label.quoted && label.text.size() > 1 && label.text[0] == '@') {
        int64_t v = 0;
        if (!parse_number(label.text.substr(1), 0, 0xFFFF, v))
            r.fail("entry @N needs N in 0..65535, not '" + label.text + "'");
        e.offset = uint16_t(v);
    } else {
        e.label = label.text;
        // An empty label can only come from a quoted empty token. It is refused because
        // label_offset would otherwise read it as an @N entry.
        if (e.label.empty()) r.fail("entry needs a module label");
    }
    e.symbol = r.name("entry symbol");
    r.expect_end();
    return e;
}

// Statements that belong to the current directory block.
bool block_statement(const statement& s, block_desc& b) {
    const std::string& word = s.tokens[0].text;
    token_reader r(s, 1);
    if (word == "entry") {
        // Returns early because parse_entry already checks for the end of the statement.
        b.entries.push_back(parse_entry(s));
        return true;
    }
    if (word == "next") {
        b.next = uint16_t(r.number("next", 0, 0xFFFF));
    } else if (word == "magic") {
        b.magic = uint16_t(r.number("magic", 0, 0xFFFF));
    } else {
        return false;
    }
    r.expect_end();
    return true;
}

std::vector<member_desc> read_members(const std::vector<statement>& statements, file_tail& tail) {
    std::vector<member_desc> members;
    for (const statement& s : statements) {
        const token& first = s.tokens[0];
        // A quoted first token gets an empty word so it never matches a keyword. It can still be a
        // tail statement, or it is reported by its text.
        const std::string word = first.quoted ? std::string() : first.text;
        if (word == "block") {
            token_reader(s, 1).expect_end();
            member_desc m;
            m.block.line = s.line;
            members.push_back(std::move(m));
        } else if (word == "module") {
            member_desc m;
            m.is_block = false;
            m.module = begin_module(s);
            m.labels.push_back(m.module.name);
            members.push_back(std::move(m));
        } else if (tail_statement(s, tail)) {
        } else if (members.empty()) {
            fail(s.line, "'" + first.text + "' before the first block or module");
        } else if (word == "label" && !members.back().is_block) {
            token_reader r(s, 1);
            members.back().labels.push_back(r.name("label"));
            r.expect_end();
        } else if (members.back().is_block ? !block_statement(s, members.back().block)
                                           : !module_statement(s, members.back().module)) {
            fail(s.line, "unknown statement '" + first.text + "' in a " +
                             (members.back().is_block ? "directory block" : "library module"));
        }
    }
    return members;
}

uint16_t label_offset(const entry_desc& e, const std::vector<member_desc>& members) {
    if (e.label.empty()) return e.offset;
    const member_desc* found = nullptr;
    for (const member_desc& m : members)
        for (const std::string& l : m.labels)
            if (!m.is_block && l == e.label) {
                // The same module matching twice (for example, a label equal to its name) is
                // allowed; only two different modules fail.
                if (found && found != &m)
                    fail(e.line, "label '" + e.label + "' names two modules (give one a label)");
                found = &m;
            }
    if (!found) fail(e.line, "no module has the label '" + e.label + "'");
    // Offsets are stored in 4-byte units, so a module at byte 4096 is written as 1024.
    if (found->offset / 4 > 0xFFFF)
        fail(e.line, "module '" + e.label + "' lies beyond offset unit 0xFFFF");
    return uint16_t(found->offset / 4);
}

std::vector<uint8_t> encode_block(const member_desc& m, const std::vector<member_desc>& members,
                                  size_t index) {
    const block_desc& b = m.block;
    std::vector<uint8_t> out;
    host::append_le16(out, b.magic);
    uint64_t next = 0;
    // The computed link is the offset of the first block after this one, or 0 when no later block
    // exists.
    for (size_t i = index + 1; i < members.size() && !next; ++i)
        if (members[i].is_block) next = members[i].offset / 4;
    if (next > 0xFFFF) fail(b.line, "the next block lies beyond offset unit 0xFFFF");
    // An explicit next replaces the computed link.
    host::append_le16(out, b.next.value_or(uint16_t(next)));
    for (const entry_desc& e : b.entries) {
        host::append_le16(out, label_offset(e, members));
        out.insert(out.end(), e.symbol.begin(), e.symbol.end());
        out.push_back(0);
        // Checked after each entry so the error names the line of the entry that overflows.
        if (out.size() > lib::DIRECTORY_BLOCK_SIZE)
            fail(e.line, "the entries overflow the 2048-byte directory block");
    }
    // Pads the block with zeros to its full fixed size.
    out.resize(lib::DIRECTORY_BLOCK_SIZE, 0);
    return out;
}

} // namespace

std::vector<uint8_t> build_library(const std::vector<statement>& statements) {
    file_tail tail;
    std::vector<member_desc> members = read_members(statements, tail);

    // Modules are encoded first: their lengths give every member's offset.
    std::vector<std::vector<uint8_t>> module_bytes(members.size());
    uint64_t offset = 0;
    // Each member starts where the previous one ended: a block takes the fixed block size and a
    // module takes its encoded length.
    for (size_t i = 0; i < members.size(); ++i) {
        members[i].offset = offset;
        if (!members[i].is_block) module_bytes[i] = encode_module(members[i].module);
        offset += members[i].is_block ? lib::DIRECTORY_BLOCK_SIZE : module_bytes[i].size();
    }
    std::vector<uint8_t> file;
    for (size_t i = 0; i < members.size(); ++i) {
        std::vector<uint8_t> bytes =
            members[i].is_block ? encode_block(members[i], members, i) : module_bytes[i];
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    apply_tail(tail, file);
    return file;
}

} // namespace fixture
