// The village's sounds: the bell by the hall, whose ring is an effect sequence (0x7B) of a shimmer
// on the bell (0xC0) and its sound (0x54) played three times over, and the music of each area of
// the island (0x6D), sent as the player comes into it.
#include "shard/speech_messages.h"
#include "shard/world_session.h"

#include "audio/songs.h"
#include "datagen/demo_effects.h"
#include "datagen/demo_village_art.h"

namespace shard {

namespace {

namespace w = datagen::demoworld;

constexpr uint8_t kFixedAtPlace = 2, kPositioned = 1;
constexpr uint8_t kRings = 3;
constexpr uint32_t kShimmerHue = 960;  // white
// The shimmer's frame pace and how many updates it stays: one ring each.
constexpr uint8_t kShimmerSpeed = 3, kShimmerUpdates = 14;
constexpr int kBellTop = 12;  // where on the bell the shimmer shows, above its foot

// The areas of the island, the first that holds the player's place being its area: the hall (within
// its walls), the village round the green, and the rest of the island down to the shore.
struct MusicArea {
    const char* name;
    int x0, y0, x1, y1;  // inclusive
    uint16_t song;       // of the client's song list
};
const MusicArea kMusicAreas[] = {
    {"the hall", w::kHallX - 3, w::kHallY - 2, w::kHallX + 3, w::kHallY + 1, 37},               // tavern
    {"the village", w::kCentreX - 9, w::kCentreY - 9, w::kCentreX + 9, w::kCentreY + 9, 31},  // town square
    {"the shore", w::kOriginX, w::kOriginY, w::kOriginX + w::kSize - 1, w::kOriginY + w::kSize - 1, 23},  // seabreak
};
static_assert(sizeof kMusicAreas / sizeof kMusicAreas[0] > 0 && 37 < kSongCount);

int areaOf(int x, int y)
{
    int i = 0;
    for (const MusicArea& a : kMusicAreas) {
        if (x >= a.x0 && x <= a.x1 && y >= a.y0 && y <= a.y1) return i;
        ++i;
    }
    return -1;
}

// The area's music once the player has come into another area.
void followPlayer(WorldSession& s)
{
    WorldState& world = s.world();
    const int area = areaOf(world.player.x, world.player.y);
    if (area == world.village.area) return;
    world.village.area = area;
    if (area < 0) return;
    const MusicArea& a = kMusicAreas[area];
    s.note(std::string("sounds: ") + a.name + ", song " + std::to_string(a.song) + " (" + kSongFiles[a.song] + ")");
    s.send(music(a.song));
}

}  // namespace

void ringBell(WorldSession& s, const WorldThing& bell)
{
    s.note("sounds: the bell rings");
    EffectFields shimmer;
    shimmer.type = kFixedAtPlace;
    shimmer.graphic = static_cast<uint16_t>(datagen::demoeffects::kSpark);
    shimmer.sourceX = shimmer.targetX = static_cast<uint16_t>(bell.x);
    shimmer.sourceY = shimmer.targetY = static_cast<uint16_t>(bell.y);
    shimmer.sourceZ = shimmer.targetZ = static_cast<int8_t>(bell.z + kBellTop);
    shimmer.effectBytes[0] = kShimmerSpeed;
    shimmer.effectBytes[1] = kShimmerUpdates;
    s.send(sequence(0));
    s.send(huedEffect(shimmer, kShimmerHue, 0));
    s.send(sound(kPositioned, datagen::demovillage::kBellSound, static_cast<uint16_t>(bell.x), static_cast<uint16_t>(bell.y),
                 static_cast<uint16_t>(bell.z)));
    s.send(sequence(kRings));
}

void installVillageSounds(WorldSession& session)
{
    session.atStart(followPlayer);
    session.follow([](WorldSession& s, const Bytes&) { followPlayer(s); });
}

}  // namespace shard
