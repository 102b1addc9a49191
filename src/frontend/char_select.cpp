/*
 * Shows the characters as a column of rows and starts play, creation, deletion or the return to
 * the main menu from the selected row. Rows fill from the top, and names, slots and count change
 * together: a row is a place on the screen, while a slot is the number put into requests. The
 * handlers find the list through frontScreens().characterList and hide it while a prompt or
 * another screen takes its place. Both prompts show the list again as they are destroyed, so code
 * that deletes a prompt and goes on must hide the list afterwards.
 */
#include "frontend/char_select.h"

#include "appstate/app.h"
#include "base/report.h"
#include "config/config.h"
#include "frontend/front_end.h"
#include "frontend/main_menu.h"
#include "gfx/font_manager.h"
#include "gfx/graphic_manager.h"
#include "gfx/gump_art.h"
#include "gfx/gump_background.h"
#include "gfx/spans.h"
#include "gump/controls/button_gump.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "gump/text/input_control.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "window/mainwindow.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kTextHue = 902;
constexpr uint32_t kEnterKey = 13, kEscapeKey = 27;

// The callback is handed the parent gump, not the button; the handlers below cast it to the
// parent's type or delete it to close the box.
CButtonGump* addButton(CGump* parent, int x, int y, int32_t up, int32_t down, int32_t hover, int32_t tooltip,
                       CButtonGump::Callback callback)
{
    auto* b = new CButtonGump(x, y, parent, CButtonGump::kPush, 0, std::move(callback), up, down, 0);
    b->hoverArt = hover;
    b->tooltip = tooltip;
    CGumpManager::AddGump(b, parent);
    return b;
}

// A null gump stands for the registered list. Any other gump that isn't the list gives null, and
// so does the case where no list exists.
CLoginGump* listOf(CGump* gump)
{
    CLoginGump* list = frontScreens().characterList;
    return list && (gump == list || !gump) ? list : nullptr;
}

// Enter and Escape reach a gump that holds the keyboard focus itself.
void promptKey(CGump* gump, uint32_t key)
{
    if (key == kEnterKey) gump->OnEnter();
    else if (key == kEscapeKey) gump->OnEscape();
}

// Does nothing when the list is already gone, so a prompt may outlive it.
void showList()
{
    if (CLoginGump* list = frontScreens().characterList) list->Show();
}

// The chosen character's name and slot are saved, its speech colours taken, and the play request
// sent ("Entering Corvessa..." owned by the list); the list hides.
void play(CLoginGump* list, const std::string& name, const char* password, int slot)
{
    ClientConfig& c = config();
    CApp& app = theApp();
    c.PlayerName = name;
    // The row is saved here, not the slot. If the rows hold slots 0 and 2, choosing the second
    // saves 1 while the play request carries 2.
    c.DefaultChar = list->selected;
    const std::string row = std::to_string(list->selected);
    saveConfigDirective("PlayerName", name.c_str());
    saveConfigDirectiveGlobal("PlayerName", name.c_str());
    saveConfigDirective("DefaultChar", row.c_str());
    saveConfigDirectiveGlobal("DefaultChar", row.c_str());
    // The clamp guards only the two hue tables; EnterWorld gets the slot unchanged.
    int hues = std::clamp(slot, 0, CApp::kCharSlots - 1);
    app.speechHue = app.speechHues[hues];
    app.emoteHue = app.emoteHues[hues];
    CApp::EnterWorld(name.c_str(), password, static_cast<uint32_t>(slot));
    // Comes after EnterWorld, because the waiting box has to exist before it can be given an
    // owner.
    GiveWaitingBoxOwner(list);
    list->visible = 0;
}

}  // namespace

// ---- the list

CLoginGump* NewCharacterList()
{
    // The old list goes first: its destructor clears the shared pointer, which is then set to the
    // new one. Deleting null is harmless, so the first call needs no special case.
    delete frontScreens().characterList;
    auto* list = new CLoginGump();
    frontScreens().characterList = list;
    return list;
}

