// The message handlers' tests: the world fixture with every handler installed, the shard's own
// writers for the messages, and the receive path they are fed through (whole, or Huffman-coded as
// a game connection receives them), with what the handlers tell the windows recorded.
#pragma once

#include "../world/world_fixture.h"

#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "appstate/server_feature.h"
#include "appstate/status_record.h"
#include "gfx/graphic_manager.h"
#include "messages/message_handlers.h"
#include "messages/message_links.h"
#include "net/message_catalogue.h"
#include "net/receive_path.h"
#include "platform/clock.h"
#include "shard/world_messages.h"
#include "world/model/mapmanager.h"
#include "world/move/walk.h"

#include <string>
#include <vector>

namespace msgtest {

using shard::Bytes;

constexpr int kX = 1000, kY = 1000;
constexpr uint32_t kPlayer = 0x00000011;
constexpr uint16_t kChestGraphic = 0x0E75, kBagGraphic = 0x0E76, kCoinsGraphic = 0x0EED, kShirtGraphic = 0x1517;

// Tests call receive() with shard-written bytes, which dispatches each framed message to its
// installed handler. They then check the world through find(), mobile(), contents() and
// objectCount(), or the text recorded in systemTexts and objectTexts. Handlers, links and
// held-item state are global, so SetUp and TearDown must bracket each test.
class MessageTest : public worldtest::WorldTest {
public:
    // SetUp hands out this member's address, so TearDown has to unset the clock before the fixture
    // is destroyed.
    platform::ManualClock clock{100000};
    std::vector<std::string> systemTexts;  // "hue font text"
    struct ObjectText {
        // Borrowed pointer to the object the text was reported for; it dangles if a later message
        // deletes that object.
        CObj* owner;
        std::string text;
        std::string speaker;
    };
    std::vector<ObjectText> objectTexts;

    void SetUp() override
    {
        WorldTest::SetUp();
        platform::setClock(&clock);
        MapManager::mapX = kX;
        MapManager::mapY = kY;
        // Plain assignment replaces whatever flags the tile had, leaving Container as the only
        // one.
        tile(kChestGraphic).flags = TileFlag::Container;
        tile(kBagGraphic).flags = TileFlag::Container;
        tile(kCoinsGraphic).flags = TileFlag::Stackable;
        theApp().Update(true);
        InstallMessageHandlers();
        // Assigning a fresh MessageLinks drops earlier links, so the two recorders have to be set
        // after it.
        messageLinks() = MessageLinks{};
        messageLinks().systemText = [this](const char* text, uint16_t hue, int font) {
            // Hue 946, font 3 and text "Hi" are recorded as "946 3 Hi".
            systemTexts.push_back(std::to_string(hue) + " " + std::to_string(font) + " " + text);
        };
        // Hue and font are dropped here, and a null speaker is stored as an empty string, because
        // building a std::string from null is undefined.
        messageLinks().objectText = [this](CObj& owner, const char* text, uint16_t, int, const char* speaker) {
            objectTexts.push_back(ObjectText{&owner, text, speaker ? speaker : ""});
        };
    }
    void TearDown() override
    {
        // The recorders capture this fixture, so they are removed before the base teardown and
        // cannot outlive it.
        messageLinks() = MessageLinks{};
        appHooks() = AppHooks{};
        WorldTest::TearDown();
        clearInstalledPacketHandlers();
        // These statics survive from one test to the next; a held item or combatant left set would
        // change how the next test starts.
        CObjectManager::itemHeld = false;
        CObjectManager::liftedItem = LiftedItem{};
        CObjectManager::dragGump = nullptr;
        CObjectManager::containerContentsBatch = false;
        CObjectManager::combatantSerial = 0;
        stagedStatusRecord() = StatusRecord{};
        SetServerFeatureFlag(0);
        GraphicManager::setDeathFadeStep(0);
        Walk::ClearState();
        platform::setClock(nullptr);
    }

