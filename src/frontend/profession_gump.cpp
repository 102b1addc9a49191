/*
 * Runs the profession screen, where a new character's three statistics and three skills are
 * chosen. Professions read from a data file appear as buttons; a group opens its children, while a
 * leaf or the free choice shows the sliders. Sliders, skill slots, the skill list and the up
 * button report codes through the screen's one callback object to OnChoice, which copies the
 * choices into the shared NewCharacterRecord and repaints. The children hold pointers to that
 * callback, so it has to outlive their use of it. Next demands three different skills before the
 * creation screen opens, and Back returns to the character list or logs in again.
 */
#include "frontend/profession_gump.h"

#include "base/report.h"
#include "base/unicode.h"
#include "data/filemanager.h"
#include "frontend/char_creation.h"
#include "frontend/char_select.h"
#include "frontend/front_end.h"
#include "frontend/main_menu.h"
#include "frontend/new_character.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/gump_background.h"
#include "gfx/spans.h"
#include "gfx/unicode_font.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/control_links.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "gump/core/mouse.h"
#include "html/html_box.h"
#include "html/html_document.h"
#include "ingame/skill_tables.h"
#include "language/language.h"
#include "window/mainwindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// One record for the whole program, made at the first call. The profession screen's constructor
// resets only its skills; the other fields keep what was last written.
NewCharacterRecord& newCharacter()
{
    static NewCharacterRecord record;
    return record;
}

// Returned by reference because callers assign through it: OnProfessionButton sets it for the free
// choice and ShowProfessions clears it.
bool& professionFreeChoice()
{
    static bool freeChoice = false;
    return freeChoice;
}

// The range test comes first, so an unchosen -1 fails even if the three differ: {5, 12, -1} is
// refused there, while {5, 12, 5} is refused by the comparison below.
bool ThreeDistinctSkills(const int32_t (&s)[3])
{
    for (int32_t k : s)
        if (k < 0 || k >= kProfessionSkillCount) return false;
    return s[0] != s[1] && s[0] != s[2] && s[1] != s[2];
}

bool IsStartingSkillAllowed(int skill)
{
    const SkillTables& t = skillTables();
    // The range test protects the names table; the decision itself rests on the skill's name, not
    // its number.
    if (skill < 0 || skill >= kSkillSlots) return false;
    return IsStartingSkillAllowedName(t.names[skill]);
}

namespace {

constexpr int kTextFont = 1, kTextHue = 1;
// The buttons stand in one column: the third one (k = 2) starts at y = 100 + 2 * 79 = 258.
constexpr int kButtonX = 500, kButtonY = 100, kButtonStep = 79;
constexpr int kTitleWidth = 145;
constexpr uint32_t kTitleStyle = 18;
constexpr uint32_t kDescriptionOptions = HTMLOption::SmallFrame | HTMLOption::PlainText | HTMLOption::ReadOnly;
constexpr const char* kSection = "professn";

LanguageSection* professionTexts()
{
    return LanguageManager::loadSection(kSection, LanguageManager::getUserLanguageCodeString(), kSection);
}

// A missing section, entry or text gives an empty string. GetDescription relies on that, since it
// takes the first empty entry as the divider between titles and descriptions.
std::u16string entryText(const LanguageSection* s, int n)
{
    const UnicodeString* u = s ? s->getStr(n, true) : nullptr;
    return u && u->text() ? std::u16string(u->text()) : std::u16string();
}

void drawArt(GumpBitmap* p, SpanCallback span, int32_t art, int x, int y)
{
    if (p) GumpArtDraw(span, art, x, y, p->pixels(), p->width, p->height);
}

// Draws straight to the screen target at an offset from the gump's corner, unlike drawArt, which
// paints into a picture. An art id of 0 or less draws nothing.
void drawArtOnScreen(const CGump* g, int32_t art, int dx, int dy, const Rect& clip)
{
    GumpDrawTarget t = CGumpManager::drawTarget();
    const Rect r = g->screenRect();
    if (t.pixels && art > 0) GumpArtDrawClipped(CopySpan, art, clip, r.left + dx, r.top + dy, t.pixels, t.width, t.height);
}

CButtonGump* addArrow(CGump* parent, int x, int y, int32_t up, int32_t down, int32_t hover, CButtonGump::Callback cb)
{
    auto* b = new CButtonGump(x, y, parent, CButtonGump::kPush, 0, std::move(cb), up, down, 0);
    b->hoverArt = hover;
    CGumpManager::AddGump(b, parent);
    return b;
}

}  // namespace

