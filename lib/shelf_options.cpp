#include "lib/shelf_options.h"

#include <cctype>
#include <ostream>

#include "host/print.h"
#include "lib/shelf_files.h"

namespace lib::shelf {

namespace {

char upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// a, d, i, m, r and u choose the operation; only the first of them on a command line counts.
bool is_operation_letter(char c) {
    switch (upper(c)) {
    case 'A':
    case 'D':
    case 'I':
    case 'M':
    case 'R':
    case 'U': return true;
    default: return false;
    }
}

bool is_move_position(char c) {
    return upper(c) == 'A' || upper(c) == 'B' || upper(c) == 'I';
}

void set_library_name(context& cx, const std::string& name) {
    cx.library_name = library_file_name(name);
}

std::string need_target(context& cx, const char* message) {
    std::optional<std::string> w = cx.words.next_word(word_kind::PLAIN);
    if (!w) fatal(cx, "%s", message);
    return *w;
}

// After a, i, b (or m's position letter): '+' places at the end or the beginning; otherwise
// the next plain word is the target.
void take_position(context& cx, const std::string& word, size_t& at, bool after) {
    if (at < word.size() && word[at] == '+') {
        ++at;
        (after ? cx.flags.pos_end : cx.flags.pos_beginning) = true;
        return;
    }
    if (after) cx.flags.pos_after = true;
    cx.target = need_target(cx, "Bad target for operation\n");
}

// A repeated operation letter is ignored with everything it would take: its '+' or
// position letter and its target word.
void skip_repeated_operation(context& cx, char letter, const std::string& word, size_t& at) {
    char c = upper(letter);
    if (c == 'M') {
        if (at >= word.size() || !is_move_position(word[at])) return;
        ++at;
        c = 'A';
    }
    if (c == 'A' || c == 'I') {
        if (at < word.size() && word[at] == '+')
            ++at;
        else
            cx.words.next_word(word_kind::PLAIN);
    } else if (c == 'R') {
        cx.words.next_word(word_kind::PLAIN);
    }
}

void apply_letter(context& cx, char letter, const std::string& word, size_t& at) {
    edit_flags& f = cx.flags;
    switch (upper(letter)) {
    case 'A':
        f.op_insert = true;
        take_position(cx, word, at, true);
        break;
    case 'I':
    case 'B':
        f.op_insert = true;
        take_position(cx, word, at, false);
        break;
    case 'M': {
        f.op_move = true;
        if (at >= word.size() || !is_move_position(word[at]))
            fatal(cx, "Bad position option for move: %s\n", word.substr(at).c_str());
        bool after = upper(word[at++]) == 'A';
        take_position(cx, word, at, after);
        break;
    }
    case 'R':
        f.op_insert = f.op_replace = true;
        cx.target = need_target(cx, "No module to replace.\n");
        break;
    case 'D': f.op_delete = true; break;
    case 'U': f.op_unique = true; break;
    case 'X': f.op_extract = true; break;
    case 'T': f.op_table = true; break;
    case 'E': cx.object_extension = word_for_option(cx, letter, word_kind::ANY); break;
    case 'F': open_list_file(cx, word_for_option(cx, letter, word_kind::PLAIN)); break;
    case 'O': set_library_name(cx, word_for_option(cx, letter, word_kind::ANY)); break;
    case 'S':
        if (cx.banner == banner_state::DUE) cx.banner = banner_state::SUPPRESSED;
        break;
    case 'V': f.opt_verbose = true; break;
    case 'H': print_help(cx); // does not return
    default: host::print(cx.con.err, "unknown option: %c\n", letter); print_help(cx);
    }
}

void apply_option_word(context& cx, const std::string& word) {
    size_t at = 1;
    while (at < word.size()) {
        char letter = word[at++];
        if (is_operation_letter(letter)) {
            if (cx.operation_seen) {
                host::print(cx.con.err, "warning: duplicate operation, '%c', ignored\n", letter);
                skip_repeated_operation(cx, letter, word, at);
                continue;
            }
            cx.operation_seen = true;
        }
        apply_letter(cx, letter, word, at);
    }
}

} // namespace

void read_options(context& cx) {
    if (std::optional<std::string> name = cx.words.next_word(word_kind::PLAIN))
        set_library_name(cx, *name);
    while (std::optional<std::string> word = cx.words.next_word(word_kind::OPTION))
        apply_option_word(cx, *word);
}

std::string help_text(bool every_option) {
    std::string text = "shelf provides the following functions:\n"
                       "append/insert:          -<a/i>[+] [target] module...\n"
                       "move module:            -m<a/b>[+] [target] module...\n"
                       "replace target:         -r target module...\n"
                       "delete target(s):       -d target...\n"
                       "ensure uniqueness:      -u\n"
                       "extract modules:        -x [module...]\n"
                       "table listing:          -t\n"
                       "specify obj extension:  -e\n";
    if (every_option)
        text += "read words from file:   -f listfile\n"
                "name the library:       -o library\n"
                "no banner:              -s\n"
                "tell each step:         -v\n"
                "this help:              -h\n";
    text += "\nUsage: shelf libraryname -[key][position] [target] [module...]\n"
            "\tSee also: topo\n";
    return text;
}

void print_help(context& cx) {
    std::ostream& out = cx.con.out;
    if (cx.banner != banner_state::PRINTED) host::print(out, "%s", BANNER);
    cx.banner = banner_state::PRINTED;
    out << help_text(false);
    throw run_stop{1};
}

void open_list_file(context& cx, const std::string& name) {
    note_input(cx, name);
    if (!cx.words.open_list(name)) fatal(cx, "Can't open -F file: %s\n", name.c_str());
    verbose(cx, "Reading -F file: %s\n", name.c_str());
}

std::string word_for_option(context& cx, char letter, word_kind kind) {
    std::optional<std::string> w = cx.words.next_word(kind);
    if (!w) fatal(cx, "Option -%c needs a name after it\n", letter);
    return *w;
}

} // namespace lib::shelf
