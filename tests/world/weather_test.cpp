// The weather: particle counts by message, motion and respawn over updates, thinning, the slots
// that empty when their particle dies, the snow art cut to the particle, and a presented frame with
// rain over the world.
#include "../gump/gump_fixture.h"

#include "app/services.h"
#include "gfx/graphic_manager.h"
#include "messages/message_links.h"
#include "messages/movement.h"
#include "world/move/walk.h"
#include "world/scene/weather.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

// Weather messages go into WeatherManager, and the tests read the result back from its state, from
// the list of top-level gumps and from the finished frame. A message sets a wanted number of
// particles, and each update moves them, replaces the ones that expired and brings the count
// nearer to the wanted number. The fixture registers the art and starts the gump system and the
// weather, and its hooks record the notices and sounds. Random placement is checked by ranges and
// by comparing each particle before and after an update.
constexpr uint16_t kSnowArtColour = 0x1234;

class Weather : public gumptest::GumpTest {
public:
    // The game area (a size the graphic manager takes), on a screen of its size.
    int areaW = 640;
    int areaH = 480;
    // Read by the view hook each time it is called, so a test may change the offset after SetUp.
    int viewX = 0;
    int viewY = 0;
    std::vector<std::string> texts;
    std::vector<int> sounds;
    // Must have its value before SetUp runs, since the art is registered there.
    bool snowArt = true;

    void SetUp() override
    {
        GumpTest::SetUp();
        // A fixed seed makes everything drawn from std::rand repeat from run to run.
        std::srand(7);
        if (snowArt) addGump(WeatherManager::kSnowNeedsArt, datagen::Picture(2, 2, 0x7FFF));
        // One flat colour that the built-in flake pixels can be told from, in a picture of 5 by 5
        // that has to be cut to 3 by 3.
        addGump(WeatherManager::kSnowArt, datagen::Picture(5, 5, kSnowArtColour));  // larger than a flake
        startGumps(areaW, areaH);
        // A fatal failure here leaves SetUp before the hooks are set, and GoogleTest then skips
        // the test body.
        ASSERT_TRUE(GraphicManager::setGameplayWindowPixelWidthAndHeight(areaW, areaH));
        gumpLinks().gameViewOffset = [this](int& x, int& y) {
            x = viewX;
            y = viewY;
        };
        weatherHooks().systemText = [this](const char* t) { texts.emplace_back(t); };
        weatherHooks().playSound = [this](int id) { sounds.push_back(id); };
        WeatherManager::startup();
    }
    void TearDown() override
    {
        // The weather is shut down while its hooks are still in place. The hooks go next, because
        // they capture this fixture, which is about to be destroyed.
        WeatherManager::shutdown();
        weatherHooks() = WeatherHooks{};
        GumpTest::TearDown();
    }

    static int count() { return WeatherManager::state().count; }
    static int kind() { return WeatherManager::state().kind; }
    // Counts nothing from the manager's own counter. It collects the slots that are filled, so a
    // test can compare the two.
    static std::vector<CWeatherParticleGump*> particles()
    {
        std::vector<CWeatherParticleGump*> v;
        for (CWeatherParticleGump* p : WeatherManager::state().slots)
            if (p) v.push_back(p);
        return v;
    }
    static int topLevelCount()
    {
        int n = 0;
        for (CGump* g = CGumpManager::head(); g; g = g->next) ++n;
        return n;
    }
    // The right and bottom edges are outside: with a width of 640, x may be 0 to 639.
    bool inside(const CWeatherParticleGump* p) const { return p->x >= 0 && p->x < areaW && p->y >= 0 && p->y < areaH; }
};

