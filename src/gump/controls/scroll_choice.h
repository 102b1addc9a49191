// The choice lists that stay open while the player looks through them: CScrollChoiceGump (a framed
// list of up to 100 entries with a scroll bar, hover highlighting and marker icons; in its shard-list
// form with three "Sort by:" buttons) and CPanelChoiceGump (the same entries without frame or
// scroll bar, the character creation screen's colour and style panels); and ChoiceEntries, the
// entries both hold.
#pragma once

#include "base/rect.h"
#include "gump/core/click_tracker.h"
#include "gump/core/gump.h"

#include <cstdint>

class CInputControlGump;

// The entries of a choice list: ids, hues (0: hue 902), 8-bit and UTF-16 texts, three marked ids
// (an entry whose id equals marked[k] gets marker art 2360 + k), and the caption.
struct ChoiceEntries {
    static constexpr int kMaxEntries = 100;
    static constexpr int kTextUnits = 80;  // 79 characters and the terminating 0
    static constexpr int kMarkerArt = 2360;
    static constexpr int kDefaultHue = 902;
    static constexpr int kHoverHue = 53;

    int32_t marked[3] = {-1, -1, -1};
    int32_t ids[kMaxEntries] = {};
    uint16_t hues[kMaxEntries] = {};
    char texts[kMaxEntries][kTextUnits] = {};
    char16_t unicodeTexts[kMaxEntries][kTextUnits] = {};
    char caption[kTextUnits] = {};

    // Stores entry `index` (0-99; others are ignored), its text cut to 79 characters.
    void Set(int index, int32_t id, const char* text, uint16_t hue);
    // The entry's UTF-16 text, cut to 79 units.
    void SetUnicodeText(int index, const char16_t* text);
    void SetCaption(const char* text);
    // Empties every text of both kinds.
    void ClearTexts();
    // The hue entry `index` is drawn in: its own, or 902 for 0.
    int hueOf(int index) const { return hues[index] ? hues[index] : kDefaultHue; }
};

// What the scroll list and the panel share: the entries, the owner and the target field, the
// press that chooses on the next update, thumb scrolling, and the clean-up when the list goes.
class ChoiceListGump : public CGump {
public:
    // Clears the modal gump when it is this list, frees the picture, and tells the owner that the
    // list closed when there are an owner and a target field.
    ~ChoiceListGump() override;

    // Stores the entry at index count (at most 100; texts cut to 79 characters).
    void AddItem(int32_t id, const char* text, uint16_t hue);
    // Empties all 100 texts; the caller resets count.
    void ClearItems();
    virtual void Redraw() = 0;
    // Chooses the entry at a point of the picture (the class's last operation).
    virtual void ChooseAt(int x, int y) = 0;

    // The hit test is the picture's rectangle.
    bool IsPointInside(int x, int y) override;
    // A release before any update served the press (a quick tap, press and release in one pass)
    // chooses at the press point, as the update would have.
    void OnLButtonUp(int x, int y) override;
    // The double-click timer; while the button is held, the second update chooses at the press point.
    void OnMouseUpdate() override;
    void OnThumbDrag(int position, int range, CGump* thumb) override;
    bool IsGameAreaRelative() const override { return true; }

    int32_t hoveredEntry = -1;
    ClickTracker clicks;
    int32_t firstShown = 0;
    int32_t count = 0;
    int32_t tickCounter = 0;
    bool pressServed = true;  // an update chose for the last press (or there was none)
    ChoiceEntries entries;
    CGump* ownerGump = nullptr;
    CInputControlGump* targetField = nullptr;
    int32_t cancelled = 1;  // until an entry is chosen
    uint8_t unicodeShown = 0;

protected:
    ChoiceListGump() = default;
    // A list of width x height at (x, y) of the game view with a cleared picture of its own.
    ChoiceListGump(int x, int y, int width, int height, CGump* owner, CInputControlGump* targetField, bool unicodeTexts);
    // The press: its point kept, the list raised, the click counted; the next update chooses.
    void pressed(int x, int y);
    // The chosen entry into the target field (when it is still there), the field redrawn.
    bool fillTarget(int index);
    // The clean-up of the destructor, for a deriving destructor that must do it before its own.
    void closeList();

private:
    bool m_closed = false;
};

class CScrollChoiceGump : public ChoiceListGump {
public:
    // The frame of arts art .. art + 8 over width x height at (x, y) of the game view, the scroll
    // bar (thumb and two auto-repeat arrows), in the shard-list form the sort row; then Redraw.
    CScrollChoiceGump(CGump* owner, int32_t art, int x, int y, int width, int height, CInputControlGump* targetField,
                      bool shardList, bool unicodeTexts);
    // Only the base initialisation: a deriving list builds the rest itself.
    CScrollChoiceGump();
    // After the list's clean-up, the shard-list form returns to the main menu when cancelled, else
    // shows "Connecting... ".
    ~CScrollChoiceGump() override;

    void Redraw() override;
    void OnLButtonDown(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;
    // Into the target field, or, without one, as the chosen shard.
    void ChooseAt(int x, int y) override;

    // The arrows' callbacks: first shown one up or down, redraw, thumb placed.
    static void ScrollUpButton(CGump* list);
    static void ScrollDownButton(CGump* list);
    // The sort buttons' callbacks (the shard screen's sorts, through controlLinks()).
    static void SortByTimeZoneButton(CGump* list);
    static void SortByFullnessButton(CGump* list);
    static void SortByPingButton(CGump* list);

    Rect textRect;  // picture coordinates
    CGump* thumb = nullptr;
    int32_t trackX = 0;
    int32_t trackTop = 0;
    int32_t trackBottom = 0;
    int32_t font = 5;
    uint8_t shardList = 0;
    uint8_t rightButtonCloses = 0;
    int32_t frameArt = 0;

protected:
    // The entry under a point of the text rectangle, or -1.
    int entryAt(int x, int y) const;
};

class CPanelChoiceGump : public ChoiceListGump {
public:
    CPanelChoiceGump(int x, int y, int width, int height, CGump* owner, CInputControlGump* targetField, int32_t art,
                     bool unicodeTexts);

    // Paints the caption and the rows over the picture as it is (it is cleared only when made).
    void Redraw() override;
    void OnLButtonDown(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;
    bool IsClosedByCloseGumps() const override { return false; }
    // Into the target field, then the owner told; the panel stays.
    void ChooseAt(int x, int y) override;

    static constexpr int kFont = 9;
    static constexpr int kPanelHue = 33;

    int32_t panelHovered = 0;

private:
    int entryAt(int x, int y) const;
};
