/*
 * Runs the chat window: it builds the controls, places them from the window's size, and turns
 * typed lines, menu choices and dialog answers into coded chat messages. A typed line goes through
 * OnTextEntered to ParseChatCommand and on to SendChatText, while menu and dialog choices write
 * their command into the input line, where a closing "$" enters it at once. The child boxes,
 * scroll bars and pop-ups report back by source pointer or box id, and the window passes each
 * report to the matching control. The conference list and its name index are changed together,
 * with entry 0 kept out of the index. Since entering a line may end in the window being deleted,
 * code that continues afterwards asks a GumpWatch first.
 */
#include "chat/chat_window.h"

#include "appstate/app.h"
#include "base/repeated_report.h"
#include "base/report.h"
#include "base/unicode.h"
#include "chat/chat_list_box.h"
#include "chat/chat_protocol.h"
#include "chat/chat_text_box.h"
#include "config/config.h"
#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/resize_gump.h"
#include "gump/controls/thumb_gump.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "gump/core/gump_watch.h"
#include "gump/core/mouse.h"
#include "gump/desktop/desktop.h"
#include "language/language.h"
#include "language/translation_server.h"
#include "platform/clock.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kTableTag = "ChatGump framedata";
// The minimised picture is allocated, replaced and finally freed under this same tag.
constexpr const char* kMinimizedTag = "ChatGump frame1";

ChatGump* g_chat = nullptr;


// The empty test comes first because back() needs at least one unit.
bool endsWith(const std::u16string& s, char16_t c) { return !s.empty() && s.back() == c; }

// Folds A to Z only, so 'A' (65) becomes 'a' (97); accented and other letters pass unchanged and
// must match exactly in a command.
char16_t lowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// A missing text becomes an empty string, so callers can join and compare without a null test.
std::u16string chatText(int number)
{
    const char16_t* t = GetChatText(number);
    return t ? std::u16string(t) : std::u16string();
}

CButtonGump* button(CGump* window, int32_t up, int32_t down, int32_t value, CButtonGump::Callback callback = ForwardButtonValue)
{
    auto* b = new CButtonGump(0, 0, window, CButtonGump::kPush, 0, std::move(callback), up, down, 0);
    b->value = value;
    b->passValue = 1;
    CGumpManager::AddGump(b, window);
    return b;
}

// The IsChatGump test is what makes the cast valid. The divider starts from the pane's clamped
// size, the same measure that Resize takes back in its divider case.
void openDivider(CGump* window)
{
    if (!window || !window->IsChatGump()) return;
    auto* chat = static_cast<ChatGump*>(window);
    OpenResizeChatDivider(window, chat->GetTextPaneWidth(), chat->GetTextPaneHeight());
}

}  // namespace

// ---- texts ----------------------------------------------------------------------------------

const char16_t* GetChatText(int number)
{
    LanguageSection* s = LanguageManager::loadSection("chat", LanguageManager::getUserLanguageCodeString(), "chat");
    if (!s) return nullptr;
    const UnicodeString* t = s->getStr(number, true);
    return t ? t->text() : nullptr;
}

// Copies the text unit by unit and swaps in the parameters. "%1: %2" with "Ann" and "hi" gives
// "Ann: hi" with a name range of 0 to 2. A null text gives an empty result and -1 for both ends;
// nameStart is to be passed together with nameEnd, as the range is written through both.
std::u16string FormatChatText(const char16_t* text, const char16_t* first, const char16_t* second, size_t limit,
                              int* nameStart, int* nameEnd)
{
    std::u16string out;
    if (nameStart) *nameStart = -1;
    if (nameEnd) *nameEnd = -1;
    if (!text) return out;
    const std::u16string p1 = first ? first : u"", p2 = second ? second : u"";
    // The limit is tested before each piece, not inside one, so an inserted parameter can run past
    // it; the cut after the loop takes care of that.
    for (size_t i = 0; text[i] && out.size() < limit; ++i) {
        // A "%" at the end has no unit after it: it is kept as it stands.
        if (text[i] != u'%' || !text[i + 1]) {
            out += text[i];
            continue;
        }
        const bool isFirst = text[i + 1] == u'1';
        ++i;
        // Only the first insertion sets the range. An empty parameter is left out because its last
        // index would fall before its first.
        if (isFirst && nameStart && *nameStart < 0 && !p1.empty()) {
            *nameStart = static_cast<int>(out.size());
            *nameEnd = static_cast<int>(out.size() + p1.size()) - 1;
        }
        out += isFirst ? p1 : p2;
    }
    if (out.size() > limit) out.resize(limit);
    // Keeps the range inside the cut text: "Hi %1" with "Anna" and a limit of 5 first gives 3 to
    // 6, then "Hi An" with 3 to 4.
    if (nameEnd && *nameEnd >= static_cast<int>(out.size())) *nameEnd = static_cast<int>(out.size()) - 1;
    if (nameStart && nameEnd && *nameStart > *nameEnd) *nameStart = *nameEnd = -1;
    return out;
}

