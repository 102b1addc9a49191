// CGump: the base class of every window and control: links to parent, children and siblings,
// position and size, frames of 16-bit pictures, page and visibility, and the virtual operations that
// the gump manager, the drawing pass and the mouse call, in the order every gump class relies on.
#pragma once

#include "base/memory.h"
#include "base/rect.h"
#include "gfx/pixels.h"

#include <cstdint>

class CObj;

// One entry of a gump's frame table: a word of the class's own and a picture (null: an empty frame).
struct GumpFrame {
    int32_t value = 0;
    GumpBitmap* picture = nullptr;
};

// `tooltip` holds this when the art id serves as the tooltip number.
constexpr int32_t kTooltipFromArt = -123;
// Keys that are not characters reach OnKeyPress as this plus the virtual-key code.
constexpr uint32_t kExtendedKeyCode = 0xE000;

class CGump : public ValidatedObject {
public:
    // Every link, size, position and frame field 0; artId -1; page 0; visible; tooltip from the art.
    CGump();
    // The same, plus the position, owner, size, pitch (width rounded up to a multiple of 8), the
    // normal and minimised positions, and a cleared table of frameCount frames without pictures.
    // artId is 0 when the owner is the player's own mobile. The parent is not stored: the caller
    // links the gump with CGumpManager::AddGump.
    CGump(int x, int y, CGump* parent, CObj* owner, int frameCount, int width, int height);
    CGump(const CGump&) = delete;
    CGump& operator=(const CGump&) = delete;

    // The operations, in their table order. Points are in the gump's own coordinates unless said.
    // 1. Frees the minimised slot, advances walking cursors, drops every reference to the gump,
    //    deletes the children, unlinks the gump and frees its frames.
    virtual ~CGump();
    // 2. The deepest gump under the point (see gump.cpp), or null.
    virtual CGump* GetGumpAt(int x, int y, CGump* skip);
    // 3. Saves the back buffer under the gump's part of `rect` (screen coordinates).
    virtual void SaveUnder(const Rect& rect);
    // 4. Draws the gump and its children into the back buffer, clipped to `rect` (screen).
    virtual void Draw(const Rect& rect);
    // 5. The point hits the gump: its gump art's pixel, or its frame's, is not transparent.
    virtual bool IsPointInside(int x, int y);
    virtual void OnLButtonDown(int, int) {}  // 6
    virtual void OnLButtonUp(int, int) {}    // 7
    virtual void OnRButtonDown(int, int) {}  // 8
    virtual void OnRButtonUp(int, int) {}    // 9
    // 10. The mouse is over the gump: the pointer cursor.
    virtual void HandleMouseMove(int x, int y);
    // 11. The mouse has left the gump: cursor type 0.
    virtual void HandleMouseMoveAway();
    virtual void OnMouseDrag(int, int) {}                     // 12: moved while this gump holds the capture
    virtual void OnMouseUpdate() {}                           // 13: every update while the mouse rests here
    virtual void OnThumbDrag(int, int, CGump*) {}             // 14: position, range, thumb
    virtual void OnThumbRelease(int, int, CGump*) {}          // 15
    virtual void Resize(int, int, int) {}                     // 16: width, height, source
    virtual void QueryPoint(int, int) {}                      // 17
    virtual void OnKeyPress(uint32_t) {}                      // 18 (19 is a reserved slot, never called)
    virtual void OnChildChanged(CGump*) {}                    // 20
    virtual void OnTab() {}                                   // 21
    virtual void OnEnter() {}                                 // 22
    virtual void OnEscape() {}                                // 23
    virtual void OnChildFocus(CGump*) {}                      // 24
    virtual void OnChildActivate(CGump*) {}                   // 25
    virtual void Update() {}                                  // 26: once per frame (top-level gumps)
    virtual void OnChoiceListClosed() {}                      // 27
    virtual void OnChildListRequest(CGump*) {}                // 28
    // 29. The tooltip number for the screen point, -1 for none: `tooltip`, or artId when it is -123.
    virtual int32_t GetTooltipNumber(int x, int y);
    virtual void HandleButtonPress(int32_t) {}  // 30: a child button passed this value

