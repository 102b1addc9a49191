/*
 * Runs the view and the editing of one HTML document inside a pixel buffer lent by the owner.
 * SetPicture derives the text rectangle, SetHTML supplies the document, and Render draws both and
 * measures the scroll range. Input handlers change the anchor, the end, the text or the offset and
 * then render again; edits scroll to the caret after that, because its position and the offset's
 * limit come from the fresh layout. The cut buffer is shared by all boxes, while the rest of the
 * state belongs to one box.
 */
#include "html/html_box_core.h"

#include "base/unicode.h"
#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gfx/unicode_font.h"
#include "gump/core/gump.h"
#include "gump/desktop/desktop.h"
#include "html/external_link.h"
#include "platform/events.h"
#include "platform/keys.h"

#include <algorithm>

namespace {

std::u16string& cutBuffer()
{
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static std::u16string buffer;
    return buffer;
}

constexpr int kLine = kHTMLLineHeight;
constexpr char16_t kFourSpaces[] = u"    ";

bool isKey(uint32_t key, uint32_t virtualKey) { return key == kExtendedKeyCode + virtualKey; }

// A key that types its character: a unit of the current font that is neither a control character
// nor one of the codes extended keys arrive as.
bool typesCharacter(uint32_t key)
{
    if (key < 0x20 || key > 0xFFFF || (key >= kExtendedKeyCode && key <= kExtendedKeyCode + 0xFF)) return false;
    return UnicodeHasGlyph(static_cast<char16_t>(key));
}

}  // namespace

const std::u16string& HTMLCutBuffer() { return cutBuffer(); }
void HTMLSetCutBuffer(std::u16string text) { cutBuffer() = std::move(text); }

// A null host is replaced by the object's own do-nothing one, so m_host can be called without a
// check. As m_host may point into the object itself, a copy would point at the wrong host.
HTMLBoxCore::HTMLBoxCore(int32_t boxId, uint32_t boxOptions, bool tab, HTMLBoxHost* host)
    : id(boxId), tabToParent(tab), options(boxOptions), m_host(host ? host : &m_noHost)
{
    const int32_t base = (options & (HTMLOption::SingleLine | HTMLOption::SmallFrame)) ? kHTMLBoxSmallFrame
                                                                                        : kHTMLBoxLargeFrame;
    // The nine arts are consecutive: a single-line box uses 3000 to 3008, in the order
    // HTMLDrawFrame expects.
    for (int i = 0; i < 9; ++i) frameArts[i] = base + i;
}

void HTMLBoxCore::SetPicture(uint16_t* pixels, int width, int height)
{
    m_pixels = pixels;
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    textRect = {0, 0, m_width, m_height};
    m_insetX = m_insetY = 0;
    // The left and top pieces set the inset for both opposite sides. With a left piece 10 wide, a
    // top piece 12 high and a scroll bar 15 wide, a 200 x 100 picture has its text in columns 10
    // to 175 and rows 12 to 88, and the scroll bar starts at 175 + 10 = 185.
    if (!(options & HTMLOption::NoFrame)) {
        int w = 0, h = 0;
        GumpArtGetSize(frameArts[3], &m_insetX, &h);
        GumpArtGetSize(frameArts[1], &w, &m_insetY);
        textRect.left += m_insetX;
        textRect.right -= m_insetX;
        textRect.top += m_insetY;
        textRect.bottom -= m_insetY;
    }
    if (hasScrollBar()) {
        int w = 0, h = 0;
        GumpArtGetSize(kHTMLBoxScrollBarArt, &w, &h);
        textRect.right -= w;
    }
}

int HTMLBoxCore::scrollBarX() const { return textRect.right + m_insetX; }
int HTMLBoxCore::scrollBarY() const { return textRect.top - m_insetY; }

void HTMLBoxCore::SetHTML(const char16_t* text)
{
    // The anchor and the end may now lie past the new text; InsertText moves such an anchor to the
    // end of the run, and DeleteSelection ignores such a selection.
    m_document = std::make_unique<HTMLDocument>(text, options);
    // This range holds only until the Render below puts the measured one in its place.
    scrollRange = kHTMLBoxNewTextRange;
    scrollOffset = 0;
    m_host->ThumbMoved(0, kHTMLBoxNewTextRange);
    Render();
}

