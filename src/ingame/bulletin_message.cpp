/*
 * Builds, draws and edits bulletin board message windows in two modes fixed at construction: a
 * read-only view of a message, and a compose form with a subject field and a wrapping text editor.
 * Both modes keep the body as a vector of lines plus the index of the first shown line; writing
 * adds a caret line and column. Input handlers change this state and set a stale flag, and the
 * next draw or request for the picture paints background, text and caret anew into one bitmap. An
 * editing key changes text or caret first, then scrolls to follow the caret, then marks the
 * picture stale. The button functions check the window's type and mode before they send a packet
 * or open an answer window.
 */
#include "ingame/bulletin_message.h"

#include "config/config.h"
#include "gfx/font_manager.h"
#include "gfx/graphic_manager.h"
#include "gfx/gump_art.h"
#include "gfx/gump_background.h"
#include "gfx/spans.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/resize_gump.h"
#include "gump/controls/thumb_gump.h"
#include "gump/core/gump_manager.h"
#include "gump/text/input_control.h"
#include "ingame/bulletin_board.h"
#include "ingame/strip_window.h"
#include "net/builders.h"
#include "net/client_sock.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kShownTag = "BBMsg frame0 pBMP";
constexpr int kMaxSide = 4096;

// A checked downcast: null stays null, and a gump of another kind gives null. The button functions
// and the walk over the gump list get plain CGump pointers, so they go through here before
// touching message state.
CBBMsgGump* asWindow(CGump* g) { return g && g->IsBBMsgGump() ? static_cast<CBBMsgGump*>(g) : nullptr; }

std::string cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// Both the compose field and the drawn header values start at the label's width plus 4, so they
// line up through this one measurement.
int labelWidth(const char* s)
{
    int w = 0, h = 0, b = 0;
    FontManager::GetStringExtent(CBBMsgGump::kLabelFont, s, &w, &h, &b);
    return w;
}

// A negative art height counts as 0, so the layout sums that subtract it cannot reach beyond the
// window's height.
int resizeArtHeight() { return std::max(GumpArtHeight(CBBMsgGump::kResizeArt), 0); }

}  // namespace

// The window's right edge meets the view's right edge. The top is 20 pixels below the board's
// window, or below the view's top when the board has none. Negative results become 0: a view at 0
// that is 200 wide and a window of 260 give x = -60, so x = 0.
void PlaceBoardMessageWindow(uint32_t board, int w, int& x, int& y)
{
    int vx = 0, vy = 0;
    CGumpManager::GameViewOffset(vx, vy);
    x = vx + GraphicManager::getGameplayWindowPixelWidth() - w;
    y = vy + 20;
    if (CBBGump* b = CBBGump::OfBoard(board)) y = b->y + 20;
    x = std::max(x, 0);
    y = std::max(y, 0);
}

CBBMsgGump* OpenBoardCompose(uint32_t board, uint32_t replyTo, const std::string& subject)
{
    int x = 0, y = 0;
    // The same width expression as in the constructor; if the two differed, the window would miss
    // the view's right edge.
    PlaceBoardMessageWindow(board, std::max(GumpArtWidth(CBBMsgGump::kStripArt), 1), x, y);
    // The message serial is 0 because a message being written has none. The poster and the
    // "Date/Time" text only fill the header rows: Post sends neither.
    auto* g = new CBBMsgGump(x, y, board, 0, replyTo, config().PlayerName, subject, "Date/Time", true);
    CGumpManager::AddGump(g);
    g->focusSubject();
    return g;
}

// Compose windows carry message 0, so a zero serial is refused at once and the compose check keeps
// them out of the result.
CBBMsgGump* CBBMsgGump::OfMessage(uint32_t message)
{
    if (!message) return nullptr;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (CBBMsgGump* m = asWindow(g); m && !m->compose() && m->messageSerial() == message) return m;
    return nullptr;
}

// The search starts again from the list's head after a deletion, since the deleted window's next
// pointer can no longer be read. The loop relies on deletion unlinking the window.
void CBBMsgGump::CloseViewsOf(uint32_t message)
{
    while (CBBMsgGump* m = OfMessage(message)) delete m;
}

