/*
 * Turns keys and characters into one line of text, shows it at the bottom of the game view and, on
 * Enter, sends it as speech, as a command or as the answer to a server prompt. Control runs from
 * OnKeyDown and OnChar into the stored line and mode, then through Redraw and show into the gump
 * that holds the picture. A pending prompt is shared state reached through promptState(), and it
 * goes before the mode when a line is entered. The gump is made by the first draw and reports its
 * own destruction, so either side may go first.
 */
#include "gump/text/input_window.h"

#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "base/report.h"
#include "base/unicode.h"
#include "config/config.h"
#include "gfx/font_manager.h"
#include "gfx/graphic_manager.h"
#include "gfx/outline_text.h"
#include "gfx/unicode_font.h"
#include "gump/core/gump_manager.h"
#include "gump/text/text_manager.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "window/version.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

PromptState& promptState()
{
    static PromptState state;
    return state;
}

InputLinks& inputLinks()
{
    static InputLinks links;
    return links;
}

namespace {

CInputWindow* g_inputWindow = nullptr;
constexpr size_t kMaxUnicodeAnswer = 254;
constexpr int kActionCommand = 199;
constexpr int kCommandWordBytes = 32;

// Keeps the low 8 bits of each unit, so 0 to 255 survive and higher values change: 0x0141 becomes
// 0x41, the letter A.
std::string narrowOf(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t u : text) out.push_back(static_cast<char>(u & 0xFF));
    return out;
}

std::vector<uint16_t> unitsOf(const std::u16string& text)
{
    std::vector<uint16_t> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

// The speech mode a first character chooses when a space follows it, -1 for none.
int modePrefix(char16_t c)
{
    // The character alone stays ordinary text; OnChar asks here once a space follows it as the
    // second character. Typing ! and then a space leaves an empty line in Yell mode, with both
    // characters gone.
    switch (c) {
    case u'!': return CInputWindow::Yell;
    case u':': return CInputWindow::Emote;
    case u';': return CInputWindow::Whisper;
    case u'\'': return CInputWindow::Say;
    default: return -1;
    }
}

void closePrompt()
{
    // The flags are reset and nothing else. sendPromptAnswer picks its packet by the unicode flag,
    // so the answer has to be sent before this runs.
    PromptState& p = promptState();
    p.active = false;
    p.unicode = false;
}

// The UTF-16 answer of a UTF-16 prompt, or the 8-bit one (texts of at most the answers' caps).
void sendPromptAnswer(int type, const std::u16string& wide, const std::string& narrow)
{
    // Both texts are passed because the prompt, not the client's own speech setting, decides the
    // form: a UTF-16 line can answer an 8-bit prompt and the reverse.
    const PromptState& p = promptState();
    if (p.unicode) {
        std::vector<uint16_t> units = unitsOf(wide);
        PacketStorage<kUnicodePromptAnswerCap> message;
        BuildUnicodePromptAnswer(message, p.serial, p.id, static_cast<uint32_t>(type), units.data());
        sendToCurrentConnection(message);
    } else {
        PacketStorage<kPromptAnswerCap> message;
        BuildPromptAnswer(message, p.serial, p.id, static_cast<uint32_t>(type), narrow.c_str());
        sendToCurrentConnection(message);
    }
}

}  // namespace

// ---- the input gump ---------------------------------------------------------------------------------

CInputGump::CInputGump() : CGump(0, 0, nullptr, nullptr, 1, 2, 1) { debugName = "input gump"; }

CInputGump::CInputGump(const char* text, int hue, int font) : CInputGump()
{
    CGumpManager::AddGump(this);
    Redraw(text, hue, font);
}

CInputGump::CInputGump(const char16_t* text, int hue, int font) : CInputGump()
{
    CGumpManager::AddGump(this);
    RedrawUnicode(text, hue, font);
}

CInputGump::~CInputGump()
{
    // Clears the window's pointer so that the next show makes a new gump instead of drawing into a
    // destroyed one. The window may already be gone, hence the test.
    if (g_inputWindow) g_inputWindow->gumpGone(this);
    if (frames) {
        FreeGumpBitmap(frames[0].picture, "CInputGump pixelFrameMemory");
        frames[0].picture = nullptr;
    }
}

