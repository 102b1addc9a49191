// The drawing pass of the gump manager: save-under, drawing, tooltips and the present, over the
// back buffer that the world view scrolls as a ring. The windows stay in the back buffer until
// something needs the bare world (window/surfaces.h: PutWorldBack).
#include "base/frame_load.h"
#include "base/report.h"
#include "config/config.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "gump/core/gump_manager_state.h"
#include "gump/core/tooltip_gump.h"
#include "language/language.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "window/mainwindow.h"
#include "window/surfaces.h"
#include "window/window_hooks.h"

#include <algorithm>
#include <cstring>

using gumpmanager::state;
using gumpmanager::takeChecked;

namespace {

constexpr int kTooltipSideX = 320;  // right of this the tooltip goes left of the mouse
constexpr int kTooltipSideY = 240;  // below this it goes above the mouse
constexpr int kWideCursor = 250;    // a cursor wider than this does not push the tooltip aside

struct TooltipRange {
    const char* section;
    int32_t first;
};
// Tried in this order; a number beyond its section's length falls through to the next row.
constexpr TooltipRange kTooltipRanges[] = {
    {"gt_5400", 5400}, {"gt_5000", 5000}, {"gt_4000", 4000}, {"gt_2400", 2400}, {"gt_2310", 2310},
    {"gt_2000", 2000}, {"gt_1010", 1010}, {"gt_0000", 0},    {"tooltips", 100000},
};
static_assert(std::size(kTooltipRanges) == std::size(gumpmanager::State{}.tooltipSections));

// Creates this pass's tooltip for the gump under the mouse once it has rested there long enough.
void showTooltip(int screenWidth, int screenHeight)
{
    gumpmanager::State& s = state();
    int mx = 0, my = 0, cw = 0, ch = 0;
    CGumpManager::MousePosition(mx, my);
    if (gumpLinks().cursorSize) gumpLinks().cursorSize(cw, ch);
    CGump* g = CGumpManager::GetGumpAt(mx, my, nullptr, false);
    if (!g) return;
    if (g->debugName && std::strcmp(g->debugName, "tutorial gump") == 0) return;  // tutorial pages never show one
    int32_t number = g->GetTooltipNumber(mx, my);
    uint32_t now = platform::clock().ticks();
    if (g != s.tooltipTarget) {
        s.tooltipTarget = g;
        s.tooltipTick = now;
        return;
    }
    uint32_t delay = static_cast<uint32_t>(std::max(config().ToolTipPreDelay, 0));
    if (number == -1 || now - s.tooltipTick <= delay) return;
    const UnicodeString* text = CGumpManager::GetTooltipText(number);
    if (!text || text->length() == 0) return;

    auto* tip = new ToolTipGump(0, 0, text->text());
    s.tooltip = tip;
    int x = mx > kTooltipSideX ? mx - tip->width : (cw > kWideCursor ? mx : mx + cw);
    int y = my > kTooltipSideY ? my - tip->height : my;
    if (x < screenWidth && y < screenHeight) {
        tip->x = x;
        tip->y = y;
    } else {
        delete tip;  // it would start off the screen
    }
}

// A saved area is cut by the areas saved before it in its pass into at most this many pieces; an
// area that would need more is saved whole (its overlap saved twice, as it always was).
constexpr int kMaxSavePieces = 16;
constexpr size_t kOverlapWindow = 16;

using gumpmanager::Cover;

// pieces[0, count) less `cut`, in place; the new count. When the result would not fit, the pieces
// are left as they were.
int subtractFrom(Rect* pieces, int count, const Rect& cut)
{
    const int n = SubtractRect(pieces, count, cut, kMaxSavePieces);
    return n < 0 ? count : n;
}

// The pieces of rect that a window is drawn in when the windows above it hide some of it: rect less
// the opaque areas above that meet the window's own rectangle (the others are left alone, so that
// the window is not drawn in needless pieces). Every gump draws only inside the rectangle it is
// given, as the ring's pieces rely on too, and only pixels that a window above overwrites whatever
// lies beneath are left out, so the frame is the same. The count; 0 when all of it is hidden.
int shownPieces(const CGump& g, const Rect& rect, const Cover* above, size_t count, Rect* pieces)
{
    pieces[0] = rect;
    int n = 1;
    const Rect own = g.screenRect();
    for (size_t i = 0; i < count && n > 0; ++i) {
        const Rect& c = above[i].area;
        if (!c.empty() && RectsIntersect(c, own)) n = subtractFrom(pieces, n, c);
    }
    return n;
}

// The screen area that window g paints whole, whatever lies under it: its claimed opaque area
// placed on the screen; empty for a window that is not shown.
Rect opaqueOnScreen(CGump& g)
{
    if (!g.visible) return Rect{};
    const Rect o = g.OpaqueArea();
    if (o.empty()) return Rect{};
    const Rect at = g.screenRect();
    return Rect{at.left + o.left, at.top + o.top, at.left + o.right, at.top + o.bottom};
}

// The pass's windows stay in the back buffer after the present: their saved world is handed to the
// surfaces' kept areas, which whatever needs the bare world puts back first (the next pass, the
// world pass, a scroll of the ring). A frame that repaints the world under the windows then never
// copies it back.
void keepSavedAreas()
{
    gumpmanager::State& s = state();
    std::vector<KeptWorldArea>& kept = screenSurfaces().keptWorld;
    for (const gumpmanager::SaveRecord& r : s.saves)
        kept.push_back(KeptWorldArea{r.index, r.width, r.height, r.bufferWidth, r.bufferPixels});
    s.saves.clear();
}

void flush(const Rect& rect)
{
    CGumpManager::PresentRect(rect);
    keepSavedAreas();
}

}  // namespace

