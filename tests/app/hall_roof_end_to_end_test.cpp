// The hall's roof as a player walking in and out sees it: the whole client in this process against
// the test shard's demo world over loopback, the right mouse button held toward the north from the
// path south of the hall, through its door to its north wall, then toward the south out again. In
// every presented frame the slate of the hall's roof shows while the player is outside the hall and
// none of it while the player stands on its floor, where the player's body is drawn.
#include "demo_world_fixture.h"

#include "app/mainloop.h"
#include "datagen/demo_world.h"
#include "gfx/hue.h"
#include "gfx/spans.h"
#include "platform/display.h"
#include "world/objects.h"

#include <set>

namespace {

namespace w = datagen::demoworld;

constexpr uint16_t kMarkHue = 38;  // a hue nothing else in the demo world wears

struct Seen {
    uint64_t number = 0;
    int slate = 0, player = 0;
    int x = 0, y = 0;
};

class HallRoof : public shardclient::DemoWorldTest {
public:
    std::set<uint16_t> slate, marked;  // 5-5-5 colours
    std::vector<Seen> frames;

    static uint16_t to555(const platform::Frame& f, uint16_t c)
    {
        if (f.format != platform::PixelFormat::Rgb565) return c & 0x7FFF;
        return static_cast<uint16_t>(((c >> 11) << 10) | (((c >> 5) & 63) >> 1) << 5 | (c & 31));
    }

    // The roof's colours as the light pass may leave them in the demo's daylight and lamp light.
    void collectSlate()
    {
        const datagen::Picture roof = datagen::demoWorldPicture(0x4000 + w::kSlateRoof);
        const uint8_t* dark = DarkenTable();
        for (uint16_t c : roof.pixels) {
            if (c == 0) continue;
            for (int level = 0; level <= 12; ++level)
                slate.insert(static_cast<uint16_t>((dark[level * 32 + ((c >> 10) & 31)] << 10) |
                                                   (dark[level * 32 + ((c >> 5) & 31)] << 5) |
                                                   dark[level * 32 + (c & 31)]));
        }
    }

    void start()
    {
        standX = w::kHallX;
        standY = w::kHallY + 4;  // on the grass south of the door
        startGame();
        if (HasFatalFailure()) return;
        collectSlate();
        const uint16_t* ramp = HueManager::HueColors(kMarkHue);
        ASSERT_NE(ramp, nullptr);
        for (int k = 0; k < kHueColors; ++k) marked.insert(ramp[k] & 0x7FFF);
        CObjectManager::player->hue = kMarkHue;
        CObjectManager::player->Invalidate();
        auto draw = services().drawFrame;
        services().drawFrame = [this, draw] {
            if (draw) draw();
            record();
        };
    }

    void record()
    {
        std::optional<platform::Frame> f = platform::lastPresentedFrame();
        if (!f || (!frames.empty() && frames.back().number == f->number)) return;
        Seen s;
        s.number = f->number;
        for (int y = 0; y < f->height; ++y)
            for (int x = 0; x < f->width; ++x) {
                uint16_t c = to555(*f, f->pixel(x, y));
                s.slate += slate.count(c) != 0;
                s.player += marked.count(c) != 0;
            }
        s.x = CObjectManager::player->locX;
        s.y = CObjectManager::player->locY;
        frames.push_back(s);
    }

    void play(const std::string& script)
    {
        std::string error;
        ASSERT_TRUE(platform::parseInputScript(script, &error)) << error;
        MainLoop loop(theApp());
        loop.begin();
        EXPECT_EQ(loop.run(), 0);
        EXPECT_FALSE(networkStalled) << shard->failure();
        EXPECT_TRUE(platform::inputScriptFinished());
    }
};

// The hall's floor: x kHallX - 3 .. kHallX + 3, y kHallY - 2 .. kHallY + 1; its south wall stands
// on the north edge of the row after it, with the door at x kHallX.
bool onTheHallsFloor(int x, int y)
{
    return x >= w::kHallX - 3 && x <= w::kHallX + 3 && y >= w::kHallY - 2 && y <= w::kHallY + 1;
}

TEST_F(HallRoof, TheRoofShowsOutsideAndHidesOverAPlayerOnTheFloorWalkingInAndOut)
{
    start();
    if (HasFatalFailure()) return;
    // Up and right of the player is north; down and left is south.
    play("500 move 420 150\n"
         "600 rdown 420 150\n"
         "6000 rup 420 150\n"
         "6500 move 220 330\n"
         "6600 rdown 220 330\n"
         "11000 rup 220 330\n"
         "12000 quit\n");
    endGame();

    ASSERT_GT(frames.size(), 40u);
    int before = 0, inside = 0, after = 0, deepest = w::kHallY + 4;
    for (const Seen& s : frames) {
        const std::string at = "frame " + std::to_string(s.number) + " at " + std::to_string(s.x) + "," +
                               std::to_string(s.y);
        if (onTheHallsFloor(s.x, s.y)) {
            ++inside;
            EXPECT_EQ(s.slate, 0) << at << ": the roof is hidden over the player in the hall";
            EXPECT_GT(s.player, 20) << at << ": the player is drawn";
        } else {
            (inside ? after : before) += 1;
            EXPECT_GT(s.slate, 2000) << at << ": the roof shows while the player is outside";
        }
        deepest = std::min(deepest, s.y);
    }
    EXPECT_EQ(deepest, w::kHallY - 1) << "the walk reached the north wall (its pieces fill the row y kHallY - 2)";
    EXPECT_GT(before, 0);
    EXPECT_GT(inside, 5);
    EXPECT_GT(after, 0) << "the player walked out again";
    EXPECT_FALSE(onTheHallsFloor(frames.back().x, frames.back().y));
}

}  // namespace
