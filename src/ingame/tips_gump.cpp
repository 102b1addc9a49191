/*
 * Breaks a text into lines and shows them in a resizable window with a scroll thumb. BreakTipLines
 * does the wrapping ahead of time; the window only draws the stored lines from topLine down. The
 * thumb, the track and the resize all come together in topLine and the slider position, which have
 * to agree before Redraw renders frame 0. A tip also carries buttons that request a neighbouring
 * tip and a tick whose state is written to the configuration when the window goes.
 */
#include "ingame/tips_gump.h"

#include "config/config.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/gump_background.h"
#include "gfx/spans.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/resize_gump.h"
#include "gump/controls/thumb_gump.h"
#include "gump/controls/toggle_control.h"
#include "gump/core/gump_manager.h"
#include "ingame/strip_window.h"
#include "net/builders.h"
#include "net/client_sock.h"

#include <algorithm>

namespace {

// Sends the last tip's number with the direction, 1 for the next tip and 0 for the previous one.
// The window is gone on return, and its destructor has then saved the tick.
void askForTip(CGump* window, uint8_t next)
{
    PacketStorage<kTipRequestLength> m;
    BuildTipRequest(m, static_cast<uint16_t>(lastTipNumber()), next);
    sendToCurrentConnection(m);
    delete window;  // the server's answer replaces it
}

// How many leading characters of the text fit into the width (at least one).
size_t fittingChars(const std::string& text)
{
    // A negative wrap point is taken as the whole text fitting; otherwise it is the index of the
    // last character that fits, hence the + 1.
    const int last = FontManager::FindWrapPoint(CTipsGump::kFont, text.c_str(), CTipsGump::kLineWidth);
    size_t n = last < 0 ? text.size() : static_cast<size_t>(last) + 1;
    // At least one character is taken even if it is too wide, since a result of 0 would make the
    // caller cut empty lines without consuming any text.
    return std::max<size_t>(1, std::min(n, text.size()));
}

}  // namespace

int32_t& lastTipNumber() { return config().LastTip; }

