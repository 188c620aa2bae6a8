// romrun --gdb in-process, with a client of the test's own: what gdb may send while the program
// runs.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "gdbremote/packet.h"
#include "host/tcp.h"
#include "romrun/romrun.h"
#include "tests/romrun/rom_image.h"
#include "tests/support/test_support.h"

namespace {

using namespace testing_support;
using romrun_test::rom_image;

// The next stop reply, or "" when none comes in time.
std::string stop_reply(host::tcp_client& client) {
    gdbremote::reader reader;
    for (int reads = 0; reads < 100; ++reads) {
        std::optional<std::string> bytes = client.read(100);
        if (!bytes) return "";
        for (const gdbremote::event& e : reader.feed(*bytes))
            if (e.what == gdbremote::event::packet && e.payload.starts_with("T")) return e.payload;
    }
    return "";
}

// A packet that comes while the program runs waits for the stop; a Ctrl-C behind it still
// stops the run at once.
TEST(GdbRun, CtrlCBehindAPacketStopsTheRun) {
    scratch_dir dir;
    write_file("rom", rom_image({{0, "0000 1000 0000 0040"}, {0x40, "4E71 60FC"}})); // nop; bra
    std::string why;
    uint16_t port = 0;
    if (std::optional<host::tcp_server> probe = host::listen_loopback(0, why)) port = probe->port;
    ASSERT_NE(port, 0) << why;

    run_result result;
    std::thread romrun_thread([&] {
        result = run(romrun::run, {"--gdb", std::to_string(port), "rom"});
    });
    std::optional<host::tcp_client> client;
    for (int tries = 0; !client && tries < 1000; ++tries) {
        client = host::connect_loopback(port);
        if (!client) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->write(gdbremote::frame("c")));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(client->write(gdbremote::frame("qC")));
    ASSERT_TRUE(client->write("\x03"));
    EXPECT_TRUE(stop_reply(*client).starts_with("T02"));
    ASSERT_TRUE(client->write(gdbremote::frame("k")));
    romrun_thread.join();
    EXPECT_EQ(result.status, 123) << result.err;
}

} // namespace
