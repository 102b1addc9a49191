/*
 * Runs a chat session between the player and a staff member over the messenger link. A request
 * stores its session number and name and raises a prompt; the window is later built from such a
 * pair and keeps its own copy. Typed text is sent out and appears in the pane only when it comes
 * back as an incoming line, which is matched against the window's session number. g_window ties
 * the two sides together: the window's constructor sets it, its destructor clears it and tells the
 * other side that the session is over.
 */
#include "messenger/gm_chat.h"

#include "base/repeated_report.h"
#include "base/report.h"
#include "base/unicode.h"
#include "chat/chat_window.h"
#include "config/config.h"
#include "gfx/graphic_manager.h"
#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/resize_gump.h"
#include "gump/controls/thumb_gump.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "gump/core/gump_watch.h"
#include "html/html_gump.h"
#include "language/language.h"
#include "language/translation_server.h"
#include "messenger/gms_sock.h"
#include "messenger/messenger_protocol.h"
#include "platform/clock.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>

namespace {

// Doesn't own the window. It is null whenever no session window is open, and the incoming-line
// functions test it first.
GMChatGump* g_window = nullptr;
// The pair from the latest accepted request. The open window doesn't read it again, since it holds
// its own session and name.
int32_t g_session = 0;
std::u16string g_name;

constexpr const char* kTableTag = "GMChatGump framedata";
constexpr const char* kMinimizedTag = "GMChatGump frame1";
constexpr int kRoomyPromptWidth = 260, kRoomyPromptHeight = 190;


// Gives "7 Guide" for session 7 and name "Guide", the layout that leadingSession takes apart
// again.
std::u16string sessionText(int32_t session, const std::u16string& name) { return messenger::Decimal(session) + u" " + name; }

// The number at the start of an argument, and the rest after the first space that follows it
// (empty when there is none).
int32_t leadingSession(const std::u16string& argument, std::u16string& rest)
{
    const int32_t number = UnicodeStrToInt(argument.c_str());
    size_t at = 0;
    while (at < argument.size() && argument[at] == u' ') ++at;
    // The search starts behind leading spaces, so it finds the space after the number. For "  12
    // Guide", at is 2, the space is at 4 and the rest is "Guide".
    size_t space = argument.find(u' ', at);
    rest = space == std::u16string::npos ? std::u16string() : argument.substr(space + 1);
    return number;
}

// Buttons start at 0, 0 and get their place from Layout. The value is what HandleButtonPress
// compares when the default callback is used.
CButtonGump* button(CGump* window, int32_t up, int32_t down, int32_t value,
                    CButtonGump::Callback callback = ForwardButtonValue)
{
    auto* b = new CButtonGump(0, 0, window, CButtonGump::kPush, 0, std::move(callback), up, down, 0);
    b->value = value;
    b->passValue = 1;
    CGumpManager::AddGump(b, window);
    return b;
}

// The prompt and the notice of a session open at 150 x 100. With frame corners so wide that less
// room than two buttons is left between them, the prompt's two buttons would lie on each other (the
// one on top taking every click) and the text would be cut: such a box takes the size of the
// messenger windows' prompts, centred on the same point.
void fitToFrame(PromptGump* box, int centreX, int centreY)
{
    const CButtonGump* b = box ? box->button(PromptGump::kOk) : nullptr;
    // With buttons 50 wide the box needs 2 * 50 + 20 = 120 between its corners. A 150 box with
    // corners of 16 has 118 and is enlarged; with corners of 15 it has exactly 120 and stays. A
    // null box or one without the button is left alone.
    if (!b || box->width - 2 * ChatArtWidth(HTMLGump::kFrameArt + 2) >= 2 * b->width + 20) return;
    // Taking the larger value means the box never shrinks. The position is worked out afterwards
    // from the new size.
    box->SetSize(std::max(box->width, kRoomyPromptWidth), std::max(box->height, kRoomyPromptHeight));
    box->x = centreX - box->width / 2;
    box->y = centreY - box->height / 2;
}

}  // namespace

// ---- the parts ------------------------------------------------------------------------------

