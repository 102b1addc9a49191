/*
 * Lists skills under groups that can be folded, renamed, created and deleted, and lets a skill be
 * dragged from group to group. Everything rests on one line model: Lines() flattens the shared
 * skill tables into rows, and drawing, hit tests, scrolling and dragging index into them. A mouse
 * press starts a click count, and the later mouse events settle whether it was a click, a double
 * click or a drag. A change of the groups is written to the tables, saved, and rendered by
 * RedrawList, which also rebuilds the row buttons; placeThumb then follows the scroll position.
 */
#include "ingame/skill_gump.h"

#include "appstate/app.h"
#include "base/report.h"
#include "base/simplestring.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/gump_background.h"
#include "gfx/spans.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/resize_gump.h"
#include "gump/controls/thumb_gump.h"
#include "gump/controls/toggle_control.h"
#include "gump/core/gump_manager.h"
#include "gump/desktop/desktop.h"
#include "gump/desktop/macros.h"
#include "gump/text/input_control.h"
#include "gump/text/text_manager.h"
#include "ingame/strip_window.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "platform/clock.h"
#include "platform/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

CSkillGump* g_main = nullptr;

constexpr uint16_t kHighlight = MakeColor16(169, 152, 99);

int textWidth(int font, const char* text)
{
    int w = 0, h = 0, b = 0;
    FontManager::GetStringExtent(font, text, &w, &h, &b);
    return w;
}
// Measures a capital and a descender instead of the text to be drawn, so that all rows in one font
// share a baseline.
int fontBaseline(int font)
{
    int w = 0, h = 0, b = 0;
    FontManager::GetStringExtent(font, "Ag", &w, &h, &b);
    return b;
}
int fontHeight(int font)
{
    int w = 0, h = 0, b = 0;
    FontManager::GetStringExtent(font, "Ag", &w, &h, &b);
    return h;
}

// Both corners are inclusive and are cut to the picture: an x1 equal to the width becomes width -
// 1, and a rectangle wholly outside fills nothing.
void fill(GumpBitmap* p, int x0, int y0, int x1, int y1, uint16_t colour)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, static_cast<int>(p->width) - 1);
    y1 = std::min(y1, static_cast<int>(p->height) - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) p->pixels()[static_cast<size_t>(y) * p->width + x] = colour;
}

// Skill values are held in tenths: 1005 prints as 100.5 and 7 as 0.7.
void tenths(char* out, size_t n, int v) { std::snprintf(out, n, "%d.%d", v / 10, v % 10); }

// Button callbacks receive a plain CGump; null or a window of another kind gives null here, so the
// callers need a single test.
CSkillGump* skillGumpOf(CGump* g) { return g && g->IsSkillGump() ? static_cast<CSkillGump*>(g) : nullptr; }

// The group-name field: losing the focus ends the rename.
class GroupNameField : public CInputControlGump {
public:
    using CInputControlGump::CInputControlGump;
    void CommitFocus() override
    {
        // The base class has to finish first, because this object may be gone once
        // EndGroupRename() returns.
        CInputControlGump::CommitFocus();
        if (CSkillGump* s = skillGumpOf(parent)) s->EndGroupRename();  // deletes this field
    }
};

void sendLockChange(int skill, uint8_t lock)
{
    PacketStorage<kSkillChangeLength> m;
    BuildSkillChange(m, static_cast<uint16_t>(skill), lock);
    sendToCurrentConnection(m);
}

}  // namespace

CSkillGump* mainSkillGump() { return g_main; }
void setMainSkillGump(CSkillGump* gump) { g_main = gump; }

// ---- the lock and use buttons -------------------------------------------------------------------

int32_t SkillStateButton::ArtOf(uint8_t lock)
{
    switch (lock) {
    case kLockRaise: return kRaiseArt;
    case kLockLower: return kLowerArt;
    // Values other than raise and lower, out-of-range ones included, show as locked.
    default: return kLockedArt;
    }
}

// Keeps the pointer to the lock table rather than the lock itself, so the table must outlive the
// button. The callback is null because OnLButtonUp is overridden to do the work.
SkillStateButton::SkillStateButton(int s, const uint8_t* locks, bool readOnly)
    : skill(s), m_locks(locks), m_readOnly(readOnly)
{
    InitWithArt(ArtOf(m_locks[skill]), ArtOf(m_locks[skill]), ArtOf(m_locks[skill]), nullptr, s);
}

void SkillStateButton::takeArts() { normalArt = hoverArt = pressedArt = ArtOf(m_locks[skill]); }

void SkillStateButton::Draw(const Rect& rect)
{
    // Reads the table again at each draw, so a lock changed elsewhere shows without making the
    // button anew.
    takeArts();
    CSimpleButton::Draw(rect);
}

