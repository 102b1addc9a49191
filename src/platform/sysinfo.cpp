/*
 * Collects facts about the machine from /proc, /sys and the C library, and hands them out through
 * systemInfo(), which asks the running backend or, with none, returns a mutex-guarded set of fixed
 * values. Each source fills its own fields, so one that cannot be read leaves the defaults there
 * and the rest still count.
 */
#include "platform/sysinfo.h"

#include "platform/backend.h"
#include "platform/file_io.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <mntent.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace platform {

namespace {
std::mutex g_headlessMutex;
// The shift by 20 turns mebibytes into bytes: 8192 becomes 8589934592, which is why the value is
// widened to 64 bits first.
SystemInfo g_headless = [] {
    SystemInfo info;
    info.processorFamily = 6;
    info.processorCount = 4;
    info.processorMHz = 2400;
    info.videoDescription1 = "headless";
    info.totalMemoryBytes = uint64_t(8192) << 20;
    info.largestFixedDiskBytes = uint64_t(100000) << 20;
    info.timeZoneBiasMinutes = 0;
    return info;
}();

// For "cpu MHz : 2400.5" this gives "2400.5". It is empty when there is no colon or only blanks
// follow, and atoi and atof then read 0.
std::string valueAfterColon(const std::string& line)
{
    size_t colon = line.find(':');
    if (colon == std::string::npos) return std::string();
    size_t start = line.find_first_not_of(" \t", colon + 1);
    return start == std::string::npos ? std::string() : line.substr(start);
}

void readCpuInfo(SystemInfo& info)
{
    std::string text;
    readWholeFile("/proc/cpuinfo", text, 1 << 22);
    std::istringstream in(text);
    std::string line;
    bool haveFamily = false, haveMHz = false;
    // The file repeats these lines for each processor; reading stops once both have been seen. A
    // clock out of range counts as seen too, which leaves 0 and lets the fallback below run.
    while (std::getline(in, line) && !(haveFamily && haveMHz)) {
        if (!haveFamily && line.rfind("cpu family", 0) == 0) {
            info.processorFamily = std::atoi(valueAfterColon(line).c_str());
            haveFamily = true;
        } else if (!haveMHz && line.rfind("cpu MHz", 0) == 0) {
            double mhz = std::atof(valueAfterColon(line).c_str());
            if (mhz > 0 && mhz < 1e6) info.processorMHz = static_cast<uint32_t>(std::lround(mhz));
            haveMHz = true;
        }
    }
    if (info.processorMHz == 0) {
        // Processors that /proc/cpuinfo gives no clock for may still name their top frequency (kHz).
        std::string freq;
        readWholeFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", freq, 64);
        long long khz = std::atoll(freq.c_str());
        // 3600000 kHz gives 3600 MHz; an unreadable file gives 0 and leaves the clock unknown.
        if (khz > 0 && khz < 1000000000LL) info.processorMHz = static_cast<uint32_t>(khz / 1000);
    }
}

// The biggest file system on a block device; each device counts once.
uint64_t largestDiskBytes()
{
    uint64_t best = 0;
    std::FILE* mounts = ::setmntent("/proc/mounts", "re");
    if (!mounts) return 0;
    std::set<std::string> seen;
    struct mntent entry;
    char buffer[4096];
    while (::getmntent_r(mounts, &entry, buffer, sizeof buffer)) {
        std::string device = entry.mnt_fsname ? entry.mnt_fsname : "";
        if (device.rfind("/dev/", 0) != 0 || device.rfind("/dev/loop", 0) == 0) continue;
        // A bind mount lists the same device again under another directory.
        if (!seen.insert(device).second) continue;
        struct statvfs vfs;
        if (::statvfs(entry.mnt_dir, &vfs) != 0) continue;
        // f_blocks is counted in units of f_frsize, not f_bsize. This is the total size, not the
        // free space.
        uint64_t bytes = static_cast<uint64_t>(vfs.f_blocks) * static_cast<uint64_t>(vfs.f_frsize);
        if (bytes > best) best = bytes;
    }
    ::endmntent(mounts);
    return best;
}
}  // namespace

namespace detail {

SystemInfo gatherLinuxSystemInfo()
{
    SystemInfo info;
    readCpuInfo(info);
    long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
    info.processorCount = cpus > 0 ? static_cast<int>(cpus) : 1;
    struct sysinfo si;
    // totalram is counted in units of mem_unit bytes; widening it first keeps the product from
    // overflowing where long has 32 bits.
    if (::sysinfo(&si) == 0) info.totalMemoryBytes = static_cast<uint64_t>(si.totalram) * si.mem_unit;
    info.largestFixedDiskBytes = largestDiskBytes();
    ::tzset();
    // East of Greenwich is negative: UTC+1 has a timezone of -3600 and so a bias of -60. Daylight
    // saving is not included.
    info.timeZoneBiasMinutes = static_cast<int32_t>(::timezone / 60);  // seconds west of UTC
    return info;
}

SystemInfo headlessSystemInfo()
{
    std::lock_guard<std::mutex> lock(g_headlessMutex);
    return g_headless;
}

}  // namespace detail

SystemInfo systemInfo()
{
    if (detail::Backend* b = detail::backend()) return b->systemInfo();
    return detail::headlessSystemInfo();
}

void setHeadlessSystemInfo(const SystemInfo& info)
{
    std::lock_guard<std::mutex> lock(g_headlessMutex);
    g_headless = info;
}

}  // namespace platform
