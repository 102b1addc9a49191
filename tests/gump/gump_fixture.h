// The gump framework's tests: a headless main window on a small screen with a ring back buffer,
// a world pattern painted into the ring, test gumps with pictures of their own, and the frame the
// gump pass presented.
#pragma once

#include "../gfx/gfx_fixture.h"

#include "base/unicode.h"
#include "config/config.h"
#include "gfx/outline_text.h"
#include "gump/core/gump.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "gump/core/tooltip_text.h"
#include "net/client_sock.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/system.h"
#include "window/mainwindow.h"
#include "window/surfaces.h"
#include "window/window_hooks.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gumptest {

// The world the tests paint: a distinct non-zero 5-5-5 value for every screen pixel.
inline uint16_t worldPixel(int x, int y) { return static_cast<uint16_t>(((x * 37 + y * 101) % 0x7FFE) + 1); }

// A gump with a picture of its own: colour(x, y) for every pixel, 0 transparent. Every operation
// is counted and can run a test's action (which may delete the gump).
class TestGump : public CGump {
public:
    using Pattern = std::function<uint16_t(int x, int y)>;

    TestGump(int gx, int gy, int w, int h, uint16_t colour) : TestGump(gx, gy, w, h, [colour](int, int) { return colour; }) {}
    TestGump(int gx, int gy, int w, int h, Pattern pattern) : CGump(gx, gy, nullptr, nullptr, 1, w, h), colour(std::move(pattern))
    {
        debugName = "test gump";
        frames[0].picture = NewGumpBitmap(pitch, h, "frame pBMP");
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) frames[0].picture->row(j)[i] = colour(i, j);
    }
    ~TestGump() override
    {
        if (onDelete) onDelete();
        if (deleted) *deleted = true;
    }

    void Update() override
    {
        ++updates;
        if (onUpdate) onUpdate(this);  // may delete this gump: nothing of it is touched afterwards
    }
    void OnLButtonDown(int px, int py) override
    {
        if (onLButtonDown) onLButtonDown(this);
        else if (draggable) DragGumpOnLButtonDown(px, py, dragging);
    }
    void OnLButtonUp(int, int) override
    {
        if (draggable) DragGumpOnLButtonUp(dragging);
    }
    void OnMouseDrag(int px, int py) override { DragGumpOnMouseDrag(px, py, dragging); }
    void OnRButtonUp(int, int) override { CloseOnRButtonUp(); }
    void Draw(const Rect& rect) override
    {
        drawRects.push_back(rect);
        if (frameZeroClipped) DrawFrameZeroClipped(rect);
        else CGump::Draw(rect);
        if (onDraw) onDraw(this);
    }
    void CommitFocus() override { ++commits; }
    // With claimsOpaque, the base Draw's picture hides what lies under its opaque rectangle.
    Rect OpaqueArea() override { return claimsOpaque ? OpaquePictureRect(framePicture(0)) : Rect{}; }
    Rect opaqueRectOf(const GumpBitmap* picture) { return OpaquePictureRect(picture); }
    void pictureChanged() { PictureChanged(); }

    bool IsGameAreaRelative() const override { return gameAreaRelative; }
    bool HasColorKey() const override { return colorKey; }
    bool IsButtonGump() const override { return button; }
    bool IsBarkGump() const override { return bark; }
    bool IsInputControlGump() const override { return inputControl; }
    bool IsMapGump() const override { return kind == "map"; }
    bool IsInputGump() const override { return kind == "input"; }
    bool IsGameAreaEdgeGump() const override { return kind == "edge"; }
    bool IsPointerGump() const override { return kind == "pointer"; }
    bool IsEffectGump() const override { return kind == "effect"; }
    bool IsStatusGump() const override { return kind == "status"; }
    bool IsPaperdollGump() const override { return kind == "paperdoll"; }
    bool IsContainerGump() const override { return kind == "container"; }
    bool IsShopGump() const override { return kind == "shop"; }
    bool IsCharCreationGump() const override { return kind == "creation"; }
    bool IsWaitingGump() const override { return kind == "waiting"; }
    bool IsClosedByCloseGumps() const override { return closable; }

    Pattern colour;
    int updates = 0;
    int commits = 0;
    bool dragging = false;
    bool draggable = false;
    bool gameAreaRelative = false;
    bool colorKey = true;
    bool button = false;
    bool bark = false;
    bool inputControl = false;
    bool closable = true;
    bool frameZeroClipped = false;
    bool claimsOpaque = false;
    std::string kind;
    bool* deleted = nullptr;
    std::vector<Rect> drawRects;
    std::function<void(TestGump*)> onUpdate, onLButtonDown, onDraw;
    std::function<void()> onDelete;
};

