// Action sequences: while the server has a sequence open, effect requests, mobile animations and
// positioned sounds are recorded as typed records instead of being played; once closed with a
// repeat count the sequence plays them one after another (each effect or animation until it ends,
// sounds at once) and repeats the whole. Records name objects by serial and look them up when they
// start; a record whose object has gone is skipped.
#pragma once

#include "world/effects/effects.h"

#include <cstdint>
#include <functional>
#include <vector>

class CMobile;
class CObj;

// The record types, as the server's requests map onto them.
enum SequenceRecordType : int {
    kSeqFixedAt = 0,
    kSeqFixedOn = 1,
    kSeqLightning = 2,
    kSeqMoving = 3,
    kSeqMovingToObject = 4,
    kSeqMovingFromObject = 5,
    kSeqMovingBetweenObjects = 6,
    kSeqAnimation = 7,
    kSeqSound = 8,
    kSeqHuedOffset = 9,  // types 9-15 are 0-6 with hue and render mode (2 + 9 = hued lightning)
    kSeqAnimationToo = 16,
};

struct SequenceRecord {
    int type = 0;
    // Effects (0-6, 9-15): the request without its object pointers (hue and render mode 0 for the
    // plain types); sounds (8): the id's position is the request's source location.
    EffectRequest effect;
    uint32_t sourceSerial = 0, targetSerial = 0;  // the animated mobile is sourceSerial
    // Animations (7, 16).
    int action = 0, frameCount = 0, frameDelay = 0, repeatCount = 0;
    bool backward = false, pingPong = false;
    int soundId = 0;
};

class CSequence {
public:
    CSequence();
    ~CSequence();
    CSequence(const CSequence&) = delete;
    CSequence& operator=(const CSequence&) = delete;

    // Appends a record.
    void Add(const SequenceRecord& record);
    // The running step has finished: advance (through the repeats) and start records until one
    // waits for an effect or an animation; the sequence deletes itself after its last run.
    void Next();
    const std::vector<SequenceRecord>& records() const { return m_records; }
    int repeatCount() const { return m_repeat; }

    // ---- the server's open and close (message 0x7B)
    static bool Recording();
    // A new empty sequence becomes the current one; false (nothing changes) when one is open.
    static bool Begin();
    // Closes the open sequence with the repeat count and starts it (one without records is deleted);
    // false when none is open.
    static bool End(int repeatCount);
    static CSequence* Current();

    // ---- recording while open: true when the request was recorded.
    // An effect request of a kind (0 moving, 1 lightning, 2 fixed at a location, 3 fixed on an
    // object), hued or not.
    static bool RecordEffect(int kind, const EffectRequest& request, bool hued);
    static bool RecordAnimation(CMobile& mobile, int action, int frames, int delay, int repeat, bool backward,
                                bool pingPong);
    static bool RecordSound(int id, int x, int y, int z);

    // ---- the running steps
    // An effect of this sequence ended by itself: the sequence goes on now. Ended by something
    // else (closing all effects, shutdown), it goes on at the next RunPending.
    static void EffectEnded(CSequence* sequence, bool byItself);
    // The animation a sequence waited for ended, or its mobile is gone (then later).
    static void AnimationEnded(CMobile& mobile);
    static void MobileGone(CMobile& mobile);
    // Continues the sequences that wait to go on (once per update).
    static void RunPending();
    // Deletes every sequence (the open one too); tests and the world's reset.
    static void DeleteAll();
    // The number of live sequences (open or running).
    static int LiveCount();

    // The positioned sound of a sound record. Empty: SoundManager::PlaySound3D at full volume.
    static std::function<void(int id, int x, int y, int z)>& playSoundHook();

private:
    // Starts the current record: true when it waits (an effect or an animation was started).
    bool execute(const SequenceRecord& record);

    std::vector<SequenceRecord> m_records;
    size_t m_current = 0;
    int m_repeat = 0;
    bool m_running = false;  // inside Next: a nested Next only marks more work
    bool m_again = false;
};
