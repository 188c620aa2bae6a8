/*
 * Entry point: passes the arguments and mkobj::run to host::run_main.
 */
#include "host/console.h"
#include "tools/mkobj/cli.h"

int main(int argc, char** argv) {
    return host::run_main(argc, argv, mkobj::run);
}