GMChatBorder::GMChatBorder(CGump* p) : ChatBorder(p) { debugName = kDebugName; }

GMChatScrollBar::GMChatScrollBar(CGump* p) : ChatScrollBar(p)
{
    debugName = kDebugName;
    extraWidth = 2;
}

GMChatTextBox::GMChatTextBox(CGump* p, bool wrapLines, bool canSelect, int limit, int id, int32_t bg)
    : ChatTextBox(p, wrapLines, canSelect, limit, id, bg)
{
    debugName = kDebugName;
    fontStyle = ChatFontScope::kStaffChat;
}

void GMChatTextBox::AddTranslatedLine(void* userData, uint32_t value, const char16_t* prefix, const char16_t* text)
{
    ChatTextBox::AddTranslatedLine(userData, value, prefix, text);
}

// ---- the window -----------------------------------------------------------------------------

int32_t StaffChatSession() { return g_session; }
// Returns a reference to the stored string, so a caller that keeps it sees the name change with
// the next request.
const std::u16string& StaffChatName() { return g_name; }

GMChatGump* GMChatGump::current() { return g_window; }

// The size is raised to the minimum and the name cut to kNameUnits UTF-16 units before anything is
// built from them.
GMChatGump::GMChatGump(int px, int py, int w, int h, int32_t s, const std::u16string& n)
    : ChatWindowGump(px, py, std::max(w, kMinWidth), std::max(h, kMinHeight)), session(s), name(n.substr(0, kNameUnits))
{
    debugName = kDebugName;
    g_window = this;
    // The table has two frames, and the second holds the minimized picture. The table and the
    // minimized size must both be set before drawMinimizedPicture runs.
    MakeFrameTable(this, 2, kTableTag);
    minimizedWidth = ChatArtWidth(kMinimizedArt);
    minimizedHeight = ChatArtHeight(kMinimizedArt);
    drawMinimizedPicture();

    for (GMChatBorder*& b : borders) b = new GMChatBorder(this);
    const ClientConfig& c = config();
    title = new GMChatTextBox(this, false, false, 1, kTitleBox, c.ChatColorConferenceMenuBackground);
    pane = new GMChatTextBox(this, true, false, 256, kTextPane, c.ChatColorTextBackground);
    input = new GMChatTextBox(this, true, false, 12, kInputLine, c.ChatColorInputBackground);
    scrollBar = new GMChatScrollBar(this);
    minimizeButton = button(this, kMinimizeArt, kMinimizeDownArt, kMinimizeButton);
    closeButton = button(this, kCloseArt, kCloseDownArt, kCloseButton);
    // The resize handle starts a resize through its own callback instead of forwarding a value,
    // hence -1 and passValue 0.
    resizeHandle = button(this, kHandleArt, kHandleArt, -1, OpenResizeFree);
    resizeHandle->passValue = 0;
    title->AddLine(u"ORVANE ONLINE GM CHAT", c.ChatColorSystemMessage, c.ChatColorSystemMessage, -1, -1, nullptr);
    pane->AddLine(u"Welcome to Orvane Online GM chat!", c.ChatColorSystemMessage, c.ChatColorSystemMessage, -1, -1,
                  nullptr);
    input->AddLine(u"", c.ChatColorInput, 0, -1, -1, nullptr);
    // Comes last because Layout dereferences every border, button, box and the scroll bar.
    Layout();
}

GMChatGump::~GMChatGump()
{
    // The test keeps a newer window's registration intact if this one isn't the current window.
    if (g_window == this) g_window = nullptr;
    // Sent for every way the window can go, including a deletion by StaffChatEnd. It uses the
    // window's own session, because g_session may differ.
    SendMessengerCommand(messenger::kStaffChatEnd, sessionText(session, name));
    while (firstChild) delete firstChild;
    FreeFrameTable(this, {"GMChatGump frame0", kMinimizedTag}, kTableTag);
}

