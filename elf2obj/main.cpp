#include "elf2obj/elf2obj.h"
#include "host/console.h"

int main(int argc, char** argv) {
    return host::run_main(argc, argv, elf2obj::run);
}
