// An object file: one or more modules back to back.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkobj/tokens.h"

namespace fixture {

// `statements` starts with the first `module` statement.
std::vector<uint8_t> build_object_file(const std::vector<statement>& statements);

} // namespace fixture