void GMChatGump::drawMinimizedPicture()
{
    if (!frames || frameCount < 2) return;
    // The old picture is released first, so repeated calls don't pile up bitmaps. The new one may
    // be null, and then the drawing is skipped.
    FreeGumpBitmap(frames[1].picture, kMinimizedTag);
    frames[1].picture = NewFramePicture(minimizedWidth, minimizedHeight, kMinimizedTag);
    if (GumpBitmap* p = frames[1].picture) GumpArtDraw(CopySpan, kMinimizedArt, 0, 0, p->pixels(), p->width, p->height);
}

void GMChatGump::Layout()
{
    pitch = width;
    const int B = ChatArtHeight(kBorderArt), V = ChatArtWidth(kSideArt);
    const int Wb = ChatArtWidth(kMenuArt), Hb = ChatArtHeight(kMenuArt);
    // Q is the y position of the strip between the text pane and the input line, as well as the
    // pane area's lower edge. It is at least 90, so at the minimum height of 98 it no longer
    // follows the height.
    const int W = width, H = height, Q = GetTextPaneHeight();
    using O = ChatBorder::Orientation;
    borders[0]->SetLayout(O::kHorizontal, kBorderArt, 0, 0, W);
    borders[1]->SetLayout(O::kHorizontal, kBorderArt, 0, H - B, W);
    borders[2]->SetLayout(O::kHorizontal, kBorderArt, V, B + Hb, W - 2 * V);
    borders[3]->SetLayout(O::kHorizontal, kBorderArt, V, Q, W - 2 * V);
    borders[4]->SetLayout(O::kVertical, kSideArt, 0, B, H - 2 * B);
    borders[5]->SetLayout(O::kVertical, kSideArt, W - V, B, H - 2 * B);
    borders[6]->SetLayout(O::kVertical, kStripArt, V, B, Hb);

    // The title row is filled from the right: the minimize button takes its place from the close
    // button's x, so this order must stay.
    closeButton->x = W - closeButton->width - V;
    closeButton->y = B;
    minimizeButton->x = closeButton->x - minimizeButton->width;
    minimizeButton->y = B;
    resizeHandle->x = W - V - resizeHandle->width;
    resizeHandle->y = H - B - resizeHandle->height;

    title->SetRect(V, B, W - 2 * V - closeButton->width - minimizeButton->width, Hb);
    // With H = 300, B = 4 and Hb = 20, Q is 180: the pane starts at 28 and is 152 high, ending at
    // the strip at 180. The input line starts at 184 and is 112 high, ending at 296, where the
    // bottom border begins.
    pane->SetRect(V + Wb + 2, 2 * B + Hb, W - 2 * V - Wb - 2, Q - 2 * B - Hb);
    scrollBar->SetPosition(V, 2 * B + Hb, Q - 2 * B - Hb);
    input->SetRect(V, Q + B, W - 2 * V, H - 2 * B - Q);
    // The scroll bar follows the pane as the relayout left it.
    OnScrollInfo(pane->offset, pane->total, kTextPane);
}

void GMChatGump::AddMessage(const std::u16string& text, int statusClass, int nameStart, int nameEnd,
                            const char* language)
{
    const ChatColours c = ChatColoursOfClass(statusClass);
    pane->AddLine(text.c_str(), c.text, c.name, nameStart, nameEnd, language);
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
    focusInput();
}

void GMChatGump::OnScrollInfo(int o, int t, int box)
{
    // One half of the scroll link: the pane's offset and total move the thumb, and OnScrollTo and
    // OnScrollStep carry the bar's moves back to the pane. Other boxes are ignored, and the null
    // test covers calls made before the bar exists.
    if (box == kTextPane && scrollBar) SetScrollBarPosition(scrollBar->thumb, std::max(o, 0), std::max(t, 0));
}

void GMChatGump::OnScrollTo(int position, int range, CGump* source)
{
    if (source == scrollBar) pane->ScrollTo(position, range);
}

void GMChatGump::OnScrollStep(int direction, CGump* source)
{
    if (source == scrollBar) pane->ScrollStep(direction == 1);
}

void GMChatGump::KillFocus()
{
    if (input) input->KillFocus();
}

void GMChatGump::OnKeyPress(uint32_t key)
{
    if (input) input->OnKeyPress(key);
}

