// The world object classes: CObj (statics) and CPreviewObj, CDynamicObj (server items) and CMapObj,
// CContainerObj and CCorpse, CMobile and CPlayerMobile, with their fields, virtual operations,
// pools, release and destructor cascades, overhead texts, animation and death state.
#pragma once

#include "world/model/drawitem.h"

#include <cstdint>
#include <string>

class CGump;       // a window of the gump framework (watchers, contents windows, trade, effects)
class MultiData;   // the multi of a multi item (multi.h)
class CSequence;  // an action sequence being recorded or played
struct ObjText;    // one overhead text (below)

class CObj;
class CDynamicObj;
class CContainerObj;
class CMobile;
class CPlayerMobile;

template <class T>
struct ListLinks {
    T* next = nullptr;
    T* prev = nullptr;
};

// Tile flags the objects read (the tile data's bit values).
namespace TileFlag {
constexpr uint32_t Background = 0x1;
constexpr uint32_t Translucent = 0x8;
constexpr uint32_t Blocks = 0x40;
constexpr uint32_t Surface = 0x200;
constexpr uint32_t StairLike = 0x400;
constexpr uint32_t Stackable = 0x800;
constexpr uint32_t ArticleA = 0x4000;
constexpr uint32_t ArticleAn = 0x8000;
constexpr uint32_t NeverDrawn = 0x10000;
constexpr uint32_t Foliage = 0x20000;
constexpr uint32_t PartialHue = 0x40000;
constexpr uint32_t MapItem = 0x100000;
constexpr uint32_t Container = 0x200000;
constexpr uint32_t LightSource = 0x800000;
constexpr uint32_t Animated = 0x1000000;
constexpr uint32_t Roof = 0x10000000;
constexpr uint32_t GhostPassable = 0x20000000;
}  // namespace TileFlag

// Status flags of server objects.
namespace StatusFlag {
constexpr uint8_t Hidden = 0x80;
constexpr uint8_t WarMode = 0x40;
constexpr uint8_t Movable = 0x20;
}  // namespace StatusFlag

constexpr int kMobileLayers = 30;
constexpr int kCorpseLayers = 26;
constexpr int kMountLayer = 25;
constexpr int kWalkKeySlots = 5;
constexpr uint32_t kItemSerialBit = 0x40000000;
// The deepest an object may be held: containers (and wearers) above it, outermost included. Deeper
// puts are refused, so that what walks a chain of holders stays short.
constexpr int kMaxNesting = 64;
constexpr uint32_t kDeadSerialBit = 0x80000000;

// One overhead text of an object, chained newest to oldest. `bark` is the text manager's own
// record of the shown text; the object only keeps the chain and the speech type.
struct ObjText {
    ObjText* older = nullptr;
    ObjText* newer = nullptr;
    void* bark = nullptr;
    int speechType = 0;
};

// Hue h with bits 0..13 zero keeps only bit 15; bits 0..13 of 3000 or more become 1 (bits 14 and 15
// kept); any other hue stays. Every hue from the server passes here before it is stored.
uint16_t NormalizeHue(uint16_t hue);

bool IsFleshArtId(int id);
bool IsBloodArtId(int id);
bool IsScrollArtId(int id);
bool IsGoldArtId(int id);
// The item graphics that always give light, whatever their tile flags.
bool IsFixedLightGraphic(int id);

class CObj : public CDrawItem {
public:
    // A static object (map statics and multi pieces; pooled ones come from NewStaticObj).
    CObj();
    ~CObj() override;

    // Slots 1-21 (CDrawItem's).
    void Release() override;
    void DrawClip(const Rect& clip) override;  // objdraw.cpp
    void CalcBounds() override;
    bool IsObject() const override { return true; }
    bool IsHidden() const override;  // objdraw.cpp
    bool IsDynamic() const override { return false; }
    uint32_t GetTileFlags() const override;
    int GetTopZ() const override;
    void RemoveFromWorld() override;

