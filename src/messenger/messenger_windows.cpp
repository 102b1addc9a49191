/*
 * Runs the messenger's windows: the message list, the reader, the composers, the address book and
 * the picker a composer opens. Each kind is tracked by one file-level pointer, set in its
 * constructor and cleared in its destructor, through which the windows find, relayout and close
 * one another. Presses reach HandleButtonPress, which acts at once or opens a prompt whose id
 * comes back as the code of OnNotify. Handlers change the stores, send the matching command to the
 * link and refresh the views. An action on a message whose body is not loaded waits in
 * messengerState().pending until MessengerBodyArrived resumes it.
 */
#include "messenger/messenger_windows.h"

#include "appstate/app.h"
#include "audio/sound.h"
#include "base/unicode.h"
#include "config/config.h"
#include "gump/controls/button_gump.h"
#include "gump/core/gump_manager.h"
#include "gump/core/gump_watch.h"
#include "html/html_box.h"
#include "messenger/gms_sock.h"
#include "messenger/messenger_protocol.h"
#include "messenger/messenger_state.h"
#include "messenger/messenger_store.h"
#include "messenger/messenger_views.h"

#include <algorithm>

namespace {

// The live window of each kind, or null. The reader, composer, book and picker constructors delete
// the previous window before storing themselves; in the other order the old destructor would see a
// pointer that is no longer its own.
MessageListGump* g_list = nullptr;
ReadMessageGump* g_reader = nullptr;
ComposerGump* g_composer = nullptr;
AddressBookGump* g_book = nullptr;
AddressPickerGump* g_picker = nullptr;

constexpr const char16_t* kSubjectPlaceholder = u"[Enter message subject here.]";
constexpr const char16_t* kRecipientPlaceholder = u"[Click here to select recipient.]";
constexpr uint32_t kSubjectOptions = 0x135, kRecipientOptions = 0x337;
// The two 50s do not collide: one is a button value given to HandleButtonPress, the other a code
// given to OnNotify.
constexpr int kRecipientBox = 50, kPickedAddress = 50;
constexpr int kComposerPlace = 5;  // a composer's x and y on the screen
constexpr int kListOpenSound = 81;

std::u16string wide(const std::string& text) { return utf8ToUnicode(text); }

void prompt(HTMLGump* window, int id, const std::u16string& text)
{
    // 130 and 95 are half the prompt's own size, which centres it: in a 450 by 300 window it is
    // placed at 95, 55.
    new PromptGump(window, window->width / 2 - 130, window->height / 2 - 95, 260, 190, id, text);
}

void relayout(HTMLGump* g)
{
    // Sets the present size again for the sake of the layout, raised to the minimum where it is
    // smaller: 380 by 320 with a minimum of 400 by 300 becomes 400 by 320. Null is accepted, so
    // callers pass the window pointers unchecked.
    if (g) g->SetSize(std::max(g->width, static_cast<int>(g->minWidth)), std::max(g->height, static_cast<int>(g->minHeight)));
}

void disable(HTMLGump* g, int type, bool off)
{
    // A type the window has no button for is skipped.
    if (CButtonGump* b = g->button(type)) b->disabled = off ? 1 : 0;
}

// Gives -1 when there is no list window, no view or no selection; callers pass that on to
// Messenger::message and test the result for null.
int selectedMessage() { return g_list && g_list->view ? g_list->view->firstIndex() : -1; }

// Deletes the greeting card of the address entry that matches the message's sender ("/v").
void deleteCardOf(const MessengerMessage& m)
{
    int a = Messenger::findAddress(m.fromAddress);
    if (const MessengerAddress* e = Messenger::address(a)) {
        // The command text is built from the entry before RemoveAddress takes it out of the store.
        // A sender with no entry sends nothing.
        SendMessengerCommand(messenger::kDeleteCard, AddressEntryText(e->address, e->name, e->comment));
        Messenger::RemoveAddress(a);
    }
}

void deleteMessage(int index)
{
    const MessengerMessage* m = Messenger::message(index);
    if (!m) return;
    // The id is read before the removal, because m belongs to the entry that RemoveMessage takes
    // away.
    SendMessengerCommand(messenger::kDeleteMessage, messenger::Decimal(m->id));
    Messenger::RemoveMessage(index);
}

void markRead(int index)
{
    MessengerMessage* m = Messenger::message(index);
    if (!m) return;
    // The local record changes at once, without waiting for an answer; message 37 sends "37 1".
    // Refreshing the views is left to the caller, which also has its own window to finish.
    m->read = 1;
    SendMessengerCommand(messenger::kMarkRead, messenger::Decimal(m->id) + u" 1");
}

// The reader, or the reply or forward composer, of store index `index`, in the place the mail
// windows open at: the reader at the top-left corner of the screen, a composer 5 pixels in from it,
// each with the size of the window it was asked from.
void openForBody(int action, const HTMLGump* over, int index)
{
    if (action == MessageListGump::kRead) {
        new ReadMessageGump(0, 0, over->width, over->height, index);
        return;
    }
    // The last three arguments are the address, reply and forward indexes, and just one of the
    // latter two is set: forwarding message 4 passes -1, -1, 4.
    new ReplyMessageGump(kComposerPlace, kComposerPlace, over->width, over->height, -1,
                         action == MessageListGump::kReply ? index : -1, action == MessageListGump::kForward ? index : -1);
}

// An address window (the book, or a composer's picker) opened from `from`: a quarter of its width
// and height in from the top-left corner of the screen, half its width and height.
struct AddressPlace {
    int x, y, width, height;
};
AddressPlace addressPlaceFor(const HTMLGump* from)
{
    // Integer division rounds down: a 450 by 300 composer gives 112, 75 and 225 by 150. The size
    // is only a wish, since the picker's constructor raises it to at least 400 by 200.
    return {from->width / 4, from->height / 4, from->width / 2, from->height / 2};
}

// Asks for a message's body, or acts at once when it is here.
void bodyAction(int action, bool fromList, HTMLGump* over)
{
    // The message is taken from the list's selection even when the reader asks, so the reader has
    // to select its own message there first.
    const int index = selectedMessage();
    const MessengerMessage* m = Messenger::message(index);
    if (!m) return;
    if (m->loaded) {
        openForBody(action, over, index);
        return;
    }
    // There is a single pending slot: a second request made before the first body arrives replaces
    // the first. The origin is kept because the window opened later takes its size from the window
    // that asked.
    PendingBodyRequest& p = messengerState().pending;
    p.action = action;
    p.fromList = fromList;
    p.fromReader = !fromList;
    SendMessengerCommand(messenger::kBody, messenger::Decimal(m->id));
}

}  // namespace