CLoginGump::CLoginGump()
{
    debugName = kDebugName;
    tooltip = -1;
    // The size of one border piece shifts the label, the rows and the two wide buttons, so they
    // keep their place inside the frame.
    int w = 0, h = 0;
    GumpArtGetSize(2600, &w, &h);
    if (GumpBitmap* p = MakeFrontScreenFrame(this, kArt, "Login framedata", "Login frame0 pBMP"))
        DrawGumpBackgroundRect(160, 70, 320 + 2 * w, 255 + 2 * h, 2600, p, false);
    auto* label = new CInputControlGump(kGivenSizeField, w + 220, h + 60, this, 320, 30, kInputText, 64, 2, 847, false,
                                        false, false);
    label->SetText("Character Selection");
    label->Redraw();
    CGumpManager::AddGump(label, this);

    // A saved row outside the list falls back to row 0, which lets the code below index the rows
    // with it. It may still point at an empty row.
    selected = config().DefaultChar >= 0 && config().DefaultChar < kRows ? config().DefaultChar : 0;
    // The rows are made empty and stand 40 pixels apart, at 150, 190, 230 and so on; AddCharacter
    // fills them later.
    for (int i = 0; i < kRows; ++i) {
        auto* row = new CLoginInputGump(w + 180, 150 + 40 * i, this, 280, 30, kInputText, 30, 5, kTextHue, false, false,
                                        false);
        row->leftMargin = i == 3 ? 11 : 22;
        row->topMargin = 0;
        row->highlightHue = 35;
        row->hoverHue = 696;
        row->tooltip = kEmptyTooltip;
        // Exactly one row starts highlighted, and select() keeps it so.
        row->highlighted = i == selected ? 1 : 0;
        row->Redraw();
        rows[i] = row;
        CGumpManager::AddGump(row, this);
    }
    addButton(this, w + 180, 350, 5533, 5535, 5534, 100025, CharSelectNewButton);
    addButton(this, w + 398, 350, 5530, 5532, 5531, 100024, CharSelectDeleteButton);
    playArrow = addButton(this, 610, 445, 5540, 5542, 5541, 100027, CharSelectPlayButton);
    backArrow = addButton(this, 586, 445, 5537, 5539, 5538, 100026, ReLogIn);
    AddFrontScreenButtons(this);
}

CLoginGump::~CLoginGump()
{
    // A list that is no longer registered must not clear the pointer of the one that replaced it.
    if (frontScreens().characterList == this) frontScreens().characterList = nullptr;
    FreeFrameTable(this, {"Login frame0 pBMP"}, "Login framedata");
}

bool CLoginGump::IsPointInside(int px, int py) { return InsideFramePicture(this, px, py); }

void CLoginGump::HandleMouseMove(int px, int py)
{
    // The mouse is on the list itself, over no row: a row still shown hovered has lost the mouse and
    // is repainted, once; the others keep their pictures.
    for (CLoginInputGump* row : rows) {
        if (!row || !row->hovered) continue;
        row->hovered = 0;
        row->Redraw();
    }
    CGump::HandleMouseMove(px, py);
}

void CLoginGump::OnKeyPress(uint32_t key) { promptKey(this, key); }

void CLoginGump::OnEnter() { CharSelectPlayButton(this); }
void CLoginGump::OnEscape() { CharSelectReturnToMainMenu(this); }

void CLoginGump::select(int row)
{
    // Choosing the same row again changes nothing and repaints nothing. The range check keeps the
    // selection a valid index for the next call, which uses it before storing the new one.
    if (row == selected || row < 0 || row >= kRows) return;
    rows[selected]->highlighted = 0;
    rows[selected]->Redraw();
    selected = row;
    rows[row]->highlighted = 1;
    rows[row]->Redraw();
}

// A child that is not a row, such as a button, matches nothing and leaves the selection alone.
void CLoginGump::OnChildFocus(CGump* child)
{
    for (int i = 0; i < kRows; ++i)
        if (rows[i] == child) select(i);
}

// Selects the row first, so that the name looked at is that of the activated row. A row with a
// character starts play; an empty one starts creation.
void CLoginGump::OnChildActivate(CGump* child)
{
    OnChildFocus(child);
    if (!selectedName().empty()) CharSelectPlayButton(this);
    else CharSelectNewButton(this);
}

