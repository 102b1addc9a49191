// The pick-up answers and the attribute and status messages through the receive path: a refused
// pick-up puts the item back where it was taken from; attributes reach the player, the status
// windows and the health bars; the status record is staged whole, with the player's stat report.
#include "message_fixture.h"

#include "config/config.h"

#include <cstring>
#include <tuple>

namespace {

using namespace msgtest;

// Messages built by the shard helpers go in through receive(), and the tests then check both the
// object tree and what the client reports outward. The pick-up half lifts an item with
// CObjectManager::GetObject first, because a refusal acts on the one lifted item that the manager
// keeps in its shared state. Its fixture swaps the drag window's creation and deletion for
// recorders. The status half replaces the message links with recorders, so a test sees which
// mobile each update named and how many arrived.
constexpr uint32_t kChest = 0x40000010, kCoins = 0x40000012, kShirt = 0x40000020, kGuard = 0x00000055;

class PickUp : public MessageTest {
public:
    std::vector<CGump*> deletedGumps;
    // Only the address of this int is used, as a recognisable non-null gump pointer. There is no
    // CGump behind it, so the pointer may be compared but not dereferenced.
    int dragGumpStandIn = 0;

    void SetUp() override
    {
        MessageTest::SetUp();
        placePlayer();
        worldHooks().createDragGump = [this](const LiftedItem&) { return reinterpret_cast<CGump*>(&dragGumpStandIn); };
        // The deletion is recorded and not carried out, since the pointer handed back is the
        // address of a fixture member and was not allocated.
        worldHooks().deleteGump = [this](CGump* g) { deletedGumps.push_back(g); };
    }
};

TEST_F(PickUp, ARefusedPickUpOfAWornItemPutsItBackOnTheSameLayerOfTheSameMobile)
{
    receive(shard::mobileIncoming(state(kGuard, 400, 1001, 1000), {shard::WornItem{kShirt, kShirtGraphic, 5, 0x0021}}));
    CMobile* guard = mobile(kGuard);
    // Lifting takes the shirt out of the world completely: the serial no longer resolves and layer
    // slot 5 is empty. The refusal therefore has to rebuild the item from what was remembered at
    // the lift.
    CObjectManager::GetObject(find(kShirt), 0);
    ASSERT_TRUE(CObjectManager::itemHeld);
    ASSERT_EQ(find(kShirt), nullptr) << "lifted";
    ASSERT_EQ(guard->layers[5], nullptr);

    receive(shard::pickUpRefused(3));
    // The shirt is looked up again by serial, as a pointer taken before the lift may not name the
    // object that was put back.
    CDynamicObj* shirt = find(kShirt);
    ASSERT_NE(shirt, nullptr);
    EXPECT_EQ(guard->layers[5], shirt);
    EXPECT_EQ(shirt->ContainerObj(), guard);
    EXPECT_EQ(shirt->hue, 0x0021);
    EXPECT_EQ(shirt->graphic, kShirtGraphic);
    EXPECT_FALSE(CObjectManager::itemHeld);
    // Comparing the whole vector proves that the pointer made by createDragGump came back to
    // deleteGump exactly once.
    EXPECT_EQ(deletedGumps, (std::vector<CGump*>{reinterpret_cast<CGump*>(&dragGumpStandIn)})) << "the drag gump";
    EXPECT_EQ(CObjectManager::dragGump, nullptr);
    EXPECT_EQ(systemTexts, (std::vector<std::string>{"0 3 That item does not belong to you.  You'll have to steal it."}));
    EXPECT_EQ(guard->inList, 1);
}

TEST_F(PickUp, ARefusedPickUpPutsAnItemBackIntoItsContainerOrOntoTheGround)
{
    // The coins lie in the chest at 40, 50 as a pile of 3, and the shirt lies on the ground at
    // 1000, 1001, height 2. The checks below expect these same values after the refusals.
    receive({item(kChest, kChestGraphic, 1001, 1000), contained(kCoins, kCoinsGraphic, kChest, 40, 50, 3),
             item(kShirt, kShirtGraphic, 1000, 1001, 2)});
    CObjectManager::GetObject(find(kCoins), 3);
    receive(shard::pickUpRefused(1));
    ASSERT_NE(find(kCoins), nullptr);
    EXPECT_EQ(find(kCoins)->ContainerObj(), find(kChest));
    EXPECT_EQ(find(kCoins)->locX, 40);
    EXPECT_EQ(find(kCoins)->locY, 50);
    EXPECT_EQ(find(kCoins)->amount, 3);
    CObjectManager::GetObject(find(kShirt), 0);
    receive(shard::pickUpRefused(7));
    ASSERT_NE(find(kShirt), nullptr);
    // An item without a container has to be in worldList again, and finding it by serial alone
    // would not show that.
    EXPECT_TRUE(CObjectManager::worldList.contains(find(kShirt)));
    EXPECT_EQ(find(kShirt)->locY, 1001);
    EXPECT_EQ(find(kShirt)->locZ, 2);
    EXPECT_EQ(systemTexts, (std::vector<std::string>{"0 3 That is too far away."})) << "reason 7 has no text";
}

TEST_F(PickUp, ARefusalWithoutAPendingPickUpOrAfterItsHolderWentMakesNothing)
{
    receive({item(kChest, kChestGraphic, 1001, 1000), contained(kCoins, kCoinsGraphic, kChest)});
    CObjectManager::GetObject(find(kCoins), 0);
    receive(shard::pickUpRefused(0));
    // The first refusal uses up the pending pick-up, so the second one has nothing to put back. It
    // also adds no text, which is why one line is expected in all.
    ASSERT_NE(find(kCoins), nullptr);
    const int count = objectCount();
    receive(shard::pickUpRefused(0));
    EXPECT_EQ(objectCount(), count) << "a second refusal makes no second copy";
    EXPECT_EQ(systemTexts.size(), 1u);

    // The chest goes while the coins are held: they have nowhere to go back to.
    CObjectManager::GetObject(find(kCoins), 0);
    receive(shard::deleteObject(kChest));
    EXPECT_EQ(CObjectManager::liftedItem.container, nullptr) << "the link to the gone chest is cleared";
    receive(shard::pickUpRefused(0));
    EXPECT_EQ(find(kCoins), nullptr);
    // The pick-up ends even though the coins could not be restored; otherwise the client would go
    // on believing that it holds an item.
    EXPECT_FALSE(CObjectManager::itemHeld);
}

TEST_F(PickUp, AnObjectSentMeanwhileUnderTheLiftedSerialGivesWay)
{
    // The coins are lifted from x 1001, and then the same serial is sent again at x 1000. After
    // the refusal the copy at 1001 must be the only one left.
    receive(item(kCoins, kCoinsGraphic, 1001, 1000));
    CObjectManager::GetObject(find(kCoins), 0);
    receive(item(kCoins, kCoinsGraphic, 1000, 1001));
    receive(shard::pickUpRefused(2));
    int withSerial = 0;
    // The list is walked by hand because find() returns a single object and would hide a duplicate
    // with the same serial.
    for (CDynamicObj* o = CObjectManager::dynamicList.head; o; o = o->dynLinks.next) withSerial += o->serial == kCoins;
    EXPECT_EQ(withSerial, 1);
    EXPECT_EQ(find(kCoins)->locX, 1001) << "back where it was lifted";
}

TEST_F(PickUp, TheFinishedAnswersEndThePickUp)
{
    for (const Bytes& answer : {shard::pickUpFinished(), shard::pickUpFinishedShort()}) {
        // The flag is set directly, without a lift, so this covers only that either form of the
        // answer clears it.
        CObjectManager::itemHeld = true;
        receive(answer);
        EXPECT_FALSE(CObjectManager::itemHeld);
    }
}

// ---- attributes and status

class Status : public MessageTest {
public:
    // The update is stored by value, so it can still be examined after the callback has returned.
    struct Shown {
        CMobile* mobile;
        AttributeUpdate update;
    };
    std::vector<Shown> statusShown;
    std::vector<std::tuple<CMobile*, int, int>> bars;
    std::vector<std::pair<CMobile*, bool>> records;
    std::vector<uint32_t> gold;

