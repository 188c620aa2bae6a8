// The one way a generator run ends early: the message is printed and the run ends with
// status 1. It never leaves the generator's run function.
#pragma once

#include <string>

namespace rom {

struct run_error {
    std::string message;
};

} // namespace rom
