/*
 * Paints a spellbook's contents as numbered pages into the window's own picture, and turns clicks
 * and drags on it into page turns, casts and desktop icons. Pages 1 to 8 list one circle each, and
 * from page 9 on each page shows one spell in content order; m_pair is the odd number of the left
 * page in view. RedrawPages() recounts the spells and repaints, so it has to follow a change of
 * pair, contents or last spell. The hit tests work from the same positions and the same spell list
 * as the drawing. A cast from the book or from an icon records LastSpell(), which places the
 * bookmark.
 */
#include "ingame/spellbook_gump.h"

#include "appstate/app.h"
#include "base/report.h"
#include "gfx/font_manager.h"
#include "gfx/graphic_manager.h"
#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gump/controls/button_gump.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_bounds.h"
#include "gump/core/gump_manager.h"
#include "gump/core/mouse.h"
#include "gump/desktop/macros.h"
#include "ingame/spell_table.h"
#include "ingame/strip_window.h"
#include "world/model/objects.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The tags given when a table or picture is allocated are given again to FreeFrameTable() in the
// destructors, so both places must use the same constants.
constexpr const char* kTableTag = "spellbook framedata";
constexpr const char* kFrameTag = "spellbook frame pBMP";
constexpr const char* kMinimizedTag = "spellbook frame2";
constexpr const char* kIconTableTag = "spellicon framedata";
constexpr const char* kIconFrameTag = "spellicon frame0 pBMP";
constexpr int kTitleFont = 6, kListFont = 9, kInitialsFont = 8;
constexpr int kListHue = 648;
constexpr int kLeftPageRight = 182, kRightPageRight = 348, kIndexTop = 10, kIndexBottom = 194;
// Left edges of the eight circle buttons, four on each page; the wider step from 164 to 227
// crosses the middle of the book.
constexpr int kCircleButtonX[kSpellCircles] = {58, 93, 130, 164, 227, 260, 297, 332};
constexpr int kMinimizeLeft = 3, kMinimizeTop = 100, kMinimizeRight = 21, kMinimizeBottom = 118;
constexpr int32_t kDividerArt = 2101;
constexpr int32_t kLeftMarkTop = 2221, kRightMarkTop = 2222, kLeftMark = 2223, kRightMark = 2224;

void clearPicture(GumpBitmap* p)
{
    if (p) std::memset(p->pixels(), 0, static_cast<size_t>(p->width) * static_cast<size_t>(p->height) * sizeof(uint16_t));
}

// At least 1 even when the font reports no height, because indexHit() divides by it.
int lineHeightOf(int font)
{
    int h = 0, b = 0;
    FontManager::LineMetrics(font, h, b);
    return std::max(h, 1);
}

int baselineOf(int font)
{
    int h = 0, b = 0;
    FontManager::LineMetrics(font, h, b);
    return b;
}

// Does nothing without a picture, so the drawing code need not check whether the frame was
// allocated.
void art(GumpBitmap* p, int32_t id, int ax, int ay)
{
    if (p) GumpArtDraw(CopySpan, id, ax, ay, p->pixels(), p->width, p->height);
}

}  // namespace

int& LastSpell() { return macroState().lastSpell; }

// ---- the spellbook

