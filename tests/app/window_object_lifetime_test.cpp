// A window and the object it shows never outlive each other unseen, whatever serial the object has
// by then: the whole client in this process in the demo world, a window opened on a mobile or on
// the player as a server opens it, the object's serial changed (a mobile's death gives it the dead
// bit, a second 0x1B gives the player another), the window closed and the object released, by each
// of the roads a server takes. No link of the object names the window once it went, the client goes
// on (the frames run) and answers (a ping it sends comes back), and it ends as zq ends; under
// AddressSanitizer nothing freed is touched.
#include "demo_world_fixture.h"

#include "clientkit/repeat_rows.h"
#include "datagen/demo_paperdoll_art.h"
#include "datagen/demo_world.h"
#include "gump/core/gump_bounds.h"
#include "gump/core/gump_manager.h"
#include "gump/core/open_gump.h"
#include "ingame/trade_gump.h"
#include "shard/board_messages.h"
#include "shard/login_messages.h"
#include "shard/world_fill.h"
#include "shard/world_messages.h"
#include "support/process.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

using clientkit::deliver;
using clientkit::placeMobiles;
namespace f = shard::demofill;
namespace w = datagen::demoworld;

constexpr uint32_t kPartner = 0x00070000, kOthers = 0x00070100, kDeaths = 0x00070200;
constexpr uint32_t kCorpse = 0x40150000, kOtherCorpses = 0x40150100, kBoxes = 0x40151000;
constexpr uint32_t kSecondSerial = 0x00071000, kThirdSerial = 0x00071001;
constexpr uint16_t kBoxGraphic = 0x0E40, kContainerGump = 0x3C;

int tradeWindows()
{
    return CountTopLevelGumps([](const CGump& g) { return g.IsTradeGump(); });
}

bool isOpen(const CGump* window)
{
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g == window) return true;
    return false;
}

CMobile* mobileNamed(uint32_t serial)
{
    CDynamicObj* o = CObjectManager::FindObject(serial);
    return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
}

// True when any of the mobile's links to a window names `window`.
bool linksTo(const CMobile& m, const CGump* window)
{
    return m.watchers[0] == window || m.watchers[1] == window || m.stackGump == window || m.contentsGump == window ||
           m.tradeGump == window || m.attachedEffects == window;
}

// The serial the demo's log-in gives the player.
constexpr uint32_t kDemoPlayer = 0x00000011;

// Two containers (from `box` on) into the player's backpack and a trade over them with `partner`.
void tradeWith(std::vector<shard::Bytes>& out, uint32_t partner, uint32_t box)
{
    out.push_back(shard::containerItem({box, kBoxGraphic, 0, 1, 10, 10, f::kPlayerPack, 0}));
    out.push_back(shard::containerItem({box + 1, kBoxGraphic, 0, 1, 40, 10, f::kPlayerPack, 0}));
    out.push_back(shard::tradeOpen(partner, box, box + 1, "Partner"));
}

// The player's backpack, worn by the player under `player`.
shard::Bytes backpackOf(uint32_t player)
{
    return shard::equipItem(f::kPlayerPack, datagen::demopaperdoll::kBackpack, 0, f::kPackLayer, player, 0);
}

// A mobile beside the player.
shard::Bytes mobileBeside(uint32_t serial, int dx)
{
    shard::MobileState m;
    m.serial = serial;
    m.body = f::kHumanBody;
    m.x = static_cast<uint16_t>(w::kStandX + dx);
    m.y = static_cast<uint16_t>(w::kStandY + 2);
    return shard::mobileIncoming(m, {});
}

// A second 0x1B: the world entry under `serial`, where the demo's player stands.
shard::Bytes worldEntryAs(uint32_t serial)
{
    shard::CharacterConfirm c;
    c.serial = serial;
    c.body = f::kHumanBody;
    c.x = static_cast<uint16_t>(w::kStandX);
    c.y = static_cast<uint16_t>(w::kStandY);
    return shard::characterConfirmed(c);
}

