// CApp: the application's own state, and the frame step that paces everything per frame.
#pragma once

#include "platform/clock.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <list>
#include <string>
#include <vector>

struct TargetPick;
struct KeyMacro;
class CGump;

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

    // Start-up: the out-of-memory handler, the defaults the configuration may change, then "zq.cfg"
    // (the character's copy when the names are known) and the login server file, the character data
    // and the macros. Shutdown frees the lists the log-in flow received.
    static void startup();
    static void shutdown();
    static bool isStarted();

    // The install and the second data folder joined with a file name.
    static std::string get_HDpath(const char* name);
    static std::string get_CDpath(const char* name);

    // The player object (of the world model): made at start-up with serial 0.
    static void LoadPlayerFile();

    // Failed allocations end here: back to a window, a box, then the end with code 1.
    [[noreturn]] static void OutOfMemory();

    // Targeting: a target cursor is up while the user picks an object or a place.
    void BeginTarget();
    void CancelTarget();
    bool targeting() const { return m_targeting; }
    uint32_t targetId = 0;         // the pending request's id (from the server's target request)
    uint8_t targetCursorFlag = 0;  // its cursor flag
    int targetKind = 0;
    // The pending target's notoriety check: 1 asks before an innocent mobile is picked, 2 before a
    // criminal, enemy or murderer; 0 asks nothing. Cleared when the question is asked.
    int targetCheckKind = 0;
    // Run with the picked object or place (null: the pick ended without one).
    std::function<void(const TargetPick*)> targetCallback;

    // In the game world (set by the log-in completion, cleared on the return to the main menu).
    bool inGame = false;
    bool loginConnecting = false;
    bool shardChosen = false;
    bool enteringWorld = false;
    bool quitRequested = false;
    bool quietNetwork = false;

    // War mode: the known state (-1 unknown, 0 peace, 1 war) and the three extra bytes of the
    // server's last war-mode message, echoed in every request.
    int warState = -1;
    uint8_t warExtra[3] = {4, 0, 0};
    void ToggleWarMode(int mode);
    void SetWarMode(int mode);

    // Deletes every world object but the player and resets the map window, the draw offsets, the
    // hover state and the weather (log-out).
    static void ResetWorld();
    // Zeroes the whole back buffer, or a gameplay-size region of the ring back buffer.
    static void ClearScreenBuffer();
    static void ClearScrolledBuffer();
    // Redraws the speech line while FrameCounter is on.
    static void RedrawInput();
    // The character and key dispatcher of the window procedure and of pasted text.
    void OnChar(int code);

    // The log-in flow.
    // Sets the connecting flag and connects the current connection to a login server without
    // waiting: each entry of the main list once from a random start, then the backup list the same
    // way, every attempt carried on by the network passes. `done` runs once with the outcome: before
    // the return when the connection already has a socket (true) or no server can be tried (false),
    // else from a later pass. The connecting flag is cleared on failure.
    static void ConnectLoginServer(std::function<void(bool connected)> done = {});
    // True while ConnectLoginServer's walk is under way.
    static bool connectingToLoginServer();
    // Ends ConnectLoginServer's walk (the button of the "Connecting... " box): the pending attempt
    // is closed, its `done` does not run, and the connecting flag is cleared.
    static void CancelConnectLoginServer();
    static void VerifyAccount(const char* account, const char* password, uint8_t loginKey);
    static void CreateCharacter();
    static void EnterWorld(const char* name, const char* password, uint32_t slot);
    // The server chosen by ChooseServer (address in host order); false when none, or while its name
    // is still being looked up.
    bool chosenServer(uint32_t& address, uint16_t& port) const;
    void setChosenServer(uint32_t address, uint16_t port);
    void clearChosenServer() { m_haveServer = false; }

    // What the login server sent: the characters of the account and the start cities.
    static constexpr int kMaxCharacters = 5;
    std::string characterNames[kMaxCharacters];
    std::string characterPasswords[kMaxCharacters];
    int characterCount = 0;
    struct StartCity {
        std::string name;
        uint8_t value = 0;
    };
    std::vector<StartCity> startCities;
    std::vector<std::string> shardNames;
    // The account password of this log-in, for the game server's log-in; kept in memory only.
    std::string accountPassword;
    // The name of the shard chosen on the shard screen (the window title shows it).
    std::string shardName;

    // Speech: the queue of lines waiting for the allowance (see speech.cpp).
    struct QueuedSpeech {
        bool unicode = false;
        std::u16string wide;
        std::string narrow;
        int first = 0;   // 8-bit: the sender's value; UTF-16: the speech type
        int second = 0;  // 8-bit: the speech mode (2 an emote); UTF-16: the colour
    };
    static void QueueSpeech(const char* text, int value, int mode);
    static void QueueUnicodeSpeech(const char16_t* text, int type, int colour);
    static void ShowSpamMessage();
    static void SendQueuedSpeech();
    const std::list<QueuedSpeech>& speechQueue() const { return m_speechQueue; }

    // Word lists: the obscenity list ("zqbscene.lst") and the ignore list ("ignore.lst").
    static constexpr int kMaxObscenities = 80;
    static constexpr int kMaxObscenityUnits = 29;
    static constexpr int kMaxIgnored = 20;
    static constexpr int kIgnoreNameBytes = 30;
    struct Ignored {
        char name[kIgnoreNameBytes] = {};
        uint32_t serial = 0;
    };
    std::vector<std::u16string> obscenities;
    std::vector<Ignored> ignored;
    static void LoadLists();
    static void SaveLists(int which);
    static bool IsIgnored(uint32_t serial);

    // Keyboard macros (gump/desktop/macros.cpp: the files and StartMacro; app/macro_actions.cpp: playing).
    // StartMacro takes the list's index; a macro already running only ends its delay and wait.
    static void LoadMacros();
    static void SaveMacros();
    static void StartMacro(int index);
    static void StepMacro();
    // Plays one action of a macro; false means "try again".
    static bool DoMacroAction(const KeyMacro& macro, int step);
    static void OpenMacroWindow(int index);
    static CGump* FindMacroWindow(int index);
    static void AllNames();
    static void ArmDisarm(int hand);

    // Character names.
    static bool IsNameRejected(const char* name);
    static bool IsNameSeparator(char c);
    static bool IsNameInvalidChar(char c);

    // Text commands.
    static void SendTextCommand(int type, const char* text);
    static void SendTextCommand67();
    static void StartTargetedCommand(const char* name, int kind, int number);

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
    // Allowance 0, drained from now on.
    void ResetSpeechAllowance();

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
    bool m_fullStepRan = false;  // the gate counts from the last full step, and before the first there is none
    uint32_t m_lastSecondTick = 0;
    GameClock m_gameClock;

    int32_t m_speechAllowance = 0;
    uint32_t m_lastDrainTick = 0;
    std::list<QueuedSpeech> m_speechQueue;

    bool m_targeting = false;
    bool m_haveServer = false;
    uint32_t m_serverAddress = 0;
    uint16_t m_serverPort = 0;

    uint32_t m_drainCarry = 0;  // thousandths of a character not drained yet

    bool m_worldEntered = false;
    int m_armCoolDown = 0;
    int64_t m_lastKeepAliveSecond = 0;
};

// The client's one application object.
CApp& theApp();

// ChooseServer: takes the current entry of the main (backup false) or backup login-server list as
// the server to connect to; a host name is looked up without waiting (the network layer asks for
// the outcome on its passes). False when there is none.
bool ChooseServer(bool backup);

// Masks the listed words in received speech (when ObscenityFilter is on, callers apply them).
void MaskObscenitiesInPlace(char16_t* text);
void MaskObscenities(char* text);
