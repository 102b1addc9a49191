#include "messages/environment_messages.h"

#include "appstate/app.h"
#include "audio/sound.h"
#include "base/repeated_report.h"
#include "base/report.h"
#include "messages/handler_support.h"
#include "messages/message_links.h"
#include "messages/message_reader.h"
#include "net/message_catalogue.h"
#include "world/model/light.h"

namespace {

constexpr int kMaxWeatherCount = 70;

void tooShort(const char* what, const MessageReader& r)
{
    ZQReport::error("%s: message of %u bytes is too short; ignored.\n", what, r.length());
}

void HandleSound(const PacketView& m)
{
    MessageReader r(m);
    uint8_t mode = r.u8();
    uint16_t id = r.u16();
    r.u16();  // not used
    int x = r.u16();
    int y = r.u16();
    int z = static_cast<int16_t>(r.u16());
    if (!r.ok()) return tooShort("sound", r);
    if (mode == 0) {
        SwitchSoundStream(id);
        return;
    }
    // The sound table holds ids 0 to 653; a higher id names no sound.
    if (id >= SoundManager::kSoundCount) {
        ZQReport::warning("sound: id %u is past the sound table; ignored.\n", id);
        return;
    }
    MessageLinks& l = messageLinks();
    if (l.sequenceRecording && l.sequenceRecording()) {
        if (l.sequenceSound) l.sequenceSound(id, x, y, z);
        return;
    }
    PlaySoundAt(id, x, y, z);
}

void HandleMusic(const PacketView& m)
{
    MessageReader r(m);
    uint16_t song = r.u16();
    if (!r.ok()) return tooShort("music", r);
    PlaySongNumber(song);
}

// A light level of a message, at most the darkest there is. A level past it is logged, the first of
// a burst in full and the rest counted: a server can send it again and again.
int lightLevel(RepeatedReport& report, const char* what, uint8_t level)
{
    if (level <= thelightthingie::kMaxDarkness) return level;
    report.note("%s: level %d is past %d; taken as %d.\n", what, level, thelightthingie::kMaxDarkness,
                thelightthingie::kMaxDarkness);
    return thelightthingie::kMaxDarkness;
}

// Only a mobile carries a personal light.
void HandlePersonalLight(const PacketView& m)
{
    MessageReader r(m);
    uint32_t serial = r.u32();
    uint8_t level = r.u8();
    if (!r.ok()) return tooShort("personal light", r);
    static RepeatedReport pastDarkest(ReportLog::Kind::Warning, "HandlePersonalLight",
                                      "personal light levels past the darkest, taken as the darkest");
    const int l = lightLevel(pastDarkest, "personal light", level);
    if (CMobile* mobile = FindMobile(serial)) mobile->SetPersonalLight(l);
}

// The overall light level is the world's darkness (the global light level), at most the darkest
// there is; the player's personal light lightens it.
void HandleOverallLight(const PacketView& m)
{
    MessageReader r(m);
    uint8_t level = r.u8();
    if (!r.ok()) return tooShort("overall light", r);
    static RepeatedReport pastDarkest(ReportLog::Kind::Warning, "HandleOverallLight",
                                      "overall light levels past the darkest, taken as the darkest");
    thelightthingie::SetGlobalLightLevel(lightLevel(pastDarkest, "overall light", level));
}

void HandleWeather(const PacketView& m)
{
    MessageReader r(m);
    uint8_t kind = r.u8();
    uint8_t count = r.u8();
    uint8_t temperature = r.u8();
    if (!r.ok()) return tooShort("weather", r);
    int n = count > kMaxWeatherCount ? kMaxWeatherCount : count;
    if (messageLinks().weather) messageLinks().weather(kind, n, temperature);
}

void HandleTime(const PacketView& m)
{
    MessageReader r(m);
    uint8_t hour = r.u8();
    uint8_t minute = r.u8();
    uint8_t second = r.u8();
    if (!r.ok()) return tooShort("time of day", r);
    theApp().SetGameTime(hour, minute, second);
}

}  // namespace

void InstallEnvironmentHandlers()
{
    installPacketHandler(0x54, HandleSound);
    installPacketHandler(0x6D, HandleMusic);
    installPacketHandler(0x4E, HandlePersonalLight);
    installPacketHandler(0x4F, HandleOverallLight);
    installPacketHandler(0x65, HandleWeather);
    installPacketHandler(0x5B, HandleTime);
}