// Builds the one form of an address entry used for the To header and for adding and deleting
// cards. Where the helpers leave the text unchanged, address 12, name Ann and comment friend give
// <12> "Ann" (friend).
std::u16string AddressEntryText(const std::u16string& address, const std::u16string& name, const std::u16string& comment)
{
    return u"<" + messenger::HeaderAddress(address) + u"> \"" + messenger::HeaderName(name) + u"\" (" +
           messenger::HeaderValue(comment) + u")";
}

// ---- the messages window

MessageListGump::MessageListGump(int px, int py, int w, int h) : HTMLGump(px, py, w, h)
{
    debugName = "MessageListGump";
    minWidth = 400;
    minHeight = 300;
    g_list = this;
    // A request left from before this window opened is dropped, so that a late body does not open
    // a reader or composer nobody asked for here.
    messengerState().pending = PendingBodyRequest{};
    SetTitle(u"Messages");
    // UpdateButtons and the handlers use view without a null check, so it is made before the
    // buttons and the first SetSize.
    view = new MessengerMessageView(this, this);
    messageView = view;
    AddButton(kMinimize, 0);
    AddButton(kClose, 0);
    AddButton(kResize, 0);
    AddButton(kNew, 1);
    AddButton(kReply, 6);
    AddButton(kDeleteCard, 7);
    AddButton(kForward, 8);
    AddButton(kDeleteMessage, 9);
    AddButton(kAddresses, 5);
    SetSize(std::max(w, 400), std::max(h, 300));
    if (SoundManager* s = soundManager()) s->PlaySound(kListOpenSound, 0, 0, false, 0, true);
}

MessageListGump::~MessageListGump()
{
    // The other messenger windows close with the list. Deleting the composer also deletes its
    // picker, whose destructor nulls g_picker, so the last delete then acts on null and does
    // nothing.
    delete g_composer;
    delete g_reader;
    delete g_book;
    delete g_picker;
    if (g_list == this) g_list = nullptr;
    messengerState().pending = PendingBodyRequest{};
    SendMessengerCommand(messenger::kMessagesClosed, std::u16string());
}

MessageListGump* MessageListGump::current() { return g_list; }