    void SetUp() override
    {
        MessageTest::SetUp();
        MessageLinks& l = messageLinks();
        l.statusAttributes = [this](CMobile& m, const AttributeUpdate& u) { statusShown.push_back({&m, u}); };
        l.healthBars = [this](CMobile& m, uint16_t hits, uint16_t max) { bars.emplace_back(&m, hits, max); };
        l.statusRecord = [this](CMobile& m, const StatusRecord&, bool rename) { records.emplace_back(&m, rename); };
        l.shopGold = [this](uint32_t g) { gold.push_back(g); };
    }
};

TEST_F(Status, AttributesReachThePlayerTheStatusWindowAndTheHealthBars)
{
    CPlayerMobile* p = placePlayer();
    // The message gives each maximum before its current value, while the player stores the current
    // value first: 100, 90 becomes attributes[0] = {90, 100}. Row 0 is hits, row 1 mana and row 2
    // stamina.
    receive(shard::mobileAttributes(kPlayer, 100, 90, 50, 40, 60, 55));
    EXPECT_EQ(p->attributes[0][0], 90);
    EXPECT_EQ(p->attributes[0][1], 100);
    EXPECT_EQ(p->attributes[1][0], 40);
    EXPECT_EQ(p->attributes[1][1], 50);
    EXPECT_EQ(p->attributes[2][0], 55);
    EXPECT_EQ(p->attributes[2][1], 60);
    ASSERT_EQ(statusShown.size(), 1u);
    EXPECT_TRUE(statusShown[0].update.hasHits && statusShown[0].update.hasMana && statusShown[0].update.hasStamina);
    EXPECT_EQ(statusShown[0].update.maximumStamina, 60);
    EXPECT_EQ(bars, (std::vector<std::tuple<CMobile*, int, int>>{{p, 90, 100}}));

    // Another mobile's values never become the player's.
    receive(shard::mobileIncoming(state(kGuard, 400, 1001, 1001), {}));
    receive(shard::mobileAttributes(kGuard, 10, 9, 8, 7, 6, 5));
    EXPECT_EQ(p->attributes[0][0], 90);
    EXPECT_EQ(std::get<0>(bars.back()), mobile(kGuard));
    // An item or a missing serial: nothing.
    receive({item(kCoins, kCoinsGraphic, 1001, 1001), shard::mobileAttributes(kCoins, 1, 1, 1, 1, 1, 1),
             shard::mobileAttributes(0x777, 1, 1, 1, 1, 1, 1)});
    // The two entries are the player's and the guard's; the coins and the unknown serial added
    // none.
    EXPECT_EQ(statusShown.size(), 2u);
}

TEST_F(Status, OnePairAtATime)
{
    CPlayerMobile* p = placePlayer();
    receive({shard::attributePair(0xA1, kPlayer, 80, 70), shard::attributePair(0xA2, kPlayer, 30, 20),
             shard::attributePair(0xA3, kPlayer, 40, 35)});
    EXPECT_EQ(p->attributes[0][0], 70);
    EXPECT_EQ(p->attributes[0][1], 80);
    EXPECT_EQ(p->attributes[1][0], 20);
    EXPECT_EQ(p->attributes[2][1], 40);
    ASSERT_EQ(statusShown.size(), 3u);
    EXPECT_TRUE(statusShown[0].update.hasHits && !statusShown[0].update.hasMana);
    EXPECT_TRUE(statusShown[1].update.hasMana && !statusShown[1].update.hasHits);
    EXPECT_TRUE(statusShown[2].update.hasStamina && !statusShown[2].update.hasMana);
    EXPECT_EQ(bars.size(), 1u) << "only hits reach the health bars";
}

TEST_F(Status, TheStatusRecordIsStagedWholeAndANameIsCutToItsField)
{
    CPlayerMobile* p = placePlayer();
    shard::MobileStatus s;
    s.serial = kPlayer;
    s.name = "Aldric the Unreasonably Long Named";  // 34 characters, no terminator in the field
    s.hits = 50;
    s.maxHits = 60;
    s.renameAllowed = 1;
    s.extended = true;
    s.sex = 1;
    s.strength = 45;
    s.dexterity = 35;
    s.intelligence = 25;
    s.stamina = 30;
    s.maxStamina = 35;
    s.mana = 20;
    s.maxMana = 25;
    s.gold = 0xFFFFFFF0u;
    s.armor = 12;
    s.weight = 140;
    receive(shard::mobileStatus(s));
    // This is a reference to the staged record itself, so the checks after the second message read
    // the new contents through the same r.
    const StatusRecord& r = stagedStatusRecord();
    // Of the 34 characters 29 remain, "Aldric the Unreasonably Long " with its trailing space.
    EXPECT_STREQ(r.name, std::string(s.name, 0, 29).c_str());
    EXPECT_EQ(r.hits, 50);
    EXPECT_EQ(r.maximumHits, 60);
    EXPECT_EQ(r.sex, 1);
    EXPECT_EQ(r.strength, 45);
    EXPECT_EQ(r.dexterity, 35);
    EXPECT_EQ(r.intelligence, 25);
    EXPECT_EQ(r.maximumStamina, 35);
    EXPECT_EQ(r.maximumMana, 25);
    // The amount has its top bit set, so passing it through a signed 32-bit value would show up as
    // a negative number.
    EXPECT_EQ(r.gold, 0xFFFFFFF0u);
    EXPECT_EQ(r.armor, 12);
    EXPECT_EQ(r.weight, 140);
    EXPECT_EQ(p->lastStrength, 45);
    EXPECT_EQ(records, (std::vector<std::pair<CMobile*, bool>>{{p, true}}));
    EXPECT_EQ(bars, (std::vector<std::tuple<CMobile*, int, int>>{{p, 50, 60}}));
    EXPECT_EQ(gold, (std::vector<uint32_t>{0xFFFFFFF0u}));
    EXPECT_TRUE(systemTexts.empty()) << "the first values are no change";

    // Without the extended part the extended values are zero.
    shard::MobileStatus basic;
    basic.serial = kPlayer;
    basic.name = "Al";
    basic.hits = 5;
    receive(shard::mobileStatus(basic));
    EXPECT_STREQ(r.name, "Al");
    EXPECT_EQ(r.strength, 0);
    EXPECT_EQ(r.gold, 0u);
    EXPECT_EQ(r.weight, 0);
    EXPECT_EQ(p->lastStrength, 45) << "not extended: the player keeps its stats";
}

TEST_F(Status, ThePlayersStatChangesAreReportedWhenTheOptionIsOn)
{
    CPlayerMobile* p = placePlayer();
    p->lastStrength = 40;
    p->lastDexterity = 30;
    // With -1 stored there is no earlier value to compare with: intelligence goes to 20 without a
    // text, while 40 to 43 reports 3 and 30 to 28 reports -2.
    p->lastIntelligence = -1;
    shard::MobileStatus s;
    s.serial = kPlayer;
    s.extended = true;
    s.strength = 43;
    s.dexterity = 28;
    s.intelligence = 20;
    receive(shard::mobileStatus(s));
    EXPECT_EQ(systemTexts, (std::vector<std::string>{"368 3 Your strength has changed by 3.  It is now 43.",
                                                     "368 3 Your dexterity has changed by -2.  It is now 28."}));
    EXPECT_EQ(p->lastIntelligence, 20);
    config().StatReport = false;
    s.strength = 50;
    receive(shard::mobileStatus(s));
    EXPECT_EQ(systemTexts.size(), 2u);
    // Switching the report off silences the text only. The stored value still follows, so a later
    // report would count from 50.
    EXPECT_EQ(p->lastStrength, 50);
}

TEST_F(Status, AShortOrForeignStatusUpdatesNoWindowOfThePlayer)
{
    placePlayer();
    shard::MobileStatus s;
    s.serial = kPlayer;
    s.extended = true;
    s.strength = 77;
    Bytes cut = shard::mobileStatus(s);
    cut.resize(50);  // extended announced, its fields missing
    // The length byte is changed along with the size, so the message is short by its own account
    // too.
    cut[2] = 50;
    receive(cut);
    // The 77 was in the part cut off or left unread, so it must not show up in the staged record.
    EXPECT_EQ(stagedStatusRecord().strength, 0);
    EXPECT_TRUE(records.empty());
    Bytes tiny = shard::mobileStatus(s);
    tiny.resize(20);
    tiny[2] = 20;
    receive(tiny);
    EXPECT_TRUE(records.empty());
    // A serial without an object stages the record and updates no window.
    s.serial = 0x777;
    receive(shard::mobileStatus(s));
    EXPECT_EQ(stagedStatusRecord().strength, 77);
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(gold.empty());
}

}  // namespace
