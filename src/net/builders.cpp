/*
 * Turns game values into outgoing protocol messages, written field by field into a buffer that the
 * caller owns. A builder starts the message with its id through beginPacket, then appends the
 * fields in wire order, so the order of the put calls is the message layout. Variable texts and
 * row lists are measured first and cut by fitting, which counts from the buffer's current cursor
 * and so must be called at the point where the field is about to be written. A few fields come
 * from shared state instead of arguments: the net keys, the current connection and the application
 * hooks. The Send functions at the end build into local storage, send through the current
 * connection and then update the targeting state.
 */
#include "net/builders.h"

#include "base/report.h"
#include "net/client_sock.h"
#include "net/key_material.h"
#include "net/net_hooks.h"

#include <cstring>

using PM = PacketManager;

namespace {

// Reads the current key material at each call and gives 0 while there is none, so a message can
// still be built with its field in place.
uint32_t leadIn()
{
    const NetKeyMaterial* keys = NetKeys::current();
    return keys ? keys->leadIn : 0;
}

// Gives 0 without a current connection, which keeps the four-byte field present and the message at
// its fixed length.
uint32_t localAddress()
{
    CClientSock* sock = currentConnection();
    return sock ? sock->localAddress() : 0;
}

// The user language's three-letter code as a text field.
void putLanguage(PacketBuffer& b, uint32_t fieldBytes)
{
    char code[4];
    netAppHooks().userLanguageCode(code);
    // The last byte is forced to zero so that the text ends within the array, whatever the hook
    // left there.
    code[3] = 0;
    PM::putFixedText(b, code, fieldBytes);
}

// Counts the bytes before the zero, reading no further than limit, so the text may lack a
// terminator if limit stays within its storage. A null text counts as 0.
uint32_t textLength(const char* text, uint32_t limit)
{
    uint32_t n = 0;
    if (text)
        while (n < limit && text[n]) ++n;
    return n;
}

// The same count for 16-bit text; both limit and result are in units, so callers double the result
// before they compare it with byte room.
uint32_t unitLength(const uint16_t* text, uint32_t limit)
{
    uint32_t n = 0;
    if (text)
        while (n < limit && text[n]) ++n;
    return n;
}

// How many of `wanted` bytes fit before the message's cap (and its buffer), leaving `trailer` bytes.
uint32_t fitting(const PacketBuffer& b, uint32_t cap, uint32_t wanted, uint32_t trailer)
{
    uint32_t limit = cap < b.capacity() ? cap : b.capacity();
    // The cursor already includes everything written so far, so only bytes still to come after the
    // wanted ones belong in the trailer.
    uint32_t used = PM::getCursor(b) + trailer;
    // The values are unsigned: without the test, a cursor beyond the limit would wrap to a huge
    // room instead of giving 0. For example, cap 496 with 8 bytes written and a trailer of 1
    // leaves 487.
    uint32_t room = limit > used ? limit - used : 0;
    return wanted < room ? wanted : room;
}

// The messages whose body is one serial.
void buildSerialMessage(PacketBuffer& b, uint8_t id, uint32_t serial)
{
    PM::beginPacket(b, id);
    PM::putLong(b, serial);
}

// The user's language code as its 4 bytes (three letters and a zero).
void putLanguageCode(PacketBuffer& b, uint32_t bytes)
{
    char code[4];
    netAppHooks().userLanguageCode(code);
    // Callers may ask for 3 bytes (letters alone) or 4 (with this zero); more would read past the
    // array.
    code[3] = 0;
    PM::putBytes(b, code, bytes);
}

// Writes the five bytes shared by both speech messages: type, hue and font. Type 2 takes the emote
// hue and font from the hooks, and all other types take the speech ones.
void putSpeechStyle(PacketBuffer& b, uint8_t type)
{
    const NetAppHooks& app = netAppHooks();
    bool emote = type == 2;
    PM::putByte(b, type);
    PM::putShort(b, emote ? app.emoteHue() : app.speechHue());
    PM::putShort(b, emote ? app.emoteFont() : app.speechFont());
}

}  // namespace