// Colours are read from the configuration at each call. Class 5 uses one colour for both parts, so
// a name does not stand out there, and unlisted classes get the ordinary text colours.
ChatColours ChatColoursOfClass(int statusClass)
{
    const ClientConfig& c = config();
    switch (statusClass) {
    case 1:
    case 3: return {c.ChatColorOpsText, c.ChatColorOpsName};
    case 2: return {c.ChatColorMutedText, c.ChatColorMutedName};
    case 4: return {c.ChatColorSelfText, c.ChatColorSelfName};
    case 5: return {c.ChatColorSystemMessage, c.ChatColorSystemMessage};
    default: return {c.ChatColorText, c.ChatColorName};
    }
}

// Order matters: ParseChatCommand takes the first row that matches, so of two texts that begin
// alike the earlier one wins. Several texts may share a code, as 89, 92 and 93 do.
const ChatCommandRow kChatCommandRows[28] = {
    {65, u'b'}, {66, u'c'}, {67, u'd'}, {68, u'e'}, {69, u'f'}, {70, u'g'}, {71, u'h'},
    {72, u'i'}, {73, u'j'}, {74, u'k'}, {75, u'l'}, {76, u'm'}, {77, u'n'}, {78, u'o'},
    {79, u'p'}, {80, u'q'}, {81, u'r'}, {82, u's'}, {83, u't'}, {84, u'u'}, {85, u'v'},
    {86, u'w'}, {87, u'x'}, {88, u'y'}, {89, u'z'}, {92, u'z'}, {93, u'z'}, {90, u'A'},
};

// Compares the start of the line with each row's text less its last unit. For a row text "/msg "
// the word is the 4 units "/msg", so "/MSG Ann" matches, the space at index 4 is skipped and the
// argument is "Ann". A line that matches no row keeps the default code 'a' and is passed on whole.
ChatCommand ParseChatCommand(const std::u16string& line)
{
    ChatCommand c;
    c.argument = line;
    for (const ChatCommandRow& row : kChatCommandRows) {
        const char16_t* t = GetChatText(row.text);
        // A row without a text, or with one too short to have a word, matches nothing.
        if (!t) continue;
        const size_t n = std::char_traits<char16_t>::length(t);
        if (n < 2) continue;
        const size_t word = n - 1;
        // Keeps line[i] in range in the comparison below.
        if (line.size() < word) continue;
        bool same = true;
        for (size_t i = 0; i < word && same; ++i) same = lowerAscii(line[i]) == lowerAscii(t[i]);
        if (!same) continue;
        size_t start = word;
        // Drops one space only; further spaces stay in the argument.
        if (start < line.size() && line[start] == u' ') ++start;
        c.code = row.code;
        c.argument = line.substr(start);
        return c;
    }
    return c;
}

// ---- the window -----------------------------------------------------------------------------

const ChatGump::CommandEntry ChatGump::kCommands[10] = {
    {3, 68}, {4, 71}, {5, 84}, {6, 83}, {7, 80}, {9, 72}, {10, 73}, {11, 75}, {12, 76}, {14, 85},
};

ChatGump* ChatGump::instance() { return g_chat; }

