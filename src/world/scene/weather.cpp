/*
 * Keeps one shared weather state and turns server messages and frame updates into rain or snow
 * over the game area. A message sets how many particles are wanted; each update moves the live
 * count at most one step toward that number, then ages, blows and moves the particles. A particle
 * that expires or leaves the area is reused in place, not deleted. Slots and count stay in step
 * because creation fills a slot and the particle's destructor empties it, whoever deletes the
 * gump.
 */
#include "world/scene/weather.h"

#include "appstate/app.h"
#include "audio/sound.h"
#include "base/report.h"
#include "config/config.h"
#include "gfx/graphic_manager.h"
#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gump/core/gump_manager.h"
#include "gump/text/text_manager.h"

#include <algorithm>

namespace {

WeatherManager::State& weather()
{
    static WeatherManager::State s;
    return s;
}

bool snowing() { return weather().kind == WeatherManager::kSnow; }

int areaWidth() { return GraphicManager::getGameplayWindowPixelWidth(); }
int areaHeight() { return GraphicManager::getGameplayWindowPixelHeight(); }

void systemText(const char* text)
{
    if (weatherHooks().systemText) weatherHooks().systemText(text);
    else TextManager::AddSystemText(0, 3, text);
}

// Without a hook and without a sound manager the request is dropped silently.
void playSound(int id)
{
    if (weatherHooks().playSound) weatherHooks().playSound(id);
    else if (SoundManager* s = soundManager()) s->PlaySound(id, 0, 0, false, 0, true);
}

// A new particle of the kind in the first free slot, on top of the gump list.
void makeParticle(bool rain)
{
    WeatherManager::State& s = weather();
    if (s.wanted > WeatherManager::kMaxParticles) return;
    auto free = std::find(s.slots.begin(), s.slots.end(), nullptr);
    if (free == s.slots.end()) return;
    // With the art missing no flake is made, so the count stays below the wanted number and Update
    // tries again on each later call.
    if (!rain) {
        int w = 0, h = 0;
        GumpArtGetSize(WeatherManager::kSnowNeedsArt, &w, &h);
        if (w == 0 || h == 0) return;
    }
    int x = CApp::Random(areaWidth());
    int y = CApp::Random(areaHeight());
    int slot = static_cast<int>(free - s.slots.begin());
    auto* p = new CWeatherParticleGump(x, y, rain ? WeatherManager::kRainPixels : WeatherManager::kSnowPixels, slot);
    if (rain) {
        p->dx = 16;
        p->dy = 16;
        p->lifetime = CApp::Random(10) + 10;
    } else {
        p->dx = CApp::Random(4) + 2;
        p->dy = CApp::Random(4) + 2;
        p->lifetime = CApp::Random(40) + 40;
    }
    *free = p;
    // Paired with the decrement in forget, which the particle's destructor reaches.
    ++s.count;
    CGumpManager::AddGump(p);
}

// Deletes the particle of the first occupied slot (its destructor empties the slot).
void removeFirstParticle()
{
    WeatherManager::State& s = weather();
    for (CWeatherParticleGump* p : s.slots)
        if (p) {
            delete p;
            return;
        }
}

// Empty slots are harmless, since deleting null does nothing. Each destructor nulls its own slot
// during the loop, which is fine because the array never changes size.
void deleteAllParticles()
{
    for (CWeatherParticleGump* p : weather().slots) delete p;
}

// One gust step; runs once per particle per update, as the wind's timing expects.
void stepWind()
{
    // The count grows per particle, not per update: with 70 particles it advances 70 each update,
    // so the strength changes about every 1.4 updates.
    WeatherManager::Wind& w = weather().wind;
    if (snowing() && CApp::Random(25000) == 10) {
        w.gust = true;
        w.maximum = CApp::Random(10);
        w.current = 0;
        w.delta = 2;
        w.length = CApp::Random(500) + 15000;
        w.count = 0;
    }
    if (!w.gust) {
        w.current = 0;
        w.delta = 0;
        return;
    }
    ++w.count;
    // Strength climbs by 2 every 100 steps up to the maximum, then falls the same way after half
    // the length. With maximum 7 it goes 2, 4, 6, 7 and later 5, 3, 1, 0.
    if (w.count % 100 == 0) w.current = std::clamp(w.current + w.delta, 0, w.maximum);
    // The test for a positive delta makes the sign flip once per gust; otherwise it would flip on
    // every step of the second half.
    if (w.count > w.length / 2 && w.delta > 0) w.delta = -w.delta;
    if (w.count > w.length) {
        w.gust = false;
        w.count = 0;
        w.length = 0;
    }
}

void respawn(CWeatherParticleGump* p)
{
    p->dx = CApp::Random(4) + 2;
    p->dy = CApp::Random(4) + 2;
    p->x = CApp::Random(areaWidth());
    p->y = CApp::Random(areaHeight());
    if (snowing()) {
        p->lifetime = CApp::Random(40) + 40;
        // The art is cut to the 3 x 3 picture, whatever its size.
        if (GumpBitmap* picture = p->picture())
            GumpArtDraw(CopySpan, WeatherManager::kSnowArt, 0, 0, picture->pixels(), picture->width, picture->height);
    } else {
        p->lifetime = CApp::Random(10) + 10;
    }
}

}  // namespace

