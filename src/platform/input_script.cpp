/*
 * Turns a text script into a list of timed actions and replays them through the platform layer.
 * parseInputScript builds the list on the side and swaps it in once the whole text has parsed, so
 * a bad script leaves the loaded one in place. pumpInputScript has to be called again and again:
 * each call takes the actions that have come due and runs them, and msUntilNextScriptAction tells
 * how long the caller may wait before the next. The list, the position in it and the start tick
 * are shared by these functions and guarded by g_mutex.
 */
#include "platform/input_script.h"

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/keys.h"
#include "platform/text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <vector>

namespace platform {

namespace {

enum class ActionKind { Events, Clipboard, Resize, Screenshot };

// One script line, parsed and ready to run. The kind decides which fields count: events for
// Events, text for the clipboard's text or the screenshot's file name, width and height for
// Resize. The line number is kept for messages about failures at replay.
struct Action {
    uint32_t timeMs = 0;
    int line = 0;
    ActionKind kind = ActionKind::Events;
    std::vector<Event> events;
    std::string text;
    int width = 0;
    int height = 0;
};

// Held-button bits for a press. A release passes 0, because the button is no longer down by then.
constexpr uint32_t kMkLButton = 1;
constexpr uint32_t kMkRButton = 2;

// Guards the four variables below.
std::mutex g_mutex;
std::vector<Action> g_actions;
// Index of the first action not yet taken; it equals the list's size once the script is through.
size_t g_next = 0;
bool g_started = false;
// Holds a meaningful tick only while g_started is true.
uint32_t g_startTick = 0;

std::string lower(std::string s)
{
    // tolower is undefined for negative values, which plain char can give for bytes above 0x7F,
    // hence the cast to unsigned char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Takes a decimal number that fills the text to its end: "-120" passes, "12x" and "" do not, and
// out is then left alone. strtol clamps a number too large for long instead of failing, so callers
// check the range themselves.
bool parseInt(const std::string& text, long& out)
{
    if (text.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0') return false;
    out = v;
    return true;
}

std::string unblanked(std::string s)
{
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; }), s.end());
    return s;
}

// "ctrl+shift+F" into its modifiers and key; false for an unknown name. Names may hold blanks
// ("Page Up", "ctrl + Num 7"), and blanks around them do not count.
bool parseKeyChord(const std::string& chord, uint16_t& mods, uint32_t& key)
{
    // Peels one modifier off the front per round. "ctrl+Num +" gives Ctrl, then stops at "Num +"
    // because nothing follows that plus.
    mods = 0;
    std::string rest = chord;
    for (;;) {
        size_t plus = rest.find('+');
        // A "+" with nothing but blanks after it is the key itself ("+", "Num +").
        if (plus == std::string::npos || rest.find_first_not_of(" \t", plus + 1) == std::string::npos) break;
        const std::string mod = unblanked(lower(rest.substr(0, plus)));
        if (mod == "ctrl" || mod == "control") mods |= ModCtrl;
        else if (mod == "shift") mods |= ModShift;
        else if (mod == "alt") mods |= ModAlt;
        else return false;
        rest = rest.substr(plus + 1);
    }
    key = virtualKeyFromName(rest);
    // The key table has no key named "+", so a bare one means the key that carries it, 0xBB ("=").
    // Shift is held only if the chord names it: "shift++" gives Shift and 0xBB.
    if (key == 0 && unblanked(rest) == "+") key = 0xBB;
    return key != 0;
}

// mods are the modifiers held at the moment of this event. They choose between the plain and the
// system kind, set the Alt bit in lParam, and travel with the event.
Event keyEvent(uint32_t key, bool up, uint16_t mods)
{
    Event e;
    bool sys = isSystemKey(key, mods);
    e.kind = up ? (sys ? EventKind::SysKeyUp : EventKind::KeyUp) : (sys ? EventKind::SysKeyDown : EventKind::KeyDown);
    e.wParam = key;
    e.lParam = keyMessageParam(key, up, false, (mods & ModAlt) != 0);
    e.modifiers = mods;
    return e;
}

// A key press as the keyboard makes it: the held modifiers go down first and up last, and the key
// types its character between its press and release.
void addKeyPress(std::vector<Event>& out, uint32_t key, uint16_t mods, bool down, bool up)
{
    static const struct {
        uint16_t bit;
        uint32_t key;
    } kMods[] = {{ModCtrl, vk::Control}, {ModShift, vk::Shift}, {ModAlt, vk::Menu}};
    uint16_t held = 0;
    if (down) {
        for (const auto& m : kMods) {
            if (!(mods & m.bit)) continue;
            // The modifier's own bit is set before its press is recorded. For ctrl+shift+F the
            // presses carry Ctrl, then Ctrl and Shift, then both again with F.
            held |= m.bit;
            out.push_back(keyEvent(m.key, false, held));
        }
        out.push_back(keyEvent(key, false, mods));
        // Zero means that the key types nothing, as with F1, and no Char event follows. Ctrl+F
        // gives character 6.
        if (uint16_t c = typedCharOfKey(key, mods)) {
            Event ch;
            ch.kind = EventKind::Char;
            ch.wParam = c;
            ch.modifiers = mods;
            out.push_back(ch);
        }
    }
    if (up) {
        out.push_back(keyEvent(key, true, mods));
        held = mods;
        // Walks kMods backwards, so the modifier pressed last is released first. Each bit is
        // cleared before its release is recorded, which leaves that event with the modifiers still
        // down.
        for (int i = 2; i >= 0; --i) {
            if (!(mods & kMods[i].bit)) continue;
            held &= static_cast<uint16_t>(~kMods[i].bit);
            out.push_back(keyEvent(kMods[i].key, true, held));
        }
    }
}

// Parses one line, which the caller has stripped of leading blanks, into out. On false, why says
// what is wrong and out may be partly filled, so it must be dropped.
bool parseLine(const std::string& raw, int lineNo, Action& out, std::string& why)
{
    std::istringstream in(raw);
    std::string timeText, verb;
    in >> timeText >> verb;
    long t = 0;
    // The cap keeps every wait worked out from these times within a 32-bit long.
    if (!parseInt(timeText, t) || t < 0 || t > 0x7FFFFFFFL) {
        why = "a time in milliseconds comes first, not '" + timeText + "'";
        return false;
    }
    out.timeMs = static_cast<uint32_t>(t);
    out.line = lineNo;
    verb = lower(verb);
    std::string rest;
    // The rest of the line is kept whole, since text, file names and key names may hold blanks.
    // Leading blanks are dropped just below, trailing ones stay.
    std::getline(in, rest);
    size_t firstChar = rest.find_first_not_of(" \t");
    rest = firstChar == std::string::npos ? std::string() : rest.substr(firstChar);
    std::istringstream args(rest);
    // Wants exactly two numbers, each within signed 16 bits. The third read catches surplus words,
    // so "10 20 30" is refused.
    auto twoNumbers = [&](long& a, long& b) {
        std::string sa, sb, extra;
        args >> sa >> sb >> extra;
        return parseInt(sa, a) && parseInt(sb, b) && extra.empty() && a >= -32768 && a <= 32767 && b >= -32768 &&
               b <= 32767;
    };

    if (verb == "key" || verb == "keydown" || verb == "keyup") {
        uint16_t mods = 0;
        uint32_t key = 0;
        if (rest.empty() || !parseKeyChord(rest, mods, key)) {
            why = "unknown key '" + rest + "'";
            return false;
        }
        // "key" asks for both press and release; "keydown" leaves out the release and "keyup" the
        // press.
        addKeyPress(out.events, key, mods, verb != "keyup", verb != "keydown");
    } else if (verb == "text") {
        if (rest.empty()) {
            why = "text needs something to type";
            return false;
        }
        // One Char event per UTF-16 unit, with no key events around it. A character beyond U+FFFF
        // arrives as two events, its surrogate pair.
        for (char16_t unit : utf8ToUtf16(rest)) {
            Event ch;
            ch.kind = EventKind::Char;
            ch.wParam = unit;
            out.events.push_back(ch);
        }
    } else if (verb == "move" || verb == "click" || verb == "rclick" || verb == "ldown" || verb == "lup" ||
               verb == "rdown" || verb == "rup") {
        long x = 0, y = 0;
        if (!twoNumbers(x, y)) {
            why = verb + " needs a position X Y";
            return false;
        }
        int ix = static_cast<int>(x), iy = static_cast<int>(y);
        // Each of these verbs moves the mouse first, so the button events come with the mouse
        // already in place. For "move" nothing more is added.
        out.events.push_back(mouseEvent(EventKind::MouseMove, ix, iy, 0));
        bool right = verb[0] == 'r';
        uint32_t button = right ? kMkRButton : kMkLButton;
        EventKind down = right ? EventKind::RButtonDown : EventKind::LButtonDown;
        EventKind up = right ? EventKind::RButtonUp : EventKind::LButtonUp;
        if (verb == "click" || verb == "rclick" || verb == "ldown" || verb == "rdown")
            out.events.push_back(mouseEvent(down, ix, iy, button));
        if (verb == "click" || verb == "rclick" || verb == "lup" || verb == "rup")
            out.events.push_back(mouseEvent(up, ix, iy, 0));
    } else if (verb == "wheel") {
        long delta = 0;
        if (!parseInt(rest, delta) || delta < -32768 || delta > 32767) {
            why = "wheel needs a signed amount (120 is one notch)";
            return false;
        }
        Event e;
        e.kind = EventKind::MouseWheel;
        // The signed amount goes into the upper 16 bits: -120 is 0xFF88 as 16 bits, which makes
        // 0xFF880000. The position is filled in at replay.
        e.wParam = static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16;
        out.events.push_back(e);
    } else if (verb == "command") {
        long id = 0;
        if (!parseInt(rest, id) || id < 0 || id > 0xFFFF) {
            why = "command needs a command id";
            return false;
        }
        Event e;
        e.kind = EventKind::Command;
        e.wParam = static_cast<uint32_t>(id);
        out.events.push_back(e);
    } else if (verb == "clipboard") {
        // An empty rest is accepted here, unlike for text and screenshot, and is handed on as
        // empty text.
        out.kind = ActionKind::Clipboard;
        out.text = rest;
    } else if (verb == "resize") {
        long w = 0, h = 0;
        if (!twoNumbers(w, h) || w <= 0 || h <= 0) {
            why = "resize needs a client size W H";
            return false;
        }
        out.kind = ActionKind::Resize;
        out.width = static_cast<int>(w);
        out.height = static_cast<int>(h);
    } else if (verb == "screenshot") {
        if (rest.empty()) {
            why = "screenshot needs a file name";
            return false;
        }
        out.kind = ActionKind::Screenshot;
        out.text = rest;
    } else if (verb == "quit") {
        if (!rest.empty()) {
            why = "quit takes nothing after it";
            return false;
        }
        Event e;
        e.kind = EventKind::Close;
        out.events.push_back(e);
    } else {
        why = "unknown action '" + verb + "'";
        return false;
    }
    return true;
}

// Carries out one action; called without g_mutex held. Failures here do not stop the script: a
// screenshot that cannot be made is reported on stderr, and a resize without a window is passed
// over.
void run(const Action& a)
{
    switch (a.kind) {
    case ActionKind::Events:
        // Each event is copied because the wheel's position is written into it.
        for (Event e : a.events) {
            if (e.kind == EventKind::MouseWheel) {
                Point p = cursorPosition();  // the wheel turns where the mouse is now
                e.x = p.x;
                e.y = p.y;
            }
            postEvent(e);
        }
        break;
    case ActionKind::Clipboard:
        setClipboardText(a.text);
        break;
    case ActionKind::Resize:
        if (Window* w = window()) w->setClientSize(a.width, a.height);
        break;
    case ActionKind::Screenshot: {
        std::optional<Frame> f = lastPresentedFrame();
        std::string error;
        if (!f) std::cerr << "zq: input script line " << a.line << ": no frame was presented yet" << std::endl;
        else if (!writeFramePng(*f, a.text, &error))
            std::cerr << "zq: input script line " << a.line << ": " << error << std::endl;
        break;
    }
    }
}

}  // namespace