void HTMLDrawFrame(const int32_t arts[9], uint16_t* pixels, int width, int height, int right, bool bottomRowOnly)
{
    if (!pixels || width < 1 || height < 1) return;
    right = std::min(right, width);
    int w[9] = {}, h[9] = {};
    for (int i = 0; i < 9; ++i) GumpArtGetSize(arts[i], &w[i], &h[i]);
    const Rect all{0, 0, right, height};
    auto piece = [&](int i, int x, int y, const Rect& clip) {
        if (w[i] > 0 && h[i] > 0) GumpArtDrawClipped(CopyWords, arts[i], clip, x, y, pixels, width, height);
    };
    // Tiles of piece i across [x0, x1) x [y0, y1), cut there.
    auto tile = [&](int i, int x0, int x1, int y0, int y1) {
        // A piece without width or height would keep the loops below from advancing, so it is
        // skipped.
        if (w[i] < 1 || h[i] < 1 || x1 <= x0 || y1 <= y0) return;
        // The clip cuts the last tile. An edge 40 wide over columns 10 to 110 is placed at 10, 50
        // and 90, and the third loses its right half.
        const Rect clip{x0, y0, x1, y1};
        for (int y = y0; y < y1; y += h[i])
            for (int x = x0; x < x1; x += w[i]) piece(i, x, y, clip);
    };
    const int top = h[1], bottom = height - h[7];
    if (!bottomRowOnly) {
        tile(1, w[0], right - w[2], 0, top);
        tile(3, 0, w[3], top, bottom);
        tile(4, w[3], right - w[5], top, bottom);
        tile(5, right - w[5], right, top, bottom);
        // Corners come after the edges and the centre, so a corner larger than its neighbours lies
        // on top of them.
        piece(0, 0, 0, all);
        piece(2, right - w[2], 0, all);
    }
    tile(7, w[6], right - w[8], bottom, height);
    piece(6, 0, height - h[6], all);
    piece(8, right - w[8], height - h[8], all);
}

void HTMLBoxCore::drawFrame()
{
    int right = m_width;  // the frame's right column stands left of the scroll bar
    if (hasScrollBar()) {
        int w = 0, h = 0;
        GumpArtGetSize(kHTMLBoxScrollBarArt, &w, &h);
        right -= w;
    }
    HTMLDrawFrame(frameArts, m_pixels, m_width, m_height, right, false);
}

void HTMLBoxCore::Render()
{
    auto draw = [this] {
        // The frame goes first because its centre piece covers the area the text is then drawn on.
        if (!(options & HTMLOption::NoFrame)) drawFrame();
        if (!m_document || !m_pixels) return 0;
        return m_document->Layout(m_pixels, m_width, m_height, &textRect, scrollOffset, anchor, end,
                                  (options & HTMLOption::NoFrame) != 0);
    };
    const int32_t content = draw();
    // The range is the part of the content that does not fit: 300 rows in an area 80 high give
    // 220. The minimum of 1 matters to ScrollTo, which ignores a range of 0.
    scrollRange = std::max<int32_t>(1, content - textRect.height());
    // Text that got shorter leaves the view inside it: the offset never stays beyond the range (the
    // kept lines are drawn again, nothing is measured).
    if (scrollOffset > scrollRange) {
        scrollOffset = scrollRange;
        draw();
    }
    m_host->ThumbMoved(scrollOffset, scrollRange);
    // The inversion works on the finished pixels, so it has to come after the last drawing pass.
    if (highlighted) HighlightRect(textRect);
}

void HTMLBoxCore::HighlightRect(const Rect& rect) { HTMLInvertRect(m_pixels, m_width, m_height, rect); }

