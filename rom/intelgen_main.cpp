#include "host/console.h"
#include "rom/programs.h"

int main(int argc, char** argv) {
    return host::run_main(argc, argv, rom::run_intelgen);
}
