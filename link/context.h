// The state of one link. Everything a run of romlink knows lives in one `context`, created
// by `romlink::run` and dropped when it returns, so that a process may link many times.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/console.h"
#include "host/files.h"
#include "imgfmt/image_layout.h"
#include "objfmt/obj_reader.h"
#include "rom/checksums.h"

namespace romlink {

constexpr uint16_t ABS_HUNK = 0x1FFF;          // the value is absolute
constexpr uint16_t SLOT_HUNK = 0x1FFE;         // a symbol that has a jump-table slot
constexpr uint16_t OVERLAY_SLOT_HUNK = 0x1FFD; // a symbol reached only through its slot
constexpr uint16_t HUNK_NUMBER_MASK = 0x1FFF;
constexpr uint16_t HUNK_WORD_ENTRY = 0x2000; // the pair refers to a symbol_entry

using imgfmt::DATA_HUNK;
using imgfmt::ROOT_CODE_HUNK;
using imgfmt::UDATA_HUNK;
constexpr int OVERLAY_COUNT = 100;

// symbol_entry flags
constexpr uint8_t SYM_FAR_HUNK = 0x01;
constexpr uint8_t SYM_FAR_RANGE = 0x02;
constexpr uint8_t SYM_OVERLAY = 0x04;
constexpr uint8_t SYM_SMALL_DATA = 0x08;
constexpr uint8_t SYM_ABS_REF = 0x10;
constexpr uint8_t SYM_FROM_LIBRARY = 0x20;
constexpr uint8_t SYM_CODE_DATA = 0x40; // data kept with the code: never given a slot
constexpr uint8_t SYM_NEEDS_SLOT = SYM_FAR_HUNK | SYM_FAR_RANGE;
// The slot bits, cleared for symbols never reached through the jump table (data, absolute).
constexpr uint8_t SYM_SLOT_FLAGS = SYM_FAR_HUNK | SYM_FAR_RANGE | SYM_OVERLAY;

struct name_record;
struct symbol_entry;

// The entries of an address-ordered list by value, so that a sorted insert finds its place
// without walking the list. It serves while the list is in value order; a value changed in
// place against that order retires it and inserts walk the list as before.
struct list_index {
    std::multimap<int32_t, symbol_entry*> by_value;
    bool valid = true;
};

struct symbol_entry {
    symbol_entry* next = nullptr;
    symbol_entry* prev = nullptr;
    int32_t value = 0;
    int32_t slot = 0;
    uint16_t hunk = 0;
    uint8_t kind = 0;
    uint8_t flags = 0;
    name_record* name = nullptr; // none for list sentinels
    uint16_t dbg_type = 0;       // filled by the debugger file writer
    uint16_t dbg_struct = 0;
    list_index* tail_of = nullptr; // on the tail of an indexed list: its index
    list_index* indexed_in = nullptr;
    std::multimap<int32_t, symbol_entry*>::iterator index_pos;
};

struct name_record {
    symbol_entry* entry = nullptr; // none for a plain name
    uint16_t number = 0;           // creation order, from 1
    uint8_t bucket = 0;            // symbol_hash of the text
    std::string text;
};

// A list between a head and a tail sentinel (entries without a name).
struct symbol_list {
    symbol_entry head, tail;
};

struct symbol_table {
    std::deque<name_record> names; // creation order; addresses stay put
    std::deque<symbol_entry> entries;
    // The newest record of each text, for lookups without walking a bucket chain.
    std::unordered_map<std::string_view, name_record*> by_text;
    std::deque<list_index> indexes; // of abs_list and of each hunk's list
    symbol_list abs_list, undef_list;
};

// A count of places that hold the address of `target` (pass 1), or of hunk `key` after the
// tallies are merged by target hunk.
struct ref_tally {
    symbol_entry* target = nullptr;
    uint16_t key = 0;
    uint16_t count = 0;
};

struct hunk {
    symbol_entry* org_sym = nullptr;
    symbol_entry* end_sym = nullptr;
    std::vector<ref_tally> pending_refs; // back() is the newest
    std::vector<ref_tally> ref_summary;  // back() is the head of the list
    int16_t segment = 0;
    uint16_t stab_count = 0;
    uint16_t htab_count = 0;
    int32_t stab_offset = 0;
    int32_t htab_offset = 0;
    int32_t file_end = 0;
    int32_t file_offset = 0;
    int32_t base = 0;
    int32_t size = 0;
    int32_t load_start = 0; // address of the hunk's first module byte; pass 2 aligns from it
};

// One row of a module's local or named table: a hunk word and a value or a symbol.
struct table_pair {
    uint16_t hunk_word = 0;
    int32_t value = 0;
    symbol_entry* entry = nullptr;
};

struct module_entry {
    int32_t header_offset = 0;
    bool align_code = false; // the +a setting pass 1 used for this module
    std::string origin;      // "file(module)", or the file alone for a module without a name
    uint64_t rom_bytes = 0;  // code and data bytes the module puts in the image
    std::vector<table_pair> locals;
    std::vector<table_pair> named;
};

enum class journal_kind : uint8_t { FILE = 1, MODULE = 2, OVERLAY = 5, HUNK = 6 };

struct journal_record {
    journal_kind kind;
    std::string name;  // FILE
    size_t module = 0; // MODULE: index into context::modules
    int number = 0;    // OVERLAY, HUNK
};

struct options {
    std::string first_input;
    std::string output_name;
    bool want_dbg = false;
    bool want_sym = false;
    bool verbose = false;
    bool trace_modules = false;
    bool no_override_warn = false;
    bool align_code = false;
    bool quiet = false;
    int32_t opt_base = 0;
    int32_t opt_code_base = 0;
    int32_t opt_data_base = 0;
    int32_t opt_udata_base = 0;
    int base_register = 5;
    bool given_base = false, given_code_base = false, given_data_base = false;
    bool given_udata_base = false, given_register = false;