TEST_F(Weather, MessagesSetTheParticleCount)
{
    struct Case {
        const char* what;
        std::vector<std::array<int, 2>> messages;  // kind, count
        int particles;
        int kind;
        std::vector<std::string> texts;
    };
    // A message's count is a target and not an addition: 10 and then 25 give 25 drops, not 35. The
    // kind that started the weather stays until kind 0 ends it, whatever count comes with that.
    const std::vector<Case> cases = {
        {"rain of 70 fills the table", {{1, 70}}, 70, 1, {"It begins to rain."}},
        {"any count above 70 is a full table", {{1, 71}}, 70, 1, {"It begins to rain."}},
        {"a byte's largest count too", {{1, 255}}, 70, 1, {"It begins to rain."}},
        {"a higher count adds, without a second notice", {{1, 10}, {1, 25}}, 25, 1, {"It begins to rain."}},
        {"a lower count removes", {{1, 30}, {1, 12}}, 12, 1, {"It begins to rain."}},
        {"snow while it rains adds, the weather stays rain", {{1, 5}, {2, 9}}, 9, 1, {"It begins to rain."}},
        {"kinds 254 and 4 change no particles", {{1, 8}, {254, 40}, {4, 40}}, 8, 1, {"It begins to rain."}},
        {"kind 0 ends the weather", {{1, 20}, {0, 40}}, 0, 0, {"It begins to rain."}},
        {"without weather only rain and snow start one", {{4, 20}, {3, 20}, {0, 5}}, 0, 0, {}},
        {"snow starts with its notice", {{2, 6}}, 6, 2, {"It begins to snow."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        texts.clear();
        // The cases share one fixture, so the weather and the recorded texts are put back to empty
        // before each.
        WeatherManager::Clear();
        WeatherManager::startup();
        for (const auto& m : c.messages) WeatherManager::HandlePacket(m[0], m[1], 0);
        EXPECT_EQ(count(), c.particles);
        // The manager's counter, the filled slots and the gump list must agree. A particle lost
        // from only one of them shows up here.
        EXPECT_EQ(static_cast<int>(particles().size()), c.particles);
        EXPECT_EQ(topLevelCount(), c.particles) << "every particle is a top-level gump";
        EXPECT_EQ(kind(), c.kind);
        EXPECT_EQ(texts, c.texts);
    }
}

TEST_F(Weather, SnowPlaysItsSoundAndFilterWeatherIgnoresEveryMessage)
{
    WeatherManager::HandlePacket(2, 3, 0);
    EXPECT_EQ(sounds, (std::vector<int>{WeatherManager::kSnowSound}));
    config().FilterWeather = true;
    // Kind 0 is in the list too: with the filter on, even the message that ends the weather is
    // ignored, so the three flakes stay.
    for (int k : {0, 1, 2, 4, 254}) WeatherManager::HandlePacket(k, 50, 0);
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(kind(), WeatherManager::kSnow);
    // The one notice is from the snow that began before the filter was set.
    EXPECT_EQ(texts.size(), 1u);
}

TEST_F(Weather, RainFallsDownLeftAndRespawnsInsideTheArea)
{
    WeatherManager::HandlePacket(1, 40, 0);
    for (CWeatherParticleGump* p : particles()) {
        EXPECT_TRUE(inside(p));
        EXPECT_EQ(p->dx, 16);
        EXPECT_EQ(p->dy, 16);
        EXPECT_GE(p->lifetime, 10);
        EXPECT_LE(p->lifetime, 19);
    }
    int moved = 0, respawned = 0;
    // A drop lives at most 19 updates, so 60 steps make each one respawn at least once.
    for (int step = 0; step < 60; ++step) {
        struct Before {
            CWeatherParticleGump* p;
            int x, y, dx, dy, lifetime;
        };
        std::vector<Before> before;
        // The state is copied before the update, because a respawn reuses the same gump and
        // overwrites its fields.
        for (CWeatherParticleGump* p : particles()) before.push_back({p, p->x, p->y, p->dx, p->dy, p->lifetime});
        WeatherManager::Update();
        EXPECT_EQ(count(), 40);
        for (const Before& b : before) {
            CWeatherParticleGump* p = b.p;
            ASSERT_TRUE(inside(p)) << "step " << step;
            // Where the drop would be without a respawn: left by dx and down by dy. From x = 10
            // with dx = 16 that is -6, outside, so a respawn is due.
            int ox = b.x - b.dx, oy = b.y + b.dy;
            // A lifetime of 1 runs out in this update, so such a drop must respawn even if its
            // next place is inside.
            bool stayed = b.lifetime - 1 > 0 && ox >= 0 && ox < areaW && oy >= 0 && oy < areaH;
            if (stayed && p->x == ox && p->y == oy && p->lifetime == b.lifetime - 1) {
                ++moved;
                continue;
            }
            // Respawned: a new place, a slower pace and a new rain lifetime.
            EXPECT_FALSE(stayed) << "a drop inside the area with lifetime left keeps falling";
            EXPECT_GE(p->dx, 2);
            EXPECT_LE(p->dx, 5);
            EXPECT_GE(p->dy, 2);
            EXPECT_LE(p->dy, 5);
            EXPECT_GE(p->lifetime, 10);
            EXPECT_LE(p->lifetime, 19);
            ++respawned;
        }
    }
    // Both counters must have risen, or one of the two branches above was never tested.
    EXPECT_GT(moved, 0);
    EXPECT_GT(respawned, 0);
}

TEST_F(Weather, After360UpdatesWithoutAMessageItThinsOut)
{
    WeatherManager::HandlePacket(1, 10, 0);
    // Exactly 360 updates leave everything as it was. Only the next one, at age 361, lowers the
    // wanted count.
    for (int i = 0; i < WeatherManager::kThinningAge; ++i) WeatherManager::Update();
    EXPECT_EQ(WeatherManager::state().wanted, 10);
    EXPECT_EQ(count(), 10);
    WeatherManager::Update();  // age 361
    EXPECT_EQ(WeatherManager::state().wanted, 8);
    std::vector<int> counts;
    for (int i = 0; i < 12; ++i) {
        WeatherManager::Update();
        counts.push_back(count());
    }
    // The update that lowers the wanted count removes nothing yet, so the first removal after it
    // gives 9. The wanted count falls ahead of the real one and both end at 0.
    EXPECT_EQ(counts, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0})) << "one removed per update";
    EXPECT_EQ(WeatherManager::state().wanted, 0);
    WeatherManager::HandlePacket(1, 6, 0);
    EXPECT_EQ(WeatherManager::state().age, 0) << "any message restarts the age";
    EXPECT_EQ(count(), 6);
}

