// Windows over the demo island through the real world pass, gump pass and present: the windows a
// frame leaves in the back buffer go before the world needs it bare (the next pass, a repaint under
// a still window, the ring scrolling, a reader of the world between frames), so every presented
// frame is the one a whole fresh repaint with the same windows presents.
#include "frame_fixture.h"

#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/system.h"
#include "window/mainwindow.h"
#include "window/window_hooks.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <functional>
#include <memory>
#include <optional>

namespace {

namespace w = datagen::demoworld;
constexpr uint32_t kChestSerial = 0x40007100;

// A window of one colour: with a checker of keyed holes that let the world show through, or solid
// with its picture's opaque rectangle claimed (the world pass then leaves the world under it out).
bool g_solidBlocks = false;
class Block : public CGump {
public:
    Block(int gx, int gy, int w, int h, uint16_t colour) : CGump(gx, gy, nullptr, nullptr, 1, w, h), solid(g_solidBlocks)
    {
        frames[0].picture = NewGumpBitmap(pitch, h, "frame pBMP");
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                frames[0].picture->row(j)[i] = (solid || (i / 8 + j / 8) % 2) ? colour : uint16_t{0};
    }
    Rect OpaqueArea() override { return solid ? OpaquePictureRect(framePicture(0)) : Rect{}; }
    // The picture gets a checker of holes (more of them, for a checkered one): what the window hid
    // shows through them.
    void holeIt()
    {
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
                if (((i + 4) / 8 + j / 8) % 2 == 0) frames[0].picture->row(j)[i] = 0;
        solid = false;
        PictureChanged();
    }
    bool solid;
};

class KeptWindows : public worldtest::IslandTest {
public:
    void SetUp() override
    {
        IslandTest::SetUp();
        platform::InitOptions opts;
        opts.backend = platform::BackendKind::Headless;
        ASSERT_TRUE(platform::init(opts, nullptr));
        windowHooks() = WindowHooks{};
        windowHooks().ringScrollOffset = [] { return static_cast<int64_t>(DrawManager::ringOffset); };
        gumpLinks().showUncoveredWorld = DrawManager::ShowUncoveredWorld;
        gumpLinks().showHiddenWorld = DrawManager::ShowHiddenWorld;
        CGumpManager::startup();
        ASSERT_TRUE(CreateMainWindow());
        platform::Event e;
        while (platform::pollEvent(e))
            if (e.kind != platform::EventKind::Quit) MainWindowProc(e);
        // The window opens at its own size: the island's screen again, as the fixture made it.
        ASSERT_TRUE(GraphicManager::setGameplayWindowPixelWidthAndHeight(width, height));
        screenSurfaces().width = width;
        screenSurfaces().height = height;
        CGumpManager::CreateGumpDC();
        ASSERT_TRUE(screenSurfaces().backBuffer);
        ASSERT_EQ(screenSurfaces().backBufferWidth, width);
    }
    void TearDown() override
    {
        if (CDynamicObj* chest = CObjectManager::FindObject(kChestSerial)) chest->Release();
        CGumpManager::shutdown();
        windowHooks() = WindowHooks{};
        gumpLinks() = GumpLinks{};
        g_solidBlocks = false;
        platform::shutdown();
        IslandTest::TearDown();
    }

    void frameStep() const
    {
        DrawManager::DrawDirtyRects();
        CGumpManager::DrawAllGumps(Rect{0, 0, width, height}, true);
    }
    static std::vector<uint16_t> presented()
    {
        std::optional<platform::Frame> f = platform::lastPresentedFrame();
        return f ? f->pixels : std::vector<uint16_t>{};
    }
    // The frame a whole repaint of the world with the same windows over it presents.
    std::vector<uint16_t> freshFrame() const
    {
        DrawManager::InvalidateAll();
        frameStep();
        return presented();
    }
    static ::testing::AssertionResult same(const std::vector<uint16_t>& got, const std::vector<uint16_t>& want, int w)
    {
        if (got.size() != want.size() || got.empty()) return ::testing::AssertionFailure() << "frames of other sizes";
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i] != want[i])
                return ::testing::AssertionFailure() << "pixel " << i % w << "," << i / w << " is " << got[i] << ", want " << want[i];
        return ::testing::AssertionSuccess();
    }
};

struct Change {
    const char* what;
    std::function<void(Block*& a, Block*& b)> apply;
    bool showsUnderSolid = true;  // false: a solid window hides the change whole
};

// With see-through windows (their world kept under them) and with solid ones (their world left
// out and drawn once it shows again).
class KeptOrHidden : public KeptWindows, public ::testing::WithParamInterface<bool> {};

