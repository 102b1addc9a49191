// Fuzzes the movie's frame decoders: any kind, any bytes, after a valid key frame or without one.
// Byte 0: bits 0-1 the kind less 1, bit 2 a valid key frame first, bit 3 doubled pixels, bit 4 a
// 5-6-5 surface, bit 5 brightness 50; the rest is the payload, decoded twice (the second time on
// the frames swapped, as the player does). Pictures above 320 x 256 are skipped to keep it quick.
#include "base/bytes.h"
#include "movie/movie_player.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// An 8 x 4 key frame of two palette colours: indexes 0 and 1 in turn, packed as literals.
const std::vector<uint8_t> kKeyFrame = {8, 0, 4, 0, 0, 0, 2, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255,
                                        0x10, 0xFB, 0, 0, 32, 0xE7, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1,
                                        0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0xFC};

struct Decoder {
    std::vector<uint16_t> screen = std::vector<uint16_t>(640 * 480);
    MovieFrontSurface front;
    MovieControl control;
    std::unique_ptr<MoviePlayer> player;
    explicit Decoder(int variant)
    {
        front = MovieMemorySurface(screen.data(), 640, 480, (variant & 2) != 0);
        control.front = &front;
        control.flags = ((variant & 1) ? movieflag::DoubleWidth : 0) | ((variant & 4) ? movieflag::CallerBrightness : 0);
        control.brightness = 50;
        player = MovieCreatePlayer(control);
        VideoInitOutput(*player);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    int kind = (data[0] & 3) + 1;
    const uint8_t* payload = data + 1;
    size_t length = size - 1;
    if (length >= 4) {
        int w = static_cast<int16_t>(readLe16(payload)), h = static_cast<int16_t>(readLe16(payload + 2));
        if ((kind != 2) && (w > 320 || h > 256)) return 0;
    }
    static std::unique_ptr<Decoder> decoders[8];
    int variant = (data[0] >> 3) & 7;
    if (!decoders[variant]) decoders[variant] = std::make_unique<Decoder>(variant);
    Decoder& d = *decoders[variant];
    // The decoder as at the start of a stream; the room its pictures took stays for the next input.
    VideoRestartDecoder(*d.player);
    if (data[0] & 4) {
        VideoDecodeFrame(*d.player, 1, kKeyFrame.data(), kKeyFrame.size());
        VideoSwapBuffers(*d.player);
    }
    // A copy of exactly the payload's length, so that any read past it is seen.
    std::vector<uint8_t> copy(payload, payload + length);
    for (int pass = 0; pass < 2; ++pass) {
        VideoDecodeFrame(*d.player, kind, copy.data(), copy.size());
        VideoPresentFrame(*d.player);
        VideoSwapBuffers(*d.player);
    }
    return 0;
}
