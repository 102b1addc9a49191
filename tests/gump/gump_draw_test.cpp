// The drawing pass: gumps over a world painted once into the ring back buffer, presented frames
// compared pixel by pixel, the world put back exactly, the rectangle split at the ring's wrap, and
// tooltips after their delay.
#include "gump_fixture.h"

#include "datagen/language_files.h"
#include "gump/core/tooltip_gump.h"

namespace gumptest {
namespace {

class DrawPass : public GumpTest {};

// Gumps that overlap, stick out of the screen, have holes and children.
void addScene()
{
    GumpTest::add(-5, -3, 20, 15, [](int x, int y) { return uint16_t((x + y) % 5 == 0 ? 0 : 0x7C00 | x); });
    TestGump* window = GumpTest::add(10, 8, 30, 20, [](int x, int y) { return uint16_t(0x03E0 | (x * y % 31)); });
    TestGump* child = GumpTest::addChild(window, 4, 3, 8, 6, [](int x, int) { return uint16_t(x == 2 ? 0 : 0x001F); });
    (void)child;
    GumpTest::add(50, 40, 30, 20, 0x5294);  // past the bottom-right corner
    GumpTest::add(20, 12, 6, 6, [](int x, int y) { return uint16_t(x == y ? 0x4210 : 0); });
}

class RingOffsets : public DrawPass, public testing::WithParamInterface<int> {};

TEST_P(RingOffsets, GumpsShowOverTheWorldAndTheWorldComesBackExactly)
{
    startGumps(64, 48);
    ring = GetParam();
    // The window's view offset moves screen pixel 0 along the ring as well.
    mainWindowState().viewOffsetX = GetParam() % 3;
    mainWindowState().viewOffsetY = GetParam() % 2;
    paintWorld();
    addScene();
    for (int frame = 0; frame < 3; ++frame) {
        drawAll();
        ASSERT_TRUE(frameIs(expectedScreen())) << "frame " << frame;
        ASSERT_TRUE(worldIntact()) << "frame " << frame;
        EXPECT_EQ(CGumpManager::saveUnderCount(), 0);
        // The gumps move; the world is not painted again.
        for (CGump* g = CGumpManager::head(); g; g = g->next) g->MoveBy(7, -2, false);
    }
}

// The ring start at 0, inside a row, at a row's start, at the last pixel, and with the view offset.
INSTANTIATE_TEST_SUITE_P(Ring, RingOffsets, testing::Values(0, 1, 63, 64, 64 * 10, 64 * 10 + 17, 64 * 47 + 5, 3071));

TEST_F(DrawPass, TheRectangleIsSplitAtTheWrapAndOnlyTheLastPiecePresents)
{
    startGumps(64, 48);
    TestGump* cover = add(0, 0, 64, 48, 0x1234);
    const int n = 64 * 48;
    struct Case {
        const char* what;
        int ring;
        Rect rect;
        std::vector<Rect> pieces;
    };
    const Case cases[] = {
        {"no wrap", 0, {0, 0, 64, 48}, {{0, 0, 64, 48}}},
        {"wrap at a row's start", n - 640, {0, 0, 64, 48}, {{0, 0, 64, 10}, {0, 10, 64, 48}}},
        {"wrap inside the columns", n - 657, {0, 0, 64, 48}, {{0, 0, 17, 11}, {17, 0, 64, 10}, {17, 10, 64, 48}, {0, 11, 17, 48}}},
        {"wrap right of the rectangle", n - 657, {0, 0, 10, 48}, {{0, 0, 10, 11}, {0, 11, 10, 48}}},
        {"wrap left of the rectangle", n - 657, {20, 5, 40, 30}, {{20, 5, 40, 10}, {20, 10, 40, 30}}},
        {"rectangle before the wrap", n - 657, {0, 0, 64, 5}, {{0, 0, 64, 5}}},
        {"rectangle after the wrap", n - 657, {0, 20, 64, 30}, {{0, 20, 64, 30}}},
    };
    for (const Case& c : cases) {
        ring = c.ring;
        paintWorld();
        cover->drawRects.clear();
        uint64_t presented = platform::presentedFrameCount();
        CGumpManager::DrawAllGumps(c.rect, true);
        ASSERT_EQ(cover->drawRects.size(), c.pieces.size()) << c.what;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            const Rect& got = cover->drawRects[i];
            const Rect& want = c.pieces[i];
            EXPECT_TRUE(got.left == want.left && got.top == want.top && got.right == want.right && got.bottom == want.bottom)
                << c.what << " piece " << i << ": {" << got.left << "," << got.top << "," << got.right << "," << got.bottom << "}";
        }
        EXPECT_EQ(platform::presentedFrameCount(), presented + 1) << c.what;
        EXPECT_TRUE(worldIntact()) << c.what;
    }
    // The pieces together draw exactly the rectangle.
    ring = n - 657;
    paintWorld();
    CGumpManager::DrawAllGumps(Rect{0, 0, 64, 48}, true);
    EXPECT_TRUE(frameIs(std::vector<uint16_t>(static_cast<size_t>(n), 0x1234)));
}

TEST_F(DrawPass, AnEmptyRectangleStillPresentsWhenFlushed)
{
    startGumps(64, 48);
    add(0, 0, 10, 10, 0x1234);
    uint64_t presented = platform::presentedFrameCount();
    CGumpManager::DrawAllGumps(Rect{5, 5, 5, 20}, true);
    EXPECT_EQ(platform::presentedFrameCount(), presented + 1);
    CGumpManager::DrawAllGumps(Rect{5, 5, 5, 20}, false);
    EXPECT_EQ(platform::presentedFrameCount(), presented + 1);
}

TEST_F(DrawPass, MoreAreasThanTheOldRecordHeldAreAllPutBack)
{
    startGumps(200, 200);
    paintWorld();
    const int count = 33000;  // beyond the 32768 records of a fixed table
    for (int i = 0; i < count; ++i) add(i % 200, i / 200, 1, 1, 0x7FFF);
    int recorded = 0;
    auto* last = add(0, 0, 1, 1, 0x7FFF);  // drawn last, when every area is saved
    last->onDraw = [&](TestGump*) { recorded = CGumpManager::saveUnderCount(); };
    drawAll();
    EXPECT_EQ(recorded, count + 1);
    EXPECT_TRUE(frameIs(expectedScreen()));
    EXPECT_TRUE(worldIntact());
}

TEST_F(DrawPass, AGumpThatFailsItsCheckEndsThePassAndIsNotDeleted)
{
    startGumps(64, 48);
    paintWorld();
    TestGump* bottom = add(0, 0, 10, 10, 0x1111);
    TestGump* broken = add(20, 0, 10, 10, 0x2222);
    TestGump* top = add(40, 0, 10, 10, 0x3333);
    bool brokenGone = false;
    broken->deleted = &brokenGone;
    auto* word = const_cast<uint32_t*>(broken->validationWordAddress());
    uint32_t good = *word;
    *word = 0x12345678;
    drawAll();
    *word = good;
    EXPECT_FALSE(brokenGone);
    EXPECT_EQ(topLevel(), (std::vector<CGump*>{top, broken, bottom}));
    EXPECT_EQ(linesContaining("breaking out of pre-draw loop"), 1u);
    EXPECT_EQ(linesContaining("breaking out of draw loop"), 1u);
    EXPECT_EQ(top->drawRects.size(), 0u) << "the pass ended below it";
    // Only the gump below the broken one was drawn, and its area went back.
    std::vector<uint16_t> want(64 * 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) want[y * 64 + x] = (x < 10 && y < 10) ? 0x1111 : worldPixel(x, y);
    EXPECT_TRUE(frameIs(want));
    EXPECT_TRUE(worldIntact());
}

// A window over others, opaque inside a one-pixel transparent border, at several places and ring
// starts: the windows below are drawn only in pieces that its opaque part does not meet, and every
// frame is still the world with the windows over it, bottom-up.
struct CoverCase {
    const char* what;
    int ring;
    int x, y;
};
class OpaqueCover : public DrawPass, public testing::WithParamInterface<CoverCase> {};

TEST_P(OpaqueCover, WindowsBelowAreLeftOutUnderItAndTheFrameStaysTheSame)
{
    const CoverCase& c = GetParam();
    startGumps(64, 48);
    ring = c.ring;
    paintWorld();
    TestGump* holed = add(4, 4, 24, 18, [](int x, int y) { return uint16_t((x * 3 + y) % 7 == 0 ? 0 : 0x7C00 | x); });
    TestGump* plain = add(20, 14, 30, 22, [](int x, int y) { return uint16_t((x + 2 * y) % 31); });
    plain->colorKey = false;
    addChild(plain, 3, 2, 10, 8, [](int x, int) { return uint16_t(x == 4 ? 0 : 0x001F); });
    const int w = 26, h = 20;
    TestGump* top = add(c.x, c.y, w, h, [](int x, int y) {
        return uint16_t(x == 0 || y == 0 || x == w - 1 || y == h - 1 ? 0 : 0x2000 | (x * y % 1024));
    });
    top->claimsOpaque = true;
    const Rect hidden{std::max(c.x + 1, 0), std::max(c.y + 1, 0), std::min(c.x + w - 1, W()), std::min(c.y + h - 1, H())};
    ASSERT_TRUE(RectsIntersect(hidden, holed->screenRect()) || RectsIntersect(hidden, plain->screenRect())) << c.what;
    for (int frame = 0; frame < 2; ++frame) {
        holed->drawRects.clear();
        plain->drawRects.clear();
        drawAll();
        ASSERT_TRUE(frameIs(expectedScreen())) << c.what << ", frame " << frame;
        ASSERT_TRUE(worldIntact()) << c.what << ", frame " << frame;
        for (TestGump* below : {holed, plain}) {
            ASSERT_FALSE(below->drawRects.empty()) << c.what;  // each still runs its drawing
            // No piece it is drawn in meets the hidden part inside its own rectangle.
            const Rect own = below->screenRect();
            for (const Rect& r : below->drawRects) {
                if (!RectsIntersect(r, own)) continue;
                Rect mine;
                CGump::IntersectRects(r, own, mine);
                EXPECT_FALSE(RectsIntersect(mine, hidden)) << c.what << ": drawn in {" << r.left << "," << r.top << ","
                                                           << r.right << "," << r.bottom << "}";
            }
        }
    }
    // The cover moves away: what it hid is drawn again.
    top->MoveBy(64, 48, false);
    paintWorld();
    drawAll();
    EXPECT_TRUE(frameIs(expectedScreen())) << c.what << ", moved away";
    EXPECT_TRUE(worldIntact()) << c.what << ", moved away";
}

INSTANTIATE_TEST_SUITE_P(Places, OpaqueCover,
                         testing::Values(CoverCase{"over both windows", 0, 12, 10}, CoverCase{"over a corner", 0, 36, 28},
                                         CoverCase{"hiding one window whole", 0, 2, 2},
                                         CoverCase{"partly off the screen", 0, -6, -5},
                                         CoverCase{"across the ring's wrap", 64 * 20 + 9, 12, 10}));

TEST_F(DrawPass, TheOpaqueRectangleIsThePicturesLargestWithoutATransparentPixel)
{
    startGumps(64, 48);
    struct Case {
        const char* what;
        int w, h;
        TestGump::Pattern pattern;
        Rect want;
    };
    const Case cases[] = {
        {"opaque", 8, 6, [](int, int) { return uint16_t(1); }, {0, 0, 8, 6}},
        {"transparent", 8, 6, [](int, int) { return uint16_t(0); }, {0, 0, 0, 0}},
        {"a transparent border", 8, 6, [](int x, int y) { return uint16_t(x == 0 || y == 0 || x == 7 || y == 5 ? 0 : 9); },
         {1, 1, 7, 5}},
        {"one hole", 10, 6, [](int x, int y) { return uint16_t(x == 3 && y == 2 ? 0 : 9); }, {4, 0, 10, 6}},
        {"an L", 10, 6, [](int x, int y) { return uint16_t(x >= 6 && y < 2 ? 0 : 9); }, {0, 2, 10, 6}},
    };
    for (const Case& c : cases) {
        TestGump* g = add(0, 0, c.w, c.h, c.pattern);
        // The picture is a pitch wide (a multiple of 8): the columns past the width are transparent.
        const Rect got = g->opaqueRectOf(g->framePicture(0));
        EXPECT_TRUE(got.left == c.want.left && got.top == c.want.top && got.right == c.want.right &&
                    got.bottom == c.want.bottom)
            << c.what << ": {" << got.left << "," << got.top << "," << got.right << "," << got.bottom << "}";
        delete g;
    }
    // A change of the picture that the class reports is seen at the next question.
    TestGump* g = add(0, 0, 8, 6, [](int, int) { return uint16_t(1); });
    EXPECT_FALSE(g->opaqueRectOf(g->framePicture(0)).empty());
    g->framePicture(0)->row(2)[2] = 0;
    g->pictureChanged();
    const Rect got = g->opaqueRectOf(g->framePicture(0));
    EXPECT_TRUE(got.left == 3 && got.top == 0 && got.right == 8 && got.bottom == 6)
        << "{" << got.left << "," << got.top << "," << got.right << "," << got.bottom << "}";
}

TEST_F(DrawPass, TheBaseDrawCopiesOnlyWhatThePictureHolds)
{
    startGumps(64, 48);
    paintWorld();
    TestGump* g = add(4, 4, 8, 8, 0x1234);  // an 8 x 8 picture
    g->width = 30;                          // a size the picture does not have
    g->height = 30;
    TestGump* hidden = add(30, 30, 8, 8, 0x4321);
    hidden->visible = 0;
    drawAll();
    std::vector<uint16_t> want(64 * 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) want[y * 64 + x] = (x >= 4 && x < 12 && y >= 4 && y < 12) ? 0x1234 : worldPixel(x, y);
    EXPECT_TRUE(frameIs(want));
    EXPECT_TRUE(worldIntact());
    g->currentFrame = 3;  // beyond the frame table: nothing of it is drawn
    drawAll();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) want[y * 64 + x] = worldPixel(x, y);
    EXPECT_TRUE(frameIs(want));
}

