// The graphic manager's frame operations: the whole-screen redraw, the death fade's 31 steps with
// its message and its end, darkening in both pixel forms, the start-up's game view and main menu,
// and the art replacement.
#include "gump_fixture.h"

#include "appstate/app_hooks.h"
#include "data/cdhdcache.h"
#include "gfx/graphic_manager.h"

namespace gumptest {
namespace {

// Drives the graphic manager through whole frames and checks what comes out: the world in the ring
// back buffer, the presented frame, and the calls made to the gump hooks. SetUp puts recorders in
// those hooks, so `made` holds the bark and death menu in order of creation and `invalidations`
// counts view invalidations. A test calls startFrames first, then connect, because UpdateDeathFade
// draws nothing without a connection object. With the fade step at 0 that call is an ordinary
// frame; from 1 to 31 it darkens the view instead.
class Frame : public GumpTest {
public:
    int invalidations = 0;
    std::vector<std::string> made;

    void SetUp() override
    {
        GumpTest::SetUp();
        windowHooks().invalidateAll = [this] { ++invalidations; };
        gumpLinks().createSystemBark = [this](const char* text, int hue, int font) -> CGump* {
            made.push_back(std::string("bark ") + text + " " + std::to_string(hue) + " " + std::to_string(font));
            // The odd size pins the rounding when the text is centred: 41 / 2 gives 20 and 11 / 2
            // gives 5, the offsets the fade test expects.
            TestGump* bark = add(0, 0, 41, 11, 0x7FFF);
            bark->bark = true;
            return bark;
        };
        gumpLinks().createDeathMenu = [this]() -> CGump* {
            made.push_back("death menu");
            return new TestGump(0, 0, 30, 30, 0x0421);
        };
        // With this off the fade ends in the death menu; the ghost test turns it on before the
        // last step.
        config().AssumePlayAsGhost = false;
    }
    void startFrames(int w = 64, int h = 48)
    {
        startGumps(w, h);
        GraphicManager::startup();  // the gameplay window of 640 x 480
        invalidations = 0;          // making the back buffer dirtied the view
    }
    void connect() { replaceCurrentConnection(new CClientSock()); }
    // A 5-5-5 pixel darkened `steps` times.
    static uint16_t darkened(uint16_t p, int steps)
    {
        // Each channel stops at 0 on its own, so a dark channel never borrows from its neighbour:
        // 3 after 5 steps is 0, not -2.
        auto ch = [steps](int c) { return c > steps ? c - steps : 0; };
        return static_cast<uint16_t>((ch((p >> 10) & 31) << 10) | (ch((p >> 5) & 31) << 5) | ch(p & 31));
    }
};

TEST_F(Frame, WithoutAConnectionObjectNothingIsDrawn)
{
    startFrames();
    paintWorld();
    add(0, 0, 10, 10, 0x1234);
    uint64_t presented = platform::presentedFrameCount();
    GraphicManager::UpdateDeathFade();
    EXPECT_EQ(platform::presentedFrameCount(), presented);
    EXPECT_EQ(worldPasses, 0);
    EXPECT_TRUE(worldIntact());
}

TEST_F(Frame, AFrameIsTheWorldPassThenTheGumpsPresented)
{
    startFrames();
    connect();
    paintWorld();
    add(3, 3, 10, 10, 0x1234);
    int redraws = 0;
    appHooks().redrawInput = [&] { ++redraws; };
    uint64_t presented = platform::presentedFrameCount();
    GraphicManager::UpdateDeathFade();
    // No fade is running, so one call makes one world pass, draws the gumps over it and presents
    // once.
    EXPECT_EQ(worldPasses, 1);
    EXPECT_EQ(platform::presentedFrameCount(), presented + 1);
    EXPECT_TRUE(frameIs(expectedScreen()));
    EXPECT_TRUE(worldIntact());
    EXPECT_EQ(redraws, 0);
    config().FrameCounter = true;
    GraphicManager::UpdateDeathFade();
    EXPECT_EQ(redraws, 1) << "the speech line keeps its frame rate current";
    // The hook holds a reference to the local `redraws`, so it must be cleared before the test
    // returns.
    appHooks().redrawInput = nullptr;
}

TEST_F(Frame, TheDeathFadeDarkensTheGameViewThirtyOneTimesThenOffersTheMenu)
{
    startFrames(800, 600);  // the gameplay window (640 x 480) in a larger play area
    connect();
    // The buffer ends 2500 pixels after the ring's start, so the wrap falls in screen row 3 at
    // column 100 (3 * 800 + 100), inside the game view.
    ring = 800 * 600 - 800 * 3 - 100;  // rows of the game view run across the end of the buffer
    paintWorld();
    // White starts every channel at 31, so after frame n each must read 31 - n.
    screenPixel(5, 5) = 0x7FFF;
    GraphicManager::setDeathFadeStep(1);
    // The world darkens; from the 15th frame the text and then the menu stand over it in the back buffer.
    for (int frame = 1; frame <= 31; ++frame) {
        GraphicManager::UpdateDeathFade();
        int c = 31 - frame;
        ASSERT_EQ(worldAt(5, 5), (c << 10) | (c << 5) | c) << "frame " << frame;
        for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}, {320, 1}}) {
            ASSERT_EQ(worldAt(x, y), darkened(worldPixel(x, y), frame)) << x << "," << y << " frame " << frame;
        }
        // The first two points lie just past the right and bottom edges, where an off-by-one in
        // the darkened area would show.
        for (auto [x, y] : {std::pair{640, 0}, {0, 480}, {700, 500}, {799, 599}}) {
            ASSERT_EQ(worldAt(x, y), worldPixel(x, y)) << "outside the gameplay window at " << x << "," << y;
        }
        // Each step darkens what the step before left in the buffer; a world pass in between would
        // bring back the full colours.
        EXPECT_EQ(worldPasses, 0) << "the world is not redrawn while the fade runs";
        if (frame == 14) {
            EXPECT_TRUE(made.empty());
        }
        if (frame == 15) {
            ASSERT_EQ(made, std::vector<std::string>{"bark You are dead. 0 3"});
            // Centred in the 640 x 480 game view, not in the 800 x 600 screen, which would give
            // 400 - 20.
            EXPECT_EQ(CGumpManager::head()->x, 320 - 20);
            EXPECT_EQ(CGumpManager::head()->y, 240 - 5);
        }
        // The step counts up by one a frame and returns to 0 after the 31st, which ends the fade.
        EXPECT_EQ(GraphicManager::deathFadeStep(), frame < 31 ? frame + 1 : 0);
    }
    EXPECT_EQ(invalidations, 1);
    ASSERT_EQ(made, (std::vector<std::string>{"bark You are dead. 0 3", "death menu"}));
    EXPECT_EQ(CGumpManager::modalGump(), CGumpManager::head());
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        EXPECT_FALSE(g->IsBarkGump()) << "the text goes with the fade; the menu stands alone";
    // A channel holds at most 31, so 31 steps reach black from any starting colour; the strides
    // only sample the view.
    for (int y = 0; y < 480; y += 37) {
        for (int x = 0; x < 640; x += 29) {
            ASSERT_EQ(worldAt(x, y), 0) << "black after 31 steps at " << x << "," << y;
        }
    }
    GraphicManager::UpdateDeathFade();
    EXPECT_EQ(worldPasses, 1) << "the world pass is back";
}

