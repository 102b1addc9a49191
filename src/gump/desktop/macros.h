// Keyboard macros: the macro record, the action, window and direction tables (shared by the
// files, the player and the editor), the key names of "keynames.txt", the macro list and the
// state of the running macro; reading and writing "macros.txt" (and the character's own copy).
// CApp::LoadMacros, SaveMacros and StartMacro are defined in macros.cpp; playing the actions
// (CApp::StepMacro, DoMacroAction and the actions) is app/macro_actions.cpp.
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kMacroActions = 10;
constexpr int kMacroActionKinds = 31;
constexpr int kKeyNameCount = 89;  // scan codes 0-88
constexpr int kMacroWindowCount = 10;
constexpr size_t kMacroTextMax = 127;

namespace macro {
enum Kind : int {
    None = 0, Say = 1, Emote, Whisper, Yell, Walk, WarPeace, Paste, Open, Close, Minimize, Maximize, OpenDoor,
    UseSkill, LastSkill, CastSpell, LastSpell, LastObject, Bow, Salute, QuitGame, AllNames, LastTarget,
    TargetSelf, ArmDisarm, WaitForTarg, TargetNext, AttackLast, Delay, CircleTrans, Command, CloseGumps,
};
enum Window : int {
    Configuration = 0, Paperdoll, Status, Journal, Skills, Spellbook, Chat, Backpack, Overview, Mail,
};
}  // namespace macro

struct MacroAction {
    int kind = 0;      // 1-31
    int argument = 0;  // direction, window, skill, spell, hand
    std::string text;  // Say, Emote, Whisper, Yell, Delay; an unknown action (kind 0): its line as read
    bool operator==(const MacroAction& o) const { return kind == o.kind && argument == o.argument && text == o.text; }
};

struct KeyMacro {
    int virtualKey = 0;
    int scanCode = 0;  // shifted left by 16, as in a key message's parameter
    int ctrl = 0, alt = 0, shift = 0;
    int actionCount = 0;
    MacroAction actions[kMacroActions];
};

// The action's name as the file and the editor write it ("Say", "War/Peace"), null outside 1-31.
const char* MacroActionName(int kind);
// The kind of an action name (exact comparison, first match), 0 for none.
int MacroActionKind(const std::string& name);
// The action takes a text (Say, Emote, Whisper, Yell, Delay).
bool MacroActionHasText(int kind);
// The window names ("Configuration" ... "Mail") and the direction names ("NW" ... "W").
const char* MacroWindowName(int index);
const char* MacroDirectionName(int direction);

// The 89 key names (none until read; a name past the end of the file is empty).
struct KeyNameTable {
    std::array<bool, kKeyNameCount> present{};
    std::array<std::string, kKeyNameCount> names;
    // The scan code of a name (exact, case-sensitive; absent and empty names never match), or -1.
    int find(const std::string& name) const;
};
KeyNameTable& keyNames();
// Line n of the text names scan code n.
KeyNameTable ParseKeyNames(const std::string& text);
// The name a macro of this scan code (0-88) is written with: the key name table's, else the
// system's name for the key.
std::string MacroKeyName(const KeyNameTable& names, int scanCode);

// The spell names of the spellbook windows (each followed by its words of power in parentheses),
// in spell order; empty until the spell table is read (MacroLinks::loadSpellNames).
std::vector<std::string>& macroSpellNames();
// A spell's name without the parenthesised part.
std::string MacroSpellLabel(int spell);

// Reads macros from a file's text; warnings name the file.
std::vector<KeyMacro> ParseMacros(const std::string& text, const KeyNameTable& names, const char* fileName = "macros.txt");
// The file's text of a macro list.
std::string WriteMacros(const std::vector<KeyMacro>& macros, const KeyNameTable& names);

// The macro list and the player state of its actions.
struct MacroState {
    std::vector<KeyMacro> macros;
    int running = -1;  // index of the running macro, -1 none
    int step = 0;
    bool delaying = false;
    int delayCounter = 0;
    int delayLength = 0;
    int waitCounter = 0;
    int failures = 0;
    int lastSkill = -1;
    int lastSpell = -1;
    int64_t lastTargetSerial = -1;
    int lastTargetKind = 0;  // 1 object, 2 ground, 3 static
    int lastTargetX = 0, lastTargetY = 0, lastTargetZ = 0;
    int lastTargetGraphic = 0;
    uint32_t targetNextSerial = 0;  // 0 none chosen
    int64_t handItems[3] = {-1, -1, -1};  // the item last taken off each hand (1 left, 2 right)
};
MacroState& macroState();
// Replaces the list (the options window's apply); a running macro stops.
void ReplaceMacros(std::vector<KeyMacro> macros);
// The first macro of the key with these modifiers, started; false when none matches.
bool StartMatchingMacro(uint32_t virtualKey, bool ctrl, bool alt, bool shift);
// The macro file: the character's own copy when the names are set, else "macros.txt".
std::string macroFileName();

// What the actions ask of parts not built yet (filled when they join; each empty entry does what
// its comment says).
struct MacroLinks {
    // Walking: ends a client-side follow, true when one was running (empty: none runs); one step
    // toward a direction through the walking code (empty: no step is taken).
    std::function<bool()> stopFollowing;
    std::function<void(int direction)> walkStep;
    // The in-game windows: the skill window opens on the next skill list; the last target's
    // health bar (empty: nothing).
    std::function<void()> setSkillGumpPending;
    std::function<void(uint32_t mobileSerial)> openLastTargetBar;
    // The chat: the window is brought to the front when open (true), and the open-chat request
    // with an empty name (empty: nothing).
    std::function<bool()> raiseChatWindow;
    std::function<void()> sendOpenChatRequest;
    // Saves the desktop and ends the program (the quit question's yes). Empty: the quit request.
    std::function<void()> shutdownAndQuit;
    // Fills macroSpellNames from the spell table before macros are read (empty: the names stay as
    // they are, and no Cast Spell macro names a spell).
    std::function<void()> loadSpellNames;
};
MacroLinks& macroLinks();
