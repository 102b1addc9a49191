// The hall's roof as a player walking in and out sees it: the whole client in this process against
// the test shard's demo world over loopback, the right mouse button held toward the north from the
// path south of the hall, through its door to its north wall, then toward the south out again. In
// every presented frame the slate of the hall's roof shows while the player is outside the hall and
// none of it while the player stands on its floor, where the player's body is drawn. The hall also
// comes and goes while the player stands still on its floor, without a step or a position message
// after it: its roof never shows over the player, and the roofs elsewhere (the cottage's) hide
// while the player is under the hall and show again once it is gone.
#include "demo_world_fixture.h"

#include "app/mainloop.h"
#include "datagen/demo_world.h"
#include "gfx/hue.h"
#include "gfx/spans.h"
#include "platform/display.h"
#include "shard/world_messages.h"
#include "world/model/drawmanager.h"
#include "world/model/objects.h"

#include <functional>

namespace {

namespace w = datagen::demoworld;

constexpr uint16_t kMarkHue = 38;  // a hue nothing else in the demo world wears

struct Seen {
    uint64_t number = 0;
    int slate = 0, player = 0;
    int red = 0;        // the cottage's roof
    bool hall = false;  // the hall is in the world
    int x = 0, y = 0;
};

class HallRoof : public shardclient::DemoWorldTest {
public:
    // Which of the three sets each 5-5-5 colour belongs to (a bit each), looked up once per pixel
    // of every presented frame.
    enum : uint8_t { kSlate = 1, kRed = 2, kMarked = 4 };
    std::vector<uint8_t> kinds = std::vector<uint8_t>(0x8000, 0);
    std::vector<Seen> frames;
    // The scenario the shard plays instead of the demo world's log-in, when set.
    std::function<void(shard::Scenario&)> scenario;

    void makeScenario(shard::Scenario& s) override
    {
        if (scenario) scenario(s);
        else DemoWorldTest::makeScenario(s);
    }

    static uint16_t to555(const platform::Frame& f, uint16_t c)
    {
        if (f.format != platform::PixelFormat::Rgb565) return c & 0x7FFF;
        return static_cast<uint16_t>(((c >> 11) << 10) | (((c >> 5) & 63) >> 1) << 5 | (c & 31));
    }

    // A roof's colours as the light pass may leave them in the demo's daylight and lamp light.
    void collectRoof(uint16_t art, uint8_t kind)
    {
        const datagen::Picture roof = datagen::demoWorldPicture(0x4000 + art);
        const uint8_t* dark = DarkenTable();
        for (uint16_t c : roof.pixels) {
            if (c == 0) continue;
            for (int level = 0; level <= 12; ++level)
                kinds[(dark[level * 32 + ((c >> 10) & 31)] << 10) | (dark[level * 32 + ((c >> 5) & 31)] << 5) |
                      dark[level * 32 + (c & 31)]] |= kind;
        }
    }

