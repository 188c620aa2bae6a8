/*
 * Starts the orderer by passing the arguments to order::run through host::run_main.
 */
#include "host/console.h"
#include "order/topo.h"

int main(int argc, char** argv) {
    return host::run_main(argc, argv, order::run);
}