// ------------------------------------------------------------------------- log-in and characters

void BuildCreateCharacter(PacketBuffer& b, const NewCharacterChoices& c)
{
    // The fields must add up to kCreateCharacterLength: 10 bytes up to the name, 60 for name and
    // language, 10 for sex, attributes and skill pairs, 10 for the appearance, 2 for shard and
    // city, 8 for slot and address, and 4 for the clothing hues, 104 in all.
    PM::beginPacket(b, 0x00);
    PM::putLong(b, leadIn());
    PM::putShort(b, 0xFFFF);
    PM::putShort(b, 0xFFFF);
    PM::putByte(b, 0);
    PM::putFixedText(b, c.name, 30);
    putLanguage(b, 30);
    PM::putByte(b, c.sex);
    PM::putByte(b, c.strength);
    PM::putByte(b, c.dexterity);
    PM::putByte(b, c.intelligence);
    // Skill and value alternate on the wire, although the structure keeps them in two separate
    // arrays.
    for (int i = 0; i < 3; ++i) {
        PM::putByte(b, c.skill[i]);
        PM::putByte(b, c.skillValue[i]);
    }
    PM::putShort(b, c.skinHue);
    PM::putShort(b, c.hairItem);
    PM::putShort(b, c.hairHue);
    PM::putShort(b, c.facialHairItem);
    PM::putShort(b, c.facialHairHue);
    PM::putByte(b, c.shard);
    PM::putByte(b, c.startCity);
    PM::putLong(b, c.slot);
    PM::putLong(b, localAddress());
    PM::putShort(b, c.shirtHue);
    PM::putShort(b, c.pantsHue);
}

void BuildLogoutNotice(PacketBuffer& b)
{
    PM::beginPacket(b, 0x01);
    PM::putLong(b, 0xFFFFFFFFu);
}

void BuildPlayCharacter(PacketBuffer& b, const char* name, const char* password, uint32_t slot)
{
    (void)password;  // the message has no place for it
    // The layout is fixed at kPlayCharacterLength: 1 + 4 + 30 + 30 + 4 + 4 = 73 bytes.
    PM::beginPacket(b, 0x5D);
    PM::putLong(b, leadIn());
    PM::putFixedText(b, name, 30);
    putLanguage(b, 30);
    PM::putLong(b, slot);
    PM::putLong(b, localAddress());
}

void BuildAccountLogin(PacketBuffer& b, const char* account, const char* password, uint8_t loginKey)
{
    PM::beginPacket(b, 0x80);
    PM::putFixedText(b, account, 30);
    PM::putFixedText(b, password, 30);
    PM::putByte(b, loginKey);
}

void BuildDeleteCharacter(PacketBuffer& b, const char* password, uint32_t slot)
{
    PM::beginPacket(b, 0x83);
    PM::putFixedText(b, password, 30);
    PM::putLong(b, slot);
    PM::putLong(b, localAddress());
}

void BuildGameLogin(PacketBuffer& b, uint32_t key, const char* account, const char* password)
{
    PM::beginPacket(b, 0x91);
    PM::putLong(b, key);
    PM::putFixedText(b, account, 30);
    PM::putFixedText(b, password, 30);
}

// The version must not be null, because strlen reads it, and it is written whole: no cap is
// applied here, so the caller's buffer has to be large enough for it.
void BuildVersion(PacketBuffer& b, const char* version)
{
    PM::beginPacket(b, 0xBD);
    PM::putZeroTerminated(b, version, static_cast<uint32_t>(std::strlen(version)));
}

void BuildVersionCheckAnswer(PacketBuffer& b, uint32_t value, const char* version)
{
    PM::beginPacket(b, 0xBE);
    PM::putLong(b, value);
    PM::putZeroTerminated(b, version, static_cast<uint32_t>(std::strlen(version)));
}

