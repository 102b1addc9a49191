// The one key table: SDL scancode, Windows virtual key, set-1 scan code and English name per key.
#include "platform/keys.h"

#include "platform/backend.h"
#include "platform/events.h"

#include <SDL_keyboard.h>
#include <SDL_scancode.h>

#include <cctype>

namespace platform {

namespace {

// Ties a key's SDL scancode to the KeyInfo that the look-ups return. Pointers they hand out lead
// into the constant table below, so they stay valid while the program runs and must not be freed.
struct KeyRow {
    SDL_Scancode sdl;
    KeyInfo key;
};

// Order matters where two rows share a virtual key: the first row is the key's main name.
const KeyRow kKeys[] = {
    {SDL_SCANCODE_ESCAPE, {vk::Escape, 0x01, false, "Esc"}},
    {SDL_SCANCODE_1, {'1', 0x02, false, "1"}},
    {SDL_SCANCODE_2, {'2', 0x03, false, "2"}},
    {SDL_SCANCODE_3, {'3', 0x04, false, "3"}},
    {SDL_SCANCODE_4, {'4', 0x05, false, "4"}},
    {SDL_SCANCODE_5, {'5', 0x06, false, "5"}},
    {SDL_SCANCODE_6, {'6', 0x07, false, "6"}},
    {SDL_SCANCODE_7, {'7', 0x08, false, "7"}},
    {SDL_SCANCODE_8, {'8', 0x09, false, "8"}},
    {SDL_SCANCODE_9, {'9', 0x0A, false, "9"}},
    {SDL_SCANCODE_0, {'0', 0x0B, false, "0"}},
    {SDL_SCANCODE_MINUS, {0xBD, 0x0C, false, "-"}},
    {SDL_SCANCODE_EQUALS, {0xBB, 0x0D, false, "="}},
    {SDL_SCANCODE_BACKSPACE, {vk::Back, 0x0E, false, "Backspace"}},
    {SDL_SCANCODE_TAB, {vk::Tab, 0x0F, false, "Tab"}},
    {SDL_SCANCODE_Q, {'Q', 0x10, false, "Q"}},
    {SDL_SCANCODE_W, {'W', 0x11, false, "W"}},
    {SDL_SCANCODE_E, {'E', 0x12, false, "E"}},
    {SDL_SCANCODE_R, {'R', 0x13, false, "R"}},
    {SDL_SCANCODE_T, {'T', 0x14, false, "T"}},
    {SDL_SCANCODE_Y, {'Y', 0x15, false, "Y"}},
    {SDL_SCANCODE_U, {'U', 0x16, false, "U"}},
    {SDL_SCANCODE_I, {'I', 0x17, false, "I"}},
    {SDL_SCANCODE_O, {'O', 0x18, false, "O"}},
    {SDL_SCANCODE_P, {'P', 0x19, false, "P"}},
    {SDL_SCANCODE_LEFTBRACKET, {0xDB, 0x1A, false, "["}},
    {SDL_SCANCODE_RIGHTBRACKET, {0xDD, 0x1B, false, "]"}},
    {SDL_SCANCODE_RETURN, {vk::Return, 0x1C, false, "Enter"}},
    {SDL_SCANCODE_LCTRL, {vk::Control, 0x1D, false, "Ctrl"}},
    {SDL_SCANCODE_A, {'A', 0x1E, false, "A"}},
    {SDL_SCANCODE_S, {'S', 0x1F, false, "S"}},
    {SDL_SCANCODE_D, {'D', 0x20, false, "D"}},
    {SDL_SCANCODE_F, {'F', 0x21, false, "F"}},
    {SDL_SCANCODE_G, {'G', 0x22, false, "G"}},
    {SDL_SCANCODE_H, {'H', 0x23, false, "H"}},
    {SDL_SCANCODE_J, {'J', 0x24, false, "J"}},
    {SDL_SCANCODE_K, {'K', 0x25, false, "K"}},
    {SDL_SCANCODE_L, {'L', 0x26, false, "L"}},
    {SDL_SCANCODE_SEMICOLON, {0xBA, 0x27, false, ";"}},
    {SDL_SCANCODE_APOSTROPHE, {0xDE, 0x28, false, "'"}},
    {SDL_SCANCODE_GRAVE, {0xC0, 0x29, false, "`"}},
    {SDL_SCANCODE_LSHIFT, {vk::Shift, 0x2A, false, "Shift"}},
    {SDL_SCANCODE_BACKSLASH, {0xDC, 0x2B, false, "\\"}},
    {SDL_SCANCODE_Z, {'Z', 0x2C, false, "Z"}},
    {SDL_SCANCODE_X, {'X', 0x2D, false, "X"}},
    {SDL_SCANCODE_C, {'C', 0x2E, false, "C"}},
    {SDL_SCANCODE_V, {'V', 0x2F, false, "V"}},
    {SDL_SCANCODE_B, {'B', 0x30, false, "B"}},
    {SDL_SCANCODE_N, {'N', 0x31, false, "N"}},
    {SDL_SCANCODE_M, {'M', 0x32, false, "M"}},
    {SDL_SCANCODE_COMMA, {0xBC, 0x33, false, ","}},
    {SDL_SCANCODE_PERIOD, {0xBE, 0x34, false, "."}},
    {SDL_SCANCODE_SLASH, {0xBF, 0x35, false, "/"}},
    {SDL_SCANCODE_RSHIFT, {vk::Shift, 0x36, false, "Right Shift"}},
    {SDL_SCANCODE_KP_MULTIPLY, {0x6A, 0x37, false, "Num *"}},
    {SDL_SCANCODE_LALT, {vk::Menu, 0x38, false, "Alt"}},
    {SDL_SCANCODE_SPACE, {vk::Space, 0x39, false, "Space"}},
    {SDL_SCANCODE_CAPSLOCK, {vk::Capital, 0x3A, false, "Caps Lock"}},
    {SDL_SCANCODE_F1, {vk::F1 + 0, 0x3B, false, "F1"}},
    {SDL_SCANCODE_F2, {vk::F1 + 1, 0x3C, false, "F2"}},
    {SDL_SCANCODE_F3, {vk::F1 + 2, 0x3D, false, "F3"}},
    {SDL_SCANCODE_F4, {vk::F1 + 3, 0x3E, false, "F4"}},
    {SDL_SCANCODE_F5, {vk::F1 + 4, 0x3F, false, "F5"}},
    {SDL_SCANCODE_F6, {vk::F1 + 5, 0x40, false, "F6"}},
    {SDL_SCANCODE_F7, {vk::F1 + 6, 0x41, false, "F7"}},
    {SDL_SCANCODE_F8, {vk::F1 + 7, 0x42, false, "F8"}},
    {SDL_SCANCODE_F9, {vk::F1 + 8, 0x43, false, "F9"}},
    {SDL_SCANCODE_F10, {vk::F1 + 9, 0x44, false, "F10"}},
    {SDL_SCANCODE_PAUSE, {vk::Pause, 0x45, false, "Pause"}},
    {SDL_SCANCODE_SCROLLLOCK, {vk::Scroll, 0x46, false, "Scroll Lock"}},
    {SDL_SCANCODE_KP_7, {vk::Numpad0 + 7, 0x47, false, "Num 7"}},
    {SDL_SCANCODE_KP_8, {vk::Numpad0 + 8, 0x48, false, "Num 8"}},
    {SDL_SCANCODE_KP_9, {vk::Numpad0 + 9, 0x49, false, "Num 9"}},
    {SDL_SCANCODE_KP_MINUS, {0x6D, 0x4A, false, "Num -"}},
    {SDL_SCANCODE_KP_4, {vk::Numpad0 + 4, 0x4B, false, "Num 4"}},
    {SDL_SCANCODE_KP_5, {vk::Numpad0 + 5, 0x4C, false, "Num 5"}},
    {SDL_SCANCODE_KP_6, {vk::Numpad0 + 6, 0x4D, false, "Num 6"}},
    {SDL_SCANCODE_KP_PLUS, {0x6B, 0x4E, false, "Num +"}},
    {SDL_SCANCODE_KP_1, {vk::Numpad0 + 1, 0x4F, false, "Num 1"}},
    {SDL_SCANCODE_KP_2, {vk::Numpad0 + 2, 0x50, false, "Num 2"}},
    {SDL_SCANCODE_KP_3, {vk::Numpad0 + 3, 0x51, false, "Num 3"}},
    {SDL_SCANCODE_KP_0, {vk::Numpad0 + 0, 0x52, false, "Num 0"}},
    {SDL_SCANCODE_KP_PERIOD, {0x6E, 0x53, false, "Num Del"}},
    {SDL_SCANCODE_NONUSBACKSLASH, {0xE2, 0x56, false, "<"}},
    {SDL_SCANCODE_F11, {vk::F1 + 10, 0x57, false, "F11"}},
    {SDL_SCANCODE_F12, {vk::F1 + 11, 0x58, false, "F12"}},
    {SDL_SCANCODE_F13, {vk::F1 + 12, 0x64, false, "F13"}},
    {SDL_SCANCODE_F14, {vk::F1 + 13, 0x65, false, "F14"}},
    {SDL_SCANCODE_F15, {vk::F1 + 14, 0x66, false, "F15"}},
    {SDL_SCANCODE_F16, {vk::F1 + 15, 0x67, false, "F16"}},
    {SDL_SCANCODE_F17, {vk::F1 + 16, 0x68, false, "F17"}},
    {SDL_SCANCODE_F18, {vk::F1 + 17, 0x69, false, "F18"}},
    {SDL_SCANCODE_F19, {vk::F1 + 18, 0x6A, false, "F19"}},
    {SDL_SCANCODE_F20, {vk::F1 + 19, 0x6B, false, "F20"}},
    {SDL_SCANCODE_F21, {vk::F1 + 20, 0x6C, false, "F21"}},
    {SDL_SCANCODE_F22, {vk::F1 + 21, 0x6D, false, "F22"}},
    {SDL_SCANCODE_F23, {vk::F1 + 22, 0x6E, false, "F23"}},
    {SDL_SCANCODE_F24, {vk::F1 + 23, 0x76, false, "F24"}},
    // The keys that send the E0 prefix.
    {SDL_SCANCODE_KP_ENTER, {vk::Return, 0x1C, true, "Num Enter"}},
    {SDL_SCANCODE_RCTRL, {vk::Control, 0x1D, true, "Right Ctrl"}},
    {SDL_SCANCODE_KP_DIVIDE, {0x6F, 0x35, true, "Num /"}},
    {SDL_SCANCODE_PRINTSCREEN, {vk::Snapshot, 0x37, true, "Prnt Scrn"}},
    {SDL_SCANCODE_RALT, {vk::Menu, 0x38, true, "Right Alt"}},
    {SDL_SCANCODE_NUMLOCKCLEAR, {vk::NumLock, 0x45, true, "Num Lock"}},
    {SDL_SCANCODE_HOME, {vk::Home, 0x47, true, "Home"}},
    {SDL_SCANCODE_UP, {vk::Up, 0x48, true, "Up"}},
    {SDL_SCANCODE_PAGEUP, {vk::Prior, 0x49, true, "Page Up"}},
    {SDL_SCANCODE_LEFT, {vk::Left, 0x4B, true, "Left"}},
    {SDL_SCANCODE_RIGHT, {vk::Right, 0x4D, true, "Right"}},
    {SDL_SCANCODE_END, {vk::End, 0x4F, true, "End"}},
    {SDL_SCANCODE_DOWN, {vk::Down, 0x50, true, "Down"}},
    {SDL_SCANCODE_PAGEDOWN, {vk::Next, 0x51, true, "Page Down"}},
    {SDL_SCANCODE_INSERT, {vk::Insert, 0x52, true, "Insert"}},
    {SDL_SCANCODE_DELETE, {vk::Delete, 0x53, true, "Delete"}},
    {SDL_SCANCODE_LGUI, {0x5B, 0x5B, true, "Left Windows"}},
    {SDL_SCANCODE_RGUI, {0x5C, 0x5C, true, "Right Windows"}},
    {SDL_SCANCODE_APPLICATION, {0x5D, 0x5D, true, "Application"}},
};

// The keypad's scan codes stand for the navigation keys when Num Lock is off; scan-code
// translation (which knows nothing of Num Lock) gives those, as the system's does.
uint32_t keypadNavigationKey(uint8_t scanCode)
{
    switch (scanCode) {
    case 0x47: return vk::Home;
    case 0x48: return vk::Up;
    case 0x49: return vk::Prior;
    case 0x4B: return vk::Left;
    case 0x4C: return 0x0C;  // Clear
    case 0x4D: return vk::Right;
    case 0x4F: return vk::End;
    case 0x50: return vk::Down;
    case 0x51: return vk::Next;
    case 0x52: return vk::Insert;
    case 0x53: return vk::Delete;
    // Keypad minus (0x4A) and plus (0x4E) lie among these codes but have no navigation meaning.
    // They end here with 0, and virtualKeyOfScanCode then finds them in the table.
    default: return 0;
    }
}

// Brings names to one form for comparing, lower case without blanks or tabs: "Page Up", "pageup"
// and "PAGE UP" all become "pageup".
std::string squeeze(const std::string& name)
{
    std::string out;
    for (char c : name)
        if (c != ' ' && c != '\t') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Virtual keys of letters are the capitals' codes. The lower-case codes belong to other keys, 0x61
// being keypad 1, so they must not count as letters.
bool isLetter(uint32_t v) { return v >= 'A' && v <= 'Z'; }
bool isDigit(uint32_t v) { return v >= '0' && v <= '9'; }

}  // namespace

// Returns the first row with this virtual key, or null if there is none. Where keys share one,
// this picks the main key: Return gives "Enter" rather than "Num Enter", and Shift the left one.
const KeyInfo* keyForVirtualKey(uint32_t virtualKey)
{
    for (const KeyRow& row : kKeys)
        if (row.key.virtualKey == virtualKey) return &row.key;
    return nullptr;
}

// An unknown key gives an empty name. A name from here can be fed back to virtualKeyFromName and
// yields the same virtual key.
std::string keyName(uint32_t virtualKey)
{
    const KeyInfo* key = keyForVirtualKey(virtualKey);
    return key ? key->name : std::string();
}

// Reads the scan code from bits 16 to 23 and the extended flag from bit 24, where keyMessageParam
// puts them. Because it matches both, it tells twin keys apart where keyName cannot: 0x1C0001 is
// "Enter" and 0x11C0001 is "Num Enter".
std::string keyNameOfKeyData(int64_t keyData)
{
    uint8_t scan = static_cast<uint8_t>((keyData >> 16) & 0xFF);
    bool extended = (keyData >> 24) & 1;
    for (const KeyRow& row : kKeys)
        if (row.key.scanCode == scan && row.key.extended == extended) return row.key.name;
    return std::string();
}

uint32_t virtualKeyOfScanCode(uint32_t scanCode)
{
    // Keeps the narrowing below honest: without this, 0x147 would be cut to 0x47 and come out as
    // Home.
    if (scanCode > 0xFF) return 0;
    // Must come before the table, whose rows for these codes hold the keypad digits: 0x47 has to
    // give Home, not keypad 7.
    if (uint32_t nav = keypadNavigationKey(static_cast<uint8_t>(scanCode))) return nav;
    // The code comes without its E0 prefix, so rows of extended keys are skipped. 0x1D gives Ctrl,
    // while 0x5B, which only an extended key uses, gives 0.
    for (const KeyRow& row : kKeys)
        if (row.key.scanCode == scanCode && !row.key.extended) return row.key.virtualKey;
    return 0;
}

// Finds a key by name whatever its case or blanks, trying the aliases and then the table's own
// names. It returns 0 for an empty or unknown name, a value no row uses.
uint32_t virtualKeyFromName(const std::string& name)
{
    std::string wanted = squeeze(name);
    if (wanted.empty()) return 0;
    static const struct {
        const char* alias;
        uint32_t virtualKey;
    } kAliases[] = {
        {"escape", vk::Escape}, {"return", vk::Return},  {"control", vk::Control}, {"pgup", vk::Prior},
        {"pgdn", vk::Next},     {"pagedn", vk::Next},    {"del", vk::Delete},      {"ins", vk::Insert},
        {"bksp", vk::Back},     {"spacebar", vk::Space}, {"menu", vk::Menu},       {"capslock", vk::Capital},
    };
    for (const auto& a : kAliases)
        if (wanted == a.alias) return a.virtualKey;
    for (const KeyRow& row : kKeys)
        if (squeeze(row.key.name) == wanted) return row.key.virtualKey;
    return 0;
}

// Describes the main key for this virtual key, so Control gives the left Ctrl's scan code without
// the extended flag. To describe the right-hand or keypad twin, pass its KeyInfo to the other
// overload.
int64_t keyMessageParam(uint32_t virtualKey, bool released, bool repeat, bool altHeld)
{
    return keyMessageParam(keyForVirtualKey(virtualKey), released, repeat, altHeld);
}

// Packs the lParam of a Windows key message: repeat count in the low bits, scan code from bit 16,
// extended flag in bit 24, Alt in bit 29, previous state in bit 30 and release in bit 31.
// Releasing Enter gives 0xC01C0001. A null key is allowed and leaves the scan code 0.
int64_t keyMessageParam(const KeyInfo* key, bool released, bool repeat, bool altHeld)
{
    int64_t p = 1;  // repeat count
    if (key) {
        p |= static_cast<int64_t>(key->scanCode) << 16;
        if (key->extended) p |= int64_t(1) << 24;
    }
    if (altHeld) p |= int64_t(1) << 29;
    // Bit 30 says that the key was down before this message, which holds for an auto-repeat and
    // for any release.
    if (repeat || released) p |= int64_t(1) << 30;
    // The shift is done in 64 bits, so bit 31 leaves the result positive instead of turning it
    // into a negative number.
    if (released) p |= int64_t(1) << 31;
    return p;
}

// Decides whether a key goes out as a system key event. F10 and Alt itself do so whatever is held;
// another key does while Alt is held without Ctrl. Ctrl and Alt together are left out because
// Windows reports AltGr that way.
bool isSystemKey(uint32_t virtualKey, uint16_t modifiers)
{
    if (virtualKey == vk::F10 || virtualKey == vk::Menu) return true;
    return (modifiers & ModAlt) && !(modifiers & ModCtrl);
}

// Gives the control character a key makes, or 0 if it makes none. Printable characters are left to
// typedCharOfKey, which asks here first.
uint16_t controlCharOfKey(uint32_t virtualKey, uint16_t modifiers)
{
    bool ctrl = modifiers & ModCtrl;
    bool alt = modifiers & ModAlt;
    if (alt && !ctrl) return 0;  // Alt combinations make system characters, which the client does not use
    switch (virtualKey) {
    // Backspace gives 8, and 127 with Ctrl.
    case vk::Back: return ctrl ? 0x7F : 8;
    case vk::Tab: return ctrl ? 0 : 9;
    // Carriage return on its own, line feed with Ctrl.
    case vk::Return: return ctrl ? 10 : 13;
    case vk::Escape: return 27;
    default: break;
    }
    // Ctrl+A to Ctrl+Z make 1 to 26. Alt must be up, as Ctrl+Alt stands for AltGr and does not
    // make control characters. Shift makes no difference.
    if (ctrl && !alt && isLetter(virtualKey)) return static_cast<uint16_t>(virtualKey - 'A' + 1);
    return 0;
}

// Works out the character a key press types, laid out as on a US keyboard, for input that does not
// come from a real one. It returns 0 when nothing is typed. Caps Lock plays no part: only Shift
// makes capitals.
uint16_t typedCharOfKey(uint32_t virtualKey, uint16_t modifiers)
{
    if (uint16_t c = controlCharOfKey(virtualKey, modifiers)) return c;
    // Past the control characters, a key held with Ctrl or Alt types nothing; without this, Ctrl+5
    // would type "5".
    if (modifiers & (ModCtrl | ModAlt)) return 0;
    bool shift = modifiers & ModShift;
    if (isLetter(virtualKey)) return static_cast<uint16_t>(shift ? virtualKey : virtualKey - 'A' + 'a');
    // The string holds the shifted signs in the order of the digits from 0, so Shift+2 picks index
    // 2, "@".
    if (isDigit(virtualKey)) return static_cast<uint16_t>(shift ? ")!@#$%^&*("[virtualKey - '0'] : virtualKey);
    // Keypad digits type the same with or without Shift, as do the keypad signs 0x6A to 0x6F
    // below.
    if (virtualKey >= vk::Numpad0 && virtualKey <= vk::Numpad0 + 9)
        return static_cast<uint16_t>('0' + (virtualKey - vk::Numpad0));
    switch (virtualKey) {
    case vk::Space: return ' ';
    case 0xBA: return shift ? ':' : ';';
    case 0xBB: return shift ? '+' : '=';
    case 0xBC: return shift ? '<' : ',';
    case 0xBD: return shift ? '_' : '-';
    case 0xBE: return shift ? '>' : '.';
    case 0xBF: return shift ? '?' : '/';
    case 0xC0: return shift ? '~' : '`';
    case 0xDB: return shift ? '{' : '[';
    case 0xDC: return shift ? '|' : '\\';
    case 0xDD: return shift ? '}' : ']';
    case 0xDE: return shift ? '"' : '\'';
    case 0x6A: return '*';
    case 0x6B: return '+';
    case 0x6D: return '-';
    case 0x6E: return '.';
    case 0x6F: return '/';
    default: return 0;
    }
}

namespace detail {

// Finds the physical key itself, so twins stay apart: the right Ctrl gives its own row with the
// extended flag, which a look-up by virtual key would lose. Null for a scancode the table does not
// have.
const KeyInfo* keyOfSdlScancode(int scancode)
{
    for (const KeyRow& row : kKeys)
        if (row.sdl == scancode) return &row.key;
    return nullptr;
}

// Translates an SDL key to a virtual key, first by what the layout puts on it and then by its
// place on the keyboard. On a French layout the key in the US Q position reports "a" and becomes
// 'A'. Returns 0 for a key that neither step knows.
uint32_t virtualKeyOfSdlKey(int scancode, int keycode, bool numLock)
{
    // Letters and digits follow the keyboard layout, as the system's virtual keys do.
    if (keycode >= 'a' && keycode <= 'z') return static_cast<uint32_t>(keycode - 'a' + 'A');
    // Only the top row takes its digit from the layout. Where that row gives signs unshifted, as
    // on a French layout, the keycode is no digit and the table supplies it by position: "&" on
    // the first key becomes '1'.
    if (keycode >= '0' && keycode <= '9' && scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
        return static_cast<uint32_t>(keycode);
    for (const KeyRow& row : kKeys) {
        if (row.sdl != scancode) continue;
        uint32_t v = row.key.virtualKey;
        // With Num Lock off, the keypad digits act as navigation keys, found through their scan
        // codes: keypad 7 has 0x47 and becomes Home.
        if (!numLock && v >= vk::Numpad0 && v <= vk::Numpad0 + 9) return keypadNavigationKey(row.key.scanCode);
        // The keypad's decimal key is outside the digit range tested above, so it needs its own
        // case.
        if (!numLock && v == 0x6E) return vk::Delete;
        return v;
    }
    return 0;
}

}  // namespace detail

}  // namespace platform
