// The music manager on a manual clock and the headless mixer: the 10-second rule, the fade before the
// next song, the automatic choice every 36 calls, and the sequence after a natural end only.
#include "audio/music.h"
#include "audio/sound.h"
#include "base/lifecycle.h"
#include "config/config.h"
#include "platform/clock.h"
#include "platform/events.h"

#include "datagen/midi_writer.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "support/test_env.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace {

class MusicTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The sequencer keeps time without a soundfont; these tests need no sound, only time.
        ::setenv("ZQ_SOUNDFONT", "", 1);
        platform::setClock(&clock);
        config() = ClientConfig{};
        std::filesystem::create_directories(install.path() + "/music");
        std::filesystem::create_directories(cd.path() + "/music");
        for (int n = 0; n < kSongCount; ++n) writeSong(install, n, 60000);
        makeManager();
    }
    void TearDown() override
    {
        music.reset();
        platform::setClock(nullptr);
    }

    void makeManager()
    {
        music.reset();
        music = std::make_unique<MusicManager>();
        MusicLinks links;
        links.playerExists = [this] { return hasPlayer; };
        links.playerInWarMode = [this] { return warMode; };
        links.installFolder = [this] { return install.path(); };
        links.cdFolder = [this] { return cd.path(); };
        music->SetLinks(links);
        music->SetRandomSeed(3);
        ASSERT_TRUE(music->player());
    }

    static void writeSong(const testkit::TempDir& folder, int n, int ms)
    {
        testkit::writeBinaryFile(folder.path() + "/music/" + kSongFiles[n], datagen::shortSongBytes(ms, 40 + n));
    }
    std::string songPath(int n) const { return install.path() + "/music/" + kSongFiles[n]; }
    void renderMs(int ms)
    {
        music->device()->renderFrames(static_cast<size_t>(ms) * music->device()->mixRate() / 1000);
    }
    // Hands the sequencer's notifications to the manager, as the window procedure does.
    int deliverEvents()
    {
        int n = 0;
        platform::Event e;
        while (platform::pollEvent(e)) {
            if (e.kind != platform::EventKind::MciNotify) continue;
            music->OnSequencerNotify(e.wParam, static_cast<uint32_t>(e.lParam));
            ++n;
        }
        return n;
    }
    // Asks for the next song of the sequence with nothing playing; returns the current song then.
    int nextAfterStop()
    {
        music->Stop();
        clock.advance(20000);
        music->PlayNextSong();
        return music->currentSong();
    }

    platform::ManualClock clock{50000};
    testkit::TempDir install{"zq-install"};
    testkit::TempDir cd{"zq-cd"};
    bool hasPlayer = false;
    bool warMode = false;
    std::unique_ptr<MusicManager> music;
};

TEST_F(MusicTest, TheStartSongPlaysAndTheTenSecondRuleDropsRequests)
{
    ASSERT_TRUE(music->PlaySong(kFrontEndSong, true, false));
    EXPECT_EQ(music->currentSong(), 8);
    EXPECT_TRUE(music->songPlaying());
    EXPECT_EQ(music->appliedVolume(), 255);
    EXPECT_NEAR(music->player()->volume(), 255 * 256 / 65535.0, 1e-6);

    clock.advance(5000);
    EXPECT_TRUE(music->PlaySong(3, true, false)) << "dropped, yet reported as fine";
    EXPECT_EQ(music->currentSong(), 8);
    EXPECT_FALSE(music->fading());

    EXPECT_TRUE(music->PlaySong(3, true, true)) << "immediate passes the rule";
    EXPECT_TRUE(music->fading());
    EXPECT_EQ(music->currentSong(), 3);
    EXPECT_EQ(music->waitingSong(), kSongFiles[3]);

    // Ten seconds after that start the next request is taken (it replaces the waiting song).
    clock.advance(9999);
    EXPECT_TRUE(music->PlaySong(4, true, false));
    EXPECT_EQ(music->waitingSong(), kSongFiles[3]);
    clock.advance(1);
    EXPECT_TRUE(music->PlaySong(4, true, false));
    EXPECT_EQ(music->waitingSong(), kSongFiles[4]);
    EXPECT_EQ(music->currentSong(), 4);
}