    // Slots 22-33.
    virtual bool IsCorpse() const { return false; }
    virtual bool IsEquippedOnContainerMobile() const { return false; }
    virtual bool IsMovable() const { return false; }
    virtual bool IsMapObj() const { return false; }
    virtual bool IsSpellbook() const { return false; }
    virtual bool IsMultiComponent() const { return (objFlags & 1) != 0; }
    virtual void SetMultiComponent(bool on);
    virtual int GetHeight() const;
    virtual int GetHeldLightImage() const;
    virtual int GetArt() const;  // the art id, or -1 for none
    // The art the object is bounded, drawn and picked with: GetArt(), or item 8487's in place of
    // flesh art while the option CensorFlesh is on.
    int ShownArt() const;
    virtual bool IsPile() const;
    virtual bool IsGold() const { return graphic == 654 || graphic == 3821; }

    // (graphic + graphicIncrement) kept inside the tile tables: the graphic shown and looked up.
    int DisplayedGraphic() const { return (graphic + graphicIncrement) & 0x3FFF; }
    void SetGraphic(int g) { graphic = static_cast<uint16_t>(g & 0x3FFF); }
    // The tile data name of the displayed graphic, plural for a stackable pile of more than one.
    const char* GetName() const;
    // True when `other` is reached by following container links from this object.
    bool IsInside(const CObj* other) const;
    // The holders above the object (0 for one in the world), counted up to kMaxNesting + 1.
    int NestingDepth() const;
    // The levels held below the object (0 when it holds nothing), counted up to kMaxNesting + 1.
    int HeldLevels() const;
    bool IsFleshArt() const { return IsFleshArtId(DisplayedGraphic()); }
    // True when the object's tile data layer is hair (11) or facial hair (16); false for null.
    static bool IsHair(const CObj* obj);  // mobdraw.cpp
    bool IsBloodArt() const { return IsBloodArtId(DisplayedGraphic()); }
    bool IsLightSource() const;

    // Range and reach (objectmanager.cpp). Within n tiles of the player's confirmed position: a
    // mobile at its last queued position, an item at its outermost container, widened by its
    // multi's extent; always for the player. In reach: within 3 tiles and the line to the player's
    // head is clear of blocking tiles.
    bool IsWithinRange(int n) const;
    bool IsInReach() const;
    // Shows a static's name over it ("You see: ..."); nothing for dynamic objects or while it has a
    // text.
    void ShowName();

    // Placement (the inverse of RemoveFromWorld): the world list at (x, y, z), a container's
    // contents, or a mobile's layer slot.
    void AddToWorld(int x, int y, int z);
    void AddToContainer(CContainerObj* container, int x, int y, int z);
    void SetEquipLayer(CMobile* mobile, int layer);

    // Overhead texts (only texts of speech type 0 are deleted by these, but for the bound: an
    // object keeps fewer than kMostTexts, the oldest of any type going first).
    static constexpr int kMostTexts = 8;
    void AddText(const char* text, uint16_t hueValue, int font, CGump* parent, int speechType);
    void SetText(const char* text, uint16_t hueValue, int font, CGump* parent);
    void TrimTexts();
    void ClearTexts();
    void DeleteAllTexts();
    // The text manager reports a text whose bark went away by itself.
    void ForgetText(void* bark);
    int TextCount(int speechType = -1) const;
    // Raised while an object deletes its texts, so that a deleted bark does not re-stack the rest.
    static bool deletingTexts;

    void SetStatusFlags(uint8_t flags);

    uint16_t graphic = 0;
    int8_t graphicIncrement = 0;
    uint16_t amount = 0;
    uint16_t hue = 0;
    ListLinks<CObj> worldLinks;  // the world list, or the contents list of the holding container
    ListLinks<CObj> lightLinks;
    ListLinks<CObj> animLinks;
    ListLinks<CObj> foliageLinks;
    ListLinks<CObj> multiLinks;
    ObjText* texts = nullptr;  // newest first
    uint8_t detached = 1;
    uint8_t inLightList = 0;
    uint8_t lightByte = 0;  // light image; a mobile's direction; a corpse's direction (+ bit 7)
    mutable int32_t foliageCache = 0;  // the foliage-hides-the-player state IsHidden keeps
    uint32_t objFlags = 0;  // bit 0: multi component

