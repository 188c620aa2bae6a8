#include "dump/item_dump.h"

int main(int argc, char** argv) {
    return host::run_main(argc, argv, dump::run);
}
