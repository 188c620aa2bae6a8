// A library: directory blocks and modules laid one after the other, each on a multiple of 4
// bytes. Directory entries name their module by label and are resolved once every member's
// offset is known, so an entry may name a module written after it.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkobj/tokens.h"

namespace fixture {

// `statements` are the statements after `library`.
std::vector<uint8_t> build_library(const std::vector<statement>& statements);

} // namespace fixture
