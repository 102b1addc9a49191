// The builders of every message that the client sends. Each writes one message into a buffer that
// its caller provides (see the storage sizes below); the caller checks that a current connection
// exists and sends it with CClientSock::SendPacket. Texts longer than a message's cap are cut.
#pragma once

#include "net/packet_manager.h"

#include <cstdint>

// Storage sizes: a fixed-length message's length, or a variable-length message's cap.
constexpr uint32_t kCreateCharacterLength = 104;
constexpr uint32_t kLogoutNoticeLength = 5;
constexpr uint32_t kMoveRequestLength = 7;
constexpr uint32_t kSpeechCap = 496;             // 0x03, like 0xAD
constexpr uint32_t kAttackLength = 5;
constexpr uint32_t kUseObjectLength = 5;
constexpr uint32_t kPickUpItemLength = 7;
constexpr uint32_t kDropItemLength = 14;
constexpr uint32_t kSingleClickLength = 5;
constexpr uint32_t kTextCommandCap = 512;        // 0x12
constexpr uint32_t kEquipItemLength = 10;
constexpr uint32_t kMoveResyncLength = 3;
constexpr uint32_t kDeathChoiceLength = 2;
constexpr uint32_t kStatusRequestLength = 10;
constexpr uint32_t kSkillChangeLength = 6;
constexpr uint32_t kItemListCap = 4096;          // 0x3B and 0x9F
constexpr uint32_t kMapPlotCommandLength = 11;
constexpr uint32_t kPlayCharacterLength = 73;
constexpr uint32_t kBookPageRequestLength = 13;
constexpr uint32_t kBookPageTextCap = 2048;      // 0x66 with text
constexpr uint32_t kTargetResponseLength = 19;
constexpr uint32_t kTradeActionLength = 17;
constexpr uint32_t kBulletinBoardRequestLength = 12;
constexpr uint32_t kBulletinBoardPostCap = 16384;  // 0x71 post
constexpr uint32_t kWarModeLength = 5;
constexpr uint32_t kPingLength = 2;
constexpr uint32_t kRenameLength = 35;
constexpr uint32_t kPickerChoiceLength = 13;
constexpr uint32_t kAccountLoginLength = 62;
constexpr uint32_t kGameLoginLength = 65;
constexpr uint32_t kDeleteCharacterLength = 39;
constexpr uint32_t kBookHeaderLength = 99;
constexpr uint32_t kHueChoiceLength = 9;
constexpr uint32_t kNameRequestLength = 7;
constexpr uint32_t kPromptAnswerCap = 512;       // 0x9A
constexpr uint32_t kHelpRequestLength = 258;
constexpr uint32_t kSelectServerLength = 3;
constexpr uint32_t kHardwareProfileLength = 149;
constexpr uint32_t kTipRequestLength = 4;
constexpr uint32_t kProfileRequestLength = 8;
constexpr uint32_t kProfileUpdateCap = 1036;     // 0xB8 update: 12 bytes and at most 512 units
constexpr uint32_t kQueryAnswerCap = 512;        // 0xAC
constexpr uint32_t kUnicodeSpeechCap = 496;      // 0xAD: at most 242 code units with the terminator
constexpr uint32_t kHelpTextRequestLength = 9;
constexpr uint32_t kMessengerAddressLength = 9;
constexpr uint32_t kUnicodePromptAnswerCap = 1024;  // 0xC2

// The creation choices of a new character, as the creation screens store them.
struct NewCharacterChoices {
    const char* name = "";
    uint8_t sex = 0;  // 0 male, 1 female
    uint8_t strength = 0, dexterity = 0, intelligence = 0;
    uint8_t skill[3] = {};
    uint8_t skillValue[3] = {};
    uint16_t skinHue = 0, hairItem = 0, hairHue = 0, facialHairItem = 0, facialHairHue = 0;
    uint8_t shard = 0;
    uint8_t startCity = 0;
    uint32_t slot = 0;
    uint16_t shirtHue = 0, pantsHue = 0;
};

// The hardware profile that GatherHWProfile fills.
struct HardwareProfile {
    uint8_t processorType = 0;
    uint16_t processorClock = 0;
    uint8_t nProcessors = 0;
    char szVideoCardDescrip1[32] = {};
    char szVideoCardDescrip2[32] = {};
    char szModemManufacturer[32] = {};
    char szModemDescrip[32] = {};
    uint16_t totalRAMInMB = 0;
    uint16_t largestPartitionInMB = 0;
    int32_t timeZoneBias = 0;
};

struct BuyRow {
    uint8_t layer;
    uint32_t serial;
    uint16_t amount;
};

struct SellRow {
    uint32_t serial;
    uint16_t amount;
};

// What the player clicked to answer a target request.
struct TargetPick {
    enum Kind { LandTile, WorldObject, Player, StaticItem };
    Kind kind = LandTile;
    uint32_t serial = 0;
    int x = 0, y = 0, z = 0;
    uint16_t graphic = 0;
    bool isMobile = false;
};

