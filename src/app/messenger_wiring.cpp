// The messenger joined to the client: the main loop polls its link, log-out makes a new link with
// empty stores, the desktop sends its commands and empties its stores, the HTML windows ask for
// unread mail, and the server's help mail goes out through it.
#include "app/services.h"

#include "frontend/front_end.h"
#include "gump/desktop.h"
#include "html/html_gump.h"
#include "messages/login_messages.h"
#include "messenger/gms_sock.h"
#include "messenger/messenger_state.h"
#include "messenger/messenger_store.h"

void wireMessenger(Services& s)
{
    s.pollMessenger = [] {
        if (CGMSSock* link = messengerLink()) link->Poll();
    };
    frontEndLinks().resetMessenger = [] {
        DeleteMessengerLink();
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
    htmlWindowLinks().unreadMessages = [] { return Messenger::CountUnread() > 0; };
    loginScreenLinks().helpMail = [](const std::u16string& address, const std::u16string& name,
                                     const std::u16string& subject, const std::u16string& text) {
        ComposeMessengerMail(false, address, name, false, false, subject, false, text, u"Help Email", &address);
    };
}