    // Called once by the first Release or destructor of the object: tells every observer that the
    // object leaves, so that no reference to it survives (objectGone, world_hooks.h).
    void AnnounceGone();

    // The static fields of a fresh object (NewStaticObj): the amount and hue from the graphic's
    // tile data, the rest reset.
    void InitStatic(int graphicValue);

protected:
    // InitStatic without the tile data: amount and hue 0 (a dynamic object's, which the server gives).
    void ResetStatic(int graphicValue);
    int32_t SortPriority() const override;
    // Unlinks the object from the animated, light and foliage lists it is in.
    void LeaveSideLists();
    // The contents-or-world unlinking shared by both RemoveFromWorld variants.
    void UnlinkFromWorldOrContainer();
    void UnlinkFromMultiList();
    void JoinWorldSideLists();

private:
    void DeleteText(ObjText* text);
    bool m_goneAnnounced = false;
};

// A placement preview object: a static, linked into the preview list, put into the world at
// (x, y, z).
class CPreviewObj : public CObj {
public:
    CPreviewObj(int graphicValue, int x, int y, int z, uint16_t hueValue = 0);
    ~CPreviewObj() override;
    void Release() override;
    // Drawn as a static, translucent.
    void DrawClip(const Rect& clip) override;

    ListLinks<CPreviewObj> previewLinks;
};

class CDynamicObj : public CObj {
public:
    CDynamicObj();
    // Made with new (containers, map items, corpses, mobiles): the dynamic set-up with the serial.
    CDynamicObj(uint32_t serialValue, int graphicValue, int increment, bool listed);
    ~CDynamicObj() override;

    void Release() override;
    bool IsDynamic() const override { return true; }
    void RemoveFromWorld() override;
    bool IsEquippedOnContainerMobile() const override;
    bool IsMovable() const override;
    // Slot 34: the screen position of the object (centre of its bounds).
    virtual void GetScreenPos(int32_t& x, int32_t& y) const;

    // The dynamic fields of a fresh pooled object (NewDynamicObj).
    void InitDynamic(uint32_t serialValue, int graphicValue, int increment);
    CContainerObj* ContainerObj() const { return container; }
    // Changes the serial; the dynamic list's index by serial follows.
    void SetSerial(uint32_t serialValue);

    uint32_t serial = 0;  // written through SetSerial once the object is made
    CContainerObj* container = nullptr;
    ListLinks<CDynamicObj> dynLinks;
    CGump* watchers[2] = {nullptr, nullptr};
    CGump* stackGump = nullptr;
    MultiData* multi = nullptr;
    uint8_t statusFlags = 0;
    uint8_t layer = 0;
    int32_t personalLight = 0;
    std::string name;  // a vendor's description of the item
    int32_t price = 0;
    // The dynamic list's index (objectlist.h): the serial the object is filed under, the next older
    // member filed under it, and when it was put at the list's head.
    uint32_t indexedSerial = 0;
    CDynamicObj* sameSerialOlder = nullptr;
    uint64_t listedAt = 0;

protected:
    // What the pooled release and the destructor share: the name and multi freed, the object out of
    // the world, out of the dynamic list, its texts deleted.
    void TearDownDynamic();
};

class CMapObj : public CDynamicObj {
public:
    struct Pin {
        int16_t x = 0;
        int16_t y = 0;
        Pin* next = nullptr;
    };

    CMapObj(uint32_t serialValue, int graphicValue, int increment, bool listed);
    ~CMapObj() override;
    void Release() override { delete this; }
    bool IsMapObj() const override { return true; }

    // Edits the pin list: 1 append, 2 insert at index, 3 move the pin at index, 4 remove the pin at
    // index, 5 remove every pin; see the .cpp for the results.
    int EditPins(int operation, int index, int x, int y);

    Pin* pins = nullptr;
    int32_t pinCount = 0;
    CGump* mapGump = nullptr;

private:
    void FreePins();
};

