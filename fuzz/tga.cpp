// Fuzz target for TGA pictures (gump/core/tga.h): the input is a whole file, decoded into a picture of
// the size its header names (pictures above 256 x 256 are decoded at 1 x 1 instead, to stay quick)
// and once into a picture one pixel wider; a picture is written only when it was loaded.
#include "gump/core/tga.h"

#include <cstdint>
#include <vector>

namespace {
volatile unsigned g_sink;
constexpr int kMaxSide = 256;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::vector<uint16_t> pixels(static_cast<size_t>(kMaxSide + 1) * kMaxSide);
    TgaHeader h;
    int w = 1, hgt = 1;
    if (ReadTgaHeader(data, size, h) && h.width <= kMaxSide && h.height <= kMaxSide) {
        w = h.width;
        hgt = h.height;
    }
    unsigned sum = 0;
    if (DecodeTga(data, size, w, hgt, pixels.data()) == TgaResult::Loaded)
        for (size_t i = 0, n = static_cast<size_t>(w) * hgt; i < n; ++i) sum += pixels[i] == 0;  // never 0
    sum += static_cast<unsigned>(DecodeTga(data, size, w + 1, hgt, pixels.data()));
    g_sink = g_sink + sum;
    return 0;
}