CSpellbookGump::CSpellbookGump(int px, int py, CContainerObj* c)
{
    debugName = kDebugName;
    m_art = kArt;
    int w = 0, h = 0;
    GumpArtGetSize(kArt, &w, &h);
    width = pitch = w;
    height = h + 20;
    GumpArtGetSize(kMinimizedArt, &minimizedWidth, &minimizedHeight);
    // The link runs both ways: the window keeps its owner and the container keeps its window. The
    // destructor and Forget() undo the container's side.
    if (c) {
        owner = c;
        m_serial = c->serial;
        c->contentsGump = this;
    }
    // Only px is tested for -1; py is then replaced as well, whatever it was.
    if (px == -1) {
        px = GraphicManager::getGameplayWindowPixelWidth() / 2 - width / 2;
        py = GraphicManager::getGameplayWindowPixelHeight() / 2 - height / 2;
    }
    x = normalX = minimizedX = px;
    y = normalY = minimizedY = py;
    m_pair = 1;
    // Fills m_spells, which the search for the last spell below depends on.
    countSpells();
    const int last = LastSpell();
    // The book opens at the index pair that lists the last spell's circle.
    if (last >= 0 && std::find(m_spells.begin(), m_spells.end(), last) != m_spells.end()) {
        // Spell 20 is in circle index 2, which gives pair 3, the pages of circle indexes 2 and 3.
        // Spell 31 has circle index 3 and gives 3 - 1 + 1, the same pair.
        const int circle = last / 8;
        m_pair = circle - circle % 2 + 1;
    }
    // Frame 0 is the open book and frame 1 the minimized one. The minimized picture is painted
    // once here, while the open one is repainted by RedrawPages(), which therefore has to come
    // after this block.
    MakeFrameTable(this, 2, kTableTag);
    if (frames) {
        frames[0].picture = NewFramePicture(width, height, kFrameTag);
        frames[1].picture = NewFramePicture(minimizedWidth, minimizedHeight, kMinimizedTag);
        clearPicture(frames[0].picture);
        clearPicture(frames[1].picture);
        art(frames[1].picture, kMinimizedArt, 0, 0);
    }
    auto* minimize = new CButtonGump(kMinimizeLeft, kMinimizeTop, kMinimizeRight, kMinimizeBottom, this,
                                     CButtonGump::kPush, 0, [](CGump* g) { if (g) g->Minimize(); }, 0);
    CGumpManager::AddGump(minimize, this);
    RedrawPages();
    playPageSound();
}

const GumpBound& CSpellbookGump::bound()
{
    static const GumpBound b{[](const CGump& g) { return g.IsSpellbookGump(); }, kMostOpen,
                             "HandleOpenContainer: spellbooks"};
    return b;
}

CSpellbookGump::~CSpellbookGump()
{
    MouseManager::ReleaseCaptureIf(this);
    // The container may point to another window by now, so its link is cleared only when it still
    // names this one.
    if (CContainerObj* c = book(); c && c->contentsGump == this) c->contentsGump = nullptr;
    FreeFrameTable(this, {kFrameTag, kMinimizedTag}, kTableTag);
    playPageSound();
}

// Checks that the owner is dynamic and then that it is a container before each downcast, so
// callers get either a usable container or null.
CContainerObj* CSpellbookGump::book() const
{
    return owner && owner->IsDynamic() && static_cast<CDrawItem*>(owner)->IsContainer() ? static_cast<CContainerObj*>(owner)
                                                                                         : nullptr;
}

// Drops the owner pointer so that nothing later follows it to an object that is gone. m_serial
// stays, and Cast() still sends it.
void CSpellbookGump::Forget()
{
    if (CContainerObj* c = book(); c && c->contentsGump == this) c->contentsGump = nullptr;
    owner = nullptr;
    m_spells.clear();
}

// Rebuilds the list from the container's linked contents. Amounts 1-64 become indexes 0-63, and
// two items with the same amount make two entries. The page count is the 8 index pages plus one
// page per entry.
void CSpellbookGump::countSpells()
{
    m_spells.clear();
    const CContainerObj* c = book();
    if (!c) return;
    int guard = 0;
    // The guard ends the walk after 65536 items, so a list linked into a ring cannot hang the
    // client.
    for (const CObj* o = c->contents; o && guard < 0x10000; o = o->worldLinks.next, ++guard) {
        const auto* d = static_cast<const CDynamicObj*>(o);
        if (d->amount >= 1 && d->amount <= kSpellCount) m_spells.push_back(d->amount - 1);
    }
    m_pageCount = kIndexPages + static_cast<int>(m_spells.size());
}

void CSpellbookGump::ShowPair(int pair)
{
    // Odd and within the pages a full book has; not held to the spells counted now, which may not
    // have come yet (a pair past them shows empty pages until they do).
    pair = std::clamp(pair, 1, kIndexPages + kSpellCount - 1);
    if (pair % 2 == 0) --pair;
    m_pair = pair;
    RedrawPages();
}

// ---- drawing

void CSpellbookGump::drawBookmark(GumpBitmap* p, bool left, int ribbonY)
{
    if (left) {
        art(p, kLeftMarkTop, 184, 2);
        art(p, kLeftMark, 184, ribbonY);
    } else {
        art(p, kRightMarkTop, 203, 3);
        art(p, kRightMark, 203, ribbonY);
    }
}