class CContainerObj : public CDynamicObj {
public:
    CContainerObj(uint32_t serialValue, int graphicValue, int increment, bool listed);
    ~CContainerObj() override;

    void Release() override { delete this; }
    bool IsContainer() const override { return true; }
    bool IsSpellbook() const override { return graphic == 3834 || graphic == 3643; }

    // Releases every object of the contents (each release takes it out of the list), deepest first,
    // so that however deep the contents nest the releases do not recurse into one another.
    void ReleaseChildren();
    // The first object held: the first of the contents, else (for a mobile) the first worn item.
    CDynamicObj* FirstHeld() const;
    // Releases every band of the chain.
    void ReleaseBands();

    CDynamicObj* contents = nullptr;
    // A stamp that changes whenever an object joins or leaves the contents, unique among all
    // containers (a new container takes a fresh one): a view built from the contents is current
    // while the container and its stamp are those it was built from.
    uint64_t contentsStamp = 0;
    static uint64_t contentsChanges;
    void ContentsChanged() { contentsStamp = ++contentsChanges; }
    CGump* contentsGump = nullptr;
    CBigMobComponent* bigMobComponents = nullptr;
    int32_t groundLine = 0;  // world pixel y of the foot point
    int32_t bandShift = 0;   // whole 44-pixel steps the sprite reaches right of its tile

    // The ground point the sprite is drawn from: sx = X + 1, gy = Y + 20 (minus movement offsets
    // for mobiles).
    virtual void GroundPoint(int32_t& sx, int32_t& gy) const;

protected:
    // Bounds from the sprite (worldHooks().spriteBounds, else point bounds), the ground line and the
    // band shift.
    void CalcSpriteBounds();
    // The insertion of corpses and mobiles: their own cell, the adjusted cell, the shift, the walk
    // without the land rule, the bands.
    void InsertSprite(int cellX, int cellY, bool withBands);
    // Removal with the head cell (cx, cy) before the shift.
    void RemoveSprite(int cellX, int cellY, const char* mismatchWarning);

public:
    // A sprite reaching further below its ground line than this many bands is cut there.
    static constexpr int kMaxBands = 32;
};

class CCorpse : public CContainerObj {
public:
    CCorpse(uint32_t serialValue, int graphicValue);
    ~CCorpse() override;

    // The fixed frame of the body's death animation with the equipment the dead wore (mobdraw.cpp).
    void CalcBounds() override;
    void DrawClip(const Rect& clip) override;
    void AddToDrawList() override;
    void RemoveFromDrawList() override;
    uint32_t GetTileFlags() const override { return 0; }
    bool IsCorpse() const override { return true; }
    int GetHeight() const override { return 6; }

    // Stores the serial of the item the dead wore on `layer`; a layer outside 0..25 has no slot and
    // is refused (false).
    bool SetEquipmentSerial(int layer, uint32_t itemSerial);

    uint32_t equipment[kCorpseLayers] = {};  // serial of the item the dead wore on each layer

protected:
    int32_t SortPriority() const override { return locZ + 1; }
};

// A position queued from the server for a mobile.
struct MoveQueueEntry {
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    uint16_t body = 0;
    uint8_t direction = 0;  // 0..7, bit 7 running
    uint8_t statusFlags = 0;
    uint16_t hue = 0;  // normalised; taken with the body when the step is
};

class CMobile : public CContainerObj {
public:
    CMobile();
    CMobile(uint32_t serialValue, int body, int increment);
    ~CMobile() override;

    // The animation frame of the body, its mount and its equipment, or the seated picture
    // (mobdraw.cpp, seated.cpp).
    void CalcBounds() override;
    void DrawClip(const Rect& clip) override;
    void AddToDrawList() override;
    void RemoveFromDrawList() override;
    bool IsMobile() const override { return true; }
    bool IsHidden() const override;  // objdraw.cpp
    uint32_t GetTileFlags() const override { return 0; }
    bool IsMovable() const override { return false; }
    int GetHeight() const override { return 15; }
    int GetHeldLightImage() const override { return 1; }
    int GetArt() const override;