void MessageListGump::HandleButtonPress(int32_t value)
{
    const int first = view->firstIndex(), last = view->lastIndex();
    // True only when both ends of the selection exist and differ; a single message counts as no
    // range and gets the singular prompt.
    const bool range = first >= 0 && last >= 0 && first != last;
    switch (value) {
    case kReply:
    case kForward:
    case kRead: bodyAction(value, true, this); break;
    // Three times -1 means no address, no reply and no forward, which gives an empty new message.
    case kNew: new ReplyMessageGump(kComposerPlace, kComposerPlace, width, height, -1, -1, -1); break;
    case kAddresses: {
        const AddressPlace at = addressPlaceFor(this);
        new AddressBookGump(at.x, at.y, at.width, at.height);
        break;
    }
    case kDeleteMessage:
        if (first < 0) break;
        // The prompt id carries the choice to OnNotify: 8 and 9 act on the one message, 47 and 48
        // on the whole range.
        if (range) prompt(this, 47, u"Are you sure you want to delete these messages?");
        else prompt(this, 8, u"Are you sure you want to delete this message?");
        break;
    case kDeleteCard:
        if (first < 0) break;
        if (range)
            prompt(this, 48, u"This will permanently delete all of these greeting cards. Are you sure you want to do this?");
        else
            prompt(this, 9, u"This will permanently delete the greeting card you gave " + Messenger::message(first)->fromName +
                                u". Are you sure you want to do this?");
        break;
    default: break;
    }
}

bool MessageListGump::OnNotify(int code, const char16_t*, int)
{
    // The selection is looked up again when the answer comes, since the stores may have changed
    // while the prompt was open. If the first selected message is gone, the answer has no effect.
    const int first = view->firstIndex(), last = view->lastIndex();
    if (first < 0) return true;
    // The range may have been selected upwards, and its second end may be missing. First 7 and
    // last 4 give 4 to 7; first 7 and last -1 give 7 to 7.
    const int lo = std::min(first, last < 0 ? first : last), hi = std::max(first, last < 0 ? first : last);
    switch (code) {
    case 8: deleteMessage(first); break;
    case 47:
        // Each delete moves the next message into the low index.
        for (int n = hi - lo + 1; n > 0; --n) deleteMessage(lo);
        break;
    case 9:
    case 48: {
        const int from = code == 9 ? first : lo, count = code == 9 ? 1 : hi - lo + 1;
        // The same index is used on each pass because every removal moves the next message into
        // it. These messages leave the local store without a delete command of their own; the
        // single list request after the loop asks for the list anew. When several messages share a
        // sender, deleteCardOf does nothing once no entry matches.
        for (int n = 0; n < count; ++n) {
            if (const MessengerMessage* m = Messenger::message(from)) deleteCardOf(*m);
            Messenger::RemoveMessage(from);
        }
        SendMessengerCommand(messenger::kMessageList, std::u16string());
        break;
    }
    default: return true;
    }
    // The kept ids name messages that were just removed, so they are cleared before the views
    // rebuild.
    view->ClearSelection();
    Messenger::RefreshWindows();
    relayout(this);
    return true;
}

void MessageListGump::UpdateButtons()
{
    const bool selected = view->firstIndex() >= 0;
    // A composer's constructor deletes the one already open, unsent text included, so the buttons
    // that would make another are off while one exists.
    disable(this, kReply, g_composer || !selected);
    disable(this, kForward, g_composer || !selected);
    disable(this, kDeleteMessage, !selected);
    disable(this, kDeleteCard, !selected);
    disable(this, kNew, g_composer != nullptr);
}

// ---- the reader

ReadMessageGump::ReadMessageGump(int px, int py, int w, int h, int index) : HTMLGump(px, py, w, h)
{
    debugName = "ReadMessageGump";
    delete g_reader;
    g_reader = this;
    messengerState().pending.fromReader = false;
    minWidth = 450;
    minHeight = 300;
    SetTitle(u"Read Message");
    const MessengerMessage* m = Messenger::message(index);
    // The reader keeps the id, not the index, because indexes shift as messages are removed or the
    // list is replaced.
    if (m) messageId = m->id;
    // Received mail carries no recipient: it came to the player, named by the account, or by the own
    // messenger address where there is no account (a session that entered the world directly).
    std::u16string to = m ? m->toName.substr(0, 256) : std::u16string();
    if (to.empty()) to = wide(config().AcctID);
    if (to.empty() && messengerState().ownNumber >= 0) to = OwnMessengerAddress();
    SetHeader(kTo, true, to);
    SetHeader(kFrom, true, m ? m->fromName : std::u16string());
    SetHeader(kDate, true, m ? m->date : std::u16string());
    SetHeader(kSubject, true, m ? m->subject : std::u16string());
    bodyBox = new HTMLBox(this, 0, m && !m->toName.empty() ? 0x42u : 0x2u, false);
    bodyBox->SetHTML(m ? m->body : std::u16string());
    AddButton(kMinimize, 0);
    AddButton(kClose, 0);
    AddButton(kResize, 0);
    AddButton(MessageListGump::kReply, 1);
    AddButton(MessageListGump::kForward, 3);
    AddButton(MessageListGump::kDeleteMessage, 4);
    AddButton(MessageListGump::kDeleteCard, 5);
    SetSize(std::max(w, 450), std::max(h, 300));
    CGumpManager::AddGump(this);
    // Marking changes the store, so the refresh follows it to bring the list's row up to date. An
    // index without a message is ignored by markRead.
    markRead(index);
    Messenger::RefreshWindows();
}