void BuildSelectServer(PacketBuffer& b, uint16_t serverIndex)
{
    PM::beginPacket(b, 0xA0);
    PM::putShort(b, serverIndex);
}

void BuildHardwareProfile(PacketBuffer& b, const HardwareProfile& p)
{
    PM::beginPacket(b, 0xA4);
    PM::putByte(b, p.processorType);
    PM::putShort(b, p.processorClock);
    PM::putByte(b, p.nProcessors);
    // Each description goes out as its whole 32-byte array, not up to its terminator, so the
    // fields after it keep their places.
    PM::putBytes(b, p.szVideoCardDescrip1, 32);
    PM::putBytes(b, p.szVideoCardDescrip2, 32);
    PM::putBytes(b, p.szModemManufacturer, 32);
    PM::putBytes(b, p.szModemDescrip, 32);
    PM::putShort(b, p.totalRAMInMB);
    PM::putShort(b, p.largestPartitionInMB);
    // A negative bias keeps its two's complement bits: -60 goes out as 0xFFFFFFC4.
    PM::putLong(b, static_cast<uint32_t>(p.timeZoneBias));
    // These two constant zero fields are part of the layout; with them the message reaches the 149
    // bytes of kHardwareProfileLength.
    PM::putLong(b, 0);
    PM::putLong(b, 0);
}

// ------------------------------------------------------------------------------------ movement

void BuildMoveRequest(PacketBuffer& b, uint8_t direction, uint8_t sequence, uint32_t walkKey)
{
    PM::beginPacket(b, 0x02);
    PM::putByte(b, direction);
    PM::putByte(b, sequence);
    PM::putLong(b, walkKey);
}

void BuildMoveResync(PacketBuffer& b)
{
    PM::beginPacket(b, 0x22);
    PM::putByte(b, 0);
    PM::putByte(b, 0);
}

// ------------------------------------------------------------------------------ speech and text

void BuildSpeech(PacketBuffer& b, const char* text, uint32_t length, uint8_t type)
{
    PM::beginPacket(b, 0x03);
    putSpeechStyle(b, type);
    // The given length is only an upper bound: a zero found earlier in the text ends it there.
    length = textLength(text, length);
    // The trailer of 1 keeps a byte for the terminator, so a text that is cut still ends in zero
    // within the cap.
    PM::putZeroTerminated(b, text, fitting(b, kSpeechCap, length, 1));
}

void BuildTextCommand(PacketBuffer& b, uint8_t type, const char* text, uint32_t length)
{
    PM::beginPacket(b, 0x12);
    PM::putByte(b, type);
    length = textLength(text, length);
    PM::putZeroTerminated(b, text, fitting(b, kTextCommandCap, length, 1));
}

void BuildPromptAnswer(PacketBuffer& b, uint32_t serial, uint32_t promptId, uint32_t answerType, const char* text)
{
    PM::beginPacket(b, 0x9A);
    PM::putLong(b, serial);
    PM::putLong(b, promptId);
    PM::putLong(b, answerType);
    PM::putZeroTerminated(b, text, fitting(b, kPromptAnswerCap, textLength(text, kPromptAnswerCap), 1));
}

void BuildHelpRequest(PacketBuffer& b, uint8_t type, const char* text)
{
    PM::beginPacket(b, 0x9B);
    PM::putByte(b, type);
    PM::putFixedText(b, text, 256);
}

void BuildQueryAnswer(PacketBuffer& b, uint32_t serial, uint16_t queryId, uint8_t answerType, const char* text)
{
    PM::beginPacket(b, 0xAC);
    PM::putLong(b, serial);
    PM::putShort(b, queryId);
    PM::putByte(b, answerType);
    // The trailer of 3 covers the two-byte length written before the text and the zero after it.
    uint32_t n = fitting(b, kQueryAnswerCap, textLength(text, kQueryAnswerCap), 3);
    // The length counts the terminator: "yes" is sent with length 4.
    PM::putShort(b, static_cast<uint16_t>(n + 1));
    PM::putZeroTerminated(b, text, n);
}

