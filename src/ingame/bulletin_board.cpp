/*
 * Runs a message board window: a parent gump with a scrolling list of child gumps, one for each
 * message summary. AddLine puts a summary into thread order and marks the list dirty; layout()
 * later settles which lines show, which comes first, where they stand and where the thumb sits.
 * m_lines keeps the order and m_byMessage finds a line by serial, so the two change together. Code
 * that reads m_shown, y or visible needs layout() first, and code that changes folds, list or
 * m_first must set m_dirty. Body requests go through one record shared by the boards.
 */
#include "ingame/bulletin_board.h"

#include "base/report.h"
#include "gfx/font_manager.h"
#include "gfx/graphic_manager.h"
#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/thumb_gump.h"
#include "gump/core/gump_manager.h"
#include "ingame/bulletin_message.h"
#include "ingame/strip_window.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "platform/clock.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kBoardTag = "BB frame0 pBMP";
constexpr const char* kLineTag = "BBLine frame0 pBMP";

// Null for an empty size or a failed allocation, so callers test the result. The pixels start at
// zero, which gives the areas that no art or text covers a defined value.
GumpBitmap* clearedPicture(int w, int h, const char* tag)
{
    if (w <= 0 || h <= 0) return nullptr;
    GumpBitmap* p = NewGumpBitmap(w, h, tag);
    if (p) std::memset(p->pixels(), 0, static_cast<size_t>(w) * static_cast<size_t>(h) * sizeof(uint16_t));
    return p;
}

void blitPicture(const CGump& g, const GumpBitmap* picture, const Rect& rect)
{
    GumpDrawTarget t = CGumpManager::drawTarget();
    if (!picture || !t.pixels) return;
    int sx = 0, sy = 0;
    // Starting from (0, 0) gives the screen place of the gump's own corner. A line's x and y count
    // from the board, so they cannot be used as screen coordinates directly.
    g.GumpToScreenCoords(sx, sy);
    Rect screen{sx, sy, sx + picture->width, sy + picture->height};
    if (!RectsIntersect(screen, rect)) return;
    Rect part;
    CGump::IntersectRects(screen, rect, part);
    // Only the overlap is drawn, but the picture's full screen origin goes along with it, so the
    // source stays aligned: with the picture at 100 and the overlap starting at 130, drawing
    // begins at picture column 30.
    BitmapBlitClipped(CopySpan, picture->pixels(), part, picture->width, picture->height, screen.left, screen.top,
                      t.pixels, t.width, t.height);
}

}  // namespace

// ---- the body request

BoardBodyRequest& boardBodyRequest()
{
    // One record for the whole process, so a request made on one board also holds back the others.
    static BoardBodyRequest r;
    return r;
}

bool BoardBodyRequest::busy()
{
    // No timer runs: a request expires only when someone asks. At exactly 10000 ms it still counts
    // as under way, at 10001 it is dropped. The warning comes before clear(), which zeroes the
    // message serial it prints.
    if (pending && platform::clock().ticks() - since > kTimeoutMs) {
        ZQReport::warning("Bulletin board: no body came for message 0x%08X; the request is dropped.\n", message);
        clear();
    }
    return pending;
}

void RequestBoardSummary(uint32_t board, uint32_t message)
{
    // Sub-command 4 asks for a summary, while requestBody() sends 3 through the same builder.
    // Summary requests leave the shared body request alone, so several can be under way together.
    PacketStorage<kBulletinBoardRequestLength> m;
    BuildBulletinBoardRequest(m, 4, board, message);
    sendToCurrentConnection(m);
}

void BBPostButton(CGump* g)
{
    if (g && g->IsBBGump()) OpenBoardCompose(static_cast<CBBGump*>(g)->boardSerial(), 0, "");
}

// ---- the board

CBBGump* CBBGump::OfBoard(uint32_t board)
{
    // Zero is the serial of a window that was built without an item or has gone through Forget().
    // Without this test, a lookup of 0 would find such a window.
    if (!board) return nullptr;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsBBGump() && static_cast<CBBGump*>(g)->boardSerial() == board) return static_cast<CBBGump*>(g);
    return nullptr;
}