ReadMessageGump::~ReadMessageGump()
{
    if (g_reader == this) g_reader = nullptr;
    // Cancels a reply or forward this reader was waiting to open: MessengerBodyArrived then finds
    // neither origin set and opens nothing.
    messengerState().pending.fromReader = false;
}

ReadMessageGump* ReadMessageGump::current() { return g_reader; }

void ReadMessageGump::HandleButtonPress(int32_t value)
{
    const int index = Messenger::findMessage(messageId);
    const MessengerMessage* m = Messenger::message(index);
    switch (value) {
    case MessageListGump::kReply:
    case MessageListGump::kForward:
        // bodyAction reads the list's selection, so this must come before it. Without a list
        // window nothing is selected and the press has no effect.
        if (m && g_list && g_list->view) g_list->view->SelectOnly(index);
        if (m) bodyAction(value, false, this);
        break;
    case MessageListGump::kDeleteMessage: prompt(this, 8, u"Are you sure you want to delete this message?"); break;
    case MessageListGump::kDeleteCard:
        if (m)
            prompt(this, 9, u"This will permanently delete the greeting card you gave " + m->fromName +
                                u". Are you sure you want to do this?");
        break;
    default: break;
    }
}

bool ReadMessageGump::OnNotify(int code, const char16_t*, int)
{
    // Any other code leaves the reader open.
    if (code != 8 && code != 9) return true;
    // The message is found by its id: a list that came since may have moved it, or taken it away.
    const int index = Messenger::findMessage(messageId);
    if (const MessengerMessage* m = Messenger::message(index)) {
        if (code == 9) deleteCardOf(*m);
        // Code 8 sends the delete command for the message. Code 9 has already deleted the card, so
        // it drops the message only locally and then asks for the list again.
        if (code == 8) deleteMessage(index);
        else Messenger::RemoveMessage(index);
        if (code == 9) SendMessengerCommand(messenger::kMessageList, std::u16string());
    }
    Messenger::RefreshWindows();
    relayout(g_list);
    // The reader closes even when its message was already gone. The OnNotify methods here return
    // false only after the window has deleted itself, so no member may be touched past this point.
    delete this;
    return false;
}

void ReadMessageGump::UpdateButtons()
{
    disable(this, MessageListGump::kReply, g_composer != nullptr);
    disable(this, MessageListGump::kForward, g_composer != nullptr);
}

// ---- the composers

ComposerGump::ComposerGump(int px, int py, int w, int h) : HTMLGump(px, py, w, h)
{
    debugName = "ComposerGump";
    // The old composer's destructor also deletes the picker that belonged to it, so a new composer
    // starts without one.
    delete g_composer;
    g_composer = this;
    minWidth = 450;
    minHeight = 300;
    // These follow the assignment of g_composer because the other windows' UpdateButtons test it.
    relayout(g_list);
    relayout(g_reader);
    relayout(g_book);
    relayout(g_picker);
}

ComposerGump::~ComposerGump()
{
    if (g_composer == this) g_composer = nullptr;
    // The picker holds a pointer to its composer, so it must not outlive it.
    delete g_picker;
}

ComposerGump* ComposerGump::current() { return g_composer; }

void ComposerGump::OnLButtonDown(int px, int py)
{
    // The press may end with this composer deleted, so the watch is asked before any member is
    // used again.
    GumpWatch self(this);
    HTMLGump::OnLButtonDown(px, py);
    // The picker chooses for this composer: it stays in front of it.
    if (self.alive() && g_composer == this && g_picker) g_picker->BringToFront(true);
}

