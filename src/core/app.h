// CApp: the application's own state, and the frame step that paces everything per frame.
#pragma once

#include "platform/clock.h"

#include <cstdint>
#include <cstdio>
#include <string>

class CApp {
public:
    explicit CApp(platform::Clock* clock = nullptr);

    // Configuration files.
    static void readConfig(const char* fileName, bool perCharacter);
    // The rotation of remembered passwords in older configuration files (in place).
    static void ScrambleText(char* text);
    static void UnscrambleText(char* text);
    static void ScrambleText(std::string& text);
    static void UnscrambleText(std::string& text);
    // One line of a text file without its line end (CR, LF, CR LF or LF CR), in a shared buffer that
    // the next call reuses; a line longer than kReadLineMax characters is cut.
    static constexpr size_t kReadLineMax = 331;
    static char* ReadLine(std::FILE* file);

    // The frame step: at most once per 76 ms it advances the game clock, drains the speech allowance,
    // updates every per-frame manager in order, draws (unless catchUp) and sends the keep-alive.
    void Update(bool catchUp);

    // A pseudo-random number in 0..n-1 (0 for n <= 0).
    static int Random(int n);

    // Character data ("chardata.mul"): the speech and emote hues of the five character slots, and
    // the current character's.
    static constexpr int kCharSlots = 5;
    uint16_t speechHues[kCharSlots] = {690, 690, 690, 690, 690};
    uint16_t emoteHues[kCharSlots] = {549, 549, 549, 549, 549};
    uint16_t speechHue = 995;
    uint16_t emoteHue = 995;
    int speechFont = 3;
    int emoteFont = 3;
    void LoadCharData();
    void SaveCharData();

    // Start-up: the defaults the configuration may change, then "zq.cfg" (the character's copy when
    // the names are known) and the login server file, then the character data.
    static void startup();
    static void shutdown();

    // Pacing of the main loop.
    uint32_t frameInterval() const { return m_frameInterval; }
    bool frameSkipping() const;

    // Game clock: 20 real seconds make a game minute.
    struct GameClock {
        int hour = 0;
        int minute = 0;
        int second = 0;  // real seconds within the game minute, 0-19
    };
    const GameClock& gameClock() const { return m_gameClock; }
    void SetGameTime(int hour, int minute, int second);
    void ResetGameClock() { m_gameClock = GameClock{}; }

    // Speech allowance: characters spent, drained at SpamLimit characters a second.
    int32_t speechAllowance() const { return m_speechAllowance; }
    void AddSpeechCost(int32_t n) { m_speechAllowance += n; }
    // SpamLimit of the configuration, at least 1.
    int32_t spamLimit() const;
    bool CanSpeak() const { return m_speechAllowance < spamLimit(); }

    // Set while the player is in the world; the keep-alive runs while it is set.
    bool worldEntered() const { return m_worldEntered; }
    void setWorldEntered(bool on) { m_worldEntered = on; }

    // The arm/disarm macro's cool-down in frames.
    int armCoolDown() const { return m_armCoolDown; }
    void setArmCoolDown(int frames) { m_armCoolDown = frames; }

    uint32_t frameTick() const { return m_frameTick; }
    int64_t frameSecond() const { return m_frameSecond; }

    platform::Clock& clock() const { return m_clock ? *m_clock : platform::clock(); }

private:
    void advanceGameClock();
    void drainSpeechAllowance(uint32_t now);

    platform::Clock* m_clock;
    uint32_t m_frameInterval = 50;

    uint32_t m_frameTick = 0;
    int64_t m_frameSecond = 0;
    uint32_t m_lastFullStepTick = 0;
    uint32_t m_lastSecondTick = 0;
    GameClock m_gameClock;

    int32_t m_speechAllowance = 0;
    uint32_t m_lastDrainTick = 0;
    uint32_t m_drainCarry = 0;  // thousandths of a character not drained yet

    bool m_worldEntered = false;
    int m_armCoolDown = 0;
    int64_t m_lastKeepAliveSecond = 0;
};

// The client's one application object.
CApp& theApp();