void SkillStateButton::OnLButtonUp(int px, int py)
{
    const bool over = pressed && IsPointInside(px, py);
    pressed = 0;
    ReleaseCaptureHandler();
    if (!over || m_readOnly) return;
    // A read-only button has left by now, so the table edited here is the one rebuildLineButtons
    // gave this button to show.
    uint8_t& lock = skillTables().lock[skill];
    // The remainder turns 0 into 1, 1 into 2 and 2 back into 0. A value above kLockLocked stays
    // unchanged but is still sent.
    if (lock <= kLockLocked) lock = static_cast<uint8_t>((lock + 1) % 3);
    takeArts();
    sendLockChange(skill, lock);
}

void UseSkillButton(CGump* window)
{
    if (!window) return;
    // rebuildLineButtons stores the skill number in the use button's value and sets passValue;
    // here it is read back from the window.
    const int skill = window->buttonValue;
    char text[32];
    // Skill 7 is sent as the text "7 0".
    std::snprintf(text, sizeof text, "%d %d", skill, 0);
    CApp::SendTextCommand(0x24, text);
    skillTables().lastSkillUsed = skill;
    macroState().lastSkill = skill;
}

// ---- construction -------------------------------------------------------------------------------

int32_t CSkillGump::stripArt() const { return GumpArtWidth(kOwnArt) > 0 ? kOwnArt : kFallbackArt; }

// stripArt() makes the same test on the same art, so the width chosen here fits the strip that is
// drawn later.
CSkillGump::CSkillGump(int px, int py)
    : CGump(px, py, nullptr, nullptr, 2, GumpArtWidth(kOwnArt) > 0 ? GumpArtWidth(kOwnArt) : kFallbackWidth, kHeight)
{
    debugName = kDebugName;
    ReloadSkillNames();
    SkillTables& t = skillTables();
    for (int i = 0; i < kSkillSlots; ++i) t.widening[i] = (t.flags[i] & kSkillWideHitZone) ? 0 : -1;
    artId = -1;
    // The list ends 70 pixels above the resize art. Resize() repeats this formula, so the two have
    // to change together.
    bottom = height - GumpArtHeight(kResizeArt) - 70;
    frames[0].picture = NewGumpBitmap(pitch, height, "frame pBMP");
    minimizedWidth = GumpArtWidth(kMinimizedArt);
    minimizedHeight = GumpArtHeight(kMinimizedArt);
    if (minimizedWidth > 0 && minimizedHeight > 0) {
        frames[1].picture = NewGumpBitmap(minimizedWidth, minimizedHeight, "frame pBMP");
        if (frames[1].picture)
            GumpArtDraw(CopySpan, kMinimizedArt, 0, 0, frames[1].picture->pixels(), minimizedWidth, minimizedHeight);
    }
    DesktopPlacement placed;
    // The stored placement is taken here but applied only at the end, because Resize() works on
    // the thumb and redraws the list.
    const bool restored = TakeDesktopPlacement(DSK_SKILLS, 0, placed);
    makeControls();
    atHeader = 1;
    position = 0;
    RedrawList();
    placeThumb();
    if (restored) {
        if (placed.minimized) {
            // The place of a minimized window is kept apart from x and y, and is set before
            // Minimize() runs.
            minimizedX = placed.x;
            minimizedY = placed.y;
            Minimize();
        } else {
            x = placed.x;
            y = placed.y;
        }
        // A stored width or height of zero keeps the size built above.
        if (placed.width > 0 && placed.height > 0) Resize(placed.width, placed.height, 0);
    }
}

void CSkillGump::makeControls()
{
    // Each control becomes a child of this window. The thumb and the Show Real box are also kept
    // by pointer, since placeThumb() moves the one and OnChildChanged() compares against the
    // other.
    auto add = [this](CGump* child) {
        CGumpManager::AddGump(child, this);
        return child;
    };
    const int h94 = GumpArtHeight(kResizeArt);
    thumb = static_cast<CThumbGump*>(add(new CThumbGump(width - 50, 72, true, bottom, this, kThumbArt)));
    add(new CButtonGump(137, 0, this, CButtonGump::kPush, 0, [](CGump* w) { if (w) w->Minimize(); }, kMinimizeArt, 0,
                        0));
    add(new CButtonGump(294, 56, this, CButtonGump::kAutoRepeat, 0,
                        [](CGump* w) { if (CSkillGump* s = skillGumpOf(w)) s->ScrollLines(-1); }, kUpArt, 0, 0));
    add(new CButtonGump(294, height - h94 - 66, this, CButtonGump::kAutoRepeat, 0,
                        [](CGump* w) { if (CSkillGump* s = skillGumpOf(w)) s->ScrollLines(1); }, kDownArt, 0, 0));
    add(new CButtonGump(60, height - 56, this, CButtonGump::kPush, 0,
                        [](CGump* w) { if (CSkillGump* s = skillGumpOf(w)) s->NewGroup(); }, kNewGroupArt, 0, 0));
    auto* resize = new CButtonGump(137, height - h94 - 3, this, CButtonGump::kPush, 0, OpenResizeFixedWidth220,
                                   kResizeArt, kResizeHoverArt, 0);
    resize->hoverArt = kResizeHoverArt;
    add(resize);
    showRealBox = static_cast<CToggleControlGump*>(
        add(new CToggleControlGump(200, 32, this, kShowRealOffArt, kShowRealOnArt, 1, kShowRealHue, "Show Real", 0, 0, 0)));
}

