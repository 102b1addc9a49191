// Effects, environment, targets and windows through the receive path: the effect objects' whole
// parameters handed to the effect links, animations, sequences (with their sounds) without boxes,
// the sound id boundary and the ambient stream, music, light, weather and time, a target round trip
// and a cancelled one over a real connection, placements, signs, the hue picker, generic gumps and
// the web-page address check.
#include "message_fixture.h"

#include "../gump/shard_link.h"

#include "app/login.h"
#include "gump/controls/browser_question.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/simple_gumps.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "messages/gump_messages.h"
#include "net/builders.h"
#include "net/net_hooks.h"
#include "platform/process.h"
#include "shard/gump_messages.h"
#include "shard/speech_messages.h"
#include "world/model/light.h"

#include "support/browser_question.h"
#include "support/temp_dir.h"

#include <cstring>

namespace {

using namespace msgtest;

// The tests tell receive paths apart by these serials: SetUp sends the guard and the dog as
// mobiles and the lamp as an item. The 0x777 used further down is introduced nowhere, so it stands
// for an object the client does not know.
constexpr uint32_t kGuard = 0x00000055, kDog = 0x00000056, kLamp = 0x40000060;

using testkit::answerBrowserQuestion;

// Walks the whole gump list and adds 1 for each gump whose dynamic type is the browser question.
// CBrowserQuestionGump::current() names one question at most, so a second one opened behind it
// would show up in this count alone.
int browserQuestionsOpen()
{
    int n = 0;
    for (CGump* g = CGumpManager::head(); g; g = g->next) n += dynamic_cast<CBrowserQuestionGump*>(g) != nullptr;
    return n;
}

// Swaps the message links for recorders, so a test sends server messages with receive() and then
// checks what came out at the links. A test may replace a link again for itself, as the sequence
// and web page tests do.
class Effects : public MessageTest {
public:
    std::vector<GraphicEffect> graphic;
    std::vector<MovingEffect> moving;
    // Sounds, streams, songs, weather and web pages share this one list, so a comparison checks
    // their order across kinds and also that nothing extra was called.
    std::vector<std::string> calls;