// The order here counts: the frame table must exist before the minimised picture is drawn, and
// every control before Layout, which uses them without null tests.
ChatGump::ChatGump(int px, int py, int w, int h, const char16_t* name) : ChatWindowGump(px, py, w, h)
{
    debugName = kDebugName;
    if (g_chat) ZQReport::warning("ChatGump: a second chat window replaces the first as the one the messages reach.\n");
    g_chat = this;
    ownName = name ? name : u"";
    const RememberedPlacement& saved = rememberedChatPlacement();
    // An x of -1 means no placement is remembered. A saved size of 0 or less falls back to the
    // default.
    if (saved.x != -1) {
        listWidth = saved.layout[0] > 0 ? saved.layout[0] : kDefaultListWidth;
        lowerHeight = saved.layout[1] > 0 ? saved.layout[1] : kDefaultLowerHeight;
    }
    MakeFrameTable(this, 2, kTableTag);
    // The picture is allocated at these sizes, so they are set before it is drawn.
    minimizedWidth = ChatArtWidth(kMinimizedArt);
    minimizedHeight = ChatArtHeight(kMinimizedArt);
    drawMinimizedPicture();
    CGumpManager::AddGump(this);

    // The strips get their art, place and length in Layout.
    for (ChatBorder*& b : borders) b = new ChatBorder(this);
    const ClientConfig& c = config();
    conferenceLabel = new ChatTextBox(this, false, false, 1, kConferenceLabel, c.ChatColorConferenceMenuBackground);
    commandLabel = new ChatTextBox(this, false, false, 1, kCommandLabel, c.ChatColorCommandMenuBackground);
    textPane = new ChatTextBox(this, true, false, kTextPaneLimit, kTextPane, c.ChatColorTextBackground);
    inputLine = new ChatTextBox(this, true, false, kInputLimit, kInputLine, c.ChatColorInputBackground);
    // The one selectable box of the five: a clicked name comes back through OnItemChosen.
    userList = new ChatTextBox(this, false, true, kUserListLimit, kUserList, c.ChatColorUserListBackground);
    paneScrollBar = new ChatScrollBar(this);
    listScrollBar = new ChatScrollBar(this);
    conferenceButton = button(this, kMenuArt, kMenuDownArt, kConferenceButton);
    commandButton = button(this, kMenuArt, kMenuDownArt, kCommandButton);
    minimizeButton = button(this, kMinimizeArt, kMinimizeDownArt, kMinimizeButton);
    closeButton = button(this, kCloseArt, kCloseDownArt, kCloseButton);
    windowHandle = button(this, kHandleArt, kHandleArt, -1, OpenResizeFree);
    dividerHandle = button(this, kHandleArt, kHandleArt, -1, openDivider);
    // The handles carry no button value: their callbacks open a resize and do not go through
    // HandleButtonPress.
    windowHandle->passValue = dividerHandle->passValue = 0;

    conferenceLabel->AddLine(chatText(1).c_str(), c.ChatColorMenuOption, 0, -1, -1, nullptr);
    commandLabel->AddLine(chatText(2).c_str(), c.ChatColorMenuOption, 0, -1, -1, nullptr);
    textPane->AddLine(chatText(94).c_str(), c.ChatColorSystemMessage, c.ChatColorSystemMessage, -1, -1, nullptr);
    // Typing goes to the box's last line, so the box is given an empty one to start with.
    inputLine->AddLine(u"", c.ChatColorInput, 0, -1, -1, nullptr);
    // The fixed entry 0 is left out of m_conferenceAt, which lets FindConference use 0 for "not
    // found". Its menu text is empty because choosing it opens a dialog instead.
    conferences.push_back({chatText(0), u""});
    Layout();
    RememberPlacement();
}

ChatGump::~ChatGump()
{
    // Must come before the next line: RememberPlacement sets open to 1, and closing has to leave
    // it 0.
    RememberPlacement();
    rememberedChatPlacement().open = 0;
    // A later window may have taken the pointer over, and must then keep it.
    if (g_chat == this) g_chat = nullptr;
    conferences.clear();
    m_conferenceAt.clear();
    // Leaving chat: the server forgets the player's conference.
    if (theApp().inGame) SendChatText(u'X', u"");
    // Deleted while this window's fields still exist, because the menus' onClosed handlers write
    // to them.
    delete conferenceMenu;
    delete commandMenu;
    conferenceMenu = commandMenu = nullptr;
    FreeFrameTable(this, {"ChatGump frame0", kMinimizedTag}, kTableTag);
}

// The list keeps its width and the pane takes the rest: 600 less 200 gives 400. At 220 the rest
// would be 20, so 34 is returned; listWidth is not changed, and widening the window brings the old
// split back.
int ChatGump::GetTextPaneWidth() const { return std::max(width - listWidth, 34); }
int ChatGump::GetTextPaneHeight() const { return std::max(height - lowerHeight, 90); }

