// The movie's output: the front surface's form, the colour tables, the packing of pixel pairs, the
// brightness, and the presentation with doubling, interlace, line doubling, centring, offsets,
// clipping and stretching.
#include "movie_helpers.h"

namespace {

using movietest::Decoder;
using movietest::Front;

TEST(VideoMasks, BitCountsShiftsAndDepth)
{
    struct Case {
        uint32_t r, g, b;
        MoviePixelFormat f;
    } cases[] = {
        {0xF800, 0x07E0, 0x001F, {5, 6, 5, 11, 5, 0, 16}},
        {0x7C00, 0x03E0, 0x001F, {5, 5, 5, 10, 5, 0, 15}},
        {0x001F, 0x07E0, 0xF800, {5, 6, 5, 0, 5, 11, 16}},
        {0xFF0000, 0x00FF00, 0x0000FF, {8, 8, 8, 16, 8, 0, 24}},
        {0, 0, 0, {0, 0, 0, 0, 0, 0, 8}},
    };
    for (const Case& c : cases) {
        MoviePixelFormat f = VideoAnalyseMasks(c.r, c.g, c.b);
        EXPECT_EQ(f.redBits, c.f.redBits);
        EXPECT_EQ(f.greenBits, c.f.greenBits);
        EXPECT_EQ(f.blueBits, c.f.blueBits);
        EXPECT_EQ(f.redShift, c.f.redShift);
        EXPECT_EQ(f.greenShift, c.f.greenShift);
        EXPECT_EQ(f.blueShift, c.f.blueShift);
        EXPECT_EQ(f.bitsPerPixel, c.f.bitsPerPixel);
    }
}

TEST(VideoMasks, OnlyFifteenAndSixteenBitSurfacesArePresentedOn)
{
    for (uint32_t redMask : {0u, 0xFF0000u}) {
        Front front;
        front.surface.redMask = redMask;
        front.surface.greenMask = redMask ? 0xFF00 : 0;
        front.surface.blueMask = redMask ? 0xFF : 0;
        MovieControl c;
        c.front = &front.surface;
        auto p = MovieCreatePlayer(c);
        EXPECT_FALSE(VideoInitOutput(*p));
        EXPECT_FALSE(VideoDecodeFrame(*p, 3, movietest::flatFrame().data(), 12));
    }
    Decoder d(0, true);
    EXPECT_EQ(d.control.format.bitsPerPixel, 16);
    EXPECT_EQ(d.control.format.redShift, 11);
    EXPECT_EQ(d.control.format.greenBits, 6);
}

TEST(VideoColour, LumaAndChromaZeroGiveNearGrey)
{
    int rgb[3];
    VideoFirstConversionValues(0, 0, 0, rgb);  // m = 1: red +1, blue +2, green 0 - 1
    EXPECT_EQ(rgb[0], 130);
    EXPECT_EQ(rgb[1], 128);
    EXPECT_EQ(rgb[2], 131);
    VideoFirstConversionValues(0x40, 0, 0, rgb);  // the lowest sample, -64: Y = 1
    EXPECT_EQ(rgb[1], 1 - 1);
    Decoder d555, d565(0, true);
    EXPECT_EQ(VideoFirstConversion(d555.player->output.tables, 0, 0, 0) & 0xFFFF, (16u << 10) | (16u << 5) | 16u);
    EXPECT_EQ(VideoFirstConversion(d565.player->output.tables, 0, 0, 0) & 0xFFFF, (16u << 11) | (32u << 5) | 16u);
}

TEST(VideoColour, ChannelsAreClampedInsteadOfSpillingIntoTheNext)
{
    Decoder d;
    const VideoColourTables& t = d.player->output.tables;
    // The brightest luma with the largest red and blue chroma: red and blue saturate, green stays.
    uint32_t p = VideoFirstConversion(t, 63, 63, 63);
    EXPECT_EQ((p >> 10) & 31, 31u);
    EXPECT_EQ(p & 31, 31u);
    EXPECT_EQ(p & 0x8000, 0u);
    // The darkest: nothing below 0 borrows from the channel above.
    uint32_t q = VideoFirstConversion(t, -64, -64, -64);
    EXPECT_EQ(q & 31, 0u);
    EXPECT_EQ((q >> 10) & 31, 0u);
}

TEST(VideoColour, PixelPairsRoundTheFirstAndTruncateTheSecond)
{
    MoviePixelFormat f = VideoAnalyseMasks(0x7C00, 0x03E0, 0x001F);
    EXPECT_EQ(VideoPackPixelPair(13, 0, 0, f), (2u << 10) | (1u << 10) << 16);    // 13/8: 2 rounded, 1 truncated
    EXPECT_EQ(VideoPackPixelPair(12, 0, 0, f), (2u << 10) | (1u << 10) << 16);    // a half rounds away from zero
    EXPECT_EQ(VideoPackPixelPair(0, 0, 300, f) & 0xFFFF, 31u);                    // limited to 31
    // A negative contribution is borrowed from the channel above, so that adding words adds channels.
    uint32_t sum = VideoPackPixelPair(0, 100, 0, f) + VideoPackPixelPair(0, -13, 0, f);
    EXPECT_EQ(sum & 0xFFFF, (13u - 2u) << 5);
    EXPECT_EQ(sum >> 16, (12u - 1u) << 5);
}

TEST(VideoColour, TheSecondConversionClampsItsIndexesAndKeepsGreyGrey)
{
    Decoder d;
    const VideoColourTables& t = d.player->output.tables;
    EXPECT_EQ(VideoSecondConversion(t, 5000, 0, 0), 0x7FFFu);          // index 511: white
    EXPECT_EQ(VideoSecondConversion(t, -5000, 0, 0), 0u);              // index 0: black
    EXPECT_EQ(VideoSecondConversion(t, 0, -128, 127) & 0x8000, 0u);    // chroma far apart: no spill
    for (int y : {-50, -10, 0, 20, 50}) {
        auto c = movietest::rgbOf(static_cast<uint16_t>(VideoSecondConversion(t, y, 0, 0)));
        EXPECT_EQ(c[0], c[1]) << y;
        EXPECT_EQ(c[1], c[2]) << y;
    }
}

TEST(VideoColour, BrightnessHalvesTheSecondConversionNotTheFirst)
{
    Decoder full, half(movieflag::CallerBrightness, false, 50);
    const VideoColourTables& a = full.player->output.tables;
    const VideoColourTables& b = half.player->output.tables;
    // Entry k holds (2k - 383) x 1.164 reduced to 5 bits: at k = 250, 136 -> 17; halved 68 -> 8.
    EXPECT_EQ(a.red[250] & 0xFFFF, 17u << 10);
    EXPECT_EQ(b.red[250] & 0xFFFF, 8u << 10);
    EXPECT_EQ(VideoFirstConversion(a, 10, 3, -4), VideoFirstConversion(b, 10, 3, -4));
}

TEST(VideoColour, DoubledTablesHoldTheRoundedUpValueInTheHighHalf)
{
    Decoder d(movieflag::DoubleWidth);
    const VideoColourTables& t = d.player->output.tables;
    // k = 250: 136 -> 17 in the low half; 136 + 4 -> 17 in the high half; k = 252: 140 -> 17 and 18.
    EXPECT_EQ(t.blue[250], 17u | 17u << 16);
    EXPECT_EQ(t.blue[252], 17u | 18u << 16);
}

// A frame of picture size with every pixel telling its place, presented by the control's flags.
struct Presentation : testing::Test {
    Front front{64, 48};
    MovieControl control;
    std::vector<uint16_t> pixels;
    MovieFrame frame;

