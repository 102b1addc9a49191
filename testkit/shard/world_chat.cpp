// The demo world's chat service and pop-up help: an open-chat request (0xB5) asks for a chat name
// when the player has none, then opens the chat window with the standing conferences and puts the
// player into the lobby with two demo users; typed lines (0xB3) are relayed back, and the demo
// users answer talk and private messages; conferences can be joined (with their password) and
// made; "X" leaves. A help request (0xB6) for a thing with a help text answers with it (0xB7): for a
// villager, with every word it answers.
#include "shard/world_chat.h"

#include "shard/chat_messages.h"
#include "shard/world_fill.h"

#include <algorithm>
#include <map>
#include <memory>

namespace shard {

namespace {

constexpr const char* kLanguage = "enu";
// The chat command types the service sends.
constexpr uint16_t kLeft = 3, kUnknownCommand = 2, kWrongPassword = 14, kNoSuchUser = 15, kTalk = 37, kTold = 38,
                   kPrivate = 39, kAddConference = 1000, kAskName = 1003, kOpen = 1005, kUserEntry = 1006,
                   kUserGone = 1007, kClearUsers = 1008, kJoined = 1009;
constexpr size_t kMaxEcho = 400;

std::string narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t u : text) out.push_back(u < 0x80 ? static_cast<char>(u) : '?');
    return out;
}
std::u16string lowered(std::u16string s)
{
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return s;
}

ChatConference* findConference(ChatDemoState& chat, const std::u16string& name)
{
    for (ChatConference& c : chat.conferences)
        if (c.name == name) return &c;
    return nullptr;
}

void say(WorldSession& s, uint16_t type, const std::u16string& first, const std::u16string& second = u"")
{
    s.send(chatCommand(type, kLanguage, first, second));
}

void join(WorldSession& s, ChatDemoState& chat, ChatConference& c)
{
    chat.conference = c.name;
    s.note("chat: " + narrow(chat.name) + " joins " + narrow(c.name));
    say(s, kClearUsers, u"");
    say(s, kJoined, c.name);
    say(s, kUserEntry, u"0" + chat.name);
    for (const ChatDemoUser& u : chat.users) say(s, kUserEntry, std::u16string(1, u.status) + u.name);
    if (!chat.users.empty())
        say(s, kTalk, std::u16string(1, chat.users.front().status) + chat.users.front().name,
            u"Welcome to " + c.name + u", " + chat.name + u"!");
}

void open(WorldSession& s, ChatDemoState& chat)
{
    chat.open = true;
    say(s, kOpen, chat.name);
    for (const ChatConference& c : chat.conferences) say(s, kAddConference, c.name, c.password.empty() ? u"0" : u"1");
    if (!chat.conferences.empty()) join(s, chat, chat.conferences.front());
}

// A demo user's answer to talk in the conference (none for most lines).
std::u16string answerTo(const std::u16string& line, const std::u16string& name)
{
    const std::u16string l = lowered(line);
    if (l.find(u"hello") != std::u16string::npos || l.find(u"hi") == 0) return u"Hello, " + name + u"!";
    if (l.find(u"?") != std::u16string::npos) return u"Good question. Ask the guard in the village.";
    return u"";
}

