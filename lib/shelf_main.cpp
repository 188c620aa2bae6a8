/*
 * Enters the librarian through host::run_main, whose result becomes the exit status.
 */
#include "host/console.h"
#include "lib/shelf.h"

int main(int argc, char** argv) {
    return host::run_main(argc, argv, lib::shelf::run);
}