class WindowOnObject : public shardclient::DemoWorldLoopTest {
public:
    // A trade with `partner` over two fresh containers in the player's backpack; the own offer's
    // serial comes back.
    uint32_t openTrade(uint32_t partner)
    {
        const uint32_t own = m_nextBox;
        m_nextBox += 2;
        std::vector<shard::Bytes> messages;
        tradeWith(messages, partner, own);
        for (const shard::Bytes& m : messages) deliver(m);
        return own;
    }
    // The trades' bound reached with trades of other mobiles: the oldest trade goes.
    void fillTheTradesBound()
    {
        placeMobiles(kOthers, CTradeGump::kMostOpen);
        for (uint32_t i = 0; i < static_cast<uint32_t>(CTradeGump::kMostOpen); ++i) openTrade(kOthers + i);
    }
    // A second 0x1B gives the player `serial`; the server sends the backpack again.
    void takeSerial(uint32_t serial)
    {
        CPlayerMobile* p = CObjectManager::player;
        deliver(worldEntryAs(serial));
        ASSERT_EQ(CObjectManager::player, p);
        ASSERT_EQ(p->serial, serial);
        deliver(backpackOf(serial));
    }

private:
    uint32_t m_nextBox = kBoxes;
};

// ---- the trade's partner dies

enum class Close { ByTheServer, ByTheTradesBound };
enum class Release { DeathEnds, DeathsBound, OutOfRange };
struct Road {
    const char* name;
    Close close;
    Release release;
};
void PrintTo(const Road& r, std::ostream* out) { *out << r.name; }

class DeadTradePartner : public WindowOnObject, public testing::WithParamInterface<Road> {};

// A mobile trades with the player and dies; the trade ends (the server closes it, or the trades'
// bound pushes it out), then the dead mobile goes (its death animation ends, the deaths' bound ends
// its death, or the player moves out of its range).
TEST_P(DeadTradePartner, TheTradeWindowGoesAndThenThePartner)
{
    const Road& road = GetParam();
    enterWorld();
    if (HasFatalFailure()) return;
    constexpr uint32_t dead = kPartner | kDeadSerialBit;
    placeMobiles(kPartner, 1);
    const uint32_t own = openTrade(kPartner);
    ASSERT_EQ(tradeWindows(), 1);
    CMobile* m = mobileNamed(kPartner);
    ASSERT_NE(m, nullptr);
    CGump* window = m->tradeGump;
    ASSERT_NE(window, nullptr) << "the partner holds its trade window";

    deliver(shard::deathAnimation(kPartner, kCorpse, 0));
    ASSERT_EQ(mobileNamed(dead), m) << "the dying partner took the dead bit";
    EXPECT_EQ(static_cast<CTradeGump*>(window)->partner(), m) << "the window still holds its partner";
    if (road.close == Close::ByTheServer) {
        deliver(shard::tradeClose(own));
        EXPECT_EQ(tradeWindows(), 0);
    } else {
        fillTheTradesBound();
        EXPECT_EQ(tradeWindows(), CTradeGump::kMostOpen) << "the others' trades stay";
    }
    EXPECT_FALSE(isOpen(window));
    ASSERT_EQ(mobileNamed(dead), m) << "the partner is still dying";
    EXPECT_EQ(m->tradeGump, nullptr) << "the window that went took the partner's link to it";
    frame();

    switch (road.release) {
    case Release::DeathEnds:
        for (int i = 0; i < 100 && mobileNamed(dead); ++i) frame();
        break;
    case Release::DeathsBound:
        placeMobiles(kDeaths, CObjectManager::kMostDeaths);
        for (uint32_t i = 0; i < static_cast<uint32_t>(CObjectManager::kMostDeaths); ++i)
            deliver(shard::deathAnimation(kDeaths + i, kOtherCorpses + i, 0));
        break;
    case Release::OutOfRange: {
        // The partner stands 12 to 17 tiles away; the player moves 40 tiles the other way.
        shard::MobileState away;
        away.serial = CObjectManager::player->serial;
        away.body = f::kHumanBody;
        away.x = static_cast<uint16_t>(CObjectManager::player->locX - 40);
        away.y = static_cast<uint16_t>(CObjectManager::player->locY);
        deliver(shard::playerUpdate(away));
        frame();
        break;
    }
    }
    EXPECT_EQ(mobileNamed(dead), nullptr) << "the dead partner went";
    frame();
    EXPECT_TRUE(answers());
    endGame();
}