CSkillGump::~CSkillGump()
{
    if (renaming) {
        // The rename ends with the window: the typed name is kept and saved, nothing is redrawn.
        if (renameField && renameField->GetText()[0] && renamedGroup >= 0 && renamedGroup < skillTables().groupCount) {
            CopyTerminated(skillTables().groupNames[renamedGroup], kGroupNameBytes, renameField->GetText());
        }
        renaming = 0;
        renameField = nullptr;  // a child: the base destructor deletes it
        SaveSkillGroups();
    }
    selectedGroup = -1;
    // Only the main window may clear the global pointer; destroying another skill window leaves
    // the main one registered.
    if (g_main == this) g_main = nullptr;
}

// ---- values -------------------------------------------------------------------------------------

void CSkillGump::SetSkill(int index, uint16_t value, uint16_t baseValue, uint8_t lockState)
{
    // The index is cut to its low byte, so 256 becomes 0; a result of kSkillSlots or more is
    // dropped.
    const int i = index & 0xFF;
    if (i >= kSkillSlots) return;
    // Only this window's copy changes and nothing is redrawn, so a new value appears in the list
    // with the next RedrawList().
    ownValues[i] = value;
    ownBaseValues[i] = baseValue;
    ownLocks[i] = lockState;
}

void CSkillGump::SetOwnValuesFlag(bool flag) { ownValuesShown = flag ? 1 : 0; }

// The main window shows (and its lock buttons change) the player's tables, which its own values only
// mirror; a window of a list of its own shows its own values, and its lock buttons only show them.
bool CSkillGump::ShowsOwnValues() const { return ownValuesShown && this != g_main; }

uint16_t CSkillGump::shownValue(int s) const
{
    const uint16_t* values = ShowsOwnValues() ? ownValues : skillTables().value;
    const uint16_t* bases = ShowsOwnValues() ? ownBaseValues : skillTables().base;
    // showReal picks the base instead of the value, within whichever pair of tables
    // ShowsOwnValues() chose.
    return showReal ? bases[s] : values[s];
}

uint16_t CSkillGump::shownBase(int s) const { return ShowsOwnValues() ? ownBaseValues[s] : skillTables().base[s]; }

// ---- the line model -----------------------------------------------------------------------------

int CSkillGump::ShownGroup(int s) const
{
    const SkillTables& t = skillTables();
    // During a drag the skill is reported in the group it hovers over, so the rows preview the
    // drop while the group table stays untouched. draggedSkill is a position in the sorted order,
    // not a skill number, hence the lookup. A dropGroup of -2 means no drop group, while -1 is the
    // group of loose skills.
    if (dragging && draggedSkill >= 0 && draggedSkill < t.sortedCount && t.order[draggedSkill] == s && dropGroup != -2)
        return dropGroup;
    return t.group[s];
}

// Loose skills come first, then each header followed, if expanded, by its skills in sorted order.
// A header row carries the group number, a skill row its position in t.order. Two groups of 3 and
// 2 skills with only the second expanded and no loose skill give four rows: header, header, skill,
// skill.
std::vector<CSkillGump::Line> CSkillGump::Lines() const
{
    const SkillTables& t = skillTables();
    std::vector<Line> lines;
    for (int k = 0; k < t.sortedCount; ++k)
        if (ShownGroup(t.order[k]) == -1) lines.push_back({false, k});
    for (int g = 0; g < t.groupCount; ++g) {
        lines.push_back({true, g});
        if (!expanded[g]) continue;
        for (int k = 0; k < t.sortedCount; ++k)
            if (ShownGroup(t.order[k]) == g) lines.push_back({false, k});
    }
    return lines;
}