    void SetUp() override
    {
        // The base fixture is set up before the links are replaced, and the links are in place
        // before the first message of this fixture is received.
        MessageTest::SetUp();
        MessageLinks& l = messageLinks();
        l.graphicEffect = [this](const GraphicEffect& e) { graphic.push_back(e); };
        l.movingEffect = [this](const MovingEffect& e) { moving.push_back(e); };
        l.switchSoundStream = [this](int id) { calls.push_back("stream " + std::to_string(id)); };
        l.playSound = [this](int id, int x, int y, int z) {
            calls.push_back("sound " + std::to_string(id) + " " + std::to_string(x) + "," + std::to_string(y) + "," +
                            std::to_string(z));
        };
        l.playSong = [this](int song) { calls.push_back("song " + std::to_string(song)); };
        l.weather = [this](int kind, int count, int temperature) {
            calls.push_back("weather " + std::to_string(kind) + " " + std::to_string(count) + " " +
                            std::to_string(temperature));
        };
        l.openWebPage = [this](const char* url) { calls.push_back(std::string("web ") + url); };
        placePlayer();
        // Guard and dog stand one tile to either side of the player, and the lamp lies two tiles
        // off on both axes at height 5.
        receive(shard::mobileIncoming(state(kGuard, 400, kX + 1, kY), {}));
        receive(shard::mobileIncoming(state(kDog, 0xD9, kX - 1, kY), {}));
        receive(item(kLamp, 0x0A22, kX + 2, kY + 2, 5));
    }
    // The gumps, the target and the cursor flag live in global objects that outlast the fixture,
    // so whatever a test leaves open has to be cleared here or the next test would start with it.
    // The loop ends because deleting a gump takes it off the list, which makes head() move on.
    void TearDown() override
    {
        while (CGump* g = CGumpManager::head()) delete g;
        theApp().CancelTarget();
        // PlacementsLoadThePreviewAndKeepTheCursorFlag ends with flag 3 still set and its target
        // unanswered; a later placement would pick that flag up.
        theApp().targetCursorFlag = 0;
        theApp().targetCallback = nullptr;
        MessageTest::TearDown();
    }
    // A sequence recorder standing in for the effect sequences: its records in order.
    struct Recorder {
        bool recording = false;
        std::vector<std::string> records;
        std::vector<int> ended;
        int begun = 0;
    };
    // Points the sequence links at the given recorder. They hold it by reference, so it must stay
    // alive for as long as the test receives messages.
    void recordSequences(Recorder& r)
    {
        MessageLinks& l = messageLinks();
        // The receive path asks this link whether a sequence is running, and the begin and end
        // links below flip the same flag. A recorder that did not flip it would make every start
        // look like the first.
        l.sequenceRecording = [&r] { return r.recording; };
        l.beginSequence = [&r] {
            r.recording = true;
            ++r.begun;
        };
        l.endSequence = [&r](int repeats) {
            r.recording = false;
            r.ended.push_back(repeats);
        };
        // Uses the same text form as playSound but a separate list, so a test can tell a sound
        // held for the sequence from one played at once.
        l.sequenceSound = [&r](int id, int x, int y, int z) {
            r.records.push_back("sound " + std::to_string(id) + " " + std::to_string(x) + "," + std::to_string(y) +
                                "," + std::to_string(z));
        };
    }
};

TEST_F(Effects, GraphicAndHuedEffectsHandOverEveryField)
{
    shard::EffectFields f;
    f.type = 3;
    f.source = kGuard;
    f.target = kLamp;  // an item: the effect uses the target location
    f.graphic = 0x36D4;
    f.sourceX = 1001;
    f.sourceY = 1000;
    // A negative height shows that the sign survives: -4 read as an unsigned byte would come out
    // as 252.
    f.sourceZ = -4;
    f.targetX = 1002;
    f.targetY = 1002;
    f.targetZ = 5;
    // Six different values, so a byte that is dropped or swapped fails the memcmp below.
    const uint8_t bytes[6] = {7, 9, 1, 0, 0xFE, 2};
    std::memcpy(f.effectBytes, bytes, 6);
    // Both messages are built from the same fields, so one loop can check the shared part. The
    // order matters for the checks after it: graphic[0] is the plain effect and graphic[1] the
    // hued one.
    receive({shard::graphicEffect(f), shard::huedEffect(f, 0x00000481, 0x00000004)});
    ASSERT_EQ(graphic.size(), 2u);
    for (const GraphicEffect& e : graphic) {
        EXPECT_EQ(e.type, 3);
        EXPECT_EQ(e.sourceSerial, kGuard);
        EXPECT_EQ(e.source, mobile(kGuard));
        // The serial is handed over even where no mobile is found for it, next to a null target
        // pointer. A user of the effect has to test the pointer before following it and fall back
        // on the target location.
        EXPECT_EQ(e.targetSerial, kLamp);
        EXPECT_EQ(e.target, nullptr) << "an item is no mobile";
        EXPECT_EQ(e.graphic, 0x36D4);
        EXPECT_EQ(e.sourceX, 1001);
        EXPECT_EQ(e.sourceY, 1000);
        EXPECT_EQ(e.sourceZ, -4);
        EXPECT_EQ(e.targetX, 1002);
        EXPECT_EQ(e.targetY, 1002);
        EXPECT_EQ(e.targetZ, 5);
        EXPECT_EQ(std::memcmp(e.effectBytes, bytes, 6), 0);
    }
    EXPECT_FALSE(graphic[0].hasHue);
    EXPECT_TRUE(graphic[1].hasHue);
    EXPECT_EQ(graphic[1].hue, 0x481u);
    EXPECT_EQ(graphic[1].renderMode, 4u);
}

TEST_F(Effects, DraggedItemEffectsChooseTheirFormByTheKnownMobiles)
{
    // The four messages cover each pairing of a known mobile with something else, at either end:
    // guard to dog, guard to unknown, lamp to dog, lamp to unknown. An end that is a known mobile
    // is followed as an object; the other ends use the coordinates sent. In the first, graphic
    // 0x0EED with increment 2 gives 0x0EEF.
    receive({shard::draggedItemEffect(0x0EED, 2, kGuard, 1001, 1000, 0, kDog, 999, 1000, 1),
             shard::draggedItemEffect(0x0EED, 0, kGuard, 1001, 1000, 0, 0x777, 5, 6, 7),
             shard::draggedItemEffect(0x0EED, 0, kLamp, 1002, 1002, 5, kDog, 999, 1000, 1),
             shard::draggedItemEffect(0x0EED, 0, kLamp, 1002, 1002, 5, 0x777, 5, 6, -7)});
    ASSERT_EQ(moving.size(), 4u);
    EXPECT_EQ(moving[0].form, MovingEffect::BetweenObjects);
    EXPECT_EQ(moving[0].graphic, 0x0EEF) << "the graphic plus its increment";
    EXPECT_EQ(moving[0].source, mobile(kGuard));
    EXPECT_EQ(moving[0].target, mobile(kDog));
    EXPECT_EQ(moving[1].form, MovingEffect::FromObject);
    EXPECT_EQ(moving[1].targetX, 5);
    EXPECT_EQ(moving[2].form, MovingEffect::ToObject);
    EXPECT_EQ(moving[2].sourceX, 1002) << "an item's effect starts at the sent location";
    EXPECT_EQ(moving[2].sourceZ, 5);
    EXPECT_EQ(moving[3].form, MovingEffect::BetweenLocations);
    EXPECT_EQ(moving[3].targetZ, -7);
    for (const MovingEffect& e : moving) {
        // None of the four calls names a speed or an option, and the values come out the same
        // whichever form was chosen.
        EXPECT_EQ(e.speed, 5);
        EXPECT_EQ(e.option1, 1);
        EXPECT_EQ(e.option2, 0);
    }
}

TEST_F(Effects, AnimationsReachMobilesOnly)
{
    struct Seen {
        CMobile* who;
        int action, frames, delay, repeats;
        bool backward, reverse;
    };
    std::vector<Seen> seen;
    // The hook takes the delay before the repeats, while the message below gives the repeats (2)
    // before the flags and the delay (3) last. The differing numbers would expose a mix-up of the
    // two.
    worldHooks().recordAnimate = [&](CMobile& m, int action, int frames, int delay, int repeats, bool backward,
                                     bool reverse) {
        seen.push_back(Seen{&m, action, frames, delay, repeats, backward, reverse});
        return true;
    };
    // Three messages but one record: the lamp is known but is an item, and 0x777 is not known at
    // all, so both are dropped before the hook.
    receive({shard::mobileAnimation(kGuard, 12, 7, 2, 1, 0, 3), shard::mobileAnimation(kLamp, 12, 7, 2, 1, 0, 3),
             shard::mobileAnimation(0x777, 1, 1, 1, 0, 0, 0)});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].who, mobile(kGuard));
    EXPECT_EQ(seen[0].action, 12);
    EXPECT_EQ(seen[0].frames, 7);
    EXPECT_EQ(seen[0].delay, 3);
    EXPECT_EQ(seen[0].repeats, 2);
    EXPECT_TRUE(seen[0].backward);
    EXPECT_FALSE(seen[0].reverse);
}

