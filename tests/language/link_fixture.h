// A client-side translation link against the fake translation server, in this test process: an
// install folder holding the fake as "TranServ", its options file and the language code list.
#pragma once

#include "app/winmain.h"
#include "base/unicode.h"
#include "config/config.h"
#include "data/filemanager.h"
#include "language/language.h"
#include "language/translation_server.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "platform/tcp_socket.h"

#include "datagen/language_files.h"
#include "support/ports.h"
#include "support/files.h"
#include "support/hang_guard.h"
#include "support/temp_dir.h"
#include "support/test_env.h"
#include "zq_test_paths.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace translation_test {

// What one callback received.
struct Received {
    uint32_t value = 0;
    bool hadPrefix = false;
    std::string prefix;
    std::string text;
};

inline void record(void* userData, uint32_t value, const char16_t* prefix, const char16_t* translated)
{
    auto* list = static_cast<std::vector<Received>*>(userData);
    list->push_back({value, prefix != nullptr, prefix ? unicodeToUtf8(prefix) : std::string(), unicodeToUtf8(translated)});
}

// Calls `step` (by default one poll of the link) until `done` holds, for at most timeoutMs.
inline bool pollUntil(const std::function<bool()>& done, int timeoutMs = 10000,
                      const std::function<void()>& step = LanguageTranslationServer::Packet::update)
{
    auto deadline = testkit::hangGuardDeadline(std::chrono::milliseconds(timeoutMs));
    for (;;) {
        step();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

struct LinkFixture : testing::Test {
    testkit::TempDir install{"zqtrans"};
    std::string serverLogPath;
    uint16_t port = 0;

    void SetUp() override
    {
        platform::InitOptions opts;
        opts.backend = platform::BackendKind::Headless;
        ASSERT_TRUE(platform::init(opts, nullptr));
        ClientOptions o;
        o.dataDir = install.path();
        setClientOptions(o);
        FileManager::useInstallFolder(install.path());
        FileManager::startup();
        std::filesystem::create_directories(install.path() + "/language");
        ASSERT_TRUE(testkit::writeBinaryFile(install.path() + "/language/langcode.iff",
                                             datagen::langCodeIff(datagen::standardLanguageCodes())));
        setUserLocale("en_US.UTF-8");
        LanguageTranslationServer::Packet::setNextId(1);  // as in a process of its own
        port = testkit::portForAListener();
        config().TranslationServer = true;
        config().TranslationServerAddress = LanguageTranslationServer::kDefaultAddress;
        config().TranslationServerPort = port;
        serverLogPath = install.file("transerv.log");
    }
    void TearDown() override
    {
        LanguageManager::shutdown();
        FileManager::shutdown();
        platform::shutdown();
        platform::setClock(nullptr);
    }

    static void setUserLocale(const char* locale)
    {
        ::setenv("LANG", locale, 1);
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
    }

    // Puts the fake server into the install folder as the client's server program, with these options.
    void addServer(const std::vector<std::string>& options = {})
    {
        std::filesystem::create_symlink(ZQ_FAKE_TRANSERV_BINARY, install.file("TranServ"));
        std::string text = "--log=" + serverLogPath + "\n";
        for (const std::string& option : options) text += option + "\n";
        ASSERT_TRUE(testkit::writeTextFile(install.file("fake-transerv.txt"), text));
    }

    // Starts the language manager (which installs the link) and waits until the link is connected.
    bool startConnected()
    {
        LanguageManager::startup();
        return pollUntil([] { return LanguageTranslationServer::isConnected(); });
    }

    std::string serverLog() const { return testkit::readTextFile(serverLogPath); }
    bool serverLogHas(const std::string& text, int timeoutMs = 10000) const
    {
        return testkit::waitForFileContaining(serverLogPath, text, timeoutMs);
    }
    static std::string clientLog() { return testkit::readTextFile(testkit::stateDir() + "/ZQReport0.log"); }
};

}  // namespace translation_test