TEST_F(MusicTest, AFadeOfTwentySixStepsPrecedesTheNextSong)
{
    ASSERT_TRUE(music->PlaySong(8, true, false));
    uint32_t firstSerial = music->player()->playSerial();
    ASSERT_TRUE(music->PlaySong(5, true, true));
    for (int step = 1; step <= 25; ++step) {
        music->Update();
        ASSERT_TRUE(music->fading()) << step;
        EXPECT_EQ(music->appliedVolume(), 255 - 10 * step);
        EXPECT_NEAR(music->player()->volume(), (255 - 10 * step) * 256 / 65535.0, 1e-6);
        EXPECT_EQ(music->player()->playSerial(), firstSerial) << "the old song still plays";
    }
    music->Update();  // the 26th: 255 - 260 is below 0
    EXPECT_FALSE(music->fading());
    EXPECT_EQ(music->fadeAmount(), 0);
    EXPECT_EQ(music->appliedVolume(), 255);
    EXPECT_TRUE(music->songPlaying());
    EXPECT_NE(music->player()->playSerial(), firstSerial) << "the waiting song started";
    EXPECT_EQ(music->waitingSong(), "");
    EXPECT_EQ(music->player()->lengthUs(), 60000000u);

    // A song that ends during a fade ends the fade at once.
    clock.advance(20000);
    ASSERT_TRUE(music->PlaySong(6, true, false));
    ASSERT_TRUE(music->fading());
    music->player()->close();
    music->Update();
    EXPECT_FALSE(music->fading());
    EXPECT_TRUE(music->songPlaying());

    // Stopping drops a fade with its waiting song.
    clock.advance(20000);
    ASSERT_TRUE(music->PlaySong(7, true, false));
    ASSERT_TRUE(music->fading());
    music->Stop();
    EXPECT_FALSE(music->fading());
    for (int i = 0; i < 30; ++i) music->Update();
    EXPECT_FALSE(music->deviceOpen());
    EXPECT_EQ(music->appliedVolume(), 255);
}

TEST_F(MusicTest, RefusalsAndRequestsThatChangeNothing)
{
    EXPECT_FALSE(music->PlaySong(49, true, true));
    EXPECT_FALSE(music->PlaySong(-1, true, true)) << "a negative number from the server is refused too";
    EXPECT_FALSE(music->PlaySong(-1000, true, false));
    EXPECT_FALSE(music->songPlaying());

    ASSERT_TRUE(music->PlaySong(8, true, false));
    uint32_t serial = music->player()->playSerial();
    clock.advance(11000);
    EXPECT_TRUE(music->PlaySong(8, true, true)) << "the current song";
    EXPECT_FALSE(music->fading());
    EXPECT_EQ(music->player()->playSerial(), serial);

    // A missing file in both folders: false, and nothing is left open.
    std::filesystem::remove(songPath(2));
    music->Stop();
    EXPECT_FALSE(music->PlaySong(2, true, true));
    EXPECT_FALSE(music->deviceOpen());
    // The CD folder's copy is used when the install folder has none.
    writeSong(cd, 2, 1000);
    EXPECT_EQ(music->BuildPath(kSongFiles[2]), cd.path() + "/music/" + kSongFiles[2]);
    EXPECT_EQ(music->BuildPath(kSongFiles[3]), songPath(3));
    EXPECT_EQ(music->BuildPath("none.mid"), "");
    EXPECT_TRUE(music->PlaySong(2, true, true));
    EXPECT_TRUE(music->songPlaying());

    // A damaged file does not open either.
    testkit::writeBinaryFile(songPath(7), {'M', 'T', 'h', 'd', 0, 0, 0, 6});
    music->Stop();
    EXPECT_FALSE(music->PlaySong(7, true, true));
    EXPECT_FALSE(music->deviceOpen());

    // With music off every request is fine and nothing plays.
    music->SetEnabled(false);
    EXPECT_FALSE(music->deviceOpen());
    EXPECT_TRUE(music->PlaySong(9, true, true));
    EXPECT_FALSE(music->deviceOpen());
    music->SetEnabled(true);
    EXPECT_TRUE(music->PlaySong(9, true, true));
    EXPECT_TRUE(music->songPlaying());
    // Without replace an open device is not replaced.
    EXPECT_FALSE(music->Play(kSongFiles[10], false) && !music->fading());
}

TEST_F(MusicTest, NoSongStartsOnceShutdownHasBegun)
{
    shutdownSequenceStarted = true;
    EXPECT_FALSE(music->PlaySong(8, true, true));
    shutdownSequenceStarted = false;
    EXPECT_FALSE(music->songPlaying());
}

TEST_F(MusicTest, EveryThirtySixthCallChoosesCombatOrGeneralSongs)
{
    hasPlayer = true;
    for (int call = 1; call < 36; ++call) {
        music->Update();
        ASSERT_FALSE(music->deviceOpen()) << call;
    }
    music->Update();
    ASSERT_TRUE(music->songPlaying()) << "nothing played: a general song";
    int general = music->currentSong();
    EXPECT_GE(general, 0);
    EXPECT_LT(general, 9);

    warMode = true;
    int calls = 0;
    while (!(music->currentSong() >= 38 && music->currentSong() <= 40) && calls < 36) {
        music->Update();
        ++calls;
    }
    EXPECT_EQ(calls, 36) << "the next choice, 36 calls on";
    EXPECT_GE(music->currentSong(), 38);
    EXPECT_LE(music->currentSong(), 40);
    EXPECT_TRUE(music->fading()) << "the general song fades out first";
    for (int i = 0; i < 26; ++i) music->Update();
    EXPECT_TRUE(music->songPlaying());
    EXPECT_FALSE(music->fading());
    int combat = music->currentSong();
    for (int i = 0; i < 72; ++i) music->Update();
    EXPECT_EQ(music->currentSong(), combat) << "a combat song playing is kept in war mode";

    warMode = false;
    calls = 0;
    while (music->currentSong() >= 38 && calls < 40) {
        music->Update();
        ++calls;
    }
    EXPECT_LE(calls, 36);
    EXPECT_LT(music->currentSong(), 9) << "leaving war mode goes back to a general song";

    // Without a player nothing is chosen.
    hasPlayer = false;
    music->Stop();
    for (int i = 0; i < 80; ++i) music->Update();
    EXPECT_FALSE(music->deviceOpen());
}

