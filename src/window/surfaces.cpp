/*
 * Owns the 16-bit back buffer and the pixel routines around it. The functions share one
 * ScreenSurfaces: its width and height are set first, then CreateBackBuffer makes a bitmap of that
 * size and grows the save buffer to match. Areas listed in keptWorld are copied back by
 * PutWorldBack before a picture goes in, or dropped when the buffer is cleared, replaced or freed.
 * Going full screen asks the display first and changes the shared size only once that worked. The
 * copy and remap routines at the end work on the caller's pointers alone, except that
 * RemapPixelsByHue looks up the hue and the pixel form.
 */
#include "window/surfaces.h"
#include "config/config.h"

#include "base/report.h"
#include "platform/display.h"
#include "window/mainwindow.h"
#include "window/window_hooks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {
// Limit for each side of a bitmap: the largest has 8192 x 8192 = 67,108,864 pixels, which is 128
// MiB at two bytes each.
constexpr int kLargestSurface = 8192;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
}  // namespace

ScreenSurfaces& screenSurfaces()
{
    static ScreenSurfaces s;
    return s;
}

DibSection* CreateBackBufferDIB(int width, int height, uint16_t** pixels)
{
    // Nulled before the checks, so a caller that looks only at the pointer sees null on each
    // failure path.
    if (pixels) *pixels = nullptr;
    if (width <= 0 || height <= 0 || width > kLargestSurface || height > kLargestSurface) {
        ZQReport::error("CreateBackBufferDIB: cannot make a %d x %d bitmap.\n", width, height);
        return nullptr;
    }
    size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto* dib = new (std::nothrow) DibSection;
    uint16_t* bits = new (std::nothrow) uint16_t[n]();
    // Both allocations were tried before this test. Deleting null does nothing, so one branch
    // frees whichever of the two succeeded.
    if (!dib || !bits) {
        delete dib;
        delete[] bits;
        ZQReport::error("CreateBackBufferDIB: out of memory for a %d x %d bitmap.\n", width, height);
        return nullptr;
    }
    // The bitmap owns the pixels from here on; *pixels is only a second pointer to them and dies
    // with DeleteGdiObject.
    dib->pixels = bits;
    dib->width = width;
    dib->height = height;
    dib->is565 = config().use565;
    if (pixels) *pixels = bits;
    return dib;
}

void DeleteGdiObject(DibSection* bitmap)
{
    if (!bitmap) return;
    delete[] bitmap->pixels;
    delete bitmap;
}

void PutWorldBack()
{
    ScreenSurfaces& s = screenSurfaces();
    const int64_t pixels = static_cast<int64_t>(s.backBufferWidth) * s.backBufferHeight;
    // A save buffer smaller than the back buffer could be read past its end, so nothing is copied
    // then; the list is still emptied below.
    if (s.backBuffer && pixels > 0 && static_cast<int64_t>(s.saveBuffer.size()) >= pixels) {
        // Most recent first, so that overlapping saves unwind in order.
        for (auto it = s.keptWorld.rbegin(); it != s.keptWorld.rend(); ++it) {
            const KeptWorldArea& a = *it;
            // The width is compared as well as the pixel count: 800 x 600 and 600 x 800 both have
            // 480,000 pixels, but their rows start at different indices.
            if (a.bufferWidth != s.backBufferWidth || a.bufferPixels != pixels) continue;  // another buffer
            if (a.width <= 0 || a.height <= 0 || a.index < 0) continue;
            // The sum is one past the area's last pixel. In a 640 x 480 buffer (307,200 pixels) a
            // 100 x 50 area at 275,000 ends at 275,000 + 49 x 640 + 100 = 306,460 and fits; at
            // 276,000 it would end at 307,460 and is skipped.
            if (a.index + static_cast<int64_t>(a.height - 1) * a.bufferWidth + a.width > pixels) continue;
            for (int row = 0; row < a.height; ++row) {
                const int64_t at = a.index + static_cast<int64_t>(row) * a.bufferWidth;
                std::memcpy(s.backBuffer + at, s.saveBuffer.data() + at, static_cast<size_t>(a.width) * sizeof(uint16_t));
            }
        }
    }
    s.keptWorld.clear();
}

void ForgetKeptWorld()
{
    screenSurfaces().keptWorld.clear();
    screenSurfaces().hiddenWorld.clear();
}