void CGumpManager::MousePosition(int& x, int& y)
{
    if (gumpLinks().mousePosition) {
        gumpLinks().mousePosition(x, y);
    } else if (windowHooks().getMousePos) {
        windowHooks().getMousePos(x, y);
    } else {
        platform::Point p = platform::cursorPosition();
        x = p.x;
        y = p.y;
    }
}

void CGumpManager::GameViewOffset(int& x, int& y)
{
    if (gumpLinks().gameViewOffset) {
        gumpLinks().gameViewOffset(x, y);
        return;
    }
    x = mainWindowState().viewOffsetX;
    y = mainWindowState().viewOffsetY;
}

int64_t CGumpManager::ScreenRingStart()
{
    // The same start the frame is presented from: the ring index of the game view's top-left pixel
    // less the window's view offset.
    ScreenSurfaces& surfaces = screenSurfaces();
    int64_t width = surfaces.backBufferWidth;
    int64_t pixels = width * surfaces.backBufferHeight;
    if (!surfaces.backBuffer || pixels <= 0) return 0;
    int64_t ring = windowHooks().ringScrollOffset ? windowHooks().ringScrollOffset() : 0;
    const MainWindowState& window = mainWindowState();
    int64_t r = (ring - (window.viewOffsetY * width + window.viewOffsetX)) % pixels;
    return r < 0 ? r + pixels : r;
}

GumpDrawTarget CGumpManager::drawTarget()
{
    gumpmanager::State& s = state();
    if (s.inPass) return s.target;
    ScreenSurfaces& surfaces = screenSurfaces();
    return GumpDrawTarget{surfaces.backBuffer, surfaces.saveBuffer.data(), surfaces.backBufferWidth,
                          surfaces.backBufferHeight, 0};
}

int CGumpManager::saveUnderCount() { return static_cast<int>(state().saves.size()); }

