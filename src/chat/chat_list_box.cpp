/*
 * Builds a framed, scrolling list and a framed dialog with one or two input lines, both put
 * together from borders and text boxes. The list measures its entries, cuts that size to its
 * parent and lays out its parts; its text box reports the scroll state to the thumb, and the bar's
 * arrows and thumb drive the text box in return. The dialog makes its parts first and then lays
 * them out, since the layout measures their text. Its answer is given in the destructor, where the
 * cancelled flag decides what the owner or the server hears.
 */
#include "chat/chat_list_box.h"

#include "chat/chat_protocol.h"
#include "chat/chat_text_box.h"
#include "config/config.h"
#include "gfx/unicode_font.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/thumb_gump.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "gump/core/gump_watch.h"

#include <algorithm>

namespace {

constexpr const char* kDialogTableTag = "ChatDialog framedata";
constexpr const char* kDialogPictureTag = "ChatDialog frame0";

int borderHeight() { return ChatArtHeight(ChatListBox::kHorizontalArt); }
int borderWidth() { return ChatArtWidth(ChatListBox::kVerticalArt); }

}  // namespace

// ---- list box -------------------------------------------------------------------------------

ChatListBox::ChatListBox(CGump* window, const std::vector<std::u16string>& entries, int32_t bg)
    : ChatFrameGump(0, 0, 0, 0)
{
    debugName = kDebugName;
    // Linked before anything is sized, because cutToParent needs the parent.
    CGumpManager::AddGump(this, window);
    for (ChatBorder*& b : borders) b = new ChatBorder(this);
    scrollBar = new ChatScrollBar(this);
    textBox = new ChatTextBox(this, false, true, 2048, 0, bg);
    // Borders, bar and text box must all exist by now, as Layout uses them without a test. This
    // call only sizes the list; the rows are added next.
    SetItems(entries);
    for (const std::u16string& e : entries) textBox->AddLine(e.c_str(), config().ChatColorMenuOption, 0, -1, -1, nullptr);
    // Adding lines can leave the box at its foot, and a list is read from its top.
    textBox->SetScrollPos(0);
}

ChatListBox::~ChatListBox()
{
    // The list is already being destroyed, so its pointer must not be used once this call has
    // returned.
    if (onClosed) onClosed(this);
}

void ChatListBox::WantedSize(const std::vector<std::u16string>& entries, int& w, int& h)
{
    const int count = static_cast<int>(entries.size());
    const int b = borderHeight();
    h = 2 * b + kRowHeight * std::min(count, kMaxRows);
    // However few the entries, both arrows and the thumb need room. With borders 4 high, arrows 20
    // and a thumb of 10, the least height is 10 + 2 * (20 + 4) = 58.
    h = std::max(h, ChatArtHeight(ChatScrollBar::kThumbArt) + 2 * (ChatArtHeight(ChatScrollBar::kDownArt) + b));
    int widest = 0;
    {
        // The width depends on the current font, so the text is measured in the one it will be
        // drawn with.
        ChatFontScope font;
        for (const std::u16string& e : entries) widest = std::max(widest, UnicodeTextWidth(e.c_str()));
    }
    // With a widest entry of 100, borders 5 wide and an arrow of 15, the width is 100 + 10 + 15 +
    // 4 = 129.
    w = widest + 2 * borderWidth() + ChatArtWidth(ChatScrollBar::kDownArt) + 4;
}

void ChatListBox::cutToParent()
{
    // Starts from the wanted size, not the present one, so an earlier cut does not carry over.
    width = wantedWidth;
    height = wantedHeight;
    if (!parent) return;
    width = std::min(width, parent->width);
    // Keeps one border and one arrow height free: in a parent 300 high, with a border of 4 and an
    // arrow of 20, the list gets at most 276. Very small parents still leave it 1 pixel each way.
    height = std::min(height, parent->height - borderHeight() - ChatArtHeight(ChatScrollBar::kDownArt));
    width = std::max(width, 1);
    height = std::max(height, 1);
}

void ChatListBox::SetItems(const std::vector<std::u16string>& entries)
{
    WantedSize(entries, wantedWidth, wantedHeight);
    cutToParent();
    Layout();
}

// Lays the list out again only when it must shrink in some direction. Otherwise the old size is
// put back, so a parent that grows does not enlarge the list, and its scroll position is kept,
// which Layout would reset to the top.
void ChatListBox::FitToParent()
{
    const int w = width, h = height;
    cutToParent();
    if (width < w || height < h) Layout();
    else {
        width = w;
        height = h;
    }
}

void ChatListBox::Layout()
{
    pitch = width;
    const int b = borderHeight(), v = borderWidth();
    const int inner = std::max(height - 2 * b, 0);
    borders[0]->SetLayout(ChatBorder::kHorizontal, kHorizontalArt, 0, 0, width);
    borders[1]->SetLayout(ChatBorder::kHorizontal, kHorizontalArt, 0, height - b, width);
    borders[2]->SetLayout(ChatBorder::kVertical, kVerticalArt, 0, b, inner);
    borders[3]->SetLayout(ChatBorder::kVertical, kVerticalArt, width - v, b, inner);
    scrollBar->SetPosition(v, b, inner);
    // The bar must be placed first, as that sets its width. At a list width of 129, with borders
    // of 5 and a bar of 15, the text starts at 20 and is 129 - 10 - 15 = 104 wide.
    textBox->SetRect(v + scrollBar->width, b, width - 2 * v - scrollBar->width, inner);
    textBox->SetScrollPos(0);
}

