// CMapGump, the game view: the gump that stands for the game area and turns the mouse over the world
// into walking, single and double clicks, picking up, targeting, following, pathfinding and
// dragging a health bar off a mobile, and that remembers the mobile and the object under the mouse
// for the highlight; and GameAreaEdgeGump, the four border strips whose drag moves the game area
// inside the window.
#pragma once

#include "gump/core/click_tracker.h"
#include "gump/core/gump.h"

#include <cstdint>
#include <functional>

class CDrawItem;
class CMobile;
struct TargetPick;

// What the game view asks of parts not built here. Each empty entry does what its comment says.
struct GameViewLinks {
    // The health-bar form of a mobile's status gump, made (not linked) with its picture buffer.
    // Empty: none is made, so dragging a mobile drags nothing.
    std::function<CGump*(CMobile& mobile)> createStatusGump;
    // The status gump follows the mouse from its middle as a drag off the mobile (its button counts
    // as held until the release docks or drops it). Empty: it only takes the mouse capture.
    std::function<void(CGump* status)> beginStatusDrag;
};
GameViewLinks& gameViewLinks();

class CMapGump : public CGump {
public:
    static constexpr const char* kDebugName = "map gump";
    static constexpr uint16_t kInnocentHue = 89;

    // Links itself on top of the gump list and makes the edge strips when window resizing is on.
    CMapGump();
    ~CMapGump() override;

    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonDown(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;
    void OnMouseDrag(int x, int y) override;
    void OnMouseUpdate() override;
    bool IsDropTarget() const override { return true; }
    bool IsGameAreaRelative() const override { return true; }
    bool IsMapGump() const override { return true; }

    // The double-click action on an object (also an overhead text's and a health bar's).
    static void ActivateObject(CObj* object);
    // The two questions before a criminal act; each box deletes itself after the answer.
    static void ConfirmCriminalTarget(uint32_t serial);
    static void ConfirmAttack(uint32_t serial);
    // The right double-click: a path to the tile or object drawn at the view point.
    static void PathfindToClick(int x, int y);

    // The highlighted mobile and object (null: none). The object-gone observer clears them when
    // their objects go, so they never name freed memory.
    static CMobile* highlightedMobile();
    static CObj* highlightedObject();
    static void ForgetObject(const CObj& object);
    static void ClearHighlightedObject();

    // The click state of each button (0 idle, 1 waiting for a second press, 2 double click).
    int leftClickState() const { return m_left.clicks(); }
    int rightClickState() const { return m_right.clicks(); }
    uint32_t leftPressedSerial() const { return m_leftPressedSerial; }
    bool dragBegun() const { return m_dragBegun; }

private:
    void SingleClick(int x, int y);
    void BeginDrag(int x, int y);

    uint32_t m_leftPressedSerial = 0;
    bool m_dragBegun = false;
    bool m_walkRequest = false;
    ClickTracker m_left;
    ClickTracker m_right;
    int m_lastMouseX = 0;
    int m_lastMouseY = 0;
};

class GameAreaEdgeGump : public CGump {
public:
    static constexpr const char* kDebugName = "GameAreaEdgeGump";
    static constexpr int32_t kHorizontalArt = 2700;
    static constexpr int32_t kVerticalArt = 2701;
    enum Side { Top = 0, Bottom = 1, Left = 2, Right = 3 };

    explicit GameAreaEdgeGump(int which);
    ~GameAreaEdgeGump() override;

    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int, int) override { DragGumpOnLButtonUp(m_dragging); }
    void OnMouseDrag(int x, int y) override;
    bool IsGameAreaRelative() const override { return true; }
    bool IsGameAreaEdgeGump() const override { return true; }

    // Makes the four strips (the ones that exist are kept); deletes, redraws, remakes and redraws.
    static void CreateAll();
    static void RecreateAll();
    static void DeleteAll();
    static GameAreaEdgeGump* strip(int which);

private:
    int m_which;
    bool m_dragging = false;
    int m_grabX = 0;
    int m_grabY = 0;
};

// The target pick of a draw item: land, a static, the player or another server object.
bool TargetPickFor(const CDrawItem* item, TargetPick& pick);

// Fills the seams the game view joins through: the gump framework's createGameView, the
// highlights the drawing reads, the picker of drops, the walk radius and the object-gone observer.
void InstallGameView();