INSTANTIATE_TEST_SUITE_P(
    Roads, DeadTradePartner,
    testing::Values(Road{"ClosedThenTheDeathEnds", Close::ByTheServer, Release::DeathEnds},
                    Road{"ClosedThenTheDeathsBound", Close::ByTheServer, Release::DeathsBound},
                    Road{"ClosedThenOutOfRange", Close::ByTheServer, Release::OutOfRange},
                    Road{"PushedOutThenTheDeathEnds", Close::ByTheTradesBound, Release::DeathEnds},
                    Road{"PushedOutThenTheDeathsBound", Close::ByTheTradesBound, Release::DeathsBound},
                    Road{"PushedOutThenOutOfRange", Close::ByTheTradesBound, Release::OutOfRange}),
    [](const testing::TestParamInfo<Road>& i) { return std::string(i.param.name); });

// ---- the player is the trade's partner and takes another serial

// That trade goes by the trades' bound while the player lives on; then a trade opened under the new
// serial is still open, under a third serial, when the client ends.
TEST_F(WindowOnObject, ThePlayerAsTradePartnerTakesAnotherSerial)
{
    enterWorld();
    if (HasFatalFailure()) return;
    CPlayerMobile* p = CObjectManager::player;
    openTrade(p->serial);
    ASSERT_EQ(tradeWindows(), 1);
    CGump* first = p->tradeGump;
    ASSERT_NE(first, nullptr) << "the player holds its trade window";
    takeSerial(kSecondSerial);
    if (HasFatalFailure()) return;
    frame();
    fillTheTradesBound();
    EXPECT_FALSE(isOpen(first)) << "the oldest trade went";
    EXPECT_EQ(p->tradeGump, nullptr) << "the window that went took the player's link to it";
    frame();
    EXPECT_TRUE(answers());

    openTrade(p->serial);
    ASSERT_NE(p->tradeGump, nullptr);
    takeSerial(kThirdSerial);
    if (HasFatalFailure()) return;
    frame();
    EXPECT_TRUE(answers());
    endGame();
}

// ---- the other windows a server opens on a mobile or the player

struct Window {
    const char* name;
    shard::Bytes (*open)(uint32_t serial);
    CGump* (*link)(const CMobile& m);  // the object's link to the window
};
void PrintTo(const Window& w, std::ostream* out) { *out << w.name; }

class WindowOnMobile : public WindowOnObject, public testing::WithParamInterface<Window> {};

// The window opens on a mobile, which dies; the player closes the window (a right click), and the
// mobile's death animation ends.
TEST_P(WindowOnMobile, ClosedWhileItsMobileDies)
{
    const Window& w = GetParam();
    enterWorld();
    if (HasFatalFailure()) return;
    placeMobiles(kPartner, 1);
    CMobile* m = mobileNamed(kPartner);
    ASSERT_NE(m, nullptr);
    deliver(w.open(kPartner));
    CGump* window = w.link(*m);
    ASSERT_NE(window, nullptr) << "the mobile links to its window";
    deliver(shard::deathAnimation(kPartner, kCorpse, 0));
    ASSERT_EQ(mobileNamed(kPartner | kDeadSerialBit), m);
    window->OnRButtonUp(4, 4);
    ASSERT_FALSE(isOpen(window)) << "the right click closed it";
    EXPECT_FALSE(linksTo(*m, window)) << "no link of the mobile names the window that went";
    for (int i = 0; i < 100 && mobileNamed(kPartner | kDeadSerialBit); ++i) frame();
    EXPECT_EQ(mobileNamed(kPartner | kDeadSerialBit), nullptr) << "the dead mobile went";
    frame();
    EXPECT_TRUE(answers());
    endGame();
}

class WindowOnPlayer : public WindowOnObject, public testing::WithParamInterface<Window> {};

// The window opens on the player, and a second 0x1B gives the player another serial; the player
// closes the window (a right click) unless the world's reset closed it. Then it opens again under
// the new serial, a third serial comes, and the client ends (with it open, if the reset left it).
TEST_P(WindowOnPlayer, ClosedAfterThePlayerTookAnotherSerial)
{
    const Window& w = GetParam();
    enterWorld();
    if (HasFatalFailure()) return;
    CPlayerMobile* p = CObjectManager::player;
    deliver(w.open(p->serial));
    CGump* window = w.link(*p);
    ASSERT_NE(window, nullptr) << "the player links to its window";
    takeSerial(kSecondSerial);
    if (HasFatalFailure()) return;
    // The player's amount picker and paperdoll go as the world is reset; the others stay.
    if (isOpen(window)) window->OnRButtonUp(4, 4);
    ASSERT_FALSE(isOpen(window)) << "the right click closed it";
    EXPECT_FALSE(linksTo(*p, window)) << "no link of the player names the window that went";
    frame();
    EXPECT_TRUE(answers());

    deliver(w.open(p->serial));
    ASSERT_NE(w.link(*p), nullptr);
    takeSerial(kThirdSerial);
    if (HasFatalFailure()) return;
    frame();
    EXPECT_TRUE(answers());
    endGame();
}

