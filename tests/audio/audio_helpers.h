// Helpers of the audio tests: measuring what the headless mixer rendered.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace audiotest {

// One channel (0 left, 1 right) of interleaved stereo samples.
inline std::vector<int16_t> channel(const std::vector<int16_t>& stereo, int which)
{
    std::vector<int16_t> out(stereo.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = stereo[2 * i + which];
    return out;
}

inline double rms(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX)
{
    if (to > s.size()) to = s.size();
    if (from >= to) return 0;
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

inline bool allZero(const std::vector<int16_t>& s)
{
    for (int16_t v : s)
        if (v != 0) return false;
    return true;
}

// The amplitude of one frequency in a window (Goertzel), in sample units.
inline double toneAmplitude(const std::vector<int16_t>& s, size_t from, size_t count, double hz, double rate)
{
    double w = 2 * 3.14159265358979323846 * hz / rate;
    double c = 2 * std::cos(w), s1 = 0, s2 = 0;
    for (size_t i = from; i < from + count && i < s.size(); ++i) {
        double s0 = s[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(count);
}

// Checks that a channel carries a repeating ramp 0, 1, ..., period-1 (resampled) without a gap,
// skip or repeat: between wraps it climbs by at most `maxStep` per sample, and each drop starts near
// the top and ends near the bottom. Returns the number of wraps, or -1 (with where) on a fault.
inline int rampWraps(const std::vector<int16_t>& s, int period, double maxStep, size_t* faultAt)
{
    int wraps = 0;
    size_t i = 0;
    while (i + 1 < s.size()) {
        int d = s[i + 1] - s[i];
        if (d >= -1 && d <= maxStep + 1) {
            ++i;
            continue;
        }
        if (d > 0 || s[i] < period - 3) {
            if (faultAt) *faultAt = i;
            return -1;
        }
        // A wrap: fall until the ramp starts again.
        size_t j = i + 1;
        while (j + 1 < s.size() && s[j + 1] < s[j] - 1) ++j;
        if (s[j] > 2) {
            if (faultAt) *faultAt = j;
            return -1;
        }
        ++wraps;
        i = j;
    }
    return wraps;
}

}  // namespace audiotest