CBBMsgGump::CBBMsgGump(int px, int py, uint32_t board, uint32_t message, uint32_t replyTo, const std::string& poster,
                       const std::string& subject, const std::string& time, bool compose)
    : CGump(px, py, nullptr, nullptr, 2, std::max(GumpArtWidth(kStripArt), 1), kHeight)
{
    debugName = kDebugName;
    artId = -1;
    m_board = board;
    // Forced to 0 when writing, whatever the caller passed, so that serial lookups and Remove
    // cannot match a compose window.
    m_message = compose ? 0 : message;
    m_replyTo = replyTo;
    m_compose = compose;
    m_poster = cut(poster, kPosterChars);
    m_subject = cut(subject, kSubjectChars);
    m_time = cut(time, kTimeChars);
    FontManager::LineMetrics(kFont, m_lineHeight, m_baseline);
    // The line height divides the body's height and the click position, so it must not be 0.
    m_lineHeight = std::max(m_lineHeight, 1);
    // The "_" of a font reaches below the baseline by its descent, as far as the lowest letters or
    // further: 4 pixels below the baseline put it among the next line's letters, a row or more
    // under the line it edits. It stands on its own line's last row instead.
    m_caretDrop = FontManager::UnderscoreCaretBaseline(kFont, m_lineHeight);
    // Resize repeats this formula and the two must stay the same. It has to be set before the
    // thumb is made, which takes it as the end of its track.
    m_bodyBottom = height - resizeArtHeight() - 50;
    // The picture is made when the window is first drawn (see render).

    auto add = [this](CGump* c) {
        CGumpManager::AddGump(c, this);
        return c;
    };
    if (m_compose) {
        const int lw = labelWidth("Subject:");
        const int fx = kTextLeft + lw + 4;
        // The width makes the field end at kTextRight: with a label 50 wide it starts at 30 + 50 +
        // 4 = 84 and gets 245 - 50 - 34 = 161, ending at 245. A very wide label still leaves 8
        // pixels.
        m_subjectField = new CInputControlGump(kGivenSizeField, fx, 76, this, std::max(kTextRight - lw - 30 - 4, 8), 16,
                                               kInputText, kSubjectFieldChars, kFont, kSubjectHue, true, false, false);
        m_subjectField->noBackground = 1;
        // It scrolls as the player types, up to its 60 characters (see the folder's README).
        m_subjectField->fixed = 0;
        m_subjectField->SetText(cut(m_subject, kSubjectFieldChars).c_str());
        m_subjectField->OnKeyPress(kExtendedKeyCode + 0x23);  // End: the caret after the subject
        m_subjectField->Redraw();
        add(m_subjectField);
    }
    RedrawBody();

    const int h94 = resizeArtHeight();
    m_thumb = static_cast<CThumbGump*>(add(new CThumbGump(254, kBodyTop, true, m_bodyBottom, this, kThumbArt)));
    // A range of 1 stands for the still empty body, as lines are added after construction.
    SetScrollBarPosition(m_thumb, 0, 1);
    // The controls placed from the height here lie in the window's lower half, which is how Resize
    // recognises the ones to move.
    auto* resize = new CButtonGump(139, height - h94 - 3, this, CButtonGump::kPush, 0, OpenResizeFixedWidth260,
                                   kResizeArt, kResizeHoverArt, 0);
    resize->hoverArt = kResizeHoverArt;
    add(resize);
    add(new CButtonGump(246, 106, this, CButtonGump::kAutoRepeat, 0,
                        [](CGump* w) { if (CBBMsgGump* m = asWindow(w)) m->ScrollBy(-1); }, kUpArt, 0, 0));
    add(new CButtonGump(246, height - h94 - 52, this, CButtonGump::kAutoRepeat, 0,
                        [](CGump* w) { if (CBBMsgGump* m = asWindow(w)) m->ScrollBy(1); }, kDownArt, 0, 0));
    if (m_compose) {
        add(new CButtonGump(37, height - h94 - 24, this, CButtonGump::kPush, 0, Post, kPostArt, 0, 0));
    } else {
        add(new CButtonGump(37, height - h94 - 24, this, CButtonGump::kPush, 0, Reply, kReplyArt, 0, 0));
        // The player's own message that nobody answered can be taken down.
        CBBGump* b = CBBGump::OfBoard(m_board);
        // Whether the message has replies is known from its line in the board's list. Without the
        // board or that line, the button is left out.
        const CBBLineGump* line = b ? b->lineOf(m_message) : nullptr;
        if (line && line->expand() == CBBLineGump::kNoReplies && m_poster == config().PlayerName)
            m_removeButton = static_cast<CButtonGump*>(
                add(new CButtonGump(235, height - h94 - 24, this, CButtonGump::kPush, 0, Remove, kRemoveArt, 0, 0)));
    }
}