// Replaces the picture instead of drawing over it, so an alert that is no longer set leaves no
// trace. Without a second frame, or if no picture can be made, nothing is drawn.
void ChatGump::drawMinimizedPicture()
{
    if (!frames || frameCount < 2) return;
    FreeGumpBitmap(frames[1].picture, kMinimizedTag);
    frames[1].picture = NewFramePicture(minimizedWidth, minimizedHeight, kMinimizedTag);
    if (GumpBitmap* p = frames[1].picture) {
        GumpArtDraw(CopySpan, kMinimizedArt, 0, 0, p->pixels(), p->width, p->height);
        // Drawn second so that it lies over the minimised art.
        if (alert) GumpArtDraw(CopySpan, kAlertArt, 0, 0, p->pixels(), p->width, p->height);
    }
}

// Once the alert is set, further calls return early and do not rebuild the picture.
void ChatGump::ShowAlert()
{
    if (!minimized || alert) return;
    alert = 1;
    drawMinimizedPicture();
}

// Computes every position afresh from the window size, the pane size and the art sizes, so it can
// be called after any change. P is the divider's left edge and Q the top of the strip above the
// input line.
void ChatGump::Layout()
{
    pitch = width;
    const int B = ChatArtHeight(kBorderArt), V = ChatArtWidth(kSideArt);
    const int Wb = ChatArtWidth(kMenuArt), Hb = ChatArtHeight(kMenuArt);
    const int P = GetTextPaneWidth(), Q = GetTextPaneHeight(), W = width, H = height;
    using O = ChatBorder::Orientation;
    borders[0]->SetLayout(O::kHorizontal, kBorderArt, 0, 0, W);
    borders[1]->SetLayout(O::kHorizontal, kBorderArt, 0, H - B, W);
    borders[2]->SetLayout(O::kHorizontal, kBorderArt, V, B + Hb, W - 2 * V);
    borders[3]->SetLayout(O::kHorizontal, kBorderArt, V, Q, P - V);
    // The strip above the input line starts inside the left side and stops at the divider. The
    // sides and the divider start at B and run H - 2 * B, which fits them between the top and
    // bottom strips.
    borders[4]->SetLayout(O::kVertical, kSideArt, 0, B, H - 2 * B);
    borders[5]->SetLayout(O::kVertical, kSideArt, W - V, B, H - 2 * B);
    borders[6]->SetLayout(O::kVertical, kSideArt, P, B, H - 2 * B);
    borders[7]->SetLayout(O::kVertical, kStripArt, V, B, Hb);
    borders[8]->SetLayout(O::kVertical, kStripArt, P + V, B, Hb);

    // Placed from the right edge inwards; the minimise button's x is taken from the close
    // button's, so this one goes first.
    closeButton->x = W - closeButton->width - V;
    closeButton->y = B;
    minimizeButton->x = closeButton->x - minimizeButton->width;
    minimizeButton->y = B;
    conferenceButton->x = V;
    conferenceButton->y = B;
    commandButton->x = P + V;
    commandButton->y = B;
    windowHandle->x = W - V - windowHandle->width;
    windowHandle->y = H - B - windowHandle->height;
    // The handle's lower right corner meets the point (P, Q), where the divider and the strip
    // above the input line cross.
    dividerHandle->x = P - dividerHandle->width;
    dividerHandle->y = Q - dividerHandle->height;

    conferenceLabel->SetRect(V + Wb, B, P - Wb - V, Hb);
    // The width is what remains between the command button and the minimise button, so the label's
    // right edge is W - V less both button widths.
    commandLabel->SetRect(P + Wb + V, B, W - 2 * V - closeButton->width - minimizeButton->width - P - Wb, Hb);
    // The column of width Wb on the left is kept for the scroll bar. With B 10, Hb 20 and Q 280
    // the pane starts at 40 and is 240 high, ending exactly at Q.
    textPane->SetRect(V + Wb, 2 * B + Hb, P - Wb - V, Q - 2 * B - Hb);
    paneScrollBar->SetPosition(V, 2 * B + Hb, Q - 2 * B - Hb);
    inputLine->SetRect(V, Q + B, P - V, H - 2 * B - Q);
    userList->SetRect(P + Wb + V, 2 * B + Hb, W - 2 * V - P - Wb, H - 3 * B - Hb);
    listScrollBar->SetPosition(P + V, 2 * B + Hb, H - 3 * B - Hb);
    userList->SetScrollPos(0);
    // Scroll bars follow their boxes as the relayout left them.
    OnScrollInfo(textPane->offset, textPane->total, kTextPane);
    // Moved to the divider's new place before it is fitted to the window below.
    if (commandMenu) commandMenu->x = P;
    if (conferenceMenu) conferenceMenu->FitToParent();
    if (commandMenu) commandMenu->FitToParent();
}