bool parseInputScript(const std::string& text, std::string* error)
{
    std::vector<Action> actions;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    uint32_t last = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Lines ending in CR LF keep the CR after getline, which would otherwise become part of a
        // key or file name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        Action a;
        std::string why;
        if (!parseLine(line.substr(start), lineNo, a, why)) {
            if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        }
        // Equal times are fine and replay in script order. The pump stops at the first action not
        // yet due, so it relies on this ordering.
        if (a.timeMs < last) {
            if (error) *error = "line " + std::to_string(lineNo) + ": times must not go backwards";
            return false;
        }
        last = a.timeMs;
        actions.push_back(std::move(a));
    }
    // Reached only when every line was good. The new script starts from its first action, with its
    // clock not yet running.
    std::lock_guard<std::mutex> lock(g_mutex);
    g_actions = std::move(actions);
    g_next = 0;
    g_started = false;
    return true;
}

bool loadInputScript(const std::string& path, std::string* error)
{
    std::string text;
    if (!readWholeFile(path, text)) {
        if (error) *error = "cannot read '" + path + "'";
        return false;
    }
    return parseInputScript(text, error);
}

bool inputScriptFinished()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Also true for an empty list. It turns true when the last action is taken from the list,
    // which is shortly before that action runs.
    return g_next >= g_actions.size();
}