CBBGump::CBBGump(CContainerObj* board, const char* nameText)
    : CGump(0, 0, nullptr, nullptr, 1, std::max(GumpArtWidth(kArt), 1), std::max(GumpArtHeight(kArt), 1))
{
    debugName = kDebugName;
    artId = -1;
    if (board) {
        // Held both ways: the window's owner is the board (cleared when the board goes) and the
        // board's contentsGump is the window (cleared when the window goes, through the owner).
        owner = board;
        m_board = board->serial;
        board->contentsGump = this;
    }
    // strnlen reads at most 79 characters, so a longer name is cut and a name that fills its
    // buffer without a terminator is not read past that limit.
    if (nameText) m_name.assign(nameText, strnlen(nameText, kMaxNameChars));
    int vx = 0, vy = 0;
    CGumpManager::GameViewOffset(vx, vy);
    // Half the spare space goes on each side. If the view is smaller than the window the result
    // can turn negative, and the clamp keeps the corner on screen: offset 0, view 300 and width
    // 400 give -50, which becomes 0.
    x = normalX = std::max(0, vx + (GraphicManager::getGameplayWindowPixelWidth() - width) / 2);
    y = normalY = std::max(0, vy + (GraphicManager::getGameplayWindowPixelHeight() - height) / 2);

    // The background and the name are painted once, here; Draw() only copies this picture. A later
    // change of m_name would therefore not show unless the picture were painted again.
    if (frames && (frames[0].picture = clearedPicture(width, height, kBoardTag))) {
        GumpBitmap* p = frames[0].picture;
        GumpArtDraw(CopySpan, kArt, 0, 0, p->pixels(), p->width, p->height);
        // The name is centred on kNameCentreX by its measured width: text 100 pixels wide starts
        // at 240 - 50 = 190. If it cannot be measured, the board stays without a drawn name.
        int w = 0, h = 0, b = 0;
        if (FontManager::GetStringExtent(kNameFont, m_name.c_str(), &w, &h, &b))
            FontManager::Drawstring(kNameCentreX - w / 2, kNameY + b - h / 2, kNameFont, kNameHue, m_name.c_str(), p,
                                    Rect{0, 0, p->width, p->height});
    }

    m_thumb = new CThumbGump(356, 162, true, 316, this, kThumbArt);
    CGumpManager::AddGump(m_thumb, this);
    // Position 0 of range 1 is also what placeThumb() gives for a list of no lines or one line.
    SetScrollBarPosition(m_thumb, 0, 1);
    CGumpManager::AddGump(new CButtonGump(21, 171, 92, 250, this, CButtonGump::kPush, 0, BBPostButton, 0), this);
    CGumpManager::AddGump(new CButtonGump(356, 144, 374, 156, this, CButtonGump::kAutoRepeat, 0,
                                          [](CGump* g) { if (g && g->IsBBGump()) static_cast<CBBGump*>(g)->ScrollUp(); }, 0),
                          this);
    CGumpManager::AddGump(new CButtonGump(356, 320, 374, 334, this, CButtonGump::kAutoRepeat, 0,
                                          [](CGump* g) { if (g && g->IsBBGump()) static_cast<CBBGump*>(g)->ScrollDown(); }, 0),
                          this);
}

// Each cast follows the test that permits it: IsDynamic() before the owner is treated as a
// CDrawItem, IsContainer() before it is treated as a container. A null owner, as after Forget(),
// gives null.
CContainerObj* CBBGump::boardItem() const
{
    return owner && owner->IsDynamic() && static_cast<CDrawItem*>(owner)->IsContainer() ? static_cast<CContainerObj*>(owner)
                                                                                         : nullptr;
}

CBBGump::~CBBGump()
{
    // Set before the messages are released: a removal that comes back through RemoveLine() must
    // not delete lines or rearrange the list while the window is being torn down.
    m_closing = true;
    BoardBodyRequest& r = boardBodyRequest();
    // Frees the boards for a new request at once instead of after the timeout. A request made on
    // another board is left under way.
    if (r.pending && r.board == m_board) r.clear();
    // The board lets its messages go; their lines ignore the removals and go with the children. The
    // board is the window's owner, not the object its serial finds now: a mobile's death gives it
    // the dead bit and a 0x1B gives the player another.
    if (CContainerObj* board = boardItem()) {
        // The link is cut only if it still points here, so a window that has since taken the
        // item's link keeps it.
        if (board->contentsGump == this) board->contentsGump = nullptr;
        board->ReleaseChildren();
    }
    m_lines.clear();
    m_byMessage.clear();
    m_first = nullptr;
    if (frames) {
        FreeGumpBitmap(frames[0].picture, kBoardTag);
        frames[0].picture = nullptr;
    }
}

