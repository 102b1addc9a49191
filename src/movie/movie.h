// The intro movie player's interface: the control record a caller fills (MovieControl), its flag bits
// and state word, PlayMovie, and the process-wide subtitle settings (text section, measure and draw).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

class LanguageSection;
class MovieSource;
struct MoviePlayer;

namespace platform {
class AudioDevice;
class SoundBuffer;
}  // namespace platform

// Bits of MovieControl::flags.
namespace movieflag {
constexpr uint32_t OffsetX = 0x1;            // add the x offset to the presentation x
constexpr uint32_t OffsetY = 0x2;            // add the y offset to the presentation y
constexpr uint32_t CentreX = 0x4;            // centre the picture horizontally on the front surface
constexpr uint32_t CentreY = 0x8;            // centre the picture vertically
constexpr uint32_t LineDouble = 0x10;        // each decoded row on two screen rows
constexpr uint32_t Interlace = 0x20;         // each decoded row on every other screen row
constexpr uint32_t DoubleWidth = 0x40;       // every pixel written twice; frames twice as wide
constexpr uint32_t PresentWidth = 0x80;      // presented width from the control record
constexpr uint32_t PresentHeight = 0x100;    // presented height from the control record
constexpr uint32_t CallerBuffers = 0x800;    // decode into the caller's two frame buffers, present nothing
constexpr uint32_t Threaded = 0x10000;       // play on a playback thread of its own
constexpr uint32_t ThreadPriority = 0x20000; // with Threaded: the thread priority of the control record
constexpr uint32_t FrameCallback = 0x40000;  // call the per-frame callback after each frame
constexpr uint32_t CallerFile = 0x80000;     // the caller opened the file (MovieControl::file)
constexpr uint32_t CallerBrightness = 0x100000;  // brightness given by the caller
constexpr uint32_t StreamSizeFromCaller = 0x400000;  // stream buffer as big as the caller's sound buffer
constexpr uint32_t Audio = 0x800000;         // audio enabled
constexpr uint32_t CallerPalette = 0x4000000;  // the caller owns the palette (8-bit front surfaces)
}  // namespace movieflag

// The state word of a movie.
enum MovieState : int32_t {
    kMovieOpened = 0,
    kMovieRunning = 1,   // the loop has begun
    kMoviePlaying = 2,   // written by the loop each cycle; the owner writes it to resume
    kMoviePaused = 3,    // written by the owner
    kMovieStop = 4,      // written by the owner: the loop ends after the current cycle
    kMovieFinished = 5,  // the loop has ended and released the stream buffer
    kMovieFreed = 6,     // the player is gone; the control record may be released now
};

// A pixel form: the bit count and shift of red, green and blue, and bits per pixel (their sum, or 8
// for a palette surface).
struct MoviePixelFormat {
    int redBits = 0, greenBits = 0, blueBits = 0;
    int redShift = 0, greenShift = 0, blueShift = 0;
    int bitsPerPixel = 0;
};

// The surface frames are presented on. A 15- or 16-bit surface (its masks say which form); present,
// when set, shows what the player wrote since the last call (it is called on the playing thread).
struct MovieFrontSurface {
    uint16_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;  // in pixels
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    int bitsPerPixel = 16;
    std::function<void()> present;
};

// A 15-bit (5-5-5) or 16-bit (5-6-5) surface over pixels in memory, rows of width pixels.
MovieFrontSurface MovieMemorySurface(uint16_t* pixels, int width, int height, bool rgb565);

// A frame the decoder writes: rows of 16-bit pixels pitch pixels apart (width counts doubled pixels).
struct MovieFrame {
    uint16_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

// Kept by the caller for as long as the movie plays (until the state reads kMovieFreed).
struct MovieControl {
    uint32_t flags = 0;
    std::atomic<MoviePlayer*> player{nullptr};  // while the movie is open
    MovieFrontSurface* front = nullptr;

    // The decoder's current and previous frames (made by the player; swapped after each frame).
    MovieFrame* currentFrame = nullptr;
    MovieFrame* previousFrame = nullptr;

    // The front surface's pixel form (with CallerBuffers the caller may give it; 5-5-5 otherwise).
    MoviePixelFormat format;

    // With CallerBuffers: the caller's frames, each of bufferPixels pixels; a frame that does not fit
    // is refused.
    uint16_t* currentBuffer = nullptr;
    uint16_t* previousBuffer = nullptr;
    size_t bufferPixels = 0;

    // Sound: the device (null: the player takes the client's), the caller's sound buffer (for
    // StreamSizeFromCaller), and the stream the movie's sound plays in.
    platform::AudioDevice* soundDevice = nullptr;
    platform::SoundBuffer* callerBuffer = nullptr;
    platform::SoundBuffer* streamBuffer = nullptr;

    int pictureHeight = 0;  // from each frame's header
    int pictureWidth = 0;
    int xOffset = 0, yOffset = 0, presentedWidth = 0, presentedHeight = 0;
    int brightness = 100;  // percent; set to 100 unless CallerBrightness

    std::atomic<bool> hasAudio{false};      // set at open; cleared when the audio stream ends early
    std::atomic<bool> audioClockFlag{false};  // each decoded audio block advances the frame counter
    std::atomic<int32_t> frameClock{0};     // cycles played: the frame number of the subtitles
    int32_t framesBehind = 0;
    std::atomic<int32_t> state{kMovieOpened};

    MovieSource* file = nullptr;  // with CallerFile: the caller's open file
    int threadPriority = 0;       // accepted and not used: threads run at the normal priority
    std::function<int()> frameCallback;  // non-zero stops the movie
};

// Plays a movie. Threaded: the control record once the playback loop is under way (or has already
// ended); inline: null once the movie has played. Null on any failure (nothing is played then).
MovieControl* PlayMovie(const char* fileName, MovieControl* control);

// Waits (20 ms at a time) until a threaded movie's state word reads playing or a later state
// (paused, stopped, finished, freed), and returns the state it read.
int32_t MovieWaitForStart(MovieControl& control);

// Subtitles, read by every later frame: the text section (texts with frame ranges), the measure
// callback (the text's width; it also gives width and height) and the draw callback. The draw
// callback writes the text into the frame's pixels (pitch in pixels) at x, y in the colour, and
// never outside the clip rectangle (left, top, right, bottom: the frame's last column and row at
// most, so that it stays inside the frame).
struct MovieClip {
    int left = 0, top = 0, right = 0, bottom = 0;
};
struct MovieSurfaceDescription {
    int width = 0, height = 0, bitsPerPixel = 16;
};
using MovieTextMeasure = std::function<int(const char16_t* text, int& width, int& height, const MovieSurfaceDescription& surface)>;
using MovieTextDraw = std::function<void(uint16_t* pixels, int pitch, const char16_t* text, int x, int y, uint32_t colour,
                                         const MovieClip& clip)>;
void SetMovieTextSection(const LanguageSection* section);
void SetMovieTextMeasureCallback(MovieTextMeasure measure);
void SetMovieTextDrawCallback(MovieTextDraw draw);