// The selection may rest on an empty row: with 2 characters and row 3 selected, the name is empty
// and the slot is -1. Callers must test for that.
std::string CLoginGump::selectedName() const { return selected < count ? rows[selected]->GetText() : ""; }
int CLoginGump::selectedSlot() const { return selected < count ? slots[selected] : -1; }

void CLoginGump::Show()
{
    visible = 1;
    // The list takes the keyboard itself, which lets OnKeyPress turn Enter into play and Escape
    // into the way back.
    CGumpManager::SetFocusGump(this);
}

void CLoginGump::AddCharacter(CLoginGump* list, const char* name, const char*, int slot)
{
    // A missing or empty name is skipped, so each row below count has a name; a full list takes no
    // more.
    if (!list || !name || !name[0] || list->count >= kRows) return;
    CLoginInputGump* row = list->rows[list->count];
    row->SetText(name);
    row->tooltip = kNamedTooltip;
    row->Redraw();
    // When the row already has the focus, the End key is passed to it so that its caret moves
    // behind the new text.
    if (CGumpManager::focusGump() == row) row->OnKeyPress(inputkey::End);
    // The count is still the index of the row just filled, so the slot has to be stored before it
    // grows.
    list->slots[list->count] = slot;
    ++list->count;
}

// Closes the gap by moving the later rows up. With slots 0, 1, 3, removing slot 1 puts the third
// name and slot 3 into row 1, empties row 2 and leaves a count of 2. The selection stays on its
// row number, which may now show the next character or none.
void CLoginGump::RemoveCharacter(CLoginGump* list, int slot)
{
    if (!list) return;
    // Stays -1 when no row has this slot, and the list is then left as it is.
    int at = -1;
    for (int i = 0; i < list->count; ++i)
        if (list->slots[i] == slot) at = i;
    if (at < 0) return;
    for (int i = at; i + 1 < list->count; ++i) {
        list->rows[i]->SetText(list->rows[i + 1]->GetText());
        list->rows[i]->tooltip = kNamedTooltip;
        list->rows[i]->Redraw();
        list->slots[i] = list->slots[i + 1];
    }
    // The last used row is emptied while count still includes it; its text now stands one row
    // higher, or was the one removed.
    CLoginInputGump* last = list->rows[list->count - 1];
    last->SetText("");
    last->tooltip = kEmptyTooltip;
    last->Redraw();
    list->slots[list->count - 1] = -1;
    --list->count;
}

// ---- the list's buttons

void CharSelectPlayButton(CGump* gump)
{
    // Play goes one of two ways: a character with a stored password opens the prompt, which sends
    // the request itself, and any other is played at once.
    CLoginGump* list = listOf(gump);
    if (!list) return;
    const std::string name = list->selectedName();
    if (name.empty()) {
        list->visible = 0;
        CGumpManager::OpenWaitingGump("No character to login with.", list);
        return;
    }
    const int slot = list->selectedSlot();
    // The passwords are indexed by slot, not by row; the clamp keeps the index inside the array.
    const std::string& password = theApp().characterPasswords[std::clamp(slot, 0, CApp::kMaxCharacters - 1)];
    if (!password.empty()) {
        // The prompt uses the name only while it is built, to draw the question; its OK button
        // reads the name from the list again.
        CGumpManager::AddGump(new CPlayCharGump(name.c_str()));
        list->visible = 0;
        return;
    }
    play(list, name, "", slot);
}

void CharSelectNewButton(CGump* gump)
{
    CLoginGump* list = listOf(gump);
    // A missing list doesn't stop creation; only a full one does, and that notice leaves the list
    // visible.
    if (list && list->count >= CLoginGump::kRows) {
        CGumpManager::OpenWaitingGump("You already have 5 characters.");
        return;
    }
    const FrontEndLinks& links = frontEndLinks();
    // The link may be unset or give no screen. The list is hidden only after this has worked, so a
    // failure leaves the player with the list still up.
    CGump* screen = links.createProfessionScreen ? links.createProfessionScreen() : nullptr;
    if (!screen) {
        ZQReport::message("CharSelectNewButton: characters cannot be created in this client yet.\n");
        return;
    }
    if (list) list->visible = 0;
    frontScreens().professionScreen = screen;
    CGumpManager::AddGump(screen);
}

