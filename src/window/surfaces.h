// Display surfaces: the 16-bit back buffer every frame is drawn into and its save buffer, the
// full-screen surfaces, and the pixel routines used to present frames and colour glyphs.
#pragma once

#include "base/rect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A 16-bit top-down bitmap (the back buffer's, or a cursor's): rows of exactly `width` pixels.
struct DibSection {
    uint16_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool is565 = false;
};

// A block of the back buffer whose world lies in the save buffer: its top-left pixel's index (in
// both buffers), its size, and the buffer's shape when it was saved.
struct KeptWorldArea {
    int64_t index = 0;
    int width = 0;
    int height = 0;
    int bufferWidth = 0;
    int64_t bufferPixels = 0;
};

struct ScreenSurfaces {
    // The screen the frames are made for: the play area (640 x 480 in the front end; the play window
    // size in the world, bigger when the window was enlarged).
    int width = 640;
    int height = 480;

    // The back buffer: width x height pixels of the DIB section made by CreateBackBuffer (null until
    // then); backBufferWidth and backBufferHeight are the size it was made with.
    DibSection* dib = nullptr;
    uint16_t* backBuffer = nullptr;
    int backBufferWidth = 0;
    int backBufferHeight = 0;

    // The save buffer of the gump drawing pass: as many pixels as the back buffer, or more.
    std::vector<uint16_t> saveBuffer;

    // The windows the last gump pass drew stay in the back buffer after its present: the world under
    // them is held in the save buffer at the same indices, in these areas (the order they were saved
    // in). The world is the back buffer with these put back (PutWorldBack); whatever draws the world
    // or reads it puts it back first, and whatever overwrites the whole buffer forgets them.
    std::vector<KeptWorldArea> keptWorld;
    // View rectangles whose world the world pass left out because opaque windows hid them: the
    // buffer holds no world there (rather what the windows left), and the world pass draws them
    // once they are uncovered. Forgotten with the kept areas.
    std::vector<Rect> hiddenWorld;

    // Full screen: the surfaces exist, frames are presented in step with the refresh (the flipping
    // chain), and the screen's surface holds 5-6-5 pixels.
    bool directDrawActive = false;
    bool flipping = false;
    bool primary565 = false;
};

ScreenSurfaces& screenSurfaces();

// Copies the world of every kept area back from the save buffer, the latest first, and forgets
// them: the back buffer then holds only the world. An area saved from a buffer of another shape is
// skipped.
void PutWorldBack();
// Forgets the kept and the hidden areas without copying: for a change that overwrites the whole
// back buffer.
void ForgetKeptWorld();

// (Re)creates the back buffer and the save buffer for the current screen size and tells the display
// the windowed surface's shape; dirties the whole view.
void CreateBackBuffer();
void DeleteBackBufferBitmap();
// Zeroes the whole back buffer.
void ClearBackBuffer();
// Puts a picture of width x height pixels (rows packed) on the screen with its top-left at the
// screen's, where PresentFrame shows it: screen pixel (x, y) is back buffer ring index
// (d + y W + x) mod N, d the ring start less the view offsets. Cut to the back buffer's size.
void CopyToBackBuffer(const uint16_t* pixels, int width, int height);
// A 16-bit top-down DIB section of width x height, cleared; 5-6-5 when Use565 is on. Null (and a
// null *pixels) when it cannot be made.
DibSection* CreateBackBufferDIB(int width, int height, uint16_t** pixels);
void DeleteGdiObject(DibSection* bitmap);

// Copies width x height pixels from (sourceX, sourceY) of the bitmap to (x, y) of the target, a
// surface of targetWidth x targetHeight pixels with rows targetPitch apart; clipped to both.
void BlitBitmap(uint16_t* target, int targetWidth, int targetHeight, int targetPitch, int x, int y, int width,
                int height, const DibSection* bitmap, int sourceX, int sourceY);

// Full screen: the desktop shows the play area scaled (640 x 480, or the play window size while in
// the world). False when it cannot be entered; nothing has changed then.
bool CreateFullScreenSurfaces();
void ReleaseDirectDraw();

// Copy count pixels of a run that starts at screen position `position` (row x screenWidth + column)
// from source[sourceIndex...] to the destination surface, whose rows are destinationPitch pixels
// apart: the run is cut at each screen row's end. CopyPixels565 writes 5-5-5 pixels as 5-6-5.
void CopyPixels(uint16_t* destination, const uint16_t* source, int position, int sourceIndex, int destinationPitch,
                int count, int screenWidth);
void CopyPixels565(uint16_t* destination, const uint16_t* source, int position, int sourceIndex,
                   int destinationPitch, int count, int screenWidth);

// 5-5-5 to 5-6-5: green moves up a bit (its lowest bit 0), bit 15 is dropped.
inline uint16_t Pixel555To565(uint16_t v) { return static_cast<uint16_t>(((v >> 5) << 6) | (v & 0x1F)); }

// Copies count pixels: 0 leaves the destination as it is, a grey pixel (red, green and blue equal;
// bit 15 clear unless Use565 is on) becomes colour number red of the hue's 32 colours, any other
// pixel is copied unchanged.
void RemapPixelsByHue(uint16_t* destination, const uint16_t* source, int count, int hue);
void RemapPixelsByHueColors(uint16_t* destination, const uint16_t* source, int count, const uint16_t* colors,
                            bool use565);
