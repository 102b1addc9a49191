// The option tables and the whole-file writers of the configuration.
#include "config/config_tables.h"

#include "appstate/app.h"
#include "base/report.h"
#include "base/simplestring.h"
#include "config/config.h"
#include "config/config_file.h"
#include "config/config_hooks.h"

#include <cstdio>
#include <vector>

namespace {

using CC = ClientConfig;

// The file gets a line for each of these rows whatever the value, so defaultValue serves
// GetBoolOptionDefault and has no part in saving.
struct BoolRow {
    const char* key;
    bool CC::*variable;
    bool defaultValue;
};

// The order here is the order of the lines in the file. Adding a row also makes IsOptionTableLine
// claim its key, so an older line with that key is removed and written again from the variable at
// the next save.
const BoolRow kBoolRows[] = {
    {"Sound", &CC::Sound, true},
    {"Music", &CC::Music, true},
    {"Footsteps", &CC::Footsteps, true},
    {"AllowPathfind", &CC::AllowPathfind, true},
    {"HoldTabForCombat", &CC::HoldTabForCombat, true},
    {"OffsetGumps", &CC::OffsetGumps, true},
    {"AutoArrangeMinimized", &CC::AutoArrangeMinimized, true},
    {"AssumePlayAsGhost", &CC::AssumePlayAsGhost, false},
    {"UseCircleTrans", &CC::UseCircleTrans, false},
    {"ScaleBarkTimes", &CC::ScaleBarkTimes, true},
    {"FrameSkipping", &CC::FrameSkipping, false},
    {"NotorietyQuery", &CC::NotorietyQuery, true},
    {"ShowIntroAnim", &CC::ShowIntroAnim, false},
    {"OrderCacheOnStartup", &CC::OrderCacheOnStartup, false},
    {"SaveJournal", &CC::SaveJournal, false},
    {"JournalSaveUnicode", &CC::JournalSaveUnicode, false},
    {"RememberAcctPW", &CC::RememberAcctPW, false},
    {"FilterPWOn", &CC::FilterPWOn, false},
    {"ObscenityFilter", &CC::ObscenityFilter, true},
    {"FullScreen", &CC::FullScreen, false},
    {"UseToolTips", &CC::UseToolTips, true},
    {"PopupHelpEnabled", &CC::PopupHelpEnabled, true},
    {"PopupHelpSticky", &CC::PopupHelpSticky, false},
    {"PopupHelpPersistant", &CC::PopupHelpPersistant, true},
    {"TranslationServer", &CC::TranslationServer, false},
    {"TranslationServerAutomatic", &CC::TranslationServerAutomatic, true},
    {"ColoredLighting", &CC::ColoredLighting, false},
    {"ShadedFonts", &CC::ShadedFonts, false},
    {"ShowIncomingNames", &CC::ShowIncomingNames, true},
    {"StatReport", &CC::StatReport, true},
};

// Settings read at start-up only: a change is kept as the pending value for the file.
struct DollarRow {
    // Held without the '$' that the option functions expect at the end: callers ask for
    // "PageFlip$", the file has "PageFlip=off".
    const char* key;
    bool CC::*variable;
    bool defaultValue;
};
// The key is what the file and the callers see, and it may differ from the member's name, as with
// MouseThread and CursorTimer.
const DollarRow kDollarRows[] = {
    {"Sound8Bit", &CC::Sound8Bit, false},       {"ReverseSpeakers", &CC::ReverseSpeakers, false},
    {"UnicodeSpeech", &CC::UnicodeSpeech, false}, {"MouseThread", &CC::CursorTimer, true},
    {"PageFlip", &CC::PageFlip, true},          {"GDIFullScreen", &CC::GDIFullScreen, false},
    {"Use565", &CC::use565, false},             {"EnableMessenger", &CC::EnableMessenger, true},
    {"ZQMessengerPing", &CC::ZQMessengerPing, true},
};
constexpr size_t kDollarCount = sizeof kDollarRows / sizeof kDollarRows[0];
// Both arrays run parallel to kDollarRows by index. They start out all false, so nothing is
// pending until SetBoolOptionValue sets an entry.
bool g_pendingSet[kDollarCount];
bool g_pendingValue[kDollarCount];

// Decides how tableLines writes the number: Colour as "#rrggbb", Hue as a plain decimal.
enum class ColorKind { Colour, Hue };
struct ColorRow {
    const char* key;
    int32_t CC::*variable;  // null for the highlight rows, which use the notoriety hue table
    // Index into config().HighlightHue, read just when variable is null; the 0 in the other rows
    // is not used.
    int highlightIndex;
    int32_t defaultValue;
    ColorKind kind;
};
const ColorRow kColorRows[] = {
    {"ChatColorInput", &CC::ChatColorInput, 0, 0x7BDE, ColorKind::Colour},
    {"ChatColorMenuOption", &CC::ChatColorMenuOption, 0, 0x7FE0, ColorKind::Colour},
    {"ChatColorName", &CC::ChatColorName, 0, 0x3DE0, ColorKind::Colour},
    {"ChatColorText", &CC::ChatColorText, 0, 0x7FE0, ColorKind::Colour},
    {"ChatColorMutedName", &CC::ChatColorMutedName, 0, 0x000F, ColorKind::Colour},
    {"ChatColorMutedText", &CC::ChatColorMutedText, 0, 0x001F, ColorKind::Colour},
    {"ChatColorOpsName", &CC::ChatColorOpsName, 0, 0x3C0F, ColorKind::Colour},
    {"ChatColorOpsText", &CC::ChatColorOpsText, 0, 0x7C1F, ColorKind::Colour},
    {"ChatColorSelfName", &CC::ChatColorSelfName, 0, 0x3DEF, ColorKind::Colour},
    {"ChatColorSelfText", &CC::ChatColorSelfText, 0, 0x7FFF, ColorKind::Colour},
    {"ChatColorSystemMessage", &CC::ChatColorSystemMessage, 0, 0x03E0, ColorKind::Colour},
    {"ChatColorTextBackground", &CC::ChatColorTextBackground, 0, 0, ColorKind::Colour},
    {"ChatColorInputBackground", &CC::ChatColorInputBackground, 0, 0, ColorKind::Colour},
    {"ChatColorUserListBackground", &CC::ChatColorUserListBackground, 0, 0, ColorKind::Colour},
    {"ChatColorConferenceMenuBackground", &CC::ChatColorConferenceMenuBackground, 0, 0x0C63, ColorKind::Colour},
    {"ChatColorCommandMenuBackground", &CC::ChatColorCommandMenuBackground, 0, 0x0C63, ColorKind::Colour},
    {"ChatColorDialogBackground", &CC::ChatColorDialogBackground, 0, 0, ColorKind::Colour},
    {"ToolTipTextColor", &CC::ToolTipTextColor, 0, 0x7FFF, ColorKind::Colour},
    {"HighlightColorInnocent", nullptr, 1, 89, ColorKind::Hue},
    {"HighlightColorFriend", nullptr, 2, 63, ColorKind::Hue},
    {"HighlightColorCanAttack", nullptr, 3, 946, ColorKind::Hue},
    {"HighlightColorCriminal", nullptr, 4, 946, ColorKind::Hue},
    {"HighlightColorEnemy", nullptr, 5, 144, ColorKind::Hue},
    {"HighlightColorMurderer", nullptr, 6, 34, ColorKind::Hue},
    {"PopupHelpTextColor", &CC::PopupHelpTextColor, 0, 0x7FFF, ColorKind::Colour},
};

// One row type for two tables. They stay separate because the Int and the Font functions each
// search their own, so a font key given to GetIntOptionValue counts as unknown.
struct IntRow {
    const char* key;
    int32_t CC::*variable;
    int32_t defaultValue;
};
const IntRow kIntRows[] = {
    {"SkillReportDiff", &CC::SkillReportDiff, 1},     {"SoundVol", &CC::SoundVol, 255},
    {"MusicVol", &CC::MusicVol, 255},                 {"BarkTimeModifier", &CC::BarkTimeModifier, 100},
    {"CircleTransRadius", &CC::CircleTransRadius, 64}, {"ToolTipPreDelay", &CC::ToolTipPreDelay, 1000},
    {"PopupHelpPreDelay", &CC::PopupHelpPreDelay, 1000},
};
const IntRow kFontRows[] = {
    {"ChatFontNumber", &CC::ChatFontNumber, 2},
    {"BarkFontNumber", &CC::BarkFontNumber, 0},
    {"PopupHelpTextFont", &CC::PopupHelpTextFont, 1},
    {"ToolTipFont", &CC::ToolTipFont, 1},
};

// The default is compared with letter case when saving, while SetSavedRadioConfigOption ignores
// case when it looks for a change.
struct ChoiceRow {
    const char* key;
    std::string CC::*variable;
    const char* defaultValue;
};
const ChoiceRow kChoiceRows[] = {
    {"FullScreenRes", &CC::FullScreenRes, "640x480"},
    {"GamePlayWindowSize", &CC::GamePlayWindowSize, "640x480"},
    {"Language", &CC::Language, "English"},
};
// Longest choice value kept, in characters; SetSavedRadioConfigOption cuts off the rest.
constexpr size_t kChoiceMax = 511;

// These two hues live in theApp() and not in ClientConfig, so they have no row in kColorRows and
// each colour function tests for them by name first. IsOptionTableLine claims them too, but
// tableLines writes no line for them.
const char* kSpeechHueKey = "%SpeechHue";
const char* kEmoteHueKey = "%EmoteHue";

// Keys are ASCII; a UTF-16 key with other units matches nothing.
std::string narrow(const char16_t* key)
{
    // Other units are replaced and not dropped: "Sound" followed by an accented letter would
    // otherwise shrink to "Sound" and match that row. A null key gives an empty string, which
    // matches no row either.
    std::string out;
    for (; key && *key; ++key) out += (*key < 0x80) ? static_cast<char>(*key) : '\x7F';
    return out;
}

// Exact, case-sensitive search that returns the first match or null. The result points into a
// static table, so it stays valid. It works for any row type with a key member.
template <class Row, size_t N>
const Row* findRow(const Row (&rows)[N], const std::string& key)
{
    for (const Row& r : rows)
        if (key == r.key) return &r;
    return nullptr;
}

// An unknown key gives 0, which the caller cannot tell from a stored 0.
template <size_t N>
int32_t intRowValue(const IntRow (&rows)[N], const char16_t* key)
{
    const IntRow* r = findRow(rows, narrow(key));
    return r ? config().*r->variable : 0;
}

template <size_t N>
int32_t intRowDefault(const IntRow (&rows)[N], const char16_t* key)
{
    const IntRow* r = findRow(rows, narrow(key));
    return r ? r->defaultValue : 0;
}

// Index into kDollarRows of a key written with its '$', or -1. "PageFlip$" gives 4, while
// "PageFlip" and a lone "$" give -1.
int dollarIndex(const std::string& key)
{
    if (key.size() < 2 || key.back() != '$') return -1;
    std::string base = key.substr(0, key.size() - 1);
    for (size_t i = 0; i < kDollarCount; ++i)
        if (base == kDollarRows[i].key) return static_cast<int>(i);
    return -1;
}

// The pending value wins once there is one. The options thus read back what was just chosen, while
// config() still holds the value the client is running with.
bool dollarEffective(size_t i) { return g_pendingSet[i] ? g_pendingValue[i] : config().*kDollarRows[i].variable; }

// Returns a reference so that the getter, the setter and the file writer all reach the same
// storage, whichever of the two places a row uses.
int32_t& colorVariable(const ColorRow& r)
{
    return r.variable ? config().*r.variable : config().HighlightHue[r.highlightIndex];
}

// Calling an empty std::function throws, so the hooks without arguments go through this test.
void call(const std::function<void()>& f)
{
    if (f) f();
}

std::string line(const char* key, const std::string& value, const std::string& end)
{
    return std::string(key) + "=" + value + end;
}

// Spreads a 5-5-5 colour over three bytes, each 5-bit part moved to the top of its byte: 0x3DE0
// has parts 15, 15 and 0 and becomes "#787800". The low three bits stay zero, so full white 0x7FFF
// is written as "#f8f8f8". The masks keep each part to two digits, so the text fits the buffer.
std::string colourText(int32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", (v >> 7) & 0xF8, (v >> 2) & 0xF8, (v & 0x1F) << 3);
    return buf;
}

// The table lines below the separator. withRemember: include the RememberAcctPW row.
std::string tableLines(bool withRemember, const std::string& end)
{
    // The separator is itself a table line to IsOptionTableLine, so the next save removes it with
    // the rest and the file does not collect several.
    std::string out = std::string(kOptionSeparatorLine) + end;
    for (const BoolRow& r : kBoolRows) {
        if (!withRemember && std::string(r.key) == "RememberAcctPW") continue;
        out += line(r.key, config().*r.variable ? "on" : "off", end);
    }
    // From here on a setting gets a line just when it differs from its default: SoundVol at 255
    // writes nothing, at 200 it writes "SoundVol=200". The pending value is the one saved, and the
    // key goes out without its '$'.
    for (size_t i = 0; i < kDollarCount; ++i)
        if (dollarEffective(i) != kDollarRows[i].defaultValue)
            out += line(kDollarRows[i].key, dollarEffective(i) ? "on" : "off", end);
    for (const ColorRow& r : kColorRows) {
        int32_t v = colorVariable(r);
        if (v == r.defaultValue) continue;
        out += line(r.key, r.kind == ColorKind::Hue ? std::to_string(v) : colourText(v), end);
    }
    for (const IntRow& r : kIntRows)
        if (config().*r.variable != r.defaultValue) out += line(r.key, std::to_string(config().*r.variable), end);
    for (const IntRow& r : kFontRows)
        if (config().*r.variable != r.defaultValue) out += line(r.key, std::to_string(config().*r.variable), end);
    for (const ChoiceRow& r : kChoiceRows)
        if (config().*r.variable != r.defaultValue) out += line(r.key, config().*r.variable, end);
    return out;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// AcctPassword and NumPassTries have no table row, so keptLines lets their lines through and this
// test is what lets rebuild take them out. Matching by prefix finds them whatever value follows.
bool isRememberLine(const std::string& l)
{
    return startsWith(l, "AcctPassword") || startsWith(l, "RememberAcctPW") || startsWith(l, "NumPassTries");
}

// The lines of a file that the tables do not own, without the empty lines at its end.
std::vector<std::string> keptLines(const std::string& text, const char* logLine)
{
    std::vector<std::string> kept;
    kept.reserve(8);
    // The offsets are not needed because the whole text is put together again from the kept lines,
    // in their old order.
    forEachConfigLine(text, [&](size_t, size_t, const std::string& l) {
        if (!IsOptionTableLine(l)) kept.push_back(l);
    });
    // Blank lines that stood just above the old table are last once its lines are gone, so the
    // loop below drops them as well; blank lines between kept lines stay.
    ZQReport::debug("%s", logLine);
    while (!kept.empty() && kept.back().empty()) kept.pop_back();
    return kept;
}

// The file's kept lines and the table's, all with the file's own line end.
std::string rebuild(const std::vector<std::string>& kept, bool dropRemember, bool withRemember,
                    const std::string& end)
{
    // Each kept line gets a line end, so a last line that had none does not run into the
    // separator. The table always follows the kept lines: a table line found among them moves to
    // the bottom, and repeated ones shrink to at most one.
    std::string out;
    for (const std::string& l : kept) {
        if (dropRemember && isRememberLine(l)) continue;
        out += l + end;
    }
    return out + tableLines(withRemember, end);
}

}  // namespace

// True once a setting that needs a restart has changed. The setters here just raise it, so
// changing a value back leaves it raised.
bool& restartNoticeFlag()
{
    static bool flag = false;
    return flag;
}

// The start-up settings exist here under their '$' form alone: "PageFlip$" is found, "PageFlip" is
// not.
bool BoolOptionExists(const char16_t* key)
{
    std::string k = narrow(key);
    return findRow(kBoolRows, k) != nullptr || dollarIndex(k) >= 0;
}

bool GetBoolOptionValue(const char16_t* key)
{
    std::string k = narrow(key);
    if (int i = dollarIndex(k); i >= 0) return dollarEffective(static_cast<size_t>(i));
    const BoolRow* r = findRow(kBoolRows, k);
    return r ? config().*r->variable : false;
}

bool GetBoolOptionDefault(const char16_t* key)
{
    std::string k = narrow(key);
    if (int i = dollarIndex(k); i >= 0) return kDollarRows[i].defaultValue;
    const BoolRow* r = findRow(kBoolRows, k);
    return r ? r->defaultValue : false;
}

// An unknown key changes nothing. The order of the steps matters, because some compare with the
// old value and others need the new one stored.
void SetBoolOptionValue(const char16_t* key, bool value)
{
    std::string k = narrow(key);
    ConfigHooks& hooks = configHooks();
    // Must come before the variable is stored, or the comparison would never see a change. The
    // Sound and Music hooks below are called even when the value stays the same.
    if (k == "FullScreen" && value != config().FullScreen && hooks.setFullScreenMode) hooks.setFullScreenMode(value);
    if (k == "Sound" && hooks.soundSetEnabled) hooks.soundSetEnabled(value);
    if (k == "Music" && hooks.musicSetEnabled) hooks.musicSetEnabled(value);
    if (int i = dollarIndex(k); i >= 0) {
        // Compared with the effective value before the pending entry is replaced. With PageFlip
        // on, choosing off raises the flag and choosing off again does not count as a change.
        if (value != dollarEffective(static_cast<size_t>(i))) restartNoticeFlag() = true;
        g_pendingSet[i] = true;
        g_pendingValue[i] = value;
        // The variable in config() is left alone, so the running client keeps its start-up value.
        return;
    }
    const BoolRow* r = findRow(kBoolRows, k);
    if (!r) return;
    config().*r->variable = value;
    // Called after the store because this hook takes no value and the popup help re-reads its
    // copies.
    if (k == "PopupHelpEnabled" || k == "PopupHelpSticky" || k == "PopupHelpPersistant")
        call(hooks.popupHelpChanged);
}

bool ColorOptionExists(const char16_t* key)
{
    std::string k = narrow(key);
    return findRow(kColorRows, k) != nullptr || k == kSpeechHueKey || k == kEmoteHueKey;
}

int32_t GetColorOptionValue(const char16_t* key)
{
    std::string k = narrow(key);
    if (k == kSpeechHueKey) return theApp().speechHue;
    if (k == kEmoteHueKey) return theApp().emoteHue;
    const ColorRow* r = findRow(kColorRows, k);
    return r ? colorVariable(*r) : 0;
}

// The two speech hues have no fixed default: each call draws a new random number, so two calls can
// give different answers.
int32_t GetColorOptionDefault(const char16_t* key)
{
    std::string k = narrow(key);
    if (k == kSpeechHueKey || k == kEmoteHueKey) return CApp::Random(1000) + 1;
    const ColorRow* r = findRow(kColorRows, k);
    return r ? r->defaultValue : 0;
}

void SetColorOptionValue(const char16_t* key, int32_t value)
{
    std::string k = narrow(key);
    CApp& app = theApp();
    // A DefaultChar outside the slots falls back to slot 0, which keeps the index inside the
    // per-slot hue arrays.
    int slot = (config().DefaultChar >= 0 && config().DefaultChar < CApp::kCharSlots) ? config().DefaultChar : 0;
    if (k == kSpeechHueKey || k == kEmoteHueKey) {
        // Hues are kept in 16 bits, so 65537 would be stored as 1. The hue in use and the slot's
        // copy are written together to stay equal.
        uint16_t hue = static_cast<uint16_t>(value);
        (k == kSpeechHueKey ? app.speechHue : app.emoteHue) = hue;
        (k == kSpeechHueKey ? app.speechHues : app.emoteHues)[slot] = hue;
        return;
    }
    const ColorRow* r = findRow(kColorRows, k);
    if (!r) return;
    colorVariable(*r) = value;
    if (k == "PopupHelpTextColor") call(configHooks().popupHelpChanged);
}

int32_t GetIntOptionValue(const char16_t* key) { return intRowValue(kIntRows, key); }
int32_t GetIntOptionDefault(const char16_t* key) { return intRowDefault(kIntRows, key); }

void SetIntOptionValue(const char16_t* key, int32_t value)
{
    std::string k = narrow(key);
    const IntRow* r = findRow(kIntRows, k);
    if (!r) return;
    ConfigHooks& hooks = configHooks();
    // These three hooks are handed the new value, so they can run before it is stored; the popup
    // help hook below re-reads the setting and has to come after.
    if (k == "CircleTransRadius" && hooks.transCircleSetRadius) hooks.transCircleSetRadius(value);
    if (k == "SoundVol" && hooks.soundSetVolume) hooks.soundSetVolume(value);
    if (k == "MusicVol" && hooks.musicSetVolume) hooks.musicSetVolume(value);
    config().*r->variable = value;
    if (k == "PopupHelpPreDelay") call(hooks.popupHelpChanged);
}

int32_t GetFontOptionValue(const char16_t* key) { return intRowValue(kFontRows, key); }
int32_t GetFontOptionDefault(const char16_t* key) { return intRowDefault(kFontRows, key); }

void SetFontOptionValue(const char16_t* key, int32_t value)
{
    std::string k = narrow(key);
    const IntRow* r = findRow(kFontRows, k);
    if (!r) return;
    // Stored first, since neither hook below is passed the new number.
    config().*r->variable = value;
    if (k == "PopupHelpTextFont") call(configHooks().popupHelpChanged);
    if (k == "ToolTipFont") call(configHooks().toolTipChanged);
}

std::string GetChoiceOptionValue(const char16_t* key)
{
    const ChoiceRow* r = findRow(kChoiceRows, narrow(key));
    return r ? config().*r->variable : std::string();
}

std::string GetChoiceOptionDefault(const char16_t* key)
{
    const ChoiceRow* r = findRow(kChoiceRows, narrow(key));
    return r ? r->defaultValue : std::string();
}

// Sets a choice by its text. An unknown key is ignored, a null value stores an empty string, and
// each UTF-16 unit is reduced to its low byte.
void SetSavedRadioConfigOption(const char16_t* key, const char16_t* value)
{
    std::string k = narrow(key);
    const ChoiceRow* r = findRow(kChoiceRows, k);
    if (!r) return;
    std::string v;
    for (; value && *value; ++value) v += static_cast<char>(*value & 0xFF);
    if (v.size() > kChoiceMax) v.resize(kChoiceMax);
    ClientConfig& c = config();
    if (k == "GamePlayWindowSize" && !equalsNoCase(v.c_str(), c.GamePlayWindowSize.c_str())) restartNoticeFlag() = true;
    // Worked out before the store below, which overwrites the old resolution it compares with.
    bool resolutionChanged = k == "FullScreenRes" && !equalsNoCase(v.c_str(), c.FullScreenRes.c_str());
    c.*r->variable = v;
    // With full screen already on, the mode is left and entered again, so that the hook runs with
    // the new resolution in place.
    if (resolutionChanged && c.FullScreen && configHooks().setFullScreenMode) {
        configHooks().setFullScreenMode(false);
        configHooks().setFullScreenMode(true);
    }
    // Checked after every known choice key, so it holds from both sides: choosing an 800x600
    // window raises a 640x480 screen to 800x600, and choosing a 640x480 screen while the window is
    // 800x600 is turned back to 800x600. The nested call ends there, as the screen is then no
    // longer 640x480.
    if (equalsNoCase(c.FullScreenRes.c_str(), "640x480") && equalsNoCase(c.GamePlayWindowSize.c_str(), "800x600")) {
        ZQReport::warning("SetSavedRadioConfigOption: cannot set 'GamePlayWindowSize' to '800x600' unless "
                          "'FullScreenRes' is at least '800x600'. Setting 'FullScreenRes=800x600'\n");
        SetSavedRadioConfigOption(u"FullScreenRes", u"800x600");
    }
}

// Tells whether the tables own a line, that is, whether a save drops it and writes its own. The
// first word must equal a key in full: "SoundVol = 200" is owned through SoundVol,
// "SoundVolume=200" is not.
bool IsOptionTableLine(const std::string& l)
{
    if (l == kOptionSeparatorLine) return true;
    size_t i = 0;
    auto delim = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '='; };
    while (i < l.size() && delim(l[i])) ++i;
    size_t start = i;
    while (i < l.size() && !delim(l[i])) ++i;
    // An empty line, or one of nothing but delimiters, has no key and belongs to the rest of the
    // file.
    if (i == start) return false;
    std::string key = l.substr(start, i - start);
    if (findRow(kBoolRows, key) || findRow(kColorRows, key) || findRow(kIntRows, key) || findRow(kFontRows, key) ||
        findRow(kChoiceRows, key) || key == kSpeechHueKey || key == kEmoteHueKey)
        return true;
    // The file has these keys without the '$' that dollarIndex asks for, so it is added for the
    // lookup.
    return dollarIndex(key + "$") >= 0;
}

