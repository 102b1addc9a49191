// The configuration values that the main window and the display read. The configuration manager
// sets them when it reads "zq.cfg" (keys in the comments); until it does they hold the built-in
// defaults, and SaveConfigOptions writes FullScreen back from here.
#pragma once

#include <string>

struct WindowSettings {
    bool fullScreen = false;         // FullScreen
    bool allowWindowResize = true;   // AllowWindowResize
    bool cursorTimer = true;         // Mouse ("fast") / MouseThread: the 25 ms cursor timer
    bool holdTabForCombat = true;    // HoldTabForCombat
    bool unicodeSpeech = false;      // UnicodeSpeech: the window types UTF-16 characters
    bool obscenityFilter = true;     // ObscenityFilter
    bool footsteps = true;           // Footsteps
    bool sound = true;               // Sound
    bool music = true;               // Music
    bool pageFlip = true;            // PageFlip: full-screen frames in step with the screen refresh
    bool gdiFullScreen = false;      // GDIFullScreen: full-screen frames copied as in a window
    bool use565 = false;             // Use565: the back buffer holds 5-6-5 pixels
    std::string gamePlayWindowSize = "640x480";  // GamePlayWindowSize
    std::string acctID;              // AcctID
    std::string acctLastName;        // AcctLastName
};

WindowSettings& windowSettings();