    // Feeds the messages through a receive path in one piece, as a login connection (plain) or a
    // game connection (Huffman-coded) receives them; each framed message reaches its handler.
    static void receive(const std::vector<Bytes>& messages, bool compressed = false)
    {
        Bytes wire;
        for (const Bytes& m : messages) {
            // Each message is encoded on its own and the results are joined, so the stream holds
            // several separately coded messages back to back.
            Bytes part = compressed ? shard::huffmanEncode(m) : m;
            wire.insert(wire.end(), part.begin(), part.end());
        }
        // A new path for each call means bytes left over from one call cannot join the next.
        ReceivePath path;
        class Sink : public PacketSink {
        public:
            void OnPacket(const PacketView& m) override { dispatchToHandler(m); }
        } sink;
        // A failed ASSERT returns from receive() only; the calling test carries on with the
        // messages undelivered.
        ASSERT_EQ(path.feed(wire.data(), static_cast<uint32_t>(wire.size())), wire.size());
        ASSERT_EQ(path.ProcessInput(compressed, sink), ReceiveStatus::Ok);
        EXPECT_EQ(path.receivedCount(), 0u) << "every message framed";
    }
    static void receive(const Bytes& message) { receive(std::vector<Bytes>{message}); }

    static CDynamicObj* find(uint32_t serial) { return CObjectManager::FindObject(serial); }
    static CMobile* mobile(uint32_t serial)
    {
        CDynamicObj* o = find(serial);
        // Gives null both for an unknown serial and for an object that is not a mobile, so the
        // cast is reached only after IsMobile() holds.
        return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
    }
    static CPlayerMobile* placePlayer()
    {
        CObjectManager::player = new CPlayerMobile(kPlayer, 400, 0);
        // The same spot SetUp gives MapManager, so player and map start in agreement.
        CObjectManager::player->AddToWorld(kX, kY, 0);
        return CObjectManager::player;
    }
    // The contents of a container, first to last.
    static std::vector<uint32_t> contents(const CContainerObj& c)
    {
        std::vector<uint32_t> out;
        // The downcast relies on everything in the contents chain being a CDynamicObj.
        for (CObj* o = c.contents; o; o = o->worldLinks.next) out.push_back(static_cast<CDynamicObj*>(o)->serial);
        return out;
    }
    static int objectCount()
    {
        int n = 0;
        for (CDynamicObj* o = CObjectManager::dynamicList.head; o; o = o->dynLinks.next) ++n;
        return n;
    }

    // Writers of the messages with their common shapes.
    static Bytes item(uint32_t serial, uint16_t graphic, int x, int y, int z = 0)
    {
        shard::WorldItem w;
        w.serial = serial;
        w.graphic = graphic;
        // The casts wrap silently: x 70000 would be sent as 4464, and z 200 as -56. Fields not set
        // here keep the defaults of WorldItem.
        w.x = static_cast<uint16_t>(x);
        w.y = static_cast<uint16_t>(y);
        w.z = static_cast<int8_t>(z);
        return shard::worldItem(w);
    }
    static shard::MobileState state(uint32_t serial, uint16_t body, int x, int y, uint8_t notoriety = 1)
    {
        shard::MobileState s;
        s.serial = serial;
        s.body = body;
        s.x = static_cast<uint16_t>(x);
        s.y = static_cast<uint16_t>(y);
        s.notoriety = notoriety;
        return s;
    }
    static Bytes contained(uint32_t serial, uint16_t graphic, uint32_t container, int x = 10, int y = 10,
                           uint16_t amount = 1, uint16_t hue = 0)
    {
        // Initialised by position: x and y come before the container here, although the parameters
        // take the container first.
        return shard::containerItem(shard::ContainedItem{serial, graphic, 0, amount, static_cast<uint16_t>(x),
                                                         static_cast<uint16_t>(y), container, hue});
    }
};

}  // namespace msgtest