std::u16string ComposerGump::fromValue() const
{
    // The sender is the account name when the recipient's entry is flagged or the creator asked
    // for it, and otherwise the character with its shard. The result therefore changes with the
    // recipient.
    if (recipientFlag || fromAccount) return wide(config().AcctID);
    return messenger::CharacterOfShard(MessengerCharacterName(), theApp().shardName);
}

void ComposerGump::setRecipient(int addressIndex)
{
    const MessengerAddress* a = Messenger::address(addressIndex);
    // An unknown index leaves the recipient as it was; the reply constructor relies on this,
    // passing -1 and then testing for an empty recipient.
    if (!a) return;
    recipient = a->address;
    recipientName = a->name;
    recipientComment = a->comment;
    recipientFlag = a->flag != 0;
}

std::u16string ComposerGump::recipientText() const
{
    if (recipient.empty()) return kRecipientPlaceholder;
    std::u16string t = recipientName;
    // A comment is shown only if its first character has a code above 5: Ann with the comment
    // friend reads "Ann (friend)", while a comment starting with character 3 leaves just "Ann".
    if (!recipientComment.empty() && recipientComment[0] > 5) t += u" (" + recipientComment + u")";
    return t;
}

void ComposerGump::showRecipient()
{
    // The From header is set along with the recipient because fromValue depends on the recipient's
    // flag. A reply or a fixed recipient has no box, so for those only this header changes.
    SetHeader(kFrom, true, fromValue());
    if (!recipientBox) return;
    recipientBox->SetHTML(recipientText());
    recipientBox->core.placeholder = false;
}

// The body has to differ from the exact placeholder string. An untouched subject does not stop the
// mail, because mailText sends it as an empty one.
bool ComposerGump::canSend() const { return !recipient.empty() && bodyBox && bodyBox->text() != placeholderBody; }

std::u16string ComposerGump::mailText() const
{
    std::u16string subject = subjectBox ? subjectBox->text() : std::u16string();
    if (subject == kSubjectPlaceholder) subject.clear();
    // The mail is header lines ending in CR LF, then an empty line, then the body. The header
    // helpers are applied to each value, not to the finished line, whose brackets and quotes are
    // part of the format.
    std::u16string text = u"To: " + AddressEntryText(recipient, recipientName, recipientComment) + u"\r\n";
    text += u"From: <" + messenger::HeaderAddress(OwnMessengerAddress()) + u"> \"" + messenger::HeaderName(fromValue()) +
            u"\"\r\n";
    text += u"Subject: " + messenger::HeaderValue(subject) + u"\r\n\r\n";
    text += bodyBox ? bodyBox->text() : std::u16string();
    if (quoting && quote && bodyBox && bodyBox->document()) {
        const auto& runs = bodyBox->document()->runs();
        // Starts at 1 because the first run is the player's own text, ahead of the quote. Each
        // later run gets its own pair of tags, so three runs add two quoted blocks.
        for (size_t i = 1; i < runs.size(); ++i) text += u"<BQ>" + runs[i].text + u"\n</BQ>";
    }
    return text;
}

void ComposerGump::HandleButtonPress(int32_t value)
{
    switch (value) {
    case 4: prompt(this, 4, u"You have not sent this message. Are you sure you want to discard it?"); break;
    case 6:
        // Tested here as well as in UpdateButtons, so that sending does not depend on the button's
        // state being current.
        if (!canSend()) break;
        if (SendMessengerCommand(messenger::kMail, mailText()) == 0) {
            // It does not fit the link: the composer stays open with the mail in it.
            SetMessage(u"The message is too long to be sent. Shorten it and send it again.");
            relayout(this);
            break;
        }
        delete this;
        break;
    case 14:
        quote = !quote;
        if (bodyBox && bodyBox->document()) {
            // Unticking the box keeps the quoted runs in the document and only limits it to its
            // first run, so ticking it again brings them back. The box's options and the
            // document's flags are set together to stay in agreement.
            bodyBox->core.options = quote ? bodyBox->core.options & ~HTMLOption::FirstRunOnly
                                          : bodyBox->core.options | HTMLOption::FirstRunOnly;
            bodyBox->document()->flags = bodyBox->core.options;
        }
        relayout(this);
        break;
    case kRecipientBox: {
        const AddressPlace at = addressPlaceFor(this);
        new AddressPickerGump(this, at.x, at.y, at.width, at.height);
        break;
    }
    default: break;
    }
}

bool ComposerGump::OnNotify(int code, const char16_t*, int index)
{
    if (code == 4) {
        delete this;
        return false;
    }
    // The picker calls this directly with an address store index. The recipient is set before it
    // is shown, and the relayout comes last, when Send may have become possible.
    if (code == kPickedAddress && index >= 0) {
        setRecipient(index);
        showRecipient();
        relayout(this);
    }
    return true;
}