GumpBitmap* CInputGump::prepare(int w, int h, const char* caller)
{
    GumpBitmap* p = frames ? frames[0].picture : nullptr;
    const size_t need = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (!frames) return nullptr;
    // A picture is reused while the new area fits: one allocated as 300 x 20 holds 6000 pixels and
    // serves 200 x 24 (4800), while 400 x 20 (8000) needs a new one. On failure the capacity falls
    // to 0 and the picture stays null, so the next redraw tries again.
    if (!p || need > m_capacity) {
        FreeGumpBitmap(p, "CInputGump pixelFrameMemory");
        p = NewGumpBitmap(w, h, "CInputGump pixelFrameMemory");
        frames[0].picture = p;
        m_capacity = p ? need : 0;
        // The buffer's size and address are no news to a player or an admin: the log tells only
        // when it cannot be had.
        if (!p) ZQReport::error("%s: no memory for the speech line's picture (%zu pixels).\n", caller, need);
    }
    if (!p) return nullptr;
    // The buffer may be larger than the line, so the size is set on each call; the fill then wipes
    // the area in use, or old glyphs would show through the new text.
    p->width = static_cast<uint16_t>(w);
    p->height = static_cast<uint16_t>(h);
    std::fill(p->pixels(), p->pixels() + need, uint16_t{0});
    width = w;
    height = h;
    pitch = w;
    x = 0;
    y = GraphicManager::getGameplayWindowPixelHeight() - h;
    return p;
}

void CInputGump::Redraw(const char* text, int hue, int font)
{
    BringToFront(true);  // the focus stays where it is: focus changes redraw the line
    std::string shown = text ? text : "";
    uint32_t now = platform::clock().ticks();
    if (config().FrameCounter) {
        // Unsigned subtraction stays right when the tick counter wraps. 16 ticks since the last
        // redraw show 1000 / 16 = 62 fps; two redraws within one tick would divide by 0, so they
        // show 0.
        uint32_t elapsed = now - m_lastRedraw;
        char line[320];
        std::snprintf(line, sizeof line, "%3d fps %s", elapsed ? static_cast<int>(1000 / elapsed) : 0, shown.c_str());
        shown = line;
    }
    m_lastRedraw = now;
    int w = width, h = height, baseline = 0;
    if (FontManager::IsFontLoaded(font)) {
        int tw = 0, th = 0;
        FontManager::GetStringExtent(font, shown.c_str(), &tw, &th, &baseline);
        w = std::max(tw, 2);
        h = std::max(th, 1);
    }
    GumpBitmap* p = prepare(w, h, "CInputGump::Redraw");
    if (!p) return;
    FontManager::Drawstring(0, baseline, font, hue, shown.c_str(), p, Rect{0, 0, w, h});
}

void CInputGump::RedrawUnicode(const char16_t* text, int hue, int)
{
    BringToFront(true);
    if (!text) text = u"";
    // The current Unicode font is shared state, so it is saved here and put back at the end, also
    // when prepare returns null. The font argument goes unused: the bark font comes from the
    // configuration.
    int saved = UnicodeGetFont();
    UnicodeSetFont(config().BarkFontNumber);
    int tw = 0, th = 0, zero = 0;
    UnicodeCalcInfoSimple(text, &tw, &th, &zero);
    // One pixel is added on every side and the text drawn at 1,1, which leaves the outline room
    // around the outermost glyph pixels.
    const int w = tw + 2, h = kUnicodeLineHeight + 2;
    GumpBitmap* p = prepare(w, h, "CInputGump::RedrawUnicode");
    if (p) {
        UnicodeDrawText(p, text, 1, 1, UnicodeTextColour(hue), Rect{0, 0, w - 1, h - 1});
        OutlineText(p->pixels(), w, h, 1);
        if (config().use565)
            for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i)
                if (p->pixels()[i]) p->pixels()[i] = Pixel555To565(p->pixels()[i]);
    }
    UnicodeSetFont(saved);
}

// ---- the input window -------------------------------------------------------------------------------

CInputWindow::CInputWindow() { ZQReport::debug("CInputWindow::CInputWindow(): begin.\n"); }

CInputWindow::~CInputWindow()
{
    if (g_inputWindow == this) g_inputWindow = nullptr;
}

bool CInputWindow::unicodeMode() { return config().UnicodeSpeech; }

void CInputWindow::SetFocus()
{
    if (platform::Window* w = platform::window()) w->takeFocus();
}

