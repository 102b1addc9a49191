// PresentFrame and the display surfaces: the ring copy for every view offset, the pixel routines,
// and the frame's way past the software cursor.
#include "window_fixture.h"

#include <future>
#include <thread>

namespace {

// A small play area, so that every ring offset of it can be tried.
constexpr int W = 12;
constexpr int H = 8;
constexpr int N = W * H;

struct PresentFixture : WindowFixture {
    int32_t ring = 0;

    void makeSmallScreen()
    {
        start();
        windowHooks().ringScrollOffset = [this] { return ring; };
        screenSurfaces().width = W;
        screenSurfaces().height = H;
        CreateBackBuffer();
        ASSERT_TRUE(screenSurfaces().backBuffer);
        calls.clear();
    }

    void fill(uint16_t base)
    {
        for (int i = 0; i < N; ++i) screenSurfaces().backBuffer[i] = static_cast<uint16_t>(base + i);
    }

    // The frame must show ring pixel (d + y * W + x) mod N at (x, y).
    void expectFrameIsTheRing(int d, uint16_t base, bool to565)
    {
        std::optional<platform::Frame> f = platform::lastPresentedFrame();
        ASSERT_TRUE(f);
        ASSERT_EQ(f->width, W);
        ASSERT_EQ(f->height, H);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                uint16_t want = static_cast<uint16_t>(base + (d + y * W + x) % N);
                if (to565) want = Pixel555To565(want);
                ASSERT_EQ(f->pixel(x, y), want) << "d " << d << " at " << x << "," << y;
            }
        }
    }
};

enum class Path { Windowed, FullScreen, GdiFullScreen, FullScreen555 };
void PrintTo(Path p, std::ostream* os)
{
    const char* names[] = {"windowed", "full screen 5-6-5", "full screen copied as in a window", "full screen 5-5-5"};
    *os << names[static_cast<int>(p)];
}

class RingCopy : public PresentFixture, public testing::WithParamInterface<Path> {};

TEST_P(RingCopy, EveryViewOffsetReproducesTheBackBufferExactly)
{
    Path path = GetParam();
    platform::headless::setSurfacePitchPadding(5);  // the copies must honour the surface's pitch
    if (path == Path::FullScreen555) platform::headless::setFullScreenFormat(platform::PixelFormat::Rgb555);
    config().GDIFullScreen = path == Path::GdiFullScreen;
    gameplayWidth = W;
    gameplayHeight = H;
    config().AllowWindowResize = false;
    makeSmallScreen();
    if (path != Path::Windowed) {
        // The full-screen surface of the play area's size, as CreateFullScreenSurfaces makes it.
        ASSERT_TRUE(platform::display()->enterFullScreen(W, H, false) == platform::FullScreenResult::Entered);
        mainWindowState().fullScreen = true;
    }
    bool to565 = path == Path::FullScreen || path == Path::GdiFullScreen;
    // Two patterns by turns, so that a pixel the copy misses shows the previous frame's value.
    for (int d = 0; d < N; ++d) {
        uint16_t base = (d % 2) ? 0x0100 : 0x2000;
        fill(base);
        ring = d;
        PresentFrame();
        expectFrameIsTheRing(d, base, to565);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Present, RingCopy, testing::Values(Path::Windowed, Path::FullScreen, Path::GdiFullScreen,
                                                            Path::FullScreen555));

TEST_F(PresentFixture, TheViewOffsetsMoveTheFramesFirstPixel)
{
    makeSmallScreen();
    struct Case {
        int32_t ring;
        int vx, vy;
        int d;
    } cases[] = {
        {0, 0, 0, 0},
        {5, 3, 2, (5 - 2 * W - 3 + N) % N},  // negative before N is added
        {40, 4, 0, 36},
        {0, 0, 1, N - W},
        {N - 1, 0, 0, N - 1},
    };
    for (const Case& c : cases) {
        ring = c.ring;
        mainWindowState().viewOffsetX = c.vx;
        mainWindowState().viewOffsetY = c.vy;
        fill(0x0400);
        PresentFrame();
        expectFrameIsTheRing(c.d, 0x0400, false);
    }
}

TEST_F(PresentFixture, TheSoftwareCursorIsDrawnBeforeTheCopyAndTakenAwayAfterIt)
{
    makeSmallScreen();
    fill(0);
    windowHooks().drawCursor = [this] {
        screenSurfaces().backBuffer[0] = 0x7FFF;
        calls.push_back("drawCursor");
    };
    windowHooks().restoreUnderCursor = [this] {
        screenSurfaces().backBuffer[0] = 0;
        calls.push_back("restoreUnderCursor");
    };
    PresentFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"drawCursor", "restoreUnderCursor"}));
    EXPECT_EQ(platform::lastPresentedFrame()->pixel(0, 0), 0x7FFF);
    EXPECT_EQ(screenSurfaces().backBuffer[0], 0);
}

