// The configuration: every setting of "zq.cfg" (and its per-character copy) as a program-wide
// variable with its built-in default, the key table that the reader matches, the login server
// lists, and the readers and single-key writers of the files.
#pragma once

#include "data/data_settings.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class HostLookup;
}

// One login server entry: a numeric address with port, or a host name to look up when used.
struct LoginServerEntry {
    bool numeric = false;
    uint32_t address = 0;  // first number of a.b.c.d in the top byte
    uint16_t port = 0;
    std::string hostText;  // "host,port" as written, for a host-name entry
};

struct LoginServerList {
    static constexpr int kMaxEntries = 8;
    LoginServerEntry entries[kMaxEntries];
    int count = 0;
    int current = -1;  // -1 until the first entry; the main list's becomes 0 with its first entry

    void clear()
    {
        count = 0;
        current = -1;
    }
};


// The program-wide settings. Field names are the configuration keys.
struct ClientConfig {
    // Booleans.
    bool Sound = true, Music = true, ObscenityFilter = true, FullScreen = false, FrameCounter = false,
         ShowIntroAnim = false, autoLogIn = false, OrderCacheOnStartup = false, RememberAcctPW = false,
         JournalSaveUnicode = false, NotorietyQuery = true, UseCircleTrans = false,
         FilterPWOn = false, Footsteps = true, ShowTips = true, ScaleBarkTimes = true, FrameSkipping = false,
         AllowPathfind = true, HoldTabForCombat = true, OffsetGumps = true, AutoArrangeMinimized = true,
         UnicodeSpeech = false, Sound8Bit = false, ReverseSpeakers = false, ChatAntiAlias = false,
         AssumePlayAsGhost = true, UseToolTips = true, CensorFlesh = false, CensorBlood = false,
         ColoredLighting = false, ShadedFonts = false, ClientFirstLaunch = true, ShowIncomingNames = true,
         StatReport = true, FilterWeather = false;
    bool EnableMessenger = true, ZQMessengerPing = true;
    bool PopupHelpEnabled = true, PopupHelpEnabledGiven = false, PopupHelpSticky = false,
         PopupHelpPersistant = true;
    bool TranslationServer = true, TranslationServerAutomatic = true;
    bool AllowWindowResize = true;
    bool CursorTimer = true;  // fed by both `Mouse` (fast/slow) and `MouseThread`
    bool PageFlip = true, GDIFullScreen = false, GDIFullScreenGiven = false, use565 = false;
    bool SaveJournal = false;  // the journal-saving flag; switched on by JournalSaveFile

    // Numbers.
    int32_t SoundVol = 255, MusicVol = 255, LastTip = -1, CurrentVer = -1, BarkTimeModifier = 100,
            AltKeyModNum = -1, ChatFontNumber = 2, ChatSpaceWidth = 6, BarkFontNumber = 0, SpamLimit = 30,
            SkillReportDiff = 1, LastServerID = 0;
    // The shard ping's ports: the shards' echo port and the local port the client binds (0: any).
    int32_t ShardPingPort = 12000, ShardPingLocalPort = 12000;
    int32_t CircleTransRadius = 64;
    int32_t CircleTransX = 0, CircleTransY = 0;
    bool CircleTransPosGiven = false;
    int32_t ToolTipFont = 1, PopupHelpTextFont = 1, ToolTipPreDelay = 1000, PopupHelpPreDelay = 1000;

    // Colours (15-bit 5-5-5, or a negative hue number).
    int32_t CombatHueColor = 0, ChatColorSelfText = 0x7FFF, ChatColorSelfName = 0x3DEF, ChatColorOpsText = 0x7C1F,
            ChatColorOpsName = 0x3C0F, ChatColorMutedText = 0x001F, ChatColorMutedName = 0x000F,
            ChatColorText = 0x7FE0, ChatColorName = 0x3DE0, ChatColorMenuOption = 0x7FE0, ChatColorInput = 0x7BDE,
            ChatColorSystemMessage = 0x03E0, ChatColorConferenceMenuBackground = 0x0C63,
            ChatColorCommandMenuBackground = 0x0C63, ChatColorUserListBackground = 0, ChatColorTextBackground = 0,
            ChatColorInputBackground = 0, ChatColorDialogBackground = 0, ProfileColor1 = 0x0860,
            ProfileColor2 = 0x0860, ToolTipTextColor = 0x7FFF, PopupHelpTextColor = 0x7FFF,
            CensoredBloodColor = 0x03E0;
    // Notoriety highlights, indexed by notoriety (0 none, 1 innocent ... 6 murderer).
    int32_t HighlightHue[7] = {0, 89, 63, 946, 946, 144, 34};
    int32_t HighlightColor[7] = {0, 0, 0, 0, 0, 0, 0};