void GMChatGump::HandleButtonPress(int32_t value)
{
    // The object is gone after this delete, so no member may be touched on this path, here or in
    // code added below.
    if (value == kCloseButton) delete this;
    else if (value == kMinimizeButton) Minimize();
}

void GMChatGump::Resize(int w, int h, int)
{
    width = std::max(w, kMinWidth);
    height = std::max(h, kMinHeight);
    Layout();
}

void GMChatGump::focusInput()
{
    // The window takes the focus rather than the input box; OnKeyPress then hands the keys on to
    // the box.
    CGumpManager::SetFocusGump(this);
    input->SetCaretToEnd();
    input->Render();
}

// ---- drawing and the mouse --------------------------------------------------------------------

void GMChatGump::OnLButtonUp(int px, int py)
{
    if (!EndPress()) return;
    if (overBox(title, px, py)) return;
    focusInput();
    // A click asks for a translation only when automatic translation is off and the click falls in
    // the pane. A click elsewhere has by now just moved the focus to the input line, except on the
    // title.
    if (config().TranslationServerAutomatic || !overBox(pane, px, py)) return;
    const ChatTextBox::Line* l = pane->GetLineAtMouse();
    if (!l || !l->language[0]) return;
    // Only the first three characters are compared, so a line already in the user's language isn't
    // sent.
    if (std::strncmp(l->language, LanguageManager::getUserLanguageCodeString(), 3) == 0) return;
    if (!LanguageTranslationServer::setSourceLanguage(l->language)) return;
    // The pane is passed as a handle, not a pointer; it reaches AddTranslatedLine as its value
    // argument and names the box that gets the result.
    LanguageTranslationServer::translate(nullptr, l->text.c_str(), GMChatTextBox::AddTranslatedLine, nullptr,
                                         pane->handle());
}

// ---- the messenger's lines --------------------------------------------------------------------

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
            // Static, so all repeated requests share one report object instead of making a new one
            // per call.
            static RepeatedReport askedAgain(ReportLog::Kind::Warning, "StaffChatRequest",
                                             "staff chat requests answered by the open prompt");
            askedAgain.note("StaffChatRequest: a staff chat request while one is asked; the open prompt answers "
                            "session %d.\n", g_session);
            open->BringToFront(false);
            return;
        }
    const int sw = GraphicManager::getGameplayWindowPixelWidth(), sh = GraphicManager::getGameplayWindowPixelHeight();
    // 75 and 50 are half the prompt's size: on an 800 x 600 game window it opens at 325, 250. The
    // same centre goes to fitToFrame in case the prompt has to grow.
    auto* p = new PromptGump(nullptr, sw / 2 - 75, sh / 2 - 50, 150, 100, PromptGump::kStaffChatPrompt,
                             u"A GM is requesting a chat session.");
    fitToFrame(p, sw / 2, sh / 2);
}

void StaffChatLine(const std::u16string& argument)
{
    if (!g_window) return;
    std::u16string afterNumber;
    if (leadingSession(argument, afterNumber) != g_window->session) return;  // another session's line
    size_t space = afterNumber.find(u' ');
    // For "7 Guide hello there" the number has already been removed, and cutting at the next space
    // leaves "hello there". If no space follows, an empty line is added.
    g_window->AddMessage(space == std::u16string::npos ? std::u16string() : afterNumber.substr(space + 1));
}

void StaffChatEnd(const std::u16string& argument)
{
    if (!g_window) return;
    std::u16string rest;
    // An empty argument ends whichever session is open; one with content must carry the window's
    // number.
    if (!argument.empty() && leadingSession(argument, rest) != g_window->session) return;
    GMChatGump* w = g_window;
    // Made while the window still exists, because its position is taken from it. It has no parent,
    // so it isn't among the children that the window's destructor deletes.
    fitToFrame(new NoticeGump(nullptr, w->x + w->width / 2 - 75, w->y + w->height / 2 - 50, 150, 100, 0,
                              u"The GM has ended this chat session."),
               w->x + w->width / 2, w->y + w->height / 2);
    // The destructor also clears g_window, which lets the next request through.
    delete w;
}