// The picture came from render, so it is released here with the same tag. The pointer is cleared
// so that the base class destructor, which runs next, does not find freed memory.
CBBMsgGump::~CBBMsgGump()
{
    if (frames) {
        FreeGumpBitmap(frames[0].picture, kShownTag);
        frames[0].picture = nullptr;
    }
}

// May be called repeatedly or with no button present, since deleting null does nothing. Clearing
// the pointer keeps removeButton() from returning a deleted control.
void CBBMsgGump::DropRemoveButton()
{
    delete m_removeButton;
    m_removeButton = nullptr;
}

std::string CBBMsgGump::subjectText() const
{
    if (m_subjectField && m_subjectField->GetText()) return m_subjectField->GetText();
    return m_subject;
}

// A partly fitting row is not counted: a body bottom of 240 and a line height of 15 give (240 -
// 120) / 15 = 8 rows. A window too low for one row still reports 1, so scrolling has a row to work
// with.
int CBBMsgGump::rowsShown() const { return std::max((m_bodyBottom - kBodyTop) / m_lineHeight, 1); }

void CBBMsgGump::paintBackground(GumpBitmap* p) const
{
    // The same bitmap is reused from render to render, so the old text has to be wiped before
    // anything is painted.
    std::memset(p->pixels(), 0, static_cast<size_t>(p->width) * static_cast<size_t>(p->height) * sizeof(uint16_t));
    const int h94 = resizeArtHeight();
    DrawVerticalStrip(kStripArt, 2, p, 0, h94);
    if (m_compose) {
        GumpArtDraw(CopySpan, kHeadingArt, 97, 12, p->pixels(), p->width, p->height);
        GumpArtDraw(CopySpan, kRuleArt, 30, 34, p->pixels(), p->width, p->height);
        GumpArtDraw(CopySpan, kRuleArt, 30, height - h94 - 48, p->pixels(), p->width, p->height);
    }
    const Rect all{0, 0, p->width, p->height};
    int lh = 0, lb = 0;
    FontManager::LineMetrics(kLabelFont, lh, lb);
    // The labels' text stands from rows 40, 56 and 72 down; each value follows its label on the
    // label's baseline, in whatever fonts the two are (see the folder's README).
    const char* labels[3] = {"Author:", "Time:", "Subject:"};
    // While writing, the subject has no drawn value because the input field occupies that place.
    const std::string* values[3] = {&m_poster, &m_time, m_compose ? nullptr : &m_subject};
    const Rect right{0, 0, kTextRight + 1, p->height};
    for (int i = 0; i < 3; ++i) {
        const int baseline = lb + 40 + 16 * i;
        FontManager::Drawstring(kTextLeft, baseline, kLabelFont, kLabelHue, labels[i], p, all);
        if (values[i])
            FontManager::DrawStringBufEllips(kTextLeft + labelWidth(labels[i]) + 4, baseline, kFont, kHue,
                                             values[i]->c_str(), p, right);
    }
    TileArtHorizontally(kTextLeft, 110, kDividerArt, p, Rect{kTextLeft, 110, kTextRight, 110 + std::max(GumpArtHeight(kDividerArt), 1)});
}

// Setting a flag lets several changes between two draws cost one render.
void CBBMsgGump::RedrawBody() { m_stale = true; }

GumpBitmap* CBBMsgGump::picture()
{
    if (m_stale) render();
    return framePicture(0);
}

