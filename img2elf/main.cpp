#include "host/console.h"
#include "img2elf/img2elf.h"

int main(int argc, char** argv) {
    return host::run_main(argc, argv, img2elf::run);
}