// Sends the text without its trailing spaces, and puts an asterisk on each side when the type is
// 2. Space for the marks and the terminator is reserved before the text is cut, so a long emote
// loses text and not its closing mark.
void BuildUnicodeSpeech(PacketBuffer& b, const uint16_t* text, uint8_t type)
{
    PM::beginPacket(b, 0xAD);
    putSpeechStyle(b, type);
    putLanguageCode(b, 4);

    // A null text gives 0 and a text of spaces alone shrinks to 0; the message then has just the
    // marks, if any, and the terminator.
    uint32_t n = unitLength(text, kUnicodeSpeechCap);
    while (n > 0 && text[n - 1] == 0x20) --n;  // trailing spaces go first
    bool emote = type == 2;
    uint32_t marks = emote ? 2 : 0;
    // Room for the text, the emote marks and the terminator.
    uint32_t units = fitting(b, kUnicodeSpeechCap, (n + marks + 1) * 2, 0) / 2;
    if (units < marks + 1) return;  // a buffer this small cannot hold the message; it overflows below
    // With 12 bytes written, the cap of 496 leaves 484 bytes or 242 units: 241 of text in plain
    // speech, 239 in an emote.
    if (n > units - marks - 1) n = units - marks - 1;
    if (emote) PM::putShort(b, '*');
    for (uint32_t i = 0; i < n; ++i) PM::putShort(b, text[i]);
    if (emote) PM::putShort(b, '*');
    PM::putShort(b, 0);
}

void BuildHelpTextRequest(PacketBuffer& b, uint32_t serial, uint8_t type)
{
    PM::beginPacket(b, 0xB6);
    PM::putLong(b, serial);
    PM::putByte(b, type);
    // Only the three letters are sent here, without the zero that the other language code fields
    // carry; this gives the 9 bytes of kHelpTextRequestLength.
    putLanguageCode(b, 3);
}

void BuildUnicodePromptAnswer(PacketBuffer& b, uint32_t serial, uint32_t promptId, uint32_t answerType,
                              const uint16_t* text)
{
    PM::beginPacket(b, 0xC2);
    PM::putLong(b, serial);
    PM::putLong(b, promptId);
    PM::putLong(b, answerType);
    putLanguageCode(b, 4);
    uint32_t n = unitLength(text, kUnicodePromptAnswerCap);
    // Works in bytes and halves the result, so an odd byte of room is dropped and no unit is
    // split.
    n = fitting(b, kUnicodePromptAnswerCap, n * 2, 0) / 2;
    for (uint32_t i = 0; i < n; ++i) {
        // Little-endian and without a terminator, unlike every other UTF-16 text of the protocol.
        PM::putByte(b, static_cast<uint8_t>(text[i]));
        PM::putByte(b, static_cast<uint8_t>(text[i] >> 8));
    }
}

// -------------------------------------------------------------------------- objects and combat

void BuildAttack(PacketBuffer& b, uint32_t serial) { buildSerialMessage(b, 0x05, serial); }

void BuildUseObject(PacketBuffer& b, uint32_t serial) { buildSerialMessage(b, 0x06, serial); }

void BuildPickUpItem(PacketBuffer& b, uint32_t serial, uint16_t amount)
{
    PM::beginPacket(b, 0x07);
    PM::putLong(b, serial);
    PM::putShort(b, amount);
}

void BuildDropItem(PacketBuffer& b, uint32_t serial, uint16_t x, uint16_t y, int8_t z, uint32_t containerSerial)
{
    PM::beginPacket(b, 0x08);
    PM::putLong(b, serial);
    PM::putShort(b, x);
    PM::putShort(b, y);
    // The cast keeps the bit pattern of a height below zero: -5 is sent as 0xFB.
    PM::putByte(b, static_cast<uint8_t>(z));
    PM::putLong(b, containerSerial);
}