TEST_F(MusicTest, TheNextSongFollowsANaturalEndOnly)
{
    writeSong(install, 8, 800);
    writeSong(install, 0, 800);
    ASSERT_TRUE(music->PlaySong(8, true, false));
    renderMs(700);
    EXPECT_EQ(deliverEvents(), 0);
    renderMs(200);  // the song ends
    EXPECT_FALSE(music->songPlaying());
    EXPECT_EQ(deliverEvents(), 1);
    EXPECT_EQ(music->currentSong(), 0) << "the sequence starts at 0 on the front-end screens";
    EXPECT_TRUE(music->songPlaying());
    EXPECT_EQ(music->nextSequenceSong(), 1);

    // Stopped or replaced songs are no natural end: nothing follows them.
    clock.advance(20000);
    music->Stop();
    renderMs(1500);
    EXPECT_EQ(deliverEvents(), 0);
    EXPECT_FALSE(music->deviceOpen());

    // An end notification of an earlier play is stale.
    ASSERT_TRUE(music->PlaySong(5, true, true));
    uint32_t serial = music->player()->playSerial();
    music->OnSequencerNotify(platform::kMusicNotifySuccessful, serial - 1);
    EXPECT_EQ(music->currentSong(), 5);
    EXPECT_EQ(music->nextSequenceSong(), 1);
}

TEST_F(MusicTest, TheSequenceRunsThroughTheRolesSongs)
{
    // Front-end screens (no player): 0 to 48 and round. Song 0 is already the current number at
    // first, so the first step changes only the sequence.
    EXPECT_EQ(nextAfterStop(), 0);
    EXPECT_FALSE(music->deviceOpen());
    for (int n = 1; n <= 48; ++n) ASSERT_EQ(nextAfterStop(), n);
    EXPECT_EQ(music->nextSequenceSong(), 0);
    EXPECT_EQ(nextAfterStop(), 0);
    EXPECT_TRUE(music->songPlaying());

    // At peace: 0 to 8 and round.
    hasPlayer = true;
    makeManager();
    for (int n = 0; n <= 8; ++n) ASSERT_EQ(nextAfterStop(), n);
    EXPECT_EQ(music->nextSequenceSong(), 0);
    EXPECT_EQ(nextAfterStop(), 0);

    // At war: a number from peace time is followed by 38, then 38, 39, 40 and round.
    warMode = true;
    EXPECT_EQ(music->nextSequenceSong(), 1);
    EXPECT_EQ(nextAfterStop(), 1);
    for (int round = 0; round < 2; ++round)
        for (int n = 38; n <= 40; ++n) ASSERT_EQ(nextAfterStop(), n);
    EXPECT_EQ(music->nextSequenceSong(), 38);

    // A song that cannot be played does not move the sequence on.
    std::filesystem::remove(songPath(38));
    nextAfterStop();
    EXPECT_EQ(music->nextSequenceSong(), 38);
}

TEST_F(MusicTest, TheWindowProceduresNotificationReachesTheClientsManager)
{
    music.reset();
    createMusicManager();
    MusicManager* m = musicManager();
    ASSERT_TRUE(m);
    MusicLinks links;
    links.installFolder = [this] { return install.path(); };
    m->SetLinks(links);
    writeSong(install, 8, 300);
    ASSERT_TRUE(m->PlaySong(8, true, false));
    m->device()->renderFrames(m->device()->mixRate() / 2);
    platform::Event e;
    ASSERT_TRUE(platform::pollEvent(e));
    onMusicNotifyEvent(e);
    EXPECT_EQ(m->currentSong(), 0);
    EXPECT_TRUE(m->songPlaying());
    EXPECT_FALSE(toggleMusic());
    EXPECT_FALSE(m->deviceOpen()) << "music off closes the device";
    EXPECT_TRUE(toggleMusic());
    m->Shutdown();
}

}  // namespace

// The sound and music managers still alive when the program ends through exit (a fatal error, a
// signal's end) are destroyed after the audio device they share: they release into it as they go,
// so the device outlives them (under the sanitizers a use after free ended such a run with an error).
TEST(AudioAtExit, ManagersAliveAtExitReleaseIntoALiveDevice)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            createSoundManager();
            createMusicManager();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}