void CBBGump::Draw(const Rect& rect)
{
    if (!visible) return;
    // The children's y and visible come from layout(), so it has to run before they are drawn. The
    // board's own picture goes first and the lines, buttons and thumb land on top.
    layout();
    blitPicture(*this, framePicture(0), rect);
    DrawChildren(rect);
}

bool CBBGump::IsPointInside(int px, int py) { return StripWindowHit(*this, px, py, true); }

void CBBGump::OnLButtonDown(int px, int py)
{
    BringToFront(false);
    m_buttonDown = true;
    // Remembers which point of the window was grabbed. OnMouseDrag() moves the window by the
    // distance from that point: grabbed at (10, 10) with the pointer now at (15, 12), it moves by
    // (5, 2), which brings the same point back under the pointer.
    dragAnchorX = px;
    dragAnchorY = py;
}

void CBBGump::OnMouseDrag(int px, int py)
{
    if (m_buttonDown) MoveBy(px - dragAnchorX, py - dragAnchorY, true);
}

void CBBGump::OnLButtonUp(int, int)
{
    m_buttonDown = false;
    ReleaseCaptureHandler();
}

void CBBGump::OnRButtonUp(int, int) { CloseOnRButtonUp(); }

CBBLineGump* CBBGump::lineOf(uint32_t message) const
{
    auto it = m_byMessage.find(message);
    return it == m_byMessage.end() ? nullptr : it->second;
}

int CBBGump::indexOf(const CBBLineGump* line) const
{
    auto it = std::find(m_lines.begin(), m_lines.end(), line);
    return it == m_lines.end() ? -1 : static_cast<int>(it - m_lines.begin());
}

// One folded message anywhere above hides the line, even if its direct parent is open. A parent
// that has no line counts as the top of the thread, and a chain longer than 64 steps, such as a
// loop of parents, ends as shown.
bool CBBGump::isShown(const CBBLineGump* line) const
{
    // Every message up the thread is open (a bounded walk, whatever the parents say).
    for (int depth = 0; line && line->m_parent && depth < 64; ++depth) {
        const CBBLineGump* parent = lineOf(line->m_parent);
        if (!parent) return true;
        if (parent->m_expand != CBBLineGump::kOpen) return false;
        line = parent;
    }
    return true;
}

void CBBGump::dropRemoveButton(uint32_t message)
{
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsBBMsgGump() && static_cast<CBBMsgGump*>(g)->messageSerial() == message)
            static_cast<CBBMsgGump*>(g)->DropRemoveButton();
}

