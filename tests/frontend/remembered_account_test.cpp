// The account the main menu offers after a restart. A player who played the demo account's Wanderer
// in an earlier run logs in with another account of the serving shard (its play refused, its shard
// full, or its log-in refused), goes back to the main menu by one of the ways there (a table of
// them), logs in as the demo account, plays Wanderer and quits. Whichever way it went back, no
// character or shard is named at the main menu, the demo log-in's account keys reach the global
// "zq.cfg" (not Wanderer's own copy, which a character and shard left named would point at), the
// remembered password is in the credential store under the demo account and in no file, and the
// next start of the client (a process of its own) offers the demo account.
#include "front_client_fixture.h"

#include "config/config.h"
#include "config/passwords.h"
#include "datagen/shard_accounts.h"
#include "frontend/main_menu.h"
#include "frontend/shard_list.h"
#include "platform/credential_store.h"

#include "support/files.h"
#include "support/process.h"
#include "support/test_env.h"

#include <csignal>
#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;

std::string at(int t) { return std::to_string(t) + " "; }
std::string click(int t, int x, int y) { return at(t) + "click " + std::to_string(x) + " " + std::to_string(y) + "\n"; }

// The log-in panel filled as a player fills it whatever it offers: the account field clicked, its
// text rubbed out from the end, the account typed; Tab, the same for the password; the arrow.
std::string logIn(int t, const std::string& account, const std::string& password)
{
    auto retype = [](int from, const std::string& text) {
        std::string s = at(from) + "key End\n";
        for (int i = 1; i <= 20; ++i) s += at(from + i) + "key Backspace\n";
        return s + at(from + 40) + "text " + text + "\n";
    };
    return click(t, 530, 355) + retype(t + 100, account) + at(t + 300) + "key Tab\n" + retype(t + 400, password) +
           click(t + 800, 616, 456);
}

// The arrow at the lower right: the panel's log-in, the shard screen's next and the character
// list's play; the back arrow beside it on the shard screen and the character list.
constexpr int kNextX = 616, kBackX = 594, kArrowY = 456;

// A way back to the main menu, after a log-in with `account`: the script up to the main menu
// (from the start of the client's loop), when the way back begins (the other account's log-in has
// been sent), and when the demo log-in begins.
struct Road {
    const char* name;
    const char* account;
    std::string script;
    int backFrom, demoAt;
};
void PrintTo(const Road& r, std::ostream* os) { *os << r.name; }

// The other account logs in, picks the shard and plays its character, which the shard refuses with
// the box whose OK (Enter) shows the character list again.
std::string refusedPlay()
{
    return logIn(500, "refuse-53-5", "any") + click(2500, kNextX, kArrowY) + click(4000, kNextX, kArrowY) + at(5000) +
           "key Enter\n";
}

const Road kRoads[] = {
    {"EscapeAtTheCharacterList", "refuse-53-5", refusedPlay() + at(5800) + "key Escape\n", 3000, 6500},
    // The back arrow logs in again (to the shard screen), whose Back goes to the main menu.
    {"BackArrowAtTheListThenBackOnTheShardScreen", "refuse-53-5",
     refusedPlay() + click(5800, kBackX, kArrowY) + click(7800, kBackX, kArrowY), 3000, 8500},
    // The shard picked is full: the box's OK shows the main menu again.
    {"TheFullShardsBox", "refuse-full",
     logIn(500, "refuse-full", "any") + click(2500, kNextX, kArrowY) + at(4000) + "key Enter\n", 3000, 4800},
    // The login server's refusals: one with a box that logs out, one without a box (the panel shows
    // at once). The character named is the one the earlier run left in the global file.
    {"ABoxThatLogsOut", "refuse-82-9", logIn(500, "refuse-82-9", "any") + at(2500) + "key Enter\n", 1400, 3200},
    {"ARefusalWithoutABox", "refuse-82-254", logIn(500, "refuse-82-254", "any"), 1400, 2500},
};

// The value of the key's line in a "zq.cfg" text (none without a line).
std::optional<std::string> keyValue(const std::string& text, const std::string& key)
{
    for (const std::string& line : testkit::splitLines(text))
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return std::nullopt;
}

