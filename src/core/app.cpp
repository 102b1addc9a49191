/*
 * Builds the application object, prepares its state at start-up and sets its game clock. startup()
 * first resets the configuration fields and speech settings, then lets the files override them,
 * and loads the character data last. It does nothing when called again until shutdown() lowers the
 * flag.
 */
#include "core/app.h"

#include "core/config.h"
#include "core/report.h"

#include <string>

CApp::CApp(platform::Clock* clock) : m_clock(clock) {}

void CApp::SetGameTime(int hour, int minute, int second)
{
    // Each part is checked alone and falls back to 0: 25:30:19 becomes 0:30:19.
    m_gameClock.hour = (hour >= 0 && hour < 24) ? hour : 0;
    m_gameClock.minute = (minute >= 0 && minute < 60) ? minute : 0;
    m_gameClock.second = (second >= 0 && second < 20) ? second : 0;
}

CApp& theApp()
{
    static CApp* app = new CApp();  // lives until the process ends; exit handlers may use it
    return *app;
}

bool CApp::frameSkipping() const { return config().FrameSkipping; }

int32_t CApp::spamLimit() const { return config().SpamLimit < 1 ? 1 : config().SpamLimit; }

namespace {
bool g_appStarted = false;
}

void CApp::startup()
{
    if (g_appStarted) return;
    ClientConfig& c = config();
    c.CdRomDataPath.clear();
    c.CacheSize = 0;
    c.Password.clear();
    c.FilterPassword.clear();
    c.AcctID.clear();
    c.AcctLastName.clear();
    c.AcctPassword.clear();
    c.PlayerName = "ZQ Player";
    c.hdConfig = HdConfig::MaxHD;
    c.LoginServerFile.clear();
    CApp& app = theApp();
    app.speechFont = app.emoteFont = 3;
    app.speechHue = app.emoteHue = 995;
    app.ResetGameClock();
    c.NextLoginKey = 0;
    c.DefaultChar = 0;
    readConfig("zq.cfg", true);
    // Must follow "zq.cfg", which may name the login server file; "login.cfg" stands in when it
    // names none.
    readConfig(c.LoginServerFile.empty() ? "login.cfg" : c.LoginServerFile.c_str(), false);
    app.LoadCharData();
    g_appStarted = true;
}

void CApp::shutdown()
{
    ZQReport::message("CApp::shutdown: begin.\n");
    g_appStarted = false;
}
