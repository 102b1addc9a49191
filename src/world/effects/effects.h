// Effects: spell missiles, arrows, explosions, lightning and other art animations that fly from a
// source to a target (a map location or an object, which they home onto), stay at a location, or
// stay on a mobile for a while. Each is a CEffectGump in the gump manager's list (never hit by the
// mouse, drawing nothing itself) whose Update moves and animates it; its picture is drawn in the
// world pass by its CEffectDrawItem, or by the mobile it is attached to (DrawEffectFrame).
// EffectManager holds the creation entry points of the server's effect messages (recorded into
// the open action sequence while the server sequences) and the wiring into the world.
#pragma once

#include "base/rect.h"
#include "gump/core/gump.h"
#include "world/model/drawitem.h"

#include <cstdint>

class CObj;
class CMobile;
class CSequence;
class CEffectGump;

// The explosions of arrivals and the lightning art.
constexpr int kObjectExplosionGraphic = 14027;
constexpr int kLocationExplosionGraphic = 14001;
constexpr int kLightningFirstArt = 20000;
constexpr int kLightningArtCount = 10;
// A homing effect arrives within this many view pixels of its target point in both x and y.
constexpr int kHomingArrivalPixels = 24;

// The draw item of a flying effect or one fixed at a location: its world position and world step
// per update as doubles (the CDrawItem location holds them truncated).
class CEffectDrawItem : public CDrawItem {
public:
    explicit CEffectDrawItem(CEffectGump* owner);
    // Leaves the draw list and clears its effect's pointer to it.
    ~CEffectDrawItem() override;

    void DrawClip(const Rect& clip) override;
    void CalcBounds() override;
    bool IsDynamic() const override { return true; }
    bool IsEffect() const override { return true; }
    uint32_t GetTileFlags() const override { return 0x4; }

    // Places the item at a world position (re-filed in the draw list when it is listed).
    void MoveTo(double x, double y, double z);

    CEffectGump* effect = nullptr;
    double worldX = 0, worldY = 0, worldZ = 0;
    double stepX = 0, stepY = 0, stepZ = 0;
};

// What an effect request asks for, as the server's messages give it.
struct EffectRequest {
    int graphic = 0;
    CObj* source = nullptr;  // null: the source location
    CObj* target = nullptr;  // null: the target location
    int sourceX = 0, sourceY = 0, sourceZ = 0;
    int targetX = 0, targetY = 0, targetZ = 0;
    int speed = 0;
    int duration = 0;
    bool backward = false, pingPong = false, fixedDirection = false, explode = false;
    uint32_t hue = 0, renderMode = 0;
};

class CEffectGump : public CGump {
public:
    ~CEffectGump() override;

    bool IsPointInside(int, int) override { return false; }
    bool IsEffectGump() const override { return true; }
    void SaveUnder(const Rect&) override {}
    void Draw(const Rect&) override {}
    // One update: homing, flight, arrival (and its explosion), the frame, the lifetime. May delete
    // the effect.
    void Update() override;

    // The constructors of the effect kinds; each adds the new effect on top of the gump list and
    // answers it (null when the request names nothing that can be shown). Hue and render mode 0 make
    // the plain family.
    static CEffectGump* MakeMoving(const EffectRequest& r);
    static CEffectGump* MakeFixedAt(const EffectRequest& r);
    static CEffectGump* MakeFixedOn(CMobile& mobile, const EffectRequest& r);
    static CEffectGump* MakeLightning(CObj& object, uint32_t hue, uint32_t renderMode);

    // The art size of the current frame (static art, or gump art for lightning); 0 x 0 when missing.
    void FrameSize(int& width, int& height) const;
    // The effect moves with the view: its points shift by (dx, dy) (its gump position too).
    void Scroll(int dx, int dy);
    // Forgets an object that is gone: an effect homing onto it or attached to it ends at the next
    // update (its pointers are cleared now).
    void ForgetObject(const CObj& object);
    // True from the moment the effect starts to end (its arrival, its destructor) until it is
    // gone: what it makes meanwhile (its explosion, its sequence's next effect) never ends it again
    // to make room.
    bool Ending() const { return m_ending; }

    // Fields, in their order.
    int16_t targetX = 0, targetY = 0, targetZ = 0;  // target location
    CObj* targetObject = nullptr;
    CEffectDrawItem* drawItem = nullptr;
    int targetPointX = 0, targetPointY = 0;  // view pixels
    double stepX = 0, stepY = 0;
    double pointX = 0, pointY = 0;  // the current point (the gump position holds it truncated)
    uint8_t angle = 0;
    int remaining = 0;  // steps left of a counted flight, updates left of a fixed effect
    int frameDelay = 1;
    int frameCounter = 0;
    int homingSpeed = 0;  // pixels per update; wide, so that no speed wraps to 0
    int firstGraphic = 0, lastGraphic = 0, currentGraphic = 0;
    int animGraphic = 0;  // the graphic whose animation data animates the effect
    int frameIndex = 0;   // the animation data frame shown
    bool explode = false, orientToMotion = false, fixed = false, runningBackward = false, pingPong = false,
         animated = false, gumpArt = false;
    bool homing = false;  // flying toward targetObject
    CMobile* attachedTo = nullptr;
    CGump* nextAttached = nullptr;  // the next effect attached to the same mobile
    CSequence* sequence = nullptr;
    uint32_t hue = 0, renderMode = 0;