int CSkillGump::FirstLineIndex() const
{
    const std::vector<Line> lines = Lines();
    // The scroll position is kept as a line, not as a row number, so it stays on the same line
    // when rows above it appear or vanish.
    const Line want{atHeader != 0, position};
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == want) return static_cast<int>(i);
    // The first line is gone (its group folded, moved or deleted): the header of its group, else
    // the first line.
    const SkillTables& t = skillTables();
    // The clamp covers a header that no longer exists: position 5 with five groups left looks for
    // header 4. A loose skill has group -1, which matches no header and ends at the first row.
    int g = atHeader ? std::min(position, t.groupCount - 1)
                     : (position >= 0 && position < t.sortedCount ? ShownGroup(t.order[position]) : 0);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].header && lines[i].index == g) return static_cast<int>(i);
    // An empty list gives 0 as well, so callers have to compare the index with the number of rows.
    return 0;
}

void CSkillGump::setFirstLine(const Line& line)
{
    atHeader = line.header ? 1 : 0;
    position = line.index;
}

void CSkillGump::placeThumb() { SetScrollBarPosition(thumb, FirstLineIndex(), LineCount()); }

void CSkillGump::ScrollLines(int delta)
{
    // The rename field stands at a fixed place and would not move with the rows, so the rename
    // ends before they scroll.
    EndGroupRename();
    const std::vector<Line> lines = Lines();
    const int i = FirstLineIndex() + delta;
    // A step past either end is dropped whole, not shortened: from row 1 a delta of -3 does
    // nothing.
    if (i < 0 || i >= static_cast<int>(lines.size())) return;
    setFirstLine(lines[static_cast<size_t>(i)]);
    RedrawList();
    placeThumb();
}

bool CSkillGump::LineAt(int px, int py, Line& out) const
{
    if (px < left + 2 || px > right - 2 || py < top + 2 || py > bottom - 2) return false;
    // With a row step of 17, py = top + 40 gives 38 / 17 = 2, the third row on screen.
    const int k = (py - top - 2) / kLineStep;
    // The same limit as in RedrawList(): a row left undrawn for lack of room cannot be hit.
    if (top + 2 + kLineStep * k + kLineBottom > bottom - 2) return false;
    const std::vector<Line> lines = Lines();
    const size_t i = static_cast<size_t>(FirstLineIndex() + k);
    if (i >= lines.size()) return false;
    const Line line = lines[i];
    const SkillTables& t = skillTables();
    if (line.header) {
        if (px < left + 2 || px >= left + 52 + textWidth(kHeaderFont, t.groupNames[line.index])) return false;
    } else {
        const int s = t.order[line.index];
        char text[128];
        // The hit zone is measured from this text, not from the one drawn: a value of 505 counts
        // as the name followed by " - 50%".
        std::snprintf(text, sizeof text, "%s - %d%%", t.names[s], shownValue(s) / 10);
        const int z = (t.flags[s] & kSkillWideHitZone) ? 30 : 0;
        if (px < left + 22 || px >= left + 22 + textWidth(kSkillFont, text) + z) return false;
    }
    // The result is written only on a hit; on false the caller's line stays as it was.
    out = line;
    return true;
}

// ---- drawing ------------------------------------------------------------------------------------

