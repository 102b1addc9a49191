/*
 * Keeps a text screen in memory, written one character at a time at a cursor that wraps at the
 * row's end. Buffer, cursor and mode are file-wide, so all callers share one screen.
 */
#include "base/monitor.h"

#include "base/report.h"

#include <cstring>

namespace {
constexpr int kCells = MonochromeMonitor::SCREEN_WIDTH * MonochromeMonitor::SCREEN_HEIGHT;
// Two bytes per cell, the character and then its attribute.
uint8_t g_buffer[kCells * 2];
int g_column = 0;
int g_line = 0;
int g_mode = 0;
bool g_started = false;

void clearLine(int line)
{
    for (int c = 0; c < MonochromeMonitor::SCREEN_WIDTH; ++c) {
        g_buffer[(line * MonochromeMonitor::SCREEN_WIDTH + c) * 2] = ' ';
        g_buffer[(line * MonochromeMonitor::SCREEN_WIDTH + c) * 2 + 1] = 7;
    }
}

void nextLine()
{
    g_column = 0;
    if (++g_line < MonochromeMonitor::SCREEN_HEIGHT) return;
    // Mode 2 scrolls the rows up and stays on the last line; other modes return to the top and
    // overwrite old text without clearing it.
    if (g_mode == 2) {
        std::memmove(g_buffer, g_buffer + MonochromeMonitor::SCREEN_WIDTH * 2,
                     (kCells - MonochromeMonitor::SCREEN_WIDTH) * 2);
        clearLine(MonochromeMonitor::SCREEN_HEIGHT - 1);
        g_line = MonochromeMonitor::SCREEN_HEIGHT - 1;
    } else {
        g_line = 0;
    }
}
}  // namespace

void MonochromeMonitor::start()
{
    if (g_started) return;
    g_started = true;
    g_column = g_line = 0;
    for (int i = 0; i < kCells; ++i) putchar(' ');
    // Filling the last cell calls nextLine, which in mode 2 leaves the cursor on the last line, so
    // it is reset again.
    g_column = g_line = 0;
}

void MonochromeMonitor::setMode(int mode) { g_mode = mode; }

void MonochromeMonitor::putchar(char c)
{
    if (c == '\n') {
        nextLine();
        return;
    }
    int offset = (g_line * SCREEN_WIDTH + g_column) * 2;
    // Tests the attribute byte, the later of the pair, so that both writes fit.
    if (offset + 1 >= SCREEN_WIDTH * SCREEN_HEIGHT * 2) {
        ZQReport::error("MonochromeMonitor::putchar: offset >= SCREEN_WIDTH * SCREEN_HEIGHT * 2\n");
        g_column = g_line = 0;
        return;
    }
    g_buffer[offset] = static_cast<uint8_t>(c);
    g_buffer[offset + 1] = 7;
    // A full row moves on at once, so a newline right after its last character leaves an empty
    // row.
    if (++g_column >= SCREEN_WIDTH) nextLine();
}

char MonochromeMonitor::charAt(int column, int line)
{
    if (column < 0 || column >= SCREEN_WIDTH || line < 0 || line >= SCREEN_HEIGHT) return 0;
    return static_cast<char>(g_buffer[(line * SCREEN_WIDTH + column) * 2]);
}

uint8_t MonochromeMonitor::attributeAt(int column, int line)
{
    if (column < 0 || column >= SCREEN_WIDTH || line < 0 || line >= SCREEN_HEIGHT) return 0;
    return g_buffer[(line * SCREEN_WIDTH + column) * 2 + 1];
}

int MonochromeMonitor::cursorColumn() { return g_column; }
int MonochromeMonitor::cursorLine() { return g_line; }
bool MonochromeMonitor::isStarted() { return g_started; }
