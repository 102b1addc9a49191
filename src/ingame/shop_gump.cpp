/*
 * Runs the pair of windows for trading with a vendor: a list of goods and the bill that collects
 * what is picked from it, in a buying and a selling mode. The shop window owns the bill lines and
 * does the price and name lookups; the bill window draws those lines, steps their quantities and
 * sends them. A change goes through AddToBill or AddSellRowToBill, which update the lines and then
 * have the bill recount and redraw. Each window's destructor deletes the other, so they close
 * together. Accept starts a signature that Update draws step by step, and the packet goes out when
 * the name is complete.
 */
#include "ingame/shop_gump.h"

#include "appstate/app.h"
#include "base/report.h"
#include "config/config.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/hue.h"
#include "gfx/skip_draw_handler.h"
#include "gfx/spans.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/thumb_gump.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "gump/core/gump_watch.h"
#include "gump/text/text_manager.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "window/surfaces.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/scene/gameview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kShopTable = "framedata for CShopGump";
constexpr const char* kShopFrame = "shop frame0";
constexpr const char* kBillTable = "framedata for CBillGump";
constexpr const char* kBillFrame = "bill frame0";
// An entry takes at least kEntryMin pixels of height, and kSeparator pixels for the strip stand
// between two entries. kTextWrap is used both for measuring and for drawing the text; if the two
// differed, entries would overlap or leave gaps.
constexpr int kEntryMin = 44, kSeparator = 18, kTextWrap = 100;

// Serial 0 and a serial that no longer names a mobile both give null, and the kind is checked
// before the cast. The lookup is made afresh on each use, so no pointer to the vendor has to
// outlive it.
CMobile* mobileNamed(uint32_t serial)
{
    CDynamicObj* o = serial ? CObjectManager::FindObject(serial) : nullptr;
    return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
}

// Callers add this to the top y of a line before calling Drawstring.
int fontBaseline(int font)
{
    int h = 0, b = 0;
    FontManager::LineMetrics(font, h, b);
    return b;
}

// Three consecutive gump arts as a strip from x across the clip's width: the left piece, the middle
// repeated, the right piece at the end.
void DrawHorizontalStrip(int x, int y, int32_t first, GumpBitmap* p, const Rect& clip)
{
    int w0 = 0, h0 = 0, w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    GumpArtGetSize(first, &w0, &h0);
    GumpArtGetSize(first + 1, &w1, &h1);
    GumpArtGetSize(first + 2, &w2, &h2);
    // A missing piece draws nothing at all. The check on the middle piece also keeps the loop
    // below from stepping by 0 and never ending.
    if (w0 == 0 || w1 == 0 || w2 == 0) return;
    const int width = clip.right - clip.left + 1;
    GumpArtDrawClipped(CopySpan, first, clip, x, y, p->pixels(), p->width, p->height);
    // The middle pieces may run on under the right piece, which is drawn last and set flush with
    // the clip's right edge. With the clip 32..226 the width is 195, so a right piece 10 wide
    // starts at 32 + 195 - 10 = 217 and ends at 226.
    for (int i = w0; i < width; i += w1) GumpArtDrawClipped(CopySpan, first + 1, clip, x + i, y, p->pixels(), p->width, p->height);
    GumpArtDrawClipped(CopySpan, first + 2, clip, x + width - w2, y, p->pixels(), p->width, p->height);
}

// A static art item into a picture at (x, y), clipped, hued when the hue names an entry; with 5-6-5
// output through a scratch copy, since the static art spans write 5-5-5.
void drawStaticArt(GumpBitmap* p, int art, int hue, int x, int y, const Rect& clip)
{
    const ArtItem* a = SkipDrawHandler::GetArt(art);
    if (!a || !p) return;
    // Hue 0 means unhued and gives -1, which leaves the plain copy span in place. Hues above 60000
    // are drawn as hue 2.
    const int index = hue ? HueManager::HueIndex(hue > 60000 ? 2 : hue) : -1;
    SpanCallback span = CopySpan;
    if (index >= 0) {
        SetSpanHue(index);
        span = HueSpan;
    }
    const bool convert = config().use565;
    std::vector<uint16_t> scratch;
    uint16_t* target = p->pixels();
    if (convert) {
        // The scratch starts as zeros, and the copy back below skips zeros, so pixels the art did
        // not touch keep what the picture already shows.
        scratch.assign(static_cast<size_t>(p->width) * p->height, 0);
        target = scratch.data();
    }
    // The draw handler's target is shared state: pitch and origin are saved with the pointer and
    // put back after the draw, or later drawing would land in this picture or in the freed
    // scratch.
    uint16_t* oldTarget = SkipDrawHandler::target();
    int oldPitch = SkipDrawHandler::targetPitch();
    ptrdiff_t oldOrigin = SkipDrawHandler::targetOrigin();
    SkipDrawHandler::SetTarget(target, p->width);
    SkipDrawHandler::DrawClipped(span, a, clip, x, y);
    SkipDrawHandler::SetTarget(oldTarget, oldPitch, oldOrigin);
    if (convert)
        for (size_t i = 0; i < scratch.size(); ++i)
            if (scratch[i]) p->pixels()[i] = Pixel555To565(scratch[i]);
}

int artHeight(int art)
{
    const ArtItem* a = SkipDrawHandler::GetArt(art);
    return a ? a->height() : 0;
}

// The static art of an item graphic, or -1 for one past the art table.
int itemArt(int graphic) { return graphic >= 0 && graphic < SkipDrawHandler::kArtIds - 0x4000 ? graphic + 0x4000 : -1; }

// The wrapped lines of an entry's text stand one line of the font apart (a line's own height,
// which a line without capitals or descenders makes short, would set it against the next).
int textLineStep()
{
    int h = 0, b = 0;
    FontManager::LineMetrics(CShopGump::kFont, h, b);
    return h;
}

