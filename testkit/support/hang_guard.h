// Limits that only guard a test against a hang: a child that never ends, a server that never
// answers, a poll whose condition never comes true. What a test checks never rests on them, so on a
// slow or loaded machine (a sanitised build on two busy cores) they must not run out first. Each is
// written as the time a quiet machine needs with a margin and multiplied by the factor in the
// environment variable ZQ_TEST_TIME_SCALE (default 5; values below 1 count as 1). A time that a test
// waits on purpose, to see that nothing comes, is not a guard and is never scaled.
//
// Header-only: the test shard's library and the test support both use it.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace testkit {

constexpr double kDefaultHangGuardScale = 5.0;

// The factor, read from the environment once per process.
inline double hangGuardScale()
{
    static const double scale = [] {
        const char* text = std::getenv("ZQ_TEST_TIME_SCALE");
        if (!text || !*text) return kDefaultHangGuardScale;
        char* end = nullptr;
        double value = std::strtod(text, &end);
        if (end == text || !(value == value)) return kDefaultHangGuardScale;  // not a number
        return value < 1.0 ? 1.0 : value > 1000.0 ? 1000.0 : value;
    }();
    return scale;
}

// A guard of `ms` milliseconds on this machine.
inline uint32_t hangGuardMs(uint32_t ms)
{
    double scaled = static_cast<double>(ms) * hangGuardScale();
    constexpr double kMost = 0xFFFFFFF0u;  // below the shard's "wait forever" value
    return scaled >= kMost ? static_cast<uint32_t>(kMost) : static_cast<uint32_t>(scaled);
}
inline int hangGuardMs(int ms)
{
    if (ms <= 0) return ms;
    return static_cast<int>(std::min<uint32_t>(hangGuardMs(static_cast<uint32_t>(ms)), 0x7FFFFFFFu));
}

// The moment a guard of `limit` that starts now runs out.
inline std::chrono::steady_clock::time_point hangGuardDeadline(std::chrono::milliseconds limit)
{
    return std::chrono::steady_clock::now() +
           std::chrono::milliseconds(hangGuardMs(static_cast<uint32_t>(limit.count() > 0 ? limit.count() : 0)));
}

}  // namespace testkit