TEST_F(DrawPass, DrawFrameZeroClippedKeepsChildrenInsideThePicture)
{
    startGumps(64, 48);
    paintWorld();
    TestGump* window = add(10, 10, 16, 16, 0x1111);
    window->frameZeroClipped = true;
    addChild(window, 8, 8, 10, 10, 0x2222);  // spills 2 pixels past the window's picture
    drawAll();
    std::vector<uint16_t> want(64 * 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            uint16_t p = worldPixel(x, y);
            if (x >= 10 && x < 26 && y >= 10 && y < 26) p = (x >= 18 && y >= 18) ? 0x2222 : 0x1111;
            want[y * 64 + x] = p;
        }
    EXPECT_TRUE(frameIs(want));
    EXPECT_TRUE(worldIntact());
}

// ---- tooltips ----------------------------------------------------------------------------------

class Tooltips : public DrawPass {
public:
    BlockText text;
    CGump* shown = nullptr;
    Rect shownRect;
    TestGump* watcher = nullptr;

    void SetUp() override
    {
        DrawPass::SetUp();
        auto section = [this](const std::string& name, int count) {
            datagen::SectionFile s;
            s.name = name;
            for (int i = 0; i < count; ++i) s.texts.push_back(u"" + std::u16string(name.begin(), name.end()) + u" " + toU16(i));
            extraFiles[name + ".enu"] = datagen::sectionIff(s);
        };
        section("gt_0000", 10);
        section("gt_1010", 6);
        section("gt_5400", 1);
        section("gt_5000", 402);
        section("tooltips", 4);
        setTooltipText(&text);
        config().UseToolTips = true;
        config().ToolTipPreDelay = 1000;
        gumpLinks().cursorSize = [](int& w, int& h) {
            w = 12;
            h = 20;
        };
    }
    static std::u16string toU16(int i)
    {
        std::string s = std::to_string(i);
        return std::u16string(s.begin(), s.end());
    }
    // A gump at the bottom of the list (made first) that sees, while it is drawn, this pass's tooltip.
    void watch()
    {
        watcher = add(0, 0, 1, 1, 0x0001);
        watcher->onDraw = [this](TestGump*) {
            shown = CGumpManager::tooltipGump();
            if (shown) shownRect = shown->screenRect();
        };
    }
    bool pass()
    {
        shown = nullptr;
        drawAll();
        EXPECT_EQ(CGumpManager::tooltipGump(), nullptr) << "a tooltip lives for one pass";
        return shown != nullptr;
    }
    static std::string textOf(int number)
    {
        const UnicodeString* s = CGumpManager::GetTooltipText(number);
        return s ? unicodeToUtf8(s->text()) : "<none>";
    }
};

