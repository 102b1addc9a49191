// The first screen of character creation, CProfessionGump: the profession tree of "prof.txt" as
// buttons (categories open their children, a leaf fills the statistics and skills), or the free
// choice, where the player sets the three statistics and picks three skills from a list; the two
// slider groups keep their sums (65 for the statistics, 100 for the skills). Next copies the choice
// into the new character and shows the creation screen; back returns to the character list.
#pragma once

#include "frontend/professions.h"
#include "gump/controls/scroll_choice.h"
#include "gump/core/gump.h"
#include "gump/text/input_control.h"
#include "ingame/simple_button.h"

#include <string>
#include <vector>

class HTMLBox;
class CProfessionGump;
class CSliderGump;

// Three sliders whose values keep the sum `target`; a move reports `code` to the owner's callback.
struct SliderGroup {
    int32_t target = 0;
    int32_t floor = 0;
    int32_t code = 0;
    const CallbackFunctor* owner = nullptr;
    int32_t previous = -1;
    CProfessionGump* screen = nullptr;
    std::vector<CSliderGump*> sliders;

    // The moved slider rebalances the others; the owner hears the group's code.
    void OnSliderChanged(int index);
    void Rebalance(CSliderGump* moved);
};

class CSliderThumbGump : public CGump {
public:
    static constexpr int32_t kArt = 216;
    explicit CSliderThumbGump(CSliderGump* slider);
    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;

    CSliderGump* slider = nullptr;
    uint8_t dragging = 0;
};

class CSliderGump : public CGump {
public:
    static constexpr const char* kDebugName = "slidergump";
    static constexpr int32_t kLeftArt = 213, kMiddleArt = 214, kRightArt = 215;
    static constexpr int kTrack = 96;  // thumb positions 0 .. 96 span the range

    CSliderGump(int x, int y, int index, SliderGroup* group, int32_t minimum, int32_t maximum, int32_t value);
    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int, int) override { ReleaseCaptureHandler(); }
    void OnLButtonUp(int, int) override { ReleaseCaptureHandler(); }

    // The thumb at x: the value it stands for, then the group rebalances.
    void OnThumbMoved(int x);
    // The value (clamped to the range) and the thumb placed for it.
    void SetValue(int32_t v);
    void PlaceThumb();

    CallbackFunctor callback;
    CSliderThumbGump* thumb = nullptr;
    int32_t index = 0;
    SliderGroup* group = nullptr;
    int32_t minimum = 0, maximum = 100, value = 0;
};

// A read-only field that shows "Click here" or the chosen skill; a click reports its code.
class CSkillSelectGump : public CLoginInputGump {
public:
    CSkillSelectGump(int x, int y, CGump* parent, const CallbackFunctor* callback, int32_t code);
    ~CSkillSelectGump() override;
    void OnLButtonUp(int x, int y) override;

    const CallbackFunctor* callback = nullptr;
    int32_t code = 0;
};

// The skills a free choice can pick, in alphabetical order; a chosen row hides the list and
// reports code 10.
class CSkillListGump : public CScrollChoiceGump {
public:
    static constexpr int32_t kArt = 3000;
    static constexpr int kWidth = 224, kHeight = 214, kFont = 9;
    CSkillListGump(CGump* owner, int x, int y, const CallbackFunctor* callback);
    ~CSkillListGump() override;
    void Draw(const Rect& rect) override;
    void ChooseAt(int x, int y) override;
    void OnRButtonUp(int, int) override {}

    // The skill number of each row.
    std::vector<int32_t> skills;
    int32_t chosenRow = -1;
    const CallbackFunctor* callback = nullptr;
};

class CProfessionButton : public CGump {
public:
    static constexpr const char* kDebugName = "profession button";
    static constexpr int32_t kFrameArt = 1417, kFreeChoiceArt = 5504;
    // `record`: an index into the screen's records, -1 for the free choice.
    CProfessionButton(CProfessionGump* screen, int record, int x, int y);
    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;

    CProfessionGump* screen = nullptr;
    int record = -1;
    uint8_t pressed = 0;
};

class CProfessionGump : public CGump {
public:
    static constexpr const char* kDebugName = "profession gump";
    static constexpr const char* kFileName = "prof.txt";
    static constexpr int32_t kHeadingArt = 5545;
    enum Code { kUp = 0, kSlot1 = 7, kSlot2 = 8, kSlot3 = 9, kSkillChosen = 10, kStats = 11, kSkills = 12 };

    CProfessionGump();
    ~CProfessionGump() override;

    // Reads "prof.txt" through the search paths into the records (none, with an error line, when
    // it cannot be opened).
    void ReadProfessions();
    // The buttons of a level: -1 the top level, a category its children, a leaf its numbers.
    void ShowProfessions(int record);
    void ShowDescription();
    // The "professn" text of a number: -1 the overview, else the title, a line break and the
    // description of that number.
    static std::u16string GetDescription(int number);
    void Redraw();
    void OnProfessionButton(CProfessionButton* button);
    void OnChoice(int32_t code);
    // The statistics and skills into the new character.
    void ApplyChoices();

    static void NextButton(CGump* screen);
    static void BackButton(CGump* screen);

    void Draw(const Rect& rect) override { DrawFrameZero(rect); }
    bool IsPointInside(int, int) override { return true; }
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int, int) override { ReleaseCaptureHandler(); }
    bool HasColorKey() const override { return true; }
    bool IsClosedByCloseGumps() const override { return false; }

    CallbackFunctor callback;
    HTMLBox* description = nullptr;
    CSkillListGump* skillList = nullptr;
    CSimpleButton* upButton = nullptr;
    CSkillSelectGump* slots[3] = {};
    SliderGroup statGroup;
    CSliderGump* stats[3] = {};
    SliderGroup skillGroup;
    CSliderGump* skillSliders[3] = {};
    int32_t chosen[3] = {};
    int32_t listSlot = 0;
    int current = -1;
    int previous = -1;
    std::vector<ProfessionRecord> records;
    std::vector<CProfessionButton*> buttons;
    uint8_t showStats = 0;

private:
    void deleteButtons();
    void showSliders(bool shown, bool withSlots);
};

// False for the skills a new character may not start with.
bool IsStartingSkillAllowed(int skill);