    // 31-92: one query per gump class, used in place of run-time type information. A class answers
    // true for its own and inherits its base class's answers. (41, 47, 49, 63, 64, 71, 77 and 79 are
    // reserved slots of no class.)
    virtual bool IsDropTarget() const { return false; }
    virtual bool IsGameAreaRelative() const { return false; }
    virtual bool IsGenericGump() const { return false; }
    virtual bool IsMapGump() const { return false; }
    virtual bool IsGameAreaEdgeGump() const { return false; }
    virtual bool IsInputGump() const { return false; }
    virtual bool IsPaperdollGump() const { return false; }
    virtual bool HasColorKey() const { return true; }
    virtual bool IsClosedByCloseGumps() const { return true; }
    virtual bool IsBarkGump() const { return false; }
    virtual bool IsDragGump() const { return false; }
    virtual bool IsChatGump() const { return false; }
    virtual bool IsGMChatGump() const { return false; }
    virtual bool IsGMChatPart() const { return false; }
    virtual bool IsHTMLGump() const { return false; }
    virtual bool IsMessengerView() const { return false; }
    virtual bool IsChatFamily() const { return false; }
    virtual bool IsContainerGump() const { return false; }
    virtual bool IsTextGump() const { return false; }
    virtual bool IsThumbGump() const { return false; }
    virtual bool IsStackGump() const { return false; }
    virtual bool IsShopGump() const { return false; }
    virtual bool IsBillGump() const { return false; }
    virtual bool IsButtonGump() const { return false; }
    virtual bool IsStatusGump() const { return false; }
    virtual bool IsTargetGump() const { return false; }
    virtual bool IsSkillGump() const { return false; }
    virtual bool IsCourseGump() const { return false; }
    virtual bool IsCharCreationGump() const { return false; }
    virtual bool IsOptionsGump() const { return false; }
    virtual bool IsToggleControlGump() const { return false; }
    virtual bool IsInputControlGump() const { return false; }
    virtual bool IsUnicodeInputControlGump() const { return false; }
    virtual bool IsBookGump() const { return false; }
    virtual bool IsSpellbookGump() const { return false; }
    virtual bool IsMacroCmdGump() const { return false; }
    virtual bool IsBBGump() const { return false; }
    virtual bool IsBBLineGump() const { return false; }
    virtual bool IsBBMsgGump() const { return false; }
    virtual bool IsFightingGump() const { return false; }
    virtual bool IsEffectGump() const { return false; }
    virtual bool IsSignGump() const { return false; }
    virtual bool IsHueGump() const { return false; }
    virtual bool IsEditListGump() const { return false; }
    virtual bool IsUnicodeEditListGump() const { return false; }
    virtual bool IsSpellIconGump() const { return false; }
    virtual bool IsWaitingGump() const { return false; }
    virtual bool IsRadarGump() const { return false; }
    virtual bool IsTradeGump() const { return false; }
    virtual bool IsToolTipGump() const { return false; }
    virtual bool IsProfileGump() const { return false; }
    virtual bool IsPointerGump() const { return false; }
    virtual bool IsSkillStateButton() const { return false; }
    virtual bool IsAcctLoginGump() const { return false; }

    // After the table: what the gump does when it loses the keyboard focus (the manager's focus
    // release calls it unless the client is quitting). Text fields, edit lists, the generic gump,
    // the chat family, books, the bulletin board message, the amount picker, the profile and the
    // skills window commit or redraw here; the base does nothing.
    virtual void CommitFocus() {}

    // The part of the gump, in its own coordinates, whose every pixel its drawing writes whatever lies
    // beneath (its picture holds no transparent pixel there and it draws no blend over what was
    // there): the drawing pass draws nothing of a lower window that this part hides. Empty by
    // default: a class claims it only where it knows how it draws.
    virtual Rect OpaqueArea() { return Rect{}; }

    // Adds the gump's screen position to a point (a null gump leaves it unchanged).
    void GumpToScreenCoords(int& px, int& py) const;
    void ScreenToGumpCoords(int& px, int& py) const;
    // Moves the gump by a delta; with clamp, at least min(50, size) pixels stay on screen on each
    // axis. Overhead texts attached to it follow.
    void MoveBy(int dx, int dy, bool clamp);
    // Raises the gump to the top of its siblings (releasing a focus held outside it unless keepFocus);
    // its overhead texts stay above it.
    void BringToFront(bool keepFocus);
    void Minimize();
    void Restore();

    // The intersection of two rectangles known to overlap: each edge of a that lies inside b's span
    // stays, else b's edge is taken.
    static void IntersectRects(const Rect& a, const Rect& b, Rect& out);
    // Copies count rows of width pixels with the colour-keyed span copy (0 pixels are skipped).
    static void BlitRows(int count, int width, uint16_t* dst, const uint16_t* src, int dstStep, int srcStep);

