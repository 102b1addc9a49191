// The effects and action sequences joined to the server's messages, the sound of sequences and the
// view scrolling of walking.
#include "app/services.h"

#include "gump/core/gump_manager.h"
#include "messages/message_links.h"
#include "world/effects/effects.h"
#include "world/effects/sequence.h"
#include "world/model/objects.h"
#include "world/move/walk.h"

void wireEffects()
{
    // The lambdas below capture nothing, so the hooks they are stored in stay valid after this
    // function returns.
    EffectManager::Install();
    MessageLinks& l = messageLinks();
    l.graphicEffect = [](const GraphicEffect& e) {
        // The first two bytes are passed on as numbers; the other four are flags, where any value
        // but 0 means true.
        const uint8_t* b = e.effectBytes;
        // Both calls take the same arguments in the same order, and the hued one adds hue and
        // render mode at the end. A change to the shared arguments has to be made in both.
        if (e.hasHue)
            EffectManager::CreateHuedEffect(e.type, e.source, e.target, e.graphic, e.sourceX, e.sourceY, e.sourceZ,
                                            e.targetX, e.targetY, e.targetZ, b[0], b[1], b[2] != 0, b[3] != 0,
                                            b[4] != 0, b[5] != 0, e.hue, e.renderMode);
        else
            EffectManager::CreateGraphicEffect(e.type, e.source, e.target, e.graphic, e.sourceX, e.sourceY, e.sourceZ,
                                               e.targetX, e.targetY, e.targetZ, b[0], b[1], b[2] != 0, b[3] != 0,
                                               b[4] != 0, b[5] != 0);
    };
    l.movingEffect = [](const MovingEffect& e) {
        const bool fixedDirection = e.option1 != 0, explode = e.option2 != 0;
        // The form says which ends are objects and which are coordinates. The source or target
        // pointer is dereferenced without a test in the forms that use it, so whoever fills in the
        // effect must set it for those forms. A form not listed creates nothing.
        switch (e.form) {
        case MovingEffect::BetweenObjects:
            EffectManager::CreateMovingEffectBetweenObjects(e.graphic, *e.source, *e.target, e.speed, fixedDirection,
                                                            explode);
            break;
        case MovingEffect::FromObject:
            EffectManager::CreateMovingEffectFromObject(e.graphic, *e.source, e.targetX, e.targetY, e.targetZ, e.speed,
                                                        fixedDirection, explode);
            break;
        case MovingEffect::ToObject:
            EffectManager::CreateMovingEffectToObject(e.graphic, e.sourceX, e.sourceY, e.sourceZ, *e.target, e.speed,
                                                      fixedDirection, explode);
            break;
        case MovingEffect::BetweenLocations:
            EffectManager::CreateMovingEffect(e.graphic, e.sourceX, e.sourceY, e.sourceZ, e.targetX, e.targetY,
                                              e.targetZ, e.speed, fixedDirection, explode);
            break;
        }
    };
    // These four hooks belong together: the message side can ask whether a sequence is being
    // recorded, and opens and closes one with begin and end. Sounds passed to sequenceSound are
    // recorded into the sequence through RecordSound, while playSoundHook below supplies the
    // function that plays them.
    l.sequenceRecording = CSequence::Recording;
    l.beginSequence = [] { CSequence::Begin(); };
    l.endSequence = [](int repeatCount) { CSequence::End(repeatCount); };
    l.sequenceSound = [](int id, int x, int y, int z) { CSequence::RecordSound(id, x, y, z); };
    // A sound record plays as a positioned sound from the server does.
    CSequence::playSoundHook() = PlaySoundAt;
    // Effects stand in the view: they move with it when walking scrolls it.
    walkHooks().viewScrolled = CGumpManager::ScrollEffects;
}
