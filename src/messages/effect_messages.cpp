/*
 * Decodes the messages that animate the world and passes them on: graphical effects as a
 * GraphicEffect, dragged items as a MovingEffect, an animation straight to its mobile. The
 * handlers read their fields in message order and test the reader afterwards, so a short message
 * is logged and changes nothing. The receivers are optional callbacks in messageLinks(), checked
 * before use. HandleSequence asks those links, not a flag of its own, whether a sequence is being
 * recorded.
 */
#include "messages/effect_messages.h"

#include "base/report.h"
#include "gump/core/gump_manager.h"
#include "messages/handler_support.h"
#include "messages/message_links.h"
#include "messages/message_reader.h"
#include "net/message_catalogue.h"

namespace {

// The fields 0x70 and 0xC0 share; the mobiles of the serials when they are known mobiles.
bool readGraphicEffect(MessageReader& r, GraphicEffect& e)
{
    e.type = r.u8();
    e.sourceSerial = r.u32();
    e.targetSerial = r.u32();
    e.graphic = r.u16();
    e.sourceX = r.u16();
    e.sourceY = r.u16();
    e.sourceZ = r.s8();
    e.targetX = r.u16();
    e.targetY = r.u16();
    e.targetZ = r.s8();
    for (uint8_t& b : e.effectBytes) b = r.u8();
    if (!r.ok()) return false;
    // The lookups wait until the fields are known to be complete. Source and target are null for
    // an unknown serial and for an object that is not a mobile.
    e.source = FindMobile(e.sourceSerial);
    e.target = FindMobile(e.targetSerial);
    return true;
}

void HandleGraphicEffect(const PacketView& m)
{
    MessageReader r(m);
    GraphicEffect e;
    if (!readGraphicEffect(r, e)) {
        ZQReport::error("graphical effect: message of %u bytes is too short; ignored.\n", r.length());
        return;
    }
    if (messageLinks().graphicEffect) messageLinks().graphicEffect(e);
}

void HandleHuedEffect(const PacketView& m)
{
    MessageReader r(m);
    GraphicEffect e;
    bool ok = readGraphicEffect(r, e);
    e.hasHue = true;
    e.hue = r.u32();
    e.renderMode = r.u32();
    // Both results count: ok covers the shared fields, r.ok() the hue and render mode behind them.
    // Before this test e may hold values of a failed read, so it must not be passed on earlier.
    if (!ok || !r.ok()) {
        ZQReport::error("hued effect: message of %u bytes is too short; ignored.\n", r.length());
        return;
    }
    if (messageLinks().graphicEffect) messageLinks().graphicEffect(e);
}

void HandleDraggedItemEffect(const PacketView& m)
{
    MessageReader r(m);
    MovingEffect e;
    uint16_t graphic = r.u16();
    uint8_t increment = r.u8();
    r.u16();  // two values that are not used
    r.u16();
    uint32_t sourceSerial = r.u32();
    e.sourceX = r.u16();
    e.sourceY = r.u16();
    e.sourceZ = r.s8();
    uint32_t targetSerial = r.u32();
    e.targetX = r.u16();
    e.targetY = r.u16();
    e.targetZ = r.s8();
    if (!r.ok()) {
        ZQReport::error("dragged-item effect: message of %u bytes is too short; ignored.\n", r.length());
        return;
    }
    // The sum is cut to 16 bits: graphic 0x0EED with increment 2 gives 0x0EEF, and 0xFFFF with 1
    // wraps to 0.
    e.graphic = static_cast<uint16_t>(graphic + increment);
    e.source = FindMobile(sourceSerial);
    e.target = FindMobile(targetSerial);
    // An end whose serial is no known mobile counts as a place. A drag from a known mobile to an
    // item is FromObject, since FindMobile gives null for the item.
    if (e.source && e.target) e.form = MovingEffect::BetweenObjects;
    else if (e.source) e.form = MovingEffect::FromObject;
    else if (e.target) e.form = MovingEffect::ToObject;
    else e.form = MovingEffect::BetweenLocations;
    if (messageLinks().movingEffect) messageLinks().movingEffect(e);
}

void HandleMobileAnimation(const PacketView& m)
{
    MessageReader r(m);
    uint32_t serial = r.u32();
    uint16_t action = r.u16();
    uint16_t frameCount = r.u16();
    uint16_t repeatCount = r.u16();
    uint8_t backward = r.u8();
    uint8_t reverseAtEnd = r.u8();
    uint8_t delay = r.u8();
    if (!r.ok()) {
        ZQReport::error("mobile animation: message of %u bytes is too short; ignored.\n", r.length());
        return;
    }
    // Animate takes the delay before the repeat count, while the message carries it last. An
    // animation for an unknown mobile is dropped without a log line.
    if (CMobile* mobile = FindMobile(serial))
        mobile->Animate(action, frameCount, delay, repeatCount, backward != 0, reverseAtEnd != 0);
}

// A server's slip with the sequences is logged and shown in a waiting box, whose button closes it.
// While another box holds the client (a modal gump), only the log takes it: a flood of such
// messages cannot pile boxes up.
void sequenceSlip(const char* text)
{
    if (CGumpManager::modalGump()) {
        ZQReport::warning("effect sequence: %s (a box is already up; not shown)\n", text);
        return;
    }
    CGumpManager::OpenWaitingGump(text);
}

// A second start keeps the sequence being recorded and an end without a start is dropped.
void HandleSequence(const PacketView& m)
{
    MessageReader r(m);
    uint8_t repeatCount = r.u8();
    if (!r.ok()) {
        ZQReport::error("effect sequence: message of %u bytes is too short; ignored.\n", r.length());
        return;
    }
    MessageLinks& l = messageLinks();
    // Without a sequenceRecording link the answer is no: a start goes to beginSequence and an end
    // is reported as a slip.
    bool recording = l.sequenceRecording && l.sequenceRecording();
    // One byte carries both meanings: 0 starts a sequence, 1 to 255 ends it with that repeat
    // count.
    if (repeatCount == 0) {
        if (recording) {
            ZQReport::warning("effect sequence: already sequencing! (the current one goes on)\n");
            sequenceSlip("already sequencing!");
        } else if (l.beginSequence) {
            l.beginSequence();
        }
        return;
    }
    if (!recording) {
        ZQReport::warning("effect sequence: not sequencing! (end of %u repeats ignored)\n", repeatCount);
        sequenceSlip("not sequencing!");
        return;
    }
    if (l.endSequence) l.endSequence(repeatCount);
}

}  // namespace

void InstallEffectHandlers()
{
    installPacketHandler(0x70, HandleGraphicEffect);
    installPacketHandler(0xC0, HandleHuedEffect);
    installPacketHandler(0x23, HandleDraggedItemEffect);
    installPacketHandler(0x6E, HandleMobileAnimation);
    installPacketHandler(0x7B, HandleSequence);
}