bool ChatListBox::IsPointInside(int px, int py) { return AnyChildContains(px, py); }

void ChatListBox::OnScrollInfo(int o, int t, int)
{
    // The thumb is read from the bar on each report, because every Layout replaces it.
    if (scrollBar) SetScrollBarPosition(scrollBar->thumb, std::max(o, 0), std::max(t, 0));
}

void ChatListBox::OnScrollTo(int position, int range, CGump*)
{
    if (textBox) textBox->ScrollTo(position, range);
}

void ChatListBox::OnScrollStep(int direction, CGump*)
{
    if (textBox) textBox->ScrollStep(direction == 1);
}

// ---- dialog ---------------------------------------------------------------------------------

ChatTextBox* ChatDialog::makeBox(int32_t colour, const char16_t* text)
{
    auto* box = new ChatTextBox(this, true, false, 1, 0, config().ChatColorDialogBackground);
    // A null text becomes an empty line, so layout can measure titles and labels in the same way.
    box->AddLine(text ? text : u"", colour, 0, -1, -1, nullptr);
    return box;
}

ChatDialog::ChatDialog(CGump* p, int32_t v, const char16_t* titleText, const char16_t* firstLabelText,
                       const char16_t* secondLabelText)
    : ChatFrameGump(0, 0, kWidth, 0)
{
    debugName = kDebugName;
    value = v;
    // Its own picture is the background under its parts, so the room no part covers (the row
    // beside the buttons) shows the dialog's colour, not what lies behind it.
    MakeFrameTable(this, 1, kDialogTableTag);
    m_background = config().ChatColorDialogBackground;
    if (p) CGumpManager::AddGump(this, p);
    else CGumpManager::AddGump(this, nullptr);
    // Four outer edges, one strip under the title and one under the first row; a second input adds
    // a strip above its own row.
    borderCount = secondLabelText ? 7 : 6;
    for (int i = 0; i < borderCount; ++i) borders[i] = new ChatBorder(this);
    cancelButton = new CButtonGump(0, 0, this, CButtonGump::kPush, 0, ForwardButtonValue, kCancelArt, kCancelDownArt, 0);
    cancelButton->value = kCancel;
    cancelButton->passValue = 1;
    CGumpManager::AddGump(cancelButton, this);
    okButton = new CButtonGump(0, 0, this, CButtonGump::kPush, 0, ForwardButtonValue, kOkArt, kOkDownArt, 0);
    okButton->value = kOk;
    okButton->passValue = 1;
    CGumpManager::AddGump(okButton, this);
    title = makeBox(kTitleColour, titleText);
    firstLabel = makeBox(kLabelColour, firstLabelText);
    firstInput = makeBox(kInputColour, u"");
    if (secondLabelText) {
        secondLabel = makeBox(kLabelColour, secondLabelText);
        secondInput = makeBox(kInputColour, u"");
    }
    layout();
    if (p) {
        x = (p->width - width) / 2;
        y = (p->height - height) / 2;
    } else {
        // Without a parent the dialog is centred on (320, 240), the middle of a 640 by 480 area.
        x = 320 - width / 2;
        y = 240 - height / 2;
    }
    // The framework's focus is the dialog itself, and focused names the line its keys are passed
    // to.
    focused = firstInput;
    firstInput->SetCaretToEnd();
    firstInput->Render();
    CGumpManager::SetFocusGump(this);
}