    // Draws one frame the way effects draw: gump art through the clipped painter, static art
    // unturned through the static-art blitter (plain or hued by green, copied or blended), turned
    // through the rotated blitter. `rect` is the art's own rectangle in view pixels; clip in view
    // pixels.
    static void DrawFrame(int graphic, bool gumpArt, uint8_t angle, const Rect& rect, const Rect& clip, uint32_t hue,
                          uint32_t renderMode);

private:
    CEffectGump();
    void startFixed(const EffectRequest& r, int px, int py, int mapX, int mapY, int mapZ);
    void startFrames(int graphic, bool lastFromQuality);
    bool stepFrame();
    void arrive(bool atObject);
    void aimAt(int pointX, int pointY);
    void redraw();

    bool m_endedByItself = false;  // its own arrival or lifetime ended it: the sequence goes on now
    bool m_ending = false;
};

// Draws one frame of an effect attached to an object: `rect` is the art's rectangle in world
// pixels (centred by the caller on the object's bounds), clip in view pixels.
void DrawEffectFrame(int graphic, uint8_t angle, const Rect& rect, const Rect& clip, uint32_t hue, uint32_t renderMode);

// The view point of a map position (with the 43-pixel lift unless `lightning`) and of an object
// (the centre of its bounds), both minus the view scroll.
void ViewPointOf(int x, int y, int z, bool lightning, int& outX, int& outY);
void ViewPointOf(const CObj& object, int& outX, int& outY);

class EffectManager {
public:
    // The effects in flight at once: a new one past them ends the one made longest ago.
    static constexpr int kMostEffects = 128;
    // The server's requests. Kind 0 moving (between objects when given, else locations), 1 lightning
    // on the source, 2 fixed at the source location, 3 fixed on the source mobile. While a sequence
    // is recorded nothing is created: the request joins the sequence.
    static void CreateHuedEffect(int kind, CObj* source, CObj* target, int graphic, int sourceX, int sourceY,
                                 int sourceZ, int targetX, int targetY, int targetZ, int speed, int duration,
                                 bool backward, bool pingPong, bool fixedDirection, bool explode, uint32_t hue,
                                 uint32_t renderMode);
    static void CreateGraphicEffect(int kind, CObj* source, CObj* target, int graphic, int sourceX, int sourceY,
                                    int sourceZ, int targetX, int targetY, int targetZ, int speed, int duration,
                                    bool backward, bool pingPong, bool fixedDirection, bool explode);
    // The dragged-item effects: moving, without hue, created at once.
    static CEffectGump* CreateMovingEffect(int graphic, int sourceX, int sourceY, int sourceZ, int targetX,
                                           int targetY, int targetZ, int speed, bool fixedDirection, bool explode);
    static CEffectGump* CreateMovingEffectToObject(int graphic, int sourceX, int sourceY, int sourceZ, CObj& target,
                                                   int speed, bool fixedDirection, bool explode);
    static CEffectGump* CreateMovingEffectFromObject(int graphic, CObj& source, int targetX, int targetY, int targetZ,
                                                     int speed, bool fixedDirection, bool explode);
    static CEffectGump* CreateMovingEffectBetweenObjects(int graphic, CObj& source, CObj& target, int speed,
                                                         bool fixedDirection, bool explode);
    // Creates a request's effect of a kind as above (no sequencing); null when nothing is made.
    static CEffectGump* Create(int kind, const EffectRequest& r);

    // Deletes every effect. A sequence whose effect goes so continues at the next update, so that
    // nothing is created while the gump list is walked.
    static void CloseEffects();
    // Deletes every effect attached to the mobile or homing onto it.
    static void DeleteEffectsOf(const CObj& object);
    // Runs what waits for the next update: sequences whose effect was deleted by CloseEffects or
    // whose mobile went away. Called once per presented frame.
    static void UpdateEffects();
    // One update of every effect (their Update, then UpdateEffects): world scripts and tools that
    // run no gump manager pass.
    static void UpdateAll();
    // The number of effect gumps (tests, the inspector).
    static int EffectCount();
    // No effect belongs to the sequence any more (it is being deleted).
    static void ForgetSequence(const CSequence* sequence);

    // An object is going (called by objectGone for every object): effects homing onto it or fixed
    // on it forget it and end at their next update; a sequence waiting for its animation goes on
    // at the next update.
    static void ObjectGone(CObj& object);
    // Fills the hooks the world, animation, mobile drawing and the gump manager call effects and
    // sequences through. Again after a reset of the hooks.
    static void Install();
};
