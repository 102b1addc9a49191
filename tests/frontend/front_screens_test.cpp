// The screens the log-in answers leave the whole client on, after the account is typed into the
// log-in panel and (for the game server's answers) the character played: the refusals, the
// servers-down box, the full server, three failed game-server connects and the log-in errors, each
// a waiting box with its text, owner, button and log-out option over the screen it hides, with the
// connection where the answer leaves it (a refusal closes it at once); and Escape on the character
// list.
#include "front_client_fixture.h"

#include "frontend/char_select.h"
#include "frontend/main_menu.h"
#include "gump/controls/simple_gumps.h"
#include "gump/text/input_control.h"
#include "platform/tcp_socket.h"
#include "shard/login_messages.h"
#include "shard/test_shard.h"

#include <memory>
#include <ostream>

namespace {

using shard::Bytes;

// Runs the whole client against scripted servers and checks the screen, box and connection that
// their answers leave. The helpers build steps into a scenario, a TestShard plays it on a port of
// its own, and logIn starts the client on that port and replays typed input until the script
// quits. The tests then read the client's shared state. A shard must listen before its port is
// handed on, and scenarios end by waiting for the client to close, so the last wait() comes after
// stopClient(). kKey links the two servers: the login server gives it out and the game server
// expects it back.
shard::Step step(shard::Step::Kind kind, uint8_t id = 0, Bytes bytes = {})
{
    shard::Step s;
    s.kind = kind;
    s.id = id;
    s.bytes = std::move(bytes);
    return s;
}

// The login server: the account log-in, then the answers (an expected 0xA0 before each 0x8C).
shard::Scenario loginSide(const std::vector<Bytes>& answers)
{
    using S = shard::Step;
    shard::Scenario sc;
    // 0xA4 gets no step of its own; it is put in the ignored set instead.
    sc.ignored.insert(0xA4);
    sc.steps = {step(S::Accept), step(S::Seed), step(S::Login), step(S::Expect, 0x80)};
    for (const Bytes& a : answers) {
        // The first byte of an answer is its message id, so an answer must not be empty. With a
        // shard list and then a game server address, the steps become: send the list, expect 0xA0
        // (the shard picked), send the address.
        if (a[0] == 0x8C) sc.steps.push_back(step(S::Expect, 0xA0));
        sc.steps.push_back(step(S::Send, 0, a));
    }
    // The scenario is complete once the client has closed its end, so a successful wait() also
    // shows that the connection was closed.
    sc.steps.push_back(step(S::WaitClose));
    return sc;
}

// Passed to gameServerAddress by the login side and compared with the seed on the game side, so
// both must use this one constant.
constexpr uint32_t kKey = 0x0BADF00D;

// The game server: the game log-in, two characters, the play request, then the log-in error.
shard::Scenario gameSide(uint8_t code)
{
    using S = shard::Step;
    shard::Scenario sc;
    // With checkValue set, the seed the client opens with must be kKey, which shows that it
    // carried the login server's key over to the game server.
    shard::Step seed = step(S::Seed);
    seed.value = kKey;
    seed.checkValue = true;
    // The error is sent after the client's 0x5D, so it meets a client that is already entering the
    // world and not one still on its character list.
    sc.steps = {step(S::Accept), seed, step(S::Game), step(S::Expect, 0x91),
                step(S::Send, 0, shard::characterList({{"Wanderer", ""}, {"Second", ""}}, {{0, "Corvessa", "The Green"}})),
                step(S::Expect, 0x5D), step(S::Send, 0, shard::loginError(code)), step(S::WaitClose)};
    return sc;
}

// One entry is enough, as the script's click plays the preselected shard. 0x7F000001 is 127.0.0.1.
Bytes oneShard()
{
    shard::ShardListEntry e;
    e.name = "Demo Shard";
    e.address = 0x7F000001;
    return shard::gameServerList(0, {e});
}

// The static helpers look up the current box and connection at each call, so they stay right after
// a box closes or a connection is replaced.
class FrontScreens : public fronttest::FrontClient {
public:
    // The account typed and the arrow pressed; the shard picked, unless the answer is a refusal;
    // with `play`, the first character played.
    void logIn(uint16_t loginPort, bool play, bool pickShard = true)
    {
        startClient(loginPort);
        // With the default start of 500 ms, the panel's arrow is clicked at 1300, the shard
        // screen's at 2500 and the character list's at 4000, each at the same place, and the
        // script quits at 6000. A refusal brings no shard screen, so its click is left out.
        runScript(logInLines("demo", "sesame", pickShard) + (play ? "4000 click 616 456\n" : "") + "6000 quit\n");
    }
    static CWaitingGump* box() { return CWaitingGump::From(CGumpManager::currentWaitingBox()); }
    // The placeholder gives a failed comparison something readable to print when no box is up.
    static std::string boxText() { return box() ? box()->text.data() : "(no box)"; }
    // False for a missing box as well as for a hidden button, so a test that expects no button
    // also asserts that a box is there.
    static bool boxButtonShown() { return box() && box()->button() && box()->button()->visible; }
    static bool socketOpen() { return currentConnection() && currentConnection()->isOpen(); }
};

struct Refusal {
    uint8_t reason;
    const char* text;  // null: no box
    // The expected cancelReturnsToMenu: whether the box's button logs out instead of going back to
    // the panel.
    bool logout;
};
// GoogleTest finds this by its signature and uses it to name the case in messages. The cast to int
// matters, because a uint8_t would be printed as a character.
void PrintTo(const Refusal& c, std::ostream* os) { *os << "reason " << int{c.reason}; }

class RefusalScreens : public FrontScreens, public testing::WithParamInterface<Refusal> {};

// Runs once for each reason in the table below. The shard pick is turned off, since the login
// server's one answer is the denial.
TEST_P(RefusalScreens, ShowTheirBoxOverTheHiddenPanelAndItsButtonShowsThePanelAgain)
{
    const Refusal& c = GetParam();
    shard::TestShard login(keys);
    ASSERT_TRUE(login.listen());
    login.start(loginSide({shard::loginDenied(c.reason)}));
    logIn(login.port(), false, false);
    CAcctLoginGump* panel = frontScreens().loginPanel;
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(theApp().loginConnecting) << "a refusal ends the attempt";
    if (!c.text) {
        EXPECT_EQ(box(), nullptr);
        EXPECT_TRUE(panel->visible) << "the panel is shown again";
    } else {
        ASSERT_NE(box(), nullptr);
        // Tests that the box's text begins with the expected one, so the table may hold just the
        // start of a longer message.
        EXPECT_EQ(boxText().rfind(c.text, 0), 0u) << boxText();
        EXPECT_EQ(box()->hiddenGump, panel);
        EXPECT_EQ(box()->cancelReturnsToMenu, c.logout);
        EXPECT_TRUE(boxButtonShown());
        EXPECT_TRUE(panel->visible) << "the panel is shown under its box";
        EXPECT_FALSE(socketOpen()) << "the refusal closed the connection";
        // The login server saw the connection close while the box is still up.
        EXPECT_TRUE(login.wait(10000)) << login.failure();
        // Reason 0 is skipped here: its button logs out, which builds a fresh menu, and the panel
        // pointer would no longer be the current one.
        if (!c.logout) {
            CWaitingGump::CancelButton(box());
            EXPECT_TRUE(panel->visible);
            EXPECT_EQ(box(), nullptr);
            EXPECT_EQ(frontScreens().loginPanel, panel) << "the same panel, with what was typed";
        }
    }
    stopClient();
    // For reason 254, which has no box, this is the one check that the login server's scenario ran
    // to its end.
    EXPECT_TRUE(login.wait(10000)) << login.failure();
}

INSTANTIATE_TEST_SUITE_P(Reasons, RefusalScreens,
                         testing::Values(Refusal{0, "Either the Account Name or Password you provided were incorrect.", true},
                                         Refusal{1, "Someone is already using this account.", false},
                                         Refusal{3, "Your account credentials are invalid.", false},
                                         Refusal{254, nullptr, false}),
                         [](const testing::TestParamInfo<Refusal>& i) { return "Reason" + std::to_string(i.param.reason); });

TEST_F(FrontScreens, AnEmptyShardListShowsTheServersDownBoxWithoutButtonAndClosesTheSocket)
{
    shard::TestShard login(keys);
    ASSERT_TRUE(login.listen());
    // The list is well formed but has no entries, so there is nothing to pick and the script
    // leaves out the shard click.
    login.start(loginSide({shard::gameServerList(0, {})}));
    logIn(login.port(), false, false);
    EXPECT_EQ(boxText(), "The Orvane Online servers are currently down.  Please try again in a few moments.");
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->hiddenGump, frontScreens().loginPanel);
    EXPECT_FALSE(boxButtonShown());
    // Unlike after a refusal, the panel stays hidden here, and the box offers no button to bring
    // it back.
    EXPECT_FALSE(frontScreens().loginPanel->visible);
    EXPECT_TRUE(frontScreens().mainMenu->visible) << "the client stays at its main menu";
    EXPECT_FALSE(socketOpen());
    EXPECT_FALSE(theApp().loginConnecting);
    stopClient();
    EXPECT_TRUE(login.wait(10000)) << login.failure();
}

