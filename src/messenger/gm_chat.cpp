#include "messenger/gm_chat.h"

#include "base/report.h"
#include "base/unicode.h"
#include "chat/chat_text_box.h"
#include "config/config.h"
#include "gfx/graphic_manager.h"
#include "gump/button_gump.h"
#include "gump/frame_table.h"
#include "gump/gump_manager.h"
#include "html/html_gump.h"
#include "messenger/gms_sock.h"
#include "messenger/messenger_protocol.h"

#include <algorithm>

namespace {

GMChatGump* g_window = nullptr;
int32_t g_session = 0;
std::u16string g_name;

constexpr const char* kTableTag = "GMChatGump framedata";
constexpr const char* kPictureTag = "GMChatGump frame0";

std::u16string sessionText(int32_t session, const std::u16string& name) { return messenger::Decimal(session) + u" " + name; }

// The number at the start of an argument, and the rest after the first space that follows it
// (empty when there is none).
int32_t leadingSession(const std::u16string& argument, std::u16string& rest)
{
    const int32_t number = UnicodeStrToInt(argument.c_str());
    size_t at = 0;
    while (at < argument.size() && argument[at] == u' ') ++at;
    size_t space = argument.find(u' ', at);
    rest = space == std::u16string::npos ? std::u16string() : argument.substr(space + 1);
    return number;
}

CButtonGump* button(CGump* window, int32_t up, int32_t down, int32_t value)
{
    auto* b = new CButtonGump(0, 0, window, CButtonGump::kPush, 0, ForwardButtonValue, up, down, 0);
    b->value = value;
    b->passValue = 1;
    CGumpManager::AddGump(b, window);
    return b;
}

}  // namespace

int32_t StaffChatSession() { return g_session; }
const std::u16string& StaffChatName() { return g_name; }

GMChatGump* GMChatGump::current() { return g_window; }

GMChatGump::GMChatGump(int px, int py, int w, int h, int32_t s, const std::u16string& n)
    : ChatFrameGump(px, py, std::max(w, 93), std::max(h, 98)), session(s), name(n.substr(0, kNameUnits))
{
    debugName = kDebugName;
    g_window = this;
    MakeFrameTable(this, 1, kTableTag);
    if (frames) frames[0].picture = NewFramePicture(width, height, kPictureTag);
    const ClientConfig& c = config();
    title = new ChatTextBox(this, false, false, 1, 0, c.ChatColorConferenceMenuBackground);
    pane = new ChatTextBox(this, true, false, 256, 1, c.ChatColorTextBackground);
    input = new ChatTextBox(this, true, false, 12, 2, c.ChatColorInputBackground);
    scrollBar = new ChatScrollBar(this);
    button(this, 2710, 2711, kMinimizeButton);
    button(this, 2708, 2709, kCloseButton);
    title->AddLine(u"ORVANE ONLINE GM CHAT", c.ChatColorSystemMessage, c.ChatColorSystemMessage, -1, -1, nullptr);
    pane->AddLine(u"Welcome to Orvane Online GM chat!", c.ChatColorSystemMessage, c.ChatColorSystemMessage, -1, -1,
                  nullptr);
    input->AddLine(u"", c.ChatColorInput, 0, -1, -1, nullptr);
    Layout();
}

GMChatGump::~GMChatGump()
{
    if (g_window == this) g_window = nullptr;
    SendMessengerCommand(messenger::kStaffChatEnd, sessionText(session, name));
    while (firstChild) delete firstChild;
    FreeFrameTable(this, {kPictureTag}, kTableTag);
}