// Uses the same wrap width and line step as the text drawing in RedrawList, so the height reserved
// for an entry matches the lines drawn in it.
int textHeight(const std::string& text)
{
    return FontManager::WrappedLineCount(CShopGump::kFont, text.c_str(), kTextWrap) * textLineStep();
}

// False when there is no connection as well as when the socket does not take the packet.
bool sendMessage(PacketBuffer& m)
{
    CClientSock* sock = currentConnection();
    return sock && sock->SendPacket(m);
}

}  // namespace

// ---- the shop

CShopGump::CShopGump(int px, int py, CMobile& vendor)
{
    x = normalX = px;
    y = normalY = py;
    init(vendor);
}

// Selling mode: the rows are handed over complete and kept here, whereas buying mode reads its
// goods live from the vendor's containers.
CShopGump::CShopGump(int px, int py, CMobile& vendor, std::vector<SellRow> rows) : m_sell(true), m_rows(std::move(rows))
{
    x = normalX = px;
    y = normalY = py;
    init(vendor);
}

// The shared part of both constructors. m_sell and m_rows must be set before it runs, since the
// art, the list and the bill all depend on them.
void CShopGump::init(CMobile& vendor)
{
    debugName = kDebugName;
    m_vendor = vendor.serial;
    owner = &vendor;
    artId = m_sell ? kSellArt : kBuyArt;
    SizeToGumpArt(this, artId);
    MakeFrameTable(this, 1, kShopTable);
    if (frames) frames[0].picture = NewFramePicture(width, height, kShopFrame);
    m_thumb = new CThumbGump(236, 66, true, 188, this, kThumbArt);
    CGumpManager::AddGump(m_thumb, this);
    m_thumb->SetPosition(0, 1);
    // Makes a button callback with its scroll step built in. The callback gets a plain CGump, so
    // the kind is checked before the cast.
    auto scroll = [](int delta) {
        return [delta](CGump* g) {
            if (g && g->IsShopGump()) static_cast<CShopGump*>(g)->ScrollBy(delta);
        };
    };
    CGumpManager::AddGump(new CButtonGump(232, 48, 251, 61, this, CButtonGump::kAutoRepeat, 0, scroll(-1), 0), this);
    CGumpManager::AddGump(new CButtonGump(234, 192, 252, 206, this, CButtonGump::kAutoRepeat, 0, scroll(1), 0), this);
    // The bill shows the gold the player's last status told; a later one reaches it through SetGold.
    m_gold = CObjectManager::player ? CObjectManager::player->gold : 0;
    RedrawList();
    // The bill comes last because its constructor already draws itself and asks this shop for its
    // lines and gold.
    m_bill = new CBillGump(x + kBillOffsetX, y + kBillOffsetY, *this, m_sell);
    CGumpManager::AddGump(m_bill);
}

CShopGump::~CShopGump()
{
    m_closing = true;
    if (CBillGump* bill = m_bill) {
        // Both links are cut before the delete: ~CBillGump deletes a shop it still points to,
        // which would run this destructor a second time.
        m_bill = nullptr;
        bill->forgetShop();
        delete bill;
    }
    // The goods the vendor showed go with the window; the next list brings them again.
    if (!m_sell)
        for (int layer : {kStockLayer, kPieceLayer})
            if (CContainerObj* c = layerContainer(layer)) c->ReleaseChildren();
    owner = nullptr;
    FreeFrameTable(this, {kShopFrame}, kShopTable);
}

// Null when the vendor is gone, the layer is out of range or empty, or the thing worn there is not
// a plain container; a mobile is ruled out explicitly. Callers treat null as an empty layer.
CContainerObj* CShopGump::layerContainer(int layer) const
{
    CMobile* v = mobileNamed(m_vendor);
    if (!v || layer < 0 || layer >= kMobileLayers) return nullptr;
    CDynamicObj* c = v->layers[layer];
    return c && c->IsContainer() && !c->IsMobile() ? static_cast<CContainerObj*>(c) : nullptr;
}

// Walks the linked contents of one layer. Null means the item is no longer on offer there, and
// callers use that to spot vanished goods.
CDynamicObj* CShopGump::itemOf(int layer, uint32_t serial) const
{
    CContainerObj* c = layerContainer(layer);
    for (CDynamicObj* d = c ? c->contents : nullptr; d; d = static_cast<CDynamicObj*>(d->worldLinks.next))
        if (d->serial == serial) return d;
    return nullptr;
}

// Gives the goods for sale as one flat list, stock first and then pieces, and rebuilds it only
// when a container changed. The reference is to the kept list, so a later call that rebuilds it
// invalidates iterators and may replace the entries.
const std::vector<CDynamicObj*>& CShopGump::buyEntries() const
{
    const CContainerObj* now[2] = {layerContainer(kStockLayer), layerContainer(kPieceLayer)};
    bool current = true;
    // The container pointer and its stamp must both match: a different container could happen to
    // carry the same stamp. A layer that was absent and still is counts as unchanged.
    for (int i = 0; i < 2; ++i)
        current = current && now[i] == m_builtFrom[i] && (!now[i] || now[i]->contentsStamp == m_builtStamps[i]);
    // The build count forces the first build, since two absent containers would otherwise look
    // current before anything was built.
    if (current && m_builds > 0) return m_entries;
    m_entries.clear();
    for (int i = 0; i < 2; ++i) {
        m_builtFrom[i] = now[i];
        m_builtStamps[i] = now[i] ? now[i]->contentsStamp : 0;
        for (CDynamicObj* d = now[i] ? now[i]->contents : nullptr; d; d = static_cast<CDynamicObj*>(d->worldLinks.next))
            m_entries.push_back(d);
    }
    ++m_builds;
    return m_entries;
}