void ChatDialog::layout()
{
    const int b = borderHeight(), v = borderWidth();
    const int innerW = kWidth - 2 * v;
    int titleH = kRowHeight;
    {
        ChatFontScope font;
        int w = 0, zero = 0;
        // A long title wraps within the inner width less 4 pixels and raises the dialog by the
        // height this takes; a short one still gets a full row.
        if (const ChatTextBox::Line* l = title->lastLine()) UnicodeCalcInfo(l->text.c_str(), innerW - 4, &w, &titleH, &zero);
        titleH = std::max(titleH, kRowHeight);
    }
    const int okH = okButton->height;
    width = kWidth;
    // With borders of 4, a title and kRowHeight of 20 each and an OK button of 24, one input gives
    // 20 + 24 + 16 + 20 = 80, and a second adds 24.
    height = titleH + okH + 4 * b + kRowHeight + (secondInput ? b + kRowHeight : 0);
    pitch = width;
    borders[0]->SetLayout(ChatBorder::kHorizontal, ChatListBox::kHorizontalArt, 0, 0, width);
    borders[1]->SetLayout(ChatBorder::kHorizontal, ChatListBox::kHorizontalArt, 0, height - b, width);
    borders[2]->SetLayout(ChatBorder::kVertical, ChatListBox::kVerticalArt, 0, b, height - 2 * b);
    borders[3]->SetLayout(ChatBorder::kVertical, ChatListBox::kVerticalArt, width - v, b, height - 2 * b);
    title->SetRect(v, b, innerW, titleH);
    borders[4]->SetLayout(ChatBorder::kHorizontal, ChatListBox::kHorizontalArt, v, b + titleH, innerW);
    // The label takes its text's width plus 4 and the input the rest: of 200 inner pixels, a text
    // of 60 leaves 136. The cap at innerW - 1 keeps at least 1 pixel for the input under a very
    // long label.
    auto row = [&](ChatTextBox* label, ChatTextBox* input, int top) {
        int labelW = 4;
        if (const ChatTextBox::Line* l = label->lastLine()) {
            ChatFontScope font;
            labelW = UnicodeTextWidth(l->text.c_str()) + 4;
        }
        labelW = std::min(labelW, innerW - 1);
        label->SetRect(v, top, labelW, kRowHeight);
        input->SetRect(v + labelW, top, innerW - labelW, kRowHeight);
    };
    const int firstTop = 2 * b + titleH;
    row(firstLabel, firstInput, firstTop);
    borders[5]->SetLayout(ChatBorder::kHorizontal, ChatListBox::kHorizontalArt, v, firstTop + kRowHeight, innerW);
    const int buttonsTop = height - b - okH;
    if (secondInput) {
        // The second row is placed upwards from the buttons and touches them, with no strip
        // between.
        const int secondTop = buttonsTop - kRowHeight;
        row(secondLabel, secondInput, secondTop);
        borders[6]->SetLayout(ChatBorder::kHorizontal, ChatListBox::kHorizontalArt, v, secondTop - b, innerW);
    }
    cancelButton->x = width - v - cancelButton->width;
    // Each button is set by its own height, so both end at the bottom border even when their art
    // differs in size.
    cancelButton->y = height - b - cancelButton->height;
    okButton->x = cancelButton->x - okButton->width;
    okButton->y = buttonsTop;
    if (frames) {
        // Done after the size is final, since the picture must cover the whole dialog.
        FreeGumpBitmap(frames[0].picture, kDialogPictureTag);
        frames[0].picture = NewFramePicture(width, height, kDialogPictureTag);
        FillChatBackground(frames[0].picture, m_background);
    }
}

ChatDialog::~ChatDialog()
{
    FreeFrameTable(this, {kDialogPictureTag}, kDialogTableTag);
    // The texts are read while the input boxes still exist.
    const std::u16string first = firstInput ? firstInput->GetInputText() : u"";
    const std::u16string second = secondInput ? secondInput->GetInputText() : u"";
    // A parent of the family hears either the cancel or the texts, the second being null when
    // there was one input. A top-level dialog sends its text as the chat name, unless it was
    // cancelled or the program is quitting.
    if (ChatFrameGump* owner = chatParent()) {
        if (cancelled) owner->OnDialogCancelled(this);
        else owner->OnDialogResult(this, first.c_str(), secondInput ? second.c_str() : nullptr);
    } else if (!parent && !cancelled && !CGumpManager::quitting()) {
        SendOpenChatRequest(first.c_str());
    }
}

// Unlike the list, the dialog is hit on its whole rectangle, also where no child lies.
bool ChatDialog::IsPointInside(int px, int py) { return px >= 0 && px < width && py >= 0 && py < height; }

void ChatDialog::OnLButtonDown(int px, int py)
{
    dragging = 1;
    dragAnchorX = px;
    dragAnchorY = py;
}

void ChatDialog::OnMouseDrag(int px, int py)
{
    if (dragging) MoveBy(px - dragAnchorX, py - dragAnchorY, true);
}

void ChatDialog::OnLButtonUp(int, int py)
{
    dragging = 0;
    ReleaseCaptureHandler();
    ChatTextBox* wanted = firstInput;
    // Only the height of the release counts: anything below the first input's row picks the
    // second, and everything else, title included, picks the first. The end of a drag chooses a
    // line in the same way.
    if (secondInput && py >= firstInput->y + firstInput->height) wanted = secondInput;
    if (focused && focused != wanted) focused->KillFocus();
    focused = wanted;
    CGumpManager::SetFocusGump(this);
    focused->SetCaretToEnd();
    focused->Render();
}

void ChatDialog::OnKeyPress(uint32_t key)
{
    if (focused) focused->OnKeyPress(key);
}

void ChatDialog::KillFocus()
{
    // The pointer is kept, so later keys go to the same line.
    if (focused) focused->KillFocus();
}

void ChatDialog::HandleButtonPress(int32_t v)
{
    if (v == kOk) cancelled = 0;
    // The destructor delivers the answer, so cancelled must be set before this, and no member may
    // be touched after it.
    delete this;
}

// Enter in either input works as the OK button does. The 0 keeps the line, which goes with the
// dialog, from starting a new one.
int ChatDialog::OnTextEntered(const char16_t*, CGump*)
{
    cancelled = 0;
    delete this;
    return 0;
}