void CSkillGump::RedrawList()
{
    PictureChanged();
    GumpBitmap* p = framePicture(0);
    if (!p) return;
    // No part of the list is updated in place: the picture is cleared and drawn whole, so a change
    // of the rows, their values or the selection needs this method to show.
    std::fill(p->pixels(), p->pixels() + static_cast<size_t>(p->width) * p->height, uint16_t{0});
    const SkillTables& t = skillTables();
    const int h93 = GumpArtHeight(kMinimizeArt), h94 = GumpArtHeight(kResizeArt);
    DrawVerticalStrip(stripArt(), 2, p, h93 - 1, h94);
    uint16_t* px = p->pixels();
    GumpArtDraw(CopySpan, kTitleArt, 118, h93 + 10, px, p->width, p->height);
    GumpArtDraw(CopySpan, kTotalArt, 30, height - h94 - 56, px, p->width, p->height);
    GumpArtDraw(CopySpan, kRuleArt, 30, h93 + 36, px, p->width, p->height);
    GumpArtDraw(CopySpan, kRuleArt, 31, height - h94 - 70, px, p->width, p->height);

    const Rect list{left, top, right + 1, bottom + 1};
    const int headerBase = fontBaseline(kHeaderFont), skillBase = fontBaseline(kSkillFont);
    const std::vector<Line> lines = Lines();
    std::vector<std::pair<Line, int>> shown;  // each skill line drawn and its top
    // i walks through all rows, k counts those on screen; the row's height in the window depends
    // on k alone.
    for (size_t i = static_cast<size_t>(FirstLineIndex()), k = 0; i < lines.size(); ++i, ++k) {
        const int lineTop = top + 2 + kLineStep * static_cast<int>(k);
        // A line is drawn while its last row (top + 18 + 17 k - 1) stays within bottom - 2.
        if (lineTop + kLineBottom > bottom - 2) break;
        const int lineBottom = std::min(lineTop + 16, bottom - 2);
        const Line& line = lines[i];
        if (line.header) {
            const int g = line.index;
            // A group without skills gets no fold mark, matching onClick(), which does not unfold
            // it. The group under a dragged skill gets one in any case.
            if (SkillsInGroup(g) > 0 || (dragging && draggedSkill >= 0 && dropGroup == g))
                GumpArtDrawClipped(CopySpan, expanded[g] ? kExpandedArt : kCollapsedArt, list, left, lineTop - 1, px,
                                   p->width, p->height);
            // The rename field stands in for the name. The row still takes its space, because k
            // advances on continue too.
            if (renaming && renamedGroup == g) continue;
            const char* name = t.groupNames[g];
            int nameWidth = textWidth(kHeaderFont, name);
            // A folded group has no row for the skill hovering over it, so its header is
            // highlighted instead; in an expanded group the skill's own row is.
            const bool dropHere = dragging && draggedSkill >= 0 && dropGroup == g && !expanded[g];
            if (selectedGroup == g || dropHere) {
                // An even name width is raised by one, 40 to 41. Since fill() includes both ends,
                // the bar is then 42 pixels wide unless the list edge cuts it.
                int hw = nameWidth % 2 == 0 ? nameWidth + 1 : nameWidth;
                fill(p, left + 16, lineTop, std::min(left + 16 + hw, right - 2), lineBottom, kHighlight);
            }
            FontManager::DrawStringBufEllips(left + 16, lineTop + headerBase, kHeaderFont, 0, name, p,
                                             Rect{left + 16, top, right - 2, bottom + 1});
            TileArtHorizontally(left + 2 + nameWidth + 18, lineTop + 4, kLeaderArt, p,
                                Rect{left, top, right - 12, bottom + 1});
        } else {
            const int s = t.order[line.index];
            // Both sides are positions in t.order, so they compare directly, unlike s, which is a
            // skill number.
            if (dragging && draggedSkill == line.index) {
                int end = width - 50;
                // Keeps the right end odd: a width of 300 gives 250, which is even, so 249 is
                // used.
                if (end % 2 == 0) end = width - 51;
                fill(p, left + 22, lineTop, end, lineBottom, kHighlight);
            }
            FontManager::DrawStringBufEllips(left + 22, lineTop + skillBase, kSkillFont, kSkillHue, t.names[s], p,
                                             Rect{left + 22, top, width - 90, bottom + 1});
            char value[16];
            tenths(value, sizeof value, shownValue(s));
            // The text starts its own width to the left of width - 74, so values of different
            // lengths end in the same column.
            FontManager::Drawstring(width - 74 - textWidth(kSkillFont, value), lineTop + skillBase, kSkillFont,
                                    kSkillHue, value, p, Rect{0, top, width, bottom + 1});
            shown.emplace_back(line, lineTop);
        }
    }
    rebuildLineButtons(shown);

    // The total sums the base of every slot, so neither Show Real nor a folded group changes it.
    int total = 0;
    for (int s = 0; s < kSkillSlots; ++s) total += shownBase(s);
    char text[16];
    tenths(text, sizeof text, total);
    FontManager::Drawstring(width - 110, height - 42 + fontBaseline(kTotalFont), kTotalFont, kTotalHue, text, p,
                            Rect{0, 0, width, height});
}

void CSkillGump::rebuildLineButtons(const std::vector<std::pair<Line, int>>& shown)
{
    // Row buttons live only until the next redraw. No pointer to one may be kept across
    // RedrawList(), and a row button's own handler must not reach it before it is done with its
    // members.
    for (CGump* b : m_lineButtons) delete b;
    m_lineButtons.clear();
    const SkillTables& t = skillTables();
    for (const auto& [line, lineTop] : shown) {
        const int s = t.order[line.index];
        // A window showing its own values gives its buttons its own locks, read-only; otherwise
        // they show the player's table and may change it.
        auto* lock = new SkillStateButton(s, ShowsOwnValues() ? ownLocks : skillTables().lock, ShowsOwnValues());
        lock->x = right + 24;
        lock->y = lineTop;
        CGumpManager::AddGump(lock, this);
        m_lineButtons.push_back(lock);
        if (t.flags[s] & kSkillHasUseButton) {
            auto* use = new CButtonGump(left + 8, lineTop + 1, this, CButtonGump::kPush, 0, UseSkillButton, kUseArt, 0, 0);
            use->hoverArt = kUseHoverArt;
            use->value = s;
            use->passValue = 1;
            CGumpManager::AddGump(use, this);
            m_lineButtons.push_back(use);
        }
    }
}

