// The log-in and world-entry messages: the login server's answers (0x82, 0xA8, 0x81), the switch to
// the game server (0x8C with the game log-in 0x91), the character lists and answers (0xA9, 0x86,
// 0x85, 0x53), the world entry (0x1B, 0x55, 0x76), the version and general messages (0xBD, 0xBE,
// 0xBF); LoadCharacterSettings, the hardware profile's comparison and send, and LoginScreenLinks,
// what the handlers ask of the front-end screens.
#pragma once

#include "frontend/shard_list.h"
#include "window/hwprofile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct PacketView;

// The version text that 0x1B, 0xBD and 0xBE send.
constexpr const char* kClientVersionText = "1.26.4a";
// The account page that the blocked-account refusal names.
extern const char* const kAccountWebPage;

// Who owns a waiting box the handlers open.
enum class WaitingBoxOwner { LoginPanel, CharacterList };

// What the handlers ask of the front-end screens (main menu, log-in panel, shard screen, character
// list, creation screens, tutorial). Each screen fills its entries when it joins; an empty entry
// does nothing (a query answers "no such screen").
struct LoginScreenLinks {
    using Call = std::function<void()>;

    // The current waiting box: deleted, or replaced by a box with the text, its owner, its button
    // and the log-out option.
    Call deleteWaitingBox;
    std::function<void(const char* text, WaitingBoxOwner owner, bool button, bool logout)> openWaitingBox;

    // The log-in panel.
    std::function<bool()> loginPanelExists;
    std::function<void(bool visible)> showLoginPanel;

    // The shard screen: hidden, deleted, or built with the rows in order (with the side buttons).
    Call hideShardScreen;
    Call deleteShardScreen;
    std::function<void(const std::vector<ShardRow>& rows)> openShardScreen;
    // The first form's server choice on the main menu, with its caption; made the modal gump.
    std::function<void(const std::vector<ShardRow>& rows, const char* caption)> openServerChoice;

    // The character list.
    std::function<bool()> characterListExists;
    Call newCharacterList;     // a fresh list, made current (the previous one goes)
    Call deleteCharacterList;  // the list goes
    std::function<void(const char* name, const char* password, int slot)> addCharacter;
    std::function<void(int slot)> removeCharacter;
    Call showCharacterList;    // added at top level, or shown again
    Call startNewCharacter;    // the new-character button (a list without characters)
    Call playCharacter;        // the list's play operation (automatic log-in)

    // The other screens that world entry and the log-in errors close.
    Call deleteProfessionScreen;
    Call deleteStartCityScreen;
    Call deleteCreationScreen;
    Call deleteTutorial;

    // The end of the program after a fatal log-in answer (default: the quit message with the code).
    std::function<void(int code)> endProgram;
    // What LoadCharacterSettings does beyond the configuration: the desktop and the game view.
    // Empty: the game view is shown without a stored desktop.
    Call loadDesktop;
    // GameAreaEdgeGump::RecreateAll: the edge gumps round the game view are rebuilt after the play
    // area changed size at world entry. Empty: there are no edge gumps.
    Call recreateEdgeGumps;
    // The skill window's pending state (0 after world entry).
    std::function<void(int pending)> setSkillGumpPending;
    // The help mail of 0xBF: recipient address (also the sender), name, subject and text, sent at
    // once as a "Help Email". Empty: the mail is dropped.
    std::function<void(const std::u16string& address, const std::u16string& name, const std::u16string& subject,
                       const std::u16string& text)>
        helpMail;
};

LoginScreenLinks& loginScreenLinks();

// The time-zone distance of a shard's zone byte from the local zone (in hours).
uint8_t ZoneDistance(int zone, int localZone);
// The local zone: the gathered hardware profile's bias in minutes over 60, truncated toward 0.
int LocalTimeZone();

// True when two profiles count as the same machine.
bool CompareHardwareProfiles(const HWProfile& stored, const HWProfile& fresh);
// Gathers the profile, and sends and stores it when none is stored or it differs.
void SendHardwareProfileWhenChanged();

// The window title of the log-in screens (the account, and the shard once one is chosen).
void SetLoginWindowTitle();

// The end of the world entry, run by 0x55 and by the tutorial's end.
void LoadCharacterSettings();

// The number of tries the switch to the game server makes before it gives up.
constexpr int kGameServerConnectTries = 3;

void HandleLoginDenied(const PacketView& message);
void HandleServerList(const PacketView& message);
void HandleFirstCharacterList(const PacketView& message);
void HandleCharacterList(const PacketView& message);
void HandleCharacterListAfterDelete(const PacketView& message);
void HandleDeleteRefused(const PacketView& message);
void HandleGameServer(const PacketView& message);
void HandleLoginError(const PacketView& message);
void HandleCharacterConfirmed(const PacketView& message);
void HandleLoginComplete(const PacketView& message);
void HandleAreaChange(const PacketView& message);
void HandleVersionQuery(const PacketView& message);
void HandleVersionCheck(const PacketView& message);
// 0xBF: the walk keys (sub-commands 1 and 2) and the help mail (3).
void HandleGeneral(const PacketView& message);

void InstallLoginHandlers();
