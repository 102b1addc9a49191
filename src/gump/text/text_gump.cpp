/*
 * Shows the journal kept by TextManager in a window whose view is two values: topEntry, the entry
 * at the top of the text, and topOffset, how many of its pixel rows are cut off above. Scrolling
 * by arrow, thumb or track changes that pair and turns the scroll lock on; new text moves the view
 * to the end unless the lock is on. Set the view first, then call PlaceThumb and Refresh, since
 * both read it. The buttons and the thumb come from journalControls(), whose entries must be
 * filled before the window is built.
 */
#include "gump/text/text_gump.h"

#include "config/config.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/gump_background.h"
#include "gfx/hue.h"
#include "gfx/spans.h"
#include "gfx/unicode_font.h"
#include "gump/controls/thumb_gump.h"
#include "gump/core/gump_manager.h"
#include "gump/text/text_manager.h"

#include <algorithm>
#include <array>
#include <cstring>

JournalControls& journalControls()
{
    static JournalControls controls;
    return controls;
}

namespace {

constexpr int kFallbackWidth = 288;  // when the window's art is missing, the text still has room
constexpr int kMaxSide = 4096;
constexpr int kThumbX = 256;
constexpr int kThumbY = 72;
constexpr int kTrackFromRight = 48;  // the thumb track: width - 48 .. width - 25
constexpr int kTrackToRight = 25;

int lastRow(int height) { return std::max(height - 1, 0); }

void minimizeJournal(CGump* journal) { journal->Minimize(); }
void resizeJournal(CGump* journal)
{
    if (journalControls().openResizeFrame) journalControls().openResizeFrame(journal);
}

CTextGump* journalOf(CGump* g) { return g && g->IsTextGump() ? static_cast<CTextGump*>(g) : nullptr; }

}  // namespace

CTextGump::CTextGump(int px, int py)
    : CGump(px, py, nullptr, nullptr, 2, GumpArtWidth(kFrameArt) > 0 ? GumpArtWidth(kFrameArt) : kFallbackWidth, kHeight)
{
    debugName = "text gump";
    width = pitch;  // the art's width rounded up to a multiple of 8
    // The text bounds come before ScrollToEnd, which wraps entries to textRight; the picture comes
    // before Refresh draws in it, and the controls before PlaceThumb, which needs the thumb.
    textRight = width - 49;
    textBottom = height - 78;
    makeFrame();
    topEntry = TextManager::oldest();
    ScrollToEnd();
    Refresh();
    makeControls();
    PlaceThumb();
}

CTextGump::~CTextGump() { FreeGumpBitmap(m_background, "journal background"); }

void CTextGump::makeFrame()
{
    frames[0].picture = NewGumpBitmap(pitch, height, "frame pBMP");
    int mw = 0, mh = 0;
    GumpArtGetSize(kMinimizedArt, &mw, &mh);
    minimizedWidth = mw;
    minimizedHeight = mh;
    if (mw > 0 && mh > 0) {
        GumpBitmap* small = NewGumpBitmap(mw, mh, "frame pBMP");
        if (small) GumpArtDraw(CopySpan, kMinimizedArt, 0, 0, small->pixels(), mw, mh);
        frames[1].picture = small;
    }
}

void CTextGump::makeControls()
{
    const JournalControls& c = journalControls();
    const int h94 = GumpArtHeight(kResizeArt);
    auto link = [this](CGump* child) {
        if (child) CGumpManager::AddGump(child, this);
        return child;
    };
    if (c.createThumb) thumb = link(c.createThumb(kThumbX, kThumbY, kHeight - h94 - 56, this, kThumbArt));
    if (c.createButton) {
        using K = JournalControls;
        minimizeButton = link(c.createButton(137, 0, this, K::Push, 0, minimizeJournal, kMinimizeArt, 0));
        resizeButton = link(c.createButton(137, kHeight - h94 - 3, this, K::Push, 0, resizeJournal, kResizeArt,
                                           kResizePressedArt));
        // The button starts in the state m_scrollLock holds; from then on its frame is the lock
        // itself.
        scrollLockButton = link(c.createButton(233, kHeight - h94 - 52, this, K::Toggle, m_scrollLock ? 1 : 0,
                                               JournalFollowToggle, 0, kScrollLockArt));
        upArrow = link(c.createButton(249, 56, this, K::AutoRepeat, 0, JournalScrollUp, kUpArrowArt, 0));
        downArrow = link(c.createButton(249, kHeight - h94 - 52, this, K::AutoRepeat, 0, JournalScrollDown,
                                        kDownArrowArt, 0));
    }
}