    // The picture of frame `index`, or null (no table, out of range, or no picture).
    GumpBitmap* framePicture(int index) const;
    // The gump's rectangle in screen coordinates (its width and height).
    Rect screenRect() const;

    // Fields, in their order (see the class comment of each user for its meaning).
    const char* debugName = "normal gump";
    int32_t currentFrame = 0;
    int32_t frameCount = 0;
    int32_t pitch = 0;  // row length of the frame pictures the base Draw copies
    int32_t width = 0;
    int32_t height = 0;
    int32_t minimizedWidth = 0;
    int32_t minimizedHeight = 0;
    int32_t x = 0;  // relative to the parent (top-level: the screen, or the game view)
    int32_t y = 0;
    CObj* owner = nullptr;
    GumpFrame* frames = nullptr;
    CGump* next = nullptr;  // the sibling below (drawn before this one)
    CGump* prev = nullptr;  // the sibling above
    CGump* firstChild = nullptr;  // topmost child
    CGump* parent = nullptr;
    CGump* lastChild = nullptr;   // bottom-most child
    int32_t artId = -1;  // gump art for hit tests; -1: the current frame
    uint8_t page = 0;    // 0: on every page of the parent; else drawn and hit only on that page of it (and
                         // a gump with pages shows the children of its current page, this value)
    uint16_t* background = nullptr;  // resizable classes allocate and free it
    int32_t savedUnder = 0;
    int32_t minimized = 0;
    int32_t visible = 1;
    int32_t dragAnchorX = 0;
    int32_t dragAnchorY = 0;
    int32_t normalX = 0;
    int32_t normalY = 0;
    int32_t minimizedX = 0;
    int32_t minimizedY = 0;
    int32_t slotX = 0;  // the minimised-grid slot held (0, 0: none)
    int32_t slotY = 0;
    int32_t tooltip = kTooltipFromArt;
    // The button value: a child button that passes its value puts it here before its callback runs
    // (ForwardButtonValue hands it to HandleButtonPress).
    int32_t buttonValue = 0;
    // Counts the steps of the window's auto-repeat actions; its auto-repeat buttons set it to 0 when
    // pressed and released (AutoRepeatStep reads and raises it).
    int32_t repeatCounter = 0;

protected:
    // The largest rectangle of `picture` (in its coordinates) that holds no transparent pixel: worked
    // out once for a picture and kept until the picture changes (PictureChanged), not at every frame.
    Rect OpaquePictureRect(const GumpBitmap* picture);
    // The class changed the pixels of one of its frame pictures (or made a new one).
    void PictureChanged() { m_opaqueOf = nullptr; }

    // Shared operation bodies that classes put into their operations.
    void BringToFrontHandler() { BringToFront(false); }
    void ReleaseCaptureHandler();
    // A drag by the gump's picture: `dragging` is the class's own flag.
    void DragGumpOnLButtonDown(int px, int py, bool& dragging);
    void DragGumpOnLButtonUp(bool& dragging);
    void DragGumpOnMouseDrag(int px, int py, bool dragging);
    // The same body under the name the in-game windows use for it.
    void DragGumpOnMouseMove(int px, int py, bool dragging) { DragGumpOnMouseDrag(px, py, dragging); }
    // Releases the capture and deletes the gump: nothing of it may be used afterwards.
    void CloseOnRButtonUp();
    void DeleteSelfHandler() { delete this; }
    // Frame 0's picture at the gump's screen position, colour-keyed and clipped to rect, then the
    // children with the same rect (Clipped: with rect cut to the picture).
    void DrawFrameZero(const Rect& rect);
    void DrawFrameZeroClipped(const Rect& rect);
    // Frame 0's picture alone, without the children.
    void DrawFrameZeroAlone(const Rect& rect);
    // Draws the children bottom-up with the rectangle: those of page 0 and of the gump's own page.
    void DrawChildren(const Rect& rect);

private:
    void drawFrameZero(const Rect& rect, bool clipChildren, bool withChildren = true);

    // OpaquePictureRect's answer and the picture (and its size) it was worked out for.
    const GumpBitmap* m_opaqueOf = nullptr;
    int m_opaqueWidth = 0;
    int m_opaqueHeight = 0;
    Rect m_opaqueRect{};
};
