/*
 * Shows the message store and the address book as two scrolling lists, each a framed picture with
 * child rows made of HTML boxes. Refresh redraws the frame and rebuilds the rows from the store
 * while holding its lock. A press goes from the row to its view, which changes the selection and
 * sets `dirty`; the next Draw then refreshes. The delay matters, because a rebuild deletes the
 * rows and the pressed row is still running its handler. Selections are kept as message ids or an
 * address, since store indexes shift.
 */
#include "messenger/messenger_views.h"

#include "gfx/text_target.h"
#include "gfx/unicode_font.h"
#include "gump/controls/thumb_gump.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "html/html_box.h"
#include "html/html_box_core.h"
#include "messenger/gms_sock.h"
#include "messenger/messenger_state.h"
#include "messenger/messenger_store.h"
#include "platform/events.h"

#include <algorithm>

namespace {

constexpr const char* kTableTag = "MessengerView framedata";
constexpr const char* kPictureTag = "MessengerView frame0";
constexpr int32_t kFrameArts[9] = {3500, 3501, 3502, 3503, 3504, 3505, 3506, 3507, 3508};
constexpr uint32_t kAddressStyle = 439;

// A row of a view: a group header, a message or an address, made of HTML boxes.
class MessengerRow : public ChatFrameGump {
public:
    enum Kind { kGroup, kMessage, kAddress };
    // The row starts as 1 by 1; BuildRows sets its place, size and owning view afterwards. `index`
    // is a store position at the time of the build, so it is good only until the store changes.
    MessengerRow(CGump* view, Kind k, int i, bool openGroup) : ChatFrameGump(0, 0, 1, 1), kind(k), index(i), open(openGroup)
    {
        debugName = "MessengerRow";
        CGumpManager::AddGump(this, view);
    }
    HTMLBox* addBox(uint32_t style, const std::u16string& text, int bx, int bw, bool selected)
    {
        auto* box = new HTMLBox(this, 0, style, false);
        // In a narrow view the column arithmetic can give a zero or negative width, which is
        // raised to 1 here.
        box->SetRect(bx, 0, std::max(bw, 1), MessengerMessageView::kRow);
        box->SetHTML(text);
        if (selected) box->HighlightRect(Rect{0, 0, box->width, box->height});
        return box;
    }
    // A row has no picture of its own (its boxes draw it), so the base test would never hit it: a
    // press anywhere in its band is the row's.
    bool IsPointInside(int px, int py) override { return px >= 0 && py >= 0 && px < width && py < height; }
    void OnLButtonDown(int px, int py) override
    {
        // Shift counts only when neither Ctrl nor Alt is held with it.
        const bool shift = (platform::modifierState() & platform::ModShift) &&
                           !(platform::modifierState() & (platform::ModCtrl | platform::ModAlt));
        CGump* view = parent;
        if (messages) {
            if (kind == kMessage) messages->PressMessage(index, shift);
            else messages->PressGroup(index, open);
        } else if (addresses) {
            addresses->Select(index);
        }
        // Adding the row's x and y turns the point into the view's coordinates; the view does the
        // same for its parent, so the window gets the press in its own coordinates.
        if (view) view->OnLButtonDown(px + x, py + y);
    }
    void OnLButtonUp(int px, int py) override
    {
        if (parent) parent->OnLButtonUp(px + x, py + y);
    }
    void OnMouseDrag(int px, int py) override
    {
        if (parent) parent->OnMouseDrag(px + x, py + y);
    }
    Kind kind;
    int index;
    // Whether the group was open when the row was built; PressGroup uses it to choose between
    // closing and opening.
    bool open;
    // BuildRows sets one of these two pointers, and it decides which view a press acts on. With
    // neither set, a press is only passed on.
    MessengerMessageView* messages = nullptr;
    MessengerAddressView* addresses = nullptr;
};

// Replaces the picture with a new one of the given size, so the old drawing is lost and the caller
// has to refresh afterwards, as both SetRect methods do.
void makePicture(CGump* g, int w, int h)
{
    g->width = std::max(w, 1);
    g->height = std::max(h, 1);
    g->pitch = g->width;
    if (g->frames) {
        FreeGumpBitmap(g->frames[0].picture, kPictureTag);
        g->frames[0].picture = NewFramePicture(g->width, g->height, kPictureTag);
    }
}

void frameOf(CGump* g)
{
    GumpBitmap* p = g->framePicture(0);
    if (p) HTMLDrawFrame(kFrameArts, p->pixels(), g->width, g->height, g->width, false);
}

void text(CGump* g, uint32_t style, const char16_t* t, int x, int y, int32_t colour)
{
    GumpBitmap* p = g->framePicture(0);
    // Leaves before the style is pushed, so that each push keeps its matching pop.
    if (!p) return;
    UnicodePushStyle(style);
    UnicodeDrawText(TextTarget(p), t, x, y, ChatShownColour(colour), Rect{0, 0, g->width, g->height});
    UnicodePopStyle();
}

std::u16string padded(const char16_t* header)
{
    std::u16string t = header;
    if (t.size() < MessengerMessageView::kHeaderChars) t.resize(MessengerMessageView::kHeaderChars, u' ');
    return t;
}

int artWidth(int32_t art) { return ChatArtWidth(art); }
int artHeight(int32_t art) { return ChatArtHeight(art); }

// Gives the scroll distance, rounded up to whole rows. With kRow 20, 10 rows, top 20 and bottom
// 125 the sum is 115, which becomes 120. The extra row makes room for the message view's header
// line; the address view has no header, so it can scroll one blank row past its end. A list that
// fits gives 1, which keeps the range positive for OnScrollTo.
int scrollRangeFor(int rows, int top, int bottom)
{
    int range = MessengerMessageView::kRow * rows + top - bottom + MessengerMessageView::kRow;
    range = (range + MessengerMessageView::kRow - 1) / MessengerMessageView::kRow * MessengerMessageView::kRow;
    return range <= 0 ? 1 : range;
}

int roundDown(int v) { return v / MessengerListView::kRow * MessengerListView::kRow; }

void deleteRows(std::vector<CGump*>& rows)
{
    for (CGump* r : rows) delete r;
    rows.clear();
}

void placeScrollBar(CGump* view, ChatScrollBar* bar, int topEdge, int bottomEdge)
{
    if (!bar) return;
    // The bar is hidden only when the frame leaves no inner height; the number of rows plays no
    // part.
    bar->visible = topEdge < bottomEdge;
    if (bar->visible) bar->SetPosition(view->width - artWidth(kHTMLBoxScrollBarArt), 0, view->height);
}

void thumbTo(ChatScrollBar* bar, int offset, int range)
{
    if (bar && bar->thumb) SetScrollBarPosition(bar->thumb, offset, range);
}

std::u16string plural(int n, const char16_t* one, const char16_t* many)
{
    return messenger::Decimal(n) + (n == 1 ? one : many);
}

}  // namespace

