// Keyboard macros: tables, key names, the macro files and the list (see macros.h).
#include "gump/desktop/macros.h"

#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "base/report.h"
#include "base/simplestring.h"
#include "config/config.h"
#include "config/config_file.h"
#include "gfx/skill_names.h"
#include "platform/keys.h"

#include <cstring>

namespace {

// Action kind k has its name at index k - 1. The names are also the words in the macro files, so
// changing a spelling makes that action unknown in files already saved.
const char* const kActionNames[kMacroActionKinds] = {
    "Say", "Emote", "Whisper", "Yell", "Walk", "War/Peace", "Paste", "Open", "Close", "Minimize", "Maximize",
    "OpenDoor", "UseSkill", "LastSkill", "CastSpell", "LastSpell", "LastObject", "Bow", "Salute", "QuitGame",
    "AllNames", "LastTarget", "TargetSelf", "Arm/Disarm", "WaitForTarg", "TargetNext", "AttackLast", "Delay",
    "CircleTrans", "Command", "CloseGumps",
};
// Each name has to stay a single word, because parseAction compares only the second word of the
// line with this table.
const char* const kWindowNames[kMacroWindowCount] = {"Configuration", "Paperdoll", "Status", "Journal", "Skills",
                                                     "Spellbook", "Chat", "Backpack", "Overview", "Mail"};
const char* const kDirectionNames[8] = {"NW", "N", "NE", "E", "SE", "S", "SW", "W"};

// One line of a text: at most CApp::kReadLineMax characters are kept (the rest of a longer line is
// dropped); CR LF and LF CR are one line end.
struct LineReader {
    const std::string& text;
    size_t at = 0;
    // Returns false only once the text is used up; a last line without a line end still counts,
    // with endedWithBreak false. "a\r\n\r\nb" gives "a", an empty line and "b".
    bool next(std::string& line, bool& endedWithBreak)
    {
        if (at >= text.size()) return false;
        line.clear();
        endedWithBreak = false;
        while (at < text.size() && text[at] != '\r' && text[at] != '\n') {
            if (line.size() < CApp::kReadLineMax) line.push_back(text[at]);
            ++at;
        }
        if (at < text.size()) {
            endedWithBreak = true;
            // Only the opposite character joins the pair, so two LF in a row remain two line ends.
            char pair = text[at] == '\r' ? '\n' : '\r';
            ++at;
            if (at < text.size() && text[at] == pair) ++at;
        }
        return true;
    }
};

// Only spaces separate words, and a run of them produces no empty word; a tab stays part of its
// word.
std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Words are rejoined with one space each, so wider gaps in a spoken text shrink: "Say hello
// there" from word 1 gives "hello there". The limit cuts the finished string.
std::string joined(const std::vector<std::string>& w, size_t from, size_t limit)
{
    std::string out;
    for (size_t i = from; i < w.size(); ++i) {
        if (!out.empty()) out += ' ';
        out += w[i];
    }
    if (out.size() > limit) out.resize(limit);
    return out;
}

template <size_t N>
int lastMatch(const char* const (&names)[N], const std::string& word)
{
    // A word that matches nothing gives 0, the same as the first entry: an unknown direction
    // becomes NW and an unknown window Configuration.
    int found = 0;
    for (size_t i = 0; i < N; ++i)
        if (word == names[i]) found = static_cast<int>(i);
    return found;
}

// The header's key name and flags: the last three characters that are '0' or '1', found from the
// end without passing the line's start; the character before the first of them separates the key
// name. False for a line with fewer than three.
bool parseHeader(const std::string& line, std::string& key, int flags[3])
{
    int found = 0;
    size_t first = 0;
    for (size_t i = line.size(); i-- > 0 && found < 3;) {
        if (line[i] == '0' || line[i] == '1') {
            // The flags fill from the back: "F1 0 1 0" sets flags[2] = 0, flags[1] = 1 and
            // flags[0] = 0, with first = 3, so the key is the first two characters, "F1". The
            // search stops after three digits and so does not reach the 1 in the name.
            flags[2 - found] = line[i] - '0';
            first = i;
            ++found;
        }
    }
    if (found < 3) return false;
    key = first > 0 ? line.substr(0, first - 1) : std::string();
    return true;
}

MacroAction parseAction(const std::string& line)
{
    MacroAction a;
    std::vector<std::string> w = words(line);
    if (w.empty()) return a;
    // An unknown word gives kind 0 and falls through to the default case; ParseMacros then keeps
    // the whole line.
    a.kind = MacroActionKind(w[0]);
    const std::string arg = w.size() > 1 ? w[1] : std::string();
    switch (a.kind) {
    case macro::Say:
    case macro::Emote:
    case macro::Whisper:
    case macro::Yell:
    case macro::Delay: a.text = joined(w, 1, kMacroTextMax); break;
    case macro::Walk: a.argument = lastMatch(kDirectionNames, arg); break;
    case macro::Open:
    case macro::Close:
    case macro::Minimize:
    case macro::Maximize: a.argument = lastMatch(kWindowNames, arg); break;
    case macro::UseSkill: {
        std::string name = joined(w, 1, kSkillNameBytes);
        const SkillNameTable& t = skillNames();
        for (int i = 0; i < t.count; ++i)
            if (t.names[i][0] && name == t.names[i]) a.argument = i;
        break;
    }
    case macro::CastSpell: {
        std::string name = joined(w, 1, kStripParenthesizedMax);
        const std::vector<std::string>& spells = macroSpellNames();
        // The name is compared with the label, not the full spell name, since the label is what
        // argumentText writes. The search ends at the first empty spell name.
        for (size_t i = 0; i < spells.size() && !spells[i].empty(); ++i)
            if (name == MacroSpellLabel(static_cast<int>(i))) a.argument = static_cast<int>(i);
        break;
    }
    // Any word other than LeftHand, in whatever case, counts as the right hand.
    case macro::ArmDisarm: a.argument = equalsNoCase(arg.c_str(), "LeftHand") ? 1 : 2; break;
    default: break;
    }
    return a;
}

// The reverse of parseAction: what it returns must be read back there as the same argument.
// Indexes out of range give an empty string.
std::string argumentText(const MacroAction& a)
{
    switch (a.kind) {
    case macro::Say:
    case macro::Emote:
    case macro::Whisper:
    case macro::Yell:
    case macro::Delay: return a.text;
    case macro::Walk: return MacroDirectionName(a.argument) ? MacroDirectionName(a.argument) : "";
    case macro::Open:
    case macro::Close:
    case macro::Minimize:
    case macro::Maximize: return MacroWindowName(a.argument) ? MacroWindowName(a.argument) : "";
    case macro::UseSkill: {
        const SkillNameTable& t = skillNames();
        return a.argument >= 0 && a.argument < t.count ? t.names[a.argument] : "";
    }
    case macro::CastSpell: return MacroSpellLabel(a.argument);
    case macro::ArmDisarm: return a.argument == 1 ? "LeftHand" : "RightHand";
    default: return std::string();
    }
}

// Limits the on-screen message to one per run; the error report is still made at each failed save.
bool s_toldUser = false;

}  // namespace