// Takes 64 bits so that a sum or product beyond 32 bits is clamped and does not wrap. It does not
// redraw; the callers render.
void HTMLBoxCore::setOffset(int64_t offset)
{
    scrollOffset = static_cast<int32_t>(std::clamp<int64_t>(offset, 0, std::max(scrollRange, 0)));
    m_host->ThumbMoved(scrollOffset, scrollRange);
}

void HTMLBoxCore::ScrollTo(int position, int range)
{
    if (scrollRange <= 0 || range <= 0) return;
    // Scales from the thumb's range to the current one: position 50 of 100 with a scroll range of
    // 220 gives offset 110. Widening before the multiplication keeps the product from overflowing.
    setOffset(static_cast<int64_t>(position) * scrollRange / range);
    Render();
}

void HTMLBoxCore::ScrollStep(bool down)
{
    const int32_t before = scrollOffset;
    setOffset(static_cast<int64_t>(scrollOffset) + (down ? kLine : -kLine));
    // At either end the clamp leaves the offset as it was, and the redraw is saved.
    if (scrollOffset != before) Render();
}

// Compares the caret's line with the text area less the document's margins and shifts by the
// difference. With the lower limit at 200, a line ending at 215 adds 15 to the offset; a line
// already inside changes nothing. Call it after Render, since the clamp uses the range measured
// there.
void HTMLBoxCore::ScrollToCaret()
{
    if (!m_document) return;
    int x = 0, y = 0;
    if (!m_document->GetCaretPos(end, &x, &y, &textRect, scrollOffset)) return;
    const int64_t top = static_cast<int64_t>(textRect.top) + m_document->topMargin;
    const int64_t bottom = static_cast<int64_t>(textRect.bottom) - m_document->bottomMargin;
    int64_t offset = scrollOffset;
    if (y < top)
        offset -= top - y;
    else if (static_cast<int64_t>(y) + kLine > bottom)
        offset += static_cast<int64_t>(y) + kLine - bottom;
    else
        return;
    const int32_t before = scrollOffset;
    setOffset(offset);
    if (scrollOffset != before) Render();
}

// ---- editing

size_t HTMLBoxCore::firstRunLength() const
{
    return m_document && m_document->runCount() > 0 ? m_document->runs()[0].text.size() : 0;
}

std::u16string HTMLBoxCore::firstRunText() const
{
    return m_document && m_document->runCount() > 0 ? m_document->runs()[0].text : std::u16string();
}

// An anchor of -1 refuses edits, so after Escape typed keys have no effect until a caret is placed
// again.
bool HTMLBoxCore::canEdit() const { return editable() && m_document && m_document->runCount() > 0 && anchor >= 0; }

void HTMLBoxCore::InsertText(const char16_t* text, size_t count)
{
    if (!canEdit() || !text) return;
    const size_t len = firstRunLength();
    // The length before the insertion is what counts: a single-line run of exactly 100 units still
    // takes the text, one of 101 does not.
    if (((options & HTMLOption::SingleLine) && len > kHTMLBoxSingleLineLimit) || len > kHTMLBoxTextLimit) return;
    // The anchor can lie past the text when a shorter document was set; the text then goes at the
    // end of the run.
    if (static_cast<size_t>(anchor) > len) anchor = end = static_cast<int32_t>(len);
    m_document->InsertRunText(0, static_cast<size_t>(anchor), text, count);
    anchor += static_cast<int32_t>(count);
    end = anchor;
    Render();
    ScrollToCaret();
}

void HTMLBoxCore::DeleteSelection(bool cut)
{
    if (!canEdit()) return;
    const int32_t len = static_cast<int32_t>(firstRunLength());
    // A selection that reaches outside the run is left alone, not trimmed to fit.
    if (anchor == end || end < 0 || anchor > len || end > len) return;
    // The end lies before the anchor after a drag to the left: anchor 7 and end 3 erase four units
    // from position 3, and the caret lands at 3.
    const int32_t low = std::min(anchor, end), high = std::max(anchor, end);
    anchor = end = low;
    const std::u16string& text = m_document->runs()[0].text;
    // Copied before the erase, because the reference is to the run's own text, which the erase
    // changes.
    if (cut) cutBuffer() = text.substr(static_cast<size_t>(low), static_cast<size_t>(high - low));
    m_document->EraseRunText(0, static_cast<size_t>(low), static_cast<size_t>(high - low));
    Render();
    ScrollToCaret();
}

