// The simple windows on the HTML window base: the web page, the prompt, the notice and the
// description editor.
#include "base/unicode.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/control_links.h"
#include "gump/core/gump_manager.h"
#include "gump/core/gump_watch.h"
#include "gump/desktop/desktop.h"
#include "html/html_box.h"
#include "html/html_gump.h"
#include "html/visited_history.h"

#include <algorithm>

namespace {

// The web page constructed last. Each new page takes this over without closing the one before, and
// current() hands it out, null when there is none.
WebPageGump* g_webPage = nullptr;

// Sends the text as UTF-8; the command is silently dropped when no messengerCommand link is set.
void sendMessenger(int command, const std::u16string& text)
{
    const DesktopLinks& links = desktopLinks();
    if (links.messengerCommand) links.messengerCommand(command, unicodeToUtf8(text.c_str()));
}

// Null both for a missing gump and for one that is not an HTML gump, so callers can treat null as
// "no owner to notify".
HTMLGump* htmlParent(CGump* gump) { return gump && gump->IsHTMLGump() ? static_cast<HTMLGump*>(gump) : nullptr; }

}  // namespace

// ---- the web page

WebPageGump::WebPageGump(int px, int py, int w, int h) : HTMLGump(px, py, std::max(w, 320), std::max(h, 160))
{
    debugName = "WebPageGump";
    titleCentred = true;
    bodyBox = new HTMLBox(this, 0, 0, false);
    // The history outlives the window: the start page is added only when the history is empty, and
    // a later window carries on from the entries and position already there.
    if (HTMLHistoryCount() == 0) {
        HTMLHistoryAdd(utf8ToUnicode(desktopLinks().messengerStartPage).c_str());
        HTMLHistorySetPosition(0);
    }
    AddButton(kClose, 0);
    AddButton(kResize, 0);
    AddButton(kHistoryButton, 5);
    g_webPage = this;
    SetPage(kLoadingPage);
}

WebPageGump::~WebPageGump()
{
    // A newer page may have replaced this one, and its pointer must survive this destructor.
    if (g_webPage == this) g_webPage = nullptr;
    const HTMLWindowLinks& links = htmlWindowLinks();
    if (links.inGame && links.inGame()) sendMessenger(0, u"leaving");
}

WebPageGump* WebPageGump::current() { return g_webPage; }

void WebPageGump::SetPage(const char16_t* text)
{
    bodyBox->SetHTML(text);
    SetTitle(bodyBox->document() ? bodyBox->document()->title() : std::u16string());
    SetSize(width, height);
}

void WebPageGump::HandleButtonPress(int32_t value)
{
    if (value != kHistoryButton) return;
    // Sends the entry at the current position, then moves on: back one from the last entry,
    // otherwise forward one. With three entries at position 2, entry 2 is sent and 1 becomes
    // current; the next press sends entry 1 and returns to 2. With a single entry the new position
    // asked for is -1, and a negative position is what UpdateButtons disables the button for.
    const int32_t position = HTMLHistoryPosition();
    if (position < 0) return;
    sendMessenger(1, HTMLHistoryEntry(position));
    HTMLHistorySetPosition(position == HTMLHistoryCount() - 1 ? position - 1 : position + 1);
}

void WebPageGump::UpdateButtons()
{
    if (CButtonGump* b = button(kHistoryButton)) b->disabled = HTMLHistoryPosition() < 0 ? 1 : 0;
}

// ---- the prompt, the notice and the description editor

PromptGump::PromptGump(HTMLGump* owner, int px, int py, int w, int h, int id) : HTMLGump(px, py, w, h), promptId(id)
{
    debugName = "PromptGump";
    minWidth = 150;
    minHeight = 100;
    CGumpManager::AddGump(this, owner);
}

PromptGump::PromptGump(HTMLGump* owner, int px, int py, int w, int h, int id, const std::u16string& text)
    : PromptGump(owner, px, py, w, h, id)
{
    SetMessage(text);
    AddButton(kOk, 1);
    AddButton(kCancel, 5);
    SetSize(std::max(w, static_cast<int>(minWidth)), std::max(h, static_cast<int>(minHeight)));
    // Must be read before the next line, or the prompt would remember itself as the former focus.
    m_formerFocus = CGumpManager::focusGump();
    CGumpManager::SetFocusGump(this);
}