// ---- the message view

MessengerMessageView::MessengerMessageView(HTMLGump* window, HTMLGump* o) : MessengerListView(o)
{
    debugName = kDebugName;
    MakeFrameTable(this, 1, kTableTag);
    // A 1 by 1 picture stands in until SetRect makes one of the real size.
    if (frames) frames[0].picture = NewFramePicture(1, 1, kPictureTag);
    scrollBar = new ChatScrollBar(this);
    if (window) CGumpManager::AddGump(this, window);
}

MessengerMessageView::~MessengerMessageView()
{
    rows.clear();  // children: deleted with the view
    FreeFrameTable(this, {kPictureTag}, kTableTag);
}

void MessengerMessageView::SetRect(int px, int py, int w, int h)
{
    layOutFrame(px, py, w, h);
    UnicodePushStyle(2);
    // The date column is as wide as this sample text in style 2, trailing spaces included.
    const int w12 = UnicodeTextWidth(u"12/30/99    ");
    UnicodePopStyle();
    fromX = left;
    // With left 10, areaWidth 300 and w12 60, the subject starts at 125 and the date at 240. The
    // lower limits keep both positive in a very narrow view.
    subjectX = std::max((left + areaWidth - w12) / 2, 1);
    dateX = std::max(areaWidth - w12, 2);
    Refresh();
}

