/*
 * Implements the shared test helpers. scratch_dir makes a unique folder with mkdtemp and moves the
 * process into it; its destructor moves back and deletes the folder, so write_file, read_file,
 * list_dir and snapshot, which take relative names, act inside it. run calls a program function
 * in-process over two string streams and returns its status with both texts. run_command instead
 * starts a built program through the shell, found by program_path.
 */
#include "tests/support/test_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testing_support {

scratch_dir::scratch_dir() {
    std::string tmpl = (fs::temp_directory_path() / "rom68-test-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs the writable buffer that
    // data() gives.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    old_cwd_ = fs::current_path().string();
    fs::current_path(path_);
}

scratch_dir::~scratch_dir() {
    // The error_code overloads keep the destructor from throwing. The working folder is restored
    // first so the process is not left inside the folder being removed.
    std::error_code ec;
    fs::current_path(old_cwd_, ec);
    fs::remove_all(path_, ec);
}

void write_file(const std::string& path, const bytes& data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // A failed write is a non-fatal test failure, so the test goes on.
    if (!f) ADD_FAILURE() << "cannot write " << path;
}

void write_text(const std::string& path, const std::string& text) {
    write_file(path, bytes(text.begin(), text.end()));
}

bytes read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // A file that cannot be opened reads as an empty vector.
    return bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string read_text(const std::string& path) {
    bytes b = read_file(path);
    return std::string(b.begin(), b.end());
}

bool exists(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling symbolic link counts as existing.
    return fs::exists(fs::symlink_status(path, ec));
}

std::vector<std::string> list_dir(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

folder snapshot() {
    folder f;
    for (const std::string& name : list_dir("."))
        f[name] = read_file(name);
    return f;
}

const char* fault_name(host::faults::op kind) {
    switch (kind) {
    case host::faults::op::write: return "write";
    case host::faults::op::close: return "close";
    case host::faults::op::create: return "create";
    case host::faults::op::rename: return "rename";
    }
    return "?";
}

run_result run(host::program_fn fn, const std::vector<std::string>& args, bool terminal) {
    std::ostringstream out, err;
    host::console con{out, err, terminal};
    run_result r;
    r.status = fn(args, con);
    r.out = out.str();
    r.err = err.str();
    return r;
}

std::string program_path(const std::string& name) {
    const char* bin = std::getenv("ROM68_BIN");
    return std::string(bin ? bin : "bin") + "/" + name;
}

int run_command(const std::string& command, std::string* out) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    int status = pclose(p);
    if (out) *out = text;
    // A child ended by a signal gives -1, the same as a failed popen.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testing_support