CBBLineGump* CBBGump::AddLine(CDynamicObj& message, uint32_t parentSerial, const std::string& poster,
                              const std::string& subject, const std::string& time)
{
    // A repeated summary changes the text only. The parent passed in is ignored and the line keeps
    // its place, so no new layout is needed.
    if (CBBLineGump* known = lineOf(message.serial)) {
        known->SetText(poster, subject, time);
        return known;
    }
    // Tested after the known message, so a full board still updates the lines it has.
    if (m_lines.size() >= static_cast<size_t>(kMaxLines)) {
        if (!m_fullReported)
            ZQReport::warning("CBBGump::AddLine: board 0x%08X lists %d messages; further summaries are dropped.\n",
                              m_board, kMaxLines);
        m_fullReported = true;
        return nullptr;
    }
    // A reply joins a thread only if its parent already has a line. Otherwise, or if it names
    // itself as parent, its parent becomes 0, and a parent that arrives later does not adopt it.
    CBBLineGump* parent = parentSerial && parentSerial != message.serial ? lineOf(parentSerial) : nullptr;
    if (!parent) parentSerial = 0;
    const int indent = parent ? CBBLineGump::kReplyIndent : 0;
    // Both widths end at column 354. A top-level line starts at 109 and is 246 wide; a reply
    // starts at 129 and is 226 wide. The indent does not grow with depth, so a reply to a reply
    // starts at 129 too.
    const int w = parent ? kListRight - kListLeft - 19 : kListRight - kListLeft + 1;
    auto* line = new CBBLineGump(kListLeft + indent, kListTop, w, message, parentSerial, poster, subject, time);
    CGumpManager::AddGump(line, this);
    size_t at = m_lines.size();
    if (parent) {
        // After the parent and every line of its thread.
        at = static_cast<size_t>(indexOf(parent)) + 1;
        // Steps over the lines that descend from the parent and stops at the first that does not.
        // With the list A, B (a reply to A), C, a new reply to A starts at index 1, passes B and
        // goes in at 2, before C.
        while (at < m_lines.size()) {
            const CBBLineGump* l = m_lines[at];
            bool inThread = false;
            for (int depth = 0; l && l->m_parent && depth < 64; ++depth) {
                if (l->m_parent == parent->m_message) {
                    inThread = true;
                    break;
                }
                l = lineOf(l->m_parent);
            }
            if (!inThread) break;
            ++at;
        }
        // The first reply gives the parent its box and starts folded, so the reply is hidden at
        // first. Later replies leave the state as it is and appear at once in an open thread.
        if (parent->m_expand == CBBLineGump::kNoReplies) {
            parent->m_expand = CBBLineGump::kFolded;
            parent->RedrawBox();
            dropRemoveButton(parent->m_message);
        }
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), line);
    m_byMessage[message.serial] = line;
    if (!m_first) m_first = line;
    // Layout is put off to the next reader, so a burst of summaries costs one pass and not one for
    // each line.
    m_dirty = true;
    return line;
}

// Takes the line out of the list and deletes it, so the caller's pointer is dead afterwards. A
// line that is not in the list is left untouched.
void CBBGump::RemoveLine(CBBLineGump* line)
{
    if (m_closing || !line) return;
    const int at = indexOf(line);
    if (at < 0) return;
    // Brings the m_shown flags up to date, since the choice of a new first line below relies on
    // them.
    layout();
    if (line == m_first) {
        // The next shown line becomes the first, else the one before it, else none.
        CBBLineGump* next = nullptr;
        for (size_t i = static_cast<size_t>(at) + 1; i < m_lines.size() && !next; ++i)
            if (m_lines[i]->m_shown) next = m_lines[i];
        for (int i = at - 1; i >= 0 && !next; --i)
            if (m_lines[static_cast<size_t>(i)]->m_shown) next = m_lines[static_cast<size_t>(i)];
        m_first = next;
    }
    m_lines.erase(m_lines.begin() + at);
    m_byMessage.erase(line->m_message);
    // Its replies stand at the top level now; a parent without replies loses its box.
    for (CBBLineGump* l : m_lines)
        if (l->m_parent == line->m_message) {
            // The replies keep their place in the list and only lose their parent and indent. The
            // width grows from 226 to 246, which makes render() replace the picture at the next
            // draw.
            l->m_parent = 0;
            l->x = kListLeft;
            l->width = l->pitch = kListRight - kListLeft + 1;
            l->redraw();
        }
    if (CBBLineGump* parent = lineOf(line->m_parent)) {
        // The removed line has already left m_lines, so it is not counted. Going back to
        // kNoReplies also means that the next reply to this parent starts folded again.
        bool more = false;
        for (const CBBLineGump* l : m_lines) more = more || l->m_parent == parent->m_message;
        if (!more) {
            parent->m_expand = CBBLineGump::kNoReplies;
            parent->RedrawBox();
        }
    }
    // Deleted only now, because the steps above still read its message and parent serials.
    delete line;
    m_dirty = true;
    layout();
}

// Changes this line's state alone. Threads nested below keep their own, so reopening the line
// shows them as they were before.
void CBBGump::ToggleExpand(CBBLineGump* line)
{
    if (!line || line->m_expand == CBBLineGump::kNoReplies) return;
    line->m_expand = line->m_expand == CBBLineGump::kOpen ? CBBLineGump::kFolded : CBBLineGump::kOpen;
    line->RedrawBox();
    m_dirty = true;
    layout();
}

