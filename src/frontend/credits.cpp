#include "frontend/credits.h"

#include "appstate/app.h"
#include "audio/music.h"
#include "base/color_text.h"
#include "base/report.h"
#include "config/config.h"
#include "data/filemanager.h"
#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gfx/unicode_font.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "window/mainwindow.h"
#include "window/surfaces.h"
#include "window/window_hooks.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// The defaults hold from a "defaultcolor" or "defaultfont" until the program ends.
uint16_t g_defaultColour = CCredits::kDefaultColour;
int g_defaultFont = CCredits::kDefaultFont;

// The separators of a directive line's tokens; the first token is also cut at "=".
constexpr const char* kFirstTokenSeparators = " \t\n\r\f=";
constexpr const char* kTokenSeparators = " \t\n\r\f";

// Cuts a line into tokens as strtok does: separators before a token are skipped, and the separator
// that ends a token is consumed with it.
class Tokens {
public:
    explicit Tokens(const char* text) : m_at(text) {}
    std::string_view next(const char* separators)
    {
        while (*m_at && std::strchr(separators, *m_at)) ++m_at;
        if (!*m_at) return {};
        const char* start = m_at;
        while (*m_at && !std::strchr(separators, *m_at)) ++m_at;
        std::string_view token(start, static_cast<size_t>(m_at - start));
        if (*m_at) ++m_at;
        return token;
    }

private:
    const char* m_at;
};

// A decimal number at the start of the token (0 when there is none), kept within 32 bits.
int32_t decimalValue(std::string_view token)
{
    std::string text(token);
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// A colour text as a 15-bit colour; a hue number (a negative value) keeps its low 15 bits.
uint16_t colourValue(std::string_view token)
{
    std::string text(token);
    return static_cast<uint16_t>(parseColorText(text.c_str()) & 0x7FFF);
}

// The UTF-16 fonts are numbered 0 to 2: a number outside them takes the nearest.
int fontValue(std::string_view token) { return std::clamp(decimalValue(token), 0, CCredits::kLastFont); }

}  // namespace

CreditLine::CreditLine() : colour(g_defaultColour), font(g_defaultFont) {}

CreditLine::~CreditLine() = default;

CCredits::CCredits()
    : m_colour(g_defaultColour), m_font(g_defaultFont),
      m_screen(static_cast<size_t>(kScreenWidth) * static_cast<size_t>(kScreenHeight), 0)
{
}

CCredits::~CCredits() = default;

uint16_t CCredits::DefaultColour() { return g_defaultColour; }

int CCredits::DefaultFont() { return g_defaultFont; }

void CCredits::ResetDefaults()
{
    g_defaultColour = kDefaultColour;
    g_defaultFont = kDefaultFont;
}

bool CCredits::Load()
{
    std::FILE* file = FileManager::open(kFileName, "rt");
    if (!file) {
        ZQReport::message("CCredits::Load: cannot open '%s'; there are no credits to show.\n", kFileName);
        return false;
    }
    bool loaded = Load(file);
    FileManager::close(file);
    if (!loaded) ZQReport::message("CCredits::Load: '%s' holds no credit line.\n", kFileName);
    return loaded;
}

bool CCredits::Load(std::FILE* file)
{
    m_lines.clear();
    m_songs.Clear();
    m_colour = g_defaultColour;
    m_font = g_defaultFont;
    m_first = 0;
    m_offset = kStartOffset;
    m_done = false;
    if (!file) return false;
    for (;;) {
        // A line is there when a character is; the end of the file after a line end is no line.
        int c = std::fgetc(file);
        if (c == EOF) break;
        std::ungetc(c, file);
        parseLine(CApp::ReadLine(file));
    }
    if (m_lines.empty()) return false;
    measureLines();
    return true;
}

void CCredits::parseLine(const char* line)
{
    Tokens tokens(line);
    if (tokens.next(kFirstTokenSeparators) != "!") {
        CreditLine credit;
        credit.text = UnicodeString(line);
        credit.colour = m_colour;
        credit.font = m_font;
        m_lines.push_back(credit);
        m_colour = g_defaultColour;
        m_font = g_defaultFont;
        return;
    }
    // A directive: keywords with their values; other tokens are passed over, and a keyword without
    // a value ends the line.
    for (std::string_view token = tokens.next(kTokenSeparators); !token.empty(); token = tokens.next(kTokenSeparators)) {
        bool colour = token == "color", defaultColour = token == "defaultcolor";
        bool font = token == "font", defaultFont = token == "defaultfont";
        bool song = token == "song";
        if (!colour && !defaultColour && !font && !defaultFont && !song) continue;
        std::string_view value = tokens.next(kTokenSeparators);
        if (value.empty()) return;
        if (colour || defaultColour) m_colour = colourValue(value);
        if (defaultColour) g_defaultColour = m_colour;
        if (font || defaultFont) m_font = fontValue(value);
        if (defaultFont) g_defaultFont = m_font;
        if (song) {
            int32_t number = decimalValue(value);
            if (m_songs.count() >= IntRing::kCapacity)
                ZQReport::warning("CCredits::Load: '%s' names more than %d songs; song %d is left out.\n", kFileName,
                                  IntRing::kCapacity, number);
            else
                m_songs.Push(number);
        }
    }
}

void CCredits::measureLines()
{
    int saved = UnicodeGetFont();
    for (CreditLine& line : m_lines) {
        UnicodeSetFont(line.font);
        int zero = 0;
        UnicodeCalcInfoSimple(line.text.text(), &line.width, &line.height, &zero);
        UnicodeSetFont(saved);
    }
}