void CharSelectDeleteButton(CGump* gump)
{
    CLoginGump* list = listOf(gump);
    if (!list) return;
    list->visible = 0;
    // Hiding the list changes neither its rows nor its selection, so the name can still be read
    // here.
    const std::string name = list->selectedName();
    if (name.empty()) {
        CGumpManager::OpenWaitingGump("No character to delete.", list);
        return;
    }
    CGumpManager::AddGump(new CDeleteCharGump(name.c_str()));
}

void CharSelectReturnToMainMenu(CGump* gump)
{
    // The gump is gone after this line, so the rest works only with shared state and never with
    // the argument.
    delete gump;
    frontScreens().characterList = nullptr;
    if (CClientSock* sock = currentConnection()) {
        // The notice is flushed before the socket closes (the flush gives up on a full socket).
        PacketStorage<kLogoutNoticeLength> notice;
        BuildLogoutNotice(notice);
        sock->SendPacket(notice);
        // Pushes the notice out now, since the socket is closed further down.
        sock->FlushAll();
    }
    ShowNewMainMenu();
    theApp().loginConnecting = false;
    theApp().shardChosen = false;
    // The connection is looked up again and closed after the menu is up and both login flags are
    // cleared.
    if (CClientSock* sock = currentConnection()) sock->Close();
    SetMainWindowTitle("");
    ForgetSessionCharacter();
    ZQReport::message("CharSelectReturnToMainMenu: back at the main menu.\n");
}

// ---- the password prompt

CPlayCharGump::CPlayCharGump(const char* name)
{
    debugName = kDebugName;
    artId = kArt;
    x = normalX = 121;
    y = normalY = 102;
    // Width and height are needed below for the frame picture and the text, so the box must be
    // sized first.
    SizeToGumpArt(this, kArt);
    MakeFrameTable(this, 1, "PlayChar framedata");
    // Without a frame table or a picture the drawing is skipped, but the field and the buttons are
    // still made.
    if (frames) {
        GumpBitmap* p = NewFramePicture(width, height, "PlayChar frame0 pBMP");
        frames[0].picture = p;
        if (p) {
            GumpArtDraw(CopySpan, kArt, 0, 0, p->pixels(), p->width, p->height);
            Rect whole{0, 0, width, height};
            FontManager::DrawstringBuf(60, 125, 2, kTextHue, "Password", width, p, whole, 0, 0, false);
            // The text is cut to fit and still ends properly: 9 characters are fixed, so a name of
            // up to 86 is shown whole.
            char question[96];
            std::snprintf(question, sizeof question, "Play as %s?", name ? name : "");
            FontManager::DrawstringBuf(60, 50, 2, kTextHue, question, width - 120, p, whole, 0, 0, false);
        }
    }
    password = new CInputControlGump(kArtSizedField, 60, 130, this, 1141, 1141, kInputText, 30, 1, kTextHue, true,
                                     false, 0);
    password->hoverArt = 1142;
    password->highlightArt = 1143;
    password->password = 1;
    password->leftMargin = 12;
    password->topMargin = 5;
    password->highlighted = 1;
    password->Redraw();
    CGumpManager::AddGump(password, this);
    // The field has the keyboard from the start, so the password can be typed without a click.
    CGumpManager::SetFocusGump(password);
    addButton(this, 117, 190, 1147, 1148, 1149, kTooltipFromArt, OkButton);
    // Cancel only deletes the box; the destructor brings the list back.
    addButton(this, 204, 190, 1144, 1145, 1146, kTooltipFromArt, [](CGump* box) { delete box; });
}

// The shared end of both prompts. It runs after the derived destructor has freed the frame,
// however the prompt was closed.
CCharPromptGump::~CCharPromptGump() { showList(); }

CPlayCharGump::~CPlayCharGump()
{
    FreeFrameTable(this, {"PlayChar frame0 pBMP"}, "PlayChar framedata");
}

bool CPlayCharGump::IsPointInside(int px, int py) { return InsideFramePicture(this, px, py); }