void CBBGump::ScrollUp()
{
    layout();
    // Without a first line the index is -1 and the loop does not run. Hidden lines are passed
    // over, so one step can skip a whole folded thread.
    const int at = indexOf(m_first);
    for (int i = at - 1; i >= 0; --i)
        if (m_lines[static_cast<size_t>(i)]->m_shown) {
            m_first = m_lines[static_cast<size_t>(i)];
            m_dirty = true;
            break;
        }
    layout();
}

void CBBGump::ScrollDown()
{
    layout();
    const int at = indexOf(m_first);
    if (at < 0) return;
    // The scroll may go on until the last shown line stands at the top. With five shown lines the
    // first index runs from 0 to 4, the same range that placeThumb() gives the thumb.
    for (size_t i = static_cast<size_t>(at) + 1; i < m_lines.size(); ++i)
        if (m_lines[i]->m_shown) {
            m_first = m_lines[i];
            m_dirty = true;
            break;
        }
    layout();
}

void CBBGump::OnThumbDrag(int position, int range, CGump*)
{
    layout();
    const int n = shownCount();
    if (n <= 0) return;
    const int target = IndexFromThumb(position, range, n);
    int k = 0;
    // k advances on shown lines only, because the left side of the test stops hidden ones: with
    // shown, hidden, shown and target 1, the third line becomes the first.
    for (CBBLineGump* l : m_lines)
        if (l->m_shown && k++ == target) {
            m_first = l;
            break;
        }
    m_dirty = true;
    // The thumb stays where the player holds it.
    const int ty = m_thumb ? m_thumb->y : 0;
    layout();
    if (m_thumb) m_thumb->y = ty;
}

// The reference is to the live list, so AddLine() and RemoveLine() invalidate iterators taken from
// it.
const std::vector<CBBLineGump*>& CBBGump::lines()
{
    layout();
    return m_lines;
}

int CBBGump::shownCount()
{
    layout();
    int n = 0;
    for (const CBBLineGump* l : m_lines) n += l->m_shown ? 1 : 0;
    return n;
}

int CBBGump::firstShownIndex()
{
    layout();
    int k = 0;
    for (const CBBLineGump* l : m_lines) {
        if (l == m_first) return k;
        k += l->m_shown ? 1 : 0;
    }
    return 0;
}

// Each step feeds the next: the shown flags, then a first line that is shown, then the rows, then
// the thumb. Nothing happens while the list is unchanged, so readers can call this freely.
void CBBGump::layout()
{
    if (!m_dirty) return;
    m_dirty = false;
    for (CBBLineGump* l : m_lines) l->m_shown = isShown(l);
    // The first line is a shown one: a folded thread takes its hidden first line's place to its head.
    if (m_first && !m_first->m_shown) {
        int at = indexOf(m_first);
        while (at > 0 && !m_lines[static_cast<size_t>(at)]->m_shown) --at;
        m_first = at >= 0 && m_lines[static_cast<size_t>(at)]->m_shown ? m_lines[static_cast<size_t>(at)] : nullptr;
    }
    if (!m_first)
        for (CBBLineGump* l : m_lines)
            if (l->m_shown) {
                m_first = l;
                break;
            }
    // Shown lines one below the other from the first at the list's top; those above it or past the
    // list's bottom are not drawn.
    const int firstAt = indexOf(m_first);
    int k = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        CBBLineGump* l = m_lines[i];
        if (!l->m_shown) {
            l->visible = 0;
            continue;
        }
        // Lines above the first all get row -1, which is y 141 and invisible. From the first on, k
        // counts shown lines only, so folded ones leave no gap.
        const int row = static_cast<int>(i) < firstAt ? -1 : k++;
        l->y = kListTop + row * kLineHeight;
        // A row shows only if it fits whole. Row 8 spans 303 to 321 and fits above 324; row 9
        // would end at 339, so at most nine lines are visible.
        l->visible = row >= 0 && l->y + kLineHeight <= kListBottom ? 1 : 0;
    }
    placeThumb();
}