    // The foot point in world pixels, with the movement (the player's step) offsets.
    void GetScreenPos(int32_t& x, int32_t& y) const override { GroundPoint(x, y); }

    // Slots 35-43.
    // The bounds CalcBounds would store, without the shadow's room; the ground line, band shift,
    // frame count and effect margins are stored as CalcBounds stores them.
    virtual void GetFrameBounds(Rect& out);
    virtual bool HitTestSeated(int32_t x, int32_t y) const;
    virtual int GetAnimFrame() const { return animating ? animFrame : -1; }
    // The height the mobile is drawn at while it steps (on stairs, in falls); walk.cpp.
    virtual void UpdateDrawZ();
    virtual bool IsGhost() const { return graphic == 402 || graphic == 403; }
    virtual void PlayStepSound();
    virtual void SetNotoriety(int value);
    virtual bool IsNotInnocent() const;
    virtual bool IsNotHostile() const;

    int Direction() const { return lightByte & 7; }
    // The action an explicit animation shows now: the action plus the repeat counter (an animation
    // that repeats without end keeps its own action).
    int ExplicitAction() const { return animAction + (animRepeatCount != 0 ? animRepeatCounter : 0); }
    // The frame counter and running state of the movement shown (the player's come from walking).
    virtual void WalkState(int& frameCounter, bool& isRunning) const;

    // Seated on a chair (seated.cpp): the seat test (which also picks the chair), the seated bounds
    // and the seated picture drawn into the clip.
    bool IsSeated() const;
    void CalcSeatedBounds();
    void DrawSeated(const Rect& clip);
    // The footstep sound the action and frame being shown call for (0 for none); PlayStepSound
    // plays it while the option Footsteps is on.
    int StepSoundId() const;
    void Animate(int action, int frameCount, int delay, int repeatCount, bool backward, bool reverseAtEnd);
    void StopAnimation();
    void Die(uint32_t corpseSerial, int fallKind);
    int GetNotoriety() const;
    void SetPersonalLight(int level);
    int MovesPerTile() const;
    // Takes a body (masked as SetGraphic does) and a hue; when either changed, the mobile's
    // paperdolls are asked to redraw, since they draw the figure from both.
    void SetLook(int body, uint16_t hueValue);
    // While listed: invalidates the light area of every light source on the first 26 layers, and the
    // circle of transparency's rectangle for the player.
    void InvalidateLights() const;
    // A mobile bounded or drawn without its body's frame (its group or frame missing from the data)
    // is filed again, its old bounds redrawn and new ones computed, once the frame it shows now is
    // there, or when a draw found the frame gone while the bounds still held one. The movement
    // update asks every frame (mobdraw.cpp).
    void RefileOnceDrawable();

    ListLinks<CMobile> mobileLinks;
    CDynamicObj* layers[kMobileLayers] = {};
    int32_t stepFramesLeft = 0;
    int32_t walkFrame = 0;
    int32_t running = 0;
    int32_t standing = 0;
    uint32_t lastMoveTime = 0;
    int32_t warMode = 0;
    MoveQueueEntry moveQueue[4];
    int16_t stepStartX = 0;
    int16_t stepStartY = 0;
    int16_t stepStartZ = 0;
    int32_t moveQueueCount = 0;
    int32_t pixelOffsetX = 0;
    int32_t pixelOffsetY = 0;
    int32_t drawZ = 0;
    int32_t mounted = 0;
    int32_t falling = 0;
    int32_t fallHeight = 0;
    int32_t handsFull = 0;
    int32_t animating = 0;
    int16_t animFrame = 0;
    int16_t animFrameCount = 0;
    int16_t animAction = 0;
    int16_t animDelayCounter = 0;
    int16_t animDelay = 0;
    int16_t animBackward = 0;
    int16_t animReverseAtEnd = 0;
    int16_t animRepeatCount = 0;
    int16_t animRepeatCounter = 0;
    int32_t flagged = 0;
    CGump* attachedEffects = nullptr;
    CSequence* sequence = nullptr;  // the sequence waiting for this mobile's animation
    int32_t effectMarginX = 0;
    int32_t effectMarginY = 0;
    // How far the stored bounds reach right of the body, mount and equipment for the shadow (an
    // overhead text stands over the middle of the body, not of its shadow).
    int32_t shadowRoom = 0;
    // The body's frame was missing when the bounds were computed (1) or at a draw (2); see
    // RefileOnceDrawable.
    uint8_t frameMissing = 0;
    int32_t animSlot = -1;
    CGump* tradeGump = nullptr;
    int32_t notoriety = 0;

