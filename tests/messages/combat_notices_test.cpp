// Combat, death and the small notices through the receive path: the death screen and its
// sequence, the fight notice, the attack target, war mode with the fighting-style values, a
// mobile's death and its corpse, following, grouping and the name answer; the data updates that
// change nothing, and the feature flag.
#include "message_fixture.h"

#include "gump/core/gump.h"
#include "gump/core/gump_manager.h"
#include "world/move/walk.h"

namespace {

using namespace msgtest;

// Sends combat and notice messages through receive() and checks what they leave behind in the
// world objects, the gump manager and the death table. Effects that leave the message code are
// caught by hooks: worldHooks, appHooks and messageLinks take lambdas that count or record, and
// objectTexts collects the texts shown over objects. A test therefore sets its hooks before it
// sends the message they observe. Mobiles are made by a mobileIncoming message first, since
// several notices act on an object found by its serial.
constexpr uint32_t kCorpse = 0x40000040, kCoins = 0x40000012, kGuard = 0x00000055, kDog = 0x00000056;

class Combat : public MessageTest {};

// A window that the closing of closable gumps leaves alone.
class StayingGump : public CGump {
public:
    StayingGump() : CGump(0, 0, nullptr, nullptr, 1, 10, 10) {}
    // Both gumps of the next test refuse the general closing, so the modal one can disappear only
    // by being closed as the modal gump.
    bool IsClosedByCloseGumps() const override { return false; }
};

TEST_F(Combat, DeathScreenActionOneClosesOnlyTheModalGump)
{
    auto* modal = new StayingGump;
    auto* other = new StayingGump;
    CGumpManager::AddGump(other);
    CGumpManager::AddGump(modal);
    CGumpManager::setModalGump(modal);
    receive(shard::deathScreen(1));
    EXPECT_EQ(CGumpManager::modalGump(), nullptr);
    EXPECT_EQ(CGumpManager::head(), other) << "only the modal gump went";
    EXPECT_EQ(GraphicManager::deathFadeStep(), 0) << "no death sequence";
    // The message already disposed of the modal gump, so the survivor is the one left for the test
    // to delete.
    delete other;
}

TEST_F(Combat, AnyOtherDeathScreenStartsTheDeathSequence)
{
    CPlayerMobile* p = placePlayer();
    p->warMode = 1;
    receive(shard::mobileIncoming(state(kGuard, 400, 1001, 1001), {}));
    // One text on another mobile and one on the player, so the counts of 0 below show that both
    // kinds of owner are cleared.
    mobile(kGuard)->AddText("hail", 0, 3, nullptr, 0);
    p->AddText("ouch", 0, 3, nullptr, 0);
    int barksDeleted = 0;
    messageLinks().deleteAllBarks = [&] { ++barksDeleted; };
    auto* modal = new StayingGump;
    CGumpManager::AddGump(modal);
    CGumpManager::setModalGump(modal);
    std::vector<CGump*> deleted;
    // Records the pointer instead of deleting it, because the dragged gump below is no real gump.
    worldHooks().deleteGump = [&](CGump* g) { deleted.push_back(g); };
    int dragStandIn = 0;
    // The address of a local int serves as the dragged gump. It may be compared but not
    // dereferenced or deleted, which holds as long as the recording hook above is in place.
    CObjectManager::dragGump = reinterpret_cast<CGump*>(&dragStandIn);

    receive(shard::deathScreen(0));
    EXPECT_EQ(CGumpManager::modalGump(), nullptr);
    EXPECT_EQ(CGumpManager::head(), nullptr);
    // The dragged gump is the one entry: the modal gump went as well, but not through this hook.
    EXPECT_EQ(deleted, (std::vector<CGump*>{reinterpret_cast<CGump*>(&dragStandIn)}));
    EXPECT_EQ(CObjectManager::dragGump, nullptr);
    EXPECT_EQ(GraphicManager::deathFadeStep(), 1);
    EXPECT_EQ(mobile(kGuard)->TextCount(), 0);
    EXPECT_EQ(p->TextCount(), 0);
    EXPECT_EQ(barksDeleted, 1);
    EXPECT_EQ(theApp().warState, 0) << "war mode was switched off";
}

TEST_F(Combat, FightAttackAndWarMode)
{
    CPlayerMobile* p = placePlayer();
    receive(shard::mobileIncoming(state(kGuard, 400, 1001, 1001), {}));
    receive(shard::fightNotice(kPlayer, kGuard));
    EXPECT_EQ(CObjectManager::combatantSerial, kGuard);
    receive(shard::attackTarget(kGuard));
    EXPECT_EQ(p->attackTarget, kGuard);
    // An unknown serial clears the target and does not keep the guard, unlike a follow notice,
    // which leaves the followed serial as it was.
    receive(shard::attackTarget(0x777));
    EXPECT_EQ(p->attackTarget, 0u) << "no object with that serial: no target";
    // The target is already 0 here, so it is set again first; otherwise the ending would have
    // nothing to clear and the check would pass without it.
    receive({shard::attackTarget(kGuard), shard::attackEnded()});
    EXPECT_EQ(p->attackTarget, 0u);

    bool war = false;
    appHooks().setPlayerWarFlag = [&](bool on) { war = on; };
    int styleRedraws = 0;
    messageLinks().fightingStyleChanged = [&] { ++styleRedraws; };
    receive(shard::warMode(1, 7, 8, 9));
    EXPECT_TRUE(war);
    EXPECT_EQ(theApp().warExtra[0], 7);
    EXPECT_EQ(theApp().warExtra[1], 8);
    EXPECT_EQ(theApp().warExtra[2], 9);
    EXPECT_EQ(styleRedraws, 1);
    receive(shard::warMode(0, 4, 0, 0));
    EXPECT_FALSE(war);
}

TEST_F(Combat, AMobileDiesOnceAndItsCorpseTakesItsEquipment)
{
    placePlayer();
    receive(shard::mobileIncoming(state(kGuard, 400, 1001, 1001), {shard::WornItem{0x40000020, kShirtGraphic, 5, {}}}));
    // The pointer is taken now because the death changes the mobile's serial, and a later lookup
    // by kGuard would miss it. After the release below it serves for comparing addresses and must
    // not be dereferenced.
    CMobile* guard = mobile(kGuard);
    int released = 0;
    watch([&](CObj& o) {
        if (&o == guard) ++released;
    });
    receive(shard::deathAnimation(kGuard, kCorpse, 0));
    EXPECT_EQ(guard->serial, kGuard | kDeadSerialBit);
    EXPECT_TRUE(guard->animating);
    EXPECT_EQ(guard->animAction, 149) << "a human's second fall: the flag is set";
    // The table entry ties the dying mobile to its corpse's serial, before any corpse object has
    // arrived.
    ASSERT_EQ(CObjectManager::deathTable().size(), 1u);
    EXPECT_EQ(CObjectManager::deathTable()[0].corpseSerial, kCorpse);
    EXPECT_EQ(CObjectManager::deathTable()[0].fallKind, 1) << "a value of 0 sets the flag";

    shard::WorldItem corpse;
    corpse.serial = kCorpse;
    corpse.graphic = 8198;
    corpse.x = 1001;
    corpse.y = 1001;
    corpse.amount = 400;
    // The order matters: the corpse must exist before its contents can go into it, and the
    // equipment list then names the shirt by serial. That shirt is a new item, 0x40000041, not the
    // 0x40000020 the guard wore; slot 5 of the corpse's equipment keeps the new serial.
    receive({shard::worldItem(corpse), shard::containerContents({shard::ContainedItem{0x40000041, kShirtGraphic, 0, 1,
                                                                                         0, 0, kCorpse, 0}}),
             shard::corpseEquipment(kCorpse, {{5, 0x40000041}})});
    ASSERT_NE(find(kCorpse), nullptr);
    EXPECT_TRUE(find(kCorpse)->IsCorpse());
    EXPECT_EQ(static_cast<CCorpse*>(find(kCorpse))->equipment[5], 0x40000041u);
    EXPECT_EQ(find(0x40000041)->ContainerObj(), find(kCorpse));

    // While it dies, neither serial deletes it.
    receive({shard::deleteObject(kGuard), shard::deleteObject(kGuard | kDeadSerialBit)});
    EXPECT_EQ(released, 0);
    // The end of the animation (the mobile takes a queued step) releases it, once.
    guard->moveQueueCount = 1;
    // The queued step leads to (1002, 1001), one tile along x from where the guard stands.
    guard->moveQueue[0] = MoveQueueEntry{1002, 1001, 0, 400, 2, 0};
    CObjectManager::UpdateMovement();
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(CObjectManager::deathTable().empty());
    // The guard is gone by now, so a repeated death message finds no mobile to kill and the delete
    // finds no dying serial; the release count stays at 1.
    receive({shard::deathAnimation(kGuard, kCorpse, 1), shard::deleteObject(kGuard | kDeadSerialBit)});
    EXPECT_EQ(released, 1);
    EXPECT_NE(find(kCorpse), nullptr) << "the corpse stays";
}

TEST_F(Combat, ThePlayersSerialNeverDiesByAnAnimation)
{
    CPlayerMobile* p = placePlayer();
    receive(shard::deathAnimation(kPlayer, kCorpse, 0));
    EXPECT_EQ(p->serial, kPlayer);
    EXPECT_TRUE(CObjectManager::deathTable().empty());
    // The serial belongs to a known object this time, so it is the object's kind that stops the
    // death.
    receive({item(kCoins, kCoinsGraphic, 1001, 1001), shard::deathAnimation(kCoins, kCorpse, 0)});
    EXPECT_EQ(find(kCoins)->serial, kCoins) << "an item does not die";
}

// ---- notices

TEST_F(Combat, FollowingIsShownAndKept)
{
    CPlayerMobile* p = placePlayer();
    receive(shard::mobileIncoming(state(kDog, 0xD9, 1001, 1001), {}));
    receive(shard::followNotice(kPlayer, kDog));
    EXPECT_EQ(p->following, 1);
    EXPECT_EQ(p->followSerial, kDog);
    EXPECT_TRUE(Walk::state().waitForAck) << "steps are shown once acknowledged while following";
    // The unknown serial also shows no text, which is why two texts are expected below for three
    // notices.
    receive(shard::followNotice(kPlayer, 0x777));
    EXPECT_EQ(p->followSerial, kDog) << "an unknown object is not followed";
    receive(shard::followNotice(0, kDog));
    EXPECT_EQ(p->following, 0);
    EXPECT_FALSE(Walk::state().waitForAck);
    ASSERT_EQ(objectTexts.size(), 2u);
    EXPECT_EQ(objectTexts[0].owner, mobile(kDog));
    EXPECT_EQ(objectTexts[0].text, "Now following.");
    EXPECT_EQ(objectTexts[0].speaker, "???");
    EXPECT_EQ(objectTexts[1].owner, p);
    EXPECT_EQ(objectTexts[1].text, "No longer following.");
    EXPECT_EQ(objectTexts[1].speaker, "YOU");
}

TEST_F(Combat, GroupNotices)
{
    CPlayerMobile* p = placePlayer();
    receive(shard::mobileIncoming(state(kDog, 0xD9, 1001, 1001), {}));
    // Five notices give three texts, so two of them are silent. The texts are matched by index, so
    // the order of this list has to stay.
    receive({shard::groupNotice(kPlayer, kDog), shard::groupNotice(kGuard, kDog), shard::groupNotice(0, 1),
             shard::groupNotice(0, 0), shard::groupNotice(0, 5)});
    ASSERT_EQ(objectTexts.size(), 3u);
    EXPECT_EQ(objectTexts[0].owner, mobile(kDog));
    EXPECT_EQ(objectTexts[0].text, "Now grouped.");
    EXPECT_EQ(objectTexts[1].owner, p);
    EXPECT_EQ(objectTexts[1].text, "Removed from group.");
    EXPECT_EQ(objectTexts[2].text, "Illegal group.");
}

TEST_F(Combat, TheNameAnswerGoesToAPendingRequestAndStaysInsideTheMessage)
{
    std::vector<std::string> names;
    messageLinks().nameAnswer = [&](const char* n) {
        names.emplace_back(n);
        return true;
    };
    receive(shard::mobileName(kDog, "Rex"));
    Bytes unterminated = shard::mobileName(kDog, "Fido");
    unterminated.pop_back();
    // The length field must shrink with the message or the framing would expect one byte more.
    // Writing the low byte is enough because the message is shorter than 256 bytes.
    unterminated[2] = static_cast<uint8_t>(unterminated.size());
    receive(unterminated);
    EXPECT_EQ(names, (std::vector<std::string>{"Rex", "Fido"}));
}

// ---- data updates and the feature flag

TEST_F(Combat, DataUpdatesOfEveryIdChangeNothingAndLeaveTheStreamAligned)
{
    receive(item(kCoins, kCoinsGraphic, 1001, 1001));
    const int before = objectCount();
    std::vector<Bytes> stream;
    for (uint8_t id : {0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x57, 0x5C, 0x92, 0x94}) {
        // Bodies that would read as world messages if they were misframed.
        stream.push_back(shard::dataUpdate(id, Bytes(40, 0x1D)));
    }
    // The deletion comes last as a probe: if a data update before it were framed with a wrong
    // length, this message would be misread and the coins would stay.
    stream.push_back(shard::deleteObject(kCoins));
    receive(stream, true);
    EXPECT_EQ(find(kCoins), nullptr) << "the message after them is framed and handled";
    // One object fewer, the coins, so the updates neither made nor removed anything.
    EXPECT_EQ(objectCount(), before - 1);
}

TEST_F(Combat, TheFeatureFlagKeepsBitZero)
{
    struct Case {
        uint16_t bits;
        int32_t flag;
    } cases[] = {{1, 1}, {2, 0}, {3, 1}, {0xFFFE, 0}, {0x8001, 1}};
    // The expected flags alternate 1, 0, 1, 0, 1, so every message after the first has to change
    // what the one before it left. 0xFFFE has every bit but the lowest and gives 0; 0x8001 gives
    // 1, with nothing of its top bit kept.
    for (const Case& c : cases) {
        receive(shard::serverFeature(c.bits));
        EXPECT_EQ(GetServerFeatureFlag(), c.flag) << c.bits;
    }
}

}  // namespace
