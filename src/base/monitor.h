// The 80 x 25 debug text monitor: a character buffer that reports can be echoed to while debugging.
#pragma once

#include <cstdint>

class MonochromeMonitor {
public:
    static constexpr int SCREEN_WIDTH = 80;
    static constexpr int SCREEN_HEIGHT = 25;

    // Fills the buffer with blanks and puts the cursor at 0,0; only the first call does anything.
    static void start();
    // 0: plain, 1: wrap to the top when full, 2: scroll up when full.
    static void setMode(int mode);
    static void putchar(char c);

    // What the buffer holds, for a debugger or a test.
    static char charAt(int column, int line);
    static uint8_t attributeAt(int column, int line);
    static int cursorColumn();
    static int cursorLine();
    static bool isStarted();
};