TEST_F(Effects, SoundIdsStopBelow654AndModeZeroSwitchesTheStream)
{
    // Id 653 is the last one played; 654 and 0xFFFF are dropped without a call. Mode 0 passes its
    // id to the stream and ignores the location, while modes 1 and 2 both play a placed sound, id
    // 0 included. The height is a signed 16-bit value, so 0xFFFE arrives as 65534 - 65536 = -2.
    receive({shard::sound(1, 653, 1001, 1000, 0xFFFE), shard::sound(1, 654, 1001, 1000, 0), shard::sound(1, 0xFFFF, 1, 1, 1),
             shard::sound(0, 17, 1, 2, 3), shard::sound(2, 0, 4, 5, 6)});
    EXPECT_EQ(calls, (std::vector<std::string>{"sound 653 1001,1000,-2", "stream 17", "sound 0 4,5,6"}));
}

TEST_F(Effects, MusicLightWeatherAndTime)
{
    // Five messages leave three calls, since the time and the overall light go into client state
    // and not through a recorded link. The weather count 200 is cut to 70, and 70 itself passes
    // unchanged, which fixes the limit from both sides.
    receive({shard::music(9), shard::weather(1, 200, 15), shard::weather(2, 70, 0), shard::timeOfDay(13, 45, 7),
             shard::overallLight(20)});
    EXPECT_EQ(calls, (std::vector<std::string>{"song 9", "weather 1 70 15", "weather 2 70 0"}))
        << "weather counts above 70 are 70";
    EXPECT_EQ(theApp().gameClock().hour, 13);
    EXPECT_EQ(theApp().gameClock().minute, 45);
    EXPECT_EQ(theApp().gameClock().second, 7);

    CPlayerMobile* p = CObjectManager::player;
    // A level in range is stored as sent (9), and one above it is held at 31 (200 becomes 31).
    receive(shard::personalLight(kPlayer, 9));
    EXPECT_EQ(p->personalLight, 9);
    receive(shard::personalLight(kPlayer, 200));
    EXPECT_EQ(p->personalLight, 31) << "no level past the darkest";
    receive(shard::personalLight(kLamp, 4));  // an item carries no personal light: nothing happens
    EXPECT_EQ(p->personalLight, 31);
}