void CBBMsgGump::render()
{
    // Cleared before the early returns: if there are no frames or no bitmap could be made, the
    // next try waits for another RedrawBody.
    m_stale = false;
    if (!frames) return;
    if (!frames[0].picture) frames[0].picture = NewGumpBitmap(width, height, kShownTag);
    GumpBitmap* shown = frames[0].picture;
    if (!shown) return;
    paintBackground(shown);
    const Rect clip{kTextLeft, kBodyTop, kTextRight + 1, std::max(m_bodyBottom, kBodyTop)};
    const int rows = rowsShown();
    const int count = static_cast<int>(m_lines.size());
    // The text is placed by its baseline: with a line height of 15 and a baseline of 12, row 2 is
    // drawn at 120 + 30 + 12 = 162.
    for (int i = m_firstLine, row = 0; i < count && row < rows; ++i, ++row)
        FontManager::DrawStringBufEllips(kTextLeft, kBodyTop + row * m_lineHeight + m_baseline, kFont, kHue,
                                         m_lines[static_cast<size_t>(i)].c_str(), shown, clip);
    // The caret shows only while the window itself has the focus, not while its subject field
    // does.
    if (m_compose && CGumpManager::focusGump() == this) {
        const int row = m_caretLine - m_firstLine;
        if (row >= 0 && row < rows) {
            int cx = kTextLeft;
            // A caret on the line after the last one has no text to measure and stays at the left
            // edge.
            if (m_caretLine < count)
                cx += FontManager::GetStringWidthN(kFont, m_caretColumn, m_lines[static_cast<size_t>(m_caretLine)].c_str());
            FontManager::Drawstring(cx, kBodyTop + row * m_lineHeight + m_caretDrop, kFont, kCaretHue, "_", shown,
                                    Rect{0, 0, shown->width, shown->height});
        }
    }
}

// Neither marks the picture stale nor updates the thumb, so lines added after a draw need a
// RedrawBody to appear.
void CBBMsgGump::AddBodyLine(const std::string& text)
{
    if (static_cast<int>(m_lines.size()) >= kMaxShownLines) return;
    m_lines.push_back(cut(text, kMaxLineChars));
}

void CBBMsgGump::Draw(const Rect& rect)
{
    if (m_stale) render();
    DrawStripWindow(*this, rect);
}

