#include "host/console.h"

#include <iostream>
#include <unistd.h>

namespace host {

int run_main(int argc, char** argv, program_fn fn) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    console con{std::cout, std::cerr, isatty(STDOUT_FILENO) == 1};
    int status = fn(args, con);
    std::cout.flush();
    std::cerr.flush();
    return status;
}

} // namespace host
