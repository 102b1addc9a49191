// CSkillGump: the skills window. The skills stand in the player's groups (a header line per group,
// the group's skills under it while it is expanded, in alphabetical order; skills of no group come
// first without a header); groups are made, renamed, deleted, folded and filled by dragging skills
// between them (saved to the skill groups file at each change). Each skill line has its lock
// button and, for a usable skill, a use button; "Show Real" shows the base values. A second window
// (the list for a window of its own) shows values of its own and its lock buttons only show them.
// SkillStateButton is the lock button; DrawVerticalStrip is gfx/gump_background.h's.
#pragma once

#include "gump/core/gump.h"
#include "ingame/simple_button.h"
#include "ingame/skill_tables.h"

#include <cstdint>
#include <vector>

class CButtonGump;
class CInputControlGump;
class CThumbGump;
class CToggleControlGump;

class CSkillGump : public CGump {
public:
    static constexpr const char* kDebugName = "skill gump";
    static constexpr int32_t kOwnArt = 8000;     // the window's own strip, when the data has it
    static constexpr int32_t kFallbackArt = 2080;
    static constexpr int kFallbackWidth = 345;
    static constexpr int kHeight = 300;
    static constexpr int kListLeft = 28, kListTop = 74, kListRight = 255;
    static constexpr int kLineStep = 17;
    static constexpr int kLineBottom = 15;  // a line's last row below its top
    static constexpr int32_t kMinimizeArt = 2093, kResizeArt = 2094, kResizeHoverArt = 2095;
    static constexpr int32_t kUpArt = 2084, kDownArt = 2085, kExpandedArt = 2086, kCollapsedArt = 2087;
    static constexpr int32_t kThumbArt = 2088, kRuleArt = 2091, kTitleArt = 2100, kLeaderArt = 2101;
    static constexpr int32_t kTotalArt = 2102, kUseArt = 2103, kUseHoverArt = 2104, kMinimizedArt = 2105;
    static constexpr int32_t kNewGroupArt = 2106, kShowRealOffArt = 210, kShowRealOnArt = 211;
    static constexpr int kHeaderFont = 6, kSkillFont = 9, kTotalFont = 3;
    static constexpr int kSkillHue = 648, kTotalHue = 101, kShowRealHue = 902;

    CSkillGump(int x, int y);
    ~CSkillGump() override;

    // Own values (the second window's): stored for skill index & 0xFF when it is below 50.
    void SetSkill(int index, uint16_t value, uint16_t baseValue, uint8_t lockState);
    void SetOwnValuesFlag(bool flag);
    // Own values are shown (a window other than the main one with its own list).
    bool ShowsOwnValues() const;
    // Renders the window's picture and rebuilds the line buttons.
    void RedrawList();
    void StartGroupRename(int group);
    // Keeps a non-empty typed name, deletes the field, saves the groups; clears the selection.
    void EndGroupRename();

    // The line model: a header (index = group) or a skill (index = alphabetical position).
    struct Line {
        bool header = false;
        int index = 0;
        bool operator==(const Line& o) const { return header == o.header && index == o.index; }
    };
    std::vector<Line> Lines() const;
    // The line at a point of the window (only where its header or skill text is), or false.
    bool LineAt(int x, int y, Line& out) const;
    // The index in Lines() of the first line shown.
    int FirstLineIndex() const;
    int LineCount() const { return static_cast<int>(Lines().size()); }
    void ScrollLines(int delta);
    void NewGroup();
    void DeleteGroup(int group);
    // The group a skill is listed in right now (the drop group while it is dragged).
    int ShownGroup(int skill) const;
    int ListBottom() const { return bottom; }

    void Draw(const Rect& rect) override;
    // Its picture's largest rectangle without a transparent pixel.
    Rect OpaqueArea() override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnMouseUpdate() override;
    void OnThumbDrag(int position, int range, CGump* thumb) override;
    void OnThumbRelease(int position, int range, CGump* thumb) override;
    void Resize(int width, int height, int source) override;
    void OnKeyPress(uint32_t key) override;
    void OnChildChanged(CGump* child) override;
    void OnEnter() override { EndGroupRename(); }
    void CommitFocus() override;
    bool IsDropTarget() const override { return true; }
    bool IsSkillGump() const override { return true; }

    // Fields, in their order.
    CThumbGump* thumb = nullptr;
    CInputControlGump* renameField = nullptr;
    CToggleControlGump* showRealBox = nullptr;
    int32_t left = kListLeft, top = kListTop, right = kListRight, bottom = 0;
    int32_t atHeader = 1;
    int32_t position = 0;
    int32_t expanded[kMaxSkillGroups] = {};
    int32_t pressedOnHeader = 0, pressedOnSkill = 0, pressedIndex = 0;
    int32_t renaming = 0;
    int32_t renamedGroup = -1;
    int32_t draggedSkill = -1;  // alphabetical position
    int32_t dropGroup = -2;
    int32_t selectedGroup = -1;
    int32_t dragging = 0, buttonHeld = 0;
    uint32_t firstClickTime = 0;
    int32_t clickCount = 0;
    uint8_t showReal = 0;
    uint8_t ownValuesShown = 0;
    uint16_t ownValues[kSkillSlots] = {};
    uint16_t ownBaseValues[kSkillSlots] = {};
    uint8_t ownLocks[kSkillSlots] = {};

private:
    void makeControls();
    void startDrag();
    void onClick(int x, int y);
    void placeThumb();
    void setFirstLine(const Line& line);
    void rebuildLineButtons(const std::vector<std::pair<Line, int>>& shown);
    uint16_t shownValue(int skill) const;
    uint16_t shownBase(int skill) const;
    int32_t stripArt() const;

    std::vector<CGump*> m_lineButtons;
    int m_anchorX = 0, m_anchorY = 0;
};

// The lock button of a skill line: its look is the lock state it reads (2436 raise, 2438 lower,
// 2092 locked); on the player's window a release over it cycles the player's lock of the skill
// (0, 1, 2, 0) and tells the server. On a window of someone else's values it only shows.
class SkillStateButton : public CSimpleButton {
public:
    static constexpr int32_t kRaiseArt = 2436, kLowerArt = 2438, kLockedArt = 2092;
    SkillStateButton(int skill, const uint8_t* locks, bool readOnly);
    void Draw(const Rect& rect) override;
    void OnLButtonUp(int x, int y) override;
    bool IsClosedByCloseGumps() const override { return false; }
    bool IsSkillStateButton() const override { return true; }
    static int32_t ArtOf(uint8_t lock);

    int32_t skill = 0;

private:
    void takeArts();
    const uint8_t* m_locks;
    bool m_readOnly;
};

// The use button's callback: asks the server to use the skill (its button value) and remembers it
// as the last skill used.
void UseSkillButton(CGump* window);

// The window the skill messages update (null when none is open).
CSkillGump* mainSkillGump();
void setMainSkillGump(CSkillGump* gump);
