// Fixtures from text: turns a readable description of an object file, a library or an output
// image into its exact bytes (the format is described in tools/mkobj/README.md).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

// Builds the bytes described by `text` into `out`. On a fault in the description returns
// false and sets `error` to "line N: what is wrong"; `out` is then left empty.
bool build(const std::string& text, std::vector<uint8_t>& out, std::string& error);

// As build, but throws std::runtime_error carrying the error text.
std::vector<uint8_t> build_or_throw(const std::string& text);

} // namespace fixture