// Counts from m_shown directly, as it runs at the end of layout() when the flags are current. The
// range is the last possible index and at least 1, so an empty or single-line list does not give a
// range of 0.
void CBBGump::placeThumb()
{
    int n = 0, first = 0;
    for (const CBBLineGump* l : m_lines) {
        if (l == m_first) first = n;
        n += l->m_shown ? 1 : 0;
    }
    SetScrollBarPosition(m_thumb, first, std::max(n - 1, 1));
}

// ---- a line

CBBLineGump::CBBLineGump(int px, int py, int w, CDynamicObj& message, uint32_t parentSerial, const std::string& poster,
                         const std::string& subject, const std::string& time)
    : CGump(px, py, nullptr, nullptr, 1, std::max(w, 1), CBBGump::kLineHeight)
{
    debugName = kDebugName;
    artId = -1;
    m_message = message.serial;
    m_parent = parentSerial;
    // The message's line link: its first watcher.
    if (message.watchers[0] && message.watchers[0] != this && message.watchers[0]->IsBBLineGump())
        ZQReport::warning("CBBLineGump: message 0x%08X had a line already.\n", message.serial);
    // The newest line takes the slot even if another holds it. The line keeps the message's serial
    // rather than a pointer, so the message may go first.
    message.watchers[0] = this;
    SetText(poster, subject, time);
}

CBBLineGump::~CBBLineGump()
{
    // The slot is cleared only if it is still this line's, so deleting an older line does not
    // unhook the one that replaced it.
    if (CDynamicObj* m = CObjectManager::FindObject(m_message))
        if (m->watchers[0] == this) m->watchers[0] = nullptr;
    if (frames) {
        FreeGumpBitmap(frames[0].picture, kLineTag);
        frames[0].picture = nullptr;
    }
}

// Null until the line has been added to a board, so callers test the result.
CBBGump* CBBLineGump::board() const
{
    return parent && parent->IsBBGump() ? static_cast<CBBGump*>(parent) : nullptr;
}

void CBBLineGump::SetText(const std::string& poster, const std::string& subject, const std::string& time)
{
    m_poster = poster;
    m_subject = subject;
    m_time = time;
    m_text = poster + " - " + subject + " [" + time + "]";
    redraw();
}

void CBBLineGump::redraw() { m_stale = true; }

void CBBLineGump::render()
{
    // Cleared even if no picture can be made, so a failed render is not repeated at every draw but
    // waits for the next change.
    m_stale = false;
    if (!frames) return;
    GumpBitmap* p = frames[0].picture;
    // The picture is reused until the width changes, which happens when a reply moves to the top
    // level.
    if (!p || p->width != width) {
        FreeGumpBitmap(p, kLineTag);
        p = frames[0].picture = clearedPicture(width, height, kLineTag);
    }
    if (!p) return;
    // A reused picture still holds the old text, which would show through under the new one.
    std::memset(p->pixels(), 0, static_cast<size_t>(p->width) * static_cast<size_t>(p->height) * sizeof(uint16_t));
    GumpArtDraw(CopySpan, kNoteArt, 18, (height - GumpArtHeight(kNoteArt)) / 2, p->pixels(), p->width, p->height);
    int w = 0, h = 0, b = 0;
    FontManager::GetStringExtent(kFont, m_text.c_str(), &w, &h, &b);
    // The note starts at 18, so the text begins 6 pixels past its right edge.
    const int tx = std::max(GumpArtWidth(kNoteArt), 0) + 24;
    FontManager::DrawStringBufEllips(tx, (height - h) / 2 + b, kFont, kHue, m_text.c_str(), p,
                                     Rect{0, 0, p->width, p->height});
    drawBox(p);
}

void CBBLineGump::RedrawBox() { m_stale = true; }