TEST_F(Weather, AParticleClosedWithTheOtherGumpsEmptiesItsSlotAndIsMadeAgain)
{
    WeatherManager::HandlePacket(1, 5, 0);
    // Deletes the particles from outside the weather code. Their slots must be emptied then, or
    // the next update would use freed memory.
    CGumpManager::CloseAllGumps();
    EXPECT_TRUE(particles().empty()) << "no slot names a deleted gump";
    EXPECT_EQ(count(), 0);
    // A new gump may take a dead particle's memory: the weather never touches it.
    auto* other = new gumptest::TestGump(3, 4, 2, 2, uint16_t{0x0421});
    CGumpManager::AddGump(other);
    WeatherManager::Update();
    EXPECT_EQ(other->x, 3);
    EXPECT_EQ(other->y, 4);
    EXPECT_EQ(count(), 1) << "the count follows the wanted count again";
    // Lost particles come back one per update: one from the update above and four more here make
    // the wanted 5.
    for (int i = 0; i < 4; ++i) WeatherManager::Update();
    EXPECT_EQ(count(), 5);
}

TEST_F(Weather, ARespawningFlakeIsPaintedWithTheSnowArtCutToItsPicture)
{
    WeatherManager::HandlePacket(2, 4, 0);
    ASSERT_EQ(count(), 4);
    CWeatherParticleGump* p = particles()[0];
    // A new flake starts with the built-in pixels. Only a respawn paints it with the art.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(p->picture()->pixels()[i], WeatherManager::kSnowPixels[i]);
    // With one update left to live the flake must respawn now. Moving it to the middle of the area
    // rules out that it merely left at a side.
    p->lifetime = 1;
    p->x = areaW / 2;
    WeatherManager::Update();
    ASSERT_EQ(p->picture()->width, 3);
    ASSERT_EQ(p->picture()->height, 3);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(p->picture()->pixels()[i], kSnowArtColour);
    // Snow lives longer than rain, 40 to 79 updates against 10 to 19.
    EXPECT_GE(p->lifetime, 40);
    EXPECT_LE(p->lifetime, 79);
}

class WeatherWithoutSnowArt : public Weather {
public:
    void SetUp() override
    {
        // Set before the base SetUp, which reads it to decide whether the needed picture is
        // registered.
        snowArt = false;
        Weather::SetUp();
    }
};