void CSkillGump::Draw(const Rect& rect) { DrawStripWindow(*this, rect); }

// DrawStripWindow draws the current picture keyed at the window's place before the children.
Rect CSkillGump::OpaqueArea() { return OpaquePictureRect(framePicture(minimized ? 1 : 0)); }

bool CSkillGump::IsPointInside(int px, int py) { return StripWindowHit(*this, px, py, true); }

// ---- the mouse ----------------------------------------------------------------------------------

void CSkillGump::OnLButtonDown(int px, int py)
{
    BringToFront(CGumpManager::focusGump() == this);  // a selected group keeps the keys
    buttonHeld = 1;
    m_anchorX = px;
    m_anchorY = py;
    // A count of 1 is a first press still waiting for its double-click time, 2 a second press that
    // came before it ran out. Only the first press starts the timer.
    if (clickCount == 1) {
        clickCount = 2;
    } else {
        clickCount = 1;
        firstClickTime = platform::clock().ticks();
    }
    Line line;
    pressedOnHeader = pressedOnSkill = 0;
    if (!minimized && LineAt(px, py, line)) {
        // Because a header press ends with a count of 0, OnMouseDrag() cannot start a drag from
        // it, and the release goes straight to onClick().
        pressedOnHeader = line.header ? 1 : 0;
        pressedOnSkill = line.header ? 0 : 1;
        pressedIndex = line.index;
        // A header acts at once on its release: two quick presses are two clicks, never a double one.
        if (line.header) clickCount = 0;
    }
}

void CSkillGump::startDrag()
{
    // With the count at 0 the timer in OnMouseUpdate() cannot start the drag a second time.
    clickCount = 0;
    EndGroupRename();
    selectedGroup = -1;
    dragging = 1;
    const SkillTables& t = skillTables();
    if (pressedOnSkill && pressedIndex >= 0 && pressedIndex < t.sortedCount) {
        draggedSkill = pressedIndex;
        // The skill starts in its own group, so releasing it without reaching another group
        // changes nothing.
        dropGroup = t.group[t.order[pressedIndex]];
    } else {
        // A press off the skill rows drags the window itself: OnMouseDrag() takes a negative
        // draggedSkill as the sign to move it.
        draggedSkill = -1;
        dropGroup = -2;
    }
    RedrawList();
}

void CSkillGump::OnMouseDrag(int px, int py)
{
    // A distance of 4 pixels is still a click, 5 on either axis starts a drag. Holding the button
    // still for longer than the double-click time starts one too, in OnMouseUpdate().
    if (buttonHeld && clickCount != 0 && !dragging &&
        (std::abs(px - m_anchorX) > 4 || std::abs(py - m_anchorY) > 4))
        startDrag();
    if (!buttonHeld || !dragging) return;
    if (draggedSkill < 0) {
        // The coordinates are relative to the window, so once it has moved the pressed point is
        // under the cursor again and the anchor needs no update.
        MoveBy(px - m_anchorX, py - m_anchorY, true);
        return;
    }
    const SkillTables& t = skillTables();
    const int own = t.group[t.order[draggedSkill]];
    // Off the rows the skill falls back to its own group, which undoes the preview. A header gives
    // its group, another skill the group it is shown in. Over its own row the choice stays, since
    // that row has already moved to the drop group.
    int group = own;
    Line line;
    if (LineAt(px, py, line)) {
        if (line.header) group = line.index;
        else if (line.index != draggedSkill) group = ShownGroup(t.order[line.index]);
        else group = dropGroup;
    }
    if (group != dropGroup) {
        dropGroup = group;
        RedrawList();
    }
}

void CSkillGump::OnMouseUpdate()
{
    // A first press becomes a drag if the button is still down when the double-click time has
    // passed, and a single click if it was released. Until then the release in OnLButtonUp() does
    // nothing with it.
    if (clickCount == 1 && platform::clock().ticks() - firstClickTime > platform::doubleClickTime()) {
        clickCount = 0;
        if (buttonHeld) startDrag();
        else onClick(m_anchorX, m_anchorY);
    }
    if (dragging && draggedSkill >= 0) {
        int mx = 0, my = 0;
        // A cursor resting outside the list sends no drag events, so the position is asked for
        // here; each call scrolls one row.
        CGumpManager::MousePosition(mx, my);
        ScreenToGumpCoords(mx, my);
        if (my < top) ScrollLines(-1);
        else if (my > bottom) ScrollLines(1);
    }
}