    // Texts.
    std::string CdRomDataPath;                // at most 260 characters
    std::string PlayerName = "ZQ Player";    // at most 31
    std::string AcctID, AcctLastName;        // at most 31 each
    std::string FullScreenRes = "640x480";   // at most 511
    std::string GamePlayWindowSize = "640x480";
    std::string Language = "English";
    std::string JournalSaveFile;
    std::string LoginServerFile;             // empty: "login.cfg"
    uint8_t NextLoginKey = 0;
    int32_t DefaultChar = 0;                 // character slot 0-4
    LoginServerList mainServers, backupServers;
    uint32_t TranslationServerAddress = 0x7F000001;  // 127.0.0.1
    uint16_t TranslationServerPort = 28888;
    std::string TranslationServerTranslatorName, TranslationServerSystranNFWMarker,
        TranslationServerSystranTopicalGlossaries, TranslationServerSystranDocumentType;

    // Passwords in clear text, in memory only (see passwords.h).
    std::string Password, FilterPassword, AcctPassword;

    // Log-in state that the file names depend on.
    std::string ShardName;         // the current shard, set by the shard list
    bool DontRememberPassword = false;  // set by the log-in panel from its Save Password box
};

ClientConfig& config();

// Limits of the text settings.
constexpr size_t kNameMax = 31;
constexpr size_t kCdRomDataPathMax = 260;
constexpr size_t kResolutionMax = 511;

// The key table: the configuration keys in their order. Keys match ignoring letter case; the
// first matching row wins. Returns the row's index or -1.
int findConfigKey(const char* key);
const char* configKeyName(int row);
int configKeyCount();

// How a file is being read: from the character's own file (whose skipped keys are ignored), and
// whether CApp::readConfig was asked for the per-character file (the login server keys then have
// no effect, whichever file was read).
struct ConfigReadContext {
    bool perCharacterFile = false;
    bool perCharacterCall = false;
};

// Applies one key's value as the reader does.
void applyConfigValue(int row, const std::string& value, const ConfigReadContext& ctx);

// Splits one configuration line into key and value by the reader's token rules: the key ends at a
// blank, tab, line end, form feed or "="; the value runs from there to a tab, line end or form feed
// (blanks stay in it). False for a line without a key or without a value (key is then set alone).
bool splitConfigLine(const std::string& line, std::string& key, std::string& value);

// Applies every line of a file's text; relPath names the file (relative to the config folder) for
// the remembered-password rules. False when a password the file holds could not be moved to the
// credential store (the file then keeps it as it was).
bool applyConfigText(const std::string& text, const ConfigReadContext& ctx, const std::string& relPath);

// The relative path of a file in the character's folder, "Desktop/<acct>/<shard>/<char>/<file>";
// empty when the names are not all set or one of them is not a safe folder name.
std::string perCharacterPath(const std::string& file);

// Writes one key's line into the per-character file (when the names are set), else "zq.cfg".
// False when the line could not be written, or when a password could not be kept in the
// credential store (the file is then left as it was).
bool saveConfigDirective(const char* key, const char* value);
// The same on "zq.cfg" only.
bool saveConfigDirectiveGlobal(const char* key, const char* value);
// The raw value of one key (up to its first blank) from the per-character file or "zq.cfg".
bool getZQCfgDirective(const char* key, std::string& out);

// True for "a.b.c.d,port" with groups 0-255 and a port 1-65535.
bool IsNumericAddress(const char* text);
// Parses a numeric address with port; false when it is not one.
bool parseNumericAddress(const char* text, uint32_t& address, uint16_t& port);
// The look-up of a login server given by name ("host,port"), which never waits: the host is looked
// up on a thread of the platform layer and poll() reads the outcome.
class LoginServerLookup {
public:
    // How long a name may take before the server counts as unreachable.
    static constexpr uint32_t kTimeoutMs = 10000;
    enum class Status { Idle, Pending, Resolved, Failed };

    LoginServerLookup();
    ~LoginServerLookup();  // abandons a pending look-up
    LoginServerLookup(const LoginServerLookup&) = delete;
    LoginServerLookup& operator=(const LoginServerLookup&) = delete;

    // Never waits. Resolved gives one of the host's addresses (host byte order; several are used
    // in turn, one per look-up) and the port, also on later polls; Failed (the name has no address, or no answer came
    // within kTimeoutMs) is reported once.
    Status poll(uint32_t& address, uint16_t& port);
    // Abandons the look-up (Idle).
    void reset();

private:
    friend bool ResolveLoginServerName(const char* text, LoginServerLookup& lookup);
    std::unique_ptr<platform::HostLookup> m_lookup;
    uint32_t m_address = 0;
    uint16_t m_port = 0;
    Status m_status = Status::Idle;
};

// Splits "host,port" and starts looking the host up in `lookup` without waiting; false (reported)
// when the text has no valid port. The outcome is read with lookup.poll().
bool ResolveLoginServerName(const char* text, LoginServerLookup& lookup);