// ---- measuring and the view ------------------------------------------------------------------------

int CTextGump::EntryHeight(const JournalEntry* e) const
{
    if (!e) return 0;
    const int wrap = std::max(textRight - textLeft + 1, 1);
    // Heights are cached in the entry for one wrap width, so repeated walks over the whole journal
    // stay cheap and a resize to another width measures again. The const_cast below writes this
    // cache alone.
    if (e->wrapWidth == wrap) return e->wrappedHeight;
    int w = 0, h = 0, baseline = 0;
    if (e->kind == JournalEntry::Wide) UnicodeCalcInfo(e->wide.c_str(), wrap, &w, &h, &baseline);
    else FontManager::CalcInfoWrap(TextManager::kJournalFont, e->text.c_str(), wrap, &w, &h, &baseline, 2);
    auto* measured = const_cast<JournalEntry*>(e);
    measured->wrapWidth = wrap;
    measured->wrappedHeight = std::max(h, 0);
    return measured->wrappedHeight;
}

void CTextGump::ScrollToEnd()
{
    JournalEntry* e = TextManager::newest();
    if (!e) {
        topEntry = nullptr;
        topOffset = 0;
        return;
    }
    int offset = lastRow(EntryHeight(e));
    // Walks back from the newest entry until the text area is full. With room 50 and entries 20
    // high, the two newest leave 10, so the third becomes the top one with offset 19 - 10 = 9. If
    // the entries run out first, the view starts at the oldest with offset 0.
    int room = (textBottom - textTop) - 4;
    for (;;) {
        if (room < offset + 1) {
            if (room < offset) offset -= room;
            else offset = 0;
            break;
        }
        if (!e->older) {
            offset = 0;
            break;
        }
        room -= offset + 1;
        e = e->older;
        offset = lastRow(EntryHeight(e));
    }
    topEntry = e;
    topOffset = offset;
}

void CTextGump::TextPosition(int64_t& above, int64_t& total) const
{
    // above counts the pixels before the first visible row, total the height of the whole journal.
    // With three entries of 20, the third on top and offset 9, above is 20 + 20 + 9 = 49 and total
    // 60.
    above = total = 0;
    bool before = topEntry != nullptr;
    for (const JournalEntry* e = TextManager::oldest(); e; e = e->newer) {
        if (e == topEntry) before = false;
        int h = EntryHeight(e);
        total += h;
        if (before) above += h;
    }
    if (topEntry) above += topOffset;
}

bool CTextGump::thumbTrack(int& minY, int& maxY) const
{
    minY = maxY = 0;
    if (!thumb || !journalControls().thumbTrack) return false;
    journalControls().thumbTrack(thumb, minY, maxY);
    return true;
}

// Measured in the journal's own font (9), as the window draws it: with no line the thumb is at the
// top of its track.
void CTextGump::PlaceThumb()
{
    int minY = 0, maxY = 0;
    if (!thumbTrack(minY, maxY)) return;
    int64_t above = 0, total = 0;
    TextPosition(above, total);
    thumb->y = ThumbPositionFromHeights(minY, maxY, above, total);
}

void CTextGump::viewAt(int64_t d)
{
    // The inverse of TextPosition: finds the entry and row lying d pixels below the start of the
    // journal. For entries of 20, d = 49 passes two of them and gives the third with offset 9. A d
    // beyond the end stops at the last row of the newest entry.
    JournalEntry* e = TextManager::oldest();
    while (e && e->newer) {
        int h = EntryHeight(e);
        if (d < h) break;
        d -= h;
        e = e->newer;
    }
    topEntry = e;
    topOffset = e ? static_cast<int>(std::min<int64_t>(d, lastRow(EntryHeight(e)))) : 0;
}

// With a button, its frame is the one record of the lock and m_scrollLock is no longer updated, so
// read and write the lock through this method and setScrollLock.
bool CTextGump::scrollLocked() const { return scrollLockButton ? scrollLockButton->currentFrame == 1 : m_scrollLock; }

void CTextGump::setScrollLock(bool on)
{
    if (scrollLockButton) scrollLockButton->currentFrame = on ? 1 : 0;
    else m_scrollLock = on;
}