TEST_P(KeptOrHidden, EveryFrameAfterAChangeIsTheFrameAFreshRepaintPresents)
{
    g_solidBlocks = GetParam();
    const Change changes[] = {
        {"a window moves", [](Block*& a, Block*&) { a->MoveBy(37, 23, false); }},
        {"a window closes",
         [](Block*&, Block*& b) {
             delete b;
             b = nullptr;
         }},
        {"the world changes under a still window",
         [](Block*&, Block*&) {
             auto* chest = new CContainerObj(kChestSerial, w::kChest, 0, true);
             chest->AddToWorld(w::kStandX, w::kStandY + 1, 0);
         },
         false},
        {"the view scrolls under the windows",
         [](Block*&, Block*&) {
             DrawManager::scrollX -= 44;
             DrawManager::scrollY += 22;
             DrawManager::ScrollView(44, -22);
         }},
        {"the view scrolls across the ring's end",
         [](Block*&, Block*&) {
             // The ring's end then lies at screen row 259, column 770: across both windows' rows.
             DrawManager::scrollX += 30;
             DrawManager::scrollY -= 260;
             DrawManager::ScrollView(-30, 260);
         }},
        {"a window is hidden", [](Block*& a, Block*&) { a->visible = 0; }},
        {"a window's picture gets holes", [](Block*& a, Block*&) { a->holeIt(); }},
        {"the view scrolls, then a window moves",
         [](Block*& a, Block*&) {
             DrawManager::scrollX -= 22;
             DrawManager::scrollY -= 22;
             DrawManager::ScrollView(22, 22);
             a->MoveBy(-60, 0, false);
         }},
    };
    for (const Change& c : changes) {
        // Over the player (the view's middle) and over a window of its own, the second overlapping the first.
        auto* a = new Block(300, 220, 200, 160, 0x7C1F);
        auto* b = new Block(420, 300, 150, 120, 0x03FF);
        CGumpManager::AddGump(a);
        CGumpManager::AddGump(b);
        const std::vector<uint16_t> before = freshFrame();
        frameStep();  // a frame with nothing dirty: the windows are drawn over what they left
        ASSERT_TRUE(same(presented(), before, width)) << c.what << ": a still frame";
        c.apply(a, b);
        frameStep();
        const std::vector<uint16_t> changed = presented();
        const std::vector<uint16_t> fresh = freshFrame();
        EXPECT_TRUE(same(changed, fresh, width)) << c.what;
        if (!GetParam() || c.showsUnderSolid) {
            EXPECT_FALSE(same(changed, before, width)) << c.what << ": the change shows";
        }
        delete a;
        delete b;
        if (CDynamicObj* chest = CObjectManager::FindObject(kChestSerial)) chest->Release();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, KeptOrHidden, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Solid" : "SeeThrough"; });

// A part of the world dirtied frame after frame under a solid window is left out every time, however
// long it goes on, and shows as it is when the window goes.
TEST_F(KeptWindows, APartDirtiedEveryFrameUnderASolidWindowStaysLeftOut)
{
    g_solidBlocks = true;
    auto* a = new Block(200, 150, 240, 180, 0x7C1F);
    CGumpManager::AddGump(a);
    freshFrame();
    for (int frame = 0; frame < 200; ++frame) {
        DrawManager::DirtyRect(Rect{250 + frame % 7, 200, 300 + frame % 7, 260});
        frameStep();
    }
    EXPECT_LE(screenSurfaces().hiddenWorld.size(), 8u) << "the same part is not recorded again and again";
    bool under = false;
    for (const Rect& m : screenSurfaces().hiddenWorld) under = under || (m.left <= 256 && m.top <= 200 && m.right >= 300);
    EXPECT_TRUE(under) << "and it is still left out";
    delete a;
    frameStep();
    const std::vector<uint16_t> shown = presented();
    EXPECT_TRUE(same(shown, freshFrame(), width));
}

// A window that goes between the world pass and the gump pass of one frame: the gump pass draws the
// world it no longer hides before it draws the windows.
TEST_F(KeptWindows, AWindowGoneBetweenTheTwoPassesOfAFrameLeavesNoHole)
{
    g_solidBlocks = true;
    const std::vector<uint16_t> bare = freshFrame();
    auto* a = new Block(200, 150, 240, 180, 0x7C1F);
    CGumpManager::AddGump(a);
    freshFrame();
    DrawManager::InvalidateAll();
    DrawManager::DrawDirtyRects();  // leaves the world under the window out
    delete a;
    CGumpManager::DrawAllGumps(Rect{0, 0, width, height}, true);
    EXPECT_TRUE(same(presented(), bare, width));
}

TEST_P(KeptOrHidden, TheWorldReadBetweenFramesIsTheWorldUnderTheWindows)
{
    g_solidBlocks = GetParam();
    const std::vector<uint16_t> bare = freshFrame();
    auto* a = new Block(100, 100, 64, 64, 0x7C1F);
    CGumpManager::AddGump(a);
    freshFrame();
    ASSERT_EQ(presented()[static_cast<size_t>(108) * width + 100], 0x7C1F) << "the window shows";
    for (auto [x, y] : {std::pair{100, 108}, {163, 163}, {130, 140}})
        EXPECT_EQ(DrawManager::ViewPixel(x, y), bare[static_cast<size_t>(y) * width + x]) << x << "," << y;
    frameStep();
    EXPECT_EQ(presented()[static_cast<size_t>(108) * width + 100], 0x7C1F) << "and shows again in the next frame";
    delete a;
}

}  // namespace