void MessengerMessageView::drawFrame() { frameOf(this); }

void MessengerMessageView::Refresh()
{
    dirty = false;
    drawFrame();
    MessengerState& s = messengerState();
    // This overwrites the shared state, not just the picture: after a reconnection the view stays
    // "not available" until something sets another state.
    if (!MessengerConnected()) s.viewState = kViewUnavailable;
    const int tx = fromX + 2;
    // Done before the switch, so that a status text never stands among rows of an earlier list.
    deleteRows(rows);
    switch (s.viewState) {
    case kViewUnavailable: text(this, 4, u"Orvane Messenger not available", tx, top, 0x3C00); break;
    case kViewWaiting: text(this, 4, u"Waiting for messages...", tx, top, 0x3DEF); break;
    case kViewProcessing: text(this, 4, u"Processing...", tx, top, 0x3DEF); break;
    default:
        if (Messenger::messageCount() == 0) {
            text(this, 4, u"You have no messages.", tx, top, 1);
        } else {
            // Each header is padded to 66 characters with spaces, so that its underline runs on
            // across the column (and under the next header's start).
            text(this, kHeaderStyle, padded(u"From").c_str(), fromX + 2, top, 0x3DEF);
            text(this, kHeaderStyle, padded(u"Subject").c_str(), subjectX + 2, top, 0x3DEF);
            text(this, kHeaderStyle, padded(u"Date").c_str(), dateX + 2, top, 0x3DEF);
            BuildRows();
        }
        break;
    }
    // Comes last because BuildRows works out scrollRange anew.
    thumbTo(scrollBar, scrollOffset, scrollRange);
}

int MessengerMessageView::firstIndex() const { return firstId < 0 ? -1 : Messenger::findMessage(firstId); }

// If the last selected message has left the store, the selection shrinks to the first one; if that
// is gone too, the result is -1.
int MessengerMessageView::lastIndex() const
{
    if (lastId < 0) return firstIndex();
    int i = Messenger::findMessage(lastId);
    return i < 0 ? firstIndex() : i;
}

void MessengerMessageView::SelectOnly(int index)
{
    const MessengerMessage* m = Messenger::message(index);
    firstId = m ? m->id : -1;
    lastId = firstId;
    dirty = true;
}

void MessengerMessageView::ClearSelection()
{
    firstId = lastId = -1;
    dirty = true;
}

void MessengerMessageView::PressMessage(int index, bool shift)
{
    const MessengerMessage* m = Messenger::message(index);
    if (!m) return;
    const int first = firstIndex();
    // A shift press extends from the first selected message. With 5 to 8 selected, a press on 7
    // leaves 5 to 7, while a press on 2 gives 2 to 5: the old first becomes the last and 8 is
    // dropped.
    if (shift && first >= 0) {
        if (index < first) {
            lastId = firstId;
            firstId = m->id;
        } else {
            lastId = m->id;
        }
        dirty = true;
        return;
    }
    // A press on the only selected message asks the owner to read it (action 49). Inside a longer
    // selection the press just narrows it to that message.
    if (first == index && lastIndex() == index) {
        if (owner) {
            owner->buttonValue = 49;
            owner->HandleButtonPress(49);
        }
        return;
    }
    SelectOnly(index);
}

void MessengerMessageView::PressGroup(int index, bool open)
{
    // A group is open because it holds the first selected message, so clearing the selection
    // closes it, and selecting a closed group's first message opens it.
    if (open) ClearSelection();
    else PressMessage(index, false);
}