TEST_F(Frame, AWindowLeftOpenThroughTheFadeStandsOverAWorldDarkenedLikeTheRest)
{
    startFrames(800, 600);
    connect();
    paintWorld();
    add(0, 0, 20, 20, 0x1234);  // drawn by the frame before the fade, so it stands in the back buffer
    GraphicManager::UpdateDeathFade();
    GraphicManager::setDeathFadeStep(1);
    for (int frame = 1; frame <= 3; ++frame) {
        GraphicManager::UpdateDeathFade();
        // The first two points lie under the window and (20, 5) just beside it. If the window's
        // own pixels were darkened and kept as world, the first two would differ.
        for (auto [x, y] : {std::pair{5, 5}, {19, 19}, {20, 5}, {300, 200}})
            ASSERT_EQ(worldAt(x, y), darkened(worldPixel(x, y), frame)) << x << "," << y << " frame " << frame;
        std::vector<uint16_t> want(static_cast<size_t>(W()) * H());
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x)
                want[static_cast<size_t>(y) * W() + x] =
                    x < 640 && y < 480 ? darkened(worldPixel(x, y), frame) : worldPixel(x, y);
        // The window is expected at its full colour: the fade darkens the world beneath it, not
        // the window.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) want[static_cast<size_t>(y) * W() + x] = 0x1234;
        ASSERT_TRUE(frameIs(want)) << "frame " << frame;
    }
}

TEST_F(Frame, PlayingAsAGhostSendsTheChoiceInsteadOfTheMenu)
{
    startFrames();
    connect();
    config().AssumePlayAsGhost = true;
    // Starting at the last step lets one call end the fade. It also skips step 15, so no text is
    // made and `made` stays empty.
    GraphicManager::setDeathFadeStep(31);
    GraphicManager::UpdateDeathFade();
    EXPECT_EQ(GraphicManager::deathFadeStep(), 0);
    EXPECT_EQ(currentConnection()->pendingCount(), 2u) << "the two bytes of the death choice";
    EXPECT_EQ(made, std::vector<std::string>{});
    EXPECT_EQ(CGumpManager::modalGump(), nullptr);
}

