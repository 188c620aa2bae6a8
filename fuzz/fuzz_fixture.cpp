// The fixture tool's reader on arbitrary description text: it must answer every text with
// bytes or with "line N: ..." and never throw, crash or hang.
#include <string>
#include <vector>

#include "tools/mkobj/fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> out;
    std::string error;
    fixture::build(text, out, error);
    return 0;
}