// The circle is an index from 0, so page 3 is drawn with circle 2. Lines follow content order
// within the circle, and indexHit() counts them the same way; a sort or filter added here must be
// added there too.
void CSpellbookGump::drawIndexPage(GumpBitmap* p, int circle, int pageX, int pageRight, bool left)
{
    // The right edge of a Rect is exclusive, hence the + 1 that keeps the column pageRight
    // drawable.
    const Rect page{pageX, 0, pageRight + 1, p->height};
    const int b6 = baselineOf(kTitleFont);
    FontManager::Drawstring(left ? 106 : 269, b6 + 10, kTitleFont, 0, "INDEX", p, Rect{0, 0, p->width, p->height});
    FontManager::Drawstring(pageX, b6 + 30, kTitleFont, 0, CircleName(circle), p, page);
    const int lh = lineHeightOf(kListFont), b9 = baselineOf(kListFont);
    int line = 0;
    for (int spell : m_spells) {
        if (spell / 8 != circle) continue;
        const int top = 46 + line * lh;
        const SpellEntry& e = spellTable().spells[static_cast<size_t>(spell)];
        FontManager::DrawStringBufEllips(pageX, top + b9, kListFont, kListHue, e.name.c_str(), p, page);
        if (spell == LastSpell()) drawBookmark(p, left, top + 6);
        ++line;
    }
}

void CSpellbookGump::drawSpellPage(GumpBitmap* p, int spell, int pageX, int pageRight, bool left)
{
    const Rect whole{0, 0, p->width, p->height};
    const SpellEntry& e = spellTable().spells[static_cast<size_t>(spell)];
    const int b6 = baselineOf(kTitleFont), b9 = baselineOf(kListFont);
    // The circle's name centred over the page, clear of the corner on the left, short of x 321 on the right.
    // It is measured in the font it is drawn in: measured in the narrower list font, a long name ran
    // past its place into the right page's corner.
    const char* circle = CircleName(spell / 8);
    int w = 0, h = 0, b = 0;
    FontManager::GetStringExtent(kTitleFont, circle, &w, &h, &b);
    // On the right page the middle is (225 + 348) / 2 = 286. A name 80 wide would start at 246,
    // but it must end by 321, so it starts at 241.
    int cx = (pageX + pageRight) / 2 - w / 2;
    if (left) cx = std::max(cx, kLeftCornerX + GumpArtWidth(kLeftCornerArt));
    else cx = std::min(cx, kRightCornerX - w);
    FontManager::Drawstring(cx, b6 + 10, kTitleFont, 0, circle, p, whole);

    const int32_t icon = kIconArt + spell;
    int iw = 0, ih = 0;
    GumpArtGetSize(icon, &iw, &ih);
    art(p, icon, pageX, kIconY);
    const int nameX = pageX + iw + 6;
    const Rect page{pageX, 0, pageRight + 1, p->height};
    // The name may wrap within the space to the right of the icon, and the height it took moves
    // the initials down. The width is held to at least 1 in case a wide icon leaves no room.
    const int used = FontManager::DrawstringBuf(nameX, 34, kTitleFont, 0, e.name.c_str(), std::max(pageRight - nameX, 1), p,
                                                page, 0, 0, false);
    FontManager::Drawstring(nameX, 34 + used + baselineOf(kInitialsFont), kInitialsFont, kListHue, e.initials.c_str(), p,
                            page);
    const int dividerY = ih + 44, dividerEnd = left ? 183 : 349;
    // Held to at least 1 because it is the step of the loop below, which would never end with a
    // divider of width 0.
    const int dw = std::max(GumpArtWidth(kDividerArt), 1);
    for (int dx = pageX; dx < dividerEnd; dx += dw) art(p, kDividerArt, dx, dividerY);
    FontManager::Drawstring(pageX, b6 + ih + 48, kTitleFont, 0, "Reagents:", p, page);
    // Everything under the icon hangs on its height. With an icon 44 high the divider is at 88,
    // and the reagents start at 108 plus the font's baseline, 14 pixels apart.
    int ry = b9 + ih + 64;
    for (char digit : e.reagents) {
        FontManager::Drawstring(pageX, ry, kListFont, kListHue, ReagentName(digit), p, page);
        ry += 14;
    }
    if (spell == LastSpell()) drawBookmark(p, left, kIconY);
}

