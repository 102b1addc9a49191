// The text input and list tests: the gump fixture with test fonts (a bitmap font in every slot the
// controls use and a UTF-16 font), gump art of plain colours for every piece the controls draw, the
// client's own wiring of keys and characters to the focused gump and of the mouse manager (mouse
// messages through the window's event queue, updates by MouseManager::Update) and a parent window
// that records its notifications.
#pragma once

#include "gump_fixture.h"

#include "app/services.h"
#include "appstate/app.h"
#include "datagen/font_writer.h"
#include "gfx/font_manager.h"
#include "gfx/hue.h"
#include "gfx/unicode_font.h"
#include "gump/core/mouse.h"
#include "platform/keys.h"
#include "platform/window.h"

#include <map>
#include <string>
#include <vector>

namespace gumptest {

using datagen::rgb555;

// The bitmap test font: every code 32-255 but 127 a glyph 6 wide and 8 high standing on its
// baseline (columns 0-4 inked grey, column 5 empty); ' ' 3 wide and empty, '*' 4 wide, 'W' 9 wide,
// 'q' reaching 2 rows below the baseline (so "Aq" is 10 high with its baseline on row 7), '_' one
// row on the baseline.
constexpr int kGlyph = 6, kStar = 4, kWide = 9, kSpace = 3, kBaseline = 7;
constexpr uint16_t kInk = rgb555(20, 20, 20);

inline datagen::FontGlyph testGlyph(int w, int h, int descent, bool inked)
{
    datagen::FontGlyph g;
    g.width = static_cast<uint8_t>(w);
    g.height = static_cast<uint8_t>(h);
    g.descent = static_cast<uint8_t>(descent);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) g.pixels.push_back(inked && x < std::max(w - 1, 1) ? kInk : 0);
    return g;
}

inline datagen::BitmapFont testBitmapFont()
{
    datagen::BitmapFont f(datagen::kBitmapFontGlyphs);
    for (int c = 32; c < 256; ++c) f[static_cast<size_t>(c - 32)] = testGlyph(kGlyph, 8, 0, true);
    f[127 - 32] = datagen::FontGlyph{};
    f[' ' - 32] = testGlyph(kSpace, 1, 0, false);
    f['*' - 32] = testGlyph(kStar, 8, 0, true);
    f['W' - 32] = testGlyph(kWide, 8, 0, true);
    f['q' - 32] = testGlyph(kGlyph, 10, 2, true);
    f['_' - 32] = testGlyph(kGlyph, 1, 0, true);
    return f;
}

// The UTF-16 test font (fonts 0-2): letters, digits, '_', '*', 0xE9 and two CJK units 5 wide and
// 7 high, 4 rows below the line's top (an advance of 6); every unit inked whole.
constexpr int kWideAdvance = 6;
inline std::vector<uint8_t> testUnicodeFont()
{
    std::map<char16_t, datagen::UnicodeGlyphBits> glyphs;
    auto add = [&](char16_t c) {
        datagen::UnicodeGlyphBits g;
        g.yOffset = 4;
        g.width = 5;
        g.height = 7;
        g.ink.assign(35, true);
        glyphs[c] = g;
    };
    for (char16_t c = 'a'; c <= 'z'; ++c) add(c);
    for (char16_t c = 'A'; c <= 'Z'; ++c) add(c);
    for (char16_t c = '0'; c <= '9'; ++c) add(c);
    for (char16_t c : {u'_', u'*', u'(', u')', char16_t{0xE9}, char16_t{0x4E00}, char16_t{0x4E8C}}) add(c);
    return datagen::encodeUnicodeFont(glyphs);
}

// Colours of the test art: every piece a plain colour of its own.
inline uint16_t artColour(int32_t id) { return static_cast<uint16_t>(0x0400 + (id * 37) % 0x7B00); }

// A parent window that records what its children tell it.
class RecordingParent : public TestGump {
public:
    RecordingParent(int x, int y, int w, int h) : TestGump(x, y, w, h, uint16_t{0x0111}) {}
    void OnChildChanged(CGump* c) override { record("changed", c); }
    void OnChildFocus(CGump* c) override { record("focus", c); }
    void OnChildActivate(CGump* c) override { record("activate", c); }
    void OnChildListRequest(CGump* c) override
    {
        record("list", c);
        if (onListRequest) onListRequest(c);
    }
    void OnChoiceListClosed() override { record("closed", nullptr); }
    void OnTab() override { record("tab", nullptr); }
    void OnEnter() override { record("enter", nullptr); }
    void OnEscape() override { record("escape", nullptr); }
    void OnRButtonUp(int px, int py) override { record("rbutton " + std::to_string(px) + "," + std::to_string(py), nullptr); }

    void record(const std::string& what, CGump* c)
    {
        calls.push_back(what);
        from.push_back(c);
        if (onCall) onCall(what, c);
    }
    std::vector<std::string> calls;
    std::vector<CGump*> from;
    std::function<void(const std::string&, CGump*)> onCall;
    std::function<void(CGump*)> onListRequest;
};

class InputControlsTest : public GumpTest {
public:
    std::vector<uint8_t> unicodeFont = testUnicodeFont();

    void SetUp() override
    {
        GumpTest::SetUp();
        std::vector<std::optional<datagen::BitmapFont>> slots(datagen::kBitmapFontSlots, testBitmapFont());
        extraFiles["fonts.mul"] = datagen::encodeFontsFile(slots);
        extraFiles["hues.mul"] = datagen::encodeHues(datagen::standardHues());
        wireServices(services());
        MouseManager::startup();
    }
    void TearDown() override
    {
        FontManager::shutdown();
        UnicodeFontsUnload();
        theApp().CancelTarget();
        theApp().targetCallback = nullptr;
        GumpTest::TearDown();  // the gumps die first: they still find the capture to release
        MouseManager::shutdown();
    }

