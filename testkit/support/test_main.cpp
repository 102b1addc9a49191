// The main of every test binary. Each test starts as if it ran in a process of its own: fresh,
// empty XDG folders, and the process-wide state of the client put back when the test ends. So a
// binary run whole gives the same results as each of its tests run alone, and binaries running in
// parallel never share configuration, logs, caches or lock files.
#include "support/temp_dir.h"
#include "support/test_env.h"

#include "app/services.h"
#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "base/lifecycle.h"
#include "base/report.h"
#include "config/config.h"
#include "config/config_file.h"
#include "config/config_hooks.h"
#include "data/data_settings.h"
#include "data/filemanager.h"
#include "frontend/front_end.h"
#include "frontend/new_character.h"
#include "frontend/shard_list.h"
#include "gfx/skill_names.h"
#include "gfx/unicode_font.h"
#include "gump/text/bark_gump.h"
#include "gump/controls/control_links.h"
#include "gump/desktop/desktop.h"
#include "gump/core/drag_gump.h"
#include "gump/core/gump_manager.h"
#include "gump/core/gump_links.h"
#include "gump/controls/hue_gump.h"
#include "gump/text/input_window.h"
#include "gump/desktop/macro_editor.h"
#include "gump/desktop/macros.h"
#include "gump/text/text_gump.h"
#include "gump/core/tooltip_text.h"
#include "html/html_gump.h"
#include "ingame/bulletin_board.h"
#include "ingame/paperdoll_gump.h"
#include "ingame/skill_tables.h"
#include "language/language.h"
#include "messages/login_messages.h"
#include "messages/message_links.h"
#include "messages/movement.h"
#include "messenger/messenger_state.h"
#include "movie/intro_movie.h"
#include "net/client_sock.h"
#include "net/message_catalogue.h"
#include "net/net_hooks.h"
#include "platform/credential_store.h"
#include "platform/headless.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "window/mainwindow.h"
#include "window/window_hooks.h"
#include "world/scene/gameview.h"
#include "world/model/mobdraw.h"
#include "world/model/mobileanim.h"
#include "world/move/pathfind.h"
#include "world/model/tiledata.h"
#include "world/move/walk.h"
#include "world/scene/weather.h"
#include "world/model/world_hooks.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace testkit {

namespace {
std::unique_ptr<TempDir> g_processDir;
}

const std::string& processDir() { return g_processDir->path(); }

}  // namespace testkit

namespace {

const char* const kUserFolders[] = {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "HOME"};

using Environment = std::map<std::string, std::string>;

Environment currentEnvironment()
{
    Environment env;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) env[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
    return env;
}

// Puts the environment back as it was: what a test set or removed (a locale, a search path, a
// program's option) does not reach the next test.
void restoreEnvironment(const Environment& saved)
{
    for (const auto& [name, value] : currentEnvironment())
        if (!saved.count(name)) ::unsetenv(name.c_str());
    for (const auto& [name, value] : saved) ::setenv(name.c_str(), value.c_str(), 1);
}

// Tables the client keeps for the whole process, copied as the process started and put back after
// each test: the ones through which the parts call each other (the services, the links and hooks
// that wiring fills when parts join, and that tests fill with stand-ins), so that no test calls
// into a part, or a stand-in, that an earlier test joined; the tables read from the data or the
// settings once and then kept (the skill, key and spell names, the data and messenger settings),
// so that no test finds them read already; and what the parts remember while the client runs (the
// walk, the macros, the prompt, the messenger link, the front screens).
class ProcessTables {
public:
    ProcessTables()
    {
        keep(skillNames);
        keep(skillTables);
        keep(keyNames);
        keep(macroSpellNames);
        keep(dataSettings);
        keep(messengerSettings);
        keep(frontEndAddresses);
        keep(services);
        keep(appHooks);
        keep(configHooks);
        keep(windowHooks);
        keep(worldHooks);
        keep(animationHooks);
        keep(mobileDrawHooks);
        keep(weatherHooks);
        keep(walkHooks);
        keep(gameViewLinks);
        keep(gumpLinks);
        keep(controlLinks);
        keep(desktopLinks);
        keep(dragLinks);
        keep(hueGumpLinks);
        keep(barkLinks);
        keep(inputLinks);
        keep(macroLinks);
        keep(macroFieldHooks);
        keep(htmlWindowLinks);
        keep(paperdollLinks);
        keep(frontEndLinks);
        keep(shardScreenLinks);
        keep(messageLinks);
        keep(loginScreenLinks);
        keep(movementHooks);
        keep(messengerLinks);
        keep(movieTextHooks);
        keep(journalControls);
        // What the parts remember while the client runs.
        keep(Walk::state);
        keep(macroState);
        keep(promptState);
        keep(messengerState);
        keep(boardBodyRequest);
        keep(newCharacter);
        keep(frontScreens);
    }