void CTextGump::EntryLeaving(const JournalEntry* entry)
{
    // Has to run while entry->newer is still valid, or topEntry would be left pointing at an entry
    // that is gone. When the last entry leaves, topEntry becomes null and JournalChanged sets it
    // again.
    if (topEntry != entry) return;
    topEntry = entry->newer;
    topOffset = 0;
}

void CTextGump::JournalChanged()
{
    if (!topEntry) topEntry = TextManager::oldest();
    if (!scrollLocked()) ScrollToEnd();
    PlaceThumb();
    Refresh();
}

// ---- drawing ------------------------------------------------------------------------------------

void CTextGump::Refresh(bool, bool)
{
    GumpBitmap* p = framePicture(0);
    if (!p) return;
    const size_t pixels = static_cast<size_t>(p->width) * p->height;
    const int wrap = std::max(textRight - textLeft + 1, 1);
    const Rect clip{textLeft, textTop, textRight + 1, textBottom + 1};
    // The window without its text is drawn once for each size and copied under every redraw.
    if (!m_background || m_background->width != p->width || m_background->height != p->height) {
        FreeGumpBitmap(m_background, "journal background");
        m_background = NewGumpBitmap(p->width, p->height, "journal background");
        m_composedClip.reset();
        if (!m_background) return;
        const int h93 = GumpArtHeight(kMinimizeArt), h94 = GumpArtHeight(kResizeArt);
        GumpBitmap* b = m_background;
        DrawVerticalStrip(kFrameArt, 2, b, h93 - 1, h94);
        GumpArtDraw(CopySpan, kTitleArt, 111, h93 + 10, b->pixels(), b->width, b->height);
        GumpArtDraw(CopySpan, kRuleArt, 30, h93 + 34, b->pixels(), b->width, b->height);
        GumpArtDraw(CopySpan, kRuleArt, 31, height - h94 - 48, b->pixels(), b->width, b->height);
    }
    // The text is drawn inside the clip alone, so once the picture holds the background whole only
    // the text area is put back under a redraw.
    const int pw = p->width, ph = p->height;
    // Clamped to the picture, so the row copies below stay inside it even when a small window puts
    // the text bounds outside.
    const Rect area{std::clamp(clip.left, 0, pw), std::clamp(clip.top, 0, ph), std::clamp(clip.right, 0, pw),
                    std::clamp(clip.bottom, 0, ph)};
    if (m_composedClip && m_composedClip->left == clip.left && m_composedClip->top == clip.top &&
        m_composedClip->right == clip.right && m_composedClip->bottom == clip.bottom) {
        if (!area.empty())
            for (int row = area.top; row < area.bottom; ++row)
                std::copy(m_background->row(row) + area.left, m_background->row(row) + area.right,
                          p->row(row) + area.left);
    } else {
        std::copy(m_background->pixels(), m_background->pixels() + pixels, p->pixels());
        m_composedClip = clip;
    }

    // A topOffset of 9 starts the first entry 9 rows above the text area, and the clip cuts them
    // off. Drawing stops at the first entry that would begin below the area.
    int y = textTop - topOffset;
    for (JournalEntry* e = topEntry; e && y <= textBottom; e = e->newer) {
        if (e->kind == JournalEntry::Wide) {
            UnicodeDrawTextWrapped(p, wrap, e->wide.c_str(), textLeft, y, UnicodeTextColour(e->hue), clip, false);
            int w = 0, h = 0, zero = 0;
            UnicodeCalcInfo(e->wide.c_str(), wrap, &w, &h, &zero);
            y += h;
        } else if (const JournalStamp* stamp = journalStamp(*e, wrap, p->width)) {
            for (const JournalStamp::Run& run : stamp->runs) {
                // Rows are clipped here, while columns need no test: the runs were cut to the same
                // text bounds and picture width, and a change in either makes a new stamp.
                const int row = y + run.row;
                if (row < area.top || row >= area.bottom) continue;
                CopySpan(p->row(row) + run.x, stamp->pixels.data() + run.at, run.length);
            }
            y += stamp->height;
        } else {
            y += FontManager::DrawstringBuf(textLeft, y, TextManager::kJournalFont, e->hue, e->text.c_str(), wrap, p,
                                            clip, 2, 0, false);
        }
    }
}