// Fixed metrics for the tooltip: every unit a cell of 10 x 18, drawn as a solid block of colour so
// that the text's place shows in the picture.
class BlockText : public TooltipText {
public:
    static constexpr int kCell = 10;
    int getFont() override { return font; }
    void setFont(int f) override { font = f; }
    int wordWidth(const char16_t* t) override
    {
        int w = 0;
        for (; *t && *t != u' '; ++t) w += kCell;
        return w;
    }
    void measure(const char16_t* t, int wrap, int& width, int& height) override
    {
        measured.push_back(wrap);
        // Words of cells, broken before a word that would pass the wrap width.
        width = 0;
        height = 18;
        int line = 0;
        while (*t) {
            int word = wordWidth(t);
            int need = line == 0 ? word : line + kCell + word;
            if (line > 0 && need > wrap) {
                height += 18;
                line = word;
            } else {
                line = need;
            }
            width = std::max(width, line);
            while (*t && *t != u' ') ++t;
            while (*t == u' ') ++t;
        }
    }
    void pushStyle(int f, uint32_t style) override
    {
        savedFont = font;
        font = f;
        pushedStyle = static_cast<int>(style);
    }
    void popStyle() override { font = savedFont; }
    void drawWrapped(uint16_t* target, int, int targetWidth, int targetHeight, const char16_t*, int px, int py,
                     uint16_t c, const Rect& clip) override
    {
        // One block at the text's start, cut to the clip: enough to find the text in the picture.
        for (int j = py; j < py + 4; ++j)
            for (int i = px; i < px + 4; ++i)
                if (i >= clip.left && i < clip.right && j >= clip.top && j < clip.bottom && i < targetWidth && j < targetHeight)
                    target[j * targetWidth + i] = c;
    }
    void outline(uint16_t* pixels, int w, int h, uint16_t c) override
    {
        outlined = true;
        OutlineText(pixels, w, h, c);
    }
    int font = 0;
    int savedFont = 0;
    int pushedStyle = -1;
    bool outlined = false;
    std::vector<int> measured;
};

class GumpTest : public gfxtest::GfxDataTest {
public:
    platform::ManualClock clock{1'000'000};
    int32_t ring = 0;
    int mouseX = 0, mouseY = 0;
    std::vector<CGump*> captureReleased;
    int worldPasses = 0;

    void SetUp() override
    {
        platform::InitOptions opts;
        opts.backend = platform::BackendKind::Headless;
        ASSERT_TRUE(platform::init(opts, nullptr));
        platform::setClock(&clock);
        windowHooks() = WindowHooks{};
        gumpLinks() = GumpLinks{};
        windowHooks().ringScrollOffset = [this] { return ring; };
        windowHooks().createGumpDC = CGumpManager::CreateGumpDC;
        GumpLinks& l = gumpLinks();
        l.mousePosition = [this](int& x, int& y) {
            x = mouseX;
            y = mouseY;
        };
        l.releaseCaptureIf = [this](CGump* g) { captureReleased.push_back(g); };
        l.drawDirtyRects = [this] { ++worldPasses; };
        config().AllowWindowResize = false;
        config().UseToolTips = false;
    }

    void TearDown() override
    {
        // What is left dies after the test's own variables: it must not report to them.
        forgetTestActions(CGumpManager::head());
        CGumpManager::shutdown();
        deleteAllConnections();
        setTooltipText(nullptr);
        gumpLinks() = GumpLinks{};
        windowHooks() = WindowHooks{};
        platform::setClock(nullptr);
        platform::shutdown();
        gfxtest::GfxDataTest::TearDown();
    }

    static void forgetTestActions(CGump* first)
    {
        for (CGump* g = first; g; g = g->next) {
            if (g->debugName && std::string(g->debugName) == "test gump") {
                auto* t = static_cast<TestGump*>(g);
                t->deleted = nullptr;
                t->onDelete = nullptr;
            }
            forgetTestActions(g->firstChild);
        }
    }

    // Data files, the manager, the window and a screen of w x h.
    void startGumps(int w = 64, int h = 48)
    {
        start();
        CGumpManager::startup();
        ASSERT_TRUE(CreateMainWindow());
        pump();
        setScreen(w, h);
    }

    void setScreen(int w, int h)
    {
        screenSurfaces().width = w;
        screenSurfaces().height = h;
        CGumpManager::CreateGumpDC();
        ASSERT_TRUE(screenSurfaces().backBuffer);
    }

    void pump()
    {
        platform::Event e;
        while (platform::pollEvent(e))
            if (e.kind != platform::EventKind::Quit) MainWindowProc(e);
    }

    static int W() { return screenSurfaces().backBufferWidth; }
    static int H() { return screenSurfaces().backBufferHeight; }
    // The ring index of screen pixel (x, y).
    int64_t ringIndex(int x, int y) const
    {
        int64_t n = static_cast<int64_t>(W()) * H();
        return ((static_cast<int64_t>(y) * W() + x + CGumpManager::ScreenRingStart()) % n + n) % n;
    }
    uint16_t& screenPixel(int x, int y) const { return screenSurfaces().backBuffer[ringIndex(x, y)]; }