// Rewrites the shared "zq.cfg": lines the tables do not own are kept, the table is written anew.
// When the file cannot be read nothing is written, so this never creates it.
void SaveConfigOptionsOldWay()
{
    std::string text;
    if (!readClientFile("zq.cfg", text)) return;
    std::vector<std::string> kept = keptLines(text, "SaveConfigOptionsOldWay: strip any trailing empty lines.\n");
    // Used both ways below. When set, the password lines and the RememberAcctPW row are left out;
    // otherwise the password lines stay as they are and the row is written.
    bool forget = config().DontRememberPassword;
    if (!writeClientFile("zq.cfg", rebuild(kept, forget, !forget, configLineEnd(text)), false))
        ZQReport::playerFileError("SaveConfigOptionsOldWay: cannot write 'zq.cfg'.\n");
}

// Saves the shared file first, then the character data, then the character's own "zq.cfg". A
// failed write of the shared file is reported and does not stop the later steps.
void SaveConfigOptions()
{
    ZQReport::debug("SaveConfigOptionsOldWay Start ---.\n");
    SaveConfigOptionsOldWay();
    ZQReport::debug("SaveConfigOptionsOldWay End ---.\n");
    ZQReport::debug("SaveConfigOptions: save character specific info.\n");
    theApp().SaveCharData();
    ZQReport::debug("SaveConfigOptions: saved character specific info.\n");
    // Empty when there is no usable server or character name; the shared file and the character
    // data are saved by then.
    std::string rel = perCharacterPath("zq.cfg");
    if (rel.empty()) {
        ZQReport::debug("Servername or CApp::name no good, returning.\n");
        return;
    }
    std::string text;
    if (!readClientFile(rel, text)) return;  // the single-key writer creates this file
    // The character's file is always rebuilt without the password lines and the RememberAcctPW
    // row, whatever DontRememberPassword says; those belong to the shared file.
    std::vector<std::string> kept = keptLines(text, "SaveConfigOptions: strip any trailing empty lines.\n");
    // A failed replace leaves the old file whole; nothing is appended to it.
    if (!writeClientFile(rel, rebuild(kept, true, false, configLineEnd(text)), false))
        ZQReport::playerFileError("SaveConfigOptions: cannot write '%s'.\n", rel.c_str());
}