// Recounts first, so items that came or went since the last drawing are taken in. Then it paints
// in layers: the book, the corners and circle buttons over it, and the page contents last.
void CSpellbookGump::RedrawPages()
{
    countSpells();
    GumpBitmap* p = picture();
    if (!p) return;
    clearPicture(p);
    art(p, kArt, 0, 0);
    if (m_pair > 1) art(p, kLeftCornerArt, kLeftCornerX, kCornerY);
    // The right page is m_pair + 1, so the corner shows only when a page lies beyond it. With 3
    // spells there are 11 pages: pair 9 has the corner because 10 < 11, pair 11 does not.
    if (m_pair + 1 < m_pageCount) art(p, kRightCornerArt, kRightCornerX, kCornerY);
    for (int k = 0; k < kSpellCircles; ++k) art(p, kFirstCircleArt + k, kCircleButtonX[k], kCircleY);
    if (m_pair <= kIndexPages) {
        drawIndexPage(p, m_pair - 1, kLeftPageX, kLeftPageRight, true);
        drawIndexPage(p, m_pair, kRightPageX, kRightPageRight, false);
        return;
    }
    // Page 9 holds the spell at position 0, so pair 11 shows positions 2 and 3. Each side is
    // checked on its own, since an odd number of spells leaves the last right page empty.
    const size_t leftAt = static_cast<size_t>(m_pair - 9);
    if (leftAt < m_spells.size()) drawSpellPage(p, m_spells[leftAt], kLeftPageX, kLeftPageRight, true);
    if (leftAt + 1 < m_spells.size()) drawSpellPage(p, m_spells[leftAt + 1], kRightPageX, kRightPageRight, false);
}

bool CSpellbookGump::IsPointInside(int px, int py) { return CurrentPictureHit(*this, px, py); }

// ---- hits

int CSpellbookGump::indexHit(int px, int py) const
{
    if (m_pair < 1 || m_pair > kIndexPages || py < kIndexTop || py > kIndexBottom) return -1;
    int circle = -1;
    if (px >= kLeftPageX && px <= kLeftPageRight) circle = m_pair - 1;
    else if (px >= kRightPageX && px <= kRightPageRight) circle = m_pair;
    if (circle < 0 || py < 48) return -1;
    const int line = (py - 48) / lineHeightOf(kListFont);
    int n = 0;
    for (size_t i = 0; i < m_spells.size(); ++i) {
        if (m_spells[i] / 8 != circle) continue;
        if (n++ == line) return static_cast<int>(i);
    }
    return -1;
}

// Returns a spell index, unlike indexHit(). For an icon 44 wide at x 62 the last column is 105, or
// 106 when inclusive; double clicks use the inclusive edge and presses the exact one.
int CSpellbookGump::iconHit(int px, int py, bool inclusive) const
{
    if (m_pair <= kIndexPages) return -1;
    const size_t leftAt = static_cast<size_t>(m_pair - 9);
    auto on = [&](size_t at, int ix) {
        if (at >= m_spells.size()) return false;
        int w = 0, h = 0;
        GumpArtGetSize(kIconArt + m_spells[at], &w, &h);
        const int right = ix + w - (inclusive ? 0 : 1), bottom = kIconY + h - (inclusive ? 0 : 1);
        return px >= ix && px <= right && py >= kIconY && py <= bottom;
    };
    if (on(leftAt, kLeftPageX)) return m_spells[leftAt];
    if (on(leftAt + 1, kRightPageX)) return m_spells[leftAt + 1];
    return -1;
}

// ---- turning and casting

void CSpellbookGump::turnTo(int pair)
{
    m_pair = pair;
    RedrawPages();
    playPageSound();
}

