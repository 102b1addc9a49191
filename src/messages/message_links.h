// MessageLinks: what the server's message handlers ask of the in-game windows and managers that are
// not part of this build yet: status windows, target health bars, shop and bill windows, container
// windows, the fighting-style window, the text manager (system lines, overhead texts with a speaker,
// barks), the name request, graphical effects and effect sequences, weather, the placement preview,
// the hue picker, and the sound, music and web-page calls (filled by default). The handlers do their own work on the world model and the
// application state in any case; the windows are told through these entries, which each window
// fills when it joins (through the application's wiring). An empty entry does what its comment says.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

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

// A graphical effect as the server describes it (0x70, and 0xC0 with hasHue): the source and target
// mobiles when those serials are known mobiles (else null, and the locations are used).
struct GraphicEffect {
    uint8_t type = 0;
    uint32_t sourceSerial = 0, targetSerial = 0;
    CMobile* source = nullptr;
    CMobile* target = nullptr;
    uint16_t graphic = 0;
    int sourceX = 0, sourceY = 0, sourceZ = 0;
    int targetX = 0, targetY = 0, targetZ = 0;
    uint8_t effectBytes[6] = {};
    bool hasHue = false;
    uint32_t hue = 0, renderMode = 0;
};

// A moving effect of a dragged item (0x23): which of the four forms it takes follows from which of
// source and target are known mobiles.
struct MovingEffect {
    enum Form { BetweenObjects, FromObject, ToObject, BetweenLocations };
    Form form = BetweenLocations;
    CMobile* source = nullptr;
    CMobile* target = nullptr;
    uint16_t graphic = 0;  // the item's graphic plus its increment
    int sourceX = 0, sourceY = 0, sourceZ = 0;
    int targetX = 0, targetY = 0, targetZ = 0;
    int speed = 5;
    int option1 = 1, option2 = 0;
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
    // A system line. Empty: TextManager::AddSystemText with the hue and font.
    std::function<void(const char* text, uint16_t hue, int font)> systemText;
    // An overhead text of an object with the speaker name its journal line shows (null for none).
    // Empty: CObj::AddText (no parent, speech type 0) with the speaker as its journal tag.
    std::function<void(CObj& owner, const char* text, uint16_t hue, int font, const char* speaker)> objectText;
    // Every bark of the text manager goes (the objects' own texts are deleted by the handler).
    // Empty: nothing.
    Call deleteAllBarks;

    // ---- the name request (the text entry that sent 0x98). True when one was pending: it takes as
    // much of the name as its field holds, is redrawn and is no longer pending. Empty: none pending.
    std::function<bool(const char* name)> nameAnswer;

    // ---- graphical effects (CGumpManager::CreateGraphicEffect / CreateHuedEffect, which also queue
    // the effect into a sequence being recorded; and the CreateMovingEffect* family). Empty: nothing.
    std::function<void(const GraphicEffect& effect)> graphicEffect;
    std::function<void(const MovingEffect& effect)> movingEffect;

    // ---- effect sequences (CSequence). Empty: none is ever recorded.
    // True while a sequence is being recorded.
    std::function<bool()> sequenceRecording;
    // A new sequence becomes the current one and recording starts.
    Call beginSequence;
    // Recording stops; the sequence takes the repeat count and runs from its first record (one
    // without records is deleted).
    std::function<void(int repeatCount)> endSequence;
    // A sound record (kind 8) joins the sequence being recorded.
    std::function<void(int soundId, int x, int y, int z)> sequenceSound;

    // ---- weather (WeatherManager::HandlePacket) with the count at most 70. Empty: nothing.
    std::function<void(int kind, int count, int temperature)> weather;

    // ---- the placement preview (PlacementPreview). Empty: no preview follows the cursor.
    std::function<void(int multiId, int x, int y, int z)> loadMulti;
    // Five values per entry, in order.
    std::function<void(int count, const std::vector<int32_t>& values, int x, int y, int z)> loadObjectList;

    // ---- the hue picker for dyeing (CHueGump::CHueGumpForDye, added at top level; its choice is
    // answered with 0x95). Empty: nothing.
    std::function<void(uint32_t serial, uint16_t graphic, uint16_t second)> openHuePicker;

    // ---- calls that are filled by default (SoundManager, MusicManager, the browser); set here to
    // watch or replace them.
    // The ambient sound stream switches to the id. Empty: soundManager()->SwitchStream.
    std::function<void(int id)> switchSoundStream;
    // A sound at a map position. Empty: soundManager()->PlaySound3D (volume 1.0).
    std::function<void(int id, int x, int y, int z)> playSound;
    // Empty: musicManager()->PlaySong (song, replace, not immediately).
    std::function<void(int song)> playSong;
    // An http or https address (checked before): empty asks the player (AskToOpenUrl), and on yes
    // leaves full screen and opens it with OpenURL.
    std::function<void(const char* url)> openWebPage;
};

MessageLinks& messageLinks();

// The calls the handlers make through the links, with their defaults.
void ShowSystemText(const char* text, uint16_t hue, int font);
void ShowObjectText(CObj& owner, const char* text, uint16_t hue, int font, const char* speaker);
void SwitchSoundStream(int id);
void PlaySoundAt(int id, int x, int y, int z);
void PlaySongNumber(int song);
void OpenWebPage(const char* url);