    // ROM production (long options); zero or empty: not asked for.
    uint64_t chip_size = 0;             // --rom-size, or --chip-size
    uint32_t chip_count = 0;            // --chips (1 with --rom-size)
    std::string why_name;               // --why FILE
    std::vector<std::string> checksums; // --checksum SYMBOL=ALGORITHM, as given
    std::string checksum_range;         // --checksum-range START..END
    bool given_rom_size = false, given_chip_size = false, given_chips = false;
};

// One library module the link took, and why: the first symbol of the library's directory
// that was undefined when the module was loaded (--why).
struct library_pick {
    std::string library;
    size_t module = 0; // into context::modules
    std::string symbol;
};

struct diagnostics {
    host::console* con = nullptr;
    long error_count = 0;
    std::string status_buffer; // text of the last status line shown
    size_t shown_length = 0;   // length of the status text on the console
    std::string cur_file;      // prefix context
    char cur_module[8] = {};
};

// The current input file and its header buffer (pass 1 and pass 2).
struct input_state {
    host::in_file file;
    objfmt::module_header header;
    bool in_library = false;
};

// pass1_state::model_flags: the code and data models of the modules read so far.
constexpr unsigned MODEL_SHORT_CODE_REFS = 0x01;
constexpr unsigned MODEL_SMALL_DATA = 0x02;
constexpr unsigned MODEL_LARGE_DATA = 0x04;

struct pass1_state {
    int cur_hunk = 0;
    int cur_segment = 0;
    symbol_entry* start_symbol = nullptr;
    unsigned model_flags = 0;
    bool short_refs = false;
    bool small_data = false;
    uint32_t module_code_size = 0; // code_size of the module being read
};

struct layout_result {
    int32_t stub_size = 0;
    int32_t stub_offset = 0; // the start symbol's offset in the root code before the stub
    int32_t header_size = 28;
    int32_t output_size = 0;
    int32_t small_data_base = 0;
};

// One checksum the link stores in the ROM, as check_checksums resolved it.
struct checksum_slot {
    std::string symbol;
    std::optional<rom::checksum_kind> kind; // none: fixup32
    uint32_t target = 0;                    // fixup32's VALUE
    uint32_t address = 0;                   // ROM address of the slot
    unsigned width = 0;                     // bytes of the slot
};

struct image_state; // the output image writer (image.h)
struct pass2_state; // pass 2 (pass2.h)
struct dbg_state;   // the debugger symbol file (dbg_state.h)

struct context {
    explicit context(host::console& con);
    ~context();
    options opt;
    diagnostics diag;
    symbol_table symtab;
    std::deque<hunk> hunks;
    int overlay_table[OVERLAY_COUNT];
    std::vector<journal_record> journal;
    std::deque<module_entry> modules;
    std::vector<std::string> input_files; // every file pass 1 opened, for the output checks
    // The module whose reference first made each symbol undefined, and the library modules
    // that were loaded to define one (--why).
    std::unordered_map<const symbol_entry*, size_t> first_reference;
    std::vector<library_pick> library_picks;
    std::vector<checksum_slot> checksum_slots;
    uint32_t checksum_start = 0, checksum_end = 0; // the range in ROM addresses, end excluded
    input_state input;
    pass1_state pass1;
    layout_result layout;
    std::unique_ptr<image_state> image;
    std::unique_ptr<pass2_state> pass2;
    std::unique_ptr<dbg_state> dbg; // with -g, from the first module of pass 2
};

} // namespace romlink
