// Recorded input replayed from a script: one action a line, each at a time in milliseconds after
// the client's main loop began taking events. A whole session can be replayed without a person.
//
//   # a comment; blank lines are skipped
//   500 key F1              press and release a key (names as keyName gives them, any case, blanks
//   600 key ctrl+shift+F    optional); ctrl+, shift+ and alt+ hold modifiers around it
//   650 keydown Tab         only press, or only release, a key
//   700 keyup Tab
//   800 text hello there    type the rest of the line
//   900 click 320 240       left click at a client position; rclick for the right button
//   950 ldown 10 10         press (ldown, rdown) or release (lup, rup) a button at a position
//  1000 move 10 10          move the mouse
//  1050 wheel -120          turn the mouse wheel
//  1100 command 40089       send a window command
//  1150 clipboard some text put text on the clipboard
//  1200 resize 800 600      size the window's client area
//  1250 screenshot out.png  write the frame presented last as PNG
//  1300 quit                close the window (as its close button does)
#pragma once

#include <string>

namespace platform {

// Reads a script file; false with "line N: what is wrong" in error. A loaded script replaces
// the one before.
bool loadInputScript(const std::string& path, std::string* error);
// The same from text.
bool parseInputScript(const std::string& text, std::string* error);
// True when no script is loaded or every action of it has been replayed.
bool inputScriptFinished();
void clearInputScript();

namespace detail {
// Replays the actions that are due by now (the first call starts the script's clock).
void pumpInputScript();
// Milliseconds until the next action is due (0: due now), or -1 when none waits.
long msUntilNextScriptAction();
}  // namespace detail

}  // namespace platform