// Blanks the box area, clamped to the picture so that large art cannot write past a row or the
// end, and then draws the sign for open or folded. Without replies the area stays blank.
void CBBLineGump::drawBox(GumpBitmap* p) const
{
    const int bw = std::min(std::max(GumpArtWidth(kBoxArt), 0), static_cast<int>(p->width));
    const int bh = std::min(std::max(GumpArtHeight(kBoxArt), 0), static_cast<int>(p->height));
    for (int row = 0; row < bh; ++row) std::memset(p->pixels() + static_cast<size_t>(row) * p->width, 0, sizeof(uint16_t) * bw);
    if (m_expand == kNoReplies) return;
    GumpArtDraw(CopySpan, m_expand == kOpen ? kOpenArt : kFoldedArt, 0, 0, p->pixels(), p->width, p->height);
}

void CBBLineGump::Draw(const Rect& rect)
{
    if (visible) blitPicture(*this, picture(), rect);
}

const GumpBitmap* CBBLineGump::picture()
{
    if (m_stale) render();
    return framePicture(0);
}

// Invisible lines stay children with a position, and those above the first all share one row.
// Without the visible test they would take clicks meant for something else.
bool CBBLineGump::IsPointInside(int px, int py) { return visible && px >= 0 && py >= 0 && px < width && py < height; }

void CBBLineGump::OnLButtonDown(int px, int py)
{
    if (CBBGump* b = board()) b->BringToFront(false);
    dragAnchorX = px;
    dragAnchorY = py;
    m_buttonDown = true;
    m_clicks.press(px, py);
}

void CBBLineGump::OnMouseDrag(int px, int py)
{
    // Once the press has become a drag, the release must not count as a click.
    if (m_clicks.moved(px, py) == ClickTracker::Event::DragStart) m_pressHeld = true;
    // A press on a line moves the board.
    if (m_buttonDown)
        if (CBBGump* b = board()) b->MoveBy(px - dragAnchorX, py - dragAnchorY, true);
}

void CBBLineGump::OnMouseUpdate()
{
    // Once the double-click time has passed: a press still held is no click; a single click on
    // the box folds or unfolds the thread.
    const ClickTracker::Event e = m_clicks.tick();
    // Uses the place of the press, since the pointer may have moved before the click was settled.
    if (e == ClickTracker::Event::SingleClick) foldAt(m_clicks.anchorX(), m_clicks.anchorY());
    else if (e == ClickTracker::Event::DragStart) m_pressHeld = true;
}

void CBBLineGump::OnLButtonUp(int px, int)
{
    m_buttonDown = false;
    const bool doubleClick = m_clicks.release();
    ReleaseCaptureHandler();
    // Comes before the click tests: the release of a drag or a long press ends here and neither
    // folds the thread nor asks for a body.
    if (m_pressHeld) {
        m_pressHeld = false;
        m_clicks.reset();
        return;
    }
    if (doubleClick) {
        requestBody();
        return;
    }
    // A click near the box acts at once instead of waiting out the double-click time. The tracker
    // is reset first, so that OnMouseUpdate() does not fold the same click a second time. The 22
    // is only a rough limit; foldAt() tests the real box.
    if (px < 22 && m_clicks.clicks() == 1) {
        m_clicks.reset();
        foldAt(px, dragAnchorY);
    }
}

void CBBLineGump::OnRButtonUp(int px, int py)
{
    if (CBBGump* b = board()) b->OnRButtonUp(px + x, py + y);  // the board closes: nothing of this line afterwards
}

// The clickable area is the size of the box art at the line's top left corner, the same area that
// drawBox() blanks. Clicks outside it, or on a line without replies, do nothing.
void CBBLineGump::foldAt(int px, int py)
{
    const int bw = GumpArtWidth(kBoxArt), bh = GumpArtHeight(kBoxArt);
    if (m_expand == kNoReplies || px < 0 || py < 0 || px >= bw || py >= bh) return;
    if (CBBGump* b = board()) b->ToggleExpand(this);
}

void CBBLineGump::requestBody()
{
    CBBGump* b = board();
    BoardBodyRequest& r = boardBodyRequest();
    // While a body is awaited on whichever board, a further double-click is ignored, not queued.
    if (!b || r.busy()) return;
    r.pending = true;
    r.board = b->boardSerial();
    r.message = m_message;
    r.since = platform::clock().ticks();
    r.replyTo = m_parent;
    PacketStorage<kBulletinBoardRequestLength> m;
    BuildBulletinBoardRequest(m, 3, r.board, m_message);
    sendToCurrentConnection(m);
}