bool CBBMsgGump::IsPointInside(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

// A press anywhere arms dragging, in the body too. The caret is moved only in a compose window and
// only for a press inside the text area.
void CBBMsgGump::OnLButtonDown(int px, int py)
{
    BringToFront(false);
    m_buttonDown = true;
    dragAnchorX = px;
    dragAnchorY = py;
    if (!m_compose || px < kTextLeft || px > kTextRight || py < kBodyTop || py > m_bodyBottom) return;
    // A press in the body puts the caret there and takes the keys.
    CGumpManager::SetFocusGump(this);
    const int count = static_cast<int>(m_lines.size());
    m_caretLine = std::min(m_firstLine + (py - kBodyTop) / m_lineHeight, count);
    m_caretColumn = m_caretLine < count
                        ? FontManager::GetCharsInWidth(kFont, m_lines[static_cast<size_t>(m_caretLine)].c_str(), px - kTextLeft)
                        : 0;
    clampCaret();
    RedrawBody();
}

void CBBMsgGump::OnMouseDrag(int px, int py)
{
    // Coordinates are relative to the window, so once it has moved the anchor is again under the
    // pointer and needs no update.
    if (m_buttonDown) MoveBy(px - dragAnchorX, py - dragAnchorY, true);
}

void CBBMsgGump::OnLButtonUp(int, int)
{
    m_buttonDown = false;
    ReleaseCaptureHandler();
}

void CBBMsgGump::OnRButtonUp(int, int) { CloseOnRButtonUp(); }

// Scrolls the view and leaves the caret where it is. The thumb is not placed again, as the player
// is holding it.
void CBBMsgGump::OnThumbDrag(int position, int range, CGump*)
{
    m_firstLine = IndexFromThumb(position, range, static_cast<int>(m_lines.size()));
    RedrawBody();
}

// A step that would leave the body is ignored, so an empty body does not scroll. The last line can
// be scrolled up to the top row.
void CBBMsgGump::ScrollBy(int step)
{
    const int count = static_cast<int>(m_lines.size());
    const int next = m_firstLine + step;
    if (next < 0 || next >= count) return;
    m_firstLine = next;
    RedrawBody();
    placeThumb();
}

void CBBMsgGump::placeThumb() { SetScrollBarPosition(m_thumb, m_firstLine, static_cast<int>(m_lines.size())); }

void CBBMsgGump::Resize(int w, int h, int)
{
    w = std::clamp(w, 1, kMaxSide);
    h = std::clamp(h, 1, kMaxSide);
    // Taken from the old height, which the loop below also compares with, so the new size is
    // stored only after the children have moved. Growing from 300 to 340 shifts a button at 287 to
    // 327, while the up button at 106, above the middle at 150, stays. The thumb keeps its place
    // and its track grows by the difference.
    const int dh = h - height;
    for (CGump* c = firstChild; c; c = c->next) {
        if (c == m_thumb) {
            MoveThumbTrack(m_thumb, 0, dh);
            continue;
        }
        if (c->y > height / 2) c->y += dh;
    }
    width = w;
    height = h;
    // Rounded up to a multiple of 8: a width of 261 gives 264.
    pitch = (w + 7) & ~7;
    if (frames) {
        FreeGumpBitmap(frames[0].picture, kShownTag);
        frames[0].picture = nullptr;  // made again at the new size when drawn
    }
    // Must precede followCaret, which counts the visible rows from it.
    m_bodyBottom = height - resizeArtHeight() - 50;
    followCaret();
    RedrawBody();
}

// ---- the buttons

void CBBMsgGump::Post(CGump* window)
{
    CBBMsgGump* m = asWindow(window);
    if (!m || !m->m_compose) return;
    const std::string subject = m->subjectText();
    std::vector<const char*> lines;
    // These pointers refer into the window's own strings, so the lines must not change and the
    // window must not be deleted until the packet is built.
    for (const std::string& l : m->m_lines) lines.push_back(l.c_str());
    auto message = std::make_unique<PacketStorage<kBulletinBoardPostCap>>();
    BuildBulletinBoardPost(*message, 5, m->m_board, m->m_replyTo, subject.c_str(), lines.data(),
                           static_cast<int>(lines.size()));
    sendToCurrentConnection(*message);
    // Comes last because nothing of the window may be used afterwards.
    delete m;
}

// Needs the board to be open, and leaves the read window open beside the new one. The prefix is
// added each time, so answering "RE: Sale" gives "RE: RE: Sale", which the new window then cuts to
// its limits.
void CBBMsgGump::Reply(CGump* window)
{
    CBBMsgGump* m = asWindow(window);
    if (!m || m->m_compose || !CBBGump::OfBoard(m->m_board)) return;
    // The answer goes into this message's thread: the thread's head when this is a reply itself.
    const uint32_t replyTo = m->m_replyTo ? m->m_replyTo : m->m_message;
    OpenBoardCompose(m->m_board, replyTo, "RE: " + m->m_subject);
}

void CBBMsgGump::Remove(CGump* window)
{
    CBBMsgGump* m = asWindow(window);
    if (!m || m->m_compose || !m->m_message) return;
    PacketStorage<kBulletinBoardRequestLength> request;
    BuildBulletinBoardRequest(request, 6, m->m_board, m->m_message);
    // Only asks the server: this window stays open until something else closes it.
    sendToCurrentConnection(request);
}

// ---- the body editor

void CBBMsgGump::clampCaret()
{
    // The caret line may equal the line count, meaning the empty place below the text, where the
    // column must be 0. Otherwise the column runs from 0 to the line's length, the end included.
    // The editing functions index and cut strings by these values without checking the column
    // again.
    const int count = static_cast<int>(m_lines.size());
    m_caretLine = std::clamp(m_caretLine, 0, count);
    const int len = m_caretLine < count ? static_cast<int>(m_lines[static_cast<size_t>(m_caretLine)].size()) : 0;
    m_caretColumn = std::clamp(m_caretColumn, 0, len);
}

void CBBMsgGump::followCaret()
{
    const int rows = rowsShown();
    if (m_caretLine < m_firstLine) m_firstLine = m_caretLine;
    if (m_caretLine >= m_firstLine + rows) m_firstLine = m_caretLine - rows + 1;
    m_firstLine = std::clamp(m_firstLine, 0, std::max(static_cast<int>(m_lines.size()) - 1, 0));
    placeThumb();
}

// Pushes what does not fit to the front of the next line, then wraps that line in turn, and stops
// at the first line that fits. No separator is added, because the space at a break stays on the
// upper line. The caret travels with the characters around it.
void CBBMsgGump::wrapFrom(int line, int wrapWidth)
{
    for (int i = line; i >= 0 && i < static_cast<int>(m_lines.size()); ++i) {
        std::string& text = m_lines[static_cast<size_t>(i)];
        const int last = FontManager::FindWrapPoint(kFont, text.c_str(), wrapWidth);
        size_t keep = text.size();
        if (last >= 0) {
            // After the last space before the first character that does not fit (spaces at 0 and 1
            // do not count; the space stays on the line), else after the last character that fits.
            const size_t overflow = static_cast<size_t>(last) + 1;
            // In "hello world" with last = 7, the search runs down from index 7 and finds the
            // space at 5, so 6 characters stay: "hello " above and "world" below.
            size_t space = std::string::npos;
            for (size_t k = std::min(overflow, text.size()); k-- > 2;)
                if (text[k] == ' ') {
                    space = k;
                    break;
                }
            keep = space != std::string::npos ? space + 1 : std::max<size_t>(overflow, 1);
        }
        // The character limit holds even where narrow letters would leave room for more.
        keep = std::min(keep, kMaxLineChars);
        if (keep >= text.size()) return;
        std::string rest = text.substr(keep);
        text.resize(keep);
        // A caret exactly at the break stays at the end of the upper line. In the "hello world"
        // case, a caret at column 11 moves to column 11 - 6 = 5 of the next line.
        const bool caretMoves = m_caretLine == i && m_caretColumn > static_cast<int>(keep);
        if (i + 1 < static_cast<int>(m_lines.size())) {
            m_lines[static_cast<size_t>(i) + 1].insert(0, rest);
        } else if (static_cast<int>(m_lines.size()) < kMaxWrittenLines) {
            // Growing the vector can move its strings, so the reference `text` must not be used
            // after this.
            m_lines.push_back(rest);
        } else {
            // The body is full: what does not fit is lost, and a caret in it stays at the end.
            if (caretMoves) m_caretColumn = static_cast<int>(keep);
            return;
        }
        if (caretMoves) {
            m_caretLine = i + 1;
            m_caretColumn -= static_cast<int>(keep);
        } else if (m_caretLine == i + 1) {
            // The caret was already on the next line, so it shifts right by the text inserted in
            // front of it.
            m_caretColumn += static_cast<int>(rest.size());
        }
    }
}

void CBBMsgGump::insertChar(char c)
{
    // Below the last line there is no string to insert into, so one is made first. With the body
    // at its limit the character is dropped.
    if (m_caretLine >= static_cast<int>(m_lines.size())) {
        if (static_cast<int>(m_lines.size()) >= kMaxWrittenLines) return;
        m_lines.emplace_back();
        m_caretLine = static_cast<int>(m_lines.size()) - 1;
        m_caretColumn = 0;
    }
    std::string& line = m_lines[static_cast<size_t>(m_caretLine)];
    line.insert(static_cast<size_t>(m_caretColumn), 1, c);
    // Stepped past the new character before wrapping, so that wrapFrom carries the caret along if
    // the character moves down.
    ++m_caretColumn;
    wrapFrom(m_caretLine, kWrapWidth);
    clampCaret();
}

void CBBMsgGump::backspace()
{
    const int count = static_cast<int>(m_lines.size());
    if (count == 0) return;
    // From the empty place below the text, the caret first goes to the end of the last line, and
    // the deletion then happens there.
    if (m_caretLine >= count) {
        m_caretLine = count - 1;
        m_caretColumn = static_cast<int>(m_lines.back().size());
    }
    std::string& line = m_lines[static_cast<size_t>(m_caretLine)];
    if (m_caretColumn > 0) {
        line.erase(static_cast<size_t>(m_caretColumn) - 1, 1);
        --m_caretColumn;
    } else if (m_caretLine > 0) {
        // The line joins the one above, which is wrapped again.
        std::string& above = m_lines[static_cast<size_t>(m_caretLine) - 1];
        // The join point is the upper line's old length, so it is read before the text is
        // appended. The lower line is erased only after it has been copied, and the caret's line
        // number is lowered only after serving as the erase index.
        m_caretColumn = static_cast<int>(above.size());
        above += line;
        m_lines.erase(m_lines.begin() + m_caretLine);
        --m_caretLine;
        wrapFrom(m_caretLine, kJoinWrapWidth);
    }
    // A lone empty line counts as no body, so Post then sends zero lines.
    if (m_lines.size() == 1 && m_lines[0].empty()) {
        m_lines.clear();
        m_caretLine = m_caretColumn = 0;
    }
    clampCaret();
}

// Splits the line at the caret: "hello world" at column 5 becomes "hello" and " world". Neither
// part is longer than the whole, so no wrapping follows. A full body ignores the key.
void CBBMsgGump::enter()
{
    const int count = static_cast<int>(m_lines.size());
    if (count >= kMaxWrittenLines) return;
    if (m_caretLine >= count) {
        // Past the last line: an empty line, and the caret below it.
        m_lines.emplace_back();
        m_caretLine = count + 1;
        m_caretColumn = 0;
        return;
    }
    std::string& line = m_lines[static_cast<size_t>(m_caretLine)];
    std::string rest = line.substr(static_cast<size_t>(m_caretColumn));
    line.resize(static_cast<size_t>(m_caretColumn));
    // Inserting can move the strings, so the upper line is shortened before this and `line` is not
    // used after it.
    m_lines.insert(m_lines.begin() + m_caretLine + 1, rest);
    ++m_caretLine;
    m_caretColumn = 0;
}

// Expects a key of at least kExtendedKeyCode, as the subtraction is unsigned. Page Up and Page
// Down jump to the first and last line of the whole body, not by a screenful. Down can reach the
// empty place below the text, while Right stops at the end of the last line.
void CBBMsgGump::moveCaret(uint32_t key)
{
    const int count = static_cast<int>(m_lines.size());
    auto length = [&](int l) { return l >= 0 && l < count ? static_cast<int>(m_lines[static_cast<size_t>(l)].size()) : 0; };
    switch (key - kExtendedKeyCode) {
    case 0x21: m_caretLine = 0; break;                        // Page Up
    case 0x22: m_caretLine = std::max(count - 1, 0); break;   // Page Down
    case 0x23: m_caretColumn = length(m_caretLine); break;    // End
    case 0x24: m_caretColumn = 0; break;                      // Home
    case 0x25:                                                // Left
        if (m_caretColumn > 0) --m_caretColumn;
        else if (m_caretLine > 0) m_caretColumn = length(--m_caretLine);
        break;
    case 0x27:  // Right
        if (m_caretColumn < length(m_caretLine)) ++m_caretColumn;
        else if (m_caretLine + 1 < count) ++m_caretLine, m_caretColumn = 0;
        break;
    case 0x26:  // Up
        if (m_caretLine > 0) --m_caretLine;
        break;
    case 0x28:  // Down
        if (m_caretLine < count) ++m_caretLine;
        break;
    default: return;
    }
    // A move to a shorter line cuts the column: from column 20 to a line of 5 characters gives 5,
    // and the old column is not remembered.
    clampCaret();
}

void CBBMsgGump::focusSubject()
{
    if (!m_subjectField) return;
    CGumpManager::SetFocusGump(m_subjectField);  // the body's caret goes with its focus
    m_subjectField->Redraw();
}

void CBBMsgGump::focusBody()
{
    if (!m_compose) return;
    CGumpManager::SetFocusGump(this);  // the subject field's caret goes with its focus
    RedrawBody();
}

void CBBMsgGump::OnTab() { focusBody(); }
void CBBMsgGump::OnEnter() { focusBody(); }

// A read-only window ignores keys. Tab returns early because focusSubject does its own redraw.
// Extended keys are sorted out before the character codes, and a character the body font lacks is
// dropped, so the text holds only what can be drawn.
void CBBMsgGump::OnKeyPress(uint32_t key)
{
    if (!m_compose) return;
    if (key == 9) return focusSubject();
    if (key >= kExtendedKeyCode) moveCaret(key);
    else if (key == 8) backspace();
    else if (key == 13) enter();
    else if (key >= 32 && key < 256 && FontManager::HasChar(kFont, static_cast<int>(key))) insertChar(static_cast<char>(key));
    else return;
    // Scrolls after the edit, since the caret's line and the line count are final only then.
    followCaret();
    RedrawBody();
}