TEST_F(WeatherWithoutSnowArt, NoFlakeIsMadeWithoutItsArt)
{
    WeatherManager::HandlePacket(2, 10, 0);
    // The weather still counts as snow, even though no flake could be made for it.
    EXPECT_EQ(kind(), WeatherManager::kSnow);
    EXPECT_EQ(count(), 0);
    // Ends the snow first. A rain message during snow would only change the count and leave the
    // kind as it was.
    WeatherManager::HandlePacket(0, 0, 0);
    WeatherManager::HandlePacket(1, 10, 0);
    EXPECT_EQ(count(), 10) << "rain needs no art";
}

TEST_F(Weather, TheClientsWiringClearsOnThePlayerUpdateAndScrollsWithTheView)
{
    std::vector<std::pair<int, int>> effectScrolls;
    // Installed before the wiring, to prove that the wiring calls an earlier handler as well and
    // does not replace it.
    walkHooks().viewScrolled = [&](int dx, int dy) { effectScrolls.emplace_back(dx, dy); };
    Services s;
    wireWeatherAndHuePickers(s);
    messageLinks().weather(1, 12, 0);
    ASSERT_EQ(count(), 12);
    std::vector<std::pair<int, int>> at;
    for (CWeatherParticleGump* p : particles()) at.emplace_back(p->x, p->y);
    walkHooks().viewScrolled(5, -3);
    std::vector<CWeatherParticleGump*> now = particles();
    // Comparing by index works because nothing is added or removed in between, so the slots keep
    // their order.
    for (size_t i = 0; i < now.size(); ++i) {
        EXPECT_EQ(now[i]->x, at[i].first + 5);
        EXPECT_EQ(now[i]->y, at[i].second - 3);
    }
    EXPECT_EQ(effectScrolls, (std::vector<std::pair<int, int>>{{5, -3}})) << "what followed the view still does";
    ASSERT_TRUE(s.weatherUpdate);
    s.weatherUpdate();
    movementHooks().clearWeather();  // the player update's call
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(kind(), WeatherManager::kNone);
    EXPECT_EQ(topLevelCount(), 0);
    // The hook captures a local of this test by reference, so it must not outlive the test body.
    walkHooks() = WalkHooks{};
    messageLinks() = MessageLinks{};
    movementHooks() = MovementHooks{};
}

TEST_F(Weather, ThePresentedFrameShowsTheDropsOverTheWorldAtTheGameView)
{
    // An offset other than zero shows that particle positions count from the game view and not
    // from the screen's corner.
    viewX = 6;
    viewY = 4;
    WeatherManager::HandlePacket(1, 70, 0);
    WeatherManager::Update();
    paintWorld();
    drawAll();
    std::vector<uint16_t> want(static_cast<size_t>(W()) * H());
    for (int y = 0; y < H(); ++y)
        for (int x = 0; x < W(); ++x) want[static_cast<size_t>(y) * W() + x] = gumptest::worldPixel(x, y);
    // Bottom-up, as the pass draws them: the first made lies lowest.
    std::vector<CGump*> order;
    // Drops may overlap, so the expected frame has to be painted in the same order, from the tail
    // of the list to its head.
    for (CGump* g = CGumpManager::tail(); g; g = g->prev) order.push_back(g);
    // All 70 gumps are the particles made above, which is what makes the cast in the loop valid.
    ASSERT_EQ(order.size(), 70u);
    for (CGump* g : order) {
        auto* p = static_cast<CWeatherParticleGump*>(g);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                int sx = viewX + p->x + i, sy = viewY + p->y + j;
                uint16_t c = p->picture()->pixels()[j * 3 + i];
                // A pixel of 0 is transparent. Drops near the right and bottom edges are cut off,
                // since the offset moves them past the screen: x = 639 plus 6 is beyond a width of
                // 640.
                if (sx < W() && sy < H() && c) want[static_cast<size_t>(sy) * W() + sx] = c;
            }
    }
    EXPECT_TRUE(frameIs(want));
    EXPECT_TRUE(worldIntact()) << "the drops are gone from the back buffer after the present";
}

}  // namespace
