// The character selection screen (CLoginGump: five rows, New, Delete, the play and back arrows),
// the character password prompt (CPlayCharGump) and the delete confirmation (CDeleteCharGump), with
// their button callbacks.
#pragma once

#include "gump/core/gump.h"

#include <string>

class CButtonGump;
class CInputControlGump;
class CLoginInputGump;

class CLoginGump : public CGump {
public:
    static constexpr const char* kDebugName = "Login gump";
    static constexpr int kRows = 5;
    static constexpr int32_t kArt = 1100;
    static constexpr int32_t kNamedTooltip = 100022;
    static constexpr int32_t kEmptyTooltip = 100023;

    CLoginGump();
    ~CLoginGump() override;

    // An empty name is ignored; otherwise the next free row shows it with its server slot.
    static void AddCharacter(CLoginGump* list, const char* name, const char* password, int slot);
    // The row of the slot goes; the later rows move up.
    static void RemoveCharacter(CLoginGump* list, int slot);

    void Draw(const Rect& rect) override { DrawFrameZero(rect); }
    bool IsPointInside(int x, int y) override;
    void OnLButtonUp(int, int) override { ReleaseCaptureHandler(); }
    void OnRButtonUp(int, int) override { ReleaseCaptureHandler(); }
    void HandleMouseMove(int x, int y) override;
    // Enter and Escape while the list holds the keyboard focus.
    void OnKeyPress(uint32_t key) override;
    void OnEnter() override;
    void OnEscape() override;
    void OnChildFocus(CGump* child) override;
    void OnChildActivate(CGump* child) override;
    bool IsGameAreaRelative() const override { return true; }
    bool IsClosedByCloseGumps() const override { return false; }

    // The selected row's name ("" for an empty row) and server slot (-1).
    std::string selectedName() const;
    int selectedSlot() const;
    // Shows the list again and gives it the keyboard focus.
    void Show();

    int32_t count = 0;
    int32_t selected = 0;
    int32_t slots[kRows] = {-1, -1, -1, -1, -1};
    CLoginInputGump* rows[kRows] = {};
    CButtonGump* playArrow = nullptr;
    CButtonGump* backArrow = nullptr;

private:
    void select(int row);
};

// The two boxes over the character list: dragged by their picture, closed with the right button or
// Escape; when they go the list is shown again.
class CCharPromptGump : public CGump {
public:
    ~CCharPromptGump() override;

    void Draw(const Rect& rect) override { DrawFrameZero(rect); }
    void OnLButtonDown(int x, int y) override { DragGumpOnLButtonDown(x, y, dragging); }
    void OnLButtonUp(int, int) override { DragGumpOnLButtonUp(dragging); }
    void OnRButtonUp(int, int) override { CloseOnRButtonUp(); }
    void OnMouseDrag(int x, int y) override { DragGumpOnMouseDrag(x, y, dragging); }
    void OnEscape() override { CloseOnRButtonUp(); }
    bool IsClosedByCloseGumps() const override { return false; }

    bool dragging = false;
};

class CPlayCharGump : public CCharPromptGump {
public:
    static constexpr const char* kDebugName = "PlayChar gump";
    static constexpr int32_t kArt = 1140;

    explicit CPlayCharGump(const char* name);
    ~CPlayCharGump() override;

    static void OkButton(CGump* box);

    bool IsPointInside(int x, int y) override;
    void OnEnter() override { OkButton(this); }

    CInputControlGump* password = nullptr;
};

class CDeleteCharGump : public CCharPromptGump {
public:
    static constexpr const char* kDebugName = "DeleteChar gump";
    static constexpr int32_t kArt = 2600;

    explicit CDeleteCharGump(const char* name);
    ~CDeleteCharGump() override;

    bool IsPointInside(int, int) override { return true; }
    // Enter and Escape while the box holds the keyboard focus.
    void OnKeyPress(uint32_t key) override;
    void OnEnter() override;
};

// The list's buttons and keys (each gets the list).
void CharSelectPlayButton(CGump* list);
void CharSelectNewButton(CGump* list);
void CharSelectDeleteButton(CGump* list);
void CharSelectReturnToMainMenu(CGump* list);
void DeleteCharConfirmButton(CGump* box);

// A new character list made current (the one before goes), not yet linked.
CLoginGump* NewCharacterList();
