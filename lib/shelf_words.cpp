#include "lib/shelf_words.h"

namespace lib::shelf {

namespace {
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool kind_matches(const std::string& w, word_kind kind) {
    bool option = !w.empty() && w[0] == '-';
    return kind == word_kind::ANY || option == (kind == word_kind::OPTION);
}
} // namespace

std::optional<std::string> word_source::next_word(word_kind kind) {
    for (;;) {
        bool from_list = false;
        std::optional<std::string> w = take_word(from_list);
        if (!w) return std::nullopt;
        if (*w == "**DIR**") continue;
        if (!kind_matches(*w, kind)) {
            kept_ = std::move(w);
            kept_from_list_ = from_list;
            return std::nullopt;
        }
        return w;
    }
}

std::vector<std::string> word_source::command_line_words_ahead() const {
    std::vector<std::string> words;
    if (kept_ && !kept_from_list_) words.push_back(*kept_);
    words.insert(words.end(), args_.begin() + static_cast<std::ptrdiff_t>(next_arg_), args_.end());
    return words;
}

bool word_source::open_list(const std::string& path) {
    list_.close();
    list_ = host::text_reader{};
    piece_.clear();
    cursor_ = 0;
    piece_loaded_ = false;
    return list_.open(path);
}

std::optional<std::string> word_source::take_word(bool& from_list) {
    if (kept_) {
        from_list = kept_from_list_;
        std::optional<std::string> w = std::move(kept_);
        kept_.reset();
        return w;
    }
    if (list_.is_open()) {
        if (std::optional<std::string> w = next_list_word()) {
            from_list = true;
            return w;
        }
    }
    if (next_arg_ < args_.size()) return args_[next_arg_++];
    return std::nullopt;
}

// One line, or a piece of a longer one: up to 254 characters, up to and including a newline.
bool word_source::load_piece() {
    piece_.clear();
    cursor_ = 0;
    while (piece_.size() < PIECE_LIMIT) {
        int c = list_.get();
        if (c < 0) break;
        piece_.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    piece_loaded_ = !piece_.empty();
    return piece_loaded_;
}

std::optional<std::string> word_source::next_list_word() {
    for (;;) {
        if (!piece_loaded_ && !load_piece()) {
            list_.close();
            return std::nullopt;
        }
        while (cursor_ < piece_.size() && is_space(piece_[cursor_]))
            ++cursor_;
        if (cursor_ == piece_.size()) {
            piece_loaded_ = false;
            continue;
        }
        size_t start = cursor_;
        while (cursor_ < piece_.size() && !is_space(piece_[cursor_]))
            ++cursor_;
        std::string w = piece_.substr(start, cursor_ - start);
        if (cursor_ == piece_.size()) piece_loaded_ = false;
        return w;
    }
}

} // namespace lib::shelf
