/*
 * Keeps a linked list of text lines with their pixel heights and draws them from the foot upwards
 * into the gump's single picture. The scroll state is the pair offset and total, where total is
 * the content's height less the box's, and equal values mean the view is at the foot. A change to
 * the list settles these two, reports them to the chat parent and then redraws. The last line
 * doubles as the input line that the caret and the keys work on, and a hash index finds lines by
 * their text.
 */
#include "chat/chat_text_box.h"

#include "base/unicode.h"
#include "config/config.h"
#include "gfx/bitmap.h"
#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gfx/unicode_font.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "gump/core/gump_watch.h"
#include "gump/core/mouse.h"
#include "language/language.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

constexpr const char* kTableTag = "ChatTextBox framedata";
constexpr const char* kPictureTag = "ChatTextBox frame0";

constexpr uint32_t kBackspace = 8, kTab = 9, kEnter = 13, kEscape = 27;
// The added base keeps these apart from characters with the same low code: 0x2E alone is a full
// stop, with the base it is Delete.
constexpr uint32_t kEnd = kExtendedKeyCode + 0x23, kHome = kExtendedKeyCode + 0x24, kLeft = kExtendedKeyCode + 0x25,
                   kUp = kExtendedKeyCode + 0x26, kRight = kExtendedKeyCode + 0x27, kDown = kExtendedKeyCode + 0x28,
                   kDelete = kExtendedKeyCode + 0x2E;

// The live boxes by handle: a reply that comes after its box went finds nothing.
std::unordered_map<uint32_t, ChatTextBox*>& registry()
{
    static std::unordered_map<uint32_t, ChatTextBox*> boxes;
    return boxes;
}
uint32_t g_nextHandle = 1;

// At most three letters are copied, so the fourth byte stays zero; a null language gives an empty
// code.
void copyLanguage(char out[4], const char* language)
{
    std::memset(out, 0, 4);
    if (!language) return;
    for (int i = 0; i < 3 && language[i]; ++i) out[i] = language[i];
}

// The glyph index of a unit index: the highlighted range counts glyphs, not units.
int glyphIndex(const std::u16string& text, int unit)
{
    // Units without a glyph in the current font are not counted, so the caller must have selected
    // the line's font. If the second unit of three has no glyph, unit 2 maps to glyph 1.
    int glyphs = 0;
    for (int i = 0; i < unit && i < static_cast<int>(text.size()); ++i) {
        int xo, yo, w, h;
        if (UnicodeGetGlyph(text[static_cast<size_t>(i)], &xo, &yo, &w, &h)) ++glyphs;
    }
    return glyphs;
}

}  // namespace

// The box starts at 1 x 1; SetRect gives it its real size and a picture to draw in.
ChatTextBox::ChatTextBox(CGump* p, bool wrapLines, bool canSelect, int limit, int id, int32_t bg)
    : ChatFrameGump(0, 0, 1, 1)
{
    debugName = kDebugName;
    boxId = id;
    wrap = wrapLines ? 1 : 0;
    selectable = canSelect ? 1 : 0;
    lineLimit = std::max(limit, 1);
    background = bg;
    MakeFrameTable(this, 1, kTableTag);
    m_handle = g_nextHandle++;
    // Zero is skipped when the counter wraps, so it is never given out as a handle.
    if (g_nextHandle == 0) g_nextHandle = 1;
    registry()[m_handle] = this;
    CGumpManager::AddGump(this, p);
}

ChatTextBox::~ChatTextBox()
{
    // The handle goes first, so that FromHandle can no longer return a box that is being taken
    // down.
    registry().erase(m_handle);
    m_byText.clear();
    for (Line* l = m_first; l;) {
        Line* n = l->next;
        delete l;
        l = n;
    }
    m_first = m_last = nullptr;
    FreeFrameTable(this, {kPictureTag}, kTableTag);
}

ChatTextBox* ChatTextBox::FromHandle(uint32_t h)
{
    auto it = registry().find(h);
    return it == registry().end() ? nullptr : it->second;
}

