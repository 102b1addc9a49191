// WeatherManager: rain and snow as up to 70 tiny particle gumps flying over the game area, started,
// changed and stopped by the server's weather message; and CWeatherParticleGump, one particle.
#pragma once

#include "gump/controls/simple_gumps.h"

#include <array>
#include <cstdint>
#include <functional>

// One rain drop or snow flake: a 3 x 3 picture on the game area that clicks pass through. It holds
// the slot of the weather table that names it and empties that slot when it dies, however it dies
// (the weather's own removal, or the gump manager closing every gump).
class CWeatherParticleGump : public CDumbGump {
public:
    static constexpr int kSize = 3;

    CWeatherParticleGump(int x, int y, const uint16_t* pixels, int slot);
    ~CWeatherParticleGump() override;

    bool IsGameAreaRelative() const override { return true; }

    int32_t lifetime = 0;  // updates left
    int32_t dx = 0;        // pixels per update: x goes down by dx, y up by dy
    int32_t dy = 0;
    int slot = -1;  // the weather table's slot that names this particle (-1: none)
};

// What the weather asks of parts beside it; empty entries use the client's own.
struct WeatherHooks {
    // A system message. Empty: TextManager::AddSystemText (hue 0, font 3).
    std::function<void(const char* text)> systemText;
    // A sound effect. Empty: SoundManager::PlaySound.
    std::function<void(int id)> playSound;
};
WeatherHooks& weatherHooks();

class WeatherManager {
public:
    static constexpr int kMaxParticles = 70;
    static constexpr int kThinningAge = 360;  // updates after the last message before it thins out
    static constexpr int kSnowSound = 22;
    static constexpr int32_t kSnowArt = 6000;       // painted over a snow flake when it respawns
    static constexpr int32_t kSnowNeedsArt = 6001;  // a snow flake is made only when this exists
    enum Kind { kNone = 0, kRain = 1, kSnow = 2 };

    struct Wind {
        bool gust = false;
        int maximum = 0;
        int delta = 0;
        int current = 0;
        int length = 0;
        int count = 0;
    };
    struct State {
        std::array<CWeatherParticleGump*, kMaxParticles> slots{};
        int count = 0;   // live particles
        int kind = kNone;
        int wanted = 0;  // 0..70
        int age = 0;     // updates since the last weather message
        Wind wind;
    };

    // Logs the start and empties the state; shutdown deletes the particles that are left.
    static void startup();
    static void shutdown();
    // The weather message (kind, count, temperature); ignored while FilterWeather is on.
    static void HandlePacket(int kind, int count, int temperature);
    // Once per update of the frame step: spawn or remove one, thin out, move and respawn.
    static void Update();
    // No weather: every particle deleted.
    static void Clear();
    // The view scrolled: every particle moves with the world.
    static void Scroll(int dx, int dy);

    static const State& state();

    // The particle pictures (5-5-5, rows top to bottom).
    static const uint16_t kRainPixels[9];
    static const uint16_t kSnowPixels[9];

private:
    friend class CWeatherParticleGump;
    static void forget(const CWeatherParticleGump* particle);
};
