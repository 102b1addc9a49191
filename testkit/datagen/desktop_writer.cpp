#include "datagen/desktop_writer.h"

namespace datagen {

std::vector<std::string> pcKeyNames()
{
    return {"None", "Esc", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=", "Backspace", "Tab",
            "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[", "]", "Enter", "Ctrl", "A", "S",
            "D", "F", "G", "H", "J", "K", "L", ";", "'", "`", "Shift", "\\", "Z", "X", "C", "V",
            "B", "N", "M", ",", ".", "/", "Right Shift", "Num *", "Alt", "Space", "Caps Lock", "F1", "F2", "F3",
            "F4", "F5", "F6", "F7", "F8", "F9", "F10", "Num Lock", "Scroll Lock", "Num 7", "Num 8", "Num 9",
            "Num -", "Num 4", "Num 5", "Num 6", "Num +", "Num 1", "Num 2", "Num 3", "Num 0", "Num Del",
            "Sys Req", "", "\\ (102)", "F11", "F12"};
}

std::string keyNamesText(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& n : names) out += n + "\n";
    return out;
}

namespace {

// The widths of each kind's fields, in file order.
std::vector<int> widths(uint8_t kind)
{
    switch (kind) {
    case 0: case 1: case 6: case 7: return {4, 4, 1};
    case 2: case 4: return {4, 4, 1, 2, 2};
    case 3: return {4, 4, 4, 1};
    case 5: return {4, 4, 1, 1, 4};
    case 8: return {4, 4, 1};
    case 9: return {4, 4};
    case 10: return {4, 4, 4, 4, 4, 4, 4, 4};
    case 11: return {4, 4, 4, 4, 4, 4};
    case 12: case 13: case 14: return {4, 4, 4, 4, 4, 4};
    case 15: return {4, 4, 1};
    case 16: return {4, 4, 4, 4, 4, 4, 1};
    default: return {};
    }
}

void little(std::vector<uint8_t>& out, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

bool buildDesktop(uint32_t playerSerial, const std::vector<DesktopEntry>& entries, std::vector<uint8_t>& out)
{
    out.clear();
    little(out, playerSerial, 4);
    for (const DesktopEntry& e : entries) {
        std::vector<int> w = widths(e.kind);
        if (w.empty() || w.size() != e.values.size()) return false;
        out.push_back(e.kind);
        for (size_t i = 0; i < w.size(); ++i) little(out, static_cast<uint64_t>(e.values[i]), w[i]);
    }
    return true;
}

std::vector<DesktopEntry> sampleDesktop()
{
    return {
        {0, {400, 20, 0}},                              // paperdoll
        {1, {10, 400, 1}},                              // status, minimised
        {2, {200, 300, 0, 320, 160}},                   // journal
        {4, {30, 40, 0, 250, 300}},                     // skills
        {6, {100, 100, 0}},                             // options
        {8, {500, 10, 4}},                              // spell icon of spell 4
        {10, {-1, 0, 0, 0, 0, 0, 0, 0}},                // chat: no placement yet
        {16, {0, 0, 50, 60, 640, 480, 0}},              // main window
        {3, {60, 70, 0x40000100, 0}},                   // the backpack
        {5, {90, 80, 0, 2, 0x40000102}},                // a spellbook in it
        {3, {120, 90, 0x40000101, 1}},                  // a bag in the backpack, minimised
        {9, {-1, -1}},                                  // the text popup
    };
}

std::string macrosText(const std::vector<MacroEntry>& macros, const char* lineEnd)
{
    std::string out;
    for (const MacroEntry& m : macros) {
        out += m.key + " " + (m.ctrl ? "1" : "0") + " " + (m.alt ? "1" : "0") + " " + (m.shift ? "1" : "0") + lineEnd;
        for (const std::string& a : m.actions) out += a + lineEnd;
        out += std::string("########") + lineEnd;
    }
    return out;
}

std::vector<MacroEntry> sampleMacros()
{
    return {
        {"F1", true, true, false, {"Say Hail and well met", "Delay 2", "Emote waves"}},
        {"F2", true, true, false, {"Walk N", "Walk NE", "Open Journal"}},
        {"F10", true, false, true, {"War/Peace "}},
        {"Q", true, true, false, {"Open Backpack", "Arm/Disarm LeftHand"}},
    };
}

std::vector<MacroEntry> demoMacros()
{
    // The sample's Ctrl+Alt+F1 and Ctrl+Alt+F2 never reach a client on X or a Linux console (those
    // chords switch virtual terminals): the demo puts the two on Ctrl+Shift, which desktops pass on.
    std::vector<MacroEntry> macros = sampleMacros();
    for (MacroEntry& m : macros)
        if (m.ctrl && m.alt && (m.key == "F1" || m.key == "F2")) {
            m.alt = false;
            m.shift = true;
        }
    // The sample's F2 walks north, then north-east: each press after the first turns the player
    // twice and moves it nowhere. The demo's walks north twice (the first step only turns a player
    // who faces another way).
    for (MacroEntry& m : macros)
        if (m.key == "F2") m.actions = {"Walk N", "Walk N", "Open Journal"};
    macros.push_back({"F3", false, false, false, {"Open Paperdoll"}});
    macros.push_back({"F4", false, false, false, {"Open Status"}});
    macros.push_back({"F5", false, false, false, {"Open Spellbook"}});
    macros.push_back({"F6", false, false, false, {"Open Overview"}});
    macros.push_back({"F8", false, false, false, {"Open Chat"}});
    macros.push_back({"F9", false, false, false, {"Open Configuration"}});
    macros.push_back({"F11", false, false, false, {"Open Mail"}});
    macros.push_back({"F7", false, false, false, {"Open Skills"}});
    return macros;
}

}  // namespace datagen