void GMChatGump::Layout()
{
    if (frames) {
        FreeGumpBitmap(frames[0].picture, kPictureTag);
        frames[0].picture = NewFramePicture(width, height, kPictureTag);
        if (GumpBitmap* p = framePicture(0)) std::fill(p->pixels(), p->pixels() + width * height, ChatShownColour(0x2108));
    }
    pitch = width;
    const int B = std::max(ChatArtHeight(2700), 2), V = std::max(ChatArtWidth(2701), 2);
    const int Hb = std::max(ChatArtHeight(252), 18), Wb = ChatArtWidth(252);
    const int Q = std::max(height - kLowerHeight, 90);
    int closeWidth = 0;
    int right = width - V;
    for (CGump* c = firstChild; c; c = c->next) {
        if (!c->IsButtonGump()) continue;
        right -= c->width;
        c->x = right;
        c->y = B;
        closeWidth += c->width;
    }
    title->SetRect(V, B, std::max(width - 2 * V - closeWidth, 1), Hb);
    pane->SetRect(V + Wb + 2, 2 * B + Hb, std::max(width - 2 * V - Wb - 2, 1), std::max(Q - 2 * B - Hb, 1));
    scrollBar->SetPosition(V, 2 * B + Hb, std::max(Q - 2 * B - Hb, 1));
    input->SetRect(V, Q + B, std::max(width - 2 * V, 1), std::max(height - 2 * B - Q, 1));
}

void GMChatGump::AddMessage(const std::u16string& text)
{
    const ClientConfig& c = config();
    pane->AddLine(text.c_str(), c.ChatColorText, c.ChatColorName, -1, -1, nullptr);
}

int GMChatGump::OnTextEntered(const char16_t* text, CGump*)
{
    // Shown when the program sends it back.
    SendMessengerCommand(messenger::kStaffChatLine, sessionText(session, name) + u" " + (text ? text : u""));
    return 1;
}

void GMChatGump::OnItemChosen(const char16_t* text, CGump*)
{
    input->AppendInputTextLiteral(text ? text : u"");
    CGumpManager::SetFocusGump(this);
    input->SetCaretToEnd();
}

void GMChatGump::KillFocus() { input->KillFocus(); }

void GMChatGump::OnKeyPress(uint32_t key) { input->OnKeyPress(key); }

void GMChatGump::HandleButtonPress(int32_t value)
{
    if (value == kCloseButton) delete this;
    else if (value == kMinimizeButton) Minimize();
}

void GMChatGump::Resize(int w, int h, int)
{
    width = std::max(w, 93);
    height = std::max(h, 98);
    Layout();
}

void GMChatGump::OnLButtonUp(int, int)
{
    CGumpManager::SetFocusGump(this);
    input->SetCaretToEnd();
}

void StaffChatRequest(const std::u16string& argument)
{
    if (g_window) return;  // one session at a time: a second request is dropped
    std::u16string rest;
    g_session = leadingSession(argument, rest);
    g_name = rest.substr(0, GMChatGump::kNameUnits);
    // One prompt at a time: a repeated request is answered by the open prompt, whose accept now
    // opens the newest session.
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (auto* open = dynamic_cast<PromptGump*>(g); open && open->promptId == PromptGump::kStaffChatPrompt) {
            ZQReport::warning("StaffChatRequest: a staff chat request while one is asked; the open prompt answers "
                              "session %d.\n", g_session);
            open->BringToFront(false);
            return;
        }
    const int sw = GraphicManager::getGameplayWindowPixelWidth(), sh = GraphicManager::getGameplayWindowPixelHeight();
    auto* p = new PromptGump(nullptr, sw / 2 - 75, sh / 2 - 50, 150, 100, PromptGump::kStaffChatPrompt,
                             u"A GM is requesting a chat session.");
    (void)p;
}

void StaffChatLine(const std::u16string& argument)
{
    if (!g_window) return;
    std::u16string afterNumber;
    if (leadingSession(argument, afterNumber) != g_window->session) return;  // another session's line
    size_t space = afterNumber.find(u' ');
    g_window->AddMessage(space == std::u16string::npos ? std::u16string() : afterNumber.substr(space + 1));
}

void StaffChatEnd(const std::u16string& argument)
{
    if (!g_window) return;
    std::u16string rest;
    if (!argument.empty() && leadingSession(argument, rest) != g_window->session) return;
    GMChatGump* w = g_window;
    new NoticeGump(nullptr, w->x + w->width / 2 - 75, w->y + w->height / 2 - 50, 150, 100, 0,
                   u"The GM has ended this chat session.");
    delete w;
}