void ChatTextBox::SetRect(int px, int py, int w, int h)
{
    x = px;
    y = py;
    width = std::max(w, 1);
    height = std::max(h, 1);
    pitch = width;
    if (frames) {
        FreeGumpBitmap(frames[0].picture, kPictureTag);
        frames[0].picture = NewFramePicture(width, height, kPictureTag);
    }
    // The new size must be set before this: the width decides where lines wrap and the height is
    // what total starts from.
    Relayout();
    Render();
}

// Measures with whatever font is current, so callers open a ChatFontScope first. The minimum
// height gives an empty line a row of its own.
int ChatTextBox::measure(const std::u16string& text) const
{
    int w = 0, h = kMinLineHeight, zero = 0;
    if (wrap) UnicodeCalcInfo(text.c_str(), wrapWidth(), &w, &h, &zero);
    else UnicodeCalcInfoSimple(text.c_str(), &w, &h, &zero);
    return std::max(h, kMinLineHeight);
}

void ChatTextBox::report()
{
    if (ChatFrameGump* p = chatParent()) p->OnScrollInfo(offset, total, boxId);
}

void ChatTextBox::indexLine(Line* l)
{
    // The hash is kept in the line because the text may be edited later; unindexLine needs the old
    // hash to find the right bucket.
    l->key = std::hash<std::u16string>{}(l->text);
    m_byText[l->key].push_back(l);
}

void ChatTextBox::unindexLine(Line* l)
{
    auto it = m_byText.find(l->key);
    if (it == m_byText.end()) return;
    std::vector<Line*>& bucket = it->second;
    bucket.erase(std::remove(bucket.begin(), bucket.end(), l), bucket.end());
    if (bucket.empty()) m_byText.erase(it);
}

// Has to follow any edit of the last line's text, or findLine would look in the wrong bucket. The
// stored key still names the old bucket, so the line is taken out there and filed again under its
// new hash.
void ChatTextBox::rekeyLast()
{
    if (!m_last || m_last->key == std::hash<std::u16string>{}(m_last->text)) return;
    unindexLine(m_last);
    indexLine(m_last);
}

ChatTextBox::Line* ChatTextBox::findLine(const std::u16string& text) const
{
    auto it = m_byText.find(std::hash<std::u16string>{}(text));
    if (it == m_byText.end()) return nullptr;
    // Different texts can share a hash, so the text itself is compared. Among lines with equal
    // text the one indexed first is returned.
    for (Line* l : it->second)
        if (l->text == text) return l;
    return nullptr;
}

// Takes the line out of the index and the list only. The caller still owns it and settles total,
// offset and lineCount.
void ChatTextBox::unlink(Line* l)
{
    unindexLine(l);
    (l->prev ? l->prev->next : m_first) = l->next;
    (l->next ? l->next->prev : m_last) = l->prev;
    l->next = l->prev = nullptr;
}

// Appends a line at the foot. At the line limit the oldest line's object is taken out and filled
// anew, so lineCount stays the same.
void ChatTextBox::AddLine(const char16_t* text, int32_t textColour, int32_t nameColour, int nameStart, int nameEnd,
                          const char* language)
{
    Line* l;
    if (lineCount >= lineLimit && m_first) {
        l = m_first;
        unlink(l);
        // The height leaves from above the view, so both values drop together. With offset and
        // total at 100 and a height of 18 both become 82, and a new line of 18 brings both back to
        // 100.
        total -= l->height;
        offset = std::max(offset - l->height, 0);
    } else {
        l = new Line;
        ++lineCount;
    }
    l->text = text ? text : u"";
    l->textColour = textColour;
    l->nameColour = nameColour;
    l->nameStart = nameStart;
    l->nameEnd = nameEnd;
    copyLanguage(l->language, language);
    {
        ChatFontScope font(fontStyle);
        l->height = measure(l->text);
    }
    l->prev = m_last;
    (m_last ? m_last->next : m_first) = l;
    m_last = l;
    indexLine(l);
    if (offset == total) offset += l->height;  // the view was at the bottom: it stays there
    // Total grows only after the comparison above, which needs the old value to tell whether the
    // view was at the foot.
    total += l->height;
    // The report runs the parent's code, which may delete this box, so nothing of the box is
    // touched afterwards unless the watch says it is alive.
    GumpWatch watch(this);
    report();
    if (watch.alive()) Render();
}