TEST_F(PresentFixture, WithoutABackBufferNothingIsPresentedAndTheLockIsFree)
{
    start();
    DeleteBackBufferBitmap();
    uint64_t before = platform::presentedFrameCount();
    PresentFrame();
    EXPECT_EQ(platform::presentedFrameCount(), before);
    bool free = std::async(std::launch::async, [] {
                    bool got = DisplayLock().try_lock();
                    if (got) DisplayLock().unlock();
                    return got;
                }).get();
    EXPECT_TRUE(free);
}

TEST_F(PresentFixture, ALostSurfaceSkipsOneFrame)
{
    makeSmallScreen();
    fill(1);
    PresentFrame();
    uint64_t count = platform::presentedFrameCount();
    platform::headless::loseSurface();
    PresentFrame();
    EXPECT_EQ(platform::presentedFrameCount(), count);
    PresentFrame();
    EXPECT_EQ(platform::presentedFrameCount(), count + 1);
}

TEST(PixelCopies, CopyPixels565ConvertsEachPixel)
{
    const struct {
        uint16_t in, out;
    } cases[] = {
        {0x7FFF, 0xFFDF},  // white: green gets a zero lowest bit
        {0xFFFF, 0xFFDF},  // bit 15 is dropped
        {0x7C00, 0xF800},
        {0x03E0, 0x07C0},
        {0x001F, 0x001F},
        {0x0000, 0x0000},
        {0x4210, 0x8410},
    };
    for (const auto& c : cases) {
        uint16_t src[5] = {c.in, c.in, c.in, c.in, c.in};  // four at a time, and one more
        uint16_t dst[5] = {};
        CopyPixels565(dst, src, 0, 0, 5, 5, 5);
        for (uint16_t v : dst) EXPECT_EQ(v, c.out) << std::hex << c.in;
        EXPECT_EQ(Pixel555To565(c.in), c.out);
    }
}

TEST(PixelCopies, RunsAreCutAtTheScreensRowEnds)
{
    // A 4-pixel-wide screen on a surface with rows 6 pixels apart: a run of 7 from position 2.
    uint16_t src[10];
    for (int i = 0; i < 10; ++i) src[i] = static_cast<uint16_t>(100 + i);
    for (bool convert : {false, true}) {
        uint16_t dst[24] = {};
        if (convert) CopyPixels565(dst, src, 2, 3, 6, 7, 4);
        else CopyPixels(dst, src, 2, 3, 6, 7, 4);
        auto v = [&](uint16_t p) { return convert ? Pixel555To565(p) : p; };
        // row 0 columns 2-3, row 1 columns 0-3, row 2 column 0
        const int at[] = {2, 3, 6, 7, 8, 9, 12};
        for (int i = 0; i < 7; ++i) EXPECT_EQ(dst[at[i]], v(static_cast<uint16_t>(103 + i)));
        EXPECT_EQ(dst[4], 0);  // the pitch's padding stays
        EXPECT_EQ(dst[10], 0);
        EXPECT_EQ(dst[13], 0);
    }
}

