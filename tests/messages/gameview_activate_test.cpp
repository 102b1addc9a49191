// The game view's double click on the wire: the use request for the player, for any mobile in peace
// and for items; the attack request for a mobile in war mode, or first the question when the
// mobile shows the innocent hue and the notoriety question is on; nothing while a target is
// pending. The client's own connection sends over loopback to a recording listener.
#include "message_fixture.h"

#include "../gump/recording_connection.h"
#include "config/config.h"
#include "gump/core/gump_manager.h"
#include "world/scene/gameview.h"

namespace {

using msgtest::MessageTest;

constexpr uint32_t kVillager = 0x00000222;
constexpr uint32_t kLamp = 0x40000333;

class GameViewActivate : public MessageTest {
public:
    testkit::RecordingConnection wire;
    void SetUp() override
    {
        MessageTest::SetUp();
        ASSERT_TRUE(wire.open());
        placePlayer();
    }
    void TearDown() override
    {
        if (CGump* box = CGumpManager::modalGump()) delete box;
        theApp().CancelTarget();
        theApp().targetCallback = nullptr;
        config().NotorietyQuery = true;
        MessageTest::TearDown();
    }
    // The ids and serials of what one double click sent.
    std::vector<std::pair<int, uint32_t>> activate(CObj* o)
    {
        CMapGump::ActivateObject(o);
        std::vector<std::pair<int, uint32_t>> out;
        for (const auto& m : wire.take())
            if (m.size() >= 5)
                out.emplace_back(m[0], static_cast<uint32_t>(m[1]) << 24 | static_cast<uint32_t>(m[2]) << 16 |
                                           static_cast<uint32_t>(m[3]) << 8 | m[4]);
        return out;
    }
};

TEST_F(GameViewActivate, UseAttackOrTheQuestionByWarModeAndNotoriety)
{
    using Sent = std::vector<std::pair<int, uint32_t>>;
    CDynamicObj* villager = CObjectManager::MakeObject(kVillager, 400, 0);
    ASSERT_TRUE(villager && villager->IsMobile());
    auto* m = static_cast<CMobile*>(villager);
    CDynamicObj* lamp = CObjectManager::MakeObject(kLamp, 0x0A22, 0);
    CPlayerMobile* p = CObjectManager::player;

    struct Case {
        int war, notoriety;
        bool query;
        CObj* object;
        Sent sent;
        bool asks;
    };
    const Case cases[] = {
        {0, 3, true, m, {{0x06, kVillager}}, false},   // peace: used
        {1, 3, true, m, {{0x05, kVillager}}, false},   // war: attacked
        {1, 1, false, m, {{0x05, kVillager}}, false},  // an innocent without the question
        {1, 1, true, m, {}, true},                     // an innocent with it: asked first
        {1, 3, true, p, {{0x06, msgtest::kPlayer}}, false},     // the player is always used
        {1, 3, true, lamp, {{0x06, kLamp}}, false},    // an item is used
    };
    for (const Case& c : cases) {
        p->warMode = c.war;
        m->notoriety = c.notoriety;
        config().NotorietyQuery = c.query;
        EXPECT_EQ(activate(c.object), c.sent) << "war " << c.war << " notoriety " << c.notoriety;
        CGump* box = CGumpManager::modalGump();
        EXPECT_EQ(box != nullptr, c.asks);
        delete box;
    }

    // Nothing while a target is pending.
    p->warMode = 0;
    theApp().BeginTarget();
    theApp().targetCallback = [](const TargetPick*) {};
    EXPECT_EQ(activate(m), Sent{});
    lamp->Release();
    villager->Release();
}

}  // namespace