bool CCredits::Run()
{
    if (!Load()) return false;
    MusicManager* music = musicManager();
    if (music) music->Stop();
    // A file without songs plays none.
    if (m_songs.count() > 0) playSong(m_songs.Current());
    // The roll fills the screen: no mouse cursor over it (the next frame of the screens draws it again).
    WindowHooks& hooks = windowHooks();
    if (hooks.enableCursor) hooks.enableCursor(false);
    while (!m_done) Frame();
    if (hooks.enableCursor) hooks.enableCursor(true);
    if (music) music->Stop();

    // The front screen's background, for the screen the roll returns to.
    ClearBackBuffer();
    std::fill(m_screen.begin(), m_screen.end(), uint16_t{0});
    GumpArtDraw(CopySpan, kFrontScreenArt, 0, 0, m_screen.data(), kScreenWidth, kScreenHeight);
    CopyToBackBuffer(m_screen.data(), kScreenWidth, kScreenHeight);
    if (windowHooks().invalidateAll) windowHooks().invalidateAll();
    return true;
}

void CCredits::playSong(int number)
{
    MusicManager* music = musicManager();
    if (!music) return;
    // The list's songs start even when one is the number that played last; a number the manager
    // refuses plays nothing.
    music->ForgetCurrentSong();
    music->PlaySong(number, true, false);
}

void CCredits::sleepSlice(uint32_t ms)
{
    platform::Clock& clock = platform::clock();
    clock.sleepMs(ms);
    // On a clock that only moves when told, the headless output renders what the wait let pass, so
    // that songs end while the roll runs.
    if (!clock.isManual()) return;
    MusicManager* music = musicManager();
    platform::AudioDevice* device = music ? music->device() : nullptr;
    if (device && device->isHeadless()) device->pump();
}

bool CCredits::takeMessage()
{
    platform::Event e;
    if (!platform::pollEvent(e)) return false;
    switch (e.kind) {
    case platform::EventKind::Quit:
    case platform::EventKind::Close:
    case platform::EventKind::Destroy:
        // The client ends with exit code 1: the main loop takes this quit once the roll has returned.
        m_done = true;
        platform::postQuit(1);
        return true;
    case platform::EventKind::KeyDown:
    case platform::EventKind::SysKeyDown:
    case platform::EventKind::LButtonDown:
    case platform::EventKind::LButtonUp:
    case platform::EventKind::LButtonDblClk:
    case platform::EventKind::RButtonDown:
    case platform::EventKind::RButtonUp:
    case platform::EventKind::RButtonDblClk:
        m_done = true;
        return true;
    case platform::EventKind::MciNotify: {
        MusicManager* music = musicManager();
        if (m_songs.count() > 0 && music && music->IsSongEnd(e.wParam, static_cast<uint32_t>(e.lParam)))
            playSong(m_songs.Next());
        return false;
    }
    case platform::EventKind::Size:
    case platform::EventKind::Activate:
        // What the window itself goes through still reaches its procedure.
        MainWindowProc(e);
        return false;
    default:
        // Input the roll does not use gets no handling.
        return false;
    }
}

void CCredits::Frame()
{
    int steps = 1;
    uint32_t sleep = 0;
    if (m_timer.IsBehind()) steps = m_timer.TakeFramesToSkip() + 1;
    else sleep = static_cast<uint32_t>(std::max(0, m_timer.TakeBalance()));
    while (sleep > 0) {
        uint32_t slice = std::min(sleep, kSliceMs);
        sleepSlice(slice);
        sleep -= slice;
        if (takeMessage()) return;
    }
    if (takeMessage()) return;

    m_timer.Start();
    Advance(steps);
    Draw();
    present();
    if (m_frameCallback) m_frameCallback();
    m_timer.Stop();
    m_timer.Accumulate();
}

void CCredits::Advance(int steps)
{
    for (int i = 0; i < steps && !m_done; ++i) {
        if (m_lines.empty()) {
            m_done = true;
            break;
        }
        ++m_offset;
        // The first line on screen has left the top: the next one is at the top now.
        if (m_offset >= kScreenHeight + m_lines[static_cast<size_t>(m_first)].height) {
            if (static_cast<size_t>(m_first) + 1 < m_lines.size()) {
                ++m_first;
                m_offset = kScreenHeight;
            } else {
                m_done = true;
            }
        }
    }
}

void CCredits::Draw()
{
    // Where the background leaves pixels open they are black, never the frame before.
    std::memset(m_screen.data(), 0, m_screen.size() * sizeof(uint16_t));
    GumpArtDraw(CopySpan, kBackgroundArt, 0, 0, m_screen.data(), kScreenWidth, kScreenHeight);
    TextTarget target(m_screen.data(), kScreenWidth, kScreenHeight);
    const Rect clip{0, 0, kScreenWidth, kScreenHeight};
    const bool use565 = config().use565;
    int saved = UnicodeGetFont();
    int y = kScreenHeight - m_offset;
    for (size_t i = static_cast<size_t>(m_first); i < m_lines.size(); ++i) {
        const CreditLine& line = m_lines[i];
        UnicodeSetFont(line.font);
        UnicodeDrawText(target, line.text.text(), (kScreenWidth - line.width) / 2, y,
                        use565 ? Pixel555To565(line.colour) : line.colour, clip);
        UnicodeSetFont(saved);
        y += line.height;
        if (y >= kScreenHeight) break;  // this line reaches the bottom row: the next is off screen
    }
}

void CCredits::present()
{
    CopyToBackBuffer(m_screen.data(), kScreenWidth, kScreenHeight);
    PresentFrame();
}