// With a divider, a and b are the pane's new width and height, stored as what is left for the list
// and the lower part: width 600 and a 350 give a listWidth of 250. Otherwise they are the window's
// size, and the pane absorbs the change.
void ChatGump::Resize(int a, int b, int divider)
{
    if (divider) {
        listWidth = width - a;
        lowerHeight = height - b;
    } else {
        width = a;
        height = b;
    }
    Layout();
    RememberPlacement();
}

void ChatGump::RememberPlacement() const
{
    RememberedPlacement& p = rememberedChatPlacement();
    // While minimised, x and y belong to the small picture, so the position kept for the full
    // window is saved instead.
    p.x = minimized ? normalX : x;
    p.y = minimized ? normalY : y;
    p.width = width;
    p.height = height;
    p.layout[0] = listWidth;
    p.layout[1] = lowerHeight;
    p.minimized = minimized;
    p.open = 1;
}

// Saving here catches changes that do not pass through Resize, such as a move.
void ChatGump::Update() { RememberPlacement(); }

// ---- lines ----------------------------------------------------------------------------------

void ChatGump::AddUserLine(const char16_t* text, int statusClass, int nameStart, int nameEnd, const char* language)
{
    const ChatColours c = ChatColoursOfClass(statusClass);
    textPane->AddLine(text, c.text, c.name, nameStart, nameEnd, language);
}

size_t ChatGump::FindConference(const std::u16string& name) const
{
    auto it = m_conferenceAt.find(name);
    return it == m_conferenceAt.end() ? 0 : it->second;
}

// The menu text's last unit decides what a choice does: "$" enters the line at once, while a space
// leaves it in the input line for a password to be typed. For a name already listed only that unit
// is replaced.
void ChatGump::AddConference(const char16_t* name, bool passwordNeeded)
{
    const std::u16string n = name ? name : u"";
    if (size_t i = FindConference(n)) {
        if (!conferences[i].menuText.empty()) conferences[i].menuText.back() = passwordNeeded ? u' ' : u'$';
        return;
    }
    // The size includes fixed entry 0, so the menu is full at 501 entries, when 500 conferences
    // are listed.
    if (conferences.size() > kMaxConferences) {
        static RepeatedReport full(ReportLog::Kind::Warning, "ChatGump::AddConference",
                                   "conferences past the full menu, dropped");
        full.note("ChatGump::AddConference: the menu lists %zu conferences already; a new one is dropped.\n",
                  kMaxConferences);
        return;
    }
    // The size before push_back is the index the new entry will get, so this must come first.
    m_conferenceAt.emplace(n, conferences.size());
    conferences.push_back({n, chatText(65) + u"\"" + n + u"\"" + (passwordNeeded ? u" " : u"$")});
}

void ChatGump::RemoveConference(const char16_t* name)
{
    if (conferences.size() < 2) return;
    const std::u16string n = name ? name : u"";
    const size_t i = FindConference(n);
    // Index 0 means the name is not listed, so the fixed entry cannot be removed here.
    if (!i) return;
    m_conferenceAt.erase(n);
    conferences.erase(conferences.begin() + static_cast<std::ptrdiff_t>(i));
    // Entries behind the erased one move down by one and their indexes must follow: after erasing
    // 2 of 0 to 4, the old 3 and 4 are stored as 2 and 3.
    for (size_t j = i; j < conferences.size(); ++j) m_conferenceAt[conferences[j].name] = j;
}

// ---- children's reports ---------------------------------------------------------------------

void ChatGump::OnScrollInfo(int o, int t, int box)
{
    // The text boxes are created before the scroll bars, so a report may come while the bar is
    // still null; it is then ignored. Negative values are raised to 0.
    if (box == kTextPane && paneScrollBar) SetScrollBarPosition(paneScrollBar->thumb, std::max(o, 0), std::max(t, 0));
    if (box == kUserList && listScrollBar) SetScrollBarPosition(listScrollBar->thumb, std::max(o, 0), std::max(t, 0));
}