// The overall light is the world's darkness, which the player's personal light lightens.
TEST_F(Effects, TheOverallLightDarkensTheWorldAndThePersonalLightLightensIt)
{
    CPlayerMobile* p = CObjectManager::player;
    receive(shard::overallLight(20));
    EXPECT_EQ(thelightthingie::globalLightLevel, 20);
    // The darkness is the overall level less the personal light, and not below 0: 20 - 0 = 20
    // here, 20 - 6 = 14 after the next message, and 0 - 6 is held at 0 further down.
    EXPECT_EQ(thelightthingie::DarknessLevel(), 20);
    receive(shard::personalLight(kPlayer, 6));
    EXPECT_EQ(thelightthingie::globalLightLevel, 20) << "the personal light leaves the server's level";
    EXPECT_EQ(thelightthingie::DarknessLevel(), 14);
    receive(shard::overallLight(200));
    EXPECT_EQ(thelightthingie::globalLightLevel, 31) << "no level past the darkest";
    // A server that sends such levels again and again: the first is told, the rest counted.
    const size_t logged = log().size();
    // These 2,000 messages are all out of range. One log entry for each round would add at least
    // 1,000 to the log's size, well past the limit of 300 checked below.
    for (int i = 0; i < 1000; ++i) {
        receive(shard::overallLight(200));
        receive(shard::personalLight(kPlayer, 200));
    }
    EXPECT_EQ(thelightthingie::globalLightLevel, 31);
    EXPECT_LT(log().size() - logged, 300u) << "a line for the personal light's first, not one a repeat";
    receive(shard::personalLight(kPlayer, 6));  // the player's light as it was before the repeats
    receive(shard::overallLight(0));
    EXPECT_EQ(thelightthingie::DarknessLevel(), 0) << "day: the personal light cannot make it brighter than none";
    receive(shard::personalLight(kPlayer, 0));
    EXPECT_EQ(p->personalLight, 0);
    EXPECT_EQ(thelightthingie::globalLightLevel, 0);
}

