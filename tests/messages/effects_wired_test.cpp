// The server's effect messages reaching the effects and sequences as the client wires them: a
// recorded sequence of an effect and a sound played in order, hued and dragged-item effects homing
// onto mobiles, and an effect request with a graphic past the tables.
#include "message_fixture.h"

#include "app/services.h"
#include "gump/core/gump_manager.h"
#include "shard/speech_messages.h"
#include "shard/world_messages.h"
#include "world/effects/effects.h"
#include "world/effects/sequence.h"
#include "world/move/walk.h"

#include <cstring>

namespace {

using namespace msgtest;

constexpr uint32_t kGuard = 0x00000055, kDog = 0x00000056;

class WiredEffects : public MessageTest {
public:
    std::vector<std::string> sounds;

    void SetUp() override
    {
        MessageTest::SetUp();
        wireEffects();
        // A recorded sound becomes one string, "id x,y,z". Sound 0x1F5 at (kX, kY, 0) gives "501
        // <kX>,<kY>,0", so a test compares a single value.
        messageLinks().playSound = [this](int id, int x, int y, int z) {
            sounds.push_back(std::to_string(id) + " " + std::to_string(x) + "," + std::to_string(y) + "," +
                             std::to_string(z));
        };
        placePlayer();
        // The two mobiles stand on the same cells that fields() names as source and target, so an
        // effect's coordinates and its serials agree.
        receive(shard::mobileIncoming(state(kGuard, 400, kX + 1, kY), {}));
        receive(shard::mobileIncoming(state(kDog, 0xD9, kX - 3, kY + 3), {}));
    }
    // The loop ends because deleting a gump unlinks it from the list's head. The sequences and
    // hooks are reached through static functions and would otherwise carry over into the next
    // test.
    void TearDown() override
    {
        while (CGump* g = CGumpManager::head()) delete g;
        CSequence::DeleteAll();
        CSequence::playSoundHook() = nullptr;
        walkHooks().viewScrolled = nullptr;
        MessageTest::TearDown();
    }
    static shard::EffectFields fields(uint8_t type, uint32_t source, uint32_t target, uint16_t graphic)
    {
        shard::EffectFields f;
        f.type = type;
        f.source = source;
        f.target = target;
        f.graphic = graphic;
        f.sourceX = kX + 1;
        f.sourceY = kY;
        f.targetX = kX - 3;
        f.targetY = kY + 3;
        // The duration of 3 is what the sequence test counts in updates; the explode byte is what
        // the hued effect is checked for.
        const uint8_t bytes[6] = {10, 3, 0, 0, 0, 1};  // speed, duration, backward, ping-pong, fixed, explode
        std::memcpy(f.effectBytes, bytes, 6);
        return f;
    }
};

TEST_F(WiredEffects, ASequenceOfAnEffectAndASoundPlaysInOrder)
{
    receive({shard::sequence(0), shard::graphicEffect(fields(2, 0, 0, 0x3709)), shard::sound(1, 0x1F5, kX, kY, 0),
             shard::sequence(1)});
    EXPECT_FALSE(CSequence::Recording());
    ASSERT_EQ(EffectManager::EffectCount(), 1);
    EXPECT_TRUE(sounds.empty());
    // The sound waits for the effect before it. With duration 3 it is still unheard before updates
    // one, two and three, and the third update ends the effect and plays it.
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(sounds.empty()) << k;
        CGumpManager::Update();
    }
    EXPECT_EQ(EffectManager::EffectCount(), 0);
    EXPECT_EQ(sounds, std::vector<std::string>{"501 " + std::to_string(kX) + "," + std::to_string(kY) + ",0"});
    EXPECT_EQ(CSequence::LiveCount(), 0);
}

TEST_F(WiredEffects, HuedAndDraggedItemEffectsHomeOntoTheirMobiles)
{
    receive({shard::huedEffect(fields(0, kGuard, kDog, 0x36E4), 0x21, 0x2),
             shard::draggedItemEffect(0x0EED, 0, kGuard, kX + 1, kY, 0, kDog, kX - 3, kY + 3, 0)});
    ASSERT_EQ(EffectManager::EffectCount(), 2);
    int hued = 0;
    // The two effects are told apart by their hue, not by their place in the list. The type check
    // must come before the cast, since the list can hold other gumps.
    for (CGump* g = CGumpManager::head(); g; g = g->next) {
        ASSERT_TRUE(g->IsEffectGump());
        auto* e = static_cast<CEffectGump*>(g);
        EXPECT_EQ(e->targetObject, mobile(kDog));
        if (e->hue == 0x21) {
            ++hued;
            EXPECT_EQ(e->renderMode, 2u);
            EXPECT_TRUE(e->explode);
        } else {
            EXPECT_EQ(e->angle, 0);  // the dragged item flies unturned (option 1)
            EXPECT_FALSE(e->explode);
        }
    }
    EXPECT_EQ(hued, 1);
    // The dog leaves: the effects homing onto it end.
    receive(shard::deleteObject(kDog));
    // Deleting the mobile is followed by one update, and that single pass must end both effects.
    CGumpManager::Update();
    EXPECT_EQ(EffectManager::EffectCount(), 0);
}

TEST_F(WiredEffects, AGraphicPastTheTablesShowsNothing)
{
    receive(shard::graphicEffect(fields(2, 0, 0, 0x4000)));
    EXPECT_EQ(EffectManager::EffectCount(), 0);
}

}  // namespace