void DeleteBackBufferBitmap()
{
    ScreenSurfaces& s = screenSurfaces();
    ForgetKeptWorld();  // the buffer they lie in goes
    DeleteGdiObject(s.dib);
    s.dib = nullptr;
    // This pointer only aliases the bitmap's pixels, so it must not outlive them. The null and the
    // zero sizes make the drawing functions return early until a new buffer exists.
    s.backBuffer = nullptr;
    s.backBufferWidth = 0;
    s.backBufferHeight = 0;
}

void ClearBackBuffer()
{
    ScreenSurfaces& s = screenSurfaces();
    // Areas left in the list would let a later PutWorldBack copy old world pixels over the zeroed
    // buffer.
    ForgetKeptWorld();
    if (!s.backBuffer || s.backBufferWidth <= 0 || s.backBufferHeight <= 0) return;
    size_t pixels = static_cast<size_t>(s.backBufferWidth) * static_cast<size_t>(s.backBufferHeight);
    std::memset(s.backBuffer, 0, pixels * sizeof(uint16_t));
}

void CopyToBackBuffer(const uint16_t* pixels, int width, int height)
{
    ScreenSurfaces& s = screenSurfaces();
    const int W = s.backBufferWidth, H = s.backBufferHeight;
    if (!pixels || !s.backBuffer || W <= 0 || H <= 0 || width <= 0 || height <= 0) return;
    PutWorldBack();  // the picture may cover only a part of the screen
    const int64_t n = static_cast<int64_t>(W) * H;
    WindowHooks& h = windowHooks();
    MainWindowState& m = mainWindowState();
    int64_t ringStart = h.ringScrollOffset ? h.ringScrollOffset() : 0;
    // Index of the screen's top-left pixel in the ring. With a 640 x 480 buffer, ring start 0 and
    // view offset (10, 0), this gives -10; the remainder keeps the sign of its left side, so the
    // next line adds 307,200 and d becomes 307,190.
    int64_t d = (ringStart - static_cast<int64_t>(W) * m.viewOffsetY - m.viewOffsetX) % n;
    if (d < 0) d += n;
    const int columns = std::min(width, W), rows = std::min(height, H);
    for (int y = 0; y < rows; ++y) {
        int64_t at = (d + static_cast<int64_t>(y) * W) % n;
        // With d = 307,190 the first row has room for 10 pixels at the end, and its other 630
        // continue at index 0.
        int64_t first = std::min<int64_t>(columns, n - at);  // a row may wrap at the ring's end
        // Steps by the picture's full width even when fewer columns are copied, since its rows are
        // packed.
        const uint16_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        std::memcpy(s.backBuffer + at, row, static_cast<size_t>(first) * sizeof(uint16_t));
        if (first < columns)
            std::memcpy(s.backBuffer, row + first, static_cast<size_t>(columns - first) * sizeof(uint16_t));
    }
}

void CreateBackBuffer()
{
    ScreenSurfaces& s = screenSurfaces();
    ForgetKeptWorld();  // the buffer is cleared or made anew
    if (s.dib && s.dib->width == s.width && s.dib->height == s.height && s.dib->is565 == config().use565) {
        // The bitmap has the size and form already (each log-in asks again): it is kept, cleared
        // as a new one starts.
        std::memset(s.dib->pixels, 0, static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * sizeof(uint16_t));
        s.backBuffer = s.dib->pixels;
        s.backBufferWidth = s.width;
        s.backBufferHeight = s.height;
    } else {
        // The old bitmap is freed before the new one is allocated, so both are never held at once.
        // If the allocation fails, there is no back buffer at all.
        DeleteBackBufferBitmap();
        uint16_t* pixels = nullptr;
        s.dib = CreateBackBufferDIB(s.width, s.height, &pixels);
        if (s.dib) {
            s.backBuffer = pixels;
            s.backBufferWidth = s.width;
            s.backBufferHeight = s.height;
        }
    }
    size_t need = static_cast<size_t>(s.width > 0 ? s.width : 0) * static_cast<size_t>(s.height > 0 ? s.height : 0);
    // The save buffer never shrinks: going from 800 x 600 to 640 x 480 keeps its 480,000 pixels.
    // Old content left in it does not matter, because the kept areas that pointed there were
    // forgotten above.
    if (s.saveBuffer.size() < need) s.saveBuffer.assign(need, 0);

    // In a window the screen shows the DIB section as it is: same size, same pixel form.
    if (platform::Display* d = platform::display(); d && s.dib && !d->isFullScreen())
        d->setWindowedSurface(s.width, s.height, s.dib->is565 ? platform::PixelFormat::Rgb565 : platform::PixelFormat::Rgb555);

    // The buffer holds only zeroes now, so the whole view has to be drawn again.
    WindowHooks& h = windowHooks();
    if (h.clearDirtyList) h.clearDirtyList();
    if (h.invalidateAll) h.invalidateAll();
}