// Erases the one UTF-16 unit after the caret and ignores the selection. The caret keeps its
// position, which is why Backspace can step back first and then call this.
void HTMLBoxCore::DeleteAtCaret()
{
    if (!canEdit() || static_cast<size_t>(anchor) >= firstRunLength()) return;
    m_document->EraseRunText(0, static_cast<size_t>(anchor), 1);
    Render();
    ScrollToCaret();
}

// ---- the mouse

void HTMLBoxCore::emptyPlaceholder()
{
    // The flag falls on the first call even when there is no document. An owner whose initial text
    // must survive the first click has to clear it beforehand.
    if (!placeholder) return;
    placeholder = false;
    if (m_document && m_document->runCount() > 0) m_document->EraseRunText(0, 0, firstRunLength());
}

void HTMLBoxCore::LButtonDown(int x, int y)
{
    const bool inside = inText(x, y);
    if (editable() && inside) {
        emptyPlaceholder();
        if (m_document) {
            const int pos = m_document->GetTextPosAt(x, y, &textRect, scrollOffset);
            if (pos >= 0) anchor = end = pos;
        }
        Render();
        m_host->TakeFocus();
    }
    // Comes last because the parent's handler may destroy the box and this object with it. It also
    // works for a read-only box.
    if ((options & HTMLOption::PressButton) && inside) m_host->PressParentButton(id);
}

// Moves only the end, so the selection runs from where the button went down. Without an anchor a
// drag starts no selection, and a point outside the text area leaves it as it was.
void HTMLBoxCore::MouseDrag(int x, int y)
{
    if (!editable() || !inText(x, y)) return;
    emptyPlaceholder();
    if (m_document) {
        const int pos = m_document->GetTextPosAt(x, y, &textRect, scrollOffset);
        if (pos >= 0 && anchor >= 0) end = pos;
    }
    Render();
    m_host->TakeFocus();
}

void HTMLBoxCore::LButtonUp(int x, int y)
{
    if (!(options & (HTMLOption::PlainText | HTMLOption::LinksOff))) followLink(x, y);
}

void HTMLBoxCore::followLink(int x, int y)
{
    if (!m_document) return;
    std::u16string target;
    // The result is read in two ways. With a target, 1 means an internal page and other values an
    // external address; with an empty target, a value of 0 or more is the offset to scroll to, and
    // a negative one does nothing.
    const int found = m_document->GetLinkAt(x, y, &target);
    if (!target.empty()) {
        anchor = end = -1;
        if (found == 1) {
            // An internal page goes through the messenger ("/g"); without a messenger link nothing
            // is sent.
            const DesktopLinks& links = desktopLinks();
            if (links.messengerCommand) links.messengerCommand(1, unicodeToUtf8(target.c_str()));
        } else {
            HTMLOpenExternalLink(target.c_str());
        }
        Render();
    } else if (found >= 0) {
        // A place near the end of the document may lie beyond the furthest offset: 400 with a
        // range of 220 shows 220.
        scrollOffset = std::min(found, scrollRange);
        m_host->ThumbMoved(scrollOffset, scrollRange);
        Render();
    }
}

// ---- the keys

void HTMLBoxCore::moveVertically(bool down, bool shift)
{
    if (!m_document) return;
    int x = 0, y = 0;
    // Goes by pixels, not by counting characters: it finds where the caret is drawn and asks which
    // position lies one line height above or below. With Shift it starts from the end, which is
    // the side that moves.
    if (!m_document->GetCaretPos(shift ? end : anchor, &x, &y, &textRect, scrollOffset)) return;
    const int pos = m_document->GetTextPosAt(x, down ? y + kLine : y - kLine, &textRect, scrollOffset);
    // A position equal to the run's length counts as no hit. Without Shift the selection then
    // collapses onto the anchor; with Shift it stays.
    const bool found = pos >= 0 && static_cast<size_t>(pos) < firstRunLength();
    if (shift) {
        if (found) end = pos;
    } else if (found) {
        anchor = end = pos;
    } else {
        end = anchor;
    }
}

