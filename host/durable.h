// Making a finished file survive a crash of the whole system: its bytes, and the directory
// entry that a rename gave it, are forced to the disk before a program relies on them.
#pragma once

#include <string>

namespace host {

// Forces the contents of the (closed) file at `path` to the disk.
bool sync_file(const std::string& path);

// Forces the directory that holds `path` to the disk, so that a rename into it is kept.
bool sync_directory_of(const std::string& path);

} // namespace host