// Kind 0 and kinds out of range give null, which callers test before building a string from the
// result.
const char* MacroActionName(int kind) { return kind >= 1 && kind <= kMacroActionKinds ? kActionNames[kind - 1] : nullptr; }

int MacroActionKind(const std::string& name)
{
    for (int i = 0; i < kMacroActionKinds; ++i)
        if (name == kActionNames[i]) return i + 1;
    return 0;
}

bool MacroActionHasText(int kind)
{
    // The range test relies on Say, Emote, Whisper and Yell having consecutive numbers.
    return (kind >= macro::Say && kind <= macro::Yell) || kind == macro::Delay;
}

const char* MacroWindowName(int index) { return index >= 0 && index < kMacroWindowCount ? kWindowNames[index] : nullptr; }
const char* MacroDirectionName(int d) { return d >= 0 && d < 8 ? kDirectionNames[d] : nullptr; }

int KeyNameTable::find(const std::string& name) const
{
    // Keys without a name hold an empty string, so an empty search would otherwise match one of
    // them. If two keys share a name, the lower scan code wins.
    if (name.empty()) return -1;
    for (int i = 0; i < kKeyNameCount; ++i)
        if (present[i] && names[i] == name) return i;
    return -1;
}

KeyNameTable& keyNames()
{
    static KeyNameTable t;
    return t;
}