// ---- sliders

CSliderThumbGump::CSliderThumbGump(CSliderGump* owner)
    : CGump(0, 0, nullptr, nullptr, 0, GumpArtWidth(kArt), GumpArtHeight(kArt)), slider(owner)
{
    debugName = "slider thumb";
    artId = kArt;
}

void CSliderThumbGump::Draw(const Rect& rect)
{
    if (visible) drawArtOnScreen(this, kArt, 0, 0, rect);
}

bool CSliderThumbGump::IsPointInside(int px, int py) { return visible && GumpArtHitTest(kArt, px, py) != 0; }

void CSliderThumbGump::OnLButtonDown(int px, int)
{
    dragging = 1;
    // The anchor is where the thumb was grabbed, measured from the thumb's own left edge, and it
    // stays fixed during the drag. Grabbed at 4 with the pointer now at 10, the thumb moves right
    // by 6, which puts the pointer at 4 again.
    dragAnchorX = px;
    MouseManager::SetCapture(this);
}

void CSliderThumbGump::OnLButtonUp(int, int)
{
    dragging = 0;
    ReleaseCaptureHandler();
}

void CSliderThumbGump::OnMouseDrag(int px, int)
{
    if (!dragging || !slider) return;
    // The inner max keeps the upper bound from falling below 0, since std::clamp needs ordered
    // bounds.
    const int nx = std::clamp(x + (px - dragAnchorX), 0, std::max(slider->width - 5, 0));
    if (nx == x) return;
    x = nx;
    // The group may place the thumb again during this call, at the position that belongs to the
    // whole-number value.
    slider->OnThumbMoved(nx);
}

CSliderGump::CSliderGump(int px, int py, int idx, SliderGroup* g, int32_t lo, int32_t hi, int32_t v)
    : CGump(px, py, nullptr, nullptr, 0,
            GumpArtWidth(kLeftArt) + 3 * GumpArtWidth(kMiddleArt) + GumpArtWidth(kRightArt), GumpArtHeight(kRightArt)),
      callback([this](int32_t position) { OnThumbMoved(position); }), index(idx), group(g), minimum(lo),
      maximum(hi), value(std::clamp(v, lo, hi))
{
    // The width given above is the sum of the five pieces that Draw and IsPointInside walk
    // through, so the three must change together. The value is already clamped when PlaceThumb
    // turns it into a position.
    debugName = kDebugName;
    thumb = new CSliderThumbGump(this);
    CGumpManager::AddGump(thumb, this);
    PlaceThumb();
}

void CSliderGump::Draw(const Rect& rect)
{
    if (!visible) return;
    int at = 0;
    drawArtOnScreen(this, kLeftArt, at, 0, rect);
    at += GumpArtWidth(kLeftArt);
    for (int i = 0; i < 3; ++i, at += GumpArtWidth(kMiddleArt)) drawArtOnScreen(this, kMiddleArt, at, 0, rect);
    drawArtOnScreen(this, kRightArt, at, 0, rect);
    // The thumb is a child and is drawn last, so that it lies over the bar.
    DrawChildren(rect);
}

bool CSliderGump::IsPointInside(int px, int py)
{
    if (!visible || px < 0 || py < 0 || px >= width || py >= height) return false;
    int at = 0;
    // Finds the piece under px and tests that piece's own pixels. If each piece were 10 wide, px
    // 25 would fall in the third one, at its column 5.
    for (int32_t art : {kLeftArt, kMiddleArt, kMiddleArt, kMiddleArt, kRightArt}) {
        const int w = GumpArtWidth(art);
        if (px < at + w) return GumpArtHitTest(art, px - at, py) != 0;
        at += w;
    }
    return false;
}

void CSliderGump::OnThumbMoved(int px)
{
    const int32_t range = maximum - minimum;
    // The division drops the fraction: on a statistic slider (10 to 45, range 35) a px of half
    // kTrack gives 10 + 17 = 27. The clamp covers thumb positions beyond kTrack.
    value = std::clamp(minimum + px * range / kTrack, minimum, maximum);
    if (group) group->OnSliderChanged(index);
}

// Does not tell the group, so ShowProfessions can load three values one after another without the
// first ones being rebalanced.
void CSliderGump::SetValue(int32_t v)
{
    value = std::clamp(v, minimum, maximum);
    PlaceThumb();
}

