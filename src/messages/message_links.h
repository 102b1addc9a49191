// MessageLinks: what the server's message handlers ask of the in-game windows and managers that are
// not part of this build yet: status windows, target health bars, shop and bill windows, container
// windows, the fighting-style window, the text manager (system lines, overhead texts with a speaker,
// barks) and the name request. The handlers do their own work on the world model and the
// application state in any case; the windows are told through these entries, which each window
// fills when it joins (through the application's wiring). An empty entry does what its comment says.
#pragma once

#include <cstdint>
#include <functional>

class CObj;
class CContainerObj;
class CMobile;
struct StatusRecord;

// The attribute pairs of a mobile that a message carries; `has*` says which of them it carries.
struct AttributeUpdate {
    bool hasHits = false, hasMana = false, hasStamina = false;
    uint16_t hits = 0, maximumHits = 0;
    uint16_t mana = 0, maximumMana = 0;
    uint16_t stamina = 0, maximumStamina = 0;
};

struct MessageLinks {
    using Call = std::function<void()>;

    // ---- status windows (CStatusGump) and target health bars. Empty: nothing is shown.
    // Every status window of the mobile copies the record whole, starts its name edit when
    // beginNameEdit is set (CStatusGump::BeginNameEdit), and is redrawn.
    std::function<void(CMobile& mobile, const StatusRecord& record, bool beginNameEdit)> statusRecord;
    // The first status window of the mobile takes the pairs the update carries into its record and
    // is redrawn.
    std::function<void(CMobile& mobile, const AttributeUpdate& update)> statusAttributes;
    // Every target health bar of the mobile takes the hits.
    std::function<void(CMobile& mobile, uint16_t hits, uint16_t maximumHits)> healthBars;

    // ---- shop and bill windows. Empty: nothing.
    // The vendor's shop window, when one is open, is closed (its contents are about to be replaced).
    std::function<void(CMobile& vendor)> closeShopOf;
    // Every open shop window takes the player's gold (the whole unsigned value) and redraws its bill
    // (CBillGump::RedrawList).
    std::function<void(uint32_t gold)> shopGold;

    // ---- container windows. Empty: nothing.
    // The container's open window is redrawn whole: a spellbook's pages, a container window's area
    // (CContainerGump::RedrawRect). Called only while the container has a window.
    std::function<void(CContainerObj& container)> redrawContainerWindow;

    // ---- the fighting-style window: the values of the last war-mode message (CApp::warExtra)
    // changed. Empty: nothing.
    Call fightingStyleChanged;

    // ---- the text manager
    // A system line (TextManager::AddSystemText). Empty: appHooks().addSystemText when set (its hue
    // and font), else nothing.
    std::function<void(const char* text, uint16_t hue, int font)> systemText;
    // An overhead text of an object with the speaker name its journal line shows (null for none).
    // Empty: CObj::AddText (no parent, speech type 0).
    std::function<void(CObj& owner, const char* text, uint16_t hue, int font, const char* speaker)> objectText;
    // Every bark of the text manager goes (the objects' own texts are deleted by the handler).
    // Empty: nothing.
    Call deleteAllBarks;

    // ---- the name request (the text entry that sent 0x98). True when one was pending: it takes as
    // much of the name as its field holds, is redrawn and is no longer pending. Empty: none pending.
    std::function<bool(const char* name)> nameAnswer;
};

MessageLinks& messageLinks();

// The calls the handlers make through the links, with their defaults.
void ShowSystemText(const char* text, uint16_t hue, int font);
void ShowObjectText(CObj& owner, const char* text, uint16_t hue, int font, const char* speaker);