// Returns the entry's picture, drawn once and kept in the entry, or null when Refresh must draw
// the text itself. The entry owns the result, which lasts until the stamp is next replaced or
// reset.
const JournalStamp* CTextGump::journalStamp(JournalEntry& e, int wrap, int pictureWidth) const
{
    // Shaded rows are darkened by their distance from the first row the clip lets through, so a
    // cut entry differs from its stamp: those are drawn glyph by glyph.
    if (config().ShadedFonts) return nullptr;
    const CFont* font = FontManager::GetFont(TextManager::kJournalFont);
    if (!font) return nullptr;
    const bool use565 = config().use565;
    const int right = textRight + 1;
    // A hue recolours through its ramp, which is part of what the stamp holds.
    std::array<uint16_t, kHueColors> ramp{};
    if (e.hue != 0) {
        SetSpanHue(HueManager::HueIndex(e.hue));
        std::copy_n(SpanHueColors(), kHueColors, ramp.begin());
    }
    // The stamp holds just while the values that shaped its pixels are unchanged, so a new setting
    // that affects the drawing has to join this comparison and the copies below.
    if (const JournalStamp* s = e.stamp.get())
        if (s->font == font && s->fontGeneration == FontManager::generation() && s->partialHue == font->partialHue &&
            s->use565 == use565 && s->hue == e.hue && s->ramp == ramp && s->wrap == wrap && s->left == textLeft &&
            s->right == right && s->pictureWidth == pictureWidth)
            return s;
    e.stamp.reset();

    // Drawn once over 0: the glyph spans write their pixels whatever lies under them, and none of
    // them writes a 0 (a glyph's 0 pixels are skipped, a copied or 5-6-5 pixel of a non-zero one is
    // not 0) unless the hue's ramp holds one; such an entry is drawn directly. The entry's lines lie
    // within its height; the margins keep anything beyond it, and a drawing that reaches the
    // margins' outer rows is not trusted (it is drawn directly instead).
    if (e.hue != 0 && std::find(ramp.begin(), ramp.end(), uint16_t{0}) != ramp.end()) return nullptr;
    constexpr int kMargin = 4;
    constexpr int64_t kMaxStampPixels = 1 << 20;
    // Four spare rows above and below: an entry 20 high takes 28 rows. The 64-bit product is
    // tested before the buffer grows; at a picture width of 288 the limit allows 3640 rows.
    const int rows = EntryHeight(&e) + 2 * kMargin;
    if (pictureWidth <= 0 || static_cast<int64_t>(rows) * pictureWidth > kMaxStampPixels) return nullptr;
    const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(pictureWidth);
    static std::vector<uint16_t> scratch;  // kept between stamps: the main thread alone draws
    if (scratch.size() < count) scratch.resize(count);
    std::memset(scratch.data(), 0, count * sizeof(uint16_t));
    const Rect all{textLeft, 0, right, rows};
    const int drawn = FontManager::DrawstringBuf(textLeft, kMargin, TextManager::kJournalFont, e.hue, e.text.c_str(),
                                                 wrap, TextTarget(scratch.data(), pictureWidth, rows), all, 2, 0, false);
    auto stamp = std::make_shared<JournalStamp>();
    stamp->font = font;
    stamp->fontGeneration = FontManager::generation();
    stamp->partialHue = font->partialHue;
    stamp->use565 = use565;
    stamp->hue = e.hue;
    stamp->ramp = ramp;
    stamp->wrap = wrap;
    stamp->left = textLeft;
    stamp->right = right;
    stamp->pictureWidth = pictureWidth;
    stamp->height = drawn;
    // Each row keeps the span from its first to its last written pixel, 0 where nothing is written
    // (copied colour-keyed).
    const int from = std::clamp(textLeft, 0, pictureWidth), to = std::clamp(right, 0, pictureWidth);
    for (int r = 0; r < rows; ++r) {
        const uint16_t* a = scratch.data() + static_cast<size_t>(r) * pictureWidth;
        int first = from, last = to - 1;
        // Skips blank pixels four at a time: 8 bytes are read through memcpy, which has no
        // alignment demands, and first + 4 <= to keeps the read inside the text columns. From
        // column 40 with the first written pixel at 45, it stops at 44 and the single steps reach
        // 45.
        for (uint64_t w = 0; first + 4 <= to && (std::memcpy(&w, a + first, sizeof w), w == 0);) first += 4;
        while (first < to && a[first] == 0) ++first;
        if (first >= to) continue;
        while (a[last] == 0) --last;
        if (r == 0 || r == rows - 1) return nullptr;
        // The last value is an index taken before the insert, so it marks where this row's pixels
        // begin and stays right when the vector moves its storage. Row numbers count from the
        // entry's top: scratch row 4 is row 0.
        stamp->runs.push_back(JournalStamp::Run{r - kMargin, first, last - first + 1, stamp->pixels.size()});
        stamp->pixels.insert(stamp->pixels.end(), a + first, a + last + 1);
    }
    e.stamp = std::move(stamp);
    return e.stamp.get();
}