KeyNameTable ParseKeyNames(const std::string& text)
{
    KeyNameTable t;
    LineReader r{text};
    std::string line;
    bool ended = false;
    for (int i = 0; i < kKeyNameCount; ++i) {
        // The line's position is the scan code, counted from 0, so a blank line still uses up its
        // number. Codes past the end of the text keep an empty name, and MacroKeyName then asks
        // the platform.
        t.present[i] = true;
        if (r.next(line, ended)) t.names[i] = line;
    }
    return t;
}

std::string MacroKeyName(const KeyNameTable& names, int scanCode)
{
    if (scanCode >= 0 && scanCode < kKeyNameCount && names.present[scanCode] && !names.names[scanCode].empty())
        return names.names[scanCode];
    // Key data carries the scan code in bits 16 to 23, the layout KeyMacro::scanCode uses too:
    // 0x1E becomes 0x1E0000.
    std::string s = platform::keyNameOfKeyData(static_cast<int64_t>(scanCode & 0xFF) << 16);
    if (s.size() > 19) s.resize(19);
    return s;
}

std::vector<std::string>& macroSpellNames()
{
    static std::vector<std::string> names;
    return names;
}

std::string MacroSpellLabel(int spell)
{
    const std::vector<std::string>& s = macroSpellNames();
    if (spell < 0 || static_cast<size_t>(spell) >= s.size()) return std::string();
    std::string label = StripParenthesized(s[static_cast<size_t>(spell)].c_str());
    while (!label.empty() && label.back() == ' ') label.pop_back();
    return label;
}

std::vector<KeyMacro> ParseMacros(const std::string& text, const KeyNameTable& names, const char* fileName)
{
    std::vector<KeyMacro> out;
    LineReader r{text};
    std::string line;
    bool ended = false;
    while (r.next(line, ended)) {
        if (line.empty()) continue;
        std::string key;
        int flags[3] = {0, 0, 0};
        int scan = parseHeader(line, key, flags) ? names.find(key) : -1;
        if (scan < 0) {
            ZQReport::playerFileWarning("CApp::LoadMacros: '%s': unknown key '%s'; the macro is skipped.\n", fileName,
                                        key.c_str());
            // Reads on through the next line starting with '#', so that the skipped macro's
            // actions are not taken for headers.
            while (r.next(line, ended) && !(!line.empty() && line[0] == '#')) {
            }
            continue;
        }
        KeyMacro m;
        m.virtualKey = static_cast<int>(platform::virtualKeyOfScanCode(static_cast<uint32_t>(scan)));
        m.scanCode = scan << 16;
        m.ctrl = flags[0] != 0;
        m.alt = flags[1] != 0;
        m.shift = flags[2] != 0;
        while (r.next(line, ended)) {
            if (!line.empty() && line[0] == '#') break;
            // Three kinds of line take no slot: a last line without a line end, an empty one, and
            // those after the array is full. The '#' test comes first, so an end mark still ends
            // the macro in each of these cases.
            if (!ended || line.empty() || m.actionCount >= kMacroActions) continue;
            // An action that names none of the table's takes its slot and does nothing when played,
            // so the actions after it keep their places; its line is kept as it was read and
            // written back so (a player's typo, an action another version knows).
            MacroAction a = parseAction(line);
            if (a.kind == 0) {
                ZQReport::playerFileWarning("CApp::LoadMacros: '%s': unknown action '%s'; its step does nothing.\n",
                                            fileName, line.c_str());
                a.text = line;
            }
            m.actions[m.actionCount++] = a;
        }
        // The macro is kept even when the text ends before a '#' line.
        out.push_back(m);
    }
    return out;
}

