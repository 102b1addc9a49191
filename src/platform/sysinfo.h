// What the machine is: processor, memory, disks, display adapter and time zone, for the hardware
// profile that the client reports to the server.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct SystemInfo {
    int processorFamily = 0;  // the x86 family number (3 a 386, 4 a 486, 5 a Pentium, 6 and up later); 0 unknown
    int processorCount = 1;
    uint32_t processorMHz = 0;  // the processor's clock; 0 unknown
    std::string videoDescription1;  // the first display adapter: video driver and renderer
    std::string videoDescription2;  // a second display, when there is one
    std::string modemManufacturer;
    std::string modemModel;
    uint64_t totalMemoryBytes = 0;
    uint64_t largestFixedDiskBytes = 0;  // the biggest mounted disk file system
    std::optional<int32_t> timeZoneBiasMinutes;  // UTC minus local standard time, in minutes
};

// The sdl backend gathers it from /proc, the mounted file systems and SDL; the headless backend
// answers with fixed values (those of setHeadlessSystemInfo).
SystemInfo systemInfo();

// The values the headless backend reports from now on.
void setHeadlessSystemInfo(const SystemInfo& info);

namespace detail {
// The machine's facts that POSIX and /proc give (everything but the video descriptions).
SystemInfo gatherLinuxSystemInfo();
SystemInfo headlessSystemInfo();
}  // namespace detail

}  // namespace platform