void clearInputScript()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_actions.clear();
    g_next = 0;
    g_started = false;
}

namespace detail {

void pumpInputScript()
{
    // Due actions are copied out and run after the lock is released. An action that led back into
    // these functions would otherwise lock g_mutex twice on one thread.
    std::vector<Action> due;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_next >= g_actions.size()) return;
        uint32_t now = clock().ticks();
        if (!g_started) {
            g_started = true;
            g_startTick = now;
        }
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100
        // gives 0x200, or 512 ms. On the first call it is 0, so only actions at time 0 run.
        uint32_t elapsed = now - g_startTick;
        while (g_next < g_actions.size() && g_actions[g_next].timeMs <= elapsed) due.push_back(g_actions[g_next++]);
    }
    for (const Action& a : due) run(a);
}

long msUntilNextScriptAction()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_next >= g_actions.size()) return -1;
    // The clock starts with the first pump, so the caller is told to pump at once even if the
    // first action is set for much later.
    if (!g_started) return 0;
    uint32_t elapsed = clock().ticks() - g_startTick;
    uint32_t at = g_actions[g_next].timeMs;
    // Subtracts only when the action lies ahead; an overdue one would wrap to a huge wait.
    return at <= elapsed ? 0 : static_cast<long>(at - elapsed);
}

}  // namespace detail

}  // namespace platform