TEST_F(FrontScreens, AFullServerShowsItsBoxOnThePanelAndClosesTheSocket)
{
    shard::TestShard login(keys);
    ASSERT_TRUE(login.listen());
    // A zero address and zero port in place of a real game server are what the client reports as a
    // full server.
    login.start(loginSide({oneShard(), shard::gameServerAddress(0, 0, kKey)}));
    logIn(login.port(), false);
    // The whole sequence is compared: connecting to the login server, verifying the account,
    // connecting again for the picked shard, then the full-server box.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Connecting... ", "Verifying Account... ", "Connecting... ",
                                               "The server you have selected is full, sorry for the inconvenience.  "
                                               "Please use another server or try again later."}));
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->hiddenGump, frontScreens().loginPanel);
    EXPECT_TRUE(boxButtonShown());
    EXPECT_FALSE(box()->cancelReturnsToMenu);
    EXPECT_FALSE(socketOpen());
    EXPECT_FALSE(theApp().shardChosen);
    EXPECT_FALSE(theApp().loginConnecting);
    CWaitingGump::CancelButton(box());
    EXPECT_TRUE(frontScreens().loginPanel->visible) << "its button shows the panel again";
    stopClient();
    EXPECT_TRUE(login.wait(10000)) << login.failure();
}

TEST_F(FrontScreens, AGameServerThatNeverAnswersLeavesTheCouldNotAttachBoxAndAnUnconnectedConnection)
{
    // A port nobody listens on any more.
    uint16_t nobody = 0;
    {
        // Port 0 asks the system for a free port. The listener is gone at the end of the block, so
        // the number is valid but connecting to it fails.
        platform::TcpListener gone;
        ASSERT_TRUE(gone.listen(0));
        nobody = gone.port();
    }
    shard::TestShard login(keys);
    ASSERT_TRUE(login.listen());
    login.start(loginSide({oneShard(), shard::gameServerAddress(0x7F000001, nobody, kKey)}));
    logIn(login.port(), false);
    EXPECT_EQ(boxText(),
              "The client could not attach to the game server. It must have been taken down, please wait a few "
              "minutes and try again.");
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->hiddenGump, frontScreens().loginPanel);
    EXPECT_TRUE(box()->cancelReturnsToMenu) << "its button logs out";
    ASSERT_NE(currentConnection(), nullptr);
    EXPECT_FALSE(currentConnection()->isOpen());
    // No further attempt may be under way once the box is up.
    EXPECT_FALSE(currentConnection()->connectPending());
    EXPECT_FALSE(theApp().shardChosen);
    // The log-out: a fresh main menu with its panel, and a connection without a socket.
    CWaitingGump::CancelButton(box());
    EXPECT_EQ(box(), nullptr);
    ASSERT_NE(frontScreens().mainMenu, nullptr);
    ASSERT_NE(frontScreens().loginPanel, nullptr);
    EXPECT_TRUE(frontScreens().loginPanel->visible) << "a fresh menu with its panel";
    EXPECT_STREQ(frontScreens().loginPanel->password->GetText(), "") << "no password is remembered";
    EXPECT_FALSE(socketOpen());
    stopClient();
    EXPECT_TRUE(login.wait(10000)) << login.failure();
}