void CSpellbookGump::OnClickAt(int px, int py)
{
    if (minimized) return;
    // The circle buttons start at y 175, inside the index area that reaches down to 194, so they
    // are tested before the list lines.
    for (int k = 0; k < kSpellCircles; ++k) {
        int w = 0, h = 0;
        GumpArtGetSize(kFirstCircleArt + k, &w, &h);
        if (py >= kCircleY && py < kCircleY + h && px >= kCircleButtonX[k] && px < kCircleButtonX[k] + w) {
            const int circle = k + 1;
            // Pages come in pairs, so the buttons for circles 3 and 4 both open pair 3. This jump
            // makes no page sound, unlike turnTo().
            m_pair = circle % 2 == 1 ? circle : circle - 1;
            RedrawPages();
            return;
        }
    }
    if (pointOnArt(kLeftCornerArt, kLeftCornerX, kCornerY, px, py)) {
        PrevPage();
        return;
    }
    if (pointOnArt(kRightCornerArt, kRightCornerX, kCornerY, px, py)) {
        NextPage();
        return;
    }
    const int at = indexHit(px, py);
    if (at >= 0) {
        // Position 5 is page 14, which is the right page of pair 13.
        m_pair = 9 + at;
        if (m_pair % 2 == 0) --m_pair;
        RedrawPages();
    }
}

void CSpellbookGump::OnDoubleClickAt(int px, int py)
{
    if (minimized) {
        Restore();
        return;
    }
    // Corners count only under the conditions on which RedrawPages() draws them; otherwise the
    // point goes on to the spell tests.
    if (m_pair > 1 && pointOnArt(kLeftCornerArt, kLeftCornerX, kCornerY, px, py)) {
        turnTo(1);
        return;
    }
    if (m_pair + 1 < m_pageCount && pointOnArt(kRightCornerArt, kRightCornerX, kCornerY, px, py)) {
        // The last pair begins at the last odd page: 12 pages give 11, and 11 pages also give 11,
        // with an empty right page.
        turnTo(m_pageCount % 2 == 0 ? m_pageCount - 1 : m_pageCount);
        return;
    }
    // The two tests never compete, as iconHit() finds nothing on index pairs and indexHit()
    // nothing on spell pairs. A list position must still be turned into a spell index.
    int spell = iconHit(px, py, true);
    if (spell < 0) {
        const int at = indexHit(px, py);
        if (at >= 0) spell = m_spells[static_cast<size_t>(at)];
    }
    if (spell >= 0) Cast(spell);
}

// The command text is the spell number from 1 and the book's serial, so index 4 of book 1000 sends
// "5 1000". LastSpell() is set before the redraw so that the bookmark moves to this spell.
void CSpellbookGump::Cast(int index)
{
    if (index < 0 || index >= kSpellCount) return;
    const std::string text = std::to_string(index + 1) + " " + std::to_string(m_serial);
    CApp::SendTextCommand(kCastCommand, text.c_str());
    Minimize();
    LastSpell() = index;
    RedrawPages();
}

// ---- the mouse

void CSpellbookGump::OnLButtonDown(int px, int py)
{
    m_buttonDown = true;
    dragAnchorX = px;
    dragAnchorY = py;
    BringToFront(false);
    m_clicks.press(px, py);
    // Decides what a drag will do: -1 moves the window, a spell index pulls that icon out of the
    // book.
    m_pressedSpell = minimized ? -1 : iconHit(px, py, false);
}

// Hands the drag over to a desktop icon. A spell has one icon at most through this path: an
// existing one is raised and reused. The press is forgotten here before the icon takes the mouse
// capture, so the book does not go on dragging.
void CSpellbookGump::dragSpellOut(int px, int py)
{
    int sx = px, sy = py;
    GumpToScreenCoords(sx, sy);
    CSpellIconGump* icon = CSpellIconGump::Of(m_pressedSpell);
    if (icon) {
        icon->BringToFront(false);
    } else {
        icon = new CSpellIconGump(sx - 20, sy - 20, m_pressedSpell);
        CGumpManager::AddGump(icon);
    }
    m_buttonDown = false;
    m_pressedSpell = -1;
    m_clicks.reset();
    icon->StartFollowingMouse();
}

void CSpellbookGump::OnMouseDrag(int px, int py)
{
    if (!m_buttonDown) return;
    if (m_pressedSpell < 0) {
        MoveBy(px - dragAnchorX, py - dragAnchorY, true);
        return;
    }
    // Until the pointer has moved past the threshold on one axis nothing happens; a press on an
    // icon never moves the book.
    if (std::abs(px - dragAnchorX) > ClickTracker::kDragThreshold || std::abs(py - dragAnchorY) > ClickTracker::kDragThreshold)
        dragSpellOut(px, py);
}