int CShopGump::entryCount() const { return m_sell ? static_cast<int>(m_rows.size()) : static_cast<int>(buyEntries().size()); }

// Gives an empty string for an index outside the list. Names are cut at 255 characters, which
// leaves room in the buffer for the price. Measuring and drawing both take the text from here, so
// they wrap the same string.
std::string CShopGump::entryText(int index) const
{
    char text[320];
    if (m_sell) {
        if (index < 0 || index >= static_cast<int>(m_rows.size())) return std::string();
        const SellRow& r = m_rows[static_cast<size_t>(index)];
        std::snprintf(text, sizeof text, "%.255s at %dgp", r.name.c_str(), r.price);
    } else {
        const std::vector<CDynamicObj*>& e = buyEntries();
        if (index < 0 || index >= static_cast<int>(e.size())) return std::string();
        std::snprintf(text, sizeof text, "%.255s at %dgp", e[static_cast<size_t>(index)]->name.c_str(),
                      e[static_cast<size_t>(index)]->price);
    }
    return text;
}

// The taller of the art and the wrapped text. An entry without usable art counts as kEntryMin
// high, while small art keeps its real height, which RedrawList needs for centring. Art 20 high
// beside text 30 high gives 30.
int CShopGump::entryContentHeight(int index) const
{
    int art = -1;
    if (m_sell) {
        if (index >= 0 && index < static_cast<int>(m_rows.size())) art = itemArt(m_rows[static_cast<size_t>(index)].graphic);
    } else {
        const std::vector<CDynamicObj*>& e = buyEntries();
        if (index >= 0 && index < static_cast<int>(e.size())) art = itemArt(e[static_cast<size_t>(index)]->graphic);
    }
    return std::max(art >= 0 && artHeight(art) ? artHeight(art) : kEntryMin, textHeight(entryText(index)));
}

int CShopGump::entryHeight(int index) const { return std::max(entryContentHeight(index), kEntryMin); }

// Follows the layout of RedrawList from the top entry and gives -1 for an entry above the top or
// beyond the visible part. With entries 44 high the first stands at 66, the second at 66 + 44 + 18
// = 128 and the third at 190.
int CShopGump::entryY(int index) const
{
    int y0 = 66;
    for (int i = m_top; i < entryCount() && y0 <= 234; ++i) {
        if (i > m_top) y0 += kSeparator;
        if (i == index) return y0;
        y0 += entryHeight(i);
    }
    return -1;
}

// What is left to pick: the offered amount less the quantity already on the bill. A stack of 20
// with 5 on the bill gives 15. An index outside the list gives 0.
int CShopGump::available(int index) const
{
    if (m_sell) {
        if (index < 0 || index >= static_cast<int>(m_rows.size())) return 0;
        const SellRow& r = m_rows[static_cast<size_t>(index)];
        int on = 0;
        for (const BillLine& l : m_lines)
            if (l.serial == r.serial) on = l.quantity;
        return r.amount - on;
    }
    const std::vector<CDynamicObj*>& e = buyEntries();
    if (index < 0 || index >= static_cast<int>(e.size())) return 0;
    const CDynamicObj* d = e[static_cast<size_t>(index)];
    // An item from the piece layer counts as one whatever its amount says, matching the limit of 1
    // in AddToBill.
    const bool piece = d->container == layerContainer(kPieceLayer);
    int on = 0;
    for (const BillLine& l : m_lines)
        if (l.serial == d->serial) on = l.quantity;
    return (piece ? 1 : d->amount) - on;
}

// Repaints the whole frame picture from the background up, starting at entry m_top. It must be
// called after a change of the scroll position, the selection, the goods or the bill lines,
// because Draw merely shows the finished picture.
void CShopGump::RedrawList()
{
    GumpBitmap* p = framePicture(0);
    if (!p) return;
    std::fill(p->pixels(), p->pixels() + static_cast<size_t>(p->width) * p->height, 0);
    GumpArtDraw(CopySpan, artId, 0, 0, p->pixels(), p->width, p->height);
    const Rect clip{32, 60, 226, 234};
    const int baseline = fontBaseline(kFont);
    const std::vector<CDynamicObj*> none;
    // In selling mode an empty list stands in, so the vendor's containers are not read.
    const std::vector<CDynamicObj*>& entries = m_sell ? none : buyEntries();
    const int count = entryCount();
    int y0 = 66;
    for (int i = m_top; i < count && y0 <= 234; ++i) {
        if (i > m_top) {
            // The strip is left out when it would reach the lower edge, but its height is still
            // added so that the positions agree with entryY.
            if (y0 + kSeparator < 234) DrawHorizontalStrip(32, y0, kStripArt, p, clip);
            y0 += kSeparator;
        }
        const int h = entryHeight(i);
        const std::string text = entryText(i);
        FontManager::DrawstringBuf(82, y0 + 2, kFont, i == m_selected ? kSelectedHue : kHue, text.c_str(), kTextWrap, p,
                                   clip, 0, textLineStep(), false);
        char amount[16];
        std::snprintf(amount, sizeof amount, "%d", available(i));
        int aw = 0, ah = 0, ab = 0;
        FontManager::GetStringExtent(kFont, amount, &aw, &ah, &ab);
        // The count is set flush with x = 226 and hangs from the entry's bottom, so it moves down
        // with tall art or long text. For an entry 44 high its line starts 15 below the entry's
        // top.
        FontManager::Drawstring(226 - aw, y0 + h - 29 + baseline, kFont, kHue, amount, p, clip);
        int graphic = 0, hue = 0;
        if (m_sell) {
            graphic = m_rows[static_cast<size_t>(i)].graphic;
            hue = m_rows[static_cast<size_t>(i)].hue;
        } else {
            graphic = entries[static_cast<size_t>(i)]->graphic;
            hue = entries[static_cast<size_t>(i)]->hue;
        }
        // The art stands by the taller of itself and the text: at the entry's top when that is
        // a full entry's height, else centred in one by that height.
        const int art = itemArt(graphic);
        if (art >= 0) {
            // Content 44 or higher starts at the top; content 20 high is set (44 - 20) / 2 = 12
            // pixels down.
            const int c = entryContentHeight(i);
            drawStaticArt(p, art, hue, 32, c > 43 ? y0 : y0 + (kEntryMin - c) / 2, clip);
        }
        y0 += h;
    }
    if (y0 <= 234) DrawHorizontalStrip(32, y0, kStripArt, p, clip);
}