void MessengerMessageView::BuildRows()
{
    // The lock is not recursive; the Messenger readers used below do not take it, and nothing
    // called under it may.
    std::lock_guard<std::mutex> guard(Messenger::lock());
    deleteRows(rows);
    const int count = Messenger::messageCount();
    const int first = firstIndex(), last = lastIndex();
    const int lo = std::min(first, last), hi = std::max(first, last);
    // Rows start one row below `top`, under the header line, and move up by the scroll offset.
    int y0 = top - scrollOffset + kRow;
    int laid = 0, made = 0;
    // Only rows wholly inside the area are made; one that would be cut at an edge is left out.
    auto visible = [&](int ry) { return ry >= top + kRow && ry + kRow <= bottom; };
    for (int g = 0; g < count;) {
        const MessengerMessage* head = Messenger::message(g);
        const bool byTo = !head->toName.empty();
        int end = g + 1;
        bool unread = head->read == 0;
        for (; end < count; ++end) {
            const MessengerMessage* m = Messenger::message(end);
            // Messages with a recipient name group by it, the others by sender. Those others are
            // stored in time order alone, so mail from Bob, Ann and Bob makes three groups, not
            // two.
            if (byTo ? m->toName != head->toName : (!m->toName.empty() || m->fromName != head->fromName)) break;
            if (m->read == 0) unread = true;
        }
        const int n = end - g;
        const bool open = first >= g && first < end;
        const int ry = y0 + laid * kRow;
        // Rows out of sight are counted too, since later positions and the scroll range depend on
        // the full number.
        ++laid;
        if (visible(ry) && made < 3 * kMaxRows) {
            auto* row = new MessengerRow(this, MessengerRow::kGroup, g, open);
            row->messages = this;
            row->x = left;
            row->y = ry;
            row->width = areaWidth;
            row->height = kRow;
            std::u16string t = byTo ? plural(n, u" Message for ", u" Messages for ") + head->toName
                                    : plural(n, u" Message from ", u" Messages from ") + head->fromName;
            row->addBox(unread ? kUnreadStyle : kReadStyle, t, 15, areaWidth - 17, false);
            rows.push_back(row);
            ++made;
        }
        if (open) {
            for (int i = g; i < end; ++i) {
                const int my = y0 + laid * kRow;
                ++laid;
                if (!visible(my) || made >= 3 * kMaxRows) continue;
                const MessengerMessage* m = Messenger::message(i);
                auto* row = new MessengerRow(this, MessengerRow::kMessage, i, false);
                row->messages = this;
                row->x = left;
                row->y = my;
                row->width = areaWidth;
                row->height = kRow;
                const uint32_t style = m->read == 0 ? kUnreadStyle : kReadStyle;
                // Without a selection lo and hi are both -1, and the first test then marks
                // nothing.
                const bool sel = lo >= 0 && i >= lo && i <= hi;
                // Column positions belong to the view while boxes are placed within the row, so
                // `left` is taken off. With left 10, subjectX 125 and dateX 240 the boxes start at
                // 30, 115 and 230.
                const int fx = fromX + 30 - left, sx = subjectX - left, dx = dateX - left;
                row->addBox(style, m->fromName, fx, sx - fx - 2, sel);
                row->addBox(style, m->subject, sx, dx - sx - 2, sel);
                row->addBox(style, m->date, dx, areaWidth - dx - 2, sel);
                rows.push_back(row);
                ++made;
            }
        }
        g = end;
    }
    rowCount = laid;
    scrollRange = scrollRangeFor(laid, top, bottom);
}

// ---- what both views share

void MessengerListView::layOutFrame(int px, int py, int w, int h)
{
    x = px;
    y = py;
    // Has to come first: it sets the limited width and height that the edges below are derived
    // from.
    makePicture(this, w, h);
    left = artWidth(3503);
    top = artHeight(3501);
    areaWidth = width - artWidth(kHTMLBoxScrollBarArt) - left;
    bottom = height - top;
    placeScrollBar(this, scrollBar, top, bottom);
}

void MessengerListView::Draw(const Rect& rect)
{
    if (dirty) Refresh();
    DrawFrameZero(rect);
}

