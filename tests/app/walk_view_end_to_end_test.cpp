// The view while the player walks, frame by frame: the whole client in this process against the
// test shard's demo world over loopback, the right mouse button held toward the east through the
// real main loop, so that the player walks out of the village and up the slope east of it. In
// every presented frame the player is drawn, at the place the view keeps for it: its picture
// neither lags nor leads the view's scroll for a frame, on flat land or on the slope.
#include "demo_world_fixture.h"

#include "app/mainloop.h"
#include "gfx/hue.h"
#include "platform/display.h"
#include "world/model/objects.h"

#include <algorithm>
#include <set>

namespace {

namespace w = datagen::demoworld;

// A hue no other thing of the demo world wears: the player's body is drawn in its colours alone.
constexpr uint16_t kMarkHue = 38;

// One presented frame: where the player's body is in the picture (its top and bottom rows, -1 when
// none of it is), and where the player stands.
struct FrameRecord {
    uint64_t number = 0;
    int top = -1, bottom = -1, pixels = 0;
    int x = 0, y = 0, z = 0;
};

class WalkView : public shardclient::DemoWorldTest {
public:
    std::set<uint16_t> marked;  // the mark hue's colours, 5-5-5
    std::vector<FrameRecord> frames;

    // The player (or the thing of serial `markSerial`, something the player wears) in the mark
    // hue, and after every drawn frame the marked pixels of the presented picture.
    void startMarked(uint32_t markSerial = 0)
    {
        startGame();
        if (HasFatalFailure()) return;
        const uint16_t* ramp = HueManager::HueColors(kMarkHue);
        ASSERT_NE(ramp, nullptr);
        for (int k = 0; k < kHueColors; ++k) marked.insert(ramp[k] & 0x7FFF);
        CDynamicObj* mark = markSerial ? CObjectManager::FindObject(markSerial) : CObjectManager::player;
        ASSERT_NE(mark, nullptr) << "the marked thing is known";
        mark->hue = kMarkHue;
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
        FrameRecord r;
        r.number = f->number;
        for (int y = 0; y < f->height; ++y) {
            for (int x = 0; x < f->width; ++x) {
                uint16_t c = f->pixel(x, y);
                if (f->format == platform::PixelFormat::Rgb565)
                    c = static_cast<uint16_t>(((c >> 11) << 10) | (((c >> 5) & 63) >> 1) << 5 | (c & 31));
                if (!marked.count(c)) continue;
                if (r.top < 0) r.top = y;
                r.bottom = y;
                ++r.pixels;
            }
        }
        const CPlayerMobile* p = CObjectManager::player;
        r.x = p->locX;
        r.y = p->locY;
        r.z = p->locZ;
        frames.push_back(r);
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

TEST_F(WalkView, ThePlayerStaysAtTheViewsPlaceInEveryFrameOfAWalkUpTheSlope)
{
    startMarked();
    if (HasFatalFailure()) return;
    // The right button held below and right of the player walks east, one step after another.
    play("500 move 420 330\n"
         "600 rdown 420 330\n"
         "9000 rup 420 330\n"
         "10000 quit\n");
    endGame();

    ASSERT_GT(frames.size(), 60u);
    // The first frame shows the player standing where the view keeps it.
    const FrameRecord& first = frames.front();
    ASSERT_GT(first.pixels, 20) << "the player's body is in the picture, in its hue alone";
    int climbing = 0, highest = 0, east = 0;
    for (const FrameRecord& r : frames) {
        if (r.z != 0) ++climbing;
        highest = std::max(highest, r.z);
        east = std::max(east, r.x);
        EXPECT_GT(r.pixels, 0) << "frame " << r.number << ": the player is drawn";
        EXPECT_EQ(r.top, first.top) << "frame " << r.number << " at " << r.x << "," << r.y << "," << r.z
                                    << ": the player's picture is off the view's place";
    }
    EXPECT_GE(east, w::kSlopeX + 2) << "the walk went up the slope";
    EXPECT_EQ(highest, w::kSlopeTopZ) << "onto its top";
    EXPECT_GT(climbing, 5) << "frames on the slope were seen";
}

// The longsword the player wears has pictures for every action of the figure: it is drawn in every
// frame of standing and of a walk, in the player's hand (within the rows of the body's picture).
TEST_F(WalkView, TheWornSwordIsDrawnInEveryFrameOfStandingAndWalking)
{
    startMarked(shard::demofill::kPlayerSword);
    if (HasFatalFailure()) return;
    play("1000 move 420 330\n"
         "1100 rdown 420 330\n"
         "3500 rup 420 330\n"
         "4500 quit\n");
    endGame();

    ASSERT_GT(frames.size(), 20u);
    int walked = 0;
    for (const FrameRecord& r : frames) {
        walked = std::max(walked, r.x - w::kStandX);
        EXPECT_GT(r.pixels, 10) << "frame " << r.number << " at " << r.x << "," << r.y << ": the sword is drawn";
        // The figure's picture reaches 70 rows above its ground line at the view's centre row.
        EXPECT_GT(r.top, 240 - 80) << "frame " << r.number;
        EXPECT_LT(r.bottom, 240 + 30) << "frame " << r.number;
    }
    EXPECT_GT(walked, 1) << "the player walked";
}

}  // namespace
