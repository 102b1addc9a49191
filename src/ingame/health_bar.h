// CTargetGump: the small half-transparent health bar that hangs under a mobile in the game view and
// follows it. Two exist at most: the last target's (kind 1, opened when the player targets or picks a
// mobile) and the combat target's (kind 2, the mobile the server names with 0xAA). A new bar asks the
// server for the mobile's status, the status messages fill in its hits, and it goes by itself when
// its mobile leaves the world. Bars name their mobile by serial and look it up every frame.
#pragma once

#include "gump/core/gump.h"

#include <cstdint>
#include <vector>

class CMobile;

class CTargetGump : public CGump {
public:
    static constexpr const char* kDebugName = "target gump";
    static constexpr int32_t kFrameArt = 4200, kFillArt = 4201;
    static constexpr int kFillHue = 90;      // table entry 89
    static constexpr int kPoisonedHue = 64;  // table entry 63: status flag 0x04
    static constexpr int kFillWidth = 34;
    static constexpr int kBelowFoot = 10;
    enum Kind { None = 0, LastTarget = 1, CombatTarget = 2 };

    explicit CTargetGump(CMobile& mobile);
    ~CTargetGump() override;

    void Draw(const Rect& rect) override;
    void OnLButtonDown(int, int) override { ReleaseCaptureHandler(); }
    void OnLButtonUp(int, int) override { ReleaseCaptureHandler(); }
    void OnRButtonDown(int, int) override { ReleaseCaptureHandler(); }
    void OnRButtonUp(int, int) override { ReleaseCaptureHandler(); }
    void Update() override;
    bool IsTargetGump() const override { return true; }

    // The picture: the frame in the mobile's notoriety hue, the fill up to its share of the hits.
    void RedrawBar();
    // The width of the fill for the hits (33 when full).
    static int FillWidth(int hits, int maximumHits);

    int kind = None;
    int maximumHits = 1;
    int hits = 1;
    uint32_t serial = 0;

    // The bars, oldest first.
    static const std::vector<CTargetGump*>& bars();
    static CTargetGump* lastTargetBar();
    static CTargetGump* combatTargetBar();
    static uint32_t lastTargetSerial();
    static uint32_t combatTargetSerial();
    static void setCombatTargetSerial(uint32_t serial);

private:
    CMobile* mobile() const;
};

// A new last-target (kind 1) or combat-target (kind 2) bar for the mobile, replacing the one before.
CTargetGump* OpenLastTargetBar(CMobile& mobile);
CTargetGump* OpenCombatTargetBar(CMobile& mobile);
// Every bar of the mobile takes the hits.
void SetHealthBarHits(const CMobile& mobile, int hits, int maximumHits);
// Every bar of the mobile goes (its mobile turns hidden).
void DeleteHealthBarsOf(const CObj& mobile);