void CShopGump::Draw(const Rect& rect) { DrawFrameZeroClipped(rect); }

// Pixel value 0 is the transparent part of the picture, so a click there misses the window unless
// a visible child covers it. Children are asked in their own coordinates.
bool CShopGump::IsPointInside(int px, int py)
{
    const GumpBitmap* p = framePicture(0);
    if (p && px >= 0 && py >= 0 && px < p->width && py < p->height && p->pixels()[py * p->width + px] != 0) return true;
    for (CGump* c = firstChild; c; c = c->next)
        if (c->visible && c->IsPointInside(px - c->x, py - c->y)) return true;
    return false;
}

// Each entry here includes the separator below it, so a click on a strip selects the entry above.
// With entries 44 high from the top, py = 126 gives d = 62, which still fits the first 62 pixels,
// and py = 127 selects the second. Gives -1 below the last entry.
int CShopGump::entryIndexAt(int py) const
{
    int d = py - 64;
    const int count = entryCount();
    for (int i = m_top; i < count; ++i) {
        const int h = entryHeight(i) + kSeparator;
        if (h >= d) return i;
        d -= h;
    }
    return -1;
}

void CShopGump::OnLButtonDown(int px, int py)
{
    BringToFront(false);
    // Cleared on each press, then set again when the press lands on an entry. It decides whether
    // what follows is a pick (double click, targeting) or a drag of the window.
    m_selectedByPress = false;
    const bool second = m_click.press(px, py) == ClickTracker::Event::DoubleClick;
    dragAnchorX = px;
    dragAnchorY = py;
    if (px < kListLeft || px > kListRight || py < 64 || py > kListBottom) return;
    const int i = entryIndexAt(py);
    if (i < 0) return;
    m_selected = i;
    m_selectedByPress = true;
    RedrawList();
    (void)second;
}

void CShopGump::OnMouseDrag(int px, int py)
{
    m_click.moved(px, py);
    // A press that selected an entry does not move the window.
    if (!m_click.held() || m_selectedByPress) return;
    MoveBy(px - dragAnchorX, py - dragAnchorY, true);
    if (m_bill) {
        // The bill is moved by what separates it from its fixed offset, not by the mouse delta, so
        // the two windows line up again whatever distance the first move really covered.
        const int bx = x + kBillOffsetX - m_bill->x, by = y + kBillOffsetY - m_bill->y;
        if (bx || by) m_bill->MoveBy(bx, by, false);
    }
}

void CShopGump::OnMouseUpdate()
{
    // A single click on an entry while a target cursor is up hands that entry's item to the target.
    if (m_click.tick() != ClickTracker::Event::SingleClick || !m_selectedByPress) return;
    const CApp& app = theApp();
    if (!app.targeting() || !app.targetCallback) return;
    CDynamicObj* item = nullptr;
    if (m_sell) {
        if (m_selected >= 0 && m_selected < static_cast<int>(m_rows.size()))
            item = CObjectManager::FindObject(m_rows[static_cast<size_t>(m_selected)].serial);
    } else {
        std::vector<CDynamicObj*> e = buyEntries();
        if (m_selected >= 0 && m_selected < static_cast<int>(e.size())) item = e[static_cast<size_t>(m_selected)];
    }
    if (!item) return;
    TargetPick pick;
    auto callback = app.targetCallback;  // the call may replace the callback it runs from
    // The target gets null when no pick can be made from the item.
    callback(TargetPickFor(item, pick) ? &pick : nullptr);
}

void CShopGump::OnLButtonUp(int, int)
{
    const bool doubleClick = m_click.release();
    // m_selectedByPress belongs to the latest press, so a double click adds something only if its
    // second press landed on an entry.
    if (doubleClick && m_selectedByPress) AddSelected();
    ReleaseCaptureHandler();
}

// Adds the selected entry to the bill by the current auto-repeat step. The list is redrawn at the
// end because the remaining count of the entry has changed.
void CShopGump::AddSelected()
{
    if (!m_bill || !m_bill->editable()) return;
    const int step = AutoRepeatStep(this);
    if (m_sell) {
        if (!m_rows.empty()) AddSellRowToBill(m_selected, step);
    } else {
        const std::vector<CDynamicObj*>& e = buyEntries();
        if (m_selected >= 0 && m_selected < static_cast<int>(e.size())) {
            CDynamicObj* d = e[static_cast<size_t>(m_selected)];
            // The layer is worked out from the item's container, since AddToBill looks the item up
            // again in that layer and the line keeps it for later lookups.
            AddToBill(d->container == layerContainer(kPieceLayer) ? kPieceLayer : kStockLayer, d->serial, step);
        }
    }
    RedrawList();
}

// Erases first and tells the bill afterwards, because LineRemoved counts the lines that are left.
// Nothing is redrawn here; callers follow with billChanged.
void CShopGump::removeLine(size_t index)
{
    if (index >= m_lines.size()) return;
    m_lines.erase(m_lines.begin() + static_cast<long>(index));
    // The bill keeps its top line: one above it moves the top's index up with it; the top line
    // itself gives way to the next, or to the one before when it was the last.
    if (m_bill) m_bill->LineRemoved(static_cast<int>(index));
}

