// What a changed setting must tell managers that keep a copy of it or act on it. Each manager sets
// its entry when it joins the client; an empty entry does nothing.
#pragma once

#include <functional>
#include <string>

struct ConfigHooks {
    std::function<void()> popupHelpChanged;      // PopupHelp* settings: the popup help re-reads its copies
    std::function<void()> toolTipChanged;        // ToolTip* settings
    std::function<void()> translationChanged;    // TranslationServer* settings
    std::function<void()> translationEnable;     // TranslationServer turned on
    std::function<void(int)> transCircleSetRadius;
    std::function<void(int, int)> transCircleSetCenter;
    std::function<void(int, int)> setGameplayWindowSize;  // GamePlayWindowSize "%dx%d"
    std::function<void()> resetPixelFormat;      // use565: back to the 5-5-5 pixel constants
    std::function<void(bool)> setFullScreenMode; // the options window's FullScreen
    std::function<void(bool)> soundSetEnabled;
    std::function<void(int)> soundSetVolume;
    std::function<void(bool)> musicSetEnabled;
    std::function<void(int)> musicSetVolume;
};

ConfigHooks& configHooks();