const Window kWindows[] = {
    {"BulletinBoard", [](uint32_t s) { return shard::boardOpen(s, "The board"); },
     [](const CMobile& m) { return m.contentsGump; }},
    {"ContainerWindow", [](uint32_t s) { return shard::openContainer(s, kContainerGump); },
     [](const CMobile& m) { return m.contentsGump; }},
    {"AmountPicker", [](uint32_t s) { return shard::openContainer(s, gumpnumber::Stack); },
     [](const CMobile& m) { return m.stackGump; }},
    {"Paperdoll", [](uint32_t s) { return shard::openPaperdoll(s, "Someone", 0); },
     [](const CMobile& m) { return m.watchers[0]; }},
};
auto windowName = [](const testing::TestParamInfo<Window>& i) { return std::string(i.param.name); };
INSTANTIATE_TEST_SUITE_P(Windows, WindowOnMobile, testing::ValuesIn(kWindows), windowName);
INSTANTIATE_TEST_SUITE_P(Windows, WindowOnPlayer, testing::ValuesIn(kWindows), windowName);

// ---- the zq program

// What the shard sends after the demo fill.
struct Sequence {
    const char* name;
    std::vector<shard::Bytes> (*messages)();
};
void PrintTo(const Sequence& q, std::ostream* out) { *out << q.name; }

class ZqProgram : public shardclient::DemoWorldTest, public testing::WithParamInterface<Sequence> {
public:
    void makeScenario(shard::Scenario& scenario) override
    {
        shardclient::demoWorldLogInScenario(0x5EED0003, scenario);
        // The world entry and the demo fill, then the sequence; the client's messages are read and
        // left unanswered until it closes.
        scenario.steps.pop_back();
        shard::appendDemoWorldFill(scenario);
        std::string lines;
        for (const shard::Bytes& m : GetParam().messages()) lines += shardclient::sendLine(m);
        shard::Scenario more;
        std::string error;
        ASSERT_TRUE(shard::parseScenario(lines + "wait-close timeout=60000\n", more, error)) << error;
        for (shard::Step& step : more.steps) scenario.steps.push_back(std::move(step));
    }
};

// The sequence that stopped the client: it plays on (its frames run until the script quits) and
// ends with exit code 0, its log without an error line.
TEST_P(ZqProgram, PlaysOnAndEndsWell)
{
    startShard();
    if (HasFatalFailure()) return;
    testkit::ProcessResult r = runZq("4000 quit\n", w::kStandX, w::kStandY);
    ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(shard->wait(20000)) << shard->failure();
    const std::string log = sessionLog();
    EXPECT_NE(log.find("MainLoop: the first frame was presented"), std::string::npos) << log;
    EXPECT_EQ(errorLines(log), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ZqProgram,
    testing::Values(
        // A mobile trades, dies and its trade closes; its death animation ends a second later.
        Sequence{"ADeadPartnersTradeCloses",
                 [] {
                     std::vector<shard::Bytes> out{backpackOf(kDemoPlayer), mobileBeside(kPartner, 2)};
                     tradeWith(out, kPartner, kBoxes);
                     out.push_back(shard::deathAnimation(kPartner, kCorpse, 0));
                     out.push_back(shard::tradeClose(kBoxes));
                     return out;
                 }},
        // The player trades with itself and takes another serial; trades with others push that
        // trade out, and the player lives on to the quit.
        Sequence{"ThePlayerTakesAnotherSerialInATrade", [] {
                     std::vector<shard::Bytes> out{backpackOf(kDemoPlayer)};
                     tradeWith(out, kDemoPlayer, kBoxes);
                     out.push_back(worldEntryAs(kSecondSerial));
                     out.push_back(backpackOf(kSecondSerial));
                     for (uint32_t i = 0; i < static_cast<uint32_t>(CTradeGump::kMostOpen); ++i) {
                         out.push_back(mobileBeside(kOthers + i, 2 + static_cast<int>(i)));
                         tradeWith(out, kOthers + i, kBoxes + 2 + 2 * i);
                     }
                     return out;
                 }}),
    [](const testing::TestParamInfo<Sequence>& i) { return std::string(i.param.name); });

}  // namespace