// The text is the line's identity. A line already there keeps its place and height and only gets
// new colours, name range and language, so no new layout is needed; otherwise the line is
// appended.
void ChatTextBox::SetLine(const char16_t* text, int32_t textColour, int32_t nameColour, int nameStart, int nameEnd,
                          const char* language)
{
    if (Line* l = findLine(text ? text : u"")) {
        l->textColour = textColour;
        l->nameColour = nameColour;
        l->nameStart = nameStart;
        l->nameEnd = nameEnd;
        copyLanguage(l->language, language);
        Render();
        return;
    }
    AddLine(text, textColour, nameColour, nameStart, nameEnd, language);
}

// Removes one line, even if several have the same text. An unknown text changes nothing and sends
// no report.
void ChatTextBox::RemoveLine(const char16_t* text)
{
    Line* l = findLine(text ? text : u"");
    if (!l) return;
    unlink(l);
    // Compared before total shrinks, so a view at the foot follows the content up.
    if (offset == total) offset -= l->height;
    total -= l->height;
    offset = std::clamp(offset, 0, std::max(total, 0));
    --lineCount;
    delete l;
    GumpWatch watch(this);
    report();
    if (watch.alive()) Render();
}

void ChatTextBox::Clear()
{
    // The index points at lines without owning them; an entry left behind would let findLine hand
    // out a deleted line.
    m_byText.clear();
    for (Line* l = m_first; l;) {
        Line* n = l->next;
        delete l;
        l = n;
    }
    m_first = m_last = nullptr;
    lineCount = 0;
    // Empty, as a new box is: no content, the view at its foot. (Zero here would count a box's
    // height of content that is not there, and lines added after a clear drew below the box.)
    offset = total = -height;
    GumpWatch watch(this);
    report();
    if (watch.alive()) Render();
}

void ChatTextBox::Relayout()
{
    {
        ChatFontScope font(fontStyle);
        // Starting below zero makes the sum come out as content less box: three lines of 18 in a
        // box of 100 give -46. A total of zero or less means everything fits.
        total = -height;
        for (Line* l = m_first; l; l = l->next) {
            l->height = measure(l->text);
            total += l->height;
        }
    }
    offset = total;
    report();
}

// Measures only the line being edited and adds the difference: growing from 18 to 36 raises total
// by 18. The view then goes to the foot, where the input line is.
void ChatTextBox::RelayoutLastLine()
{
    if (m_last) {
        ChatFontScope font(fontStyle);
        const int old = m_last->height;
        m_last->height = measure(m_last->text);
        total += m_last->height - old;
    }
    offset = total;
    report();
}

void ChatTextBox::SetScrollPos(int o)
{
    // Stored as given, without a clamp, so the caller is responsible for the range.
    offset = o;
    GumpWatch watch(this);
    report();
    if (watch.alive()) Render();
}

void ChatTextBox::ScrollTo(int position, int range)
{
    // Scales the bar's position to the content: position 50 of 200 with a total of 300 gives
    // offset 75. The product is taken in 64 bits so that it cannot overflow. The parent gets no
    // report of this move.
    if (total > 0 && range > 0) offset = static_cast<int32_t>(static_cast<int64_t>(position) * total / range);
    Render();
}

void ChatTextBox::ScrollStep(bool down)
{
    // Lines that fit the box have nothing to scroll: they stay where they stand.
    if (total <= 0) return;
    const int old = offset;
    offset = std::clamp(offset + (down ? kScrollStep : -kScrollStep), 0, std::max(total, 0));
    // Already at an end, so there is nothing to report or redraw.
    if (offset == old) return;
    GumpWatch watch(this);
    report();
    if (watch.alive()) Render();
}

// ---- drawing --------------------------------------------------------------------------------

