// The credits roll: the lines of "credits.dat" scrolled up the whole screen in the UTF-16 fonts over
// their background art, with the songs the file names played one after another, in a loop of its
// own until a key or a mouse button ends it. The main menu's credits button builds a CCredits, runs
// it and discards it.
#pragma once

#include "base/frametimer.h"
#include "base/intring.h"
#include "base/unicode.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

// One line of the roll: its text, colour (5-5-5) and UTF-16 font, and its size in that font.
struct CreditLine {
    // An empty text in the default colour and font, not measured yet.
    CreditLine();
    ~CreditLine();

    UnicodeString text;
    uint16_t colour;
    int font;
    int width = 0;
    int height = 0;
};

class CCredits {
public:
    static constexpr int kScreenWidth = 640;
    static constexpr int kScreenHeight = 480;
    // The first line starts this far below the screen's bottom edge.
    static constexpr int kStartOffset = -30;
    static constexpr int32_t kBackgroundArt = 1280;
    // The front screen's background, painted into the back buffer when the roll ends.
    static constexpr int32_t kFrontScreenArt = 5500;
    static constexpr uint16_t kDefaultColour = 0x7777;
    static constexpr int kDefaultFont = 0;
    static constexpr int kLastFont = 2;
    // The roll waits in slices of this many milliseconds, looking at the window's messages between them.
    static constexpr uint32_t kSliceMs = 20;
    static constexpr const char* kFileName = "credits.dat";

    CCredits();
    ~CCredits();
    CCredits(const CCredits&) = delete;
    CCredits& operator=(const CCredits&) = delete;

    // Loads "credits.dat", plays its songs and rolls it to its end or until a key or a mouse button
    // ends it; then stops the music and paints the front screen's background into the back buffer.
    // False (with nothing shown and the music untouched) when the file cannot be opened or holds no
    // credit line.
    bool Run();

    // Reads "credits.dat" through the search paths. False when it cannot be opened or has no credit line.
    bool Load();
    // Reads the lines of an open text file and measures them: every line is a credit line but the
    // directive lines (first token "!"), which set the colour and font of the next credit line, the
    // defaults, and the songs. False when it holds no credit line.
    bool Load(std::FILE* file);

    // One frame: the wait that keeps 33 ms a frame (messages taken between its slices), the scroll by
    // one pixel per period due, the picture and its presentation.
    void Frame();
    // Scrolls by `steps` pixels; the done flag is set when the last line has left the top.
    void Advance(int steps);
    // Paints the current picture of the roll into screen().
    void Draw();

    // Called after each frame is presented, inside the frame's time (tests and tools watch the roll).
    void SetFrameCallback(std::function<void()> callback) { m_frameCallback = std::move(callback); }

    const std::vector<CreditLine>& lines() const { return m_lines; }
    const IntRing& songs() const { return m_songs; }
    int firstLine() const { return m_first; }
    int offset() const { return m_offset; }
    bool done() const { return m_done; }
    // The roll's picture, kScreenWidth x kScreenHeight 5-5-5 pixels (5-6-5 with Use565).
    const std::vector<uint16_t>& screen() const { return m_screen; }

    // The defaults that "defaultcolor" and "defaultfont" set hold for every later roll of the run.
    static uint16_t DefaultColour();
    static int DefaultFont();
    // Back to the built-in defaults (the fuzzer starts each input from them).
    static void ResetDefaults();

private:
    void parseLine(const char* line);
    void measureLines();
    // Takes one waiting window message; true when it ended the roll.
    bool takeMessage();
    void sleepSlice(uint32_t ms);
    void playSong(int number);
    void present();

    int m_first = 0;
    int m_offset = kStartOffset;
    bool m_done = false;
    std::vector<CreditLine> m_lines;
    IntRing m_songs;
    FrameTimer m_timer;
    std::function<void()> m_frameCallback;
    // The colour and font the next credit line takes.
    uint16_t m_colour;
    int m_font;
    std::vector<uint16_t> m_screen;
};
