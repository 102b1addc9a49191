// What the world objects and the draw list ask of parts that stand above them or join later (the
// frame render, lighting, animation, walking, overhead texts, the in-game windows, multis), and the
// one observer hook that every object release announces itself through. Each entry is set by the
// module that provides it when it joins; an empty entry does what its comment says.
#pragma once

#include "base/rect.h"

#include <cstdint>
#include <functional>
#include <string>

class CGump;
class CObj;
class CMapObj;
struct LiftedItem;
class CDynamicObj;
class CContainerObj;
class CMobile;

struct WorldHooks {
    using Call = std::function<void()>;

    // ---- the frame render, art and animation
    // Stand-ins for the frame render's dirty list (DrawManager::DirtyRect and InvalidateAll): when
    // set, the reports go here instead (the draw list's own tests record them). Empty: the frame
    // render's list.
    std::function<void(const Rect& viewRect)> dirtyRect;
    Call invalidateAll;
    // A stand-in for the world bounds of a corpse's or mobile's sprite drawn from ground point (sx,
    // gy): when set, their bounds and band shift come from it (false: point bounds at the ground
    // point); the draw list's own tests give sprites of chosen sizes so. Empty: the bounds of their
    // animation frames (mobdraw.cpp).
    std::function<bool(const CContainerObj& obj, int32_t sx, int32_t gy, Rect& out)> spriteBounds;
    // The mobile animation list. Empty: nothing.
    std::function<void(CMobile&)> addToAnimationList;
    std::function<void(CMobile&)> removeFromAnimationList;

    // The placement preview of the frame: whether it is active, its placement at the tile under the
    // mouse before the world pass and the deletion of its objects after it. Empty: no preview.
    std::function<bool()> previewActive;
    Call placePreview;
    Call deletePreviewObjects;
    // The game view's mouse-over object (drawn highlighted; empty: none), its clearing when an
    // object is lifted, and the picking of the object under a view point (empty: none).
    std::function<const CObj*()> mouseOverObject;
    Call clearMouseOverObject;
    std::function<CObj*(int x, int y)> objectAtScreenLoc;
    // Closes every effect gump (an absolute placement of the player). Empty: nothing.
    Call closeEffects;

    // ---- lighting and the circle of transparency (filled by thelightthingie::startup and the
    // circle's start-up; empty: nothing)
    std::function<void(const CObj&)> invalidateLightArea;
    Call dirtyTransparencyCircle;                          // dirties the circle's rectangle when it is on
    Call refreshRadar;                                     // rebuilds the radar when it is open

    // ---- walking (the player's step state) and the object manager
    std::function<void(int32_t& dx, int32_t& dy)> playerStepOffset;  // empty: 0, 0
    std::function<int()> playerStepFrames;                           // empty: 0 (not stepping)
    std::function<void(int& frameCounter, bool& running)> playerWalkState;  // empty: the mobile's own
    std::function<int(int x, int y)> surfaceZ;                       // empty: 0
    // The player's own walk animation frame counter steps by one (an idle body that keeps moving).
    // Empty: the mobile's walk frame steps.
    Call advancePlayerWalkFrame;
    // The combat facing: true when no step request is outstanding and the last one is more than
    // 3 s old; and the turn toward a screen direction. Empty: the player never turns by itself.
    std::function<bool()> canTurnForCombat;
    std::function<void(int screenDirection)> turnPlayer;
    // Following a mobile on the client side: drops the running path, searches one to (x, y) with a
    // limit of 100 nodes and starts walking it; false when there is none. Empty: no path.
    std::function<bool(int x, int y)> followTo;

    // ---- action sequences: true when the call was recorded into the sequence being recorded
    std::function<bool(CMobile&, int action, int frames, int delay, int repeat, bool backward, bool reverse)>
        recordAnimate;

    // ---- overhead texts: a shown text for an object, and its end. Empty: the texts are only kept.
    std::function<void*(CObj& owner, const char* text, uint16_t hue, int font, CGump* parent, int speechType)>
        createBark;
    std::function<void(void* bark)> deleteBark;
    // The text, hue, font and two timing values of a shown text (false when unknown), the timing
    // given back to a restored one, the journal copy of new barks suppressed or not, the prefix
    // "You see: " for the next bark, and the texts of a moving object following it.
    std::function<bool(void* bark, std::string& text, uint16_t& hue, int& font, uint32_t timing[2])> readBark;
    std::function<void(void* bark, const uint32_t timing[2])> setBarkTiming;
    std::function<void(bool on)> suppressBarkJournal;
    Call barkPrefixYouSee;
    std::function<void(CObj& owner)> barksFollowOwner;

    // ---- the in-game windows (empty: nothing)
    std::function<void(CGump*)> deleteGump;
    // The first watcher of a leaving object: a bulletin-board message line leaves its board, any
    // other gump is deleted. Empty: deleteGump.
    std::function<void(CGump*)> closeFirstWatcher;
    std::function<void(CMobile&)> redrawPaperdolls;
    // The shop window of `vendor` that is not being closed is told that item `serial` changed.
    std::function<void(CObj& vendor, uint32_t serial)> shopEntryChanged;
    // An item left a container's contents (deleted, moved, lifted): the container's window redraws
    // where it drew the item (a pile's second copy and the censored art included), a spellbook its
    // pages. The item is linked to nothing any more; its graphic, amount and place are as they were.
    std::function<void(CContainerObj& container, const CDynamicObj& item)> contentLeft;
    // An object joined a container's contents: its window redraws it, a spellbook its pages, a
    // bulletin board asks for the message's summary.
    std::function<void(CContainerObj& container, CDynamicObj& item)> contentAdded;
    // Deletes the effect gumps attached to and bound to a mobile.
    std::function<void(CMobile&)> deleteEffectsOf;
    // A secure trade with this mobile is open: send the cancel and delete the window.
    std::function<void(CMobile&)> cancelTrade;
    // Deletes every top-level gump bound to the object (health bars of a mobile turning hidden).
    std::function<void(CObj&)> deleteGumpsBoundTo;
    // Picking up: the amount picker (gump 49) for a pile, following the mouse with the capture
    // (false when it cannot be opened); the drag gump of a lifted item; a map item's open gump
    // brought to the front (false when none is open).
    std::function<bool(CDynamicObj& pile)> openAmountPicker;
    std::function<CGump*(const LiftedItem& item)> createDragGump;
    std::function<bool(CMapObj& map)> bringMapGumpToFront;
};

WorldHooks& worldHooks();

// The object-gone observers: every release and destructor of a world object calls objectGone once,
// before the object returns to its pool or its memory is freed. Observers drop every reference they
// hold to it (a highlighted object, a combatant, a gump's object link, a sequence, a weather slot).
using ObjectGoneObserver = std::function<void(CObj&)>;
int addObjectGoneObserver(ObjectGoneObserver observer);  // returns an id for removeObjectGoneObserver
void removeObjectGoneObserver(int id);
void objectGone(CObj& obj);