// ---- the mouse ----------------------------------------------------------------------------------

void CTextGump::Draw(const Rect& rect)
{
    if (!minimized) {
        CGump::Draw(rect);
        return;
    }
    const GumpBitmap* small = framePicture(1);
    if (!visible || !small) return;
    GumpDrawTarget t = CGumpManager::drawTarget();
    int left = 0, top = 0;
    GumpToScreenCoords(left, top);
    const Rect own{left, top, left + small->width, top + small->height};
    if (!t.pixels || !RectsIntersect(own, rect)) return;
    Rect part;
    IntersectRects(own, rect, part);
    BitmapBlitClipped(CopySpan, small->pixels(), part, small->width, small->height, left, top, t.pixels, t.width, t.height);
}

bool CTextGump::IsPointInside(int px, int py)
{
    // Pixels of 0 in the small picture do not count as inside, so its shape and not its rectangle
    // takes the mouse. The range tests come before the point is used as an index.
    if (minimized) {
        const GumpBitmap* small = framePicture(1);
        return small && px >= 0 && py >= 0 && px < small->width && py < small->height &&
               small->pixels()[py * small->width + px] != 0;
    }
    if (CGump::IsPointInside(px, py)) return true;
    for (CGump* c = firstChild; c; c = c->next)
        if (c->visible && c->IsPointInside(px - c->x, py - c->y)) return true;
    return false;
}

void CTextGump::OnLButtonDown(int px, int py)
{
    BringToFront(false);
    // At a width of 288 the track is columns 240 to 263, both included. A press there scrolls at
    // once and is not handed to m_clicks, so it can neither drag the window nor count towards a
    // double click.
    bool inTrack = !minimized && px >= width - kTrackFromRight && px <= width - kTrackToRight && py >= textTop &&
                   py <= textBottom;
    if (inTrack && TextManager::oldest()) {
        m_trackHeld = true;
        m_trackY = py;
        m_tick = 0;
        trackStep();
        return;
    }
    m_clicks.press(px, py);
}

void CTextGump::OnMouseUpdate()
{
    if (m_trackHeld) {
        if (++m_tick % 2 == 0) trackStep();
        return;
    }
    m_clicks.tick();  // a press held past the double-click time drags
}

void CTextGump::OnMouseDrag(int px, int py)
{
    if (m_trackHeld) return;
    m_clicks.moved(px, py);
    if (m_clicks.dragging()) MoveBy(px - m_clicks.anchorX(), py - m_clicks.anchorY(), true);
}

void CTextGump::OnLButtonUp(int, int)
{
    bool wasTrack = m_trackHeld;
    m_trackHeld = false;
    bool doubleClick = !wasTrack && m_clicks.release();
    ReleaseCaptureHandler();
    if (doubleClick && minimized) Restore();
}

void CTextGump::trackStep()
{
    int minY = 0, maxY = 0;
    if (!thumbTrack(minY, maxY) || !TextManager::oldest()) return;
    setScrollLock(true);
    if (!topEntry) topEntry = TextManager::oldest();
    const int target = m_trackY - 8;
    const bool back = target < thumb->y;
    JournalEntry* e = topEntry;
    int moved = 0;
    // Moves up to kTrackStep entries towards the pointer; when fewer are left, the view goes to
    // that end of the journal.
    while (moved < kTrackStep && (back ? e->older : e->newer)) {
        e = back ? e->older : e->newer;
        ++moved;
    }
    if (moved == kTrackStep) {
        topEntry = e;
    } else if (back) {
        topEntry = TextManager::oldest();
        topOffset = 0;
    } else {
        topEntry = TextManager::newest();
        topOffset = lastRow(EntryHeight(topEntry));
    }
    PlaceThumb();
    // The step may carry the thumb past the pointer. It is then set at the target and the view
    // worked out from it, so the view does not swing back and forth: going up to 100, a thumb
    // landing on 90 is put back to 100. OnThumbDrag redraws, hence the return.
    if (back ? thumb->y < target : thumb->y > target) {
        thumb->y = back ? std::max(target, minY) : std::min(target, maxY);
        OnThumbDrag(thumb->y - minY, maxY - minY, thumb);
        return;
    }
    Refresh();
}

