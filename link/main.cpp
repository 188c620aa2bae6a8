#include "host/console.h"
#include "link/driver.h"

int main(int argc, char** argv) {
    return host::run_main(argc, argv, romlink::run);
}