void CGumpManager::SaveArea(const Rect& rect)
{
    gumpmanager::State& s = state();
    ScreenSurfaces& surfaces = screenSurfaces();
    if (rect.empty() || !surfaces.backBuffer) return;
    GumpDrawTarget t = drawTarget();
    int64_t pixels = static_cast<int64_t>(surfaces.backBufferWidth) * surfaces.backBufferHeight;
    int w = rect.width(), h = rect.height();
    // The same pixels in the buffers themselves: the first and last must lie inside them (the rows in
    // between lie between those two).
    int64_t first = t.baseOffset + static_cast<int64_t>(rect.top) * t.width + rect.left;
    int64_t last = first + static_cast<int64_t>(h - 1) * t.width + w - 1;
    if (first < 0 || last >= pixels || static_cast<int64_t>(surfaces.saveBuffer.size()) < pixels) {
        ZQReport::error("CGumpManager::SaveArea: {%d, %d, %d, %d} lies outside the back buffer; not saved.\n",
                        rect.left, rect.top, rect.right, rect.bottom);
        return;
    }
    // Every save of a pass comes before its drawing, so a part that an earlier save of the same pass
    // holds already is the same world in the same place of the save buffer: only the rest is copied
    // and recorded (against the pass's last records, which are the windows overlapping most).
    Rect pieces[kMaxSavePieces];
    int count = 1;
    pieces[0] = rect;
    if (s.inPass) {
        const size_t from = std::max(s.passFirstSave, s.saves.size() > kOverlapWindow ? s.saves.size() - kOverlapWindow : 0);
        for (size_t i = from; i < s.saves.size() && count > 0; ++i) {
            const gumpmanager::SaveRecord& r = s.saves[i];
            if (r.bufferWidth != t.width || r.bufferPixels != pixels) continue;
            count = subtractFrom(pieces, count, r.area);
        }
    }
    for (int k = 0; k < count; ++k) {
        const Rect& p = pieces[k];
        const int pw = p.width(), ph = p.height();
        const int64_t at0 = t.baseOffset + static_cast<int64_t>(p.top) * t.width + p.left;
        for (int row = 0; row < ph; ++row) {
            int64_t at = at0 + static_cast<int64_t>(row) * t.width;
            std::memcpy(surfaces.saveBuffer.data() + at, surfaces.backBuffer + at, static_cast<size_t>(pw) * sizeof(uint16_t));
        }
        // The record grows as it must: an area left unrecorded would keep gump pixels in the world.
        s.saves.push_back(gumpmanager::SaveRecord{at0, pw, ph, t.width, pixels, p});
    }
}

void CGumpManager::OpaqueCovers(std::vector<Rect>& out)
{
    out.clear();
    for (CGump* g = state().tail; g && ZQ_VALIDATE(g); g = g->prev) {
        const Rect r = opaqueOnScreen(*g);
        if (!r.empty()) out.push_back(r);
    }
}