bool CInputWindow::OnKeyDown(uint32_t key, int64_t)
{
    namespace vk = platform::vk;
    constexpr uint32_t kF4 = vk::F1 + 3;
    uint16_t mods = platform::modifierState();
    // Tested first, so that Alt+F4 and Alt+Tab get through whatever the state. After it, a key
    // pressed outside the game, under a modal gump or with text in the line counts as used, so the
    // walking and recall keys below work on an empty line.
    if ((mods & platform::ModAlt) && (key == kF4 || key == vk::Tab)) return false;  // the system's keys
    if (!theApp().inGame || CGumpManager::modalGump() || !m_line.empty()) return true;
    int direction = -1;
    // Directions count clockwise in eighths of a turn from Up as 0: Page Up is 1, Right 2, and so
    // on to Home as 7, following the keys' places on the number pad.
    switch (key) {
    case vk::Prior: direction = 1; break;
    case vk::Next: direction = 3; break;
    case vk::End: direction = 5; break;
    case vk::Home: direction = 7; break;
    case vk::Left: direction = 6; break;
    case vk::Up: direction = 0; break;
    case vk::Right: direction = 2; break;
    case vk::Down: direction = 4; break;
    default: break;
    }
    if (direction >= 0) {
        if (appHooks().walkKeyStep) appHooks().walkKeyStep(direction);
        return true;
    }
    if (key == 'Q' && (mods & platform::ModCtrl)) {
        m_line = m_previous;
        m_mode = m_previousMode;
        Redraw();
        m_swallowNext = true;  // the character the key types
        return true;
    }
    return false;
}

bool CInputWindow::accepts(int code) const
{
    if (static_cast<int>(m_line.size()) >= kMaxLength) return false;
    int width = 0;
    if (unicodeMode()) {
        int h = 0, zero = 0;
        UnicodeCalcInfoSimple(m_line.c_str(), &width, &h, &zero);
    } else {
        int h = 0, baseline = 0;
        FontManager::GetStringExtent(kMeasureFont, narrowOf(m_line).c_str(), &width, &h, &baseline);
    }
    if (width >= kMaxWidth) return false;
    if (code == '.' || code == ' ') return true;
    if (unicodeMode()) return code <= 0xFFFF && UnicodeHasGlyph(static_cast<char16_t>(code));
    return FontManager::HasChar(kMeasureFont, code);
}

void CInputWindow::OnChar(int code)
{
    if (!theApp().inGame) return;
    if (m_swallowNext) {
        m_swallowNext = false;
        return;
    }
    if (code == 8) {
        // Deleting the last character returns the mode to Say. Backspace on a line that is already
        // empty leaves the mode alone.
        if (!m_line.empty()) {
            m_line.pop_back();
            if (m_line.empty()) m_mode = Say;
        }
    } else if (code == '\n' || code == '\r') {
        // enter reads the line and the mode, so both are reset after it. Enter on an empty line
        // sends nothing and just returns to Say.
        if (!m_line.empty()) enter();
        m_line.clear();
        m_mode = Say;
    } else if (code == ' ' && m_line.size() == 1 && modePrefix(m_line[0]) >= 0) {
        m_mode = modePrefix(m_line[0]);
        m_line.clear();
    } else if (code >= ' ' && accepts(code)) {
        m_line.push_back(static_cast<char16_t>(code));
    } else {
        return;  // nothing changed
    }
    Redraw();
}

void CInputWindow::enter()
{
    m_previous = m_line;
    m_previousMode = m_mode;
    const std::u16string text = m_line;
    const std::string narrow = narrowOf(text);
    PromptState& p = promptState();
    if (p.active) {
        if (unicodeMode()) {
            SendUnicodePromptReply(1, text.c_str());
        } else {
            sendPromptAnswer(1, text, narrow);  // the line's units are its bytes widened
            closePrompt();
        }
        return;
    }
    if (m_mode == Command) {
        runCommand(narrow);
    } else if (unicodeMode()) {
        if (inputLinks().sendUnicodeSpeech) inputLinks().sendUnicodeSpeech(text.c_str(), m_mode);
    } else {
        TextManager::SendSpeech(narrow.c_str(), static_cast<int>(narrow.size()), m_mode);
    }
}

