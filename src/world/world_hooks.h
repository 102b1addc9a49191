// What the world objects and the draw list ask of parts that stand above them or join later (the
// frame render, lighting, animation, walking, overhead texts, the in-game windows, multis), and the
// one observer hook that every object release announces itself through. Each entry is set by the
// module that provides it when it joins; an empty entry does what its comment says.
#pragma once

#include "base/rect.h"

#include <cstdint>
#include <functional>

class CGump;
class CObj;
class CDynamicObj;
class CContainerObj;
class CMobile;

struct WorldHooks {
    using Call = std::function<void()>;

    // ---- the frame render, art and animation
    std::function<void(const Rect& viewRect)> dirtyRect;  // empty: nothing is repainted
    Call invalidateAll;                                    // empty: nothing
    // The world bounds of a corpse's or mobile's sprite drawn from ground point (sx, gy), with its
    // equipment, mount, shadow and effects. Empty or false: point bounds at the ground point.
    std::function<bool(const CContainerObj& obj, int32_t sx, int32_t gy, Rect& out)> spriteBounds;
    // The mobile animation list. Empty: nothing.
    std::function<void(CMobile&)> addToAnimationList;
    std::function<void(CMobile&)> removeFromAnimationList;

    // ---- lighting and the circle of transparency
    std::function<void(const CObj&)> invalidateLightArea;  // empty: nothing
    Call dirtyTransparencyCircle;                          // dirties the circle's rectangle when it is on
    std::function<void(int delta)> adjustGlobalLight;      // raises the global light level by delta
    Call refreshRadar;                                     // rebuilds the radar when it is open

    // ---- walking (the player's step state) and the object manager
    std::function<void(int32_t& dx, int32_t& dy)> playerStepOffset;  // empty: 0, 0
    std::function<int()> playerStepFrames;                           // empty: 0 (not stepping)
    std::function<void(int& frameCounter, bool& running)> playerWalkState;  // empty: the mobile's own
    std::function<int(int x, int y)> surfaceZ;                       // empty: 0

    // ---- action sequences: true when the call was recorded into the sequence being recorded
    std::function<bool(CMobile&, int action, int frames, int delay, int repeat, bool backward, bool reverse)>
        recordAnimate;

    // ---- overhead texts: a shown text for an object, and its end. Empty: the texts are only kept.
    std::function<void*(CObj& owner, const char* text, uint16_t hue, int font, CGump* parent, int speechType)>
        createBark;
    std::function<void(void* bark)> deleteBark;

    // ---- the in-game windows (empty: nothing)
    std::function<void(CGump*)> deleteGump;
    // The first watcher of a leaving object: a bulletin-board message line leaves its board, any
    // other gump is deleted. Empty: deleteGump.
    std::function<void(CGump*)> closeFirstWatcher;
    std::function<void(CMobile&)> redrawPaperdolls;
    // The shop window of `vendor` that is not being closed is told that item `serial` changed.
    std::function<void(CObj& vendor, uint32_t serial)> shopEntryChanged;
    // Every container window showing `container` redraws rect (in the window's coordinates).
    std::function<void(CContainerObj& container, const Rect& rect)> containerRedrawRect;
    // An object joined a container's contents: its window redraws it, a spellbook its pages, a
    // bulletin board asks for the message's summary.
    std::function<void(CContainerObj& container, CDynamicObj& item)> contentAdded;
    // Deletes the effect gumps attached to and bound to a mobile.
    std::function<void(CMobile&)> deleteEffectsOf;
    // A secure trade with this mobile is open: send the cancel and delete the window.
    std::function<void(CMobile&)> cancelTrade;
    // Deletes every top-level gump bound to the object (health bars of a mobile turning hidden).
    std::function<void(CObj&)> deleteGumpsBoundTo;
    // Releases a multi item's multi (its components unless the multi keeps them) and frees it.
    std::function<void(CDynamicObj&)> releaseMulti;
};

WorldHooks& worldHooks();

// The object-gone observers: every release and destructor of a world object calls objectGone once,
// before the object returns to its pool or its memory is freed. Observers drop every reference they
// hold to it (a highlighted object, a combatant, a gump's object link, a sequence, a weather slot).
using ObjectGoneObserver = std::function<void(CObj&)>;
int addObjectGoneObserver(ObjectGoneObserver observer);  // returns an id for removeObjectGoneObserver
void removeObjectGoneObserver(int id);
void objectGone(CObj& obj);