TEST_F(Tooltips, TextsComeFromTheFirstSectionThatHoldsTheNumber)
{
    startGumps();
    EXPECT_EQ(textOf(100003), "tooltips 3");
    EXPECT_EQ(textOf(1015), "gt_1010 5");
    EXPECT_EQ(textOf(5400), "gt_5400 0");
    EXPECT_EQ(textOf(5401), "gt_5000 401") << "beyond gt_5400's count";
    EXPECT_EQ(textOf(3), "gt_0000 3");
    EXPECT_EQ(textOf(1016), "<none>") << "beyond gt_1010 and gt_0000";
    EXPECT_EQ(textOf(-1), "<none>");
}

TEST_F(Tooltips, ATooltipShowsOnceTheMouseRestedLongerThanTheDelay)
{
    startGumps(640, 480);
    watch();
    TestGump* a = add(10, 10, 40, 40, 0x1111);
    a->tooltip = 3;
    TestGump* b = add(100, 10, 40, 40, 0x2222);
    b->tooltip = 100001;
    mouseX = 15;
    mouseY = 15;
    EXPECT_FALSE(pass()) << "the first pass only notes the gump";
    clock.advance(1000);
    EXPECT_FALSE(pass()) << "exactly the delay is not enough";
    clock.advance(1);
    ASSERT_TRUE(pass());
    EXPECT_EQ(shownRect.left, 15 + 12) << "beside the cursor";
    EXPECT_EQ(shownRect.top, 15);
    EXPECT_TRUE(pass()) << "made again every pass while the mouse stays";

    mouseX = 110;  // another gump: the delay starts again
    EXPECT_FALSE(pass());
    clock.advance(1001);
    EXPECT_TRUE(pass());
    EXPECT_EQ(topLevel(), (std::vector<CGump*>{b, a, watcher})) << "no tooltip is left in the list";
}