// Log-in and characters.
void BuildCreateCharacter(PacketBuffer& b, const NewCharacterChoices& choices);
void BuildLogoutNotice(PacketBuffer& b);
void BuildPlayCharacter(PacketBuffer& b, const char* name, const char* password, uint32_t slot);
void BuildAccountLogin(PacketBuffer& b, const char* account, const char* password, uint8_t loginKey);
// 0x91, the game server's log-in: the key the login server handed out, the account and password.
void BuildGameLogin(PacketBuffer& b, uint32_t key, const char* account, const char* password);
// 0xBD: the version text and its terminating zero; 0xBE: the server's value, then the text.
void BuildVersion(PacketBuffer& b, const char* version);
void BuildVersionCheckAnswer(PacketBuffer& b, uint32_t value, const char* version);
void BuildDeleteCharacter(PacketBuffer& b, const char* password, uint32_t slot);
void BuildSelectServer(PacketBuffer& b, uint16_t serverIndex);
void BuildHardwareProfile(PacketBuffer& b, const HardwareProfile& profile);

// Movement.
void BuildMoveRequest(PacketBuffer& b, uint8_t direction, uint8_t sequence, uint32_t walkKey);
void BuildMoveResync(PacketBuffer& b);

// Speech and text. Lengths are in bytes (8-bit texts); UTF-16 texts end in a zero unit.
void BuildSpeech(PacketBuffer& b, const char* text, uint32_t length, uint8_t type);
void BuildTextCommand(PacketBuffer& b, uint8_t type, const char* text, uint32_t length);
void BuildPromptAnswer(PacketBuffer& b, uint32_t serial, uint32_t promptId, uint32_t answerType, const char* text);
void BuildHelpRequest(PacketBuffer& b, uint8_t type, const char* text);
void BuildQueryAnswer(PacketBuffer& b, uint32_t serial, uint16_t queryId, uint8_t answerType, const char* text);
void BuildUnicodeSpeech(PacketBuffer& b, const uint16_t* text, uint8_t type);
void BuildHelpTextRequest(PacketBuffer& b, uint32_t serial, uint8_t type);
void BuildUnicodePromptAnswer(PacketBuffer& b, uint32_t serial, uint32_t promptId, uint32_t answerType,
                              const uint16_t* text);

// Objects and combat.
void BuildAttack(PacketBuffer& b, uint32_t serial);
void BuildUseObject(PacketBuffer& b, uint32_t serial);
void BuildPickUpItem(PacketBuffer& b, uint32_t serial, uint16_t amount);
void BuildDropItem(PacketBuffer& b, uint32_t serial, uint16_t x, uint16_t y, int8_t z, uint32_t containerSerial);
void BuildSingleClick(PacketBuffer& b, uint32_t serial);
void BuildEquipItem(PacketBuffer& b, uint32_t serial, uint8_t layer, uint32_t mobileSerial);
void BuildDeathChoice(PacketBuffer& b, uint8_t choice);
void BuildStatusRequest(PacketBuffer& b, uint8_t type, uint32_t serial);
void BuildWarMode(PacketBuffer& b, uint8_t mode, uint8_t byte2, uint8_t byte3, uint8_t byte4);
void BuildRename(PacketBuffer& b, uint32_t serial, const char* name);
void BuildNameRequest(PacketBuffer& b, uint32_t serial);

// Gumps and trade.
void BuildSkillChange(PacketBuffer& b, uint16_t skill, uint8_t lockState);
void BuildBuyItems(PacketBuffer& b, uint32_t vendor, uint8_t flag, const BuyRow* rows, int count);
void BuildMapPlotCommand(PacketBuffer& b, uint32_t mapSerial, uint8_t command, uint8_t pin, int x, int y);
void BuildBookPageRequest(PacketBuffer& b, uint32_t bookSerial, uint16_t page);
// False (and nothing built) without lines to send: a page message with no body is never sent.
bool BuildBookPageText(PacketBuffer& b, uint32_t bookSerial, uint16_t page, const char* const* lines, int lineCount);
void BuildTargetResponse(PacketBuffer& b, uint8_t type, uint32_t serial, int x, int y, int z, uint16_t graphic);
void BuildTradeAction(PacketBuffer& b, uint8_t action, uint32_t value1, uint32_t value2, uint32_t value3);
void BuildBulletinBoardRequest(PacketBuffer& b, uint8_t subCommand, uint32_t boardSerial, uint32_t messageSerial);
void BuildBulletinBoardPost(PacketBuffer& b, uint8_t subCommand, uint32_t boardSerial, uint32_t answeredSerial,
                            const char* subject, const char* const* lines, int lineCount);
void BuildPickerChoice(PacketBuffer& b, uint32_t menuSerial, uint16_t menuId, uint16_t index, uint16_t graphic,
                       uint16_t hue);
void BuildBookHeader(PacketBuffer& b, uint32_t bookSerial, const uint8_t title[60], const uint8_t author[30]);
void BuildHueChoice(PacketBuffer& b, uint32_t serial, uint16_t graphic, uint16_t hue);
void BuildSellItems(PacketBuffer& b, uint32_t vendor, const SellRow* rows, int count);
void BuildTipRequest(PacketBuffer& b, uint16_t tip, uint8_t flag);
// 0xB8: the profile of a character asked for (mode 0), and the player's edited text sent back
// (mode 1, its units without a terminator; cut to what the cap holds).
void BuildProfileRequest(PacketBuffer& b, uint32_t serial);
void BuildProfileUpdate(PacketBuffer& b, uint32_t serial, const char16_t* text, uint32_t units);
void BuildMessengerAddress(PacketBuffer& b, uint32_t value);

// Keep-alive.
void BuildPing(PacketBuffer& b, uint8_t sequence);

// The target answers that build and send by themselves through the current connection.
void SendTargetResponse(const TargetPick& clicked);
void SendTargetCancel();

// The keep-alive of the frame step: BuildPing(0) sent through the current connection.
void SendKeepAlive();