// The total is computed before the redraw, which prints it.
void CShopGump::billChanged()
{
    if (!m_bill) return;
    m_bill->UpdateTotal();
    m_bill->RedrawList();
}

// Changes one item's quantity by delta in buying mode, adding or removing its line as needed. It
// redraws the bill but not the goods list, whose remaining counts change too, so callers redraw
// that list afterwards. An item no longer in its layer changes nothing.
void CShopGump::AddToBill(int layer, uint32_t serial, int delta)
{
    if (m_sell) return;
    CDynamicObj* item = itemOf(layer, serial);
    if (!item) return;
    const int a = item->amount;
    auto it = std::find_if(m_lines.begin(), m_lines.end(), [&](const BillLine& l) { return l.serial == serial; });
    if (it != m_lines.end()) {
        // Worked in int so that a negative delta can pass below zero before the limits apply. A
        // line of 8 from a stock of 10 with delta 5 gives 13 and is cut to 10, or to kMaxQuantity
        // if that is lower; with delta -8 it gives 0 and the line goes.
        int q = it->quantity + delta;
        if (layer == kPieceLayer) q = std::min(q, 1);
        else q = std::min(q, a);
        q = std::min(q, kMaxQuantity);
        if (q >= 1) it->quantity = static_cast<uint16_t>(q);
        else removeLine(static_cast<size_t>(it - m_lines.begin()));
    } else {
        // A new line needs a positive delta, and stock must have something left. Pieces skip the
        // amount check and start at exactly 1.
        if (delta <= 0 || (layer != kPieceLayer && a <= 0)) return;
        int q = layer == kPieceLayer ? 1 : std::min(std::min(delta, a), kMaxQuantity);
        m_lines.push_back(BillLine{static_cast<uint8_t>(layer), serial, 0, static_cast<uint16_t>(q)});
    }
    billChanged();
}

// The selling counterpart of AddToBill: the limit is the amount in the row, and the line stores
// the row index so that price and name can be found without a search. Layer 0 is a filler here.
void CShopGump::AddSellRowToBill(int row, int delta)
{
    if (!m_sell || row < 0 || row >= static_cast<int>(m_rows.size())) return;
    const SellRow& r = m_rows[static_cast<size_t>(row)];
    const int a = r.amount;
    auto it = std::find_if(m_lines.begin(), m_lines.end(), [&](const BillLine& l) { return l.serial == r.serial; });
    if (it != m_lines.end()) {
        int q = std::min(std::min(it->quantity + delta, a), kMaxQuantity);
        if (q >= 1) it->quantity = static_cast<uint16_t>(q);
        else removeLine(static_cast<size_t>(it - m_lines.begin()));
    } else {
        if (delta <= 0 || a <= 0) return;
        m_lines.push_back(BillLine{0, r.serial, static_cast<uint16_t>(row), static_cast<uint16_t>(std::min(std::min(delta, a), kMaxQuantity))});
    }
    billChanged();
}

// Brings the bill and the list into line after one of the vendor's goods changed. Items not on the
// bill cause just the redraw; selling mode ignores the call, as its rows do not follow the
// containers.
void CShopGump::RefreshListEntry(uint32_t serial)
{
    if (m_sell) return;
    auto it = std::find_if(m_lines.begin(), m_lines.end(), [&](const BillLine& l) { return l.serial == serial; });
    if (it != m_lines.end()) {
        CDynamicObj* item = itemOf(it->layer, serial);
        if (!item) {
            removeLine(static_cast<size_t>(it - m_lines.begin()));
            TextManager::AddSystemText(0, 0, "Item removed from shopping list.");
            billChanged();
        } else if (it->layer == kStockLayer && item->amount < it->quantity) {
            // With 5 on the bill and the amount fallen to 3, the line becomes 3 and the player is
            // told. A fall to 0 removes the line, after the message. Piece lines are left alone,
            // being one each.
            it->quantity = item->amount;
            char text[320];
            std::snprintf(text, sizeof text, "%.255s dropped to quantity (%d).", item->name.c_str(), item->amount);
            TextManager::AddSystemText(0, 0, text);
            if (it->quantity == 0) removeLine(static_cast<size_t>(it - m_lines.begin()));
            billChanged();
        }
    }
    // The list may have shrunk, so the selection and the top are pulled back to the last entry, or
    // to 0 when the list is empty.
    m_selected = std::clamp(m_selected, 0, std::max(0, entryCount() - 1));
    m_top = std::clamp(m_top, 0, std::max(0, entryCount() - 1));
    RedrawList();
}

// Moves the top entry and then the thumb to match. The last entry can become the top, leaving
// empty space below it. The thumb's range is kept at 1 or more even for an empty list.
void CShopGump::ScrollBy(int delta)
{
    if (m_bill && !m_bill->editable()) return;
    const int count = entryCount();
    m_top = std::clamp(m_top + delta, 0, std::max(0, count - 1));
    RedrawList();
    if (m_thumb) m_thumb->SetPosition(m_top, std::max(1, count));
}

// The reverse of ScrollBy: the thumb has already moved, so the top is derived from it and the
// thumb is not set again.
void CShopGump::OnThumbDrag(int position, int range, CGump*)
{
    const int count = entryCount();
    if (count <= 0 || range <= 0) return;
    // Position 50 of range 100 with 7 entries gives 350 / 100 = 3. The full range would give 7,
    // one past the end, hence the clamp. The product is taken in 64 bits so it cannot overflow.
    m_top = std::clamp(static_cast<int>(static_cast<int64_t>(position) * count / range), 0, count - 1);
    RedrawList();
}

void CShopGump::SetGold(uint32_t gold)
{
    m_gold = gold;
    if (m_bill) m_bill->RedrawList();
}

