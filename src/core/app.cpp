#include "core/app.h"

CApp::CApp(platform::Clock* clock) : m_clock(clock) {}

void CApp::SetGameTime(int hour, int minute, int second)
{
    m_gameClock.hour = (hour >= 0 && hour < 24) ? hour : 0;
    m_gameClock.minute = (minute >= 0 && minute < 60) ? minute : 0;
    m_gameClock.second = (second >= 0 && second < 20) ? second : 0;
}

CApp& theApp()
{
    static CApp* app = new CApp();  // lives until the process ends; exit handlers may use it
    return *app;
}