TEST_F(Effects, SequencesRecordTheirSoundsAndSlipsShowOneWaitingBox)
{
    // A sequence message with 0 starts a recording, and a higher number ends it and is passed on
    // as the repeat count.
    Recorder rec;
    recordSequences(rec);
    std::vector<std::string> boxes;
    // Stands in for the waiting box and notes its text; a null text becomes an empty string,
    // because std::string must not be built from null. The plain gump it returns becomes the modal
    // gump, which is how the receive path can tell that a box is already up.
    gumpLinks().createWaitingGump = [&boxes](const WaitingBoxRequest& r) -> CGump* {
        boxes.push_back(r.text ? r.text : "");
        return new CGump();
    };
    receive(shard::sequence(3));
    EXPECT_EQ(rec.ended.size(), 0u) << "an end without a start is dropped";
    EXPECT_EQ(boxes, std::vector<std::string>{"not sequencing!"});
    // With this box still up, the later "already sequencing!" slip would be logged without a box
    // and the check of the boxes below would fail.
    delete CGumpManager::modalGump();  // the box's button
    // In order: a start, sound 40 recorded, a second start that opens a box, sound 654 dropped by
    // the same id limit as outside a sequence, a third start that finds the box still up, and an
    // end with 2 repeats.
    receive({shard::sequence(0), shard::sound(1, 40, 1, 2, 3), shard::sequence(0), shard::sound(1, 654, 1, 2, 3),
             shard::sequence(0), shard::sequence(2)});
    EXPECT_EQ(rec.begun, 1) << "a second start keeps the recording";
    EXPECT_EQ(rec.records, std::vector<std::string>{"sound 40 1,2,3"});
    EXPECT_EQ(rec.ended, std::vector<int>{2});
    EXPECT_TRUE(calls.empty()) << "sounds of a sequence wait for it";
    EXPECT_EQ(boxes, (std::vector<std::string>{"not sequencing!", "already sequencing!"}))
        << "the box tells the slip; while it is up, the next slip is only logged";
    ASSERT_NE(CGumpManager::modalGump(), nullptr);
    EXPECT_EQ(CGumpManager::head(), CGumpManager::modalGump()) << "one box, on top";
    EXPECT_EQ(CGumpManager::head()->next, nullptr);
    delete CGumpManager::modalGump();
    // The lambda refers to the local list of boxes, so the link must not outlive this test.
    gumpLinks().createWaitingGump = nullptr;
    // Once the sequence has ended, a sound goes straight to playSound again.
    receive(shard::sound(1, 41, 1, 2, 3));
    EXPECT_EQ(calls, std::vector<std::string>{"sound 41 1,2,3"});
}

TEST_F(Effects, PlacementsLoadThePreviewAndKeepTheCursorFlag)
{
    std::vector<std::string> loads;
    std::vector<int32_t> listed;
    messageLinks().loadMulti = [&](int multi, int x, int y, int z) {
        loads.push_back("multi " + std::to_string(multi) + " " + std::to_string(x) + "," + std::to_string(y) + "," +
                        std::to_string(z));
    };
    messageLinks().loadObjectList = [&](int count, const std::vector<int32_t>& values, int x, int y, int z) {
        loads.push_back("list " + std::to_string(count) + " " + std::to_string(x) + "," + std::to_string(y) + "," +
                        std::to_string(z));
        listed = values;
    };
    // The arguments are the target kind, the target id and the cursor flag. This request is left
    // unanswered, so targeting is still on when the placements arrive.
    receive(shard::targetRequest(1, 0x1234, 3));
    EXPECT_TRUE(theApp().targeting());
    EXPECT_EQ(theApp().targetCursorFlag, 3);
    // A placement takes over the running target: id and kind are replaced (0x1234 becomes 0x5678,
    // kind 1 becomes 0), but the message carries no cursor flag of its own, so 3 remains.
    receive(shard::multiPlacement(0, 0x5678, 0x64, -1, 2, -3));
    EXPECT_EQ(theApp().targetId, 0x5678u);
    EXPECT_EQ(theApp().targetKind, 0);
    EXPECT_EQ(theApp().targetCursorFlag, 3) << "the unanswered request's flag stays";
    receive(shard::objectListPlacement(1, 0x9ABC, 4, 5, 6, 2, {1, 2, 3, 4, 5, 0xFFFF, 7, 8, 9, 10}));
    // A count past the message: only the entries that are there.
    receive(shard::objectListPlacement(1, 0x9ABD, 0, 0, 0, 500, {11, 12, 13, 14, 15}));
    // 0x64 is multi 100. An object list entry takes five values, so ten values make 2 entries, and
    // the last message, which claims 500 but holds five values, yields 1.
    EXPECT_EQ(loads, (std::vector<std::string>{"multi 100 -1,2,-3", "list 2 4,5,6", "list 1 0,0,0"}));
    // Every list overwrites the one before, so this is the content of the last message, with
    // nothing read beyond its five values.
    EXPECT_EQ(listed, (std::vector<int32_t>{11, 12, 13, 14, 15}));
    EXPECT_EQ(theApp().targetId, 0x9ABDu);
}

