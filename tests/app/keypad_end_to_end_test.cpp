// The keypad, as the desktop reports it to the client's sdl window, in the demo world: the whole
// client in this process (the sdl backend on its dummy driver) against the test shard over
// loopback. With Num Lock off the keypad's eight outer keys walk in the directions of the
// navigation keys they carry, and a digit the desktop types for such a key as well (its Num Lock
// state disagreeing with the client's, or a tool sending the digit's keysym) never reaches the
// speech line: an Enter afterwards says nothing. With Num Lock on the same key types its digit.
#include "demo_world_fixture.h"

#include "app/mainloop.h"
#include "gump/text/input_window.h"
#include "platform/keys.h"
#include "platform/sdl_testing.h"

#include <cstdlib>
#include <string>

namespace {

namespace vk = platform::vk;
namespace sdl = platform::sdl_testing;

class Keypad : public shardclient::DemoWorldTest {
public:
    Keypad() { backend = platform::BackendKind::Sdl; }
    void SetUp() override
    {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        DemoWorldTest::SetUp();
    }

    // Passes of the main loop over `ms` milliseconds of the client's clock.
    void run(MainLoop& loop, int ms)
    {
        for (int t = 0; t < ms; t += 10) {
            ASSERT_TRUE(loop.pass());
            clock.advance(10);
        }
    }

    // A keypad key pressed and released as the desktop sends it; `typed` is the text it types too.
    static void press(int digit, bool numLock, const std::string& typed)
    {
        ASSERT_TRUE(sdl::pushKey(vk::Numpad0 + static_cast<uint32_t>(digit), 0, true, false, numLock));
        if (!typed.empty()) {
            ASSERT_TRUE(sdl::pushText(typed));
        }
        ASSERT_TRUE(sdl::pushKey(vk::Numpad0 + static_cast<uint32_t>(digit), 0, false, false, numLock));
    }
    static void enter()
    {
        ASSERT_TRUE(sdl::pushKey(vk::Return, 0, true));
        ASSERT_TRUE(sdl::pushKey(vk::Return, 0, false));
    }
};

TEST_F(Keypad, WalksWithNumLockOffAndNeverTypesItsDigitsThen)
{
    startGame();
    if (HasFatalFailure()) return;
    MainLoop loop(theApp());
    loop.begin();
    run(loop, 500);

    // Each key twice (a turn toward its direction, then a step), round two small diamonds back to
    // where the player stood. The keypad's keys with Num Lock off: 8 Up, 9 Page Up, 6 Right,
    // 3 Page Down, 2 Down, 1 End, 4 Left, 7 Home; screen direction s walks world direction s - 1.
    struct Key {
        int digit;
        uint8_t world;
    };
    const Key keys[] = {{8, 7}, {6, 1}, {2, 3}, {4, 5}, {9, 0}, {3, 2}, {1, 4}, {7, 6}};
    std::vector<uint8_t> expected;
    for (const Key& k : keys) {
        for (int twice = 0; twice < 2; ++twice) {
            press(k.digit, false, std::to_string(k.digit));
            run(loop, 700);
            if (HasFatalFailure()) return;
            expected.push_back(k.world);
            EXPECT_TRUE(inputWindow()->line().empty()) << "keypad " << k.digit << " typed into the speech line";
        }
    }
    enter();
    run(loop, 500);
    const size_t spokenWhileWalking = receivedOf(0x03).size() + receivedOf(0xAD).size();
    const CPlayerMobile* p = CObjectManager::player;
    const int x = p->locX, y = p->locY;

    // Num Lock on: the key types its digit, which Enter says.
    press(8, true, "8");
    run(loop, 300);
    if (HasFatalFailure()) return;
    EXPECT_EQ(inputWindow()->line(), u"8");
    enter();
    run(loop, 500);
    endGame();

    std::vector<uint8_t> directions;
    for (const shard::Bytes& m : receivedOf(0x02)) {
        ASSERT_EQ(m.size(), 7u);
        directions.push_back(m[1]);
    }
    EXPECT_EQ(directions, expected) << "one step request a press, in the key's direction, walking";
    EXPECT_EQ(x, datagen::demoworld::kStandX);
    EXPECT_EQ(y, datagen::demoworld::kStandY);
    EXPECT_EQ(spokenWhileWalking, 0u) << "no speech from the keypad's digits";
    std::vector<shard::Bytes> speech = receivedOf(0x03), wide = receivedOf(0xAD);
    speech.insert(speech.end(), wide.begin(), wide.end());
    ASSERT_EQ(speech.size(), 1u) << "the digit typed with Num Lock on is said";
    EXPECT_EQ(speech[0].back(), 0);
    const shard::Bytes& said = speech[0];
    EXPECT_NE(std::string(said.begin(), said.end()).find('8'), std::string::npos);
}

}  // namespace
