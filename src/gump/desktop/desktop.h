// Desktop save and restore: the registry of record kinds that the window classes join, the records
// of kinds no window class has joined yet (kept from the file and written back unchanged), the
// placement table and the restore queue of the windows the server opens, the remembered
// placements of the chat, staff chat, web page and messenger windows and of the text popup, and
// what the desktop asks of the world and the messenger link. CGumpManager::SaveDesktop,
// LoadDesktop, ReopenNextContainer, PlaceRestoredGump and the three Open...Gump calls are defined
// in desktop.cpp.
#pragma once

#include "gump/desktop/desktop_file.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CGump;

// What a window class enters for its record kind. A kind that has `save` is the class's: its
// gumps are written by it, and its records are restored through `restore`. A kind without one
// keeps the records a desktop file held and writes them back as they were read.
struct DesktopKindHandler {
    // Fills the record of a top-level gump of this kind (its kind byte is set); false: not one.
    std::function<bool(CGump* gump, DesktopRecord& record)> save;
    // Kinds 3 and 5: the number of container links from the gump's object up to the player (the
    // backpack 1); 0 when the object is not inside the player.
    std::function<int(CGump* gump)> depthInPlayer;
    // The class's part of restoring one record (after the desktop's own part).
    std::function<void(const DesktopRecord& record)> restore;
};
void RegisterDesktopKind(uint8_t kind, DesktopKindHandler handler);
// A window's place into its record: where it stands (a minimised one, where it stood before) and
// whether it is minimised; with `sized` also its size, and the record marked open.
void RecordPlacement(const CGump& gump, DesktopRecord& record, bool sized);
void ClearDesktopKinds();
// The kind is written by a window class (or the desktop itself) rather than kept from the file.
bool DesktopKindOwned(uint8_t kind);

// What the desktop asks of the world, the application and the messenger link (filled by the
// wiring; each empty entry does what its comment says).
struct DesktopLinks {
    std::function<uint32_t()> playerSerial;  // empty: 0 (no player: nothing is saved or restored)
    // The object of a serial exists (and lies inside the player). Empty: no object exists.
    std::function<bool(uint32_t serial, bool& insidePlayer)> findObject;
    std::function<uint32_t()> backpackSerial;  // the player's backpack (layer 21); empty: 0, none
    std::function<void()> saveSkillGroups;     // SaveSkillGroups; empty: nothing
    std::function<void()> loadCharData;        // CApp::LoadCharData; empty: nothing
    // The chat: a chat window exists; the open-chat request with an empty name. Empty: none.
    std::function<bool()> chatWindowOpen;
    std::function<void()> sendOpenChatRequest;
    // The messenger link: up and connected; a command with its text; the address and message
    // stores emptied. Empty: no link.
    std::function<bool()> messengerConnected;
    std::function<void(int command, const std::string& text)> messengerCommand;
    std::function<void()> resetMessengerStores;
    // The staff chat channel (number and name) for the staff chat window and messenger command 10.
    std::function<void(int& number, std::string& name)> staffChatChannel;
    // The windows of the remembered placements, made at (x, y, width, height), minimised as asked
    // (not yet linked). Empty: the window is not built (nothing opens).
    std::function<CGump*(int x, int y, int width, int height, bool minimized)> createGMChatGump;
    std::function<CGump*(int x, int y, int width, int height, bool minimized)> createWebPageGump;
    std::function<CGump*(int x, int y, int width, int height, bool minimized)> createMessengerGump;
    // The messenger service's start page (a setting of the deployment).
    std::string messengerStartPage;
    // The user is told that the desktop could not be saved (once). Empty: the system text line.
    std::function<void(const char* text)> tellUser;
};
DesktopLinks& desktopLinks();

// A placement of a window the server opens (kinds 0, 3, 4, 5), taken by the window as it is built.
struct DesktopPlacement {
    uint8_t kind = 0;
    uint32_t serial = 0;
    int32_t minimized = 0;
    uint8_t page = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
};
constexpr int kMaxDesktopPlacements = 50;
// Spell icons name spells 1 to this; a record of another number is dropped.
constexpr int kDesktopSpellCount = 64;
const std::vector<DesktopPlacement>& desktopPlacements();
bool desktopPlacementsLoaded();
// The first placement of the kind (and serial, for 3 and 5) leaves the table into `out`.
bool TakeDesktopPlacement(uint8_t kind, uint32_t serial, DesktopPlacement& out);
// Set by LoadDesktop until a window record (11, 16) placed the main window.
bool desktopWindowPlacementPending();

// The restore queue: the serials of containers and spellbooks waiting to be reopened.
const std::vector<uint32_t>& desktopRestoreQueue();
bool desktopRestoreDone();

// The remembered placements (process-wide, kept between openings; x -1: none).
struct RememberedPlacement {
    int32_t x = -1;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t layout[2] = {0, 0};  // the chat window's
    int32_t minimized = 0;
    int32_t open = 0;  // as the last desktop file said
};
RememberedPlacement& rememberedChatPlacement();
RememberedPlacement& rememberedGMChatPlacement();
RememberedPlacement& rememberedWebPagePlacement();
RememberedPlacement& rememberedMessengerPlacement();
void textPopupPosition(int32_t& x, int32_t& y);
void setTextPopupPosition(int32_t x, int32_t y);

// The desktop file of the current character: "Desktop/<acct>/<shard>/<char>/desktop.zqs" when the
// shard and character names are set (and safe), else "desktop.zq1" ... "desktop.zq5" for slots
// 0-4; empty for another slot.
std::string desktopFileName();
// The records kept from the last file for kinds no class owns.
const std::vector<DesktopRecord>& keptDesktopRecords();
// Everything back to the start: no placements, no queue, no kept records, no remembered windows.
void ResetDesktopState();