TEST_F(Effects, ObjectListValuesAreWidenedInOrder)
{
    std::vector<int32_t> listed;
    messageLinks().loadObjectList = [&](int, const std::vector<int32_t>& values, int, int, int) { listed = values; };
    // 0xFFFF must stay 65535. The values are widened as unsigned 16-bit numbers, unlike a sound's
    // height, where the same kind of bit pattern turns negative.
    receive(shard::objectListPlacement(1, 1, 0, 0, 0, 2, {1, 2, 3, 4, 5, 0xFFFF, 7, 8, 9, 10}));
    EXPECT_EQ(listed, (std::vector<int32_t>{1, 2, 3, 4, 5, 0xFFFF, 7, 8, 9, 10}));
}

TEST_F(Effects, TargetRequestsAreAnsweredOverTheConnection)
{
    // The answers travel over a real connection here, so the application's own network hooks are
    // needed; they are global and are taken out again at the end.
    installAppNetHooks();
    // Declared before the link, so the directory with the key file is removed after the link is
    // destroyed.
    testkit::TempDir dir("zqtarget");
    gumptest::ShardLink link;
    // The script alternates a request with the wait for its 0x6C answer, so the shard side holds
    // the next request back until the client has answered. Each answer therefore belongs to one
    // known request.
    ASSERT_TRUE(link.start({gumptest::ShardLink::send(shard::targetRequest(0, 0x01020304, 2)),
                            gumptest::ShardLink::expect(0x6C),
                            gumptest::ShardLink::send(shard::targetRequest(1, 0x0A0B0C0D, 1)),
                            gumptest::ShardLink::expect(0x6C),
                            gumptest::ShardLink::send(shard::multiPlacement(1, 0x11121314, 0x64, 0, 0, 0)),
                            gumptest::ShardLink::expect(0x6C)},
                           dir.file("zqkeys.dat")));
    // The player picks the guard.
    ASSERT_TRUE(gumptest::ShardLink::pollUntil([] { return theApp().targeting(); }));
    EXPECT_EQ(theApp().targetId, 0x01020304u);
    TargetPick pick;
    pick.kind = TargetPick::Player;
    pick.serial = kGuard;
    pick.x = 1001;
    pick.y = 1000;
    pick.z = 0;
    pick.graphic = 400;
    // Calling the callback by hand does what a click on the guard would do: it sends the answer
    // and ends the targeting.
    theApp().targetCallback(&pick);
    EXPECT_FALSE(theApp().targeting());
    // The next request is cancelled (the pick ended without one).
    ASSERT_TRUE(gumptest::ShardLink::pollUntil([] { return theApp().targeting(); }));
    // A null pick means cancelled. An answer is still sent, which the script needs before it goes
    // on to the placement.
    theApp().targetCallback(nullptr);
    EXPECT_FALSE(theApp().targeting());
    // A placement after every answer carries cursor flag 0.
    ASSERT_TRUE(gumptest::ShardLink::pollUntil([] { return theApp().targeting(); }));
    TargetPick ground;
    ground.kind = TargetPick::LandTile;
    // The bytes 01 02 03 04 all differ, so a wrong byte order or swapped axes would be visible in
    // the answer.
    ground.x = 0x0102;
    ground.y = 0x0304;
    ground.z = 5;
    theApp().targetCallback(&ground);

    std::vector<shard::Bytes> got = link.finish();
    ASSERT_EQ(got.size(), 3u);
    // After 6C come kind 00, the id 01020304, flag 02, serial 00000055, x 03E9 (1001), y 03E8
    // (1000), height 0000 and graphic 0190 (400), 19 bytes in all.
    EXPECT_EQ(gumptest::hexOf(got[0]), "6C 00 01 02 03 04 02 00 00 00 55 03 E9 03 E8 00 00 01 90");
    // A cancelled target echoes the id and the flag, with serial 0 and FFFF for both x and y. The
    // kind byte is 00 even though the request was of kind 1.
    EXPECT_EQ(gumptest::hexOf(got[1]), "6C 00 0A 0B 0C 0D 01 00 00 00 00 FF FF FF FF 00 00 00 00");
    // The flag byte is 00 although the request before had flag 1, so answering, even by
    // cancelling, clears it. A land tile has no serial, and height 5 is sent as two bytes.
    EXPECT_EQ(gumptest::hexOf(got[2]), "6C 01 11 12 13 14 00 00 00 00 00 01 02 03 04 00 05 00 00");
    deleteAllConnections();
    // The counterpart of installAppNetHooks(), so later tests do not run with the application's
    // hooks.
    setNetAppHooks(nullptr);
}

