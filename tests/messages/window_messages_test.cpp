// The window messages through the receive path: 0x24 opens a container's window (and nothing for a
// serial without a container, a cut message, the spellbook form or a radar that is not open), 0x6F
// opens, updates and closes a trade only for known mobiles and trade containers, 0xAA opens the
// combat-target bar only for a mobile, 0xBA shows and hides the quest pointer. Damaged and
// out-of-range forms open nothing and change nothing (fixed-length messages cannot arrive cut: the
// receive path frames them whole).
#include "message_fixture.h"

#include "app/services.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "gump/controls/toggle_control.h"
#include "gump/core/open_gump.h"
#include "ingame/container_gump.h"
#include "ingame/health_bar.h"
#include "ingame/stack_gump.h"
#include "ingame/trade_gump.h"

#include <gtest/gtest.h>

namespace {

using namespace msgtest;

constexpr uint32_t kChest = 0x40000010, kCoins = 0x40000012, kOwn = 0x40000021, kTheirs = 0x40000022;
constexpr uint32_t kGuard = 0x00000055;

class WindowMessages : public MessageTest {
public:
    void SetUp() override
    {
        MessageTest::SetUp();
        // The object kinds the gump manager asks about, as the client's wiring answers them.
        GumpLinks& l = gumpLinks();
        l.isPlayer = [](const CObj* o) { return o->IsPlayer(); };
        l.isContainer = [](const CObj* o) { return o->IsContainer(); };
        l.isMobile = [](const CObj* o) { return o->IsMobile(); };
        l.isCorpse = [](const CObj* o) { return o->IsCorpse(); };
        wireContainerWindows();
        placePlayer();
        receive(item(kChest, kChestGraphic, kX + 1, kY));
        receive(shard::containerItem({kCoins, kCoinsGraphic, 0, 5, 20, 20, kChest, 0}));
        receive(shard::mobileIncoming(state(kGuard, 400, kX + 1, kY + 1), {}));
        receive(shard::containerItem({kOwn, kChestGraphic, 0, 1, 0, 0, kPlayer, 0}));
        receive(shard::containerItem({kTheirs, kChestGraphic, 0, 1, 0, 0, kPlayer, 0}));
    }
    void TearDown() override
    {
        while (CGump* g = CGumpManager::head()) delete g;
        ClearGumpNumbers();
        gumpLinks() = GumpLinks{};
        MessageTest::TearDown();
    }
    static int gumps()
    {
        int n = 0;
        for (CGump* g = CGumpManager::head(); g; g = g->next) ++n;
        return n;
    }
    static CTradeGump* trade()
    {
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (g->IsTradeGump()) return static_cast<CTradeGump*>(g);
        return nullptr;
    }
    static Bytes cut(Bytes m, size_t keep)
    {
        m.resize(keep);
        if (keep >= 3 && (m[0] == 0x6F)) {  // a variable message keeps its own (shorter) length
            m[1] = static_cast<uint8_t>(keep >> 8);
            m[2] = static_cast<uint8_t>(keep);
        }
        return m;
    }
};

TEST_F(WindowMessages, OpenContainerOpensTheWindowOfAContainerAndNothingElse)
{
    receive(shard::openContainer(kChest, 0x49));
    auto* chest = static_cast<CContainerObj*>(find(kChest));
    ASSERT_NE(chest->contentsGump, nullptr);
    EXPECT_TRUE(chest->contentsGump->IsContainerGump());
    EXPECT_EQ(gumps(), 1);
    receive(shard::openContainer(kChest, 0x49));
    EXPECT_EQ(gumps(), 1) << "a second open raises the same window";

    struct Case {
        const char* what;
        Bytes message;
    };
    const Case cases[] = {
        {"a serial of nothing", shard::openContainer(0x40000999, 0x49)},
        {"an item that holds nothing", shard::openContainer(kCoins, 0x49)},
        {"the spellbook form", shard::openContainer(kChest, 0xFFFF)},
        {"the radar closed when none is open", shard::openContainer(0, 5010)},
        {"a mobile of no such serial", shard::openContainer(0x00000999, 0x3C)},
    };
    for (const Case& c : cases) {
        receive(c.message);
        EXPECT_EQ(gumps(), 1) << c.what;
    }
}

TEST_F(WindowMessages, SecureTradeOpensOnlyForAKnownMobileAndFollowsOnlyItsContainers)
{
    struct Case {
        const char* what;
        Bytes message;
    };
    const Case refused[] = {
        {"cut before the containers", cut(shard::tradeOpen(kGuard, kOwn, kTheirs, "Guard"), 9)},
        {"a partner that is not known", shard::tradeOpen(0x00000999, kOwn, kTheirs, "Guard")},
        {"a partner that is an item", shard::tradeOpen(kCoins, kOwn, kTheirs, "Guard")},
        {"an unknown action", [] {
             Bytes m = shard::tradeUpdate(kOwn, 1, 1);
             m[3] = 9;
             return m;
         }()},
        {"a close for a container without a trade", shard::tradeClose(kChest)},
        {"an update for a container without a trade", shard::tradeUpdate(kOwn, 1, 1)},
    };
    for (const Case& c : refused) {
        receive(c.message);
        EXPECT_EQ(gumps(), 0) << c.what;
    }

    // A name without its zero at the message's end, longer than the window keeps.
    Bytes open = shard::tradeOpen(kGuard, kOwn, kTheirs, std::string(40, 'N'));
    open = cut(open, open.size() - 1);
    receive(open);
    ASSERT_NE(trade(), nullptr);
    EXPECT_EQ(trade()->partnerName(), std::string(31, 'N'));
    EXPECT_EQ(mobile(kGuard)->tradeGump, trade());
    receive(shard::tradeOpen(kGuard, kOwn, kTheirs, "Guard"));
    EXPECT_EQ(gumps(), 1) << "one trade per partner";
    receive(shard::tradeUpdate(kOwn, 5, 0));
    EXPECT_EQ(trade()->ownTick()->state, 1) << "any non-zero state is accepted";
    EXPECT_EQ(trade()->partnerTick()->state, 0);
    receive(shard::tradeUpdate(kTheirs, 0, 1));
    EXPECT_EQ(trade()->partnerTick()->state, 1) << "either container names the trade";
    receive(shard::tradeClose(kOwn));
    EXPECT_EQ(trade(), nullptr);
    EXPECT_EQ(find(kOwn), nullptr) << "the offers' containers go with the window";
    EXPECT_EQ(find(kTheirs), nullptr);
    EXPECT_EQ(mobile(kGuard)->tradeGump, nullptr);
}

TEST_F(WindowMessages, APartnerLeavingTheWorldTakesTheTradeWindowWithIt)
{
    receive(shard::tradeOpen(kGuard, kOwn, kTheirs, "Guard"));
    ASSERT_NE(trade(), nullptr);
    receive(shard::deleteObject(kGuard));
    EXPECT_EQ(trade(), nullptr);
    EXPECT_EQ(gumps(), 0);
}

TEST_F(WindowMessages, CombatTargetOpensTheBarOfAMobileOnly)
{
    for (const Bytes& m : {Bytes{0xAA, 0x40, 0, 0, 0x12}, Bytes{0xAA, 0, 0, 9, 0x99}}) {
        receive(m);
        EXPECT_EQ(CTargetGump::bars().size(), 0u);
    }
    receive(Bytes{0xAA, 0, 0, 0, 0x55});
    ASSERT_EQ(CTargetGump::bars().size(), 1u);
    EXPECT_EQ(CTargetGump::combatTargetBar()->serial, kGuard);
    receive(Bytes{0xAA, 0, 0, 0, 0});
    EXPECT_EQ(CTargetGump::combatTargetSerial(), 0u);
    EXPECT_EQ(CTargetGump::bars().size(), 1u) << "serial 0 leaves the bar";
    // The bar's mobile goes: the bar deletes itself in its update, inside the manager's walk.
    receive(shard::deleteObject(kGuard));
    CGumpManager::Update();
    EXPECT_EQ(CTargetGump::bars().size(), 0u);
    EXPECT_EQ(CTargetGump::combatTargetBar(), nullptr) << "its pointer is cleared with it";
}

TEST_F(WindowMessages, QuestPointerIsMadeOnceThenShownMovedAndHidden)
{
    receive(Bytes{0xBA, 0, 0x03, 0xE8, 0x03, 0xE8});
    ASSERT_EQ(gumps(), 1);
    CGump* pointer = CGumpManager::head();
    ASSERT_TRUE(pointer->IsPointerGump());
    EXPECT_EQ(pointer->visible, 0) << "made hidden";
    receive(Bytes{0xBA, 7, 0x03, 0xF0, 0x03, 0xE9});
    EXPECT_EQ(pointer->visible, 1);
    EXPECT_EQ(static_cast<CPointerGump*>(pointer)->mapX(), 0x3F0);
    EXPECT_EQ(static_cast<CPointerGump*>(pointer)->mapY(), 0x3E9);
    CGumpManager::CloseClosableGumps();
    EXPECT_EQ(CGumpManager::head(), pointer) << "closing all windows leaves it";
}

}  // namespace