void BuildSingleClick(PacketBuffer& b, uint32_t serial) { buildSerialMessage(b, 0x09, serial); }

void BuildEquipItem(PacketBuffer& b, uint32_t serial, uint8_t layer, uint32_t mobileSerial)
{
    PM::beginPacket(b, 0x13);
    PM::putLong(b, serial);
    PM::putByte(b, layer);
    PM::putLong(b, mobileSerial);
}

void BuildDeathChoice(PacketBuffer& b, uint8_t choice)
{
    PM::beginPacket(b, 0x2C);
    PM::putByte(b, choice);
}

void BuildStatusRequest(PacketBuffer& b, uint8_t type, uint32_t serial)
{
    PM::beginPacket(b, 0x34);
    PM::putLong(b, leadIn());
    PM::putByte(b, type);
    PM::putLong(b, serial);
}

void BuildWarMode(PacketBuffer& b, uint8_t mode, uint8_t byte2, uint8_t byte3, uint8_t byte4)
{
    PM::beginPacket(b, 0x72);
    PM::putByte(b, mode);
    PM::putByte(b, byte2);
    PM::putByte(b, byte3);
    PM::putByte(b, byte4);
}

void BuildRename(PacketBuffer& b, uint32_t serial, const char* name)
{
    PM::beginPacket(b, 0x75);
    PM::putLong(b, serial);
    PM::putFixedText(b, name, 30);
}

// Same body as the other serial messages, but its storage constant is 7 where theirs is 5, so a
// caller must not size the buffer by analogy.
void BuildNameRequest(PacketBuffer& b, uint32_t serial) { buildSerialMessage(b, 0x98, serial); }

// ----------------------------------------------------------------------------- gumps and trade

void BuildSkillChange(PacketBuffer& b, uint16_t skill, uint8_t lockState)
{
    PM::beginPacket(b, 0x3A);
    PM::putShort(b, skill);
    PM::putByte(b, lockState);
}

// Writes rows of 7 bytes each (layer 1, serial 4, amount 2). No row count goes into the message,
// unlike in BuildSellItems.
void BuildBuyItems(PacketBuffer& b, uint32_t vendor, uint8_t flag, const BuyRow* rows, int count)
{
    PM::beginPacket(b, 0x3B);
    PM::putLong(b, vendor);
    PM::putByte(b, flag);
    // A negative count is taken as 0 before the unsigned conversion, which would otherwise make it
    // huge. The division rounds down, so a partial row is never written: with 8 bytes already
    // used, the cap of 4096 leaves 4088, enough for 584 rows.
    int fit = static_cast<int>(fitting(b, kItemListCap, static_cast<uint32_t>(count > 0 ? count : 0) * 7, 0) / 7);
    if (fit < count)
        ZQReport::warning("BuildBuyItems: only %d of %d rows fit the message; the rest are left out.\n", fit, count);
    for (int i = 0; i < fit; ++i) {
        PM::putByte(b, rows[i].layer);
        PM::putLong(b, rows[i].serial);
        PM::putShort(b, rows[i].amount);
    }
}

// The position is sent relative to (24, 31), so that point goes out as (0, 0). A smaller
// coordinate wraps to its 16-bit two's complement: x = 20 gives -4, sent as 0xFFFC.
void BuildMapPlotCommand(PacketBuffer& b, uint32_t mapSerial, uint8_t command, uint8_t pin, int x, int y)
{
    PM::beginPacket(b, 0x56);
    PM::putLong(b, mapSerial);
    PM::putByte(b, command);
    PM::putByte(b, pin);
    PM::putShort(b, static_cast<uint16_t>(x - 24));
    PM::putShort(b, static_cast<uint16_t>(y - 31));
}

