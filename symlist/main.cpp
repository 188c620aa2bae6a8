#include "host/console.h"
#include "symlist/symlist.h"

int main(int argc, char** argv) {
    return host::run_main(argc, argv, symlist::run);
}
