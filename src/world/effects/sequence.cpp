/*
 * Plays back recorded lists of effects, animations and sounds one after another. Between Begin and
 * End, the Record functions append to the single open sequence. End closes it and starts the first
 * record, and from then on each sequence moves itself along through Next. A record that shows
 * something parks the sequence on the effect or mobile it started, and the end of that effect or
 * animation comes back through EffectEnded, either at once or queued for RunPending. All sequences
 * sit in one shared state that owns them, and a sequence deletes itself after its last round.
 */
#include "world/effects/sequence.h"

#include "audio/sound.h"
#include "base/report.h"
#include "world/effects/effects.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <algorithm>
#include <memory>

namespace {

// `live` owns the sequences, while `open` and `pending` only borrow them, so destroy takes a
// sequence out of both before its owner is erased.
struct SequenceState {
    std::vector<std::unique_ptr<CSequence>> live;  // every sequence, open or running
    CSequence* open = nullptr;
    std::vector<CSequence*> pending;  // sequences to go on at the next update
    int executing = 0;                // starting a record: its animation is not recorded again
};

// Never destroyed: sequences still running at exit would otherwise be deleted after the object and
// gump lists their destructor tidies.
SequenceState& state()
{
    static SequenceState& s = *new SequenceState;
    return s;
}

// Compares addresses only and never dereferences `s`, so it may be asked about a sequence that is
// already deleted.
bool isLive(const CSequence* s)
{
    for (const auto& p : state().live)
        if (p.get() == s) return true;
    return false;
}

// Deletes `s` when it is live, so the caller must not touch it afterwards.
void destroy(CSequence* s)
{
    SequenceState& st = state();
    if (st.open == s) st.open = nullptr;
    st.pending.erase(std::remove(st.pending.begin(), st.pending.end(), s), st.pending.end());
    auto it = std::find_if(st.live.begin(), st.live.end(), [s](const auto& p) { return p.get() == s; });
    if (it != st.live.end()) st.live.erase(it);  // deletes it
}

// False means nothing was stored and the caller has to act on the request itself.
bool record(SequenceRecord r)
{
    CSequence* s = state().open;
    if (!s || state().executing) return false;
    s->Add(r);
    return true;
}

// 0 for null and for objects that are not dynamic; lookUp turns 0 back into null, so a record that
// needs such an object is passed over when played.
uint32_t serialOf(const CObj* o)
{
    return o && o->IsDynamic() ? static_cast<const CDynamicObj*>(o)->serial : 0;
}

// The object a record names, or null when it has gone.
CObj* lookUp(uint32_t serial)
{
    return serial ? CObjectManager::FindObject(serial) : nullptr;
}
CMobile* lookUpMobile(uint32_t serial)
{
    CObj* o = lookUp(serial);
    return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
}

}  // namespace

CSequence::CSequence() { ZQReport::debug("CSequence::CSequence(): begin.\n"); }

CSequence::~CSequence()
{
    // No effect or mobile may keep naming a deleted sequence.
    SequenceState& st = state();
    st.pending.erase(std::remove(st.pending.begin(), st.pending.end(), this), st.pending.end());
    for (CMobile* m = CObjectManager::mobileList.head; m; m = m->mobileLinks.next)
        if (m->sequence == this) m->sequence = nullptr;
    EffectManager::ForgetSequence(this);
}

void CSequence::Add(const SequenceRecord& r) { m_records.push_back(r); }

// Iterative: records that do not wait (sounds, records whose object has gone) are passed in a loop,
// however many there are and however often the sequence repeats.
void CSequence::Next()
{
    // Called again from inside execute, when what a record started has already ended: only a note
    // is left, and the outer loop goes on to the following record instead of recursing.
    if (m_running) {
        m_again = true;
        return;
    }
    m_running = true;
    bool advance = true;
    for (;;) {
        m_again = false;
        // With two records, `m_current` goes from "before the first" to 0, then 1, then 2, which
        // ends the round. A repeat count of 3 plays three rounds (3, 2, 1); 0 and 1 both play one.
        if (advance && ++m_current >= m_records.size()) {
            if (m_repeat <= 1 || m_records.empty()) {
                // This object is gone after the call, so no member may be used, not even to reset
                // `m_running`.
                destroy(this);
                return;
            }
            --m_repeat;
            m_current = 0;
        }
        advance = true;
        const bool waits = execute(m_records[m_current]);
        if (waits && !m_again) break;  // an effect or animation runs; it calls Next when it ends
    }
    m_running = false;
}

