// The configuration key table and the setter that turns a value into program state.
#include "config/config.h"

#include "base/color_text.h"
#include "base/report.h"
#include "base/simplestring.h"
#include "config/config_file.h"
#include "config/config_hooks.h"
#include "config/passwords.h"
#include "data/filemanager.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Turns configuration text into program state. applyConfigText walks the lines, splitConfigLine
// cuts each into key and value, findConfigKey finds the key's row in kKeys, and applyConfigValue
// runs that row's setter. Setters write the one shared ClientConfig or another module's settings,
// and some then call a hook so that other parts of the program can react. Lines take effect in
// file order, so a repeated plain key ends with its last value, while login server lines add
// entries to a list.
ClientConfig& config()
{
    // Created on the first call and never deleted, so the reference stays valid even while other
    // static objects are being destroyed at exit.
    static ClientConfig* c = new ClientConfig();
    return *c;
}

ConfigHooks& configHooks()
{
    static ConfigHooks* h = new ConfigHooks();
    return *h;
}

namespace {

// Hooks are optional. The test is needed because calling an empty std::function throws
// std::bad_function_call.
void call(const std::function<void()>& f)
{
    if (f) f();
}

// The :: reaches the C-string comparison. An unqualified call would find this function again, turn
// a.c_str() back into a string and recurse without end.
bool equalsNoCase(const std::string& a, const char* b) { return ::equalsNoCase(a.c_str(), b); }

bool isOneOf(const std::string& v, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (equalsNoCase(v, w)) return true;
    return false;
}

// "Boolean": on for "on" or "yes", off for anything else.
bool onYes(const std::string& v) { return isOneOf(v, {"on", "yes"}); }

// "Number": the leading decimal integer of the text, 0 when there is none.
int32_t number(const std::string& v) { return static_cast<int32_t>(std::strtol(v.c_str(), nullptr, 10)); }

std::string cut(const std::string& v, size_t max) { return v.size() > max ? v.substr(0, max) : v; }

ClientConfig& c() { return config(); }

// The field is a template argument, so each use in kKeys is a plain function that fits
// KeyRow::apply. Words other than "on" and "yes" switch the setting off, and that includes "true"
// and "1".
template <bool ClientConfig::*F>
void boolKey(const std::string& v, bool)
{
    c().*F = onYes(v);
}
// Like boolKey, but "true" counts as on too; "1" still means off.
template <bool ClientConfig::*F>
void boolOrTrueKey(const std::string& v, bool)
{
    c().*F = isOneOf(v, {"on", "yes", "true"});
}
template <int32_t ClientConfig::*F>
void numberKey(const std::string& v, bool)
{
    c().*F = number(v);
}
template <int32_t ClientConfig::*F>
void colourKey(const std::string& v, bool)
{
    c().*F = parseColorText(v.c_str());
}
// Keeps the first Max bytes of the value. An empty value clears the text, which can happen only
// through a direct applyConfigValue call, because applyConfigText drops such lines.
template <std::string ClientConfig::*F, size_t Max>
void textKey(const std::string& v, bool)
{
    c().*F = cut(v, Max);
}
// Unlike textKey, an empty value leaves the earlier text or the built-in default in place.
template <std::string ClientConfig::*F, size_t Max>
void nonEmptyTextKey(const std::string& v, bool)
{
    if (!v.empty()) c().*F = cut(v, Max);
}
// Keeps a key in the table, so that findConfigKey knows it and a writer can spell it as listed,
// while reading its value changes nothing.
void noEffect(const std::string&, bool) {}

bool any4(const std::string& v) { return isOneOf(v, {"on", "yes", "true", "1"}); }

void popupHelpEnabled(const std::string& v, bool)
{
    c().PopupHelpEnabled = any4(v);
    // Tells a value that was read apart from the built-in default, which is also true.
    c().PopupHelpEnabledGiven = true;
    call(configHooks().popupHelpChanged);
}
void popupHelpSticky(const std::string& v, bool)
{
    c().PopupHelpSticky = any4(v);
    call(configHooks().popupHelpChanged);
}
void popupHelpPersistant(const std::string& v, bool)
{
    // The test is reversed compared with any4: only a clear no switches this off, so an unknown
    // word switches it on.
    c().PopupHelpPersistant = !isOneOf(v, {"no", "off", "false", "0"});
    call(configHooks().popupHelpChanged);
}
void translationServer(const std::string& v, bool)
{
    c().TranslationServer = any4(v);
    // The hook runs only when the value switches translation on; switching it off just changes the
    // flag.
    if (c().TranslationServer) call(configHooks().translationEnable);
}
void translationServerAutomatic(const std::string& v, bool)
{
    c().TranslationServerAutomatic = any4(v);
    call(configHooks().translationChanged);
}
void allowWindowResize(const std::string& v, bool)
{
    // Three outcomes: a yes word, a no word, or anything else, which leaves the current setting
    // alone.
    if (any4(v)) c().AllowWindowResize = true;
    else if (isOneOf(v, {"off", "no", "false", "0"})) c().AllowWindowResize = false;
}
// Shares CursorTimer with mouseThread, so the later of the two lines in a file decides. Words
// other than "slow" and "fast" change nothing here, whereas mouseThread reads an unknown word as
// off.
void mouse(const std::string& v, bool)
{
    if (equalsNoCase(v, "slow")) c().CursorTimer = false;
    else if (equalsNoCase(v, "fast")) c().CursorTimer = true;
}
void mouseThread(const std::string& v, bool) { c().CursorTimer = isOneOf(v, {"on", "yes", "fast"}); }
void pageFlip(const std::string& v, bool)
{
    c().PageFlip = onYes(v);
    // "gdi" is not a yes word, so PageFlip is already false here. It also asks for GDI full screen
    // unless a GDIFullScreen line came earlier; a later one overwrites the choice, so the explicit
    // key wins in either order.
    if (!c().PageFlip && equalsNoCase(v, "gdi") && !c().GDIFullScreenGiven) c().GDIFullScreen = true;
}
void gdiFullScreen(const std::string& v, bool)
{
    c().GDIFullScreen = onYes(v);
    c().GDIFullScreenGiven = true;
}
void use565(const std::string& v, bool)
{
    // The hook runs before the flag is stored and so still sees the old use565, unlike the other
    // hooks here, which run after their value is stored.
    call(configHooks().resetPixelFormat);
    c().use565 = onYes(v);
}
// Reads a comma-separated list in which only the word "startup" matters. It writes the same field
// as the OrderCacheOnStartup key, so a list without that word switches the field off even if the
// other key had set it.
void orderCache(const std::string& v, bool)
{
    bool startup = false;
    size_t start = 0;
    while (start <= v.size()) {
        size_t comma = v.find(',', start);
        // Items are compared with their blanks: "a,startup" gives "a" and "startup" and matches,
        // while "a, startup" gives " startup" and does not.
        std::string item = v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (equalsNoCase(item, "startup")) startup = true;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    c().OrderCacheOnStartup = startup;
}
void skillReportDiff(const std::string& v, bool)
{
    int32_t n = number(v);
    // Only the upper end is limited: 250 becomes 100, and 5 stays 5.
    c().SkillReportDiff = n > 100 ? 100 : n;
}
void lastServerId(const std::string& v, bool)
{
    int32_t n = number(v);
    // Negative numbers become 0, and so does text without a leading number, because number()
    // returns 0 for it.
    c().LastServerID = n < 0 ? 0 : n;
}
void spamLimit(const std::string& v, bool)
{
    int32_t n = number(v);
    c().SpamLimit = n < 1 ? 1 : n;  // the allowance divides by it
}
void circleTransRadius(const std::string& v, bool)
{
    c().CircleTransRadius = number(v);
    // call() takes only hooks without arguments, so a hook with arguments is tested in place.
    if (configHooks().transCircleSetRadius) configHooks().transCircleSetRadius(c().CircleTransRadius);
}
void circleTransPos(const std::string& v, bool)
{
    int x = 0, y = 0;
    // Both numbers are required. "120,80" sets the centre to x 120 and y 80, while "120" alone
    // leaves the position, the given flag and the hook untouched.
    if (std::sscanf(v.c_str(), "%d,%d", &x, &y) != 2) return;
    c().CircleTransX = x;
    c().CircleTransY = y;
    c().CircleTransPosGiven = true;
    if (configHooks().transCircleSetCenter) configHooks().transCircleSetCenter(x, y);
}
// Forces a font number into 0 to 2, so -5 gives 0 and 7 gives 2.
int32_t clampFont(int32_t n) { return n < 0 ? 0 : n > 2 ? 2 : n; }
void toolTipFont(const std::string& v, bool)
{
    c().ToolTipFont = clampFont(number(v));
    call(configHooks().toolTipChanged);
}
void popupHelpTextFont(const std::string& v, bool)
{
    c().PopupHelpTextFont = clampFont(number(v));
    call(configHooks().popupHelpChanged);
}
void toolTipPreDelay(const std::string& v, bool)
{
    int32_t n = number(v);
    // The delay has a floor of 100. Text without a number reads as 0 and therefore also ends at
    // 100.
    c().ToolTipPreDelay = n < 100 ? 100 : n;
    call(configHooks().toolTipChanged);
}
void popupHelpPreDelay(const std::string& v, bool)
{
    int32_t n = number(v);
    c().PopupHelpPreDelay = n < 100 ? 100 : n;
    call(configHooks().popupHelpChanged);
}
void toolTipTextColor(const std::string& v, bool)
{
    c().ToolTipTextColor = parseColorText(v.c_str());
    call(configHooks().toolTipChanged);
}
void popupHelpTextColor(const std::string& v, bool)
{
    c().PopupHelpTextColor = parseColorText(v.c_str());
    call(configHooks().popupHelpChanged);
}
// Index is the notoriety and is fixed by the row in kKeys. The rows cover 1 to 6, so entry 0 keeps
// its default.
template <int Index>
void highlight(const std::string& v, bool)
{
    // Setting the lowest bit makes the stored colour nonzero, so even a parsed 0 becomes 1 and
    // differs from the 0 of an entry that was never set.
    c().HighlightColor[Index] = parseColorText(v.c_str()) | 1;
    // The same text is read a second time as a decimal hue: "89" gives 89, and text that does not
    // start with a number gives 0.
    c().HighlightHue[Index] = number(v);
}
void gamePlayWindowSize(const std::string& v, bool)
{
    c().GamePlayWindowSize = cut(v, kResolutionMax);
    int w = 0, h = 0;
    // The text is stored whatever it holds, but the hook gets a size only when both numbers are
    // read: "800x600" passes 800 and 600.
    if (std::sscanf(c().GamePlayWindowSize.c_str(), "%dx%d", &w, &h) == 2 && configHooks().setGameplayWindowSize)
        configHooks().setGameplayWindowSize(w, h);
}
void journalSaveFile(const std::string& v, bool)
{
    c().JournalSaveFile = v;
    // Naming a file is what switches journal saving on, since the SaveJournal key itself is bound
    // to noEffect.
    c().SaveJournal = true;
}
void useVerData(const std::string& v, bool) { dataSettings().UseVerData = onYes(v); }
void cacheSize(const std::string& v, bool) { dataSettings().CacheSize = number(v); }
// "max" in any letter case selects MaxHD; every other value selects CachedHD.
void hdUsage(const std::string& v, bool) { dataSettings().hdConfig = equalsNoCase(v, "max") ? HdConfig::MaxHD : HdConfig::CachedHD; }
// Keeps the low byte only, so 300 is stored as 44 and -1 as 255.
void nextLoginKey(const std::string& v, bool) { c().NextLoginKey = static_cast<uint8_t>(number(v) & 0xFF); }
void defaultChar(const std::string& v, bool)
{
    int32_t n = number(v);
    // A number outside the slots keeps the earlier choice. Text without a number reads as 0 and so
    // selects the first slot.
    if (n >= 0 && n <= 4) c().DefaultChar = n;
}

void addServer(LoginServerList& list, const std::string& v, bool isMain)
{
    if (list.count >= LoginServerList::kMaxEntries) return;  // further lines are ignored
    LoginServerEntry& e = list.entries[list.count];
    // LoginServerList::clear() resets only the counters, so this slot may still hold the address
    // or host text of an earlier entry.
    e = LoginServerEntry{};
    if (parseNumericAddress(v.c_str(), e.address, e.port)) {
        e.numeric = true;
    } else {
        // Text that is not a numeric address is kept as written and not checked here; the host
        // name is looked up only when the server is used.
        e.hostText = v;
    }
    ++list.count;
    // Selects the first entry, not the one just added. A backup list gets its selection only with
    // its first entry, while a main list whose current is -1 gets it with any added entry.
    if (list.current < 0 && (isMain || list.count == 1)) list.current = 0;
}
void loginServer(const std::string& v, bool perCharacter)
{
    // addServer appends, so reading the shared file again for a per-character call would otherwise
    // list its servers twice.
    if (!perCharacter) addServer(c().mainServers, v, true);
}
void backupLoginServer(const std::string& v, bool perCharacter)
{
    if (!perCharacter) addServer(c().backupServers, v, false);
}
void translationServerIpAddress(const std::string& v, bool)
{
    uint32_t address = 0;
    uint16_t port = 0;
    if (parseNumericAddress(v.c_str(), address, port)) {
        c().TranslationServerAddress = address;
        c().TranslationServerPort = port;
    } else {
        // Text that is not a numeric address puts the default address and port back instead of
        // keeping an earlier value, so the two always change together.
        c().TranslationServerAddress = 0x7F000001;
        c().TranslationServerPort = 28888;
    }
    call(configHooks().translationChanged);
}
template <std::string ClientConfig::*F>
void translationText(const std::string& v, bool)
{
    c().*F = v;
    call(configHooks().translationChanged);
}
void fileManagerAddSearchPath(const std::string& v, bool) { FileManager::addSearchPath(v.c_str()); }
// The password setters do not write ClientConfig themselves. They hand the text to
// passwordValueRead, which during a file read happens between beginPasswordRead and
// endPasswordRead in applyConfigText.
void password(const std::string& v, bool) { passwordValueRead(PasswordKey::Password, v); }
void filterPassword(const std::string& v, bool) { passwordValueRead(PasswordKey::FilterPassword, v); }
void acctPassword(const std::string& v, bool)
{
    // With DontRememberPassword set, an account password found in the file is ignored.
    if (!c().DontRememberPassword) passwordValueRead(PasswordKey::AcctPassword, v);
}

// One known key: its name, the setter for its value, and whether the character's own file may set
// it.
struct KeyRow {
    const char* name;
    // perCharacter carries ConfigReadContext::perCharacterCall, which is what the caller asked
    // for, not which file was read in the end.
    void (*apply)(const std::string& value, bool perCharacter);
    // Tested against perCharacterFile, so a marked key is ignored in the character's own file but
    // still applies when a per-character read falls back to the shared file.
    bool skippedPerCharacter;
};

using CC = ClientConfig;
constexpr bool kSkip = true;

// A row's index is simply its position, and look-up takes the first match, so a second row with
// the same name in any letter case would never be reached. A new setting needs a row here to be
// read; the count follows from the array size.
const KeyRow kKeys[] = {
    {"Sound", boolKey<&CC::Sound>, false},
    {"Music", boolKey<&CC::Music>, false},
    {"ObscenityFilter", boolKey<&CC::ObscenityFilter>, false},
    {"FullScreen", boolKey<&CC::FullScreen>, kSkip},
    {"FrameCounter", boolKey<&CC::FrameCounter>, false},
    {"ShowIntroAnim", boolKey<&CC::ShowIntroAnim>, false},
    {"autoLogIn", boolKey<&CC::autoLogIn>, false},
    {"OrderCacheOnStartup", boolKey<&CC::OrderCacheOnStartup>, false},
    {"RememberAcctPW", boolKey<&CC::RememberAcctPW>, kSkip},
    {"UseVerData", useVerData, false},
    {"JournalSaveUnicode", boolKey<&CC::JournalSaveUnicode>, false},
    {"NotorietyQuery", boolKey<&CC::NotorietyQuery>, false},
    {"UseCircleTrans", boolKey<&CC::UseCircleTrans>, false},
    {"FilterPWOn", boolKey<&CC::FilterPWOn>, false},
    {"Footsteps", boolKey<&CC::Footsteps>, false},
    {"ShowTips", boolKey<&CC::ShowTips>, false},
    {"ScaleBarkTimes", boolKey<&CC::ScaleBarkTimes>, false},
    {"FrameSkipping", boolKey<&CC::FrameSkipping>, false},
    {"AllowPathfind", boolKey<&CC::AllowPathfind>, false},
    {"HoldTabForCombat", boolKey<&CC::HoldTabForCombat>, false},
    {"OffsetGumps", boolKey<&CC::OffsetGumps>, false},
    {"AutoArrangeMinimized", boolKey<&CC::AutoArrangeMinimized>, false},
    {"UnicodeSpeech", boolKey<&CC::UnicodeSpeech>, false},
    {"Sound8Bit", boolKey<&CC::Sound8Bit>, false},
    {"ReverseSpeakers", boolKey<&CC::ReverseSpeakers>, false},
    {"ChatAntiAlias", boolKey<&CC::ChatAntiAlias>, false},
    {"AssumePlayAsGhost", boolKey<&CC::AssumePlayAsGhost>, false},
    {"UseToolTips", boolKey<&CC::UseToolTips>, false},
    {"CensorFlesh", boolKey<&CC::CensorFlesh>, false},
    {"CensorBlood", boolKey<&CC::CensorBlood>, false},
    {"ColoredLighting", boolKey<&CC::ColoredLighting>, false},
    {"ShadedFonts", boolKey<&CC::ShadedFonts>, false},
    {"ClientFirstLaunch", boolKey<&CC::ClientFirstLaunch>, false},
    {"ShowIncomingNames", boolKey<&CC::ShowIncomingNames>, false},
    {"StatReport", boolKey<&CC::StatReport>, false},
    {"FilterWeather", boolKey<&CC::FilterWeather>, false},
    {"EnableMessenger", boolOrTrueKey<&CC::EnableMessenger>, false},
    {"ZQMessengerPing", boolOrTrueKey<&CC::ZQMessengerPing>, false},
    {"PopupHelpEnabled", popupHelpEnabled, false},
    {"PopupHelpSticky", popupHelpSticky, false},
    {"TranslationServer", translationServer, kSkip},
    {"TranslationServerAutomatic", translationServerAutomatic, false},
    {"PopupHelpPersistant", popupHelpPersistant, false},
    {"AllowWindowResize", allowWindowResize, false},
    {"Mouse", mouse, false},
    {"MouseThread", mouseThread, false},
    {"PageFlip", pageFlip, false},
    {"GDIFullScreen", gdiFullScreen, false},
    {"use565", use565, false},
    {"OrderCache", orderCache, false},
    {"CacheSize", cacheSize, false},
    {"SoundVol", numberKey<&CC::SoundVol>, false},
    {"MusicVol", numberKey<&CC::MusicVol>, false},
    {"LastTip", numberKey<&CC::LastTip>, false},
    {"CurrentVer", numberKey<&CC::CurrentVer>, false},
    {"BarkTimeModifier", numberKey<&CC::BarkTimeModifier>, false},
    {"AltKeyModNum", numberKey<&CC::AltKeyModNum>, false},
    {"ChatFontNumber", numberKey<&CC::ChatFontNumber>, false},
    {"ChatSpaceWidth", numberKey<&CC::ChatSpaceWidth>, false},
    {"BarkFontNumber", numberKey<&CC::BarkFontNumber>, false},
    {"SpamLimit", spamLimit, false},
    {"SkillReportDiff", skillReportDiff, false},
    {"LastServerID", lastServerId, false},
    {"ShardPingPort", numberKey<&CC::ShardPingPort>, false},
    {"ShardPingLocalPort", numberKey<&CC::ShardPingLocalPort>, false},
    {"CircleTransRadius", circleTransRadius, false},
    {"CircleTransPos", circleTransPos, false},
    {"ToolTipFont", toolTipFont, false},
    {"PopupHelpTextFont", popupHelpTextFont, false},
    {"ToolTipPreDelay", toolTipPreDelay, false},
    {"PopupHelpPreDelay", popupHelpPreDelay, false},
    {"CombatHueColor", colourKey<&CC::CombatHueColor>, false},
    {"ChatColorSelfText", colourKey<&CC::ChatColorSelfText>, false},
    {"ChatColorSelfName", colourKey<&CC::ChatColorSelfName>, false},
    {"ChatColorOpsText", colourKey<&CC::ChatColorOpsText>, false},
    {"ChatColorOpsName", colourKey<&CC::ChatColorOpsName>, false},
    {"ChatColorMutedText", colourKey<&CC::ChatColorMutedText>, false},
    {"ChatColorMutedName", colourKey<&CC::ChatColorMutedName>, false},
    {"ChatColorText", colourKey<&CC::ChatColorText>, false},
    {"ChatColorName", colourKey<&CC::ChatColorName>, false},
    {"ChatColorMenuOption", colourKey<&CC::ChatColorMenuOption>, false},
    {"ChatColorInput", colourKey<&CC::ChatColorInput>, false},
    {"ChatColorSystemMessage", colourKey<&CC::ChatColorSystemMessage>, false},
    {"ChatColorConferenceMenuBackground", colourKey<&CC::ChatColorConferenceMenuBackground>, false},
    {"ChatColorCommandMenuBackground", colourKey<&CC::ChatColorCommandMenuBackground>, false},
    {"ChatColorUserListBackground", colourKey<&CC::ChatColorUserListBackground>, false},
    {"ChatColorTextBackground", colourKey<&CC::ChatColorTextBackground>, false},
    {"ChatColorInputBackground", colourKey<&CC::ChatColorInputBackground>, false},
    {"ChatColorDialogBackground", colourKey<&CC::ChatColorDialogBackground>, false},
    {"ProfileColor1", colourKey<&CC::ProfileColor1>, false},
    {"ProfileColor2", colourKey<&CC::ProfileColor2>, false},
    {"ToolTipTextColor", toolTipTextColor, false},
    {"PopupHelpTextColor", popupHelpTextColor, false},
    {"CensoredBloodColor", colourKey<&CC::CensoredBloodColor>, false},
    {"HighlightColorInnocent", highlight<1>, false},
    {"HighlightColorFriend", highlight<2>, false},
    {"HighlightColorCanAttack", highlight<3>, false},
    {"HighlightColorCriminal", highlight<4>, false},
    {"HighlightColorEnemy", highlight<5>, false},
    {"HighlightColorMurderer", highlight<6>, false},
    {"CdRomDataPath", textKey<&CC::CdRomDataPath, kCdRomDataPathMax>, false},
    {"PlayerName", nonEmptyTextKey<&CC::PlayerName, kNameMax>, false},
    {"AcctID", nonEmptyTextKey<&CC::AcctID, kNameMax>, false},
    {"AcctLastName", nonEmptyTextKey<&CC::AcctLastName, kNameMax>, false},
    {"FullScreenRes", textKey<&CC::FullScreenRes, kResolutionMax>, false},
    {"GamePlayWindowSize", gamePlayWindowSize, false},
    {"JournalSaveFile", journalSaveFile, false},
    {"LoginServerFile", textKey<&CC::LoginServerFile, 1023>, false},
    {"HdUsage", hdUsage, false},
    {"NextLoginKey", nextLoginKey, kSkip},
    {"DefaultChar", defaultChar, false},
    {"LoginServer", loginServer, false},
    {"BackupLoginServer", backupLoginServer, false},
    {"TranslationServerIPAddress", translationServerIpAddress, kSkip},
    {"TranslationServerTranslatorName", translationText<&CC::TranslationServerTranslatorName>, kSkip},
    {"TranslationServerSystranNFWMarker", translationText<&CC::TranslationServerSystranNFWMarker>, kSkip},
    {"TranslationServerSystranTopicalGlossaries", translationText<&CC::TranslationServerSystranTopicalGlossaries>,
     kSkip},
    {"TranslationServerSystranDocumentType", translationText<&CC::TranslationServerSystranDocumentType>, kSkip},
    {"FileManagerAddSearchPath", fileManagerAddSearchPath, false},
    {"Password", password, false},
    {"FilterPassword", filterPassword, false},
    {"AcctPassword", acctPassword, kSkip},
    {"ObsceneWord", noEffect, false},
    {"SavePassword", noEffect, false},
    {"SaveJournal", noEffect, false},
    {"UserLanguageCodeString", noEffect, false},
    {"UserCentral", noEffect, false},
    {"GMHelpQueueLinesPerRequest", noEffect, false},
    {"GMHelpQueueMaxCharactersPerLine", noEffect, false},
    {"NumPassTries", noEffect, kSkip},
    // The options window writes the chosen language; this row reads it back.
    {"Language", textKey<&CC::Language, 511>, false},
};

// A blank or "=" ends a key but belongs to a value, which is how "Ann Lee" survives as one value.
// Tabs, line ends and form feeds end both.
bool isConfigDelimiter(char ch, bool forValue)
{
    if (ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f') return true;
    return !forValue && (ch == ' ' || ch == '=');
}

}  // namespace

int configKeyCount() { return static_cast<int>(sizeof kKeys / sizeof kKeys[0]); }

// Gives nullptr for a row outside the table, including the -1 that findConfigKey returns for an
// unknown key.
const char* configKeyName(int row) { return (row >= 0 && row < configKeyCount()) ? kKeys[row].name : nullptr; }

// A linear search that ignores letter case; a null key counts as unknown.
int findConfigKey(const char* key)
{
    if (!key) return -1;
    for (int i = 0; i < configKeyCount(); ++i)
        if (::equalsNoCase(kKeys[i].name, key)) return i;
    return -1;
}

void applyConfigValue(int row, const std::string& value, const ConfigReadContext& ctx)
{
    // Lets a caller pass the result of findConfigKey straight on: -1 does nothing.
    if (row < 0 || row >= configKeyCount()) return;
    if (ctx.perCharacterFile && kKeys[row].skippedPerCharacter) return;
    kKeys[row].apply(value, ctx.perCharacterCall);
}

bool applyConfigText(const std::string& text, const ConfigReadContext& ctx, const std::string& relPath)
{
    // Opens the password read before the first line is applied. The endPasswordRead call below
    // must follow on the same file, since its result is what this function returns.
    beginPasswordRead();
    forEachConfigLine(text, [&](size_t, size_t, const std::string& line) {
        std::string key, value;
        bool hasValue = splitConfigLine(line, key, value);
        // A return inside the lambda skips just this line; the walk goes on with the next one.
        if (key.empty()) return;
        int row = findConfigKey(key.c_str());
        if (row < 0) return;
        // A password key with an empty value still counts: its password comes from the store.
        PasswordKey pk;
        // "Sound=" therefore keeps the current setting instead of reading as off, while
        // "AcctPassword=" still reaches its setter with an empty text.
        if (!hasValue && !passwordKeyOf(key.c_str(), pk)) return;
        applyConfigValue(row, value, ctx);
    });
    return endPasswordRead(relPath);
}

bool splitConfigLine(const std::string& line, std::string& key, std::string& value)
{
    // Both results are cleared first, so nothing from an earlier line remains when this one has no
    // key or no value.
    key.clear();
    value.clear();
    // Example: in "  PlayerName=Ann Lee" the key runs from index 2 up to the "=" at 12, and the
    // value from 13 to the end at 20.
    size_t i = 0;
    while (i < line.size() && isConfigDelimiter(line[i], false)) ++i;
    size_t keyStart = i;
    while (i < line.size() && !isConfigDelimiter(line[i], false)) ++i;
    // The line is empty or holds nothing but delimiters.
    if (i == keyStart) return false;
    key = line.substr(keyStart, i - keyStart);
    // The value token starts right after the key's delimiter; blanks stay part of it.
    if (i < line.size()) ++i;
    while (i < line.size() && isConfigDelimiter(line[i], true)) ++i;
    size_t valueStart = i;
    while (i < line.size() && !isConfigDelimiter(line[i], true)) ++i;
    value = line.substr(valueStart, i - valueStart);
    // A key without a value also gives false, but with key filled in; applyConfigText relies on
    // that to recognise password keys.
    return !value.empty();
}