    void GroundPoint(int32_t& sx, int32_t& gy) const override;
    // The height the mobile's picture stands at: its z; the player's is its draw height, the
    // height the view follows, so that the player and the view move in the same frame.
    virtual int32_t ShownZ() const { return locZ; }

protected:
    int32_t SortPriority() const override { return locZ + (GetHeight() > 0 ? 1 : 0); }
    // The cell the mobile is filed in before the band shift (its step adjustment).
    virtual void DrawCell(int& cellX, int& cellY) const;
private:
    // The bounds of the body, mount and equipment frames (mobdraw.cpp); false without a frame.
    bool FrameBounds(bool withShadow, Rect& out);
    void InitMobile();
};

class CPlayerMobile : public CMobile {
public:
    CPlayerMobile(uint32_t serialValue, int body, int increment);
    ~CPlayerMobile() override;

    // The player's draw-list rules are the mobile's, with its own cell adjustment (DrawCell).
    bool IsPlayer() const override { return true; }
    bool IsHidden() const override;  // only when not listed
    void SetNotoriety(int value) override;
    bool IsNotInnocent() const override { return true; }
    bool IsNotHostile() const override { return true; }

    // Walk keys: 0 marks an empty slot.
    int AddWalkKey(uint32_t key);
    int SetWalkKey(uint32_t key, int index);
    uint32_t TakeWalkKey();
    // The draw height and the view scroll that follows the player's step (walk.cpp).
    void UpdateDrawZ() override;

    // Hits, mana and stamina ([0], [1], [2]), each {current, maximum}, as the server last sent them.
    int32_t attributes[3][2] = {};
    // The gold of the player's last status message (0 until one came, and after one without the
    // extended part): what a shop's bill shows when it opens.
    uint32_t gold = 0;
    // The serial of the attack target the server named (0: none); looked up by serial where used,
    // so a target that went away is simply not found.
    uint32_t attackTarget = 0;
    int32_t lastStrength = -1;
    int32_t lastDexterity = -1;
    int32_t lastIntelligence = -1;
    int32_t following = 0;
    uint32_t followSerial = 0;
    uint32_t walkKeys[kWalkKeySlots] = {};

    void GroundPoint(int32_t& sx, int32_t& gy) const override;
    int32_t ShownZ() const override { return drawZ; }
    void WalkState(int& frameCounter, bool& isRunning) const override;

protected:
    void DrawCell(int& cellX, int& cellY) const override;
};

// Pooled objects (blocks of 512 statics and 64 dynamic objects); null when a block cannot be
// allocated. NewStaticObj passes the graphic through the season substitution of items.
CObj* NewStaticObj(int graphicValue);
// A multi piece from the same pool, its graphic as the multi gives it (no season substitution): a
// released piece goes back to the pool, so that multis placed and released again and again reuse
// their pieces' memory.
CObj* NewMultiPieceObj(int graphicValue);
CDynamicObj* NewDynamicObj(uint32_t serialValue, int graphicValue, int increment);

struct ObjPoolCounts {
    int inUse = 0;
    int everAllocated = 0;
    int free = 0;
};
ObjPoolCounts staticPoolCounts();
ObjPoolCounts dynamicPoolCounts();
// Both pools as at the program's start (DrawItemPool::restart), for a process that runs the world
// more than once (tests); every pooled object must have been released.
void restartObjectPools();

// Read once the first notoriety of 100 or more has been read: the game view's attack confirmation
// then uses its second wording for the rest of the run.
extern bool g_notorietyAbove100Seen;