// Starts one record and answers whether the sequence must wait for it. Answering true without
// something that later reports its end would stall the sequence.
bool CSequence::execute(const SequenceRecord& r)
{
    SequenceState& st = state();
    // Hued records share the handling of their plain kind; their hue and render mode travel in the
    // request.
    const int base = r.type >= kSeqHuedOffset && r.type < kSeqAnimationToo ? r.type - kSeqHuedOffset : r.type;
    if (r.type == kSeqSound) {
        const EffectRequest& at = r.effect;
        if (playSoundHook()) playSoundHook()(r.soundId, at.sourceX, at.sourceY, at.sourceZ);
        else if (SoundManager* m = soundManager()) m->PlaySound3D(r.soundId, at.sourceX, at.sourceY, 1.0f, false, 0, false);
        return false;
    }
    if (r.type == kSeqAnimation || r.type == kSeqAnimationToo) {
        CMobile* m = lookUpMobile(r.sourceSerial);
        if (!m) return false;
        CSequence* previous = m->sequence;
        // Cleared before Animate, so that an AnimationEnded arriving during that call finds no
        // sequence and advances nothing. Another sequence that was waiting on this mobile is
        // queued, as its animation is being replaced.
        m->sequence = nullptr;
        if (previous && previous != this) EffectEnded(previous, false);
        // While the count is above 0, the Record functions refuse, so this animation plays instead
        // of being added to a sequence that happens to be open.
        ++st.executing;
        m->Animate(r.action, r.frameCount, r.frameDelay, r.repeatCount, r.backward, r.pingPong);
        --st.executing;
        // No animation started, so no end would be reported; the sequence moves on.
        if (!m->animating) return false;
        m->sequence = this;
        return true;
    }
    if (base < kSeqFixedAt || base > kSeqMovingBetweenObjects) {
        ZQReport::warning("CSequence: record of type %d is not known; skipped.\n", r.type);
        return false;
    }
    EffectRequest q = r.effect;
    // Every object a record refers to must still be there.
    const bool needsSource = base == kSeqFixedOn || base == kSeqLightning || base == kSeqMovingFromObject ||
                             base == kSeqMovingBetweenObjects;
    const bool needsTarget = base == kSeqMovingToObject || base == kSeqMovingBetweenObjects;
    // The request was stored with null object pointers; they are filled in from the serials here.
    if (needsSource && !(q.source = lookUp(r.sourceSerial))) return false;
    if (needsTarget && !(q.target = lookUp(r.targetSerial))) return false;
    CEffectGump* e = nullptr;
    switch (base) {
    case kSeqFixedAt: e = CEffectGump::MakeFixedAt(q); break;
    case kSeqFixedOn:
        if (q.source->IsMobile()) e = CEffectGump::MakeFixedOn(*static_cast<CMobile*>(q.source), q);
        break;
    case kSeqLightning: e = CEffectGump::MakeLightning(*q.source, q.hue, q.renderMode); break;
    default: e = CEffectGump::MakeMoving(q); break;
    }
    if (!e) return false;
    e->sequence = this;
    return true;
}

bool CSequence::Recording() { return state().open != nullptr; }
CSequence* CSequence::Current() { return state().open; }

// Sequences do not nest: a second Begin before End is refused and the open one stays as it is.
bool CSequence::Begin()
{
    SequenceState& st = state();
    if (st.open) return false;
    st.live.push_back(std::make_unique<CSequence>());
    st.open = st.live.back().get();
    return true;
}

bool CSequence::End(int repeatCount)
{
    SequenceState& st = state();
    CSequence* s = st.open;
    if (!s) return false;
    // Closed before playing, so that requests made from here on are no longer recorded into it.
    st.open = nullptr;
    s->m_repeat = repeatCount;
    if (s->m_records.empty()) {
        destroy(s);
        return true;
    }
    // Start at the first record: Next advances from "before the first".
    s->m_current = static_cast<size_t>(-1);
    // May already delete `s`, when no record has anything to wait for.
    s->Next();
    return true;
}