TEST_F(Effects, SignsOpenOncePerObject)
{
    // Both signs name the lamp, and the second finds one already open for that object and adds no
    // other.
    receive(shard::sign(kLamp, 0x0064, "Lamp", "Bright lights"));
    receive(shard::sign(kLamp, 0x0064, "Lamp", "again"));
    int signs = 0;
    for (CGump* g = CGumpManager::head(); g; g = g->next) signs += g->IsSignGump();
    EXPECT_EQ(signs, 1);
    CGump* first = CGumpManager::head();
    // The sign is tied to its object through owner. Serial 0 gives no object to match, so each of
    // the two boards below opens and the count goes from 1 to 3.
    EXPECT_EQ(first->owner, find(kLamp));
    EXPECT_EQ(first->x, 100);
    EXPECT_EQ(first->y, 100);
    receive(shard::sign(0, 0x0064, "Board", "one"));
    receive(shard::sign(0, 0x0064, "Board", "two"));
    signs = 0;
    for (CGump* g = CGumpManager::head(); g; g = g->next) signs += g->IsSignGump();
    EXPECT_EQ(signs, 3) << "signs of no object always open";
    // A first text that claims more bytes than the message holds opens nothing.
    receive(shard::sign(0, 0x0064, "Board", "x", 400));
    // The message claimed 400 bytes for a text of one character, so it was dropped whole and the
    // count stays at 3.
    signs = 0;
    for (CGump* g = CGumpManager::head(); g; g = g->next) signs += g->IsSignGump();
    EXPECT_EQ(signs, 3);
}

TEST_F(Effects, HuePickerAndGenericGump)
{
    std::vector<std::string> pickers;
    messageLinks().openHuePicker = [&](uint32_t serial, uint16_t graphic, uint16_t second) {
        pickers.push_back(std::to_string(serial) + " " + std::to_string(graphic) + " " + std::to_string(second));
    };
    // The three values pass through unchanged; 0x0FAB is 4011 in the decimal text of the recorder.
    receive(shard::huePicker(kLamp, 0x0FAB, 0x0002));
    EXPECT_EQ(pickers, std::vector<std::string>{std::to_string(kLamp) + " 4011 2"});

    receive(shard::genericGumpMessage(0x40000099, 77, 20, 30, "{ page 0 }", {u"a line"}));
    // The hue picker went to a recorder and made no gump, so the head of the list is the gump this
    // message opened, placed at the x and y it was sent with.
    CGump* g = CGumpManager::head();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->x, 20);
    EXPECT_EQ(g->y, 30);
}

TEST_F(Effects, OnlyHttpAndHttpsAddressesAreOpened)
{
    // Seven requests leave two calls. Refused are the two other schemes, an address with a space,
    // an empty one and one of 3,007 characters. The scheme is compared without regard to case, and
    // the address is handed on as it was sent, capitals included.
    receive({shard::webPage("https://example.org/news"), shard::webPage("file:///etc/passwd"),
             shard::webPage("javascript:alert(1)"), shard::webPage("http://a b"), shard::webPage("HTTP://shard.test"),
             shard::webPage(""), shard::webPage("http://" + std::string(3000, 'a'))});
    EXPECT_EQ(calls, (std::vector<std::string>{"web https://example.org/news", "web HTTP://shard.test"}));
    // A scheme with nothing after it is refused, while a single character of host is enough.
    EXPECT_FALSE(IsOpenableWebAddress("http://"));
    EXPECT_FALSE(IsOpenableWebAddress("mailto:x@y"));
    EXPECT_TRUE(IsOpenableWebAddress("http://x"));
}