namespace {
// Clips one axis of a copy of `length` pixels from `from` to `to` to a source of sourceLength and a
// target of targetLength pixels; false when nothing is left.
bool clipAxis(int& to, int& from, int& length, int sourceLength, int targetLength)
{
    // Both starts move by the larger overrun, so source and target stay aligned. For to = -5, from
    // = 0, length = 20 and a source of 20, the shift is 5: to = 0, from = 5, and 15 pixels remain.
    int shift = std::max({0, -from, -to});
    to += shift;
    from += shift;
    length -= shift;
    length = std::min({length, sourceLength - from, targetLength - to});
    return length > 0;
}
}  // namespace

void BlitBitmap(uint16_t* target, int targetWidth, int targetHeight, int targetPitch, int x, int y, int width,
                int height, const DibSection* bitmap, int sourceX, int sourceY)
{
    if (!target || !bitmap || !bitmap->pixels) return;
    // clipAxis changes the start positions and the length in place, so the loop below sees only
    // the clipped block. Both axes are settled before a pixel is written.
    if (!clipAxis(x, sourceX, width, bitmap->width, targetWidth)) return;
    if (!clipAxis(y, sourceY, height, bitmap->height, targetHeight)) return;
    for (int row = 0; row < height; ++row) {
        // Clipping left no negative coordinate, which the casts to size_t rely on. The source
        // steps by its width, the target by its pitch, counted in pixels.
        const uint16_t* from = bitmap->pixels + static_cast<size_t>(sourceY + row) * static_cast<size_t>(bitmap->width) + sourceX;
        uint16_t* to = target + static_cast<size_t>(y + row) * static_cast<size_t>(targetPitch) + x;
        std::memcpy(to, from, static_cast<size_t>(width) * sizeof(uint16_t));
    }
}

bool CreateFullScreenSurfaces()
{
    platform::Display* d = platform::display();
    if (!d) return false;  // no window: nothing to go full screen with
    ScreenSurfaces& s = screenSurfaces();
    WindowHooks& h = windowHooks();
    bool vsync = config().PageFlip;

    // In the world, the play window size; outside it (and when that is refused) 640 x 480.
    int w = kDefaultWidth, hgt = kDefaultHeight;
    // Starting as refused makes the 640 x 480 attempt below run also when no play window size was
    // tried, outside the world or with a size text that does not parse.
    platform::FullScreenResult r = platform::FullScreenResult::ModeRefused;
    bool inWorld = h.isInGame && h.isInGame();
    if (inWorld) {
        int pw = 0, ph = 0;
        if (std::sscanf(config().GamePlayWindowSize.c_str(), "%dx%d", &pw, &ph) == 2 && pw > 0 && ph > 0) {
            r = d->enterFullScreen(pw, ph, vsync);
            if (r == platform::FullScreenResult::Entered) {
                w = pw;
                hgt = ph;
            }
        }
    }
    // Only a refused mode is tried again; a failed surface goes straight to the message box.
    if (r == platform::FullScreenResult::ModeRefused) r = d->enterFullScreen(kDefaultWidth, kDefaultHeight, vsync);
    if (r == platform::FullScreenResult::ModeRefused) {
        ZQReport::warning("CreateFullScreenSurfaces: the display refuses full screen.\n");
        return false;
    }
    if (r == platform::FullScreenResult::SurfaceFailed) {
        ShowMessageBox("Failed to create primary surface.", "Note!", nullptr);
        return false;
    }

    // Set only after the display has entered full screen, so the returns above leave the old size
    // and buffer alone. It must precede the creation below, as CreateBackBuffer reads this size.
    s.width = w;
    s.height = hgt;
    MainWindowState& m = mainWindowState();
    m.viewOffsetX = 0;
    m.viewOffsetY = 0;
    if (h.createGumpDC) h.createGumpDC();
    else CreateBackBuffer();

    s.flipping = vsync;
    s.primary565 = d->surfaceFormat() == platform::PixelFormat::Rgb565;
    s.directDrawActive = true;
    return true;
}