void CTextGump::OnThumbDrag(int position, int range, CGump*)
{
    setScrollLock(true);
    // A range of 0 or less is caught here, before the division below. For total 600, range 100 and
    // position 25, the view starts at pixel 150. The thumb is not placed again, as it already
    // stands where it was dragged.
    if (position < 2 || range <= 0) {
        topEntry = TextManager::oldest();
        topOffset = 0;
    } else if (position >= range) {
        topEntry = TextManager::newest();
        topOffset = lastRow(EntryHeight(topEntry));
    } else {
        int64_t above = 0, total = 0;
        TextPosition(above, total);
        viewAt(total * position / range);
    }
    Refresh();
}

void CTextGump::Resize(int w, int h, int)
{
    w = std::clamp(w, 1, kMaxSide);
    h = std::clamp(h, 1, kMaxSide);
    const int dw = w - width, dh = h - height;
    // Runs before width and height take the new values, because the halves compared are those of
    // the old window. Going from 288 to 388 wide, a button at x 249 moves to 349 and one at 137
    // stays. The lock button follows the corner in both directions.
    for (CGump* c = firstChild; c; c = c->next) {
        if (c == scrollLockButton) {
            c->x += dw;
            c->y += dh;
        } else if (c == thumb) {
            if (journalControls().moveThumbTrack) journalControls().moveThumbTrack(c, dw, dh);
            else c->x += dw;
        } else {
            if (c->x > width / 2) c->x += dw;
            if (c->y > height / 2) c->y += dh;
        }
    }
    width = w;
    height = h;
    pitch = (w + 7) & ~7;
    FreeGumpBitmap(frames[0].picture, "frame pBMP");
    frames[0].picture = NewGumpBitmap(pitch, height, "frame pBMP");
    m_composedClip.reset();  // a new picture: the background goes in whole again
    textRight = width - 49;
    textBottom = height - 78;
    if (!scrollLocked()) ScrollToEnd();
    PlaceThumb();
    Refresh();
}

// ---- the scroll controls' callbacks ---------------------------------------------------------------

void JournalScrollDown(CGump* journal)
{
    CTextGump* t = journalOf(journal);
    if (!t) return;
    t->setScrollLock(true);
    if (JournalEntry* e = t->topEntry) {
        t->topOffset += CTextGump::kScrollStep;
        int h = t->EntryHeight(e);
        // With an entry 20 high, an offset that reaches 25 becomes 5 in the next newer entry.
        if (t->topOffset >= h) {
            if (e->newer) {
                t->topEntry = e->newer;
                t->topOffset -= h;
            } else {
                t->topOffset = lastRow(h);  // the newest line stays in view
            }
        }
    }
    t->PlaceThumb();
    t->Refresh();
}

void JournalScrollUp(CGump* journal)
{
    CTextGump* t = journalOf(journal);
    if (!t) return;
    t->setScrollLock(true);
    if (JournalEntry* e = t->topEntry) {
        t->topOffset -= CTextGump::kScrollStep;
        // An offset of -5 turns into 15 in an older entry 20 high; at the oldest entry it stops at
        // 0.
        if (t->topOffset < 0) {
            if (e->older) {
                t->topEntry = e->older;
                t->topOffset += t->EntryHeight(e->older);
            } else {
                t->topOffset = 0;
            }
        }
    }
    t->PlaceThumb();
    t->Refresh();
}

void JournalFollowToggle(CGump* journal)
{
    CTextGump* t = journalOf(journal);
    // While the lock is on the view stays put; when it is off the view jumps to the newest text at
    // once instead of waiting for the next JournalChanged.
    if (!t || t->scrollLocked()) return;
    t->ScrollToEnd();
    t->PlaceThumb();
    t->Refresh();
}