    // The test's world pass: it paints the whole buffer, so the windows a pass left there go.
    void paintWorld()
    {
        ForgetKeptWorld();
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x) screenPixel(x, y) = worldPixel(x, y);
    }
    // The back buffer as PutWorldBack would leave it, without changing it: the kept areas' saved
    // pixels over it, the latest first.
    static std::vector<uint16_t> worldBehindWindows()
    {
        ScreenSurfaces& s = screenSurfaces();
        const int64_t n = static_cast<int64_t>(W()) * H();
        std::vector<uint16_t> world(s.backBuffer, s.backBuffer + n);
        for (auto it = s.keptWorld.rbegin(); it != s.keptWorld.rend(); ++it)
            for (int row = 0; row < it->height; ++row) {
                const int64_t at = it->index + static_cast<int64_t>(row) * it->bufferWidth;
                std::copy_n(s.saveBuffer.data() + at, it->width, world.data() + at);
            }
        return world;
    }
    // The world's pixel at screen (x, y): the oldest kept area holding it has it in the save buffer,
    // or else the back buffer shows it.
    uint16_t worldAt(int x, int y) const
    {
        ScreenSurfaces& s = screenSurfaces();
        const int64_t i = ringIndex(x, y);
        for (const KeptWorldArea& a : s.keptWorld) {
            if (i < a.index || a.bufferWidth <= 0) continue;
            const int64_t row = (i - a.index) / a.bufferWidth, column = (i - a.index) % a.bufferWidth;
            if (row < a.height && column < a.width) return s.saveBuffer[static_cast<size_t>(i)];
        }
        return s.backBuffer[i];
    }
    // The back buffer holds the world and the windows of the last pass, whose world is kept in the
    // save buffer: put back, it is the world and nothing else.
    ::testing::AssertionResult worldIntact() const
    {
        const std::vector<uint16_t> world = worldBehindWindows();
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x)
                if (world[static_cast<size_t>(ringIndex(x, y))] != worldPixel(x, y))
                    return ::testing::AssertionFailure() << "back buffer differs from the world at " << x << "," << y;
        return ::testing::AssertionSuccess();
    }

    // What the screen should show: the world with the test gumps' opaque pixels over it, bottom-up.
    std::vector<uint16_t> expectedScreen() const
    {
        std::vector<uint16_t> want(static_cast<size_t>(W()) * H());
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x) want[static_cast<size_t>(y) * W() + x] = worldPixel(x, y);
        for (CGump* g = CGumpManager::tail(); g; g = g->prev) paintInto(want, g);
        return want;
    }
    static void paintInto(std::vector<uint16_t>& want, CGump* g)
    {
        if (!g->debugName || std::string(g->debugName) != "test gump" || !g->visible) return;
        auto* t = static_cast<TestGump*>(g);
        Rect r = t->screenRect();
        for (int j = 0; j < t->height; ++j)
            for (int i = 0; i < t->width; ++i) {
                int sx = r.left + i, sy = r.top + j;
                uint16_t p = t->colour(i, j);
                if (sx < 0 || sy < 0 || sx >= W() || sy >= H() || (p == 0 && t->colorKey)) continue;
                want[static_cast<size_t>(sy) * W() + sx] = p;
            }
        for (CGump* c = t->lastChild; c; c = c->prev) paintInto(want, c);
    }

    // The last presented frame equals `want` (pixel for pixel).
    static ::testing::AssertionResult frameIs(const std::vector<uint16_t>& want)
    {
        std::optional<platform::Frame> f = platform::lastPresentedFrame();
        if (!f) return ::testing::AssertionFailure() << "nothing was presented";
        if (f->width != W() || f->height != H()) return ::testing::AssertionFailure() << "frame of another size";
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x)
                if (f->pixel(x, y) != want[static_cast<size_t>(y) * W() + x])
                    return ::testing::AssertionFailure()
                           << "frame pixel " << x << "," << y << " is " << f->pixel(x, y) << ", want "
                           << want[static_cast<size_t>(y) * W() + x];
        return ::testing::AssertionSuccess();
    }

    void drawAll() { CGumpManager::DrawAllGumps(Rect{0, 0, W(), H()}, true); }

    // Top-level gumps from the head down, by their positions in `all`.
    static std::vector<CGump*> topLevel()
    {
        std::vector<CGump*> v;
        for (CGump* g = CGumpManager::head(); g; g = g->next) v.push_back(g);
        return v;
    }

    template <class... Args>
    static TestGump* add(Args&&... args)
    {
        auto* g = new TestGump(std::forward<Args>(args)...);
        CGumpManager::AddGump(g);
        return g;
    }
    static TestGump* addChild(CGump* parent, int x, int y, int w, int h, uint16_t colour)
    {
        return addChild(parent, x, y, w, h, [colour](int, int) { return colour; });
    }
    static TestGump* addChild(CGump* parent, int x, int y, int w, int h, TestGump::Pattern pattern)
    {
        auto* g = new TestGump(x, y, w, h, std::move(pattern));
        CGumpManager::AddGump(g, parent);
        return g;
    }
};

}  // namespace gumptest
