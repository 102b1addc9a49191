// The chat window joined to the client: the chat macro and a restored desktop ask the server for
// chat (0xB5 with an empty name) unless the window is open already (the macro then raises it), and
// the desktop writes the window's placement as the window keeps it.
#include "app/chat_wiring.h"

#include "chat/chat_protocol.h"
#include "chat/chat_window.h"
#include "gump/desktop/desktop.h"
#include "gump/desktop/desktop_file.h"
#include "gump/desktop/macros.h"

void wireChatWindow()
{
    DesktopLinks& d = desktopLinks();
    d.chatWindowOpen = [] { return ChatGump::instance() != nullptr; };
    d.sendOpenChatRequest = [] { SendOpenChatRequest(u""); };
    MacroLinks& m = macroLinks();
    m.raiseChatWindow = [] {
        ChatGump* chat = ChatGump::instance();
        if (!chat) return false;
        chat->BringToFront(false);
        return true;
    };
    m.sendOpenChatRequest = [] { SendOpenChatRequest(u""); };
    // The window keeps the remembered chat placement current itself; the desktop writes that.
    DesktopKindHandler chat;
    chat.save = [](CGump*, DesktopRecord&) { return false; };
    RegisterDesktopKind(DSK_CHAT, chat);
}