void ChatGump::OnScrollTo(int position, int range, CGump* source)
{
    if (source == paneScrollBar) textPane->ScrollTo(position, range);
    else if (source == listScrollBar) userList->ScrollTo(position, range);
}

void ChatGump::OnScrollStep(int direction, CGump* source)
{
    // Direction 1 scrolls down, and any other value scrolls up.
    if (source == paneScrollBar) textPane->ScrollStep(direction == 1);
    else if (source == listScrollBar) userList->ScrollStep(direction == 1);
}

// A null text is treated as an empty line, which matches no command and so goes out under code
// 'a'.
int ChatGump::OnTextEntered(const char16_t* text, CGump*)
{
    const ChatCommand c = ParseChatCommand(text ? text : u"");
    SendChatText(c.code, c.argument.c_str());
    return 1;
}

// The focus is given to the window, not to the input box; OnKeyPress and KillFocus hand the events
// on to it. Render follows so that the moved caret is shown.
void ChatGump::focusInput()
{
    CGumpManager::SetFocusGump(this);
    inputLine->SetCaretToEnd();
    inputLine->Render();
}

void ChatGump::OnItemChosen(const char16_t* text, CGump* source)
{
    if (source == userList) {
        const std::u16string name = text ? text : u"";
        // The name comes from the server: it is appended as text, never as a line to send.
        if (std::u16string(inputLine->GetInputText()).empty()) inputLine->SetInputText((chatText(68) + name + u" ").c_str());
        else inputLine->AppendInputTextLiteral(name.c_str());
        // SetInputText ends the text in a space: nothing was sent.
        focusInput();
        return;
    }
    if (!source) return;
    const std::u16string chosen = text ? text : u"";
    if (source == conferenceMenu) {
        // Tested apart from the lookup, because FindConference cannot report entry 0.
        if (!conferences.empty() && conferences[0].name == chosen) return chooseConference(0);
        // The menu holds copies of the names, so the index is looked up at the moment of choice. A
        // conference removed while the menu was open is not found, and nothing happens.
        if (size_t i = FindConference(chosen)) return chooseConference(i);
    } else if (source == commandMenu) {
        for (size_t i = 0; i < std::size(kCommands); ++i)
            if (chatText(kCommands[i].caption) == chosen) {
                chooseCommand(i);
                return;
            }
    }
}

void ChatGump::chooseConference(size_t index)
{
    GumpWatch watch(this);
    delete conferenceMenu;  // the pop-up goes after a choice (its destructor forgets it here)
    if (index == 0) {
        // The value -1 marks this dialog for OnDialogResult.
        new ChatDialog(this, -1, chatText(18).c_str(), chatText(19).c_str(), chatText(20).c_str());
        return;
    }
    const std::u16string menuText = conferences[index].menuText;
    // A text ending in "$" is entered inside this call, which can lead to the window's deletion;
    // hence the local copy and the watch.
    inputLine->SetInputText(menuText.c_str());
    if (watch.alive()) focusInput();
}

// A command ending in "$" needs no parameter and is entered directly. The others open a dialog
// whose value is 2 * index + 1, so index 3 gives 7, which OnDialogResult turns back into 3.
void ChatGump::chooseCommand(size_t index)
{
    GumpWatch watch(this);
    delete commandMenu;
    const std::u16string command = chatText(kCommands[index].command);
    if (endsWith(command, u'$')) {
        inputLine->SetInputText(command.c_str());
        if (watch.alive()) focusInput();
        return;
    }
    // The prompts are numbered from 96 in the order of the commands that need one, so those before
    // this one are counted. If entries 0 and 1 need a prompt and 2 does not, entry 3 uses text 98.
    int count = 0;
    for (size_t i = 0; i < index; ++i)
        if (!endsWith(chatText(kCommands[i].command), u'$')) ++count;
    new ChatDialog(this, static_cast<int32_t>(2 * index + 1), chatText(96 + count).c_str(), u"", nullptr);
}

void ChatGump::OnDialogResult(ChatDialog* dialog, const char16_t* first, const char16_t* second)
{
    if (!dialog) return;
    const std::u16string a = first ? first : u"", b = second ? second : u"";
    if (dialog->value == -1) {
        std::u16string line = a;
        // The second field is added in braces only when filled: "Trade" and "key" give
        // "Trade{key}".
        if (!b.empty()) line += u"{" + b + u"}";
        SendChatText(u'c', line.c_str());
    } else if (dialog->value > 0 && dialog->value % 2 == 1 && (dialog->value - 1) / 2 < static_cast<int>(std::size(kCommands))) {
        const size_t i = static_cast<size_t>((dialog->value - 1) / 2);
        GumpWatch watch(this);
        // Entry 0 ends in a space, so the line stays open for the message to be typed after the
        // name. The others end in "$" and are entered at once.
        inputLine->SetInputText((chatText(kCommands[i].command) + a + (i == 0 ? u" " : u"$")).c_str());
        if (!watch.alive()) return;
    }
    focusInput();
}