void BuildBookPageRequest(PacketBuffer& b, uint32_t bookSerial, uint16_t page)
{
    PM::beginPacket(b, 0x66);
    PM::putLong(b, bookSerial);
    PM::putShort(b, 1);
    PM::putShort(b, page);
    // Stands in the field where BuildBookPageText, which uses the same id 0x66, puts the number of
    // lines; this value and the lack of text set a request apart from a page.
    PM::putShort(b, 0xFFFF);
}

bool BuildBookPageText(PacketBuffer& b, uint32_t bookSerial, uint16_t page, const char* const* lines, int lineCount)
{
    // Tested before beginPacket, so a false return leaves the buffer as it was.
    if (!lines || lineCount < 0) return false;
    PM::beginPacket(b, 0x66);
    PM::putLong(b, bookSerial);
    PM::putShort(b, 1);
    PM::putShort(b, page);
    PM::putShort(b, static_cast<uint16_t>(lineCount));
    for (int i = 0; i < lineCount; ++i) {
        uint32_t n = textLength(lines[i], kBookPageTextCap);
        // The room is worked out anew for each line, since the cursor has moved. Once the cap is
        // near, later lines are shortened rather than left out, because the line count has already
        // been written.
        PM::putZeroTerminated(b, lines[i], fitting(b, kBookPageTextCap, n, 1));
    }
    return true;
}

// The target id and cursor flag are read from the hooks at this moment, so the message has to be
// built before the target is cancelled or its flag cleared.
void BuildTargetResponse(PacketBuffer& b, uint8_t type, uint32_t serial, int x, int y, int z, uint16_t graphic)
{
    const NetAppHooks& app = netAppHooks();
    PM::beginPacket(b, 0x6C);
    PM::putByte(b, type);
    PM::putLong(b, app.targetId());
    PM::putByte(b, app.targetCursorFlag());
    PM::putLong(b, serial);
    PM::putShort(b, static_cast<uint16_t>(x));
    PM::putShort(b, static_cast<uint16_t>(y));
    // The height takes 16 bits here, not the single byte of BuildDropItem; -5 becomes 0xFFFB.
    PM::putShort(b, static_cast<uint16_t>(z));
    PM::putShort(b, graphic);
}

void BuildTradeAction(PacketBuffer& b, uint8_t action, uint32_t value1, uint32_t value2, uint32_t value3)
{
    PM::beginPacket(b, 0x6F);
    PM::putByte(b, action);
    PM::putLong(b, value1);
    PM::putLong(b, value2);
    PM::putLong(b, value3);
    PM::putByte(b, 0);
}

void BuildBulletinBoardRequest(PacketBuffer& b, uint8_t subCommand, uint32_t boardSerial, uint32_t messageSerial)
{
    PM::beginPacket(b, 0x71);
    PM::putByte(b, subCommand);
    PM::putLong(b, boardSerial);
    PM::putLong(b, messageSerial);
}