void ChatTextBox::Render()
{
    // The order of drawing matters: the background wipes the old picture, text and caret go over
    // it, and the hover highlight comes last because it inverts the pixels already there.
    GumpBitmap* p = framePicture(0);
    if (!p) return;
    const int pw = p->width, ph = p->height;
    FillChatBackground(p, background);

    ChatFontScope font(fontStyle);
    const Rect clip{2, 0, std::max(width - 2, 2), height};
    // The foot of the last line in box coordinates. With height 100, total 200 and offset 150 it
    // is 150, so the last 50 pixels of content lie below the box.
    int ly = total + height - offset;
    const Line* hover = nullptr;
    int hoverTop = 0;
    if (selectable) hover = GetLineAtMouse(&hoverTop);
    int lastTop = 0;
    for (const Line* l = m_last; l; l = l->prev) {
        ly -= l->height;
        if (l == m_last) lastTop = ly;
        if (ly < height) {
            const uint16_t colour = ChatShownColour(l->textColour);
            // A start of -1 or a name colour of 0 means the line has no name part and is drawn in
            // one colour.
            const bool named = l->nameColour != 0 && l->nameStart >= 0 && l->nameEnd >= l->nameStart;
            if (named) {
                const uint16_t nameColour = ChatShownColour(l->nameColour);
                const int first = glyphIndex(l->text, l->nameStart), last = glyphIndex(l->text, l->nameEnd);
                if (wrap)
                    UnicodeDrawTextWrappedClipped(TextTarget(p), wrapWidth(), l->text.c_str(), 2, ly, colour, clip,
                                                  nameColour, first, last);
                else
                    UnicodeDrawTextClipped(TextTarget(p), l->text.c_str(), 2, ly, colour, clip, nameColour, first, last);
            } else if (wrap) {
                UnicodeDrawTextWrapped(TextTarget(p), wrapWidth(), l->text.c_str(), 2, ly, colour, clip, false);
            } else {
                UnicodeDrawText(TextTarget(p), l->text.c_str(), 2, ly, colour, clip);
            }
        }
        // This line crosses the top edge, so the older ones are wholly above the box.
        if (ly < 0) break;
    }

    // A negative caret is hidden. It is also left out when the last line is scrolled entirely out
    // of the box.
    if (caret >= 0 && m_last && lastTop < height && lastTop + m_last->height > 0) {
        // The last line can be replaced without the caret being moved, so the index is cut to the
        // text it now has.
        const int at = std::min(caret, static_cast<int>(m_last->text.size()));
        int cx = 0, cy = m_last->height - kMinLineHeight;
        if (wrap) UnicodeCalcInfoEx(at, m_last->text.c_str(), wrapWidth(), &cx, &cy);
        else cx = UnicodeTextWidthN(at, m_last->text.c_str());
        UnicodeDrawText(TextTarget(p), u"_", cx + 2, lastTop + cy, ChatShownColour(kCaretColour), clip);
    }

    m_hoverTop = -1;
    if (hover) {
        // Outside 565 mode pixels use 15 bits, and the mask keeps the top bit clear: 0x0000 turns
        // into 0x7FFF.
        const uint16_t mask = config().use565 ? 0xFFFF : 0x7FFF;
        for (int row = std::max(hoverTop, 0); row < std::min(hoverTop + hover->height, ph); ++row)
            for (int col = 2; col < std::min(width - 2, pw); ++col) p->row(row)[col] = static_cast<uint16_t>(~p->row(row)[col] & mask);
        // Remembers which highlight is on the picture, so that mouse moves can tell whether a
        // redraw is due.
        m_hoverTop = hoverTop;
    }
}

bool ChatTextBox::mouseInside(int& mx, int& my) const
{
    MouseManager::GetMousePos(mx, my);
    ScreenToGumpCoords(mx, my);
    return mx >= 0 && mx < width && my >= 0 && my < height;
}

