// An output image: a 28- or 36-byte big-endian header and the payload bytes after it.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkobj/tokens.h"

namespace fixture {

// `statements` are the statements after `image`.
std::vector<uint8_t> build_image(const std::vector<statement>& statements);

} // namespace fixture
