/*
 * Steps the player through a table of pages, all painted into the one frame picture the
 * constructor makes. LoadPage wipes that picture, reads the page's TGA into it and lays the texts
 * on top, so drawing only copies the result. The static button callbacks get the gump as a plain
 * CGump, move its page number and call LoadPage until a page loads or the table runs out. Going
 * past the end sends the create request, and going back past the start deletes the gump. Skill
 * pages get their names from newCharacter(), so the skills must be set before such a page loads.
 */
#include "frontend/tutorial.h"

#include "appstate/app.h"
#include "base/unicode.h"
#include "frontend/char_select.h"
#include "frontend/front_end.h"
#include "frontend/new_character.h"
#include "gfx/gump_background.h"
#include "gfx/unicode_font.h"
#include "gump/controls/button_gump.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "gump/core/tga.h"
#include "gump/text/input_control.h"
#include "language/language.h"

#include <algorithm>
#include <cstdio>

// The length of a name decides its kind: PictureName and SectionName take a one-character name as
// a digit counting from '1' into the chosen skills, so a general page needs a name of two
// characters or more.
const char* const kTutorialPages[kTutorialPageCount + 1] = {"1gen", "2gen", "3gen", "4gen", "5gen",
                                                            "6gen", "1",    "2",    "3",    ""};

namespace {

constexpr const char* kTableTag = "Tutorial framedata";
constexpr const char* kPictureTag = "Tutorial frame0 pBMP";
constexpr uint32_t kTextStyle = 2;

CButtonGump* addButton(CGump* parent, int x, int y, int32_t up, int32_t down, int32_t hover,
                       CButtonGump::Callback cb)
{
    auto* b = new CButtonGump(x, y, parent, CButtonGump::kPush, 0, std::move(cb), up, down, 0);
    b->hoverArt = hover;
    CGumpManager::AddGump(b, parent);
    return b;
}

// Gives null, with nothing drawn, when NewGumpBitmap refuses the size.
GumpBitmap* framePiece(int w, int h, const char* tag)
{
    GumpBitmap* p = NewGumpBitmap(w, h, tag);
    if (p) DrawGumpBackground(5054, p, true);
    return p;
}

void sendCreate()
{
    CApp::CreateCharacter();
}

}  // namespace

CTutorialGump::CTutorialGump(int firstPage) : page(firstPage)
{
    debugName = kDebugName;
    MakeFrontScreenFrame(this, 0, kTableTag, kPictureTag);
    artId = 0;
    // Needs the frame made above, since LoadPage gives up when there is no frame picture.
    LoadPage(page);

    // The panel under the buttons takes the clicks that miss them.
    auto* panel = new CButtonGump(535, 408, 638, 477, this, CButtonGump::kPush, 0, nullptr, 0);
    const int w = panel->width, h = panel->height;
    panel->SetPictures(framePiece(w, h, "ButtonGump frame0 pBMP"), framePiece(w, h, "ButtonGump frame1 pBMP"));
    CGumpManager::AddGump(panel, this);
    addButton(this, 610, 445, 5540, 5542, 5541, NextButton);
    addButton(this, 586, 445, 5537, 5539, 5538, BackButton);
    addButton(this, 545, 445, 1153, 1155, 1154, SkipButton);
    auto* label = new CInputControlGump(kGivenSizeField, 545, 412, this, 160, 30, kInputText, 32, 2, 847, false,
                                        false, false);
    label->SetText("Tutorial");
    label->Redraw();
    CGumpManager::AddGump(label, this);
}

CTutorialGump::~CTutorialGump()
{
    // The shared pointer is cleared only while it still names this gump, so another tutorial
    // registered there is kept.
    if (frontScreens().tutorial == this) frontScreens().tutorial = nullptr;
    FreeFrameTable(this, {kPictureTag}, kTableTag);
}

std::string CTutorialGump::PictureName(int p)
{
    if (p < 0 || p >= kTutorialPageCount) return "";
    const char* name = kTutorialPages[p];
    char out[32];
    // Page 7 is named "2", so it reads skill[1]; a value of 7 there gives "skill08.tga".
    if (name[1] == 0) {
        const int skill = newCharacter().skill[name[0] - '1'];
        std::snprintf(out, sizeof out, "skill%02d.tga", skill + 1);
    } else {
        std::snprintf(out, sizeof out, "%s.tga", name);
    }
    return out;
}