// The characters' own "zq.cfg" files (Desktop/ACCOUNT/SHARD/CHARACTER/zq.cfg), with their account.
struct CharacterFile {
    std::string account, path;
};
std::vector<CharacterFile> characterFiles()
{
    std::vector<CharacterFile> files;
    const fs::path desktop = testkit::configDir() + "/Desktop";
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(desktop, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path p = it->path();
        if (p.filename() != "zq.cfg" || it.depth() != 3) continue;
        files.push_back({fs::relative(p, desktop).begin()->string(), p.string()});
    }
    return files;
}

bool shardScreenShown()
{
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->visible && dynamic_cast<CShardMapGump*>(g)) return true;
    return false;
}

class RememberedAccount : public fronttest::WaitingFrontClient, public testing::WithParamInterface<Road> {
public:
    void SetUp() override
    {
        WaitingFrontClient::SetUp();
        if (HasFatalFailure()) return;
        // What the earlier run left: the global file names the demo account and Wanderer, played
        // last, and remembers the password; Wanderer has a folder of its own.
        const std::string cfg = testkit::configDir() + "/zq.cfg";
        ASSERT_TRUE(testkit::writeTextFile(cfg, testkit::readTextFile(cfg) +
                                                    "ShowTips=no\r\nRememberAcctPW=yes\r\nAcctID=demo\r\n"
                                                    "PlayerName=Wanderer\r\nDefaultChar=0\r\n"));
        fs::create_directories(characterFolder());
    }
    static std::string characterFolder() { return testkit::configDir() + "/Desktop/demo/Demo Shard/Wanderer"; }
    static std::string globalFile() { return testkit::readTextFile(testkit::configDir() + "/zq.cfg"); }

    // The first log-in the serving shard's login server tells after `from` lines of its story.
    std::string logInToldAfter(size_t from)
    {
        const std::string prefix = "login server: log-in of '";
        auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(20));
        while (std::chrono::steady_clock::now() < deadline) {
            const std::vector<std::string> told = shardStory();
            for (size_t i = from; i < told.size(); ++i)
                if (told[i].rfind(prefix, 0) == 0) return told[i];
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "(none)";
    }
};

