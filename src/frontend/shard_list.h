// The shard list: the shard table the login server's list fills, the shard sort (by time zone,
// load or ping), and the shard screen CShardMapGump (the scroll list of shards with its "Sort by:"
// row, the preselected shard with its pick button, the next and back arrows) with its button
// callbacks; choosing a shard sends the select-server request.
#pragma once

#include "frontend/shard_ping.h"
#include "gump/core/gump.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CButtonGump;
class CScrollChoiceGump;

// One shard of the login server's list (filled by 0xA8 and 0x81, read by the shard screen). The
// entry's position in the table is the index its ping probes carry.
struct ShardEntry {
    uint16_t id = 0;
    std::string name;  // at most 15 characters; empty when the message's field was empty
    uint8_t load = 0;
    int8_t timeZone = 0;
    uint32_t address = 0;  // the four bytes in message order, first byte highest
    uint8_t zoneDistance = 0;
    uint16_t pingScore = 0;
};
std::vector<ShardEntry>& shardTable();

// One row of the shard screen or of the first-form server choice: its text, its id and its hue.
struct ShardRow {
    std::string name;
    int id = 0;
    uint16_t hue = 0;
};

enum class ShardSortKey { TimeZone = 0, Load = 1, Ping = 2 };
// Entries of this time-zone byte take no part in the sort: they end up after all others.
constexpr int8_t kUnsortedTimeZone = 0x32;

// The shard sort: the table's positions in the new order. A selection sort in which, for each
// place, the first entry of smallest key among the rest is swapped in (ties keep the one met first);
// entries of time-zone byte 0x32 are never taken unless everyEntry.
std::vector<int> ShardSortOrder(const std::vector<ShardEntry>& table, ShardSortKey key, bool everyEntry = false);

// What the shard screen asks of the rest of the front end. Empty entries do nothing.
struct ShardScreenLinks {
    // The front-end side buttons added to a screen (AddFrontScreenButtons).
    std::function<void(CGump* screen)> addFrontScreenButtons;
    // The back arrow's end: the current main menu deleted, a new one built and added.
    std::function<void()> rebuildMainMenu;
    // The current main menu (the first form's server choice belongs to it), or null.
    std::function<CGump*()> mainMenu;
};
ShardScreenLinks& shardScreenLinks();

class CShardMapGump : public CGump {
public:
    static constexpr int kWidth = 640, kHeight = 480;
    static constexpr int32_t kListArt = 3500;

    // The screen over the shard table: focus, preselection (LastServerID when listed with a name,
    // else the first entry), the list and the buttons; the caller fills the list and adds it.
    CShardMapGump();
    // Clears the registry's shard screen and the focus; ends a ping under way.
    ~CShardMapGump() override;

    // The screen takes every click.
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int, int) override {}
    void OnLButtonUp(int, int) override { ReleaseCaptureHandler(); }
    void OnKeyPress(uint32_t key) override;
    void OnEnter() override { OnEnter(this); }
    // The ping's pass: reads its echoes and, when it is over, sorts the list by ping.
    void Update() override;
    bool HasColorKey() const override { return true; }
    bool IsClosedByCloseGumps() const override { return true; }

    CScrollChoiceGump* GetChoiceList() { return list; }

    // Plays the shard of this id (see PlayShard) and deletes the screen with its list "chosen".
    static void SelectShard(CShardMapGump* screen, int32_t id);
    static void OnEnter(CShardMapGump* screen);
    static void SelectCurrent(CShardMapGump* screen);
    // The registry's shard screen, or null.
    static CShardMapGump* current();

    // Starts the ping of every shard (with the busy cursor); its end sorts this screen's list by ping.
    void StartPingSort();
    ShardPing& ping() { return m_ping; }

    int32_t preselectedId = 0;
    void* spare[2] = {nullptr, nullptr};
    int32_t screenWidth = kWidth;
    int32_t screenHeight = kHeight;
    std::string preselectedName;  // at most 63 characters
    int32_t currentId = 0;
    CButtonGump* nextArrow = nullptr;
    CButtonGump* backArrow = nullptr;
    CButtonGump* pickButton = nullptr;
    CScrollChoiceGump* list = nullptr;

private:
    void finishPing();
    ShardPing m_ping;
    bool m_busyShown = false;
};

// The shard screen with these rows in order (from the log-in handler), added at top level with the
// side buttons.
CShardMapGump* OpenShardScreen(const std::vector<ShardRow>& rows);
// The first form's server choice: a list of these rows with the caption on the main menu, added
// at top level as the modal gump; a chosen row plays its shard.
CScrollChoiceGump* OpenServerChoice(const std::vector<ShardRow>& rows, const char* caption);
// Hides or deletes the registry's shard screen (nothing when there is none).
void HideShardScreen();
void DeleteShardScreen();

// Playing a shard: its name becomes the current shard name, LastServerID is saved, the
// select-server request goes out, and the id is kept for a new character.
void PlayShard(int32_t id);
// The shard id that a new character is created on (the one played last).
int32_t NewCharacterShard();

void ShardSelectOkButton();
void ShardSelectPickButton();
void ShardSelectBackButton();

// The "Sort by:" buttons' actions on a shard list: reorder, refill with plain rows, mark the first.
void SortServersByTimeZone(CGump* list);
void SortServersByFullness(CGump* list);
// Starts the ping of every shard; the list is sorted by ping when it is over.
void SortServersByPing(CGump* list);
// Refills a shard list in the order of the key and marks its first row as the key's best.
void RefillShardList(CScrollChoiceGump* list, ShardSortKey key);

// Fills the control links (a chosen list row and the sort buttons) with the shard screen's actions.
void InstallShardScreen();