void BuildBulletinBoardPost(PacketBuffer& b, uint8_t subCommand, uint32_t boardSerial, uint32_t answeredSerial,
                            const char* subject, const char* const* lines, int lineCount)
{
    // Lengths go in single bytes with their zero: texts are cut to 254 characters and at most 255
    // lines are sent, so no length byte wraps.
    constexpr uint32_t kMaxText = 254;
    constexpr int kMaxLines = 255;
    PM::beginPacket(b, 0x71);
    PM::putByte(b, subCommand);
    PM::putLong(b, boardSerial);
    PM::putLong(b, answeredSerial);
    // The trailer of 3 keeps room for the subject's length byte, its terminator and the line count
    // byte that follows.
    uint32_t s = fitting(b, kBulletinBoardPostCap, textLength(subject, kMaxText), 3);
    PM::putByte(b, static_cast<uint8_t>(s + 1));
    PM::putZeroTerminated(b, subject, s);

    // Null lines or a count of 0 or less give a post with a subject and no lines.
    int count = lines && lineCount > 0 ? (lineCount < kMaxLines ? lineCount : kMaxLines) : 0;
    // Only whole lines that fit are sent; the count says how many.
    uint32_t cursor = PM::getCursor(b) + 1;
    // The same limit that fitting uses, worked out here because whole lines are counted instead of
    // bytes being cut.
    uint32_t limit = kBulletinBoardPostCap < b.capacity() ? kBulletinBoardPostCap : b.capacity();
    // The count precedes the lines on the wire, so a first pass finds how many fit and a second
    // writes them. Both must measure a line in the same way, or the count and the space reserved
    // would no longer match what is written.
    int fit = 0;
    for (; fit < count; ++fit) {
        // A line costs its text plus a length byte and a zero: "Hello" takes 7 bytes.
        uint32_t cost = 2 + textLength(lines[fit], kMaxText);
        // Stops at the first line that does not fit, even if a later one is shorter, so the lines
        // sent are an unbroken run from the start.
        if (cursor + cost > limit) break;
        cursor += cost;
    }
    PM::putByte(b, static_cast<uint8_t>(fit));
    for (int i = 0; i < fit; ++i) {
        uint32_t n = textLength(lines[i], kMaxText);
        PM::putByte(b, static_cast<uint8_t>(n + 1));
        PM::putZeroTerminated(b, lines[i], n);
    }
}

void BuildPickerChoice(PacketBuffer& b, uint32_t menuSerial, uint16_t menuId, uint16_t index, uint16_t graphic,
                       uint16_t hue)
{
    PM::beginPacket(b, 0x7D);
    PM::putLong(b, menuSerial);
    PM::putShort(b, menuId);
    PM::putShort(b, index);
    PM::putShort(b, graphic);
    PM::putShort(b, hue);
}

// Title and author are copied as raw blocks, so both arguments must point to at least 60 and 30
// readable bytes; the array sizes in the signature are not enforced by the language.
void BuildBookHeader(PacketBuffer& b, uint32_t bookSerial, const uint8_t title[60], const uint8_t author[30])
{
    PM::beginPacket(b, 0x93);
    PM::putLong(b, bookSerial);
    PM::putByte(b, 0);
    PM::putByte(b, 0);
    PM::putShort(b, 0);
    PM::putBytes(b, title, 60);
    PM::putBytes(b, author, 30);
}

void BuildHueChoice(PacketBuffer& b, uint32_t serial, uint16_t graphic, uint16_t hue)
{
    PM::beginPacket(b, 0x95);
    PM::putLong(b, serial);
    PM::putShort(b, graphic);
    PM::putShort(b, hue);
}

void BuildSellItems(PacketBuffer& b, uint32_t vendor, const SellRow* rows, int count)
{
    PM::beginPacket(b, 0x9F);
    PM::putLong(b, vendor);
    // Rows take 6 bytes (serial 4, amount 2), and the trailer of 2 is the row count, which is
    // written ahead of them. It carries the number that fit, not the number asked for.
    int fit = static_cast<int>(fitting(b, kItemListCap, static_cast<uint32_t>(count > 0 ? count : 0) * 6, 2) / 6);
    if (fit < count)
        ZQReport::warning("BuildSellItems: only %d of %d rows fit the message; the rest are left out.\n", fit, count);
    PM::putShort(b, static_cast<uint16_t>(fit));
    for (int i = 0; i < fit; ++i) {
        PM::putLong(b, rows[i].serial);
        PM::putShort(b, rows[i].amount);
    }
}

void BuildTipRequest(PacketBuffer& b, uint16_t tip, uint8_t flag)
{
    PM::beginPacket(b, 0xA7);
    PM::putShort(b, tip);
    PM::putByte(b, flag);
}

void BuildProfileRequest(PacketBuffer& b, uint32_t serial)
{
    PM::beginPacket(b, 0xB8);
    PM::putByte(b, 0);
    PM::putLong(b, serial);
}