std::string WriteMacros(const std::vector<KeyMacro>& macros, const KeyNameTable& names)
{
    std::string out;
    for (const KeyMacro& m : macros) {
        out += MacroKeyName(names, (m.scanCode >> 16) & 0xFF) + " " + std::to_string(m.ctrl) + " " +
               std::to_string(m.alt) + " " + std::to_string(m.shift) + "\n";
        for (int i = 0; i < m.actionCount && i < kMacroActions; ++i) {
            const MacroAction& a = m.actions[i];
            // An action without an argument is written with a trailing space, which words() drops
            // when the line is read again.
            if (MacroActionName(a.kind)) out += std::string(MacroActionName(a.kind)) + " " + argumentText(a) + "\n";
            else if (!a.text.empty()) out += a.text + "\n";  // an unknown action's line, as read
        }
        out += "########\n";
    }
    return out;
}

MacroState& macroState()
{
    static MacroState s;
    return s;
}

void ReplaceMacros(std::vector<KeyMacro> macros)
{
    MacroState& s = macroState();
    s.macros = std::move(macros);
    // The running index and step refer to the old list, so playback stops with the exchange.
    s.running = -1;
    s.step = 0;
    s.delaying = false;
    s.waitCounter = 0;
}

bool StartMatchingMacro(uint32_t virtualKey, bool ctrl, bool alt, bool shift)
{
    const std::vector<KeyMacro>& list = macroState().macros;
    for (size_t i = 0; i < list.size(); ++i) {
        const KeyMacro& m = list[i];
        // All three modifiers have to match exactly, so Ctrl+F1 does not start a macro set on
        // plain F1. If several macros share a key, the first in the list is taken.
        if (static_cast<uint32_t>(m.virtualKey) == virtualKey && (m.ctrl != 0) == ctrl && (m.alt != 0) == alt &&
            (m.shift != 0) == shift) {
            CApp::StartMacro(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

std::string macroFileName()
{
    std::string perChar = perCharacterPath("macros.txt");
    return perChar.empty() ? std::string("macros.txt") : perChar;
}

void CApp::LoadMacros()
{
    if (skillNames().count > 0) LoadSkillNames();
    // Spell names and key names have to be in place before ParseMacros runs, because it looks up
    // CastSpell arguments and macro headers in them.
    if (macroSpellNames().empty() && macroLinks().loadSpellNames) macroLinks().loadSpellNames();
    std::string text;
    keyNames() = readClientFile("keynames.txt", text) ? ParseKeyNames(text) : KeyNameTable{};
    std::string perChar = perCharacterPath("macros.txt");
    std::string name = perChar;
    text.clear();
    // The character's own file comes first and the shared macros.txt second. If neither can be
    // read, the text is empty and so is the new list.
    if (perChar.empty() || !readClientFile(perChar, text)) {
        name = "macros.txt";
        if (!readClientFile(name, text)) text.clear();
    }
    ReplaceMacros(ParseMacros(text, keyNames(), name.c_str()));
}

void CApp::SaveMacros()
{
    std::string text = WriteMacros(macroState().macros, keyNames());
    std::string perChar = perCharacterPath("macros.txt");
    // A failed write of the character's file falls through to the shared one; only when both fail
    // is an error reported.
    if (!perChar.empty() && writeClientFile(perChar, text, false)) return;
    if (writeClientFile("macros.txt", text, false)) return;
    ZQReport::playerFileError("CApp::SaveMacros: cannot open file 'macros.txt' for writing.\n");
    if (!s_toldUser && appHooks().addSystemText) appHooks().addSystemText("Your macros could not be saved.");
    s_toldUser = true;
}

void CApp::StartMacro(int index)
{
    MacroState& s = macroState();
    // A macro already running is neither restarted nor replaced: the request only ends its current
    // delay or wait, and index is ignored.
    if (s.running >= 0) {
        s.delaying = false;
        s.waitCounter = 0;
        return;
    }
    if (index < 0 || static_cast<size_t>(index) >= s.macros.size()) {
        ZQReport::warning("CApp::StartMacro: there is no macro %d.\n", index);
        return;
    }
    s.running = index;
    s.step = 0;
    s.failures = 0;
}

// One shared set, made on the first call. LoadMacros tests loadSpellNames before calling it, so
// that link may stay unset.
MacroLinks& macroLinks()
{
    static MacroLinks l;
    return l;
}