void HTMLBoxCore::KeyPress(uint32_t key, uint16_t modifiers)
{
    namespace vk = platform::vk;
    // Shift held together with Ctrl or Alt counts as not held, so such keys neither extend the
    // selection nor cut or paste.
    const bool shift = (modifiers & platform::ModShift) && !(modifiers & (platform::ModCtrl | platform::ModAlt));
    const bool readOnly = !editable();
    const bool single = options & HTMLOption::SingleLine;
    const int32_t len = static_cast<int32_t>(firstRunLength());
    auto navigated = [this] {
        Render();
        ScrollToCaret();
    };
    if (key == '\r') {
        if (single || readOnly) return;
        // Deleting first makes the new text replace the selection, and without a selection the
        // call does nothing. The tab, paste and character branches do the same.
        DeleteSelection(false);
        InsertText(u"\n", 1);
    } else if (key == '\t') {
        if (readOnly) return;
        if (tabToParent) {
            m_host->TabToParent();
            return;
        }
        DeleteSelection(false);
        InsertText(kFourSpaces, 4);
    } else if (key == '\b') {
        if (readOnly) return;
        if (anchor != end && anchor >= 0 && end >= 0 && anchor <= len && end <= len) {
            DeleteSelection(false);
        } else if (anchor >= 1) {
            // Backspace steps back and deletes forwards: with the caret at 2 in "abc" it moves to
            // 1 and erases the "b".
            anchor = end = anchor - 1;
            DeleteAtCaret();
        }
    } else if (key == 27) {
        // Escape has no read-only test, so it gives up the focus in each kind of box.
        m_host->ReleaseFocus();
        anchor = end = -1;
        Render();
    } else if (isKey(key, vk::Left)) {
        if (readOnly) return;
        if (shift) {
            // The test for above 0 stops at the start of the text and also leaves an absent
            // selection at -1.
            if (end > 0) --end;
        } else if (anchor >= 1) {
            anchor = end = anchor - 1;
        } else if (anchor == 0) {
            // Already at the start: the caret stays and only the selection is dropped.
            end = 0;
        }
        navigated();
    } else if (isKey(key, vk::Right)) {
        if (readOnly) return;
        if (shift) {
            if (end >= 0 && end < len) ++end;
        } else if (anchor >= 0 && anchor < len) {
            anchor = end = anchor + 1;
        } else if (anchor >= 0 && anchor <= len) {
            end = anchor;
        }
        navigated();
    } else if (isKey(key, vk::Up) || isKey(key, vk::Down)) {
        if (single || readOnly) return;
        moveVertically(isKey(key, vk::Down), shift);
        navigated();
    } else if (isKey(key, vk::Home) || isKey(key, vk::End)) {
        if (readOnly) return;
        const int32_t to = isKey(key, vk::Home) ? 0 : len;
        if (shift) {
            if (end >= 0) end = to;
        } else if (anchor >= 0) {
            anchor = end = to;
        }
        navigated();
    } else if (isKey(key, vk::Delete)) {
        if (readOnly) return;
        // Without a selection, Delete takes the unit after the caret and the cut buffer is
        // untouched, Shift or not; with one, Shift also copies it to the cut buffer.
        if (anchor == end)
            DeleteAtCaret();
        else
            DeleteSelection(shift);
    } else if (isKey(key, vk::Insert)) {
        if (readOnly || !shift) return;
        // Passing false keeps the removed selection out of the cut buffer, which is about to be
        // pasted.
        DeleteSelection(false);
        const std::u16string paste = cutBuffer();
        if (!paste.empty()) InsertText(paste.data(), paste.size());
    } else {
        // Tested before the deletion, so that a key without a glyph does not cost the player the
        // selection.
        if (readOnly || !typesCharacter(key)) return;
        DeleteSelection(false);
        const char16_t unit = static_cast<char16_t>(key);
        InsertText(&unit, 1);
    }
}