// Walks the lines with the same arithmetic as Render, so the two must be changed together. A line
// owns its top row but not its bottom one: with lines at 0 to 18 and 18 to 36, row 18 belongs to
// the second. When no line is hit, top is left untouched.
const ChatTextBox::Line* ChatTextBox::GetLineAtMouse(int* top) const
{
    int mx, my;
    if (!mouseInside(mx, my)) return nullptr;
    int bottom = total + height - offset;
    for (const Line* l = m_last; l; l = l->prev) {
        const int lt = bottom - l->height;
        if (my >= lt && my < bottom) {
            if (top) *top = lt;
            return l;
        }
        if (lt < 0) return nullptr;
        bottom = lt;
    }
    return nullptr;
}

// ---- the input line -------------------------------------------------------------------------

const char16_t* ChatTextBox::GetInputText() const { return m_last ? m_last->text.c_str() : u""; }

void ChatTextBox::SetCaretToEnd() { caret = m_last ? static_cast<int32_t>(m_last->text.size()) : 0; }

int ChatTextBox::GetLastLineHeight() const { return m_last ? m_last->height : 0; }

int ChatTextBox::GetInputTextWidth() const
{
    if (!m_last || m_last->text.empty()) return 0;
    ChatFontScope font(fontStyle);
    // The 4 matches the two pixels Render keeps free at each side; an empty line gives 0 without
    // them.
    return UnicodeTextWidth(m_last->text.c_str()) + 4;
}

void ChatTextBox::enter()
{
    // Copied, because the parent's handler may change the line or delete the box while it still
    // reads the text.
    const std::u16string text = GetInputText();
    ChatFrameGump* p = chatParent();
    GumpWatch watch(this);
    const int next = p ? p->OnTextEntered(text.c_str(), this) : 1;
    // A zero from the parent leaves the line and caret as they are. Without a chat parent the text
    // counts as accepted.
    if (!watch.alive() || !next) return;
    caret = 0;
    const Line* old = m_last;
    // Copied out before AddLine, which may reuse the oldest line's object; with a limit of one
    // that is this very line.
    const int32_t tc = old ? old->textColour : 0, nc = old ? old->nameColour : 0;
    const int32_t ns = old ? old->nameStart : -1, ne = old ? old->nameEnd : -1;
    AddLine(u"", tc, nc, ns, ne, nullptr);
}

// With dollarEnters a closing dollar sign acts as the Enter key and is not kept: "hello$" enters
// "hello". The literal variant keeps the sign as text.
void ChatTextBox::editInput(const std::u16string& given, bool append, bool dollarEnters)
{
    std::u16string text = given;
    const bool entered = dollarEnters && !text.empty() && text.back() == u'$';
    if (entered) text.pop_back();
    if (!m_last) AddLine(u"", 0, 0, -1, -1, nullptr);
    if (!m_last) return;
    if (append) m_last->text += text;
    else m_last->text = text;
    if (m_last->text.size() > kMaxInputUnits) m_last->text.resize(kMaxInputUnits);
    // A shown caret follows the new text to its end, where the player goes on typing.
    if (caret >= 0) caret = static_cast<int32_t>(m_last->text.size());
    // Done before enter, which may run parent code that looks lines up by their text.
    rekeyLast();
    if (entered) {
        enter();
        return;
    }
    GumpWatch watch(this);
    RelayoutLastLine();
    if (watch.alive()) Render();
}

void ChatTextBox::SetInputText(const char16_t* text) { editInput(text ? text : u"", false, true); }
void ChatTextBox::AppendInputText(const char16_t* text) { editInput(text ? text : u"", true, true); }
void ChatTextBox::AppendInputTextLiteral(const char16_t* text) { editInput(text ? text : u"", true, false); }