void CSliderGump::PlaceThumb()
{
    if (!thumb) return;
    const int32_t range = maximum - minimum;
    // The reverse of OnThumbMoved. An empty range puts the thumb at 0 instead of dividing by zero.
    thumb->x = range > 0 ? (value - minimum) * kTrack / range : 0;
    thumb->y = 0;
}

// The order matters: the group is rebalanced first, so that the owner's callback, which copies and
// paints the values, sees the final ones.
void SliderGroup::OnSliderChanged(int idx)
{
    for (CSliderGump* s : sliders)
        if (s->index == idx) Rebalance(s);
    if (owner) (*owner)(code);
    previous = idx;
}

void SliderGroup::Rebalance(CSliderGump* moved)
{
    // Nothing is balanced until the group has its three sliders.
    if (sliders.size() != 3 || !moved) return;
    int32_t v[3] = {sliders[0]->value, sliders[1]->value, sliders[2]->value};
    int m = -1;
    for (int i = 0; i < 3; ++i)
        if (sliders[static_cast<size_t>(i)] == moved) m = i;
    if (m < 0) return;
    // Works on the copy v, with the moved slider's limits standing for all three.
    RebalanceSliders(v, m, target, floor, moved->minimum, moved->maximum);
    for (int i = 0; i < 3; ++i) {
        CSliderGump* s = sliders[static_cast<size_t>(i)];
        // The moved slider keeps the value it was dragged to, but every thumb is placed again, its
        // own included.
        if (s != moved) s->value = v[i];
        s->PlaceThumb();
    }
}

// ---- the skill fields and the list

CSkillSelectGump::CSkillSelectGump(int px, int py, CGump* parent, const CallbackFunctor* cb, int32_t c)
    : CLoginInputGump(px, py, parent, 105, 25, kInputText, 40, 1, 902, false, false, false), callback(cb), code(c)
{
    highlightHue = 35;
    hoverHue = 696;
    tooltip = -1;
    // Only a prompt: the choice itself is kept in the screen's chosen array, not in this text.
    SetText("Click here");
    Redraw();
}

CSkillSelectGump::~CSkillSelectGump() = default;

void CSkillSelectGump::OnLButtonUp(int, int)
{
    ReleaseCaptureHandler();
    // The code tells the screen which of the three slots was pressed.
    if (callback) (*callback)(code);
}

CSkillListGump::CSkillListGump(CGump* owner, int px, int py, const CallbackFunctor* cb)
    : CScrollChoiceGump(owner, kArt, px, py, kWidth, kHeight, nullptr, false, false), callback(cb)
{
    debugName = "skill list gump";
    font = kFont;
    textRect.bottom = kHeight - 25;
    const SkillTables& t = skillTables();
    for (int i = 0; i < t.sortedCount && count < ChoiceEntries::kMaxEntries; ++i) {
        const int skill = t.order[i];
        // IsStartingSkillAllowed has to stay the first test, because it checks the range before
        // names[skill] is read here.
        if (!IsStartingSkillAllowed(skill) || !t.names[skill][0]) continue;
        // Pushed together with AddItem so that row r of the list is skills[r]; OnChoice depends on
        // this match to turn a row into a skill.
        skills.push_back(skill);
        AddItem(skill, t.names[skill], 0);
    }
    Redraw();
}

CSkillListGump::~CSkillListGump() = default;

void CSkillListGump::Draw(const Rect& rect)
{
    if (visible) DrawFrameZero(rect);
}

void CSkillListGump::ChooseAt(int px, int py)
{
    int h = 0, b = 0;
    FontManager::LineMetrics(font, h, b);
    // A line height of 0 is refused here because the row is found by dividing by it.
    if (h <= 0 || px < textRect.left || px > textRect.right || py < textRect.top || py > textRect.bottom) return;
    const int row = (py - textRect.top) / h + firstShown;
    if (row < 0 || row >= count) return;
    visible = 0;
    // Must be set before the callback, since the code carries no row and OnChoice reads it from
    // the list.
    chosenRow = row;
    if (callback) (*callback)(CProfessionGump::kSkillChosen);
}

// ---- the profession buttons

CProfessionButton::CProfessionButton(CProfessionGump* s, int r, int px, int py)
    : CGump(px, py, nullptr, nullptr, 0, GumpArtWidth(kFrameArt), GumpArtHeight(kFrameArt)), screen(s), record(r)
{
    debugName = kDebugName;
}

