// Where the librarian's words come from: the command line, or, while a list file is open,
// that file. List files are read as text in pieces of at most 254 characters; a word runs to
// the next white space or the end of its piece. The word "**DIR**" (what a table listing
// shows for a directory block) is never returned, so a saved listing can serve as a list.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "host/files.h"

namespace lib::shelf {

enum class word_kind { OPTION, PLAIN, ANY }; // OPTION: starts with '-'

class word_source {
  public:
    explicit word_source(const std::vector<std::string>& args) : args_(args) {}

    // The next word of the wanted kind. A word of the other kind is kept to be returned by
    // the next request, and none is returned.
    std::optional<std::string> next_word(word_kind kind);

    // Words now come from this file until its end; an open list file is dropped.
    bool open_list(const std::string& path);
    bool list_open() const { return list_.is_open(); }
    bool command_line_words_left() const {
        return (kept_ && !kept_from_list_) || next_arg_ < args_.size();
    }
    // The command-line words not read yet (a word kept for the next request among them).
    std::vector<std::string> command_line_words_ahead() const;

  private:
    std::optional<std::string> take_word(bool& from_list);
    std::optional<std::string> next_list_word();
    bool load_piece();

    static constexpr size_t PIECE_LIMIT = 254;

    const std::vector<std::string>& args_;
    size_t next_arg_ = 0;
    std::optional<std::string> kept_;
    bool kept_from_list_ = false;
    host::text_reader list_;
    std::string piece_;
    size_t cursor_ = 0;
    bool piece_loaded_ = false;
};

} // namespace lib::shelf