std::vector<std::string> BreakTipLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // start may equal the size, so a text ending in a carriage return yields a final empty line
    // and an empty text yields one empty line. "A\r\rB" becomes "A", "" and "B".
    while (start <= text.size() && lines.size() < static_cast<size_t>(CTipsGump::kMaxLines)) {
        size_t end = text.find('\r', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        for (;;) {
            if (lines.size() >= static_cast<size_t>(CTipsGump::kMaxLines)) break;
            size_t fit = std::min(fittingChars(paragraph), CTipsGump::kMaxLineChars);
            if (fit >= paragraph.size()) {
                lines.push_back(paragraph);
                break;
            }
            // The last space inside what fits ends the line (and is dropped); without one the word
            // is cut where the line ends, and its rest begins the next line.
            size_t space = paragraph.rfind(' ', fit);
            // The search includes the character just past the fit, so a word that exactly fills
            // the line stays whole: "hello world" with a fit of 5 finds the space at 5 and gives
            // "hello" and "world". A space at 0 is refused, as it would give an empty line.
            if (space != std::string::npos && space > 0 && space <= fit) {
                lines.push_back(paragraph.substr(0, space));
                paragraph.erase(0, space + 1);
            } else {
                lines.push_back(paragraph.substr(0, fit));
                paragraph.erase(0, fit);
            }
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

CTipsGump::CTipsGump(std::vector<std::string> l, bool tip)
    : CGump(tip ? 320 : 20, tip ? 180 : 20, nullptr, nullptr, 2, (std::max(GumpArtWidth(kStripArt), 1) + 7) & ~7,
            kHeight)
{
    debugName = kDebugName;
    lines = std::move(l);
    // The limits are applied again because the lines come from the caller and need not have passed
    // through BreakTipLines.
    if (lines.size() > static_cast<size_t>(kMaxLines)) lines.resize(kMaxLines);
    for (std::string& line : lines)
        if (line.size() > kMaxLineChars) line.resize(kMaxLineChars);
    isTip = tip ? 1 : 0;
    artId = -1;
    const int32_t small = tip ? kTipMinimizedArt : kNoticeMinimizedArt;
    minimizedWidth = GumpArtWidth(small);
    minimizedHeight = GumpArtHeight(small);
    if (minimizedWidth > 0 && minimizedHeight > 0) {
        frames[1].picture = NewGumpBitmap(minimizedWidth, minimizedHeight, "frame pBMP");
        if (frames[1].picture)
            GumpArtDraw(CopySpan, small, 0, 0, frames[1].picture->pixels(), minimizedWidth, minimizedHeight);
    }
    frames[0].picture = NewGumpBitmap(pitch, height, "frame pBMP");
    // Picks the largest odd number not above width - 49: a width of 304 gives 255, and so would
    // 305. Resize repeats this for the new width.
    textRight = (width - 49) % 2 == 0 ? width - 50 : width - 49;
    textBottom = height - 78;
    Redraw();

    const int h94 = GumpArtHeight(kResizeArt);
    auto add = [this](CGump* c) {
        CGumpManager::AddGump(c, this);
        return c;
    };
    slider = static_cast<CThumbGump*>(add(new CThumbGump(256, 72, true, height - h94 - 56, this, kThumbArt)));
    add(new CButtonGump(137, 0, this, CButtonGump::kPush, 0, [](CGump* w) { if (w) w->Minimize(); }, kMinimizeArt, 0, 0));
    auto* resize = new CButtonGump(137, height - h94 - 3, this, CButtonGump::kPush, 0, OpenResizeFixedWidth220,
                                   kResizeArt, kResizeHoverArt, 0);
    resize->hoverArt = kResizeHoverArt;
    add(resize);
    add(new CButtonGump(249, 56, this, CButtonGump::kAutoRepeat, 0, [](CGump*) {}, kUpArt, 0, 0));
    add(new CButtonGump(249, height - h94 - 52, this, CButtonGump::kAutoRepeat, 0, [](CGump*) {}, kDownArt, 0, 0));
    if (tip) {
        add(new CButtonGump(251, height - h94 - 24, this, CButtonGump::kAutoRepeat, 0,
                            [](CGump* w) { askForTip(w, 1); }, kNextArt, 0, 0));
        add(new CButtonGump(35, height - h94 - 24, this, CButtonGump::kAutoRepeat, 0,
                            [](CGump* w) { askForTip(w, 0); }, kPreviousArt, 0, 0));
        // The tick is the inverse of the setting: it starts on when ShowTips is off, and the
        // destructor turns it back the same way.
        dontShowAgain = static_cast<CToggleControlGump*>(add(new CToggleControlGump(
            96, height - h94 - 27, this, kTickOffArt, kTickOnArt, 9, 648, "Don't show again", config().ShowTips ? 0 : 1,
            0, 0)));
    }
    placeSlider();
}

CTipsGump::~CTipsGump()
{
    // The tick is read here, before the base class destructor runs. A notice has no tick and
    // leaves the setting untouched.
    if (isTip && dontShowAgain) {
        const bool show = dontShowAgain->state == 0;
        config().ShowTips = show;
        saveConfigDirective("ShowTips", show ? "yes" : "no");
    }
}

void CTipsGump::placeSlider() { SetScrollBarPosition(slider, topLine, static_cast<int>(lines.size())); }

void CTipsGump::Redraw()
{
    GumpBitmap* p = framePicture(0);
    if (!p) return;
    // Zero is the transparent pixel, so whatever the art does not cover stays see-through and no
    // old text remains.
    std::fill(p->pixels(), p->pixels() + static_cast<size_t>(p->width) * p->height, uint16_t{0});
    const int a = GumpArtHeight(kMinimizeArt), b = GumpArtHeight(kResizeArt);
    DrawVerticalStrip(kStripArt, 2, p, a - 1, b);
    if (isTip) GumpArtDraw(CopySpan, kTipHeadingArt, 127, a + 9, p->pixels(), p->width, p->height);
    else GumpArtDraw(CopySpan, kNoticeHeadingArt, 112, a + 11, p->pixels(), p->width, p->height);
    GumpArtDraw(CopySpan, kRuleArt, 30, a + 34, p->pixels(), p->width, p->height);
    GumpArtDraw(CopySpan, kRuleArt, 31, height - b - 48, p->pixels(), p->width, p->height);
    const Rect clip{textLeft, textTop, textRight + 1, textBottom + 1};
    const int wrap = std::max(textRight - textLeft + 1, 1);
    // Draws whole steps of 14 pixels from topLine. At height 300 textBottom is 222, so lines start
    // at 68, 82 and so on up to 222, twelve in all, and the clip cuts the last one.
    for (size_t i = static_cast<size_t>(std::max(topLine, 0)), y = textTop; i < lines.size(); ++i, y += kLineStep) {
        if (static_cast<int>(y) > textBottom) break;
        FontManager::DrawstringBuf(textLeft, static_cast<int>(y), kFont, 0, lines[i].c_str(), wrap, p, clip, 2, 0, false);
    }
}

void CTipsGump::Draw(const Rect& rect) { DrawStripWindow(*this, rect); }
bool CTipsGump::IsPointInside(int x, int y) { return StripWindowHit(*this, x, y, false); }

void CTipsGump::OnLButtonDown(int x, int y)
{
    BringToFront(false);
    repeatPhase = 1;
    // Remembers whether the press fell in the thumb's column. Such a press pages the text and must
    // not drag the window, so OnMouseDrag returns early while this is set.
    m_trackHeld = !minimized && x >= width - 48 && x <= width - 25 && y >= textTop && y <= height - 78;
    m_clicks.press(x, y);
}

void CTipsGump::OnMouseDrag(int x, int y)
{
    if (m_trackHeld) return;
    m_clicks.moved(x, y);
    if (m_clicks.held()) MoveBy(x - m_clicks.anchorX(), y - m_clicks.anchorY(), true);
}

void CTipsGump::OnMouseUpdate()
{
    if (m_clicks.held() && m_trackHeld) {
        // The press sets the phase to 1, so the first update pages at once and resets it to 0; the
        // next update only counts it back to 1. A held press therefore pages on every second
        // update, at the point first pressed.
        if (repeatPhase == 1) {
            TrackPress(m_clicks.anchorX(), m_clicks.anchorY());
            repeatPhase = 0;
        } else {
            ++repeatPhase;
        }
        return;
    }
    m_clicks.tick();
}

void CTipsGump::TrackPress(int x, int y)
{
    if (x < width - 48 || x > width - 25 || y < 68 || y > height - 78 || lines.empty() || !slider) return;
    const int target = y - 8;
    const int count = static_cast<int>(lines.size());
    const int before = slider->y;
    // The direction is fixed before placeSlider moves the thumb, because the overshoot test below
    // compares the new thumb position with the old direction.
    const bool back = target < before;
    // With 100 lines and topLine 20, a press below the thumb gives 30 and one above gives 10. Once
    // the thumb stands at the target nothing changes, which ends the repeated paging.
    if (back) topLine = std::max(0, topLine - 10);
    else if (target > before) topLine = std::min(count - 1, topLine + 10);
    else return;
    placeSlider();
    // A page that carried the thumb past the press puts it at the press; the text follows the thumb.
    if ((back && slider->y < target) || (!back && slider->y > target)) {
        slider->y = std::clamp(target, slider->minY, slider->maxY);
        // topLine is derived again from the corrected thumb. OnThumbDrag redraws by itself, hence
        // the return.
        OnThumbDrag(slider->trackPosition(), slider->trackRange(), slider);
        return;
    }
    Redraw();
}

void CTipsGump::OnThumbDrag(int position, int range, CGump*)
{
    const int count = static_cast<int>(lines.size());
    if (position <= 1) topLine = 0;
    else if (position >= range) topLine = std::max(count - 1, 0);
    else topLine = IndexFromThumb(position, range, count);
    Redraw();
}

void CTipsGump::OnLButtonUp(int, int)
{
    m_trackHeld = false;
    const bool doubleClick = m_clicks.release();
    ReleaseCaptureHandler();
    if (doubleClick && minimized) Restore();
}

void CTipsGump::OnRButtonUp(int, int) { CloseOnRButtonUp(); }

void CTipsGump::Resize(int w, int h, int)
{
    // This comes first, since it sets the new width, height and slider track that the steps below
    // use. The lines keep their original breaks; only the visible area changes.
    ResizeStripWindow(*this, w, h, true, slider, true);
    textRight = (width - 49) % 2 == 0 ? width - 50 : width - 49;
    textBottom = height - 78;
    placeSlider();
    Redraw();
}
