// The command-line grammar of the two bridges to ELF, one for both:
//
//   -o NAME   -o=NAME        an option with a value, given apart or joined by '='
//   --entry NAME   --entry=NAME
//   --pcrel   --magic=small  an option that is one word
//   FILE   -                 an operand: anything else ("-" alone included)
//
// Each program keeps its own table of options and its own messages; this reader only takes
// the arguments apart the same way for both.
#pragma once

#include <string>
#include <vector>

namespace elfkit {

// A command line that cannot be read; `what` is the message without the program's name.
struct usage_error {
    std::string what;
};

class arguments {
  public:
    explicit arguments(const std::vector<std::string>& args) : args_(args) {}

    bool done() const { return at_ >= args_.size(); }
    const std::string& current() const { return args_[at_]; }
    void next() { ++at_; }

    // Whether the current argument is the one-word option `word`.
    bool is(const std::string& word) const { return current() == word; }
    // Whether the current argument is option `name` with a value, which goes to `value` (the
    // next argument is consumed when given apart); a usage_error when the value is missing.
    bool value_of(const std::string& name, std::string& value) {
        const std::string& a = current();
        if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 &&
            a[name.size()] == '=') {
            value = a.substr(name.size() + 1);
            return true;
        }
        if (a != name) return false;
        if (at_ + 1 >= args_.size()) throw usage_error{"option " + name + " needs a value"};
        value = args_[++at_];
        return true;
    }
    // Whether the current argument is an option (one this program does not know, once its
    // own have been tried).
    bool is_option() const { return current().size() > 1 && current()[0] == '-'; }

  private:
    const std::vector<std::string>& args_;
    size_t at_ = 0;
};

} // namespace elfkit