// Sends the text as counted units without a terminator, so the count written before it must be the
// number left after the cut.
void BuildProfileUpdate(PacketBuffer& b, uint32_t serial, const char16_t* text, uint32_t units)
{
    PM::beginPacket(b, 0xB8);
    PM::putByte(b, 1);
    PM::putLong(b, serial);
    PM::putShort(b, 1);
    if (!text) units = 0;
    // The trailer of 2 is the count field. With 10 bytes written before it, the cap of 1036 leaves
    // 1024 bytes, or 512 units.
    units = fitting(b, kProfileUpdateCap, units * 2, 2) / 2;
    PM::putShort(b, static_cast<uint16_t>(units));
    for (uint32_t i = 0; i < units; ++i) PM::putShort(b, static_cast<uint16_t>(text[i]));
}

void BuildMessengerAddress(PacketBuffer& b, uint32_t value)
{
    PM::beginPacket(b, 0xBB);
    PM::putLong(b, value);
    PM::putLong(b, value);
}

void BuildPing(PacketBuffer& b, uint8_t sequence)
{
    PM::beginPacket(b, 0x73);
    PM::putByte(b, sequence);
}

// --------------------------------------------------------------------------------- target answers

void SendTargetResponse(const TargetPick& clicked)
{
    NetAppHooks& app = netAppHooks();
    NetGumpHooks& gumps = netGumpHooks();
    PacketStorage<kTargetResponseLength> message;
    // The send after the switch runs for any kind, so a new kind needs a case here that builds the
    // message.
    switch (clicked.kind) {
    case TargetPick::LandTile:
        // Ground and static picks are answered as type 1 with serial 0, identified by position;
        // objects and the player go as type 0 with their serial.
        BuildTargetResponse(message, 1, 0, clicked.x, clicked.y, clicked.z, 0);
        gumps.setLastTargetLocation(clicked.x, clicked.y, clicked.z, 0);
        break;
    case TargetPick::WorldObject:
        BuildTargetResponse(message, 0, clicked.serial, clicked.x, clicked.y, clicked.z, clicked.graphic);
        // Has to compare before setLastTargetObject stores the new serial; afterwards the two
        // would be equal and the bar would not open. Picking the same mobile again opens nothing.
        if (clicked.isMobile && clicked.serial != gumps.lastTargetSerial()) gumps.OpenLastTargetBar(clicked.serial);
        gumps.setLastTargetObject(clicked.serial);
        break;
    case TargetPick::Player:
        // Unlike the object case, this leaves the last target as it was.
        BuildTargetResponse(message, 0, clicked.serial, clicked.x, clicked.y, clicked.z, clicked.graphic);
        break;
    case TargetPick::StaticItem:
        BuildTargetResponse(message, 1, 0, clicked.x, clicked.y, clicked.z, clicked.graphic);
        gumps.setLastTargetLocation(clicked.x, clicked.y, clicked.z, clicked.graphic);
        break;
    }
    sendToCurrentConnection(message);
    app.CancelTarget();
    app.clearTargetCursorFlag();
}

// Answers with serial 0 and both coordinates 0xFFFF in place of a pick, then resets the target
// state in the same order as SendTargetResponse. It also clears the pending name request and
// leaves the last target alone.
void SendTargetCancel()
{
    NetAppHooks& app = netAppHooks();
    PacketStorage<kTargetResponseLength> message;
    BuildTargetResponse(message, 0, 0, 0xFFFF, 0xFFFF, 0, 0);
    sendToCurrentConnection(message);
    app.CancelTarget();
    app.clearTargetCursorFlag();
    netGumpHooks().clearPendingNameRequest();
}

void SendKeepAlive()
{
    CClientSock* sock = currentConnection();
    // Without a connection nothing is built or sent, so this can be called at any time.
    if (!sock) return;
    PacketStorage<kPingLength> message;
    BuildPing(message, 0);
    sock->SendPacket(message);
}