void ComposerGump::UpdateButtons() { disable(this, 6, !canSend()); }

void ComposerGump::OnTab()
{
    if (!bodyBox) return;
    if (bodyBox->core.placeholder) {
        bodyBox->core.placeholder = false;
        if (bodyBox->document() && bodyBox->document()->runCount() > 0) {
            // Only the first run is emptied, so a quoted message in the later runs survives.
            const size_t n = bodyBox->document()->runs()[0].text.size();
            bodyBox->document()->EraseRunText(0, 0, n);
        }
    }
    // The caret and selection go back to the start, since the old offsets may lie beyond the text
    // that was just erased.
    bodyBox->core.anchor = 0;
    bodyBox->core.end = 0;
    bodyBox->Render();
    CGumpManager::ReleaseFocus();
    CGumpManager::SetFocusGump(bodyBox);
}

ReplyMessageGump::ReplyMessageGump(int px, int py, int w, int h, int addressIndex, int replyIndex, int forwardIndex)
    : ComposerGump(px, py, w, h)
{
    // One class serves new messages, replies and forwards, told apart by which index finds a
    // message; a reply wins if both do.
    debugName = "ReplyMessageGump";
    const MessengerMessage* reply = Messenger::message(replyIndex);
    const MessengerMessage* forward = Messenger::message(forwardIndex);
    const MessengerMessage* quoted = reply ? reply : forward;
    quoting = quoted != nullptr;
    int recipientIndex = addressIndex;
    if (reply) {
        for (int i = 0; i < Messenger::addressCount(); ++i) {
            const MessengerAddress* a = Messenger::address(i);
            // Both address and name must match, so entries sharing an address under different
            // names are told apart. The first match is taken.
            if (a->address == reply->fromAddress && a->name == reply->fromName) {
                recipientIndex = i;
                break;
            }
        }
    }
    setRecipient(recipientIndex);
    // A sender who is not in the address book is answered at the address the mail came from: a
    // reply has no recipient box to choose one with, so without it the reply could never be sent.
    if (reply && recipient.empty()) {
        recipient = reply->fromAddress;
        recipientName = reply->fromName;
    }
    SetTitle(reply ? u"Reply To Message" : forward ? u"Forward Message" : u"Send Message");
    // A reply shows its recipient as plain header text; the other two leave that header empty and
    // use a box that opens the picker. The box must exist before showRecipient fills it.
    if (!reply) recipientBox = new HTMLBox(this, kRecipientBox, kRecipientOptions, false);
    SetHeader(kTo, true, reply ? recipientText() : std::u16string());
    SetHeader(kSubject, true, std::u16string());
    showRecipient();
    subjectBox = new HTMLBox(this, 0, kSubjectOptions, true);
    if (quoted) {
        // The prefix is added without looking for an earlier one: "Hello" becomes "Re: Hello", and
        // replying to that gives "Re: Re: Hello".
        subjectBox->SetHTML((reply ? u"Re: " : u"Fwd: ") + quoted->subject);
        subjectBox->core.placeholder = false;
    } else {
        subjectBox->SetHTML(kSubjectPlaceholder);
    }
    if (!quoted) {
        placeholderBody = u"[Enter message body here.]\n";
        bodyBox = new HTMLBox(this, 0, 0x40, false);
        bodyBox->SetHTML(placeholderBody);
    } else {
        placeholderBody = u"[Enter message body here.]\n\n";
        bodyBox = new HTMLBox(this, 0, quoted->body.empty() ? 0x40u : 0u, false);
        // The placeholder goes in front as the player's part, and the quote follows as later runs.
        // canSend, mailText and the quote check box all depend on this order.
        bodyBox->SetHTML(placeholderBody + u"<BQ>" + quoted->body + u"\n</BQ>");
        quote = true;
    }
    AddButton(kMinimize, 0);
    AddButton(kClose, 0);
    AddButton(kResize, 0);
    if (!quoted) {
        AddButton(6, 1);
    } else {
        AddButton(kCheckBox, 1);
        SetCheckBoxLabel(u"Include Original Message");
        AddButton(6, 4);
    }
    AddButton(4, 5);
    // A reply or forward is no smaller than the composer's own minimum, whatever window it was
    // asked from (the messages window is narrower): its bottom row holds the quote check box's
    // label beside Send and Cancel. A new message has no label and keeps the size given.
    if (quoted) SetSize(std::max(w, static_cast<int>(minWidth)), std::max(h, static_cast<int>(minHeight)));
    else SetSize(w, h);
    CGumpManager::AddGump(this);
    if (quoted) {
        // Quoting a message counts as reading it.
        markRead(Messenger::findMessage(quoted->id));
        Messenger::RefreshWindows();
    }
}

