// The whole client in this process against the serving shard: where the log-in panel's keyboard
// focus starts and where a click puts it. A new player types the account name, Tab and the
// password; a player whose account is remembered types the password; a click into either field
// puts what is typed there; back from the credits roll or a web button the keyboard is where it
// was. Each log-in reaches the shard screen.
#include "front_client_fixture.h"

#include "datagen/shard_accounts.h"
#include "frontend/main_menu.h"
#include "gump/text/input_control.h"
#include "shard/serving_shard.h"

#include <ostream>

namespace {

struct Typing {
    const char* name;
    const char* remembered;  // the account name in "zq.cfg" (empty: none)
    std::string script;      // from 500 ms on; the log-in goes with Enter
};
void PrintTo(const Typing& t, std::ostream* os) { *os << t.name; }

class LoginFocus : public fronttest::FrontClient, public testing::WithParamInterface<Typing> {};

TEST_P(LoginFocus, WhatIsTypedGoesIntoTheFieldThePlayerMeans)
{
    const Typing& c = GetParam();
    startServing();
    ASSERT_FALSE(HasFatalFailure());
    if (*c.remembered) {
        const std::string cfg = testkit::configDir() + "/zq.cfg";
        ASSERT_TRUE(testkit::writeTextFile(cfg, testkit::readTextFile(cfg) + "AcctID=" + c.remembered + "\r\n"));
    }
    startClient(serving->loginPort());
    runScript(c.script + "3000 quit\n");
    ASSERT_NE(frontScreens().loginPanel, nullptr);
    EXPECT_STREQ(frontScreens().loginPanel->account->GetText(), datagen::kDemoAccountName);
    EXPECT_STREQ(frontScreens().loginPanel->password->GetText(), datagen::kDemoAccountPassword);
    EXPECT_FALSE(rows.empty()) << "the shard let the log-in in and its screen opened";
    stopClient();
}

// The fields: the account at (328, 343), the password at (328, 383), 210 x 30 each.
const Typing kTypings[] = {
    {"NewPlayer", "", "500 text demo\n700 key Tab\n900 text sesame\n1100 key Enter\n"},
    {"RememberedAccount", "demo", "500 text sesame\n700 key Enter\n"},
    {"ClicksIntoEachField", "de", "500 click 500 355\n600 text mo\n700 click 500 395\n800 text sesame\n1000 key Enter\n"},
    // Back from the credits roll (Credits at (14, 410), ended by a key) and from the account site's
    // button (at (14, 146)), the field that had the keyboard has it again.
    {"AfterTheCredits", "", "500 click 33 420\n1500 key Esc\n1700 text demo\n1800 key Tab\n1900 text sesame\n2100 key Enter\n"},
    {"AfterTheAccountSite", "demo", "500 click 33 156\n700 text sesame\n900 key Enter\n"},
};

INSTANTIATE_TEST_SUITE_P(Panel, LoginFocus, testing::ValuesIn(kTypings),
                         [](const testing::TestParamInfo<Typing>& i) { return std::string(i.param.name); });

}  // namespace