    // Plain-coloured art for every piece the controls draw: the scroll bar (250-257), markers and
    // sort buttons (2360-2371), list arrows (2435-2438), the drop-down arrow (5009), the row art of
    // the 8-bit edit list (5031), the selection bar (5109-5110), the log-in field's frame
    // (3000-3008), the field arts 2443-2446, and the given extra pieces with their sizes.
    void addControlArt(const std::map<int32_t, std::pair<int, int>>& extra = {})
    {
        std::map<int32_t, std::pair<int, int>> sizes = {
            {250, {16, 20}}, {251, {16, 20}}, {252, {16, 20}}, {253, {16, 20}}, {254, {16, 12}},
            {255, {16, 6}},  {256, {16, 10}}, {257, {16, 6}},  {2360, {10, 10}}, {2361, {10, 10}},
            {2362, {10, 10}}, {2435, {8, 8}},  {2436, {8, 8}},  {2437, {8, 8}},   {2438, {8, 8}},
            {5009, {6, 6}},   {5031, {136, 16}}, {5109, {4, 14}}, {5110, {4, 14}}, {2443, {60, 18}},
            {2444, {60, 18}}, {2445, {60, 18}}, {2446, {60, 18}},
        };
        for (int32_t id = 2363; id <= 2371; ++id) sizes[id] = {40, 20};
        for (int32_t id = 3000; id <= 3008; ++id) sizes[id] = {4, 4};
        sizes[3004] = {8, 8};
        for (const auto& [id, size] : extra) sizes[id] = size;
        for (const auto& [id, size] : sizes) addGump(id, datagen::Picture(size.first, size.second, artColour(id)));
    }

    // Data files, gump manager, window, fonts and hues on a screen of w x h.
    void startControls(int w = 640, int h = 480)
    {
        startGumps(w, h);
        HueManager::startup();
        FontManager::startup();
        for (int f = 0; f < kUnicodeFonts; ++f) UnicodeUseFontData(f, UnicodeFontData{unicodeFont.data(), unicodeFont.size()});
    }

    // ---- the keyboard, through the window procedure as the platform delivers it
    void typeChar(uint32_t unit)
    {
        platform::Event e;
        e.kind = platform::EventKind::Char;
        e.wParam = unit;
        platform::postEvent(e);
        pump();
    }
    void type(const std::string& text)
    {
        for (unsigned char c : text) typeChar(c);
    }
    void key(uint32_t vk)
    {
        platform::Event e;
        e.kind = platform::EventKind::KeyDown;
        e.wParam = vk;
        platform::postEvent(e);
        pump();
    }

    // ---- the mouse: messages through the window's event queue to the mouse manager (screen
    // coordinates)
    void postMouse(platform::EventKind kind, int x, int y)
    {
        mouseX = x;
        mouseY = y;
        platform::postEvent(platform::mouseEvent(kind, x, y, 0));
        pump();
    }
    void moveTo(int x, int y) { postMouse(platform::EventKind::MouseMove, x, y); }
    void press(int x, int y) { postMouse(platform::EventKind::LButtonDown, x, y); }
    void release(int x, int y) { postMouse(platform::EventKind::LButtonUp, x, y); }
    void rightClick(int x, int y)
    {
        postMouse(platform::EventKind::RButtonDown, x, y);
        postMouse(platform::EventKind::RButtonUp, x, y);
    }
    // One mouse update: the capture drags, the gump under the mouse is told (and the one it left),
    // every one of them gets its update call.
    static void update() { MouseManager::Update(); }
    static CGump* capture() { return MouseManager::capture(); }
    void click(int x, int y)
    {
        press(x, y);
        release(x, y);
    }
    // A single click at a point of a gump, taking effect once the double-click time has passed.
    void clickOn(CGump* g, int x = 2, int y = 3)
    {
        int sx = x, sy = y;
        g->GumpToScreenCoords(sx, sy);
        click(sx, sy);
        clock.advance(platform::doubleClickTime() + 1);
        update();
    }

    // ---- pictures
    static uint16_t pixel(const CGump* g, int x, int y)
    {
        const GumpBitmap* p = g->framePicture(0);
        return p->pixels()[static_cast<size_t>(y) * p->width + x];
    }
    // The columns of the picture's row band [top, bottom) that hold a non-zero pixel.
    static std::vector<int> inkedColumns(const CGump* g, int top, int bottom, uint16_t only = 0)
    {
        const GumpBitmap* p = g->framePicture(0);
        std::vector<int> cols;
        for (int x = 0; x < p->width; ++x)
            for (int y = std::max(top, 0); y < std::min(bottom, static_cast<int>(p->height)); ++y) {
                uint16_t v = p->pixels()[static_cast<size_t>(y) * p->width + x];
                if (v != 0 && (only == 0 || v == only)) {
                    cols.push_back(x);
                    break;
                }
            }
        return cols;
    }
    // The number of glyph starts in a row band: runs of inked columns.
    static int runs(const std::vector<int>& cols)
    {
        int n = 0;
        for (size_t i = 0; i < cols.size(); ++i)
            if (i == 0 || cols[i] != cols[i - 1] + 1) ++n;
        return n;
    }
};

}  // namespace gumptest