void CGumpManager::DrawAllGumps(const Rect& area, bool flushPass)
{
    gumpmanager::State& s = state();
    ScreenSurfaces& surfaces = screenSurfaces();
    // The windows are drawn over the bare world: last frame's, wherever the world pass left them.
    PutWorldBack();
    // The world pass leaves out what opaque windows hide; a window that moved, closed or changed
    // since then uncovers some of it, which is drawn now (the outermost pass only).
    if (!s.inPass && gumpLinks().showUncoveredWorld) gumpLinks().showUncoveredWorld();
    const int width = surfaces.backBufferWidth;
    const int height = surfaces.backBufferHeight;
    Rect rect = area;
    if (surfaces.backBuffer) {
        rect.left = std::max(rect.left, 0);
        rect.top = std::max(rect.top, 0);
        rect.right = std::min(rect.right, width);
        rect.bottom = std::min(rect.bottom, height);
    }
    if (rect.empty() || !surfaces.backBuffer) {
        if (flushPass) flush(rect);
        return;
    }
    const int64_t pixels = static_cast<int64_t>(width) * height;
    if (static_cast<int64_t>(surfaces.saveBuffer.size()) < pixels) surfaces.saveBuffer.assign(static_cast<size_t>(pixels), 0);

    // The ring: screen pixel L lives at (L + R) mod N, so screen index W = N - R is stored at ring
    // index 0. A rectangle across W is drawn in pieces that each lie on one side of it.
    const int64_t ringStart = ScreenRingStart();
    const int64_t wrap = pixels - ringStart;
    const int64_t startIndex = static_cast<int64_t>(rect.top) * width + rect.left;
    const int64_t endIndex = static_cast<int64_t>(rect.bottom - 1) * width + rect.right - 1;
    if (startIndex < wrap && wrap <= endIndex) {
        const int wx = static_cast<int>(wrap % width);
        const int wy = static_cast<int>(wrap / width);
        Rect pieces[4];
        int count = 0;
        if (wx <= rect.left) {
            pieces[count++] = Rect{rect.left, rect.top, rect.right, wy};
            pieces[count++] = Rect{rect.left, wy, rect.right, rect.bottom};
        } else if (wx >= rect.right) {
            pieces[count++] = Rect{rect.left, rect.top, rect.right, wy + 1};
            pieces[count++] = Rect{rect.left, wy + 1, rect.right, rect.bottom};
        } else {
            pieces[count++] = Rect{rect.left, rect.top, wx, wy + 1};
            pieces[count++] = Rect{wx, rect.top, rect.right, wy};
            pieces[count++] = Rect{wx, wy, rect.right, rect.bottom};
            pieces[count++] = Rect{rect.left, wy + 1, wx, rect.bottom};
        }
        for (int i = 0; i < count; ++i) DrawAllGumps(pieces[i], i == count - 1 && flushPass);
        return;
    }

    // One side of the wrap: every gump routine addresses pixel (x, y) as base + y * width + x.
    const int64_t offset = startIndex >= wrap ? ringStart - pixels : ringStart;
    s.target = GumpDrawTarget{surfaces.backBuffer + offset, surfaces.saveBuffer.data() + offset, width, height, offset};
    s.inPass = true;
    s.passFirstSave = s.saves.size();

    if (config().UseToolTips) showTooltip(width, height);

    {
        GumpCursor walk(s.tail, GumpCursor::Direction::Up);
        while (CGump* g = takeChecked(walk, "CGumpManager::DrawAllGumps: either pointer 'pGump' is not valid, or the "
                                            "data it points to is not valid. breaking out of pre-draw loop.\n"))
            g->SaveUnder(rect);
    }
    {
        // What each window hides of the windows below it, bottom-up, for this piece of the screen.
        std::vector<Cover>& covers = s.covers;
        covers.clear();
        // A gump that fails its check ends the list (the walk below reports it and stops there).
        for (CGump* g = s.tail; g && ZQ_VALIDATE(g); g = g->prev) {
            Rect hidden{};
            const Rect screen = opaqueOnScreen(*g);
            if (!screen.empty() && RectsIntersect(screen, rect)) CGump::IntersectRects(screen, rect, hidden);
            covers.push_back(Cover{g, hidden});
        }
        size_t next = 0;  // the walk's place in `covers`, while the list stays as it was
        GumpCursor walk(s.tail, GumpCursor::Direction::Up);
        while (CGump* g = takeChecked(walk, "CGumpManager::DrawAllGumps: either pointer 'pGump' is not valid, or the "
                                            "data it points to is not valid. breaking out of draw loop.\n")) {
            if (next < covers.size() && covers[next].gump == g) {
                ++next;
                ++frameLoad().gumpsDrawn;
                if (!g->visible || next == covers.size()) {
                    g->Draw(rect);
                    continue;
                }
                Rect pieces[kMaxSavePieces];
                const int n = shownPieces(*g, rect, covers.data() + next, covers.size() - next, pieces);
                // A window hidden whole still runs its drawing, with nothing to draw into.
                if (n == 0) g->Draw(Rect{rect.left, rect.top, rect.left, rect.top});
                for (int i = 0; i < n; ++i) g->Draw(pieces[i]);
            } else {
                next = covers.size();  // the list changed under the walk: every window is drawn whole
                ++frameLoad().gumpsDrawn;
                g->Draw(rect);
            }
        }
    }

    delete s.tooltip;  // a tooltip lives for one pass (its destructor clears the pointer)
    s.inPass = false;
    s.target = GumpDrawTarget{};
    if (flushPass) flush(rect);
}

void CGumpManager::PresentRect(const Rect&)
{
    gumpmanager::State& s = state();
    if (!s.dcCreated) return;
    const GumpLinks& links = gumpLinks();
    if (links.updateAnimations) links.updateAnimations();
    if (links.redrawStatusGump) {
        GumpCursor walk(s.head);
        while (CGump* g = walk.take())
            if (g->IsStatusGump()) links.redrawStatusGump(g);
    }
    PresentFrame();
}

const UnicodeString* CGumpManager::GetTooltipText(int number)
{
    if (number < 0) return nullptr;
    gumpmanager::State& s = state();
    if (!s.tooltipSectionsLoaded) {
        s.tooltipSectionsLoaded = true;
        for (size_t i = 0; i < std::size(kTooltipRanges); ++i) {
            const char* name = kTooltipRanges[i].section;
            s.tooltipSections[i] = LanguageManager::loadSection(name, static_cast<const char*>(nullptr), name);
        }
    }
    for (size_t i = 0; i < std::size(kTooltipRanges); ++i) {
        const LanguageSection* section = s.tooltipSections[i];
        int32_t index = number - kTooltipRanges[i].first;
        if (index < 0 || !section || !section->loaded() || index >= section->getCount()) continue;
        return section->getStr(index);
    }
    return nullptr;
}