std::string CTutorialGump::SectionName(int p)
{
    if (p < 0 || p >= kTutorialPageCount) return "";
    const char* name = kTutorialPages[p];
    if (name[1] != 0) return name;
    char out[32];
    std::snprintf(out, sizeof out, "skill%02d", newCharacter().skill[name[0] - '1'] + 1);
    return out;
}

bool CTutorialGump::LoadPage(int p)
{
    GumpBitmap* picture = framePicture(0);
    if (!picture) return false;
    // The picture still holds the previous page. This fill also precedes a failed load, so after
    // false from the file the old page is gone.
    std::fill(picture->pixels(), picture->pixels() + static_cast<size_t>(picture->width) * picture->height,
              MakeColor16(8, 8, 8));
    const std::string file = PictureName(p);
    if (file.empty() || !LoadTGA(file.c_str(), picture)) return false;
    layTexts(p);
    return true;
}

// The texts lie in the picture itself, laid once when the page loads: a still page costs only its copy.
void CTutorialGump::layTexts(int p)
{
    GumpBitmap* picture = framePicture(0);
    const std::string section = SectionName(p);
    if (!picture || section.empty()) return;
    LanguageSection* s =
        LanguageManager::loadSection(section.c_str(), LanguageManager::getUserLanguageCodeString(), section.c_str());
    if (!s) return;
    // These text settings outlive the call, so they are saved here and put back after the loop; a
    // text that is skipped must not return early.
    const bool antiAlias = UnicodeGetAntiAlias();
    const int space = UnicodeGetSpaceWidth();
    UnicodeSetAntiAlias(false);
    UnicodeSetSpaceWidth(4);
    UnicodePushStyle(kTextStyle);
    // The clip's right and bottom are inclusive, hence the minus 1.
    const Rect clip{0, 0, picture->width - 1, picture->height - 1};
    for (int i = 0; i < s->getCount(); ++i) {
        const UnicodeString* text = s->getStr(i, true);
        if (!text || !text->text()) continue;
        uint32_t colour = 0xFFFFFF;
        s->getColor(i, colour);
        int font = 1;
        s->getFont(i, font);
        UnicodeSetFont(font);
        const int x = s->getX(i), y = s->getY(i);
        // The colour is packed as 0xRRGGBB: 0xFF8000 splits into 255, 128 and 0.
        const uint16_t c = MakeColor16(static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                                       static_cast<int>(colour & 0xFF));
        // The wrap width runs from x to the last column: x 600 in a picture 640 wide leaves 39.
        // The minimum of 1 keeps it positive for an x at or past that edge.
        UnicodeDrawTextWrapped(picture, std::max(picture->width - 1 - x, 1), text->text(), x, y, c, clip, false);
    }
    UnicodePopStyle();
    UnicodeSetSpaceWidth(space);
    UnicodeSetAntiAlias(antiAlias);
}

void CTutorialGump::Draw(const Rect& rect)
{
    if (visible) DrawFrameZeroClipped(rect);
}

bool CTutorialGump::IsPointInside(int px, int py)
{
    const GumpBitmap* p = framePicture(0);
    return p && px >= 0 && py >= 0 && px < p->width && py < p->height;
}

void CTutorialGump::NextButton(CGump* g)
{
    auto* t = static_cast<CTutorialGump*>(g);
    if (!t) return;
    // From page 5, if page 6 fails to load, the loop goes on to page 7. From page 8 the number
    // becomes 9, which sets finished; a later press then sends again without moving the page
    // further.
    for (;;) {
        if (t->finished) return sendCreate();
        ++t->page;
        if (t->page >= kTutorialPageCount) {
            t->finished = 1;
            return sendCreate();
        }
        if (t->LoadPage(t->page)) return;
    }
}

void CTutorialGump::BackButton(CGump* g)
{
    auto* t = static_cast<CTutorialGump*>(g);
    if (!t) return;
    if (CLoginGump* list = frontScreens().characterList; list && list->visible) list->visible = 0;
    // Also ends in the delete below when no earlier page can be loaded, not just when pressed on
    // page 0.
    while (t->page > 0) {
        --t->page;
        if (t->LoadPage(t->page)) return;
    }
    // At the first page the tutorial goes; the start-city map is under it. The arrow that called
    // this is the tutorial's child: nothing of either is used afterwards.
    delete t;
}

void CTutorialGump::SkipButton(CGump*) { sendCreate(); }