// The command mode's table: the first word, lowered, and the rest of the line.
void CInputWindow::runCommand(const std::string& text)
{
    char word[kCommandWordBytes];
    // For "Action bow" word becomes "action" and rest points at "bow" inside text. A first word
    // over 31 characters is cut and so matches none of the names.
    const char* rest = NextWord(text.c_str(), word, sizeof word);
    if (std::strcmp(word, "where") == 0) {
        int px = 0, py = 0, pz = 0;
        std::string area;
        if (!inputLinks().playerLocation || !inputLinks().playerLocation(px, py, pz, area)) return;
        char line[256];
        std::snprintf(line, sizeof line, "You are at: %d %d %d in %s.", px, py, pz, area.c_str());
        TextManager::AddSystemText(0, 3, line);
    } else if (std::strcmp(word, "action") == 0) {
        CApp::SendTextCommand(kActionCommand, rest);
    } else if (std::strcmp(word, "helpme") == 0) {
        PacketStorage<kHelpRequestLength> message;
        BuildHelpRequest(message, 0, rest);
        sendToCurrentConnection(message);
    } else if (std::strcmp(word, "version") == 0) {
        ShowVersionLine();
    }
    // "who", "query", "fullscreen" and "a" are accepted and do nothing, as does any other word.
}

void CInputWindow::closeLine()
{
    m_line.clear();
    m_mode = Say;
    Redraw();
}

void CInputWindow::SendPromptReply(int type, const char* text)
{
    std::string narrow = text ? text : "";
    std::u16string wide;
    // The step through uint8_t stops sign extension: where char is signed, byte 0xE9 would
    // otherwise widen to 0xFFE9 instead of 0x00E9.
    for (size_t i = 0; i < narrow.size() && i < kMaxUnicodeAnswer; ++i)
        wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(narrow[i])));
    sendPromptAnswer(type, wide, narrow);
    closePrompt();
    closeLine();
}

void CInputWindow::SendUnicodePromptReply(int type, const char16_t* text)
{
    std::u16string wide = text ? text : u"";
    std::string ascii;
    for (char16_t u : wide)
        if (u < 128) ascii.push_back(static_cast<char>(u));
    sendPromptAnswer(type, wide, ascii);
    closePrompt();
    closeLine();
}

void CInputWindow::show(const std::u16string& text, int hue, int font)
{
    if (unicodeMode()) {
        if (m_gump) m_gump->RedrawUnicode(text.c_str(), hue, font);
        else m_gump = new CInputGump(text.c_str(), hue, font);
    } else {
        std::string narrow = narrowOf(text);
        if (m_gump) m_gump->Redraw(narrow.c_str(), hue, font);
        else m_gump = new CInputGump(narrow.c_str(), hue, font);
    }
}

void CInputWindow::Redraw()
{
    std::u16string shown;
    switch (m_mode) {
    case Emote: shown = u"Emote: "; break;
    case Whisper: shown = u"Whisper: "; break;
    case Yell: shown = u"Yell: "; break;
    case Broadcast: shown = u"Broadcast: "; break;
    case Command: shown = u"Command: "; break;
    default: break;
    }
    shown += m_line;
    if (!CGumpManager::focusGump()) shown += u'_';
    const CApp& app = theApp();
    int hue = app.speechHue, font = app.speechFont;
    if (m_mode == Emote) {
        hue = app.emoteHue;
        font = app.emoteFont;
    } else if (m_mode == Broadcast || m_mode == Command) {
        hue = kPromptModeHue;
    }
    show(shown, hue, font);
}

void CInputWindow::RedrawRaw() { show(m_line, theApp().speechHue, theApp().speechFont); }

CInputWindow* inputWindow() { return g_inputWindow; }

void CreateInputWindow()
{
    if (g_inputWindow) return;
    g_inputWindow = new CInputWindow();
    g_inputWindow->SetFocus();
}

void DeleteInputWindow() { delete g_inputWindow; }

void SendHelpRequest()
{
    PacketStorage<kHelpRequestLength> message;
    BuildHelpRequest(message, 0, "");
    sendToCurrentConnection(message);
}

const char* NextWord(const char* source, char* target, size_t capacity)
{
    if (!source) source = "";
    while (*source == ' ') ++source;
    size_t n = 0;
    // A word longer than the target is still skipped to its end: "  Say hi" with capacity 3 stores
    // "sa" and returns "hi". With a null target or capacity 0 nothing is written and the position
    // still advances.
    for (; *source && *source != ' '; ++source) {
        char c = *source;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (target && n + 1 < capacity) target[n++] = c;
    }
    if (target && capacity) target[n] = 0;
    if (*source == ' ') ++source;
    return source;
}
