// The messenger joined to the client: the main loop polls its link, log-out makes a new link with
// empty stores, the desktop sends its commands and empties its stores, the HTML windows ask for
// unread mail, the desktop opens the messages window and keeps its place, and the server's help mail
// goes out through it.
#include "app/services.h"

#include "base/unicode.h"
#include "frontend/front_end.h"
#include "gump/core/gump_manager.h"
#include "gump/desktop/desktop.h"
#include "gump/desktop/desktop_file.h"
#include "html/html_gump.h"
#include "messages/login_messages.h"
#include "messenger/gm_chat.h"
#include "messenger/gms_sock.h"
#include "messenger/messenger_state.h"
#include "messenger/messenger_store.h"
#include "messenger/messenger_windows.h"

void wireMessenger(Services& s)
{
    s.pollMessenger = [] {
        if (CGMSSock* link = messengerLink()) link->Poll();
    };
    frontEndLinks().resetMessenger = [] {
        DeleteMessengerLink();
        // The program was started for this log-in's account and number: the next log-in starts
        // its own rather than reaching this one's mail.
        StopMessengerProgram();
        Messenger::ClearMessages();
        Messenger::ClearAddresses();
        CreateMessengerLink();
        messengerState().ownNumber = -1;
    };
    DesktopLinks& d = desktopLinks();
    d.messengerConnected = MessengerConnected;
    d.messengerCommand = [](int command, const std::string& text) { SendMessengerText(command, text); };
    d.resetMessengerStores = [] {
        Messenger::ResetMessages();
        Messenger::ResetAddresses();
    };
    d.createMessengerGump = [](int x, int y, int width, int height, bool minimized) -> CGump* {
        delete MessageListGump::current();
        auto* list = new MessageListGump(x, y, width, height);
        if (minimized) list->Minimize();
        return list;
    };
    // The staff chat: the accepted prompt opens the window, which the opener tells the program of
    // with one "/i" (the window itself sends none: one acceptance, one line).
    htmlWindowLinks().openStaffChat = [] { CGumpManager::OpenGMChatGump(); };
    d.staffChatChannel = [](int& number, std::string& name) {
        number = StaffChatSession();
        name = unicodeToUtf8(StaffChatName().c_str());
    };
    d.createGMChatGump = [](int x, int y, int width, int height, bool minimized) -> CGump* {
        auto* chat = new GMChatGump(x, y, width, height, StaffChatSession(), StaffChatName());
        // Opened, it takes the keyboard from the world's speech line, which it covers.
        if (minimized) chat->Minimize();
        else chat->FocusInput();
        return chat;
    };
    // The staff chat window keeps its place, size and minimised state in the desktop (kind 12), so
    // the next session's window opens where this one was.
    DesktopKindHandler staffChat;
    staffChat.save = [](CGump* gump, DesktopRecord& r) {
        if (gump != GMChatGump::current()) return false;
        RecordPlacement(*gump, r, true);
        return true;
    };
    RegisterDesktopKind(DSK_GMCHAT, staffChat);
    DesktopKindHandler mail;
    mail.save = [](CGump* gump, DesktopRecord& r) {
        if (gump != MessageListGump::current()) return false;
        RecordPlacement(*gump, r, true);
        return true;
    };
    RegisterDesktopKind(DSK_MESSENGER, mail);
    htmlWindowLinks().unreadMessages = [] { return Messenger::CountUnread() > 0; };
    loginScreenLinks().helpMail = [](const std::u16string& address, const std::u16string& name,
                                     const std::u16string& subject, const std::u16string& text) {
        ComposeMessengerMail(false, address, name, false, false, subject, false, text, u"Help Email", &address);
    };
}