TEST_F(Tooltips, PlacementFollowsTheMousesSideOfTheScreen)
{
    startGumps(640, 480);
    watch();
    TestGump* g = add(0, 0, 640, 480, 0x1111);
    g->tooltip = 3;
    struct Case {
        int mx, my;
        bool left, above;
    };
    for (const Case& c : {Case{100, 100, false, false}, Case{321, 100, true, false}, Case{100, 241, false, true},
                          Case{400, 300, true, true}, Case{320, 240, false, false}}) {
        mouseX = c.mx;
        mouseY = c.my;
        pass();
        clock.advance(1001);
        ASSERT_TRUE(pass()) << c.mx << "," << c.my;
        int w = shownRect.width(), h = shownRect.height();
        EXPECT_EQ(shownRect.left, c.left ? c.mx - w : c.mx + 12) << c.mx << "," << c.my;
        EXPECT_EQ(shownRect.top, c.above ? c.my - h : c.my) << c.mx << "," << c.my;
    }
}

TEST_F(Tooltips, NoTooltipOffScreenForTutorialsOrWithoutText)
{
    startGumps(64, 48);
    paintWorld();
    watch();
    TestGump* g = add(0, 0, 64, 48, 0x1111);
    g->tooltip = 3;
    mouseX = 60;  // on a 64-pixel screen the tooltip goes right of the cursor: past the edge
    mouseY = 10;
    pass();
    clock.advance(2000);
    EXPECT_FALSE(pass());
    EXPECT_TRUE(worldIntact());

    mouseX = 10;
    g->debugName = "tutorial gump";
    pass();
    clock.advance(2000);
    EXPECT_FALSE(pass()) << "tutorial pages show none";
    g->debugName = "test gump";

    for (int number : {-1, 1016}) {  // no number, and a number without text
        g->tooltip = number;
        pass();
        clock.advance(2000);
        EXPECT_FALSE(pass()) << number;
    }
    config().UseToolTips = false;
    g->tooltip = 3;
    pass();
    clock.advance(2000);
    EXPECT_FALSE(pass()) << "tooltips switched off";
}

TEST_F(Tooltips, TheTooltipIsDrawnOverTheGumpsForOneFrameOnly)
{
    startGumps(640, 480);
    paintWorld();
    watch();
    TestGump* g = add(0, 0, 200, 200, 0x1111);
    g->tooltip = 3;
    mouseX = 20;
    mouseY = 30;
    pass();
    clock.advance(1001);
    ASSERT_TRUE(pass());
    // The text's block, 1 pixel into the text area (4 pixels into the box), in the text colour.
    std::optional<platform::Frame> f = platform::lastPresentedFrame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->pixel(shownRect.left + 5, shownRect.top + 5), 0x7FFF);
    EXPECT_EQ(f->pixel(shownRect.left + 4, shownRect.top + 4), 1) << "the outline";
    EXPECT_TRUE(worldIntact()) << "the tooltip's area is put back with the rest";
}

}  // namespace
}  // namespace gumptest