// True means the request is dealt with, including those dropped for want of a source or for an
// unknown kind; false means the caller creates the effect now.
bool CSequence::RecordEffect(int kind, const EffectRequest& q, bool hued)
{
    if (!state().open || state().executing) return false;
    SequenceRecord r;
    r.effect = q;
    r.effect.source = r.effect.target = nullptr;  // objects are named by serial
    if (!hued) r.effect.hue = r.effect.renderMode = 0;
    r.sourceSerial = serialOf(q.source);
    r.targetSerial = serialOf(q.target);
    switch (kind) {
    case 0:
        // A source without a target, for example, gives kSeqMovingFromObject, which then uses the
        // target location.
        r.type = q.source ? (q.target ? kSeqMovingBetweenObjects : kSeqMovingFromObject)
                          : (q.target ? kSeqMovingToObject : kSeqMoving);
        break;
    case 1:
        if (!q.source) return true;  // nothing to show, nothing to record
        r.type = kSeqLightning;
        break;
    case 2: r.type = kSeqFixedAt; break;
    case 3:
        if (!q.source) return true;
        r.type = kSeqFixedOn;
        break;
    default: return true;
    }
    if (hued) r.type += kSeqHuedOffset;
    return record(r);
}

bool CSequence::RecordAnimation(CMobile& m, int action, int frames, int delay, int repeat, bool backward,
                                bool pingPong)
{
    SequenceRecord r;
    r.type = kSeqAnimation;
    r.sourceSerial = m.serial;
    r.action = action;
    r.frameCount = frames;
    r.frameDelay = delay;
    r.repeatCount = repeat;
    r.backward = backward;
    r.pingPong = pingPong;
    return record(r);
}

// The position is kept in the effect request's source fields, where execute reads it.
bool CSequence::RecordSound(int id, int x, int y, int z)
{
    SequenceRecord r;
    r.type = kSeqSound;
    r.soundId = id;
    r.effect.sourceX = x;
    r.effect.sourceY = y;
    r.effect.sourceZ = z;
    return record(r);
}

// An effect that ended by itself advances its sequence at once. One removed from outside only
// queues it, and only once, since a second entry would call Next twice and cut the following
// record short.
void CSequence::EffectEnded(CSequence* s, bool byItself)
{
    if (!s || !isLive(s)) return;
    if (byItself) {
        s->Next();
        return;
    }
    SequenceState& st = state();
    if (std::find(st.pending.begin(), st.pending.end(), s) == st.pending.end()) st.pending.push_back(s);
}

void CSequence::AnimationEnded(CMobile& m)
{
    CSequence* s = m.sequence;
    // Cleared first: Next may start another animation on this same mobile and set the field again,
    // which a later clearing would wipe out.
    m.sequence = nullptr;
    EffectEnded(s, true);
}

// Queued rather than advanced, so that no new effect or animation is started while the mobile is
// being removed.
void CSequence::MobileGone(CMobile& m)
{
    CSequence* s = m.sequence;
    m.sequence = nullptr;
    EffectEnded(s, false);
}

void CSequence::RunPending()
{
    SequenceState& st = state();
    // Each Next may queue again (its new effect closed at once); run only what waits now.
    std::vector<CSequence*> now;
    now.swap(st.pending);
    // Checked for each one, because an earlier Next in this loop can lead to the deletion of a
    // later sequence.
    for (CSequence* s : now)
        if (isLive(s)) s->Next();
}

void CSequence::DeleteAll()
{
    SequenceState& st = state();
    st.open = nullptr;
    st.pending.clear();
    while (!st.live.empty()) destroy(st.live.back().get());
}

int CSequence::LiveCount() { return static_cast<int>(state().live.size()); }

// Returned by reference so that it can be assigned; while it is empty, sounds go to the sound
// manager.
std::function<void(int, int, int, int)>& CSequence::playSoundHook()
{
    static std::function<void(int, int, int, int)> hook;
    return hook;
}