void CPlayCharGump::OkButton(CGump* gump)
{
    auto* box = static_cast<CPlayCharGump*>(gump);
    CLoginGump* list = frontScreens().characterList;
    // Reads the name from the list, which kept its selection while hidden, and copies it so that
    // it doesn't depend on the box.
    const std::string name = list ? list->selectedName() : "";
    if (!list || name.empty()) {
        box->visible = 0;
        CGumpManager::OpenWaitingGump("No character to login with.", box);
        return;
    }
    // The typed password goes into the play request as it is: the server checks it.
    const std::string typed = box->password->GetText();
    // The typed text was copied first, because the field goes with the box. Playing comes after,
    // because this makes the list visible and play() hides it again.
    delete box;  // shows the list again
    play(list, name, typed.c_str(), list->selectedSlot());
}

// ---- the delete confirmation

CDeleteCharGump::CDeleteCharGump(const char* name)
{
    debugName = kDebugName;
    artId = kArt;
    // The box is sized from its border piece around an inner area of 268 by 124: a piece of 20 by
    // 20 gives 308 by 164.
    int w = 0, h = 0;
    GumpArtGetSize(kArt, &w, &h);
    width = pitch = 2 * w + 268;
    height = 2 * h + 124;
    // Centres the box on the game area: with a half width of 400 and a box of 308, the left edge
    // is at 246.
    x = normalX = GraphicManager::getGameplayWindowHalfWidth() - width / 2;
    y = normalY = GraphicManager::getGameplayWindowHalfHeight() - height / 2;
    MakeFrameTable(this, 1, "DeleteChar framedata");
    if (frames) {
        GumpBitmap* p = NewFramePicture(width, height, "DeleteChar frame0 pBMP");
        frames[0].picture = p;
        if (p) {
            DrawGumpBackground(kArt, p, false);
            // With 20 fixed characters, a name of up to 75 is shown whole and a longer one is cut.
            char question[96];
            std::snprintf(question, sizeof question, "Permanently delete %s?", name ? name : "");
            FontManager::DrawstringBuf(60, 50, 2, kTextHue, question, width - 120, p, Rect{w, h, w + 268, h + 124}, 0,
                                       0, false);
        }
    }
    int bw = 0, bh = 0;
    GumpArtGetSize(1150, &bw, &bh);
    // The two buttons and the gap between them take four button widths, the gap being two. For a
    // box of 308 and buttons of 60, they start at 34 and 214 and leave 34 pixels free on each
    // side.
    addButton(this, (width - 4 * bw) / 2, height - 2 * bh, 1153, 1155, 1154, kTooltipFromArt, DeleteCharConfirmButton);
    addButton(this, (width - 4 * bw) / 2 + 3 * bw, height - 2 * bh, 1150, 1152, 1151, kTooltipFromArt,
              [](CGump* box) { delete box; });
    // No child takes text here, so the box itself gets the focus and its OnKeyPress sees Enter and
    // Escape.
    CGumpManager::SetFocusGump(this);
}

CDeleteCharGump::~CDeleteCharGump()
{
    FreeFrameTable(this, {"DeleteChar frame0 pBMP"}, "DeleteChar framedata");
}

void CDeleteCharGump::OnKeyPress(uint32_t key) { promptKey(this, key); }

void CDeleteCharGump::OnEnter() { DeleteCharConfirmButton(this); }

void DeleteCharConfirmButton(CGump* box)
{
    CLoginGump* list = frontScreens().characterList;
    // The slot is read again at confirmation; it is -1 without a list or with an empty row
    // selected, and no request is then sent.
    const int slot = list ? list->selectedSlot() : -1;
    if (!list || slot < 0) {
        CGumpManager::OpenWaitingGump("No character to delete.");
        delete box;
        return;
    }
    // An earlier waiting box is removed before the one for this request is opened below.
    DeleteFrontWaitingBox();
    delete box;  // shows the list again
    ZQReport::message("DeleteCharConfirmButton: deleting the character '%s'.\n",
                      theApp().characterNames[std::clamp(slot, 0, CApp::kMaxCharacters - 1)].c_str());
    OpenFrontWaitingBox("Deleting character... ", list, false, false);
    PacketStorage<kDeleteCharacterLength> request;
    // The request names the character by slot. Its row stays in the list here; RemoveCharacter is
    // what takes a row out.
    BuildDeleteCharacter(request, "", static_cast<uint32_t>(slot));
    sendToCurrentConnection(request);
    // Must come after the box is deleted, which made the list visible again.
    list->visible = 0;
}