void MessengerListView::OnScrollTo(int position, int range, CGump*)
{
    if (scrollRange <= 0 || range <= 0) return;
    // The product is formed in 64 bits so that it cannot overflow. With kRow 20 and scrollRange
    // 120, position 45 of 100 gives 54, rounded down to 40.
    scrollOffset = roundDown(static_cast<int>(static_cast<int64_t>(position) * scrollRange / range));
    Refresh();
}

void MessengerListView::OnScrollStep(int direction, CGump*)
{
    // Rounding after the clamp keeps the offset on a row boundary. For a list that fits, with kRow
    // 20, a step down is clamped to 1 and rounded to 0, so nothing is redrawn.
    int next = roundDown(std::clamp(scrollOffset + (direction ? kRow : -kRow), 0, scrollRange));
    if (next == scrollOffset) return;
    scrollOffset = next;
    Refresh();
}

void MessengerListView::OnKeyPress(uint32_t key)
{
    // Key 27 is Escape; focus held by another gump is left alone.
    if (key == 27 && CGumpManager::focusGump() == this) CGumpManager::ReleaseFocus();
}

void MessengerListView::OnLButtonDown(int px, int py)
{
    if (parent) parent->OnLButtonDown(px + x, py + y);
}
void MessengerListView::OnLButtonUp(int px, int py)
{
    if (parent) parent->OnLButtonUp(px + x, py + y);
}
void MessengerListView::OnMouseDrag(int px, int py)
{
    if (parent) parent->OnMouseDrag(px + x, py + y);
}

// ---- the address view

MessengerAddressView::MessengerAddressView(HTMLGump* window, HTMLGump* o, int f) : MessengerListView(o), flag(f)
{
    debugName = kDebugName;
    MakeFrameTable(this, 1, kTableTag);
    if (frames) frames[0].picture = NewFramePicture(1, 1, kPictureTag);
    scrollBar = new ChatScrollBar(this);
    if (window) CGumpManager::AddGump(this, window);
}

MessengerAddressView::~MessengerAddressView()
{
    rows.clear();
    FreeFrameTable(this, {kPictureTag}, kTableTag);
}

void MessengerAddressView::SetRect(int px, int py, int w, int h)
{
    layOutFrame(px, py, w, h);
    Refresh();
}

// An empty string means no selection. If several records share an address, the first of them is
// the one highlighted.
int MessengerAddressView::selectedIndex() const { return selected.empty() ? -1 : Messenger::findAddress(selected); }

void MessengerAddressView::Select(int index)
{
    const MessengerAddress* a = Messenger::address(index);
    selected = a ? a->address : std::u16string();
    dirty = true;
}

void MessengerAddressView::Refresh()
{
    dirty = false;
    frameOf(this);
    BuildRows();
    thumbTo(scrollBar, scrollOffset, scrollRange);
}

void MessengerAddressView::BuildRows()
{
    std::lock_guard<std::mutex> guard(Messenger::lock());
    deleteRows(rows);
    const int count = Messenger::addressCount();
    const int sel = selectedIndex();
    // Scans from the first record and skips those out of sight; the limit counts rows made, not
    // records passed.
    for (int i = 0; i < count && static_cast<int>(rows.size()) < kMaxRows; ++i) {
        const int ry = top - scrollOffset + i * kRow;
        if (ry < top || ry + kRow > bottom) continue;
        const MessengerAddress* a = Messenger::address(i);
        std::u16string t = a->name;
        // A flagged comment starts with a control unit from 1 to 5, so it is kept out of the shown
        // text.
        if (!a->comment.empty() && !a->flag) t += u" (" + a->comment + u")";
        auto* row = new MessengerRow(this, MessengerRow::kAddress, i, false);
        row->addresses = this;
        row->x = left;
        row->y = ry;
        row->width = areaWidth;
        row->height = kRow;
        row->addBox(kAddressStyle, t, 0, areaWidth - 2, i == sel);
        rows.push_back(row);
    }
    // Uses the full record count, not the rows made, so the whole book can be reached by
    // scrolling.
    scrollRange = scrollRangeFor(count, top, bottom);
}

