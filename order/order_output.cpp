/*
 * Sends the order's lines to a stream, or to a file once create succeeds. A plain or absent target
 * is written under a temporary name, and finish renames it into place or removes it on failure.
 */
#include "order/order_output.h"

#include "host/paths.h"

namespace order {

// Still open here means finish never ran, so the partial temporary is removed.
order_output::~order_output() {
    if (file_.is_open()) {
        file_.close();
        if (!temp_path_.empty()) host::remove_file(temp_path_);
    }
}

bool order_output::create(const std::string& path) {
    path_ = path;
    // An existing target that is not a regular file is written directly.
    bool replace = !host::file_exists(path) || host::is_regular_file(path);
    temp_path_ = replace ? host::passing_name(path) : "";
    return file_.create(replace ? temp_path_ : path);
}

void order_output::write_line(const std::string& file_name) {
    if (file_.is_open()) {
        file_.write(file_name.data(), file_name.size());
        file_.put('\n');
    } else {
        out_->write(file_name.data(), static_cast<std::streamsize>(file_name.size()));
        out_->put('\n');
    }
}

bool order_output::finish() {
    if (!file_.is_open()) {
        out_->flush();
        return true;
    }
    bool ok = file_.close();
    if (temp_path_.empty()) return ok;
    if (ok && host::rename_file(temp_path_, path_)) return true;
    host::remove_file(temp_path_);
    return false;
}

} // namespace order