// In selling mode the stored row counts only while it still carries the line's serial. A line
// whose goods cannot be found costs 0 and so adds nothing to the total.
int CShopGump::linePrice(const BillLine& l) const
{
    if (m_sell) return l.row < m_rows.size() && m_rows[l.row].serial == l.serial ? m_rows[l.row].price : 0;
    const CDynamicObj* item = itemOf(l.layer, l.serial);
    return item ? item->price : 0;
}

// Finds the goods the same way as linePrice, with an empty name when they are gone.
std::string CShopGump::lineName(const BillLine& l) const
{
    if (m_sell) return l.row < m_rows.size() && m_rows[l.row].serial == l.serial ? m_rows[l.row].name : std::string();
    const CDynamicObj* item = itemOf(l.layer, l.serial);
    return item ? item->name : std::string();
}

// ---- the bill

CBillGump::CBillGump(int px, int py, CShopGump& shop, bool sell) : m_shop(&shop), m_sell(sell)
{
    debugName = kDebugName;
    x = normalX = px;
    y = normalY = py;
    artId = sell ? kSellArt : kBuyArt;
    SizeToGumpArt(this, artId);
    MakeFrameTable(this, 1, kBillTable);
    if (frames) frames[0].picture = NewFramePicture(width, height, kBillFrame);
    m_thumb = new CThumbGump(236, 66, true, 154, this, CShopGump::kThumbArt);
    CGumpManager::AddGump(m_thumb, this);
    m_thumb->SetPosition(0, 1);
    // Turns a member function without arguments into a button callback, so that Accept and Clear
    // can share the kind check.
    auto call = [](void (CBillGump::*f)()) {
        return [f](CGump* g) {
            if (g && g->IsBillGump()) (static_cast<CBillGump*>(g)->*f)();
        };
    };
    auto scroll = [](int delta) {
        return [delta](CGump* g) {
            if (g && g->IsBillGump()) static_cast<CBillGump*>(g)->ScrollBy(delta);
        };
    };
    CGumpManager::AddGump(new CButtonGump(232, 50, 251, 62, this, CButtonGump::kAutoRepeat, 0, scroll(-1), 0), this);
    CGumpManager::AddGump(new CButtonGump(232, 156, 251, 171, this, CButtonGump::kAutoRepeat, 0, scroll(1), 0), this);
    CGumpManager::AddGump(new CButtonGump(34, 196, 54, 218, this, CButtonGump::kPush, 0, call(&CBillGump::Accept), 0), this);
    CGumpManager::AddGump(new CButtonGump(207, 200, 223, 215, this, CButtonGump::kPush, 0, call(&CBillGump::Clear), 0), this);
    // These two already read the shop's lines and gold, so the shop must be ready to answer when
    // it creates the bill.
    UpdateTotal();
    RedrawList();
}

CBillGump::~CBillGump()
{
    // Drops the pointers alone; the buttons were added as children of this gump.
    m_rowButtons.clear();
    if (CShopGump* shop = m_shop) {
        // Mirrors ~CShopGump: the link is cleared on both sides before the delete, so that neither
        // window is deleted twice.
        m_shop = nullptr;
        shop->forgetBill();
        delete shop;
    }
    FreeFrameTable(this, {kBillFrame}, kBillTable);
}

// A row button carries its line's serial in the signed value field; the cast restores the same 32
// bits. Anything that is not a button gives 0.
uint32_t CBillGump::RowSerial(const CGump* button)
{
    return button && button->IsButtonGump() ? static_cast<uint32_t>(static_cast<const CButtonGump*>(button)->value) : 0;
}

// Recounts from the lines each time instead of adjusting a running sum, so a changed price is
// picked up as well. Lines of 3 at 12 and 1 at 50 give 86.
void CBillGump::UpdateTotal()
{
    m_total = 0;
    if (!m_shop) return;
    for (const CShopGump::BillLine& l : m_shop->lines()) m_total += l.quantity * m_shop->linePrice(l);
}

// Repaints the whole bill: background, lines from m_top on, sums, and at the end the row buttons,
// so that the buttons follow each change of the lines or the scroll position.
void CBillGump::RedrawList()
{
    GumpBitmap* p = framePicture(0);
    if (!p) return;
    std::fill(p->pixels(), p->pixels() + static_cast<size_t>(p->width) * p->height, 0);
    GumpArtDraw(CopySpan, artId, 0, 0, p->pixels(), p->width, p->height);
    const int baseline = fontBaseline(CShopGump::kFont);
    const Rect clip{34, 68, 226, 154};
    if (m_shop) {
        const auto& lines = m_shop->lines();
        int y0 = 68;
        for (size_t i = static_cast<size_t>(std::max(0, m_top)); i < lines.size() && y0 <= 154; ++i, y0 += kLineStep) {
            const CShopGump::BillLine& l = lines[i];
            char text[64];
            std::snprintf(text, sizeof text, "%d", l.quantity);
            FontManager::Drawstring(34, y0 + baseline, CShopGump::kFont, CShopGump::kHue, text, p, clip);
            const std::string name = m_shop->lineName(l);
            // The name's clip ends at 226 - 40 = 186, where the first row button begins, so a long
            // name is shortened before the buttons.
            FontManager::DrawStringBufEllips(64, y0 + baseline, CShopGump::kFont, CShopGump::kHue, name.c_str(), p,
                                             Rect{clip.left, clip.top, clip.right - 40, clip.bottom});
            std::snprintf(text, sizeof text, "at %d g.p.", m_shop->linePrice(l));
            FontManager::Drawstring(64, y0 + baseline + 13, CShopGump::kFont, CShopGump::kHue, text, p, clip);
        }
        const Rect whole{0, 0, width, height};
        char text[32];
        std::snprintf(text, sizeof text, "%d", m_total);
        // Buying shows the total on the left and the player's gold on the right; selling shows the
        // total alone, on the right.
        if (!m_sell) {
            FontManager::Drawstring(70, 171 + baseline, CShopGump::kFont, kTotalHue, text, p, whole);
            std::snprintf(text, sizeof text, "%u", m_shop->gold());
            FontManager::Drawstring(188, 171 + baseline, CShopGump::kFont, kTotalHue, text, p, whole);
        } else {
            FontManager::Drawstring(188, 172 + baseline, CShopGump::kFont, kTotalHue, text, p, whole);
        }
    }
    layoutRowButtons();
}