void CSkillGump::OnLButtonUp(int, int)
{
    buttonHeld = 0;
    if (dragging) {
        dragging = 0;
        SkillTables& t = skillTables();
        if (draggedSkill >= 0 && draggedSkill < t.sortedCount && dropGroup != -2) {
            // While dragged the skill stood in its drop group already: the first line keeps its place
            // unless it is the skill itself, which hands it to the line after it.
            dragging = 1;
            // The drag flag is set again just for these two calls, because ShownGroup() puts the
            // skill into its drop group only during a drag.
            const std::vector<Line> lines = Lines();
            const int first = FirstLineIndex();
            dragging = 0;
            if (!atHeader && position == draggedSkill) {
                std::vector<Line> rest;
                for (const Line& l : lines)
                    if (!(l == Line{false, draggedSkill})) rest.push_back(l);
                // With the skill at row 4 of 9, the rest holds 8 rows and its row 4 is the one
                // that followed the skill. If the skill was last, the index is cut to the new last
                // row.
                const size_t i = std::min(static_cast<size_t>(first), rest.size() - 1);
                if (!rest.empty()) setFirstLine(rest[i]);
            }
            t.group[t.order[draggedSkill]] = dropGroup;
            SaveSkillGroups();
        }
        draggedSkill = -1;
        dropGroup = -2;
        RedrawList();
        placeThumb();
    } else if (clickCount == 2) {
        // A double click opens a minimized window and has no effect on an open one.
        clickCount = 0;
        if (minimized) Restore();
    } else if (clickCount == 0) {
        // A header press leaves the count at 0 and acts now; a count of 1 is left for
        // OnMouseUpdate() to settle.
        onClick(m_anchorX, m_anchorY);
    }
    ReleaseCaptureHandler();
}

void CSkillGump::OnRButtonUp(int, int) { CloseOnRButtonUp(); }

void CSkillGump::onClick(int px, int py)
{
    if (minimized) return;
    Line line;
    if (LineAt(px, py, line) && line.header) {
        const int g = line.index;
        // Read first, because EndGroupRename() resets selectedGroup to -1 and the test below would
        // then fail.
        const bool wasSelected = selectedGroup == g;
        // The left 20 pixels are for the fold mark; the rest of the hit zone selects or renames.
        if (px <= left + 20) {
            if (renaming) EndGroupRename();
            selectedGroup = -1;
            if (SkillsInGroup(g) > 0) expanded[g] = !expanded[g];
        } else {
            if (renaming) EndGroupRename();
            if (wasSelected) {
                // The first click on a name selects the group, a click on a selected name renames
                // it. StartGroupRename() redraws by itself, hence the return.
                StartGroupRename(g);
                return;
            }
            selectedGroup = g;
            // With the focus here the delete key reaches OnKeyPress(); losing it clears the
            // selection in CommitFocus().
            CGumpManager::SetFocusGump(this);
        }
    } else {
        if (renaming) EndGroupRename();
        selectedGroup = -1;
    }
    RedrawList();
    placeThumb();
}

void CSkillGump::OnThumbDrag(int p, int r, CGump*)
{
    EndGroupRename();
    const std::vector<Line> lines = Lines();
    if (lines.empty()) return;
    setFirstLine(lines[static_cast<size_t>(IndexFromThumb(p, r, static_cast<int>(lines.size())))]);
    // placeThumb() is left out, as it would shift the thumb while the mouse is holding it.
    RedrawList();
}

void CSkillGump::OnThumbRelease(int p, int r, CGump* t) { OnThumbDrag(p, r, t); }

// ---- groups -------------------------------------------------------------------------------------

void CSkillGump::StartGroupRename(int g)
{
    if (g < 0 || g >= skillTables().groupCount) return;
    const std::vector<Line> lines = Lines();
    // Counts rows as RedrawList() does to put the field over the name. A header scrolled off above
    // the first row is not found, and the field then opens at the top.
    int lineTop = top + 2;
    for (size_t i = static_cast<size_t>(FirstLineIndex()), k = 0; i < lines.size(); ++i, ++k)
        if (lines[i] == Line{true, g}) lineTop = top + 2 + kLineStep * static_cast<int>(k);
    // Set before the focus moves to the field: CommitFocus() then leaves the selection alone, and
    // RedrawList() skips the name beneath the field.
    renaming = 1;
    renamedGroup = g;
    selectedGroup = g;
    auto* field = new GroupNameField(kGivenSizeField, left + 13, lineTop - 8, this, right - left + 1,
                                     fontHeight(kHeaderFont) + 4, kInputText, kGroupNameChars, kHeaderFont, 0, true,
                                     false, false);
    field->noBackground = 1;
    renameField = field;
    CGumpManager::AddGump(field, this);
    field->SetText(skillTables().groupNames[g]);
    CGumpManager::SetFocusGump(field);
    // Puts the caret behind the existing name.
    field->OnKeyPress(inputkey::End);
    RedrawList();
}