    void restore()
    {
        for (const auto& put : m_restore) put();
        // The transport's hooks and the tooltips' text measure are pointers to a part's object: none
        // at the start.
        setNetAppHooks(nullptr);
        setNetGumpHooks(nullptr);
        setTooltipText(nullptr);
    }

private:
    template <class T>
    void keep(T& (*table)())
    {
        m_restore.push_back([table, saved = table()] { table() = saved; });
    }

    std::vector<std::function<void()>> m_restore;
};

// Gives each test its own user folders and, when it ends, puts back the environment and what the
// client keeps for the whole process: the windows a test left open, the UTF-16 fonts and the tile
// data it loaded, the file and language managers a test left started, the
// desktop's placements and queue, the path request count, the shutdown flag, the memory credential
// store, the settings store with its overrides, the recorded message boxes and the headless
// backend's controls, the message handlers modules installed, the connections with their seed and
// reconnect count, the main window's state with the screen's surfaces, the process tables, the
// application object (its frame clock, its speech queue), the configuration's values, and last
// (the resets above may still report) the report log: its file closed, its instance lock given up.
class FreshProcessState : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        m_testDir = testkit::processDir() + "/test-" + std::to_string(++m_count);
        ::mkdir(m_testDir.c_str(), 0700);
        for (const char* var : kUserFolders) {
            std::string dir = m_testDir + "/" + var;
            ::mkdir(dir.c_str(), 0700);
            ::setenv(var, dir.c_str(), 1);
        }
        m_environment = currentEnvironment();
        m_debugging = ZQReport::debugging();
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        // Windows a test left open go first, while what they name still stands; then the UTF-16
        // fonts and the tile data a test loaded, which a process of its own would not have.
        while (CGump* g = CGumpManager::head()) delete g;
        UnicodeFontsUnload();
        freeTileData();
        ResetDesktopState();
        Walk::ResetPathRequestCounter();
        LanguageManager::shutdown();
        FileManager::shutdown();
        platform::CredentialStore::resetMemoryStore();
        platform::Settings::forgetOverrides();
        platform::Settings::reload();
        platform::forgetRecordedMessageBoxes();
        platform::headless::resetControls();
        clearPacketHandlerOverrides();
        clearInstalledPacketHandlers();
        resetConnectionState();
        ResetMainWindowState();
        m_tables.restore();
        theApp() = CApp();
        shutdownSequenceStarted = false;
        config() = ClientConfig{};
        forgetConfigDirectives();
        ZQReport::log().reset();
        ZQReport::setDebugging(m_debugging);
        restoreEnvironment(m_environment);
        if (!std::getenv("ZQ_KEEP_TEST_DIRS")) testkit::removeTree(m_testDir);
    }

private:
    bool m_debugging = false;  // the debug level as the run's environment set it
    ProcessTables m_tables;
    std::string m_testDir;
    int m_count = 0;
    Environment m_environment;
};

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testkit::g_processDir = std::make_unique<testkit::TempDir>("zqtest-env");
    testing::UnitTest::GetInstance()->listeners().Append(new FreshProcessState);
    int result = RUN_ALL_TESTS();
    testkit::g_processDir.reset();
    return result;
}
