// Helpers shared by the tests: a scratch folder per test, whole-file reads and writes, and
// running a program's logic in-process with its console captured.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/files.h"

namespace testing_support {

using bytes = std::vector<uint8_t>;

// A fresh empty folder under the system's temporary folder, removed with everything in it
// when the object goes away. While it lives, the process works inside it (chdir), so
// programs given plain file names read and write there.
class scratch_dir {
  public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
    std::string old_cwd_;
};

void write_file(const std::string& path, const bytes& data);
void write_text(const std::string& path, const std::string& text);
bytes read_file(const std::string& path);
std::string read_text(const std::string& path);
bool exists(const std::string& path);
std::vector<std::string> list_dir(const std::string& dir); // sorted names

// Every file of the current folder with its bytes, to show that a failed run changed nothing.
using folder = std::map<std::string, bytes>;
folder snapshot();

// "write", "close", "create" or "rename", for failure messages of fault-injection tests.
const char* fault_name(host::faults::op kind);

struct run_result {
    int status = 0;
    std::string out;
    std::string err;
};

// Runs a program function in-process; `terminal` pretends standard output is a console.
run_result run(host::program_fn fn, const std::vector<std::string>& args, bool terminal = false);

// Path of a built program in build/bin (from the ROM68_BIN environment variable).
std::string program_path(const std::string& name);
// Runs a shell command, capturing standard output; returns the exit status.
int run_command(const std::string& command, std::string* out = nullptr);

} // namespace testing_support