void CProfessionButton::Draw(const Rect& rect)
{
    if (!visible) return;
    GumpDrawTarget t = CGumpManager::drawTarget();
    const Rect r = screenRect();
    if (!t.pixels || !RectsIntersect(r, rect)) return;
    GumpArtDrawClipped(CopyWords, kFrameArt, rect, r.left, r.top, t.pixels, t.width, t.height);
    // The pressed picture is two ids further on for the free choice, but one id further on for a
    // profession from the file. A record of -1 marks the free choice.
    int32_t art = kFreeChoiceArt + (pressed ? 2 : 0);
    if (screen && record >= 0 && record < static_cast<int>(screen->records.size()))
        art = screen->records[static_cast<size_t>(record)].gump + (pressed ? 1 : 0);
    drawArtOnScreen(this, art, 9, 8, rect);
}

bool CProfessionButton::IsPointInside(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CProfessionButton::OnLButtonDown(int, int) { pressed = 1; }

void CProfessionButton::OnLButtonUp(int, int)
{
    // The button's own state is settled before the screen is told, because nothing of the button
    // may be used after that call.
    pressed = 0;
    ReleaseCaptureHandler();
    // The screen deletes this button when it shows the next level.
    if (screen) screen->OnProfessionButton(this);
}

// ---- the screen

CProfessionGump::CProfessionGump() : callback([this](int32_t code) { OnChoice(code); })
{
    debugName = kDebugName;
    tooltip = -1;
    MakeFrontScreenFrame(this, 0, "Profession framedata", "Profession frame0 pBMP");
    AddFrontScreenButtons(this);
    ReadProfessions();
    // showStats must still be 0 here: with it set, Redraw reads the sliders, which are only made
    // further down.
    Redraw();
    ShowDescription();

    upButton = new CSimpleButton();
    upButton->InitWithArt(4506, 4509, 4510, &callback, kUp);
    upButton->x = 200;
    upButton->y = 356;
    CGumpManager::AddGump(upButton, this);

    // The start values already add up to the target (44 + 11 + 10 = 65), as they have to, since
    // making a slider does not rebalance. The skill group below does the same with 50 + 50 + 0 =
    // 100.
    statGroup.target = statGroup.floor = 65;
    statGroup.code = kStats;
    statGroup.owner = &callback;
    statGroup.screen = this;
    const int statY[3] = {137, 167, 197};
    const int32_t statStart[3] = {44, 11, 10};
    for (int i = 0; i < 3; ++i) {
        stats[i] = new CSliderGump(500, statY[i], i + 1, &statGroup, 10, 45, statStart[i]);
        stats[i]->visible = 0;
        statGroup.sliders.push_back(stats[i]);
        CGumpManager::AddGump(stats[i], this);
    }
    skillGroup.target = skillGroup.floor = 100;
    skillGroup.code = kSkills;
    skillGroup.owner = &callback;
    skillGroup.screen = this;
    const int skillY[3] = {256, 289, 319};
    const int32_t skillStart[3] = {50, 50, 0};
    for (int i = 0; i < 3; ++i) {
        skillSliders[i] = new CSliderGump(500, skillY[i], i + 4, &skillGroup, 0, 50, skillStart[i]);
        skillSliders[i]->visible = 0;
        skillGroup.sliders.push_back(skillSliders[i]);
        CGumpManager::AddGump(skillSliders[i], this);
        // OnChoice gets the slot back by subtracting kSlot1, so the three slot codes must follow
        // one another.
        slots[i] = new CSkillSelectGump(350, skillY[i], this, &callback, kSlot1 + i);
        slots[i]->visible = 0;
        CGumpManager::AddGump(slots[i], this);
    }
    // The names as the skills data holds them (the tables may hold a character's placeholders).
    ReloadSkillNames();
    // Made only after the names are reloaded, because its constructor filters and fills the rows
    // from them.
    skillList = new CSkillListGump(this, 120, 137, &callback);
    skillList->visible = 0;
    CGumpManager::AddGump(skillList, this);

    addArrow(this, 610, 445, 5540, 5542, 5541, NextButton);
    addArrow(this, 586, 445, 5537, 5539, 5538, BackButton);
    // Has to come after the sliders and slots are made, since it hides them all; -1 asks for the
    // top level.
    ShowProfessions(-1);
    NewCharacterRecord& n = newCharacter();
    for (int i = 0; i < 3; ++i) {
        n.skill[i] = -1;
        n.skillValue[i] = 0;
        chosen[i] = -1;
    }
}

CProfessionGump::~CProfessionGump()
{
    // The callback object goes back to the empty one before the children that hold it go.
    callback = CallbackFunctor();
    if (frontScreens().professionScreen == this) frontScreens().professionScreen = nullptr;
    FreeFrameTable(this, {"Profession frame0 pBMP"}, "Profession framedata");
}

void CProfessionGump::ReadProfessions()
{
    // Emptied first, so that a file that cannot be opened leaves no records and ShowProfessions
    // offers the free choice alone.
    records.clear();
    std::FILE* file = FileManager::open(kFileName, "rb");
    if (!file) {
        ZQReport::error("CProfessionGump::ReadProfessions: cannot open '%s'; only the free choice is offered.\n",
                        kFileName);
        return;
    }
    std::string text;
    char buffer[4096];
    // Reads in blocks until a read returns 0, so the file's size need not be known.
    for (size_t n; (n = FileManager::read(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    FileManager::close(file);
    records = ParseProfessions(text);
}

void CProfessionGump::deleteButtons()
{
    // The member list is emptied before the buttons are deleted, so it never holds a pointer to a
    // deleted one.
    std::vector<CProfessionButton*> gone;
    gone.swap(buttons);
    for (CProfessionButton* b : gone) delete b;
}

void CProfessionGump::showSliders(bool shown, bool withSlots)
{
    for (int i = 0; i < 3; ++i) {
        stats[i]->visible = shown ? 1 : 0;
        skillSliders[i]->visible = shown ? 1 : 0;
        // The clickable slots belong to the free choice; for a profession from the file Redraw
        // paints the fixed skill names instead.
        slots[i]->visible = shown && withSlots ? 1 : 0;
    }
}

// Shows the top level for an index out of range, the children for a record of type 1, and
// otherwise the sliders with the record's values. It only adds buttons: callers delete the old
// ones first, or the new ones would be placed below them.
void CProfessionGump::ShowProfessions(int record)
{
    showSliders(false, false);
    showStats = 0;
    professionFreeChoice() = false;
    const int n = static_cast<int>(records.size());
    auto add = [this](int r) {
        const int k = static_cast<int>(buttons.size());
        auto* b = new CProfessionButton(this, r, kButtonX, kButtonY + kButtonStep * k);
        buttons.push_back(b);
        CGumpManager::AddGump(b, this);
    };
    if (record < 0 || record >= n) {
        for (int i = 0; i < n; ++i)
            if (records[static_cast<size_t>(i)].topLevel) add(i);
        add(-1);
    } else if (records[static_cast<size_t>(record)].type == 1) {
        for (const std::string& child : records[static_cast<size_t>(record)].children) {
            int found = -1;
            // The first record with a matching name wins; the search stops there.
            for (int i = 0; i < n && found < 0; ++i) {
                const std::string& name = records[static_cast<size_t>(i)].name;
                // The lengths are compared first because std::equal reads as many characters of
                // child as name has.
                if (name.size() == child.size() &&
                    std::equal(name.begin(), name.end(), child.begin(), [](char a, char b) {
                        // The casts are needed because std::tolower is undefined for negative char
                        // values other than EOF.
                        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                    }))
                    found = i;
            }
            if (found < 0) {
                char text[512];
                std::snprintf(text, sizeof text,
                              "Couldn't find Profession %s in %s.  Please insure that ZQ is fully installed on your "
                              "computer.",
                              child.c_str(), kFileName);
                ShowMessageBox(text, "Profession Gump", nullptr);
                // Stops at the first missing child; the buttons added before it stay.
                break;
            }
            add(found);
        }
    } else {
        const ProfessionRecord& r = records[static_cast<size_t>(record)];
        showSliders(true, false);
        showStats = 1;
        stats[0]->SetValue(r.str);
        stats[1]->SetValue(r.dex);
        stats[2]->SetValue(r.intel);
        // A leaf with fewer than three skills leaves the others unchosen.
        for (int i = 0; i < 3; ++i) {
            const bool has = static_cast<size_t>(i) < r.skills.size();
            skillSliders[i]->SetValue(has ? r.skills[static_cast<size_t>(i)].value : 0);
            chosen[i] = has ? r.skills[static_cast<size_t>(i)].skill : -1;
        }
    }
    Redraw();
}

// The section holds the titles, an empty entry at k, a general text at k + 1 and then one
// description per title. With k = 5, number -1 gives entry 6, number 0 gives entry 0 with entry 7,
// and number 2 gives entry 2 with entry 9.
std::u16string CProfessionGump::GetDescription(int number)
{
    LanguageSection* s = professionTexts();
    if (!s) return {};
    int k = -1;
    for (int i = 0; i < s->getCount() && k < 0; ++i)
        if (entryText(s, i).empty()) k = i;
    // Without an empty entry there is no description part.
    if (k < 0) return number >= 0 ? entryText(s, number) : std::u16string();
    if (number < 0) return entryText(s, k + 1);
    return entryText(s, number) + u"\n" + entryText(s, k + 2 + number);
}

void CProfessionGump::ShowDescription()
{
    // Here -1 means nothing chosen yet, 0 the free choice and desc + 1 a profession, the numbering
    // that GetDescription expects.
    int number = -1;
    if (current >= 0 && current < static_cast<int>(records.size())) number = records[static_cast<size_t>(current)].desc + 1;
    else if (professionFreeChoice()) number = 0;
    delete description;
    description = new HTMLBox(this, 0, kDescriptionOptions, false);
    description->SetRect(120, 137, 219, 214);
    description->SetHTML(GetDescription(number));
}

void CProfessionGump::Redraw()
{
    GumpBitmap* p = framePicture(0);
    if (!p) return;
    // The whole picture is cleared and painted anew, so that old numbers and titles do not show
    // through.
    std::fill(p->pixels(), p->pixels() + static_cast<size_t>(p->width) * p->height, uint16_t{0});
    DrawGumpBackgroundRect(80, 80, 546, 352, 2600, p, true);
    drawArt(p, CopyWords, 1419, 145, 57);
    drawArt(p, CopySpan, 1417, 222, 44);
    const Rect clip{0, 0, p->width, p->height};
    if (showStats) {
        const char* names[3] = {"Strength", "Dexterity", "Intelligence"};
        const int y[3] = {146, 176, 206};
        char number[16];
        for (int i = 0; i < 3; ++i) {
            FontManager::Drawstring(360, y[i], kTextFont, kTextHue, names[i], p, clip);
            std::snprintf(number, sizeof number, "%d", static_cast<int>(stats[i]->value));
            FontManager::Drawstring(460, y[i], kTextFont, kTextHue, number, p, clip);
        }
        const int sy[3] = {270, 303, 333};
        const SkillTables& t = skillTables();
        for (int i = 0; i < 3; ++i) {
            const char* name = chosen[i] >= 0 && chosen[i] < kSkillSlots ? t.names[chosen[i]] : "";
            // The clip ends at 440, so a long skill name cannot run into its value at 460.
            FontManager::DrawStringBufEllips(360, sy[i], kTextFont, kTextHue, name, p, Rect{0, 0, 440, p->height});
            std::snprintf(number, sizeof number, "%d", static_cast<int>(skillSliders[i]->value));
            FontManager::DrawStringBufEllips(460, sy[i], kTextFont, kTextHue, number, p, Rect{0, 0, 500, p->height});
        }
    }
    LanguageSection* s = professionTexts();
    UnicodePushStyle(kTitleStyle);
    for (CProfessionButton* b : buttons) {
        int entry = 0;
        // Title 0 belongs to the free choice, hence the + 1 for professions.
        if (b->record >= 0) entry = records[static_cast<size_t>(b->record)].desc + 1;
        const std::u16string title = entryText(s, entry);
        int w = 0, h = 0, z = 0;
        UnicodeCalcInfo(title.c_str(), kTitleWidth, &w, &h, &z);
        // The title ends where the button begins and is centred on a height of 85: text 20 high
        // starts (85 - 20) / 2 = 32 below the button's top.
        UnicodeDrawTextWrapped(p, kTitleWidth, title.c_str(), b->x - kTitleWidth, b->y + (85 - h) / 2, 1, clip, false);
    }
    UnicodePopStyle();
    int32_t heading = CProfessionButton::kFreeChoiceArt;
    if (current >= 0 && current < static_cast<int>(records.size())) heading = records[static_cast<size_t>(current)].gump;
    drawArt(p, CopySpan, heading, 231, 51);
}

void CProfessionGump::OnProfessionButton(CProfessionButton* button)
{
    // Copied first, because deleteButtons frees the very button that was passed in.
    const int record = button->record;
    if (record >= 0) {
        deleteButtons();
        ShowProfessions(record);
        previous = current;
        // Must be set before ShowDescription and Redraw below, which take the text and the heading
        // from current.
        current = record;
    } else {
        // ShowProfessions is not called on this branch, as it would clear the flag again and hide
        // the sliders.
        professionFreeChoice() = true;
        deleteButtons();
        showSliders(true, true);
        showStats = 1;
        for (int32_t& c : chosen) c = -1;
        delete description;
        // ShowDescription deletes the old box itself, so the pointer may not keep the freed one.
        description = nullptr;
        Redraw();
    }
    ShowDescription();
    Redraw();
}

void CProfessionGump::OnChoice(int32_t code)
{
    switch (code) {
    case kUp:
        // Going up from the top level changes nothing: current stays negative and the top level is
        // shown again.
        if (current >= 0 && current < static_cast<int>(records.size())) current = records[static_cast<size_t>(current)].parent;
        deleteButtons();
        ShowProfessions(current);
        ShowDescription();
        break;
    case kSlot1:
    case kSlot2:
    case kSlot3:
        // Remembered because kSkillChosen does not say which slot the list was opened for.
        listSlot = code - kSlot1;
        skillList->visible = 1;
        skillList->BringToFront(false);
        break;
    case kSkillChosen:
        if (skillList->chosenRow >= 0 && skillList->chosenRow < static_cast<int>(skillList->skills.size())) {
            const int skill = skillList->skills[static_cast<size_t>(skillList->chosenRow)];
            chosen[listSlot] = skill;
            slots[listSlot]->SetText(skillTables().names[skill]);
            slots[listSlot]->Redraw();
        }
        break;
    default: break;
    }
    // Slider changes (kStats, kSkills) have no case above and are handled just by these two calls:
    // the values go into the record and the numbers are painted again.
    ApplyChoices();
    Redraw();
}

// Values are clamped before they are narrowed, since a cast alone would wrap (256 would become 0).
// An unchosen skill is stored as -1.
void CProfessionGump::ApplyChoices()
{
    NewCharacterRecord& n = newCharacter();
    for (int i = 0; i < 3; ++i) {
        n.skill[i] = static_cast<int16_t>(chosen[i]);
        n.skillValue[i] = static_cast<uint8_t>(std::clamp(skillSliders[i]->value, 0, 255));
    }
    n.strength = static_cast<uint8_t>(std::clamp(stats[0]->value, 10, 255));
    n.dexterity = static_cast<uint8_t>(std::clamp(stats[1]->value, 10, 255));
    n.intelligence = static_cast<uint8_t>(std::clamp(stats[2]->value, 10, 255));
}

void CProfessionGump::OnLButtonDown(int px, int py)
{
    int w = 0, h = 0;
    GumpArtGetSize(kHeadingArt, &w, &h);
    // A press on the heading picture works as the up button does.
    if (px > 231 && px < 231 + w && py > 51 && py < 51 + h) OnChoice(kUp);
}

void CProfessionGump::NextButton(CGump* g)
{
    auto* screen = static_cast<CProfessionGump*>(g);
    if (!screen) return;
    if (!ThreeDistinctSkills(screen->chosen)) {
        // The screen hides and is handed to the message box as its owner.
        screen->visible = 0;
        CGumpManager::OpenWaitingGump("You must have three unique skills chosen!", screen);
        return;
    }
    // Needed even when no slider was touched: choosing a profession by its button sets the sliders
    // without calling ApplyChoices, so its values may reach the record only here.
    screen->ApplyChoices();
    // If the creation screen cannot be shown, this one stays visible.
    if (!ShowCreationScreen()) return;
    screen->visible = 0;
}

void CProfessionGump::BackButton(CGump* g)
{
    CLoginGump* list = frontScreens().characterList;
    // The list is of use only when it holds characters; it is linked again if it had been taken
    // out. Otherwise the account is logged in afresh.
    if (list && list->count > 0) {
        if (!GumpIsLinked(list)) CGumpManager::AddGump(list);
        list->Show();
    } else {
        // The screen goes below, so it is no owner of the log-in's boxes.
        ReLogIn(nullptr);
    }
    // The arrow that called this is a child of the screen: nothing of either is used afterwards.
    delete g;
}