// Matches the row buttons to the lines by serial rather than by position, so a button being held
// down survives when other lines come or go. Each visible line has two buttons, told apart by
// their art.
void CBillGump::layoutRowButtons()
{
    // Row buttons of lines that left the bill go; the others are placed by their line.
    std::vector<uint32_t> serials;
    if (m_shop)
        for (const CShopGump::BillLine& l : m_shop->lines()) serials.push_back(l.serial);
    // The index stays put after an erase, since the next button has moved into that slot.
    for (size_t i = 0; i < m_rowButtons.size();) {
        if (std::find(serials.begin(), serials.end(), RowSerial(m_rowButtons[i])) == serials.end()) {
            delete m_rowButtons[i];
            m_rowButtons.erase(m_rowButtons.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // Makes the callback of a row button: sign is 1 to increase and -1 to decrease, multiplied by
    // the auto-repeat step. It finds the line by the serial the button passed to the bill.
    auto step = [](int sign) {
        return [sign](CGump* g) {
            if (!g || !g->IsBillGump()) return;
            auto* bill = static_cast<CBillGump*>(g);
            CShopGump* shop = bill->shop();
            if (!shop || !bill->editable()) return;
            const uint32_t serial = static_cast<uint32_t>(bill->buttonValue);
            const int delta = sign * AutoRepeatStep(bill);
            for (const CShopGump::BillLine& l : shop->lines()) {
                if (l.serial != serial) continue;
                if (shop->sellMode()) shop->AddSellRowToBill(l.row, delta);
                else shop->AddToBill(l.layer, l.serial, delta);
                // The loop must end here: the call may have removed the line, which leaves the
                // loop's iterators invalid.
                break;
            }
            // The goods list is redrawn because its remaining counts depend on the bill. The shop
            // is asked for again rather than taken from before the change.
            if (bill->shop()) bill->shop()->RedrawList();
        };
    };
    // A line from the top on has its pair at y = 76 + 28 k, as high as the list leaves it (at most
    // 17), while y stays within 154; the pair of a line below that goes, and so does the pair of a
    // line scrolled above the top, which would otherwise stay where it stood, over the top line's.
    for (size_t k = 0; k < serials.size(); ++k) {
        const int row = static_cast<int>(k) - m_top;
        const int by = 76 + kLineStep * row;
        const bool shown = row >= 0 && by <= kRowButtonBottom;
        for (int32_t art : {kIncreaseArt, kDecreaseArt}) {
            CButtonGump* b = nullptr;
            for (CButtonGump* rb : m_rowButtons)
                if (RowSerial(rb) == serials[k] && rb->downArt == art) b = rb;
            if (!shown) {
                if (b) {
                    m_rowButtons.erase(std::find(m_rowButtons.begin(), m_rowButtons.end(), b));
                    delete b;
                }
                continue;
            }
            if (!b) {
                b = new CButtonGump(art == kIncreaseArt ? 186 : 206, by, this, CButtonGump::kAutoRepeat, 0,
                                    step(art == kIncreaseArt ? 1 : -1), art, art, 0);
                // The serial travels to the callback through the bill's buttonValue, so the
                // callback holds no pointer to the line.
                b->value = static_cast<int32_t>(serials[k]);
                b->passValue = 1;
                CGumpManager::AddGump(b, this);
                m_rowButtons.push_back(b);
            }
            // Existing buttons are moved as well as new ones, since scrolling or a removed line
            // changes their row.
            b->y = by;
            b->height = std::min(kRowButtonHeight, kRowButtonBottom - by);
        }
    }
}

// Draws the frame first and then the children with two different clips: the thumb may use the
// whole window, the other children are cut to the list area.
void CBillGump::Draw(const Rect& rect)
{
    if (!visible) return;
    DrawFrameZeroAlone(rect);
    const Rect g = screenRect();
    const Rect list{g.left + kListLeft, g.top + kListTop, g.left + kListRight, g.top + kListBottom};
    // Goes from the last child to the first, so the first child ends up on top.
    for (CGump* c = lastChild; c; c = c->prev) {
        if (!c->visible) continue;
        if (c->IsThumbGump()) {
            Rect r;
            if (RectsIntersect(rect, g)) {
                IntersectRects(rect, g, r);
                c->Draw(r);
            }
        } else if (RectsIntersect(rect, list)) {
            Rect r;
            IntersectRects(rect, list, r);
            c->Draw(r);
        }
    }
}

// Works like the shop's test: transparent pixels miss unless a visible child lies there.
bool CBillGump::IsPointInside(int px, int py)
{
    const GumpBitmap* p = framePicture(0);
    if (p && px >= 0 && py >= 0 && px < p->width && py < p->height && p->pixels()[py * p->width + px] != 0) return true;
    for (CGump* c = firstChild; c; c = c->next)
        if (c->visible && c->IsPointInside(px - c->x, py - c->y)) return true;
    return false;
}

void CBillGump::OnLButtonDown(int px, int py)
{
    if (m_shop) m_shop->BringToFront(false);
    m_click.press(px, py);
    dragAnchorX = px;
    dragAnchorY = py;
}

void CBillGump::OnMouseDrag(int px, int py)
{
    m_click.moved(px, py);
    if (!m_click.held()) return;
    MoveBy(px - dragAnchorX, py - dragAnchorY, true);
    if (m_shop) {
        // The same correction as in the shop's drag, seen from the other side: the shop is moved
        // to where its offset from the bill is right again.
        const int sx = x - CShopGump::kBillOffsetX - m_shop->x, sy = y - CShopGump::kBillOffsetY - m_shop->y;
        if (sx || sy) m_shop->MoveBy(sx, sy, false);
    }
}

void CBillGump::OnMouseUpdate() { m_click.tick(); }

void CBillGump::OnLButtonUp(int, int)
{
    m_click.release();
    ReleaseCaptureHandler();
}

void CBillGump::OnRButtonUp(int, int) { CloseOnRButtonUp(); }

// Scales the thumb position to a line index in the same way as the shop's list. An empty bill is
// left alone.
void CBillGump::OnThumbDrag(int position, int range, CGump*)
{
    const int count = m_shop ? static_cast<int>(m_shop->lines().size()) : 0;
    if (count <= 0 || range <= 0) return;
    m_top = std::clamp(static_cast<int>(static_cast<int64_t>(position) * count / range), 0, count - 1);
    RedrawList();
}

// Does nothing while the signature is being drawn.
void CBillGump::ScrollBy(int delta)
{
    if (m_signing) return;
    const int count = m_shop ? static_cast<int>(m_shop->lines().size()) : 0;
    m_top = std::clamp(m_top + delta, 0, std::max(0, count - 1));
    RedrawList();
    if (m_thumb) m_thumb->SetPosition(m_top, std::max(1, count));
}

void CBillGump::LineRemoved(int index)
{
    const int count = m_shop ? static_cast<int>(m_shop->lines().size()) : 0;
    if (index < m_top) --m_top;
    m_top = std::clamp(m_top, 0, std::max(0, count - 1));
    if (m_thumb) m_thumb->SetPosition(m_top, std::max(1, count));
}

void CBillGump::Clear()
{
    if (!editable() || !m_shop) return;
    // The lines are cleared directly, without removeLine, so the top, the total and the thumb are
    // reset here by hand. The shop's list is redrawn because the full amounts are available again.
    m_shop->lines().clear();
    m_top = 0;
    UpdateTotal();
    RedrawList();
    m_shop->RedrawList();
    if (m_thumb) m_thumb->SetPosition(0, 1);
}

void CBillGump::Accept()
{
    // Once sent, the bill waits for the server's answer: a second accept sends nothing.
    if (m_signing || m_sent) return;
    if (!m_shop || m_shop->lines().empty()) return;
    // Nothing is sent yet: Update draws the signature over several calls and sends the bill at its
    // end.
    m_signing = true;
    m_shownWidth = 0;
}

// Advances the signature by one step per call while signing. Once the name stands in full, it ends
// the signing and sends the bill, even if there was no picture to draw on.
void CBillGump::Update()
{
    if (!m_signing) return;
    GumpBitmap* p = framePicture(0);
    std::string name = config().PlayerName;
    if (name.empty()) name = "NoName";
    int tw = 0, th = 0, tb = 0;
    FontManager::GetStringExtent(kSignFont, name.c_str(), &tw, &th, &tb);
    const int w = std::min(tw + 2, kSignMax);
    // Decided before the width grows, so the last step both shows the full name and sends. If
    // kSignStep were 4 and w were 10, the widths would be 4, 8 and 10, with the sending on the
    // third call.
    const bool done = m_shownWidth + kSignStep >= w;
    m_shownWidth = std::min(m_shownWidth + kSignStep, w);
    if (p && th > 0) {
        // The name in a scratch picture, its first shown columns copied onto the bill.
        GumpBitmap* scratch = NewGumpBitmap(std::max(1, w), th, "bill signature");
        if (scratch) {
            FontManager::Drawstring(0, tb, kSignFont, kTotalHue, name.c_str(), scratch, Rect{0, 0, w, th});
            // Copies all columns shown so far, not just the new ones, so a redraw of the bill in
            // between is made good by the next step. The bounds keep the name inside the picture,
            // and zero pixels leave the bill's background visible.
            for (int yy = 0; yy < th && kSignY + yy < p->height; ++yy)
                for (int xx = 0; xx < m_shownWidth && kSignX + xx < p->width; ++xx) {
                    uint16_t v = scratch->pixels()[yy * scratch->width + xx];
                    if (v) p->pixels()[(kSignY + yy) * p->width + kSignX + xx] = v;
                }
            FreeGumpBitmap(scratch, "bill signature");
        }
    }
    if (done) {
        m_signing = false;
        send();
    }
}

// Turns the lines into the packet for the current mode. Selling needs serial and quantity; buying
// needs the layer as well.
void CBillGump::send()
{
    if (!m_shop) return;
    const auto& lines = m_shop->lines();
    if (lines.empty()) return;
    PacketStorage<8192> m;
    if (m_sell) {
        std::vector<SellRow> rows;
        for (const CShopGump::BillLine& l : lines) rows.push_back(SellRow{l.serial, l.quantity});
        BuildSellItems(m, m_shop->vendorSerial(), rows.data(), static_cast<int>(rows.size()));
    } else {
        std::vector<BuyRow> rows;
        for (const CShopGump::BillLine& l : lines) rows.push_back(BuyRow{l.layer, l.serial, l.quantity});
        BuildBuyItems(m, m_shop->vendorSerial(), 2, rows.data(), static_cast<int>(rows.size()));
    }
    // Set only when the packet was taken. After a failure it stays false, so Accept can start the
    // signature and the sending again.
    m_sent = sendMessage(m);
    if (!m_sent) ZQReport::warning("CBillGump::Update: no connection takes the bill; it stays open.\n");
}
