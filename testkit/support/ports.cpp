#include "support/ports.h"

#include "platform/tcp_socket.h"

#include <fstream>
#include <random>

namespace testkit {

namespace {

// The first ephemeral port (the system's ip_local_port_range), 32768 when it cannot be read.
int firstEphemeralPort()
{
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 0;
    if (range >> low && low > 2048) return low;
    return 32768;
}

}  // namespace

uint16_t portForAListener()
{
    constexpr int kLowest = 10000;
    const int high = firstEphemeralPort();
    std::random_device seed;
    std::mt19937 pick(seed());
    if (high > kLowest + 100) {
        std::uniform_int_distribution<int> port(kLowest, high - 1);
        for (int tries = 0; tries < 200; ++tries) {
            platform::TcpListener probe;
            const auto p = static_cast<uint16_t>(port(pick));
            if (probe.listen(p)) return p;
        }
    }
    // Every try was taken (or the range leaves no room below it): the system's choice.
    platform::TcpListener probe;
    return probe.listen(0) ? probe.port() : 0;
}

}  // namespace testkit