void typed(WorldSession& s, ChatDemoState& chat, const ChatTyped& t)
{
    std::u16string arg = t.argument.substr(0, kMaxEcho);
    s.note("chat: code '" + narrow(std::u16string(1, t.code)) + "' '" + narrow(arg) + "'");
    switch (t.code) {
    case u'a': {
        say(s, kTalk, u"0" + chat.name, arg);
        const std::u16string reply = answerTo(arg, chat.name);
        if (!reply.empty() && !chat.users.empty())
            say(s, kTalk, std::u16string(1, chat.users.front().status) + chat.users.front().name, reply);
        return;
    }
    case u'b': {  // "name" password
        std::u16string name = arg, password;
        if (!name.empty() && name[0] == u'"') {
            const size_t close = name.find(u'"', 1);
            password = close == std::u16string::npos ? u"" : name.substr(close + 1);
            name = close == std::u16string::npos ? name.substr(1) : name.substr(1, close - 1);
        }
        while (!password.empty() && password.front() == u' ') password.erase(0, 1);
        ChatConference* c = findConference(chat, name);
        if (!c) return say(s, kUnknownCommand, name);
        if (!c->password.empty() && c->password != password) return say(s, kWrongPassword, name);
        return join(s, chat, *c);
    }
    case u'c': {  // name{password}
        std::u16string name = arg, password;
        const size_t brace = name.find(u'{');
        if (brace != std::u16string::npos) {
            password = name.substr(brace + 1);
            if (!password.empty() && password.back() == u'}') password.pop_back();
            name = name.substr(0, brace);
        }
        if (name.empty()) return say(s, kUnknownCommand, u"");
        ChatConference* c = findConference(chat, name);
        if (!c) {
            chat.conferences.push_back({name, password});
            c = &chat.conferences.back();
            say(s, kAddConference, name, password.empty() ? u"0" : u"1");
        }
        if (!c->password.empty() && c->password != password) return say(s, kWrongPassword, name);
        return join(s, chat, *c);
    }
    case u'e': {  // name text
        const size_t space = arg.find(u' ');
        const std::u16string to = arg.substr(0, space), text = space == std::u16string::npos ? u"" : arg.substr(space + 1);
        auto user = std::find_if(chat.users.begin(), chat.users.end(), [&](const ChatDemoUser& u) { return u.name == to; });
        if (user == chat.users.end()) return say(s, kNoSuchUser, to);
        say(s, kTold, u"0" + to, text);
        return say(s, kPrivate, std::u16string(1, user->status) + user->name, u"Thanks for the word, " + chat.name + u".");
    }
    case u'q':
        for (const ChatConference& c : chat.conferences) say(s, kAddConference, c.name, c.password.empty() ? u"0" : u"1");
        return;
    case u'v':
        say(s, kUserEntry, u"0" + chat.name);
        for (const ChatDemoUser& u : chat.users) say(s, kUserEntry, std::u16string(1, u.status) + u.name);
        return;
    case u'j': {  // a user leaves when kicked
        auto user = std::find_if(chat.users.begin(), chat.users.end(), [&](const ChatDemoUser& u) { return u.name == arg; });
        if (user == chat.users.end()) return say(s, kNoSuchUser, arg);
        const std::u16string name = user->name;
        chat.users.erase(user);
        say(s, kUserGone, name);
        return say(s, kLeft, name);
    }
    case u'X':
        chat.open = false;
        chat.conference.clear();
        return;
    default: return say(s, kUnknownCommand, arg);
    }
}

// What pop-up help says of the demo's things: a line of what it is and, for one that listens, how
// to speak to it; the words it answers follow that line, as the world knows them now.
struct HelpEntry {
    const char* about;
    const char* speakTo;  // null: it does not listen
};
const std::map<uint32_t, HelpEntry>& helpEntries()
{
    static const std::map<uint32_t, HelpEntry> t = {
        {demofill::kGuard, {"The village guard keeps the peace.", "Speak to him: he answers"}},
        {demofill::kDog, {"The village dog.", "It understands"}},
        {demovendor::kVendor, {"Hilde the merchant keeps the shop in the hall.", "Speak to her: she answers"}},
        {demofill::kChest, {"A wooden chest. Double-click it to open it and see what it holds.", nullptr}},
    };
    return t;
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& words)
{
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i) out += i + 1 == words.size() ? " and " : ", ";
        out += words[i];
    }
    return out;
}

std::u16string helpFor(const WorldThing* thing, const HelpEntry& e)
{
    std::string text = e.about;
    if (e.speakTo && thing) {
        const std::vector<std::string> words = wordsAnswered(*thing);
        if (!words.empty()) text += std::string(" ") + e.speakTo + " " + listed(words) + ".";
    }
    return std::u16string(text.begin(), text.end());  // ASCII
}

}  // namespace

ChatDemoState demoChatState()
{
    ChatDemoState c;
    c.conferences = {{u"Lobby", u""}, {u"Market", u""}, {u"Guild", u"oak"}};
    c.users = {{u'1', u"Mira"}, {u'0', u"Tobin"}};
    return c;
}

void installChatAnswers(WorldSession& session, ChatDemoState initial)
{
    auto state = std::make_shared<ChatDemoState>(std::move(initial));
    session.answer(0xB5, [state](WorldSession& s, const Bytes& m) {
        std::u16string name;
        if (!readOpenChatRequest(m, name)) return s.unanswered("chat: a 0xB5 too short to read; no answer");
        if (!name.empty()) state->name = name;
        if (state->name.empty()) return say(s, kAskName, u"");
        open(s, *state);
    });
    session.answer(0xB3, [state](WorldSession& s, const Bytes& m) {
        ChatTyped t;
        if (!readChatTyped(m, t)) return s.unanswered("chat: a 0xB3 too short to read; no answer");
        if (!state->open) return s.unanswered("chat: a line while the chat is closed; no answer");
        typed(s, *state, t);
    });
    session.answer(0xB6, [](WorldSession& s, const Bytes& m) {
        FieldReader r(m);
        const uint32_t serial = r.u32();
        if (!r.ok()) return s.unanswered("help: a 0xB6 too short to read; no answer");
        auto it = helpEntries().find(serial);
        if (it == helpEntries().end()) return s.unanswered("help: nothing to say of that");
        s.send(helpText(serial, helpFor(s.world().find(serial), it->second)));
    });
}

}  // namespace shard
