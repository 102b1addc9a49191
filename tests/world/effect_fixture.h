// The fixture of the effect and sequence tests: the demo island with the effects wired in and a
// manual clock, one client update at a time.
#pragma once

#include "frame_fixture.h"

#include "gump/core/gump_manager.h"
#include "platform/clock.h"
#include "world/effects/effects.h"
#include "world/effects/sequence.h"
#include "world/model/mobileanim.h"

namespace worldtest {

class EffectTest : public IslandTest {
public:
    platform::ManualClock clock{100000};

    void SetUp() override
    {
        platform::setClock(&clock);
        IslandTest::SetUp();
        EffectManager::Install();
    }
    void TearDown() override
    {
        while (CGump* g = CGumpManager::head()) delete g;
        CSequence::DeleteAll();
        IslandTest::TearDown();
        platform::setClock(nullptr);
    }
    // One update of the client: the gumps (effects step), then the animations.
    void step()
    {
        clock.advance(100);
        CGumpManager::Update();
        DrawManager::UpdateAnimations();
    }
    static CEffectGump* onlyEffect()
    {
        CEffectGump* found = nullptr;
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (g->IsEffectGump()) {
                if (found) return nullptr;
                found = static_cast<CEffectGump*>(g);
            }
        return found;
    }
    // A villager of the island (not the player).
    static CMobile* villager()
    {
        for (CMobile* m = CObjectManager::mobileList.head; m; m = m->mobileLinks.next)
            if (!m->IsPlayer() && m->inList) return m;
        return nullptr;
    }
    static void moveTo(CObj& o, int x, int y, int z)
    {
        o.RemoveFromDrawList();
        o.locX = static_cast<int16_t>(x);
        o.locY = static_cast<int16_t>(y);
        o.locZ = static_cast<int16_t>(z);
        o.AddToDrawList();
    }
};

}  // namespace worldtest
