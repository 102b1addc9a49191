// What the application object calls in managers of other folders (the world model, the gump
// framework, the speech line, the text manager). Each entry is set by the module that provides it
// when it joins the client; an empty entry is a manager this build does not have yet, and the
// application then does what the comment beside the entry says.
#pragma once

#include <cstdint>
#include <functional>

struct NewCharacterChoices;

struct AppHooks {
    using Call = std::function<void()>;
    using Test = std::function<bool()>;

    // The player object. Empty createPlayer: there is no player object (the check of LoadPlayerFile
    // reports it).
    Test createPlayer;                      // makes the player object with serial 0; true when it is valid
    Call deletePlayer;
    Call deleteInputWindow;                 // the speech input line (after the main loop)
    Test playerIsGhost;                     // empty: not a ghost
    Test playerWarFlag;                     // empty: at peace
    std::function<void(bool)> setPlayerWarFlag;  // re-files the player in the draw list when in the world
    Call clearPlayerPendingMoves;

    Call loadMacros;                        // CApp::LoadMacros
    Call clearVisitedLinks;                 // the web page view's history of visited addresses

    // The world reset and the war-mode display.
    Call resetDrawOffsets;                  // the draw manager's scroll and ring offsets
    Call deleteAllButPlayer;                // CObjectManager::DeleteAllButPlayer
    Call resetMapWindow;                    // MapManager::Reset
    Call resetHoverState;                   // MouseManager::ResetHoverState
    Call resetWalkState;                    // MouseManager::ResetWalkState (the walk state beside the mouse's)
    Call clearWeather;                      // WeatherManager::Clear: the world's rain or snow goes with it
    Call clearHighlightedMobiles;           // HighlightedMobileList::Clear
    Call dropGameViewHighlight;             // the game view's mouse-over highlight, redrawn
    Call redrawPlayerStatus;                // CStatusGump::Redraw of the player's status gumps
    std::function<void(bool war)> setPaperdollWarButton;  // the player's paperdolls' war button arts

    // Speech senders. Empty sendSpeech: the line goes out as a plain 0x03 request.
    std::function<void(const char* text, int value, int mode)> sendSpeech;  // TextManager::SendSpeech
    std::function<void(const char* text)> addSystemText;  // TextManager::AddSystemText (hue 0, font 3)

    // Keys and characters (CApp::OnChar). Empty: no prompt, no focused gump, no speech line.
    Test promptOpen;                        // a server text prompt waits for an answer
    Call answerPromptEmpty;                 // CInputWindow::SendPromptReply with an empty text
    std::function<void(int direction)> walkKeyStep;  // Walk::KeyStep
    Test hasFocusedGump;
    std::function<void(int code)> focusedGumpChar;   // the focused gump's character operation
    std::function<void(int code)> inputWindowChar;   // CInputWindow::OnChar
    Call redrawInput;                       // redraw of the speech line's raw text (FrameCounter)

    // The creation screens' choices for the create-character request. Empty: nothing to send.
    std::function<bool(NewCharacterChoices& out)> creationChoices;

    // The gameplay size of the graphic manager. Empty: 640 x 480.
    std::function<void(int& width, int& height)> gameplaySize;
    // The ring offset of the back buffer (the draw manager's). Empty: 0.
    std::function<int32_t()> ringOffset;
};

AppHooks& appHooks();