void CSkillGump::EndGroupRename()
{
    if (renaming) {
        CInputControlGump* field = renameField;
        // The rename state is cleared before the field is deleted, so a call that comes back here
        // meanwhile finds no rename and cannot delete the field twice.
        renaming = 0;
        renameField = nullptr;
        SkillTables& t = skillTables();
        // An empty text keeps the old name.
        if (field && field->GetText()[0] && renamedGroup >= 0 && renamedGroup < t.groupCount) {
            CopyTerminated(t.groupNames[renamedGroup], kGroupNameBytes, field->GetText());
        }
        renamedGroup = -1;
        delete field;
        selectedGroup = -1;
        RedrawList();
        SaveSkillGroups();
        return;
    }
    if (selectedGroup != -1) {
        selectedGroup = -1;
        RedrawList();
    }
}

void CSkillGump::CommitFocus()
{
    if (!renaming && selectedGroup != -1) {
        selectedGroup = -1;
        RedrawList();
    }
}

void CSkillGump::NewGroup()
{
    EndGroupRename();
    SkillTables& t = skillTables();
    if (t.groupCount >= kMaxSkillGroups) {
        CGumpManager::OpenWaitingGump("Too many skill groups.");
        return;
    }
    const int g = t.groupCount++;
    CopyTerminated(t.groupNames[g], kGroupNameBytes, "New Group");
    expanded[g] = 0;
    // Makes the new header the first line, so it is in view however long the list is.
    atHeader = 1;
    position = g;
    RedrawList();
    placeThumb();
    SaveSkillGroups();
}

void CSkillGump::DeleteGroup(int g)
{
    SkillTables& t = skillTables();
    if (g < 0 || g >= t.groupCount) return;
    // Group 0 takes in the skills of deleted groups, so it has to stay.
    if (g == 0) {
        CGumpManager::OpenWaitingGump("Cannot delete this group.");
        return;
    }
    // Ends the rename while renamedGroup still fits the numbering, which shifts below.
    EndGroupRename();
    bool moved = false;
    for (int s = 0; s < kSkillSlots; ++s) {
        if (t.group[s] == g) {
            t.group[s] = 0;
            // Slots past t.count or without a name move as well, but do not trigger the message to
            // the player.
            moved = moved || (s < t.count && t.names[s][0]);
        } else if (t.group[s] > g) {
            // Deleting group 2 of five turns 3 into 2 and 4 into 3. The loop below shifts names
            // and fold states the same way, and the freed slot 4 is cleared.
            --t.group[s];
        }
    }
    for (int k = g; k + 1 < t.groupCount; ++k) {
        std::memcpy(t.groupNames[k], t.groupNames[k + 1], kGroupNameBytes);
        expanded[k] = expanded[k + 1];
    }
    --t.groupCount;
    t.groupNames[t.groupCount][0] = 0;
    expanded[t.groupCount] = 0;
    // A first line on the deleted header or a later one moves up by one number. A skill line needs
    // no change, since its position counts in t.order.
    if (atHeader && position >= g) position = std::max(0, position - 1);
    selectedGroup = -1;
    RedrawList();
    placeThumb();
    SaveSkillGroups();
    if (moved) TextManager::AddSystemText(0, 3, "Skills moved to Miscellaneous.");
}

void CSkillGump::OnKeyPress(uint32_t key)
{
    // During a rename the key belongs to the text field, so it must not delete the group.
    if (key == (kExtendedKeyCode | 0x2E) && selectedGroup >= 0 && !renaming) DeleteGroup(selectedGroup);
}

void CSkillGump::OnChildChanged(CGump* child)
{
    if (child && child == showRealBox) {
        // The flag is flipped, not read from the box, so the two agree only while each change is
        // reported once.
        showReal = !showReal;
        RedrawList();
    }
}

void CSkillGump::Resize(int w, int h, int)
{
    // The window takes its new size first, because the list bottom, the rows that fit and the
    // thumb all follow from it.
    ResizeStripWindow(*this, w, h, true, thumb, false);
    PictureChanged();
    bottom = h - GumpArtHeight(kResizeArt) - 70;
    RedrawList();
    placeThumb();
}