void ChatTextBox::OnKeyPress(uint32_t key)
{
    if (!m_last) AddLine(u"", 0, 0, -1, -1, nullptr);
    if (!m_last) return;
    // A reference into the last line, which enter may delete or reuse, so it is not used again
    // once the switch is done.
    std::u16string& text = m_last->text;
    const int len = static_cast<int>(text.size());
    // A hidden caret appears at the end of the text on the first key, whichever key it is.
    if (caret < 0) caret = len;
    caret = std::min(caret, len);
    GumpWatch watch(this);
    // Serves both deleting keys. Backspace steps the caret back first: in "abc" with the caret at
    // 2 it moves to 1 and removes the "b". At the end of the text nothing is erased.
    auto removeAtCaret = [&] {
        if (caret < static_cast<int>(text.size())) text.erase(static_cast<size_t>(caret), 1);
        rekeyLast();
        RelayoutLastLine();
    };
    switch (key) {
    case kBackspace:
        if (caret >= 1) {
            --caret;
            removeAtCaret();
        }
        break;
    case kTab: break;
    case kEnter: enter(); break;
    case kEscape: CGumpManager::ReleaseFocus(); break;
    case kEnd:
    case kDown: caret = len; break;
    case kHome:
    case kUp: caret = 0; break;
    case kLeft:
        if (caret >= 1) --caret;
        break;
    case kRight:
        if (caret < len) ++caret;
        break;
    case kDelete: removeAtCaret(); break;
    default: {
        // Control codes and extended keys without a case of their own are ignored; only values
        // that fit one unit go on.
        if (key >= kExtendedKeyCode || key > 0xFFFF || key < 32) break;
        const auto unit = static_cast<char16_t>(key);
        bool glyph;
        {
            ChatFontScope font(fontStyle);
            // A space is accepted even if the font has no glyph for it.
            glyph = unit == u' ' || UnicodeHasGlyph(unit);
        }
        if (glyph && text.size() < kMaxInputUnits) {
            text.insert(static_cast<size_t>(caret), 1, unit);
            ++caret;
            rekeyLast();
            RelayoutLastLine();
        }
        break;
    }
    }
    if (watch.alive()) Render();
}

// ---- the mouse ------------------------------------------------------------------------------

void ChatTextBox::OnLButtonDown(int px, int py)
{
    // A box that cannot be selected from passes the mouse to its parent, in the parent's
    // coordinates: a press at 5 in a box at x 10 arrives as 15.
    if (!selectable && parent) parent->OnLButtonDown(px + x, py + y);
}

void ChatTextBox::OnLButtonUp(int px, int py)
{
    if (!selectable) {
        if (parent) parent->OnLButtonUp(px + x, py + y);
        return;
    }
    ReleaseCaptureHandler();
    // Looked up from the present mouse position, so the line chosen is the one under the pointer
    // at release, not at the press.
    const Line* l = GetLineAtMouse();
    if (!l) return;
    const std::u16string text = l->text;  // the parent may delete the box
    if (ChatFrameGump* p = chatParent()) p->OnItemChosen(text.c_str(), this);
}

void ChatTextBox::OnMouseDrag(int px, int py)
{
    if (!selectable && parent) parent->OnMouseDrag(px + x, py + y);
}

void ChatTextBox::HandleMouseMove(int px, int py)
{
    ChatFrameGump::HandleMouseMove(px, py);
    if (!selectable) return;
    // Matches the value Render stores when no line is highlighted, since GetLineAtMouse leaves it
    // alone on a miss.
    int top = -1;
    GetLineAtMouse(&top);
    if (top != m_hoverTop) Render();
}

void ChatTextBox::HandleMouseMoveAway()
{
    ChatFrameGump::HandleMouseMoveAway();
    // Render asks for the mouse position again, so a pointer now outside the box leaves no
    // highlight.
    if (selectable && m_hoverTop >= 0) Render();
}

// ---- translation ----------------------------------------------------------------------------

void ChatTextBox::AddTranslatedLine(void*, uint32_t value, const char16_t* prefix, const char16_t* text)
{
    // The value is a box handle rather than a pointer, so a translation that arrives after its box
    // was deleted is dropped.
    ChatTextBox* box = FromHandle(value);
    const bool hasPrefix = prefix && prefix[0];
    const bool hasText = text && text[0];
    if (!box || (!hasPrefix && !hasText)) return;
    std::u16string line;
    // Prefix "Ann" and text "hello" give "Ann: hello"; a missing prefix leaves the text alone.
    if (hasPrefix) line = std::u16string(prefix) + u": ";
    if (hasText) line += text;
    box->AddLine(line.c_str(), config().ChatColorText, 0, -1, -1, LanguageManager::getUserLanguageCodeString());
}