void CSpellbookGump::OnLButtonUp(int px, int py)
{
    m_pressedSpell = -1;
    CBookGump::OnLButtonUp(px, py);
}

// ---- the spell icon

CSpellIconGump::CSpellIconGump(int px, int py, int spellIndex) : m_spell(std::clamp(spellIndex, 0, kSpellCount - 1))
{
    debugName = kDebugName;
    x = normalX = minimizedX = px;
    y = normalY = minimizedY = py;
    const int32_t icon = CSpellbookGump::kIconArt + m_spell;
    int w = 0, h = 0;
    GumpArtGetSize(icon, &w, &h);
    // The width is rounded up to a multiple of 8: an icon 44 wide gets 51 / 8 * 8 = 48. The extra
    // columns stay 0 from the clearing below.
    width = pitch = (w + 7) / 8 * 8;
    height = h;
    MakeFrameTable(this, 1, kIconTableTag);
    if (frames) {
        frames[0].picture = NewFramePicture(width, height, kIconFrameTag);
        clearPicture(frames[0].picture);
        art(frames[0].picture, icon, 0, 0);
    }
}

CSpellIconGump::~CSpellIconGump()
{
    MouseManager::ReleaseCaptureIf(this);
    FreeFrameTable(this, {kIconFrameTag}, kIconTableTag);
}

// The type is asked before the cast because the top-level list mixes all kinds of windows.
CSpellIconGump* CSpellIconGump::Of(int spell)
{
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsSpellIconGump() && static_cast<CSpellIconGump*>(g)->m_spell == spell) return static_cast<CSpellIconGump*>(g);
    return nullptr;
}

// OnMouseDrag() moves the window by the distance from the anchor, so an anchor in the middle
// brings the icon's centre under the pointer. The capture keeps the mouse events coming here
// although the press began in the book.
void CSpellIconGump::StartFollowingMouse()
{
    m_buttonDown = true;
    dragAnchorX = width / 2;
    dragAnchorY = height / 2;
    MouseManager::SetCapture(this);
}

void CSpellIconGump::Draw(const Rect& rect)
{
    if (!visible) return;
    const GumpBitmap* p = framePicture(0);
    if (!p) return;
    Rect s = screenRect();
    Rect r{s.left, s.top, s.left + p->width, s.top + p->height};
    GumpDrawTarget t = CGumpManager::drawTarget();
    if (!t.pixels || !RectsIntersect(r, rect)) return;
    BitmapBlitClipped(CopySpan, p->pixels(), rect, p->width, p->height, r.left, r.top, t.pixels, t.width, t.height);
}

// The whole rectangle takes the mouse, including pixels that the art leaves empty.
bool CSpellIconGump::IsPointInside(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CSpellIconGump::OnLButtonDown(int px, int py)
{
    dragAnchorX = px;
    dragAnchorY = py;
    BringToFront(false);
    m_buttonDown = true;
    m_clicks.press(px, py);
}

void CSpellIconGump::OnMouseDrag(int px, int py)
{
    if (m_buttonDown) MoveBy(px - dragAnchorX, py - dragAnchorY, true);
}

void CSpellIconGump::OnMouseUpdate()
{
    // A press that turned into a drag is remembered until the button is released, so that the
    // release does not cast.
    if (m_clicks.tick() == ClickTracker::Event::DragStart) m_pressHeld = true;
}

void CSpellIconGump::OnLButtonUp(int, int)
{
    m_buttonDown = false;
    // The tracker is told of the release before m_pressHeld is looked at, so it hears of it after
    // a drag too.
    const bool doubleClick = m_clicks.release();
    if (m_pressHeld) {
        m_pressHeld = false;
    } else if (doubleClick) {
        m_clicks.reset();
        // Unlike a cast from the book, this sends only the spell number 1-64 and no book serial.
        CApp::SendTextCommand(CSpellbookGump::kIconCastCommand, std::to_string(m_spell + 1).c_str());
        LastSpell() = m_spell;
    }
    MouseManager::ReleaseCaptureIf(this);
}

void CSpellIconGump::OnRButtonUp(int, int) { CloseOnRButtonUp(); }