TEST_P(RememberedAccount, TheDemoLogInAfterTheWayBackIsTheAccountTheNextStartOffers)
{
    const Road& road = GetParam();
    const int demoAt = road.demoAt;
    std::string script = road.script + logIn(demoAt, datagen::kDemoAccountName, datagen::kDemoAccountPassword) +
                         click(demoAt + 2000, kNextX, kArrowY) + click(demoAt + 3500, kNextX, kArrowY) +
                         at(demoAt + 7000) + "quit\n";

    // From the other account's choice on, until the demo picks the shard: whenever the main menu or
    // the shard screen shows, no character or shard is named.
    std::vector<std::string> namedAtMenu;
    waits.push_back({static_cast<uint32_t>(road.backFrom), [&] {
                         const uint32_t t = clock.ticks() - loopStart;
                         const bool menu = frontScreens().loginPanel && frontScreens().loginPanel->visible;
                         if (t < static_cast<uint32_t>(demoAt + 1900) && (menu || shardScreenShown())) {
                             const std::string names = "'" + config().PlayerName + "' '" + config().ShardName + "' '" +
                                                       theApp().shardName + "'";
                             if (names != "'' '' ''" && (namedAtMenu.empty() || namedAtMenu.back() != names))
                                 namedAtMenu.push_back(names);
                         }
                         return true;
                     }});
    // Once the demo's log-in has been taken (its shard screen shows): where its account keys went.
    std::optional<std::string> acctAtLogIn;
    std::vector<std::string> characterFilesAtLogIn;
    waits.push_back({static_cast<uint32_t>(demoAt + 1500), [&] {
                         if (!acctAtLogIn && shardScreenShown()) {
                             acctAtLogIn = keyValue(globalFile(), "AcctID").value_or("(none)");
                             for (const CharacterFile& f : characterFiles()) characterFilesAtLogIn.push_back(f.path);
                         }
                         return acctAtLogIn.has_value();
                     }});
    auto inWorld = [] { return theApp().inGame && worldFilled() && CObjectManager::player; };
    bool played = false;
    waits.push_back({static_cast<uint32_t>(demoAt + 6000), [&] { return played = played || inWorld(); }});

    startClient(serving->loginPort());
    loopStart = clock.ticks();
    runScript(script);
    ASSERT_FALSE(networkStalled) << "stalled waiting from " << waitingOn << " ms; boxes: "
                                 << testing::PrintToString(boxes);
    stopClient();
    ASSERT_TRUE(played) << "the demo account played Wanderer";
    const std::vector<std::string> told = shardStory();
    const std::string otherLogIn = "login server: log-in of '" + std::string(road.account) + "'";
    ASSERT_NE(std::find_if(told.begin(), told.end(), [&](const std::string& l) { return l.rfind(otherLogIn, 0) == 0; }),
              told.end())
        << "the other account logged in first: " << testing::PrintToString(told);

    EXPECT_EQ(namedAtMenu, std::vector<std::string>{}) << "the way back forgets the character and the shard";
    EXPECT_EQ(acctAtLogIn.value_or("(no shard screen)"), "demo") << "the log-in wrote its account to the global file";
    EXPECT_EQ(characterFilesAtLogIn, std::vector<std::string>{}) << "and into no character's file";

    // After the run: the global file names the demo account and keeps its password out; the one
    // character's file (written when Wanderer was played) names no account but its folder's.
    const std::string global = globalFile();
    EXPECT_EQ(keyValue(global, "AcctID").value_or("(none)"), "demo");
    EXPECT_EQ(keyValue(global, "RememberAcctPW").value_or("(none)"), "on");
    EXPECT_EQ(keyValue(global, "AcctPassword").value_or("(none)"), "");
    const std::vector<CharacterFile> files = characterFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, characterFolder() + "/zq.cfg");
    EXPECT_EQ(keyValue(testkit::readTextFile(files[0].path), "AcctID").value_or("(none)"), "demo");
    // The password is remembered for the demo account, in the credential store only.
    const std::string keyName = passwordKeyName(PasswordKey::AcctPassword);
    EXPECT_EQ(platform::CredentialStore::lookup({{"key", keyName}, {"account", "demo"}}).value_or("(none)"),
              datagen::kDemoAccountPassword);
    std::string scrambled = datagen::kDemoAccountPassword;
    CApp::ScrambleText(scrambled);
    for (const auto& e : fs::recursive_directory_iterator(testkit::configDir())) {
        if (!e.is_regular_file()) continue;
        const std::string text = testkit::readTextFile(e.path().string());
        EXPECT_EQ(text.find(datagen::kDemoAccountPassword), std::string::npos) << e.path();
        EXPECT_EQ(text.find(scrambled), std::string::npos) << e.path();
    }

    // The next start, a process of its own on the same folders (with a runtime folder of its own:
    // this process holds the finished client's instance locks until it ends): its panel offers an
    // account, and the player types only the password (its store is its own) and presses the arrow.
    const std::string runtime = testkit::envDir("XDG_RUNTIME_DIR") + "/next-start";
    fs::create_directories(runtime);
    const std::string nextScript = runtime + "/input.txt";
    ASSERT_TRUE(testkit::writeTextFile(nextScript, std::string("300 text ") + datagen::kDemoAccountPassword +
                                                       "\n600 click 616 456\n"));
    const size_t before = shardStory().size();
    testkit::ChildProcess next(
        {ZQ_BINARY, "--headless", "--data", testkit::demoInstallDir(), "--input-script", nextScript},
        {{"XDG_RUNTIME_DIR", runtime}});
    ASSERT_TRUE(next.started());
    const std::string offered = logInToldAfter(before);
    next.signal(SIGTERM);
    const testkit::ProcessResult ended = next.wait(20000);
    EXPECT_EQ(offered, "login server: log-in of 'demo' accepted") << "the account the next start offered";
    EXPECT_TRUE(ended.exited) << ended.err;
}

INSTANTIATE_TEST_SUITE_P(EveryWayBack, RememberedAccount, testing::ValuesIn(kRoads),
                         [](const testing::TestParamInfo<Road>& i) { return std::string(i.param.name); });

}  // namespace