// A server's web page request opens no browser by itself: the player is asked, with the address in
// the box, one question at a time (a request while one is open is dropped, however many come), and
// only yes opens the address.
TEST_F(Effects, AWebPageRequestAsksThePlayerFirstOneQuestionAtATime)
{
    // Removes the recorder set by SetUp. With no link set, a request takes the built-in way that
    // puts the question to the player.
    messageLinks().openWebPage = nullptr;
    // The list of opened addresses belongs to the process and may hold entries from earlier tests,
    // so the checks compare against this count and not against zero.
    const size_t before = platform::openedUrls().size();
    std::vector<Bytes> flood;
    // Every address ends in its own number, so the open question shows which request won: the
    // first, number 0.
    for (int i = 0; i < 1000; ++i) flood.push_back(shard::webPage("https://example.org/" + std::to_string(i)));
    receive(flood);
    EXPECT_EQ(platform::openedUrls().size(), before) << "the browser opened without asking";
    // An ASSERT and not an EXPECT, because the next line follows the pointer.
    ASSERT_NE(CBrowserQuestionGump::current(), nullptr);
    EXPECT_EQ(CBrowserQuestionGump::current()->url, "https://example.org/0");
    EXPECT_EQ(browserQuestionsOpen(), 1);
    EXPECT_EQ(CGumpManager::modalGump(), CBrowserQuestionGump::current());

    // No: nothing opens, and the next request is asked about.
    ASSERT_TRUE(answerBrowserQuestion(false));
    EXPECT_EQ(CBrowserQuestionGump::current(), nullptr);
    EXPECT_EQ(browserQuestionsOpen(), 0);
    EXPECT_EQ(platform::openedUrls().size(), before);
    receive(shard::webPage("https://example.org/news"));
    ASSERT_NE(CBrowserQuestionGump::current(), nullptr);
    // Yes: that address, and only it, opens.
    ASSERT_TRUE(answerBrowserQuestion(true));
    EXPECT_EQ(browserQuestionsOpen(), 0);
    // Stops the test if nothing was opened, since back() on an empty list is undefined.
    ASSERT_EQ(platform::openedUrls().size(), before + 1);
    EXPECT_EQ(platform::openedUrls().back(), "https://example.org/news");
    // A refused address asks nothing.
    receive(shard::webPage("http://example.org/\"quoted\""));
    EXPECT_EQ(CBrowserQuestionGump::current(), nullptr);
}

// The box names the address: without its scheme, the host first; one too wide for the line is cut
// to what fits, or, when the host alone does not fit, to the host's end.
TEST(BrowserQuestion, TheBoxShowsTheHostFirst)
{
    struct Case {
        const char* url;
        const char* shown;  // on a line of 20 characters
    };
    // The dots count towards the 20: "orvane.example/ne" is 17 characters and "..." makes it 20. A
    // host that is too long loses whole labels from the front, because its end tells whose site it
    // is. In the fourth case ".attacker.invalid" would also fit, yet the cut falls at the label's
    // start and gives 19. The fifth keeps h to p, 17 characters plus 3. In the last, the long
    // label does not fit and goes entirely, leaving "...example".
    const Case cases[] = {
        {"https://orvane.example/", "orvane.example/"},
        {"http://orvane.example/news/today.htm", "orvane.example/ne..."},
        {"HTTPS://orvane.example", "orvane.example"},
        {"https://login.orvane.example.attacker.invalid/x", "...attacker.invalid"},
        {"https://a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p", "...h.i.j.k.l.m.n.o.p"},
        {"https://averyveryverylonghostnamewithoutdots.example", "...example"},
    };
    // The width test is passed in, so the shortening can be checked by character count, without a
    // font.
    auto fits = [](const std::string& text) { return text.size() <= 20; };
    for (const Case& c : cases) EXPECT_EQ(ShownUrl(c.url, fits), c.shown) << c.url;
}

}  // namespace

