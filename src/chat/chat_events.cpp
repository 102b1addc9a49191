#include "chat/chat_events.h"

#include "chat/chat_list_box.h"
#include "chat/chat_text_box.h"
#include "chat/chat_window.h"
#include "base/repeated_report.h"
#include "base/report.h"
#include "config/config.h"
#include "gump/desktop/desktop.h"
#include "gump/core/gump_manager.h"
#include "language/translation_server.h"

namespace {

// The text of a number, or, when the section lacks it, the parameters themselves.
const char16_t* textOr(int number)
{
    const char16_t* t = GetChatText(number);
    return t ? t : u"%1 %2";
}

// A system line as its text makes it, spaces at its end and all.
std::u16string systemLine(int number, const std::u16string& first, const std::u16string& second, size_t limit)
{
    return FormatChatText(textOr(number), first.c_str(), second.c_str(), limit);
}

void addSystemLine(ChatGump* chat, const std::u16string& line)
{
    const int32_t c = config().ChatColorSystemMessage;
    chat->textPane->AddLine(line.c_str(), c, c, -1, -1, nullptr);
}

// The status digit and the name of a user parameter: an empty one is a plain user without a name.
void splitUser(const std::u16string& p, int& statusClass, std::u16string& name)
{
    statusClass = 0;
    name.clear();
    if (p.empty()) return;
    statusClass = static_cast<int>(p[0]) - '0';
    name = p.substr(1);
}

void userLine(ChatGump* chat, int type, const char language[4], const std::u16string& first, const std::u16string& second)
{
    int statusClass;
    std::u16string name;
    splitUser(first, statusClass, name);
    if (name == chat->ownName) statusClass = 4;
    int nameStart = -1, nameEnd = -1;
    const std::u16string line =
        FormatChatText(textOr(type + 20), name.c_str(), second.c_str(), kChatLineUnits, &nameStart, &nameEnd);
    if (config().TranslationServerAutomatic && LanguageTranslationServer::setSourceLanguage(language) &&
        LanguageTranslationServer::translate(name.c_str(), second.c_str(), ChatTextBox::AddTranslatedLine, nullptr,
                                             chat->textPane->handle()) != -1)
        return;
    chat->AddUserLine(line.c_str(), statusClass, nameStart, nameEnd, language);
}

// The open dialog that asks for the chat name (a top-level one: a chat window's dialogs are its
// children), or null.
ChatDialog* openNameDialog()
{
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (auto* d = dynamic_cast<ChatDialog*>(g); d && !d->parent) return d;
    return nullptr;
}

}  // namespace

void OpenChatWindow(const std::u16string& ownName)
{
    if (ChatGump* open = ChatGump::instance()) {
        open->ownName = ownName;
        open->BringToFront(false);
        return;
    }
    const RememberedPlacement& saved = rememberedChatPlacement();
    ChatGump* chat;
    if (saved.x != -1 && saved.width > 0 && saved.height > 0) {
        const bool wasMinimized = saved.minimized != 0;
        chat = new ChatGump(saved.x, saved.y, saved.width, saved.height, ownName.c_str());
        if (wasMinimized) chat->Minimize();
    } else {
        chat = new ChatGump(0, 0, 640, 480, ownName.c_str());
    }
    chat->RememberPlacement();
}

void ChatCommandArrived(int type, const char language[4], const std::u16string& first, const std::u16string& second)
{
    ChatGump* chat = ChatGump::instance();
    if (type == 1003) {
        // One name dialog at a time: the open one, with what the player typed, answers the repeat.
        // Closing it instead would send its text as the name.
        if (ChatDialog* open = openNameDialog()) {
            static RepeatedReport askedAgain(ReportLog::Kind::Warning, "HandleChatMessage",
                                             "requests for the chat name answered by the open dialog");
            askedAgain.note("HandleChatMessage: the chat name is asked for again while its dialog is open; the open "
                            "dialog is kept.\n");
            open->BringToFront(false);
            return;
        }
        new ChatDialog(nullptr, -1, GetChatText(16) ? GetChatText(16) : u"", GetChatText(17) ? GetChatText(17) : u"",
                       nullptr);
        return;
    }
    if (type == 1005) {
        OpenChatWindow(first);
        return;
    }
    if (!chat) return;
    const ClientConfig& c = config();
    if ((type >= 1 && type <= 36) || type == 40 || type == 41) {
        addSystemLine(chat, systemLine(type + 20, first, second, kChatLineUnits));
        if (type == 3) chat->userList->RemoveLine(first.c_str());
        return;
    }
    switch (type) {
    case 37:
    case 38: userLine(chat, type, language, first, second); return;
    case 39:
        chat->ShowAlert();
        userLine(chat, type, language, first, second);
        return;
    case 1000: chat->AddConference(first.c_str(), !second.empty() && second[0] == u'1'); return;
    case 1001: chat->RemoveConference(first.c_str()); return;
    case 1004: delete chat; return;
    case 1006: {
        int statusClass;
        std::u16string name;
        splitUser(first, statusClass, name);
        const int32_t colour = statusClass == 1 || statusClass == 3 ? c.ChatColorOpsName
                               : statusClass == 2                   ? c.ChatColorMutedName
                                                                    : c.ChatColorName;
        // A list read from its top stays at its top as names come (not at its foot, as talk does).
        const bool atTop = chat->userList->offset <= 0;
        chat->userList->SetLine(name.c_str(), colour, 0, -1, -1, nullptr);
        if (atTop) chat->userList->SetScrollPos(0);
        return;
    }
    case 1007: chat->userList->RemoveLine(first.c_str()); return;
    case 1008:
        chat->userList->Clear();
        chat->conferenceLabel->Clear();
        chat->conferenceLabel->AddLine(GetChatText(1) ? GetChatText(1) : u"", c.ChatColorMenuOption, 0, -1, -1, nullptr);
        return;
    case 1009:
        chat->conferenceLabel->Clear();
        chat->conferenceLabel->AddLine(first.c_str(), c.ChatColorMenuOption, 0, -1, -1, nullptr);
        addSystemLine(chat, systemLine(95, first, second, kChatConferenceLineUnits));
        return;
    default: chat->textPane->AddLine(u"Error", c.ChatColorText, c.ChatColorName, -1, -1, nullptr); return;
    }
}

void ChatTextArrived(int statusClass, const std::u16string& text)
{
    ChatGump* chat = ChatGump::instance();
    if (!chat) return;
    const ChatColours colours = ChatColoursOfClass(statusClass);
    chat->textPane->AddLine(text.c_str(), colours.text, colours.name, -1, -1, nullptr);
}