void ReleaseDirectDraw()
{
    ScreenSurfaces& s = screenSurfaces();
    // The flag makes a repeated call leave the display alone. The screen size and the back buffer
    // stay as they are.
    if (s.directDrawActive) {
        if (platform::Display* d = platform::display()) d->leaveFullScreen();
    }
    s.flipping = false;
    s.directDrawActive = false;
}

namespace {
// The run cut at each screen row's end, each piece handed to put(destination row start, source, n).
template <class Put>
void forEachRowPiece(uint16_t* destination, const uint16_t* source, int position, int sourceIndex, int destinationPitch,
                     int count, int screenWidth, Put put)
{
    if (!destination || !source || count <= 0 || screenWidth <= 0 || position < 0 || sourceIndex < 0) return;
    const uint16_t* from = source + sourceIndex;
    // A run of 30 pixels at position 630 on a 640-pixel screen gives 10 pixels at row 0, column
    // 630, then 20 at row 1, column 0. The source is read on without a gap, while the destination
    // jumps by its pitch.
    while (count > 0) {
        int row = position / screenWidth;
        int column = position % screenWidth;
        int n = std::min(count, screenWidth - column);
        put(destination + static_cast<size_t>(row) * static_cast<size_t>(destinationPitch) + column, from, n);
        from += n;
        position += n;
        count -= n;
    }
}
}  // namespace

void CopyPixels(uint16_t* destination, const uint16_t* source, int position, int sourceIndex, int destinationPitch,
                int count, int screenWidth)
{
    forEachRowPiece(destination, source, position, sourceIndex, destinationPitch, count, screenWidth,
                    [](uint16_t* to, const uint16_t* from, int n) { std::memcpy(to, from, static_cast<size_t>(n) * 2); });
}

void CopyPixels565(uint16_t* destination, const uint16_t* source, int position, int sourceIndex,
                   int destinationPitch, int count, int screenWidth)
{
    forEachRowPiece(destination, source, position, sourceIndex, destinationPitch, count, screenWidth,
                    [](uint16_t* to, const uint16_t* from, int n) {
                        // Four pixels at a time, the same arithmetic on each 16-bit quarter of a word.
                        constexpr uint64_t kHigh = 0xFFC0FFC0FFC0FFC0ull;
                        // Marks the five blue bits, which stay in place while red and green move
                        // up one.
                        constexpr uint64_t kBlue = 0x001F001F001F001Full;
                        int i = 0;
                        for (; i + 4 <= n; i += 4) {
                            uint64_t four;
                            // Copied through memcpy because a pixel pointer need not be aligned
                            // for a 64-bit read.
                            std::memcpy(&four, from + i, sizeof four);
                            // The shift pushes each pixel's bit 15 into its neighbour's bit 0;
                            // kHigh clears the low six bits, so it never shows. 0x7FFF becomes
                            // 0xFFC0 | 0x1F = 0xFFDF, the same as Pixel555To565 gives.
                            four = ((four << 1) & kHigh) | (four & kBlue);
                            std::memcpy(to + i, &four, sizeof four);
                        }
                        // Up to three pixels are left: for n = 10, two words cover eight and this
                        // loop does two.
                        for (; i < n; ++i) to[i] = Pixel555To565(from[i]);
                    });
}

void RemapPixelsByHueColors(uint16_t* destination, const uint16_t* source, int count, const uint16_t* colors,
                            bool use565)
{
    if (!destination || !source) return;
    for (int i = 0; i < count; ++i) {
        uint16_t p = source[i];
        if (p == 0) continue;
        unsigned r = (p >> 10) & 0x1F, g = (p >> 5) & 0x1F, b = p & 0x1F;
        bool grey = r == g && g == b && (use565 || (p & 0x8000) == 0);
        // The table needs 32 entries, as r reaches 31. 0x294A has 10 in each channel and becomes
        // colors[10]; 0xA94A is the same grey with bit 15 set and is copied unchanged unless
        // use565 is on.
        destination[i] = (grey && colors) ? colors[r] : p;
    }
}

void RemapPixelsByHue(uint16_t* destination, const uint16_t* source, int count, int hue)
{
    WindowHooks& h = windowHooks();
    // Looked up once for the whole run. Without the hook, or when it returns null, grey pixels are
    // copied as they are.
    const uint16_t* colors = h.hueColors ? h.hueColors(hue) : nullptr;
    RemapPixelsByHueColors(destination, source, count, colors, config().use565);
}