struct ErrorCase {
    uint8_t code;
    const char* text;
    // Rows expected in the list after the error: two characters are sent, and code 1 takes the
    // played one away.
    int charactersLeft;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << "code " << int{c.code}; }

class ErrorScreens : public FrontScreens, public testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorScreens, AfterPlayShowTheirBoxOverTheCharacterList)
{
    const ErrorCase& c = GetParam();
    shard::TestShard game(keys), login(keys);
    // The game shard has to listen before the login side is built, because its port goes into the
    // login server's answer.
    ASSERT_TRUE(game.listen());
    ASSERT_TRUE(login.listen());
    game.start(gameSide(c.code));
    login.start(loginSide({oneShard(), shard::gameServerAddress(0x7F000001, game.port(), kKey)}));
    logIn(login.port(), true);
    CLoginGump* list = frontScreens().characterList;
    ASSERT_NE(list, nullptr);
    // Keeps size() - 2 below from wrapping round when fewer than two boxes were opened.
    ASSERT_GE(boxes.size(), 2u);
    // The error box was opened last, so the one before it must be the progress box of the world
    // entry.
    EXPECT_EQ(boxes[boxes.size() - 2], "Entering Corvessa...");
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(boxText().rfind(c.text, 0), 0u) << boxText();
    EXPECT_EQ(box()->hiddenGump, list);
    EXPECT_FALSE(box()->cancelReturnsToMenu);
    EXPECT_EQ(list->count, c.charactersLeft);
    // The script plays the first character, Wanderer. Code 1 says it no longer exists, so its row
    // goes and Second moves up to row 0; with the other codes the rows stay as they were.
    EXPECT_EQ(list->rows[0]->GetText(), std::string(c.code == 1 ? "Second" : "Wanderer"));
    EXPECT_FALSE(list->visible);
    CWaitingGump::CancelButton(box());
    EXPECT_TRUE(list->visible) << "its button shows the list again";
    EXPECT_FALSE(theApp().inGame);
    stopClient();
    EXPECT_TRUE(login.wait(10000)) << login.failure();
    EXPECT_TRUE(game.wait(10000)) << game.failure();
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorScreens,
    testing::Values(ErrorCase{0, "Incorrect password.", 2},
                    ErrorCase{1, "This character does not exist anymore.  You will have to recreate it.", 1},
                    ErrorCase{5, "Another character from this account is currently online in this world.", 2},
                    ErrorCase{9, "The client could not attach to the game server.", 2}),
    [](const testing::TestParamInfo<ErrorCase>& i) { return "Code" + std::to_string(i.param.code); });

