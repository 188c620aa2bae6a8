#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fuzzing {

namespace {

[[noreturn]] void give_up(const char* what) {
    std::perror(what);
    std::abort();
}

// The folder lives as long as the process; it is removed at exit. The name is never
// destroyed, so the exit handler can still use it.
const std::string& private_folder() {
    static const std::string* path = [] {
        std::string tmpl = (fs::temp_directory_path() / "rom68-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) give_up("mkdtemp");
        // The linker would otherwise look for its inputs in the user's library folders.
        unsetenv("CLIB68");
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(private_folder(), ec);
        });
        return new std::string(tmpl);
    }();
    return *path;
}

} // namespace

uint8_t input_reader::control() {
    return pos_ < size_ ? data_[pos_++] : 0;
}

bytes input_reader::part() {
    size_t len = control();
    len |= size_t(control()) << 8;
    len = std::min(len, size_ - pos_);
    bytes b(data_ + pos_, data_ + pos_ + len);
    pos_ += len;
    return b;
}

bytes input_reader::rest() {
    bytes b(data_ + pos_, data_ + size_);
    pos_ = size_;
    return b;
}

session::session() {
    const std::string& folder = private_folder();
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) give_up("getcwd");
    old_cwd_ = cwd;
    std::free(cwd);
    if (chdir(folder.c_str()) != 0) give_up("chdir");
}

session::~session() {
    if (chdir(old_cwd_.c_str()) != 0) give_up("chdir");
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(private_folder(), ec))
        fs::remove_all(e.path(), ec);
}

void session::write(const std::string& name, const bytes& data) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!f) give_up(name.c_str());
}

void session::write(const std::string& name, const std::string& text) {
    write(name, bytes(text.begin(), text.end()));
}

bytes session::read(const std::string& name) const {
    std::ifstream f(name, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool session::exists(const std::string& name) const {
    std::error_code ec;
    return fs::exists(fs::symlink_status(name, ec));
}

void violation(const std::string& what) {
    std::cerr << "==fuzz== file check failed: " << what << "\n";
    std::abort();
}

int session::run(host::program_fn fn, const std::vector<std::string>& args) {
    out_.str("");
    out_.clear();
    err_.str("");
    err_.clear();
    host::console con{out_, err_, false};
    int status = fn(args, con);
    // ROM68_FUZZ_SHOW=1 shows each run, to see what a reproducer does.
    static const bool show = std::getenv("ROM68_FUZZ_SHOW") != nullptr;
    if (show) {
        std::cerr << "---- run:";
        for (const std::string& a : args)
            std::cerr << ' ' << a;
        std::cerr << "\n"
                  << out_.str() << "---- error output:\n"
                  << err_.str() << "---- status " << status << "\n";
    }
    return status;
}

} // namespace fuzzing