TEST_F(Frame, DarkeningLowersEveryChannelByOneStep)
{
    struct Case {
        bool use565;
        uint16_t in, out;
    };
    // In 5-6-5 green also goes down in 5-bit steps: 63 becomes 60, as its lowest bit is dropped
    // and the remaining 31 falls to 30. So 0x0020, green 1, gives 0 at once.
    const Case cases[] = {
        {false, 0x7FFF, 0x7BDE}, {false, 0x0421, 0x0000}, {false, 0x7C00, 0x7800}, {false, 0x0000, 0x0000},
        {true, 0xFFFF, static_cast<uint16_t>((30 << 11) | (30 << 6) | 30)},  // the lowest green bit goes
        {true, 0x0020, 0x0000}, {true, 0x0841, 0x0000},
    };
    for (const Case& c : cases) {
        config().use565 = c.use565;
        uint16_t p = c.in;
        GraphicManager::DarkenPixels(&p, 1);
        EXPECT_EQ(p, c.out) << std::hex << c.in << (c.use565 ? " 5-6-5" : " 5-5-5");
    }
}

TEST_F(Frame, StartUpMakesTheGameViewAndTheMainMenu)
{
    startFrames();
    TestGump* view = nullptr;
    gumpLinks().createGameView = [&]() -> CGump* {
        view = add(0, 0, 64, 48, 0);
        view->visible = 0;
        view->kind = "map";
        return view;
    };
    gumpLinks().createMainMenu = [] () -> CGump* { return new TestGump(0, 0, 64, 48, 0x1111); };
    GraphicManager::CreateMapGump();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(CGumpManager::gameView(), view);
    ASSERT_EQ(topLevel().size(), 2u);
    // topLevel lists the topmost gump first.
    EXPECT_NE(topLevel().front(), view) << "the menu goes on top";
    EXPECT_TRUE(CGumpManager::gumpDCCreated());
    // Deleting the view must also clear the manager's pointer to it, or gameView() would return a
    // dead gump.
    delete view;
    EXPECT_EQ(CGumpManager::gameView(), nullptr);
}

TEST_F(Frame, ArtReplacementIsCheckedAndStored)
{
    addStatic(0x4001, datagen::Picture(4, 4, 0x1234));
    startFrames();
    std::vector<int> land, statics;
    gumpLinks().invalidateLandGraphic = [&](int g) { land.push_back(g); };
    gumpLinks().refreshGraphic = [&](int g) { statics.push_back(g); };
    std::vector<uint8_t> landBytes(2048, 0x42);
    EXPECT_TRUE(GraphicManager::UpdateArt(landBytes.data(), 2048, 7, 0, 1));
    int32_t length = 0, extra = 0;
    EXPECT_NE(CDHDCache::GetCacheItem(3, 4, 7, &length, &extra), nullptr);
    EXPECT_EQ(length, 2048);
    // Land and static art share one id range, but each hook gets its own numbering: 7 arrives as
    // land 7, while 0x4001 below arrives as static 1.
    EXPECT_EQ(land, std::vector<int>{7});

    EXPECT_FALSE(GraphicManager::UpdateArt(landBytes.data(), 2047, 8, 0, 1)) << "shorter than a land tile";
    // A static item that claims more rows than it holds.
    std::vector<uint8_t> claim(16, 0);
    claim[0] = 100;
    claim[6] = 2;
    EXPECT_FALSE(GraphicManager::UpdateArt(claim.data(), 16, 0x4002, 0, 1));
    // The id has to be checked before any narrowing: cut to 16 bits, 70000 would become 4464 and
    // -1 would become 65535, both in range.
    EXPECT_FALSE(GraphicManager::UpdateArt(claim.data(), 16, 70000, 0, 1)) << "an id past 65535";
    EXPECT_FALSE(GraphicManager::UpdateArt(claim.data(), 16, -1, 0, 1));
    // A refused replacement must not trigger a refresh.
    EXPECT_TRUE(statics.empty());

    EXPECT_TRUE(GraphicManager::UpdateArt(nullptr, 0, 0x4001, -1, 1)) << "flag -1 removes whatever is given";
    EXPECT_EQ(CDHDCache::GetCacheItem(3, 4, 0x4001, &length, &extra), nullptr);
    EXPECT_EQ(statics, std::vector<int>{1});
}

}  // namespace
}  // namespace gumptest
