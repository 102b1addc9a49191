// The calls that the main window, the display and the intro make into managers of other folders
// (gumps, mouse, macros, speech line, application state, sound and music, drawing, hues, the
// configuration writer, the journal and the movie player). Each entry is set by the module that
// provides it when that module joins the client; an empty entry is a manager this build does not
// have yet, and the window then does what the comment beside the entry says.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct WindowHooks {
    using Call = std::function<void()>;
    using Test = std::function<bool()>;

    // Application state (CApp). Empty: not in the game, not targeting, war state unknown.
    Test isInGame;                              // the in-game flag
    Test isTargeting;                           // a target is being picked
    std::function<int()> warState;              // the known war state: -1 unknown, 0 peace, 1 war
    Test playerWarFlag;                         // the player object's own war flag
    std::function<void(int)> toggleWarMode;     // CApp::ToggleWarMode(-1 toggle, 0 peace, 1 war)
    std::function<void(int)> onChar;            // CApp::OnChar
    Call sendTextCommand67;                     // CApp::SendTextCommand67
    std::function<std::string()> installPath;   // CApp::get_HDpath (with its trailing slash)
    std::function<std::string()> cdPath;        // CApp::get_CDpath

    // Gump manager. Empty createGumpDC: only the back buffer is made (CreateBackBuffer).
    Call saveDesktop;                               // CGumpManager::SaveDesktop
    Call createGumpDC;                              // CGumpManager::CreateGumpDC
    std::function<void(int)> openGump;              // CGumpManager::OpenGump(type number)
    std::function<void(const char*)> openWaitingGump;  // CGumpManager::OpenWaitingGump(text); empty: logged
    Test hasFocusedGump;                            // a gump has the keyboard focus
    Test focusedGumpIsInputControl;                 // ... and it is a text or UTF-16 text input control
    std::function<void(uint32_t)> focusedGumpKeyPress;  // the focused gump's OnKeyPress
    Test optionsKeyCaptureFocused;                  // the focus is the options window's key-capture entry
    Call optionsKeyCaptured;                        // the options window's key operation with that entry

    // Speech input line (CInputWindow) and the help request.
    std::function<bool(uint32_t key, int64_t keyData)> inputWindowKeyDown;  // true when it used the key
    Call sendHelpRequest;                           // SendHelpRequest

    // Keyboard macros: starts the first macro whose key and Ctrl, Alt, Shift match; true when one did.
    std::function<bool(uint32_t key, bool ctrl, bool alt, bool shift)> startMatchingMacro;

    // Mouse manager. Empty: no software cursor is drawn.
    std::function<void(int& x, int& y)> getMousePos;  // MouseManager::GetMousePos
    std::function<void(int x, int y)> setMousePos;    // MouseManager::SetMousePos
    Call updateCursorType;                            // MouseManager::UpdateCursorType
    Test isCursorDirty;                               // MouseManager::IsCursorDirty
    std::function<void(bool)> saveUnderCursor;        // MouseManager::SaveUnderCursor
    Call drawCursor;                                  // MouseManager::DrawCursor
    Call restoreUnderCursor;                          // MouseManager::RestoreUnderCursor
    std::function<void(int)> setCursorType;           // MouseManager::SetCursorType
    std::function<void(bool)> enableCursor;           // MouseManager::EnableCursor
    Test hardwareCursorShown;                         // the system shows the cursor as its colour cursor
    std::function<void(int x, int y)> onLButtonDown;
    std::function<void(int x, int y)> onLButtonUp;
    std::function<void(int x, int y)> onRButtonDown;
    std::function<void(int x, int y)> onRButtonUp;

    // Music and sound managers.
    std::function<void(bool)> setMusicEnabled;       // MusicManager::SetEnabled
    std::function<void(bool)> setSoundEnabled;       // SoundManager::SetEnabled
    std::function<void(uint32_t, int64_t)> musicNotify;  // the end-of-song handling

    // Drawing. Empty: the ring starts at 0 and nothing needs invalidating.
    Call invalidateAll;                        // DrawManager::InvalidateAll
    Call clearDirtyList;                       // clears the draw manager's dirty-list flag
    std::function<int32_t()> ringScrollOffset;  // the ring index of the game view's top-left pixel
    // The gameplay size of the graphic manager (640 x 480 or 800 x 600). Empty: 640 x 480.
    std::function<void(int& width, int& height)> gameplaySize;

    // Hue table: the 32 colours of hue number h (1-3000), or null when there is no such hue.
    std::function<const uint16_t*(int hue)> hueColors;

    // Configuration: SaveConfigOptions, rewriting the files from the option tables.
    Call saveConfigOptions;

    // Journal: adds a system text line (hue 0, font 3).
    std::function<void(const char*)> addSystemText;

    // Movie player: plays an intro movie file with the pump called once per frame (1 from the pump
    // stops it); true when it played. Empty: no movie player in this build, the intro is skipped.
    std::function<bool(const std::string& path, const std::function<int()>& pump)> playMovie;
};

WindowHooks& windowHooks();