SendMessageGump::SendMessageGump(int px, int py, int w, int h, bool pick, const std::u16string& address,
                                 const std::u16string& name, bool account, bool subjectEditable,
                                 const std::u16string& subject, bool bodyEditable, const std::u16string& body,
                                 const std::u16string& title)
    : ComposerGump(px, py, std::max(w, 450), std::max(h, 300))
{
    debugName = "SendMessageGump";
    // Set before showRecipient, whose From header depends on it.
    fromAccount = account;
    SetTitle(title.empty() ? std::u16string(u"Send Message") : title);
    if (pick) {
        recipientBox = new HTMLBox(this, kRecipientBox, kRecipientOptions, false);
        SetHeader(kTo, true, std::u16string());
    } else {
        fixedRecipient = true;
        recipient = address;
        recipientName = name;
        // With no recipient box this comment is not displayed, but mailText still writes it into
        // the To header.
        recipientComment = u"dummy";
        SetHeader(kTo, true, name);
    }
    SetHeader(kSubject, true, std::u16string());
    showRecipient();
    subjectBox = new HTMLBox(this, 0, subjectEditable ? kSubjectOptions : 0x137u, true);
    subjectBox->SetHTML(subject.empty() ? std::u16string(kSubjectPlaceholder) : subject);
    subjectBox->core.placeholder = subject.empty();
    bodyBox = new HTMLBox(this, 0, bodyEditable ? 0u : 0x2u, false);
    placeholderBody = body.empty() ? u"[Enter message body here.]" : u"";
    bodyBox->SetHTML(body.empty() ? placeholderBody : body);
    // Marks the text as a placeholder only when no body was given, so that OnTab erases the hint
    // but keeps a supplied body.
    bodyBox->core.placeholder = body.empty();
    AddButton(kMinimize, 0);
    AddButton(kClose, 0);
    AddButton(kResize, 0);
    AddButton(6, 1);
    AddButton(4, 5);
    SetSize(std::max(w, 450), std::max(h, 300));
    CGumpManager::AddGump(this);
}

// ---- the address book and the picker

AddressBookGump::AddressBookGump(int px, int py, int w, int h) : HTMLGump(px, py, w, h)
{
    debugName = "AddressBookGump";
    delete g_book;
    g_book = this;
    minWidth = 400;
    minHeight = 400;
    SetTitle(u"Addresses");
    view = new MessengerAddressView(this, this, 0);
    addressView = view;
    AddButton(kClose, 0);
    AddButton(kResize, 0);
    AddButton(6, 1);
    AddButton(9, 2);
    AddButton(11, 5);
    SetSize(std::max(w, 400), std::max(h, 400));
    CGumpManager::AddGump(this);
}

AddressBookGump::~AddressBookGump()
{
    if (g_book == this) g_book = nullptr;
}

AddressBookGump* AddressBookGump::current() { return g_book; }

void AddressBookGump::HandleButtonPress(int32_t value)
{
    const int index = view->selectedIndex();
    const MessengerAddress* a = Messenger::address(index);
    // Each action below needs an entry, so a press without a selection ends here.
    if (!a) return;
    switch (value) {
    case 6: new ReplyMessageGump(kComposerPlace, kComposerPlace, width, height, index, -1, -1); break;
    case 9: {
        std::u16string t = u"This will permanently delete the greeting card you gave " + a->name;
        if (!a->comment.empty() && a->comment[0] > 5) t += u" (" + a->comment + u")";
        prompt(this, 9, t + u". Are you sure you want to do this?");
        break;
    }
    // The edited text comes back to OnNotify under code 11.
    case 11: new EditDescriptionGump(this, width / 2 - 125, height / 2 - 75, 250, 150, 11, a->name, a->comment); break;
    default: break;
    }
}