void ChatGump::KillFocus()
{
    if (inputLine) inputLine->KillFocus();
}

void ChatGump::OnKeyPress(uint32_t key)
{
    if (inputLine) inputLine->OnKeyPress(key);
}

// Reached through the menus' onClosed. Clearing the pointer is what lets the toggles and the
// destructor use it as the sign of an open menu.
void ChatGump::OnPopupClosed(ChatListBox* list)
{
    if (list == conferenceMenu) conferenceMenu = nullptr;
    if (list == commandMenu) commandMenu = nullptr;
}

void ChatGump::ToggleConferenceMenu()
{
    if (conferenceMenu) {
        // The closing menu clears the pointer through OnPopupClosed, so the next toggle opens a
        // new one.
        delete conferenceMenu;
        return;
    }
    std::vector<std::u16string> names;
    for (const ConferenceEntry& e : conferences) names.push_back(e.name);
    conferenceMenu = new ChatListBox(this, names, config().ChatColorConferenceMenuBackground);
    conferenceMenu->onClosed = [this](ChatListBox* l) { OnPopupClosed(l); };
    conferenceMenu->x = 0;
    conferenceMenu->y = ChatArtHeight(kBorderArt) + ChatArtHeight(kMenuArt);
}

void ChatGump::ToggleCommandMenu()
{
    if (commandMenu) {
        delete commandMenu;
        return;
    }
    std::vector<std::u16string> captions;
    for (const CommandEntry& e : kCommands) captions.push_back(chatText(e.caption));
    commandMenu = new ChatListBox(this, captions, config().ChatColorCommandMenuBackground);
    commandMenu->onClosed = [this](ChatListBox* l) { OnPopupClosed(l); };
    commandMenu->x = GetTextPaneWidth();
    commandMenu->y = ChatArtHeight(kBorderArt) + ChatArtHeight(kMenuArt);
    // Cut to the room right of the pane.
    commandMenu->width = std::min(commandMenu->width, std::max(width - commandMenu->x, 1));
    // The width was changed after construction, so the menu has to be laid out again.
    commandMenu->Layout();
}

void ChatGump::HandleButtonPress(int32_t value)
{
    switch (value) {
    case kConferenceButton: ToggleConferenceMenu(); break;
    case kCommandButton: ToggleCommandMenu(); break;
    case kMinimizeButton:
        // Minimising comes first so that the new state is the one saved.
        Minimize();
        RememberPlacement();
        break;
    // Nothing may touch the window's members after this.
    case kCloseButton: delete this; break;
    default: break;
    }
}

// ---- the mouse ------------------------------------------------------------------------------

void ChatGump::OnLButtonUp(int px, int py)
{
    if (!EndPress()) return;
    if (overBox(conferenceLabel, px, py)) {
        ToggleConferenceMenu();
        return;
    }
    if (overBox(commandLabel, px, py)) {
        ToggleCommandMenu();
        return;
    }
    // A release anywhere but on the two labels gives the input line the focus, including one that
    // goes on to ask for a translation.
    focusInput();
    if (config().TranslationServerAutomatic) return;
    if (!overBox(textPane, px, py)) return;
    const ChatTextBox::Line* l = textPane->GetLineAtMouse();
    // A zero first character means the line has no language, so there is nothing to translate
    // from.
    if (!l || !l->language[0]) return;
    // A line already in the user's language is left alone; three characters are compared.
    if (std::strncmp(l->language, LanguageManager::getUserLanguageCodeString(), 3) == 0) return;
    if (!LanguageTranslationServer::setSourceLanguage(l->language)) return;
    // The answer may come after the box has gone, so the box's handle is passed instead of its
    // pointer, and AddTranslatedLine does nothing when no live box has it.
    LanguageTranslationServer::translate(nullptr, l->text.c_str(), ChatTextBox::AddTranslatedLine, nullptr,
                                         textPane->handle());
}