// Escape on the character list: the log-out notice reaches the game server before the socket
// closes, and a fresh main menu comes.
TEST_F(FrontScreens, EscapeOnTheCharacterListSendsTheLogOutNoticeBeforeClosing)
{
    using S = shard::Step;
    shard::TestShard game(keys), login(keys);
    ASSERT_TRUE(game.listen());
    ASSERT_TRUE(login.listen());
    shard::Scenario sc;
    shard::Step seed = step(S::Seed);
    seed.value = kKey;
    seed.checkValue = true;
    // The 0x01 is expected before the close, so a client that closed without sending the notice
    // would fail the scenario.
    sc.steps = {step(S::Accept), seed, step(S::Game), step(S::Expect, 0x91),
                step(S::Send, 0, shard::characterList({{"Wanderer", ""}}, {{0, "Corvessa", "The Green"}})),
                step(S::Expect, 0x01), step(S::WaitClose)};
    game.start(sc);
    login.start(loginSide({oneShard(), shard::gameServerAddress(0x7F000001, game.port(), kKey)}));
    startClient(login.port());
    // Escape takes the place of the play click at 4000, when the character list is up, and the two
    // seconds before quit leave time for the log-out.
    runScript(logInLines("demo", "sesame") + "4000 key Escape\n6000 quit\n");
    EXPECT_EQ(frontScreens().characterList, nullptr);
    ASSERT_NE(frontScreens().loginPanel, nullptr);
    EXPECT_TRUE(frontScreens().loginPanel->visible);
    EXPECT_FALSE(socketOpen());
    EXPECT_FALSE(theApp().shardChosen);
    stopClient();
    EXPECT_TRUE(game.wait(10000)) << game.failure();
    EXPECT_TRUE(login.wait(10000)) << login.failure();
}

}  // namespace