    void picture(int width, int height, bool doubled)
    {
        control.pictureWidth = width;
        control.pictureHeight = height;
        int fw = doubled ? 2 * width : width;
        pixels.resize(static_cast<size_t>(fw * height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < fw; ++x) pixels[static_cast<size_t>(y * fw + x)] = static_cast<uint16_t>(0x100 * y + x + 1);
        frame = MovieFrame{pixels.data(), fw, height, fw};
        std::fill(front.pixels.begin(), front.pixels.end(), 0x7777);
    }
    void present(uint32_t flags)
    {
        control.flags = flags;
        VideoBlitFrame(frame, control, front.surface);
    }
    uint16_t source(int x, int y) const { return static_cast<uint16_t>(0x100 * y + x + 1); }
};

TEST_F(Presentation, DoubledWidthAndInterlaceLeaveEveryOtherRowUntouched)
{
    // The intro's case at a smaller size: 32 x 24 doubled and interlaced fills 64 x 48.
    picture(32, 24, true);
    present(movieflag::DoubleWidth | movieflag::Interlace);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(front.at(x, y), y % 2 ? 0x7777 : source(x, y / 2)) << x << "," << y;
}

TEST_F(Presentation, LineDoublingShowsEachRowTwice)
{
    picture(64, 24, false);
    present(movieflag::LineDouble);
    for (int y = 0; y < 48; ++y) ASSERT_EQ(front.at(5, y), source(5, y / 2)) << y;
}

TEST_F(Presentation, CentringAndOffsets)
{
    picture(20, 10, false);
    present(movieflag::CentreX | movieflag::CentreY);
    EXPECT_EQ(front.at(22, 19), source(0, 0));
    EXPECT_EQ(front.at(41, 28), source(19, 9));
    EXPECT_EQ(front.at(21, 19), 0x7777);
    control.xOffset = 3;
    control.yOffset = -2;
    present(movieflag::OffsetX | movieflag::OffsetY);
    EXPECT_EQ(front.at(3, 0), source(0, 2));  // the rows above the surface are clipped
    EXPECT_EQ(front.at(22, 7), source(19, 9));
}

TEST_F(Presentation, CentringAPictureLargerThanTheSurfaceClipsIt)
{
    picture(96, 64, false);
    present(movieflag::CentreX | movieflag::CentreY);
    EXPECT_EQ(front.at(0, 0), source(16, 8));
    EXPECT_EQ(front.at(63, 47), source(79, 55));
    control.xOffset = 1000;
    present(movieflag::OffsetX);  // entirely outside: nothing drawn, nothing written past the surface
}

TEST_F(Presentation, PresentedSizesStretch)
{
    picture(16, 12, false);
    control.presentedWidth = 32;
    control.presentedHeight = 36;
    present(movieflag::PresentWidth | movieflag::PresentHeight);
    EXPECT_EQ(front.at(0, 0), source(0, 0));
    EXPECT_EQ(front.at(1, 2), source(0, 0));
    EXPECT_EQ(front.at(2, 3), source(1, 1));
    EXPECT_EQ(front.at(31, 35), source(15, 11));
    EXPECT_EQ(front.at(32, 0), 0x7777);
}

TEST(VideoFrames, CallerBuffersAreWrittenButNeverPresented)
{
    std::vector<uint16_t> a(32 * 16, 1), b(32 * 16, 2);
    Front front;
    MovieControl c;
    c.flags = movieflag::CallerBuffers | movieflag::DoubleWidth;
    c.front = &front.surface;
    c.currentBuffer = a.data();
    c.previousBuffer = b.data();
    c.bufferPixels = a.size();
    auto p = MovieCreatePlayer(c);
    ASSERT_TRUE(VideoInitOutput(*p));
    ASSERT_TRUE(VideoDecodeFrame(*p, 3, movietest::flatFrame(20).data(), 12));  // 16 x 16, doubled: 32 x 16
    EXPECT_NE(a[0], 1);
    VideoPresentFrame(*p);
    EXPECT_EQ(front.presents, 0);
    VideoSwapBuffers(*p);
    EXPECT_EQ(c.currentBuffer, b.data());
    // A frame bigger than the buffers is refused.
    std::vector<uint8_t> big = {32, 0, 16, 0, 100, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_FALSE(VideoDecodeFrame(*p, 3, big.data(), big.size()));
}

}  // namespace