TEST(PixelCopies, RemapPixelsByHueColoursGreysOnly)
{
    uint16_t colors[32];
    for (int i = 0; i < 32; ++i) colors[i] = static_cast<uint16_t>(0x1000 + i);
    const uint16_t src[] = {0x4210, 0x4211, 0x0000, 0x7FFF, 0xC210, 0x0421};
    uint16_t dst[6];
    std::fill(std::begin(dst), std::end(dst), 0x5555);
    RemapPixelsByHueColors(dst, src, 6, colors, false);
    EXPECT_EQ(dst[0], 0x1010);  // grey 16 becomes the hue's colour 16
    EXPECT_EQ(dst[1], 0x4211);  // not grey: copied
    EXPECT_EQ(dst[2], 0x5555);  // 0 is transparent: nothing written
    EXPECT_EQ(dst[3], 0x101F);  // white is grey 31
    EXPECT_EQ(dst[4], 0xC210);  // with bit 15 it is no grey in 5-5-5 output
    EXPECT_EQ(dst[5], 0x1001);
    RemapPixelsByHueColors(dst, src, 6, colors, true);
    EXPECT_EQ(dst[4], 0x1010);  // in 5-6-5 output bit 15 is colour
}

TEST_F(WindowFixture, RemapPixelsByHueTakesTheHueFromTheHueTable)
{
    static uint16_t hue7[32];
    for (int i = 0; i < 32; ++i) hue7[i] = static_cast<uint16_t>(0x2000 + i);
    windowHooks().hueColors = [](int hue) -> const uint16_t* { return hue == 7 ? hue7 : nullptr; };
    uint16_t src[2] = {0x4210, 0x4211};
    uint16_t dst[2] = {};
    RemapPixelsByHue(dst, src, 2, 7);
    EXPECT_EQ(dst[0], 0x2010);
    EXPECT_EQ(dst[1], 0x4211);
    RemapPixelsByHue(dst, src, 2, 8);  // no such hue: the glyph keeps its greys
    EXPECT_EQ(dst[0], 0x4210);
}

TEST(Surfaces, BlitBitmapClipsToBothSides)
{
    uint16_t* pixels = nullptr;
    DibSection* dib = CreateBackBufferDIB(4, 3, &pixels);
    ASSERT_TRUE(dib);
    ASSERT_EQ(pixels, dib->pixels);
    for (int i = 0; i < 12; ++i) pixels[i] = static_cast<uint16_t>(i + 1);
    uint16_t target[5 * 4] = {};  // 5 x 4, pitch 5
    BlitBitmap(target, 5, 4, 5, 3, -1, 4, 3, dib, 0, 0);
    // Rows 1-2 of the bitmap land at rows 0-1, columns 3-4 (the rest is clipped).
    EXPECT_EQ(target[0 * 5 + 3], 5);
    EXPECT_EQ(target[0 * 5 + 4], 6);
    EXPECT_EQ(target[1 * 5 + 3], 9);
    EXPECT_EQ(target[1 * 5 + 4], 10);
    EXPECT_EQ(target[2 * 5 + 3], 0);
    DeleteGdiObject(dib);
    EXPECT_FALSE(CreateBackBufferDIB(0, 10, &pixels));
    EXPECT_EQ(pixels, nullptr);
}

TEST_F(WindowFixture, BackBufferFollowsUse565AndTheSaveBufferOnlyGrows)
{
    config().use565 = true;
    start();
    ScreenSurfaces& s = screenSurfaces();
    ASSERT_TRUE(s.dib);
    EXPECT_TRUE(s.dib->is565);
    EXPECT_EQ(platform::display()->surfaceFormat(), platform::PixelFormat::Rgb565);
    EXPECT_EQ(s.saveBuffer.size(), 640u * 480u);
    s.width = 320;
    s.height = 200;
    CreateBackBuffer();
    EXPECT_EQ(s.saveBuffer.size(), 640u * 480u);
    EXPECT_EQ(s.backBufferWidth, 320);
    EXPECT_TRUE(called("invalidateAll"));
}

}  // namespace