// ---- CWeatherParticleGump -----------------------------------------------------------------------

CWeatherParticleGump::CWeatherParticleGump(int px, int py, const uint16_t* pixels, int slotIndex)
    : CDumbGump(px, py, nullptr, kSize, kSize, 0, pixels, -1), slot(slotIndex)
{
}

CWeatherParticleGump::~CWeatherParticleGump() { WeatherManager::forget(this); }

// ---- WeatherManager -----------------------------------------------------------------------------

const uint16_t WeatherManager::kRainPixels[9] = {0x01A5, 0x001E, 0x001E, 0x01A5, 0x001E, 0x01A5, 0x001E, 0x001E, 0x01A5};
const uint16_t WeatherManager::kSnowPixels[9] = {0x001E, 0x7FFF, 0x001E, 0x7FFF, 0x7FFF, 0x7FFF, 0x001E, 0x7FFF, 0x001E};

WeatherHooks& weatherHooks()
{
    static WeatherHooks hooks;
    return hooks;
}

const WeatherManager::State& WeatherManager::state() { return weather(); }

// The slot must still name this very particle, so a particle that was never entered in the table,
// or whose slot holds another, leaves the count alone.
void WeatherManager::forget(const CWeatherParticleGump* particle)
{
    State& s = weather();
    int slot = particle->slot;
    if (slot < 0 || slot >= kMaxParticles || s.slots[static_cast<size_t>(slot)] != particle) return;
    s.slots[static_cast<size_t>(slot)] = nullptr;
    --s.count;
}

void WeatherManager::startup()
{
    ZQReport::debug("WeatherManager::startup: begin.\n");
    // Must come before the reset: the destructors look themselves up in the table, and clearing it
    // first would lose the pointers.
    deleteAllParticles();
    weather() = State{};
}

void WeatherManager::shutdown()
{
    deleteAllParticles();
    weather() = State{};
}

// Leaves the wanted number, age and wind as they were; Update ignores them while the kind is none.
void WeatherManager::Clear()
{
    weather().kind = kNone;
    deleteAllParticles();
}

void WeatherManager::HandlePacket(int kind, int count, int)
{
    if (config().FilterWeather) return;
    State& s = weather();
    // Done before the kind is looked at, so even a message that changes nothing else postpones the
    // thinning.
    s.age = 0;
    if (kind == 254) return;  // season and temperature only
    // Every count above the table's size means a full table.
    count = std::clamp(count, 0, kMaxParticles);
    if (s.kind != kNone) {
        if (kind == 4) return;
        if (kind == 0) {
            // The weather ends: nothing is left to follow the count (a particle made now would
            // never move again).
            Clear();
            s.wanted = 0;
            return;
        }
        // Only the difference is made or removed: going from 40 wanted to 25 removes 15. Removing
        // from an already empty table does nothing.
        if (count > s.wanted) {
            for (int i = s.wanted; i < count; ++i) makeParticle(kind == kRain);
        } else {
            for (int i = count; i < s.wanted; ++i) removeFirstParticle();
        }
        s.wanted = count;
        return;
    }
    if (kind == kRain) {
        systemText("It begins to rain.");
    } else if (kind == kSnow) {
        systemText("It begins to snow.");
        playSound(kSnowSound);
    } else {
        return;
    }
    // The kind stays set even after thinning has removed every particle, so a later message then
    // only adjusts the number, without announcing the weather again.
    s.kind = kind;
    s.wanted = count;
    for (int i = 0; i < count; ++i) makeParticle(kind == kRain);
}

void WeatherManager::Update()
{
    State& s = weather();
    if (s.kind == kNone) return;
    if (s.count < s.wanted) makeParticle(s.kind == kRain);
    else if (s.count > s.wanted) removeFirstParticle();
    ++s.age;
    // Lowers the goal by 2 per update while the step above removes one particle, so 70 wanted
    // reaches 0 in 35 updates and the live particles trail behind.
    if (s.age > kThinningAge) s.wanted = std::max(s.wanted - 2, 0);

    const int width = areaWidth(), height = areaHeight();
    for (CWeatherParticleGump* p : s.slots) {
        if (!p) continue;
        stepWind();
        --p->lifetime;
        p->x -= p->dx;
        p->y += p->dy;
        p->x -= s.wind.current;
        if (snowing() && CApp::Random(10) == 2) p->dx += CApp::Random(2) - 1;
        // Tested after the move: a drop at x 10 with dx 16 lands at -6 and is respawned even with
        // lifetime left.
        if (p->lifetime > 0 && p->x >= 0 && p->x < width && p->y >= 0 && p->y < height) continue;
        respawn(p);
    }
}

// No bounds check here; a particle pushed outside is caught by the test in the next Update.
void WeatherManager::Scroll(int dx, int dy)
{
    for (CWeatherParticleGump* p : weather().slots) {
        if (!p) continue;
        p->x += dx;
        p->y += dy;
    }
}