// Cancel closes without telling the owner. OK asks the owner first, and the prompt stays open when
// OnNotify returns false.
void PromptGump::HandleButtonPress(int32_t value)
{
    if (value == kCancel) {
        close();
        return;
    }
    if (value != kOk) return;
    if (HTMLGump* owner = htmlParent(parent)) {
        // OnNotify may delete this prompt, so no member is touched afterwards until the watch says
        // it is still alive.
        GumpWatch self(this);
        const bool closes = owner->OnNotify(promptId, nullptr, 0);
        if (closes && self.alive()) close();
        return;
    }
    if (promptId == kStaffChatPrompt && htmlWindowLinks().openStaffChat) htmlWindowLinks().openStaffChat();
    close();
}

// Enter (13) and Escape (27) take the same path as the two buttons; other keys are ignored.
void PromptGump::OnKeyPress(uint32_t key)
{
    if (key == 13) HandleButtonPress(kOk);
    else if (key == 27) HandleButtonPress(kCancel);
}

void PromptGump::close()
{
    // Everything needed after the delete is copied to locals first. Focus goes back only if the
    // prompt still held it and the former gump is still found within the parent window.
    CGump* window = parent;
    CGump* former = m_formerFocus;
    const bool heldKeys = CGumpManager::focusGump() == this;
    delete this;  // releases the keyboard when it held it
    if (heldKeys && former && GumpIsWithin(window, former)) CGumpManager::SetFocusGump(former);
}

// Builds on the constructor that leaves the focus alone, so a notice does not take the keyboard as
// a prompt with text does.
NoticeGump::NoticeGump(HTMLGump* owner, int px, int py, int w, int h, int id, const std::u16string& text)
    : PromptGump(owner, px, py, w, h, id)
{
    debugName = "NoticeGump";
    SetMessage(text);
    AddButton(kOk, 2);
    SetSize(std::max(w, static_cast<int>(minWidth)), std::max(h, static_cast<int>(minHeight)));
}

void NoticeGump::HandleButtonPress(int32_t value)
{
    if (value != kOk) return;
    if (HTMLGump* owner = htmlParent(parent)) {
        GumpWatch self(this);
        // This local hides the close() method; the notice deletes itself directly, having no
        // former focus to restore.
        const bool close = owner->OnNotify(promptId, nullptr, 0);
        if (close && self.alive()) delete this;
        return;
    }
    delete this;
}

EditDescriptionGump::EditDescriptionGump(HTMLGump* owner, int px, int py, int w, int h, int id,
                                         const std::u16string& prompt, const std::u16string& text)
    : PromptGump(owner, px, py, w, h, id)
{
    debugName = "EditDescriptionGump";
    // Replaces the 100 set by the base constructor, and must come before SetSize below: a height
    // of 60 becomes 75.
    minHeight = 75;
    titleCentred = true;
    oneLineBody = true;
    SetTitle(u"Edit Description");
    SetMessage(prompt);
    bodyBox = new HTMLBox(this, 0, kBoxOptions, false);
    bodyBox->SetHTML(text);
    bodyBox->core.placeholder = false;
    AddButton(kOk, 1);
    AddButton(kCancel, 5);
    SetSize(std::max(w, static_cast<int>(minWidth)), std::max(h, static_cast<int>(minHeight)));
}

void EditDescriptionGump::HandleButtonPress(int32_t value)
{
    if (value == kCancel) {
        delete this;
        return;
    }
    if (value != kOk) return;
    // Copied out before the owner is called, so the pointer passed stays valid even if the owner
    // deletes this gump and its box.
    const std::u16string text = bodyBox ? bodyBox->text() : std::u16string();
    GumpWatch self(this);
    // The owner's answer is ignored, unlike in the prompt and the notice: OK closes the editor
    // either way.
    if (HTMLGump* owner = htmlParent(parent)) owner->OnNotify(promptId, text.c_str(), 0);
    if (self.alive()) delete this;
}
