// Helpers of the movie tests: movies assembled from chunks in memory, a player reading one through a
// memory source, a 5-5-5 (or 5-6-5) front surface, and pixel reading.
#pragma once

#include "datagen/datafiles.h"
#include "datagen/movie_writer.h"
#include "movie/movie_player.h"
#include "platform/clock.h"
#include "platform/display.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace movietest {

// A movie built chunk by chunk.
struct MovieBytes {
    std::vector<uint8_t> bytes;
    MovieBytes& chunk(const char* tag, const std::vector<uint8_t>& payload = {})
    {
        datagen::appendMovieChunk(bytes, tag, payload);
        return *this;
    }
    // A header with a size field of our choosing (damaged movies).
    MovieBytes& rawHeader(const char* tag, uint32_t size)
    {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(tag[i]));
        datagen::putLe32(bytes, static_cast<int32_t>(size));
        return *this;
    }
};

inline std::vector<uint8_t> pcm(int frames, int channels = 2, int16_t value = 1000)
{
    return datagen::moviePcmData(std::vector<int16_t>(static_cast<size_t>(frames * channels), value), channels);
}

// A tiny valid kind-3 frame: 16 x 16, one flat macro-block of luma byte y.
inline std::vector<uint8_t> flatFrame(uint8_t y = 0)
{
    std::vector<uint8_t> p = {16, 0, 16, 0, 100, 0, 0, 0, 3, y, 0, 0};
    return p;
}

struct Front {
    std::vector<uint16_t> pixels;
    MovieFrontSurface surface;
    int presents = 0;
    explicit Front(int w = 640, int h = 480, bool rgb565 = false) : pixels(static_cast<size_t>(w * h), 0)
    {
        surface = MovieMemorySurface(pixels.data(), w, h, rgb565);
        surface.present = [this] { ++presents; };
    }
    uint16_t at(int x, int y) const { return pixels[static_cast<size_t>(y * surface.width + x)]; }
};

// A control record that reads the bytes through a memory source (the caller's file).
struct MemoryMovie {
    std::vector<uint8_t> bytes;
    MemoryMovieSource source;
    Front front;
    MovieControl control;
    explicit MemoryMovie(std::vector<uint8_t> data, uint32_t flags = 0)
        : bytes(std::move(data)), source(bytes.data(), bytes.size())
    {
        control.flags = flags | movieflag::CallerFile;
        control.file = &source;
        control.front = &front.surface;
    }
};

// A player opened on the memory movie with the output made (no preload unless asked).
inline std::unique_ptr<MoviePlayer> openPlayer(MemoryMovie& m, bool preload = false)
{
    std::unique_ptr<MoviePlayer> p = MovieCreatePlayer(m.control);
    EXPECT_EQ(MovieOpenFile(*p, nullptr), 0);
    if (preload) MoviePreload(*p);
    EXPECT_TRUE(VideoInitOutput(*p));
    return p;
}

// A decoder on its own: a player whose output is made for a 5-5-5 (or 5-6-5) front surface.
struct Decoder {
    Front front;
    MovieControl control;
    std::unique_ptr<MoviePlayer> player;
    explicit Decoder(uint32_t flags = 0, bool rgb565 = false, int brightness = 100) : front(640, 480, rgb565)
    {
        control.flags = flags;
        control.front = &front.surface;
        control.brightness = brightness;
        player = MovieCreatePlayer(control);
        EXPECT_TRUE(VideoInitOutput(*player));
    }
    bool decode(int kind, const std::vector<uint8_t>& payload)
    {
        return VideoDecodeFrame(*player, kind, payload.data(), payload.size());
    }
    // Decodes, then swaps the frames as the playback loop does.
    bool decodeAndSwap(int kind, const std::vector<uint8_t>& payload)
    {
        bool ok = decode(kind, payload);
        VideoSwapBuffers(*player);
        return ok;
    }
    const MovieFrame& current() const { return *control.currentFrame; }
    const MovieFrame& previous() const { return *control.previousFrame; }
    uint16_t pixel(int x, int y) const { return current().pixels[static_cast<size_t>(y * current().pitch + x)]; }
    uint16_t previousPixel(int x, int y) const
    {
        return previous().pixels[static_cast<size_t>(y * previous().pitch + x)];
    }
};

inline std::array<int, 3> rgbOf(uint16_t pixel, bool rgb565 = false)
{
    uint8_t c[3];
    platform::pixelToRgb(pixel, rgb565 ? platform::PixelFormat::Rgb565 : platform::PixelFormat::Rgb555, c);
    return {c[0], c[1], c[2]};
}

// A 5-5-5 pixel of 8-bit channels (truncated to 5 bits).
inline uint16_t pixel555(int r, int g, int b)
{
    return static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

// Installs a manual clock for the test's lifetime.
struct ManualClockScope {
    platform::ManualClock clock;
    ManualClockScope() { platform::setClock(&clock); }
    ~ManualClockScope() { platform::setClock(nullptr); }
};

}  // namespace movietest