    // On the grass south of the door unless told otherwise.
    void start(int x = w::kHallX, int y = w::kHallY + 4)
    {
        standX = x;
        standY = y;
        startGame();
        if (HasFatalFailure()) return;
        collectRoof(w::kSlateRoof, kSlate);
        collectRoof(w::kRedRoof, kRed);
        const uint16_t* ramp = HueManager::HueColors(kMarkHue);
        ASSERT_NE(ramp, nullptr);
        for (int k = 0; k < kHueColors; ++k) kinds[ramp[k] & 0x7FFF] |= kMarked;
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
                const uint8_t kind = kinds[to555(*f, f->pixel(x, y))];
                s.slate += (kind & kSlate) != 0;
                s.red += (kind & kRed) != 0;
                s.player += (kind & kMarked) != 0;
            }
        s.hall = CObjectManager::FindObject(shard::demofill::kHall) != nullptr;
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

// The player stands on the hall's floor from the world entry on (0x1B), and is placed there again
// (0x20) after the world's things came. The hall is one of them, or comes only after a word the
// player says; or it is taken away (0x1D) after that word.
enum class Hall { ComesAfterTheWord, GoesAfterTheWord };
void floorScenario(shard::Scenario& s, Hall hall)
{
    namespace f = shard::demofill;
    std::string error;
    ASSERT_TRUE(shard::parseScenario("accept\nseed 0x5EED0003\ngame\nexpect 0x91\n", s, error)) << error;
    s.ignored.insert({0xA7, 0xBB, 0x34, 0xBD, 0x09, 0x06});
    auto send = [&](shard::Bytes bytes) {
        shard::Step step;
        step.kind = shard::Step::Send;
        step.bytes = std::move(bytes);
        s.steps.push_back(step);
    };
    auto step = [&](const char* line) {
        shard::Scenario one;
        ASSERT_TRUE(shard::parseScenario(line, one, error)) << error;
        s.steps.push_back(one.steps.at(0));
    };
    shard::CharacterConfirm c;
    c.serial = 0x00000011;
    c.x = static_cast<uint16_t>(w::kHallX);
    c.y = static_cast<uint16_t>(w::kHallY);
    send(shard::characterConfirmed(c));
    send(shard::loginComplete());
    shard::WorldItem item;  // as the fill sends the hall
    item.serial = f::kHall;
    item.graphic = static_cast<uint16_t>(0x4000 + w::kHall);
    item.x = c.x;
    item.y = c.y;
    const shard::Bytes theHall = shard::worldItem(item);
    // The player update: serial, body, a byte, hue, flags, x, y, area, facing, z.
    const shard::Bytes placed =
        shard::MessageWriter(0x20).u32(c.serial).u16(400).u8(0).u16(0).u8(0).u16(c.x).u16(c.y).u16(0).u8(0).u8(0).finish();
    if (hall == Hall::ComesAfterTheWord) send(placed);
    int halls = 0;
    for (shard::Bytes& m : shard::demoWorldFill()) {
        const bool isHall = m == theHall;
        halls += isHall;
        if (isHall && hall == Hall::ComesAfterTheWord) continue;
        send(m);
        if (isHall) send(placed);  // the player placed under the hall, before the fill's last things
    }
    ASSERT_EQ(halls, 1) << "the fill sends the hall";
    step("expect 0x03 timeout=20000\n");
    send(hall == Hall::ComesAfterTheWord ? theHall : shard::deleteObject(f::kHall));
    step("wait-close timeout=30000\n");
}

// The frames of the player standing still on the floor: while the hall stands, none of its roof
// and none of the cottage's roof (a player under a roof sees no roof), the player drawn; without
// the hall the cottage's roof shows as it does for a player in the open.
void checkStandingFrames(const std::vector<Seen>& frames, int& with, int& without)
{
    with = without = 0;
    for (const Seen& s : frames) {
        const std::string at = "frame " + std::to_string(s.number) + " at " + std::to_string(s.x) + "," +
                               std::to_string(s.y) + (s.hall ? " under the hall" : " without the hall");
        EXPECT_EQ(s.x, w::kHallX) << at;
        EXPECT_EQ(s.y, w::kHallY) << at;
        EXPECT_EQ(s.slate, 0) << at;
        EXPECT_GT(s.player, 20) << at << ": the player is drawn";
        if (s.hall) {
            ++with;
            EXPECT_EQ(s.red, 0) << at << ": the cottage's roof hides while the player is under a roof";
        } else {
            ++without;
            EXPECT_GT(s.red, 500) << at << ": the cottage's roof shows";
        }
    }
}

constexpr const char* kSayAWordAndWait = "1500 text raise\n"
                                         "1600 key Enter\n"
                                         "5000 quit\n";

TEST_F(HallRoof, AHallThatComesOverAPlayerStandingOnItsFloorHidesItsRoofAtOnce)
{
    scenario = [](shard::Scenario& s) { floorScenario(s, Hall::ComesAfterTheWord); };
    start(w::kHallX, w::kHallY);
    if (HasFatalFailure()) return;
    ASSERT_EQ(CObjectManager::FindObject(shard::demofill::kHall), nullptr);
    play(kSayAWordAndWait);
    endGame();

    ASSERT_GT(frames.size(), 40u);
    int with = 0, without = 0;
    checkStandingFrames(frames, with, without);
    EXPECT_GT(without, 5) << "frames before the hall came";
    EXPECT_GT(with, 20) << "frames after the hall came";
    EXPECT_TRUE(frames.back().hall);
}

TEST_F(HallRoof, TheRoofsShowAgainWhenTheHallGoesFromOverAPlayerStandingStill)
{
    scenario = [](shard::Scenario& s) { floorScenario(s, Hall::GoesAfterTheWord); };
    start(w::kHallX, w::kHallY);
    if (HasFatalFailure()) return;
    ASSERT_NE(CObjectManager::FindObject(shard::demofill::kHall), nullptr);
    play(kSayAWordAndWait);
    EXPECT_FALSE(DrawManager::RoofFound()) << "no roof is left over the player";
    endGame();

    ASSERT_GT(frames.size(), 40u);
    int with = 0, without = 0;
    checkStandingFrames(frames, with, without);
    EXPECT_GT(with, 5) << "frames before the hall went";
    EXPECT_GT(without, 20) << "frames after the hall went";
    EXPECT_FALSE(frames.back().hall);
}

}  // namespace
