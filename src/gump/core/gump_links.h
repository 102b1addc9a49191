// GumpLinks: what the gump framework asks of the managers and gump families that higher folders
// (or later parts of this folder) build: the mouse manager, minimising, the waiting box and the
// death menu, buttons, overhead texts, the speech line, the world view, effects, world objects, the
// in-game windows and the front end. Each entry is set by the module that provides it when it
// joins the client; an empty entry does what the comment beside it says.
#pragma once

#include <cstdint>
#include <functional>

class CGump;
class CObj;

// The waiting box that CGumpManager::OpenWaitingGump asks for (8-bit or UTF-16 text).
struct WaitingBoxRequest {
    const char* text = nullptr;
    const char16_t* unicodeText = nullptr;  // set instead of text when the box shows UTF-16
    CGump* hiddenGump = nullptr;            // shown again when the box is dismissed
    bool large = false;
    bool cancelReturnsToMenu = false;
};

struct GumpLinks {
    using Call = std::function<void()>;
    using GumpCall = std::function<void(CGump*)>;
    using GumpTest = std::function<bool(const CGump*)>;
    using ObjectTest = std::function<bool(const CObj*)>;

    // Mouse manager.
    std::function<void(int& x, int& y)> mousePosition;  // MouseManager::GetMousePos; empty: the window hook's, else the platform's
    std::function<void(int& width, int& height)> cursorSize;  // the current cursor picture's size; empty: 0 x 0
    GumpCall setCapture;        // MouseManager::SetCapture (null releases it); empty: nothing
    GumpCall releaseCaptureIf;  // MouseManager::ReleaseCaptureIf: releases the capture when this gump holds it
    // What the mouse manager asks of the world (points in the game view's coordinates). Empty: no
    // object or tile is under the mouse, no serial, no walking state to clear.
    std::function<CObj*(int viewX, int viewY)> helpObjectAt;  // the server item or mobile drawn there
    std::function<uint32_t(const CObj* object)> objectSerial;
    std::function<bool(int viewX, int viewY, int& mapX, int& mapY)> tileAt;  // the land tile drawn there
    Call resetWalkState;  // the walking state kept beside the mouse's (step counters, offsets, the wait)

    // Minimising and the minimised grid.
    GumpCall minimize;           // CGump::Minimize; empty: nothing
    GumpCall restore;            // CGump::Restore; empty: nothing
    GumpCall freeMinimizedSlot;  // frees the grid slot the gump holds; empty: the slot is only forgotten

    // Simple gumps: the waiting box and the death menu. Empty: no box is made (null).
    std::function<CGump*(const WaitingBoxRequest&)> createWaitingGump;  // a CWaitingGump; the caller adds it to the gump list
    std::function<void(CGump* box, CGump* dying)> forgetHiddenGump;  // clears the box's hiddenGump if it is `dying`
    std::function<CGump*()> createDeathMenu;  // a CDeathMenuGump; the caller adds it to the gump list
    // The front end: a waiting box is dismissed or dies, so the log-in flow forgets it when it is its
    // current box; and the log-out of a box built to return to the main menu. Empty: nothing, and
    // such a box is only deleted.
    GumpCall forgetWaitingBox;
    Call returnToMainMenu;
    // Text input controls: their Redraw (a waiting box that gives the focus back calls it). Empty:
    // nothing.
    GumpCall redrawInputControl;

    // Buttons: the button state (0 for the normal look, 1 for the minimised one). Empty: 0.
    std::function<int(const CGump* button)> buttonState;

    // Overhead texts. Empty: barks never expire, own no gump and head no chain.
    std::function<bool(const CGump* bark, uint32_t now)> barkExpired;  // its age exceeds its lifetime
    std::function<CGump*(const CGump* bark)> barkOwnerGump;            // the gump it is attached to, or null
    GumpTest barkHeadsChain;     // it is stacked on no other bark
    GumpCall barkFollowOwner;    // CBarkGump::FollowOwner for every bark of the chain it heads
    GumpCall barkTrimStack;      // CBarkGump::TrimStack of the chain it heads
    // A system bark without owner (hue, font), linked at the top; null when none can be made.
    std::function<CGump*(const char* text, int hue, int font)> createSystemBark;

    // Speech input line: CInputWindow::Redraw of its prompt. Empty: nothing.
    Call redrawInputWindow;

    // World view. Empty: the game view sits at the window's view offset, nothing is redrawn.
    std::function<void(int& x, int& y)> gameViewOffset;  // the game view's screen offset
    std::function<void(int& x, int& y)> viewScroll;      // DrawManager's view scroll; empty: 0, 0
    Call drawDirtyRects;    // DrawManager::DrawDirtyRects: the world pass of the frame
    // DrawManager::ShowUncoveredWorld: draws the world the windows no longer hide, before they are
    // drawn.
    Call showUncoveredWorld;
    Call showHiddenWorld;  // DrawManager::ShowHiddenWorld: all of the world under the windows
    Call resetView;         // DrawManager::ResetView
    Call updateAnimations;  // DrawManager::UpdateAnimations, once per presented frame
    std::function<void(int graphic)> invalidateLandGraphic;  // DrawManager::InvalidateLandGraphic
    std::function<void(int graphic)> refreshGraphic;         // DrawManager::RefreshGraphic
    // Makes the game view gump (CMapGump) hidden, links it and stores it in the graphic manager;
    // returns it. Empty: no game view.
    std::function<CGump*()> createGameView;

    // Effects: moves an effect's integer and floating-point source and target by (dx, dy) (its
    // gump position is moved by the manager). Empty: only the gump moves.
    std::function<void(CGump* effect, int dx, int dy)> scrollEffect;

    // World objects. Empty: no object is the player, a container, a mobile or a corpse.
    ObjectTest isPlayer;
    ObjectTest isContainer;
    ObjectTest isMobile;
    ObjectTest isCorpse;
    // The object's links that name this gump (its watchers, amount picker, contents, map or trade
    // window) are cleared, through the gump's own pointer to the object: the object's serial may have
    // changed since. Empty: nothing.
    std::function<void(CObj* owner, CGump* dying)> ownerGumpDestroyed;
    std::function<CObj*(const CObj* item)> containerOf;  // the item's container, or null

    // In-game windows.
    Call loadSkillGroups;       // LoadSkillGroups
    GumpCall updateRadar;       // CRadarGump::Update, then CRadarGump::BlinkPlayer
    GumpCall redrawStatusGump;  // CStatusGump::Redraw with all four parts
    // The x of the left-most and right-most and the y of the top-most and bottom-most member of the
    // docked group of status gumps the gump belongs to; false when it belongs to none.
    std::function<bool(const CGump* status, int& left, int& right, int& top, int& bottom)> statusGroupBounds;
    std::function<CGump*(const CGump* shop)> shopPartner;  // the shop's second half, or null
    // A quest pointer (the caller adds it to the gump list), and setting the target of the one that exists.
    std::function<CGump*(int x, int y, bool active)> createQuestPointer;
    std::function<void(CGump* pointer, int x, int y)> setQuestPointerTarget;
    // The last target's health bar: a new one for the mobile (a target answer picked it), and the
    // serial of the last mobile one was opened for. Empty: no bar, serial 0.
    std::function<void(uint32_t mobileSerial)> openLastTargetBar;
    std::function<uint32_t()> lastTargetBarSerial;

    // Front end: makes the main menu gump and stores it in the front end's main menu pointer; the
    // caller adds it to the gump list. Empty: no main menu.
    std::function<CGump*()> createMainMenu;
};

GumpLinks& gumpLinks();