bool AddressBookGump::OnNotify(int code, const char16_t* text, int)
{
    // Looked up afresh, as the book may have changed while the prompt or the editor was open.
    const int index = view->selectedIndex();
    MessengerAddress* a = Messenger::address(index);
    if (!a) return true;
    if (code == 9) {
        SendMessengerCommand(messenger::kDeleteCard, AddressEntryText(a->address, a->name, a->comment));
        // The entry's pointer must not be used after this, so the command is built first.
        Messenger::RemoveAddress(index);
        SendMessengerCommand(messenger::kMessageList, std::u16string());
    } else if (code == 11) {
        // The text may be null, which a string cannot be built from, hence the substitute. Longer
        // text is cut: 300 characters keep the first 256.
        a->comment = std::u16string(text ? text : u"").substr(0, 256);
        // An edit is sent as an add: the player's own address in brackets, followed by the whole
        // entry with its new comment.
        SendMessengerCommand(messenger::kAddAddress, u"<" + messenger::HeaderAddress(OwnMessengerAddress()) + u"> " +
                                                          AddressEntryText(a->address, a->name, a->comment));
    } else {
        return true;
    }
    // The book and an open picker list the same store, so both are refreshed.
    MessengerWindowsRefreshAddressViews();
    relayout(this);
    return true;
}

void AddressBookGump::UpdateButtons()
{
    const MessengerAddress* a = Messenger::address(view->selectedIndex());
    disable(this, 6, g_composer || !a);
    // A flagged entry can be written to, but its card cannot be deleted nor its comment edited.
    disable(this, 9, !a || a->flag);
    disable(this, 11, !a || a->flag);
}

AddressPickerGump::AddressPickerGump(ComposerGump* c, int px, int py, int w, int h) : HTMLGump(px, py, w, h), composer(c)
{
    debugName = "AddressPickerGump";
    delete g_picker;
    g_picker = this;
    minWidth = 400;
    minHeight = 200;
    SetTitle(u"Addresses");
    view = new MessengerAddressView(this, this, 1);
    addressView = view;
    AddButton(kClose, 0);
    AddButton(kResize, 0);
    AddButton(3, 1);
    AddButton(4, 5);
    SetSize(std::max(w, 400), std::max(h, 200));
    CGumpManager::AddGump(this);
}

AddressPickerGump::~AddressPickerGump()
{
    if (g_picker == this) g_picker = nullptr;
}

AddressPickerGump* AddressPickerGump::current() { return g_picker; }

void AddressPickerGump::HandleButtonPress(int32_t value)
{
    if (value == 3) {
        const int index = view->selectedIndex();
        // Without a selection the picker stays open for another try.
        if (index < 0) return;
        // The stored pointer is only compared until it proves to be the live composer, and
        // followed after that. The index is used at once, before the store can change.
        if (composer == g_composer && composer) composer->OnNotify(kPickedAddress, nullptr, index);
        delete this;
    } else if (value == 4) {
        delete this;
    }
}

// ---- what the link and the stores tell the windows

void MessengerWindowsRefreshViews()
{
    // The stores can change while no list window is open, hence the null tests.
    if (g_list && g_list->view) g_list->view->Refresh();
}

void MessengerWindowsRefreshAddressViews()
{
    if (g_book && g_book->view) g_book->view->Refresh();
    if (g_picker && g_picker->view) g_picker->view->Refresh();
}

void MessengerWindowsRelayout()
{
    // Only the windows whose contents come from the stores are laid out again; the reader and
    // composer are left alone.
    relayout(g_list);
    relayout(g_book);
    relayout(g_picker);
}

void MessengerBodyArrived(int index)
{
    PendingBodyRequest& p = messengerState().pending;
    const MessengerMessage* m = Messenger::message(index);
    // Without the list window nothing is opened, even if the body has come.
    if (!m || !g_list) return;
    if (p.action == MessageListGump::kRead && p.fromList) {
        openForBody(p.action, g_list, index);
    } else if (p.action == MessageListGump::kReply || p.action == MessageListGump::kForward) {
        // Picks the window whose size the composer takes. If the reader asked and has since
        // closed, fromReader is false, over stays null and the body opens nothing.
        const HTMLGump* over = p.fromList ? static_cast<HTMLGump*>(g_list) : p.fromReader ? g_reader : nullptr;
        if (over) openForBody(p.action, over, index);
    }
}

void OpenSendMessageGump(bool pick, const std::u16string& address, const std::u16string& name, bool account,
                         bool editSubject, const std::u16string& subject, bool editBody, const std::u16string& body,
                         const std::u16string& title)
{
    // The place and size used without a list window. Otherwise the list's own are taken, and the
    // constructor raises a 400 by 300 list's size to 450 by 300.
    int px = 120, py = 90, w = 450, h = 300;
    if (g_list) {
        px = g_list->x;
        py = g_list->y;
        w = g_list->width;
        h = g_list->height;
    }
    new SendMessageGump(px, py, w, h, pick, address, name, account, editSubject, subject, editBody, body, title);
}
