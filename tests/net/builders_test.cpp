// The field writers and readers, and the bytes of every builder for representative arguments.
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/packet_lengths.h"
#include "net_test_util.h"
#include "test_hooks.h"

#include <functional>
#include <gtest/gtest.h>

using nettest::Bytes;
using nettest::hex;

namespace {

Bytes bytesOf(const PacketBuffer& b) { return Bytes(b.bytes(), b.bytes() + b.length()); }

// The message as it goes on the wire: bytes 1-2 of a variable-length one carry its length.
Bytes wireOf(PacketBuffer& b)
{
    // The length goes into a copy, high byte first, and the buffer itself is left alone. An
    // 11-byte message gets 00 0B. The builder must have written at least the id, since the first
    // byte decides whether there is a length field.
    Bytes out = bytesOf(b);
    if (isVariablePacket(out[0])) {
        out[1] = static_cast<uint8_t>(out.size() >> 8);
        out[2] = static_cast<uint8_t>(out.size());
    }
    return out;
}

// A fixed field of n bytes: short text is padded with zeros, and text of n or more characters
// fills it with no terminator.
Bytes text(const char* s, size_t n)
{
    Bytes out(n, 0);
    for (size_t i = 0; i < n && s[i]; ++i) out[i] = static_cast<uint8_t>(s[i]);
    return out;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

// Each test gets fresh hooks and freshly installed keys. The keys matter to the expected bytes
// too, because several messages carry the lead-in value.
class Builders : public ::testing::Test {
protected:
    void SetUp() override { keys = nettest::installTestKeys(); }
    nettest::ScopedHooks hooks;
    datagen::KeyFileValues keys;
};

TEST_F(Builders, EveryMessageHasItsBytes)
{
    struct Case {
        const char* name;
        std::function<void(PacketBuffer&)> build;
        Bytes expected;
    };
    // The two trailing spaces must not reach the wire: the unicode speech case expects only 'h',
    // 'i' and the terminator, 12 + 6 = 18 bytes, length 00 12.
    const uint16_t hi[] = {'h', 'i', ' ', ' ', 0};
    // As an emote the same text gains a 2A mark on each side, so two more units make it 22 bytes,
    // length 00 16.
    const uint16_t hi2[] = {'h', 'i', 0};
    // The two messages that carry lines store them differently. The board post puts a length that
    // counts the zero before each line, 02 61 00 and 03 62 63 00, while the page text has only the
    // zeros, 61 00 62 63 00.
    const char* lines[] = {"a", "bc"};
    // A buy row takes 7 bytes, so 8 + 2 x 7 = 22, length 00 16.
    const BuyRow buy[] = {{0x1A, 0x40000001, 2}, {0x1B, 0x40000002, 3}};
    // A sell row takes 6 bytes, so 9 + 2 x 6 = 21, length 00 15. The amount 0x0100 shows the byte
    // order, as its two bytes differ.
    const SellRow sell[] = {{0x40000003, 1}, {0x40000004, 0x0100}};
    uint32_t lead = keys.leadIn;
    // Some arguments change on the way to the wire. The map plot takes 24 from x and 31 from y, so
    // 124 and 131 both become 00 64. A drop's height is one signed byte, -5 as FB, while a
    // target's takes two, -2 as FF FE.
    const Case cases[] = {
        {"attack", [](PacketBuffer& b) { BuildAttack(b, 0x01020304); }, hex("05 01 02 03 04")},
        {"use", [](PacketBuffer& b) { BuildUseObject(b, 0x80000001); }, hex("06 80 00 00 01")},
        {"pick up", [](PacketBuffer& b) { BuildPickUpItem(b, 0x40000005, 3); }, hex("07 40 00 00 05 00 03")},
        {"drop", [](PacketBuffer& b) { BuildDropItem(b, 0x40000005, 0x0102, 0x0304, -5, 0x40000009); },
         hex("08 40 00 00 05 01 02 03 04 FB 40 00 00 09")},
        {"click", [](PacketBuffer& b) { BuildSingleClick(b, 7); }, hex("09 00 00 00 07")},
        {"equip", [](PacketBuffer& b) { BuildEquipItem(b, 0x40000001, 5, 2); }, hex("13 40 00 00 01 05 00 00 00 02")},
        {"step", [](PacketBuffer& b) { BuildMoveRequest(b, 0x82, 9, 0xDEADBEEF); }, hex("02 82 09 DE AD BE EF")},
        {"resync", [](PacketBuffer& b) { BuildMoveResync(b); }, hex("22 00 00")},
        {"death", [](PacketBuffer& b) { BuildDeathChoice(b, 2); }, hex("2C 02")},
        {"status", [](PacketBuffer& b) { BuildStatusRequest(b, 4, 0x11); }, cat({hex("34"), be32(lead), hex("04 00 00 00 11")})},
        {"war", [](PacketBuffer& b) { BuildWarMode(b, 1, 0, 0x32, 0); }, hex("72 01 00 32 00")},
        {"ping", [](PacketBuffer& b) { BuildPing(b, 0); }, hex("73 00")},
        {"server", [](PacketBuffer& b) { BuildSelectServer(b, 3); }, hex("A0 00 03")},
        {"tip", [](PacketBuffer& b) { BuildTipRequest(b, 0x0102, 1); }, hex("A7 01 02 01")},
        {"messenger", [](PacketBuffer& b) { BuildMessengerAddress(b, 0x11223344); }, hex("BB 11 22 33 44 11 22 33 44")},
        {"hue", [](PacketBuffer& b) { BuildHueChoice(b, 0x40000001, 0x0FAB, 0x21); }, hex("95 40 00 00 01 0F AB 00 21")},
        {"picker", [](PacketBuffer& b) { BuildPickerChoice(b, 1, 0x0203, 4, 0x0E75, 0); },
         hex("7D 00 00 00 01 02 03 00 04 0E 75 00 00")},
        {"map plot", [](PacketBuffer& b) { BuildMapPlotCommand(b, 0x40000001, 1, 2, 124, 131); },
         hex("56 40 00 00 01 01 02 00 64 00 64")},
        {"page request", [](PacketBuffer& b) { BuildBookPageRequest(b, 0x40000001, 3); },
         hex("66 00 0D 40 00 00 01 00 01 00 03 FF FF")},
        {"trade", [](PacketBuffer& b) { BuildTradeAction(b, 1, 2, 3, 4); },
         hex("6F 00 11 01 00 00 00 02 00 00 00 03 00 00 00 04 00")},
        {"board request", [](PacketBuffer& b) { BuildBulletinBoardRequest(b, 3, 0x40000001, 0x40000002); },
         hex("71 00 0C 03 40 00 00 01 40 00 00 02")},
        {"skill lock", [](PacketBuffer& b) { BuildSkillChange(b, 5, 2); }, hex("3A 00 06 00 05 02")},
        {"name request", [](PacketBuffer& b) { BuildNameRequest(b, 5); }, hex("98 00 07 00 00 00 05")},
        {"text command", [](PacketBuffer& b) { BuildTextCommand(b, 0x56, "12", 2); }, hex("12 00 07 56 31 32 00")},
        {"speech", [](PacketBuffer& b) { BuildSpeech(b, "hi", 2, 0); }, hex("03 00 0B 00 00 35 00 03 68 69 00")},
        {"emote, 8-bit", [](PacketBuffer& b) { BuildSpeech(b, "hi", 2, 2); }, hex("03 00 0B 02 00 22 00 01 68 69 00")},
        {"prompt answer", [](PacketBuffer& b) { BuildPromptAnswer(b, 1, 2, 1, "ok"); },
         hex("9A 00 12 00 00 00 01 00 00 00 02 00 00 00 01 6F 6B 00")},
        {"query answer", [](PacketBuffer& b) { BuildQueryAnswer(b, 0x40000001, 2, 1, "abc"); },
         hex("AC 00 10 40 00 00 01 00 02 01 00 04 61 62 63 00")},
        {"unicode speech", [&](PacketBuffer& b) { BuildUnicodeSpeech(b, hi, 0); },
         hex("AD 00 12 00 00 35 00 03 44 45 55 00 00 68 00 69 00 00")},
        {"unicode emote", [&](PacketBuffer& b) { BuildUnicodeSpeech(b, hi2, 2); },
         hex("AD 00 16 02 00 22 00 01 44 45 55 00 00 2A 00 68 00 69 00 2A 00 00")},
        {"unicode prompt answer", [&](PacketBuffer& b) { BuildUnicodePromptAnswer(b, 1, 2, 3, hi2); },
         hex("C2 00 17 00 00 00 01 00 00 00 02 00 00 00 03 44 45 55 00 68 00 69 00")},
        {"help text", [](PacketBuffer& b) { BuildHelpTextRequest(b, 0x40000001, 1); }, hex("B6 40 00 00 01 01 44 45 55")},
        {"logout", [](PacketBuffer& b) { BuildLogoutNotice(b); }, hex("01 FF FF FF FF")},
        {"account", [](PacketBuffer& b) { BuildAccountLogin(b, "acct", "pw", 7); },
         cat({hex("80"), text("acct", 30), text("pw", 30), hex("07")})},
        {"rename", [](PacketBuffer& b) { BuildRename(b, 5, "Bob"); }, cat({hex("75 00 00 00 05"), text("Bob", 30)})},
        {"help", [](PacketBuffer& b) { BuildHelpRequest(b, 1, "help"); }, cat({hex("9B 01"), text("help", 256)})},
        {"delete", [](PacketBuffer& b) { BuildDeleteCharacter(b, "pw", 2); },
         cat({hex("83"), text("pw", 30), hex("00 00 00 02 00 00 00 00")})},
        {"play", [](PacketBuffer& b) { BuildPlayCharacter(b, "Name", "pw", 1); },
         cat({hex("5D"), be32(lead), text("Name", 30), text("DEU", 30), hex("00 00 00 01 00 00 00 00")})},
        {"target", [](PacketBuffer& b) { BuildTargetResponse(b, 1, 0, 10, 20, -2, 0); },
         hex("6C 01 00 00 00 42 01 00 00 00 00 00 0A 00 14 FF FE 00 00")},
        {"buy", [&](PacketBuffer& b) { BuildBuyItems(b, 0x40000009, 2, buy, 2); },
         hex("3B 00 16 40 00 00 09 02 1A 40 00 00 01 00 02 1B 40 00 00 02 00 03")},
        {"sell", [&](PacketBuffer& b) { BuildSellItems(b, 0x40000009, sell, 2); },
         hex("9F 00 15 40 00 00 09 00 02 40 00 00 03 00 01 40 00 00 04 01 00")},
        {"board post", [&](PacketBuffer& b) { BuildBulletinBoardPost(b, 5, 0x40000001, 0, "Hi", lines, 2); },
         hex("71 00 18 05 40 00 00 01 00 00 00 00 03 48 69 00 02 02 61 00 03 62 63 00")},
        {"page text", [&](PacketBuffer& b) { BuildBookPageText(b, 0x40000001, 2, lines, 2); },
         hex("66 00 12 40 00 00 01 00 01 00 02 00 02 61 00 62 63 00")},
    };
    for (const Case& c : cases) {
        // The storage is new for each case and far larger than any message here, so nothing is cut
        // and no bytes of an earlier case remain.
        PacketStorage<1024> b;
        c.build(b);
        ASSERT_FALSE(b.overflowed()) << c.name;
        EXPECT_EQ(nettest::hexOf(wireOf(b)), nettest::hexOf(c.expected)) << c.name;
        // The bytes above and the length table are separate statements of the same format. For a
        // fixed-length id they must agree, as such a message carries no length of its own.
        uint16_t table = packetLength(b.id());
        if (table != kVariablePacketLength) {
            EXPECT_EQ(b.length(), table) << c.name << ": the table's length";
        }
    }
}

TEST_F(Builders, LongRecordsHaveTheirTableLengths)
{
    NewCharacterChoices c;
    // Longer than the 30-byte name field, so the field is filled to its last byte and has no
    // terminator.
    c.name = "Aragorn of the very long name indeed";
    c.sex = 1;
    c.strength = 50;
    // Slot 2 is set and the others left alone, to pin the layout: each skill is followed by its
    // value from byte 74 on, so slot 2 falls on 74 + 2 x 2 = 78 and its value on 79.
    c.skill[2] = 44;
    c.skillValue[2] = 30;
    c.pantsHue = 0x0203;
    // The storage has exactly the table's length, so a builder that wrote one byte too many would
    // overflow it.
    PacketStorage<kCreateCharacterLength> create;
    BuildCreateCharacter(create, c);
    // An assertion that stops the test, because the checks below index into the copy by fixed
    // offsets.
    ASSERT_EQ(create.length(), 104u);
    Bytes m = bytesOf(create);
    EXPECT_EQ(Bytes(m.begin() + 1, m.begin() + 5), be32(keys.leadIn));
    EXPECT_EQ(Bytes(m.begin() + 5, m.begin() + 10), hex("FF FF FF FF 00"));
    EXPECT_EQ(Bytes(m.begin() + 10, m.begin() + 40), text("Aragorn of the very long name i", 30));
    EXPECT_EQ(Bytes(m.begin() + 40, m.begin() + 70), text("DEU", 30));
    EXPECT_EQ(m[70], 1);
    EXPECT_EQ(m[71], 50);
    EXPECT_EQ(m[78], 44);
    EXPECT_EQ(m[79], 30);
    EXPECT_EQ(Bytes(m.end() - 2, m.end()), hex("02 03"));

    HardwareProfile p;
    p.processorType = 6;
    p.processorClock = 0x0320;
    p.nProcessors = 2;
    std::snprintf(p.szModemDescrip, sizeof p.szModemDescrip, "none");
    p.timeZoneBias = -60;
    PacketStorage<kHardwareProfileLength> hw;
    BuildHardwareProfile(hw, p);
    ASSERT_EQ(hw.length(), 149u);
    Bytes h = bytesOf(hw);
    EXPECT_EQ(Bytes(h.begin(), h.begin() + 5), hex("A4 06 03 20 02"));
    EXPECT_EQ(Bytes(h.begin() + 101, h.begin() + 105), text("none", 4));
    // The bias is a signed 32-bit field, so -60 becomes FF FF FF C4 at bytes 137-140; eight zero
    // bytes complete the 149.
    EXPECT_EQ(Bytes(h.begin() + 137, h.end()), hex("FF FF FF C4 00 00 00 00 00 00 00 00"));

    uint8_t title[60] = {'T'}, author[30] = {'A', 'u'};
    PacketStorage<kBookHeaderLength> book;
    BuildBookHeader(book, 0x40000001, title, author);
    ASSERT_EQ(book.length(), 99u);
    EXPECT_EQ(bytesOf(book)[9], 'T');
    // The title starts at byte 9 and takes 60 bytes, which puts the author at 69; its 30 bytes end
    // the message at 99.
    EXPECT_EQ(bytesOf(book)[69], 'A');
}

TEST_F(Builders, TextsAreCutToTheirCaps)
{
    std::vector<uint16_t> longText(300, 'x');
    longText.push_back(0);
    PacketStorage<kUnicodeSpeechCap> speech;
    BuildUnicodeSpeech(speech, longText.data(), 0);
    EXPECT_EQ(speech.length(), kUnicodeSpeechCap);  // 242 units with the terminator
    PacketStorage<kUnicodeSpeechCap> emote;
    BuildUnicodeSpeech(emote, longText.data(), 2);
    Bytes e = bytesOf(emote);
    ASSERT_EQ(e.size(), kUnicodeSpeechCap);
    // The text has to be cut before the closing mark is added. Cutting the finished string instead
    // would lose the mark or the terminator.
    EXPECT_EQ(Bytes(e.end() - 4, e.end()), hex("00 2A 00 00")) << "both marks and the terminator fit";

    std::string subject(300, 's');
    std::vector<std::string> many(300, "line");
    std::vector<const char*> lines;
    // These pointers lead into the strings of the vector above, which must not change until the
    // post is built.
    for (const auto& l : many) lines.push_back(l.c_str());
    PacketStorage<kBulletinBoardPostCap> post;
    BuildBulletinBoardPost(post, 5, 1, 0, subject.c_str(), lines.data(), static_cast<int>(lines.size()));
    Bytes p = bytesOf(post);
    // The subject's length byte follows 12 bytes: id, length, kind and two 32-bit numbers. It
    // counts the zero, so one byte allows 254 characters.
    EXPECT_EQ(p[12], 255) << "254 characters and the zero";
    // One length byte and 255 bytes of subject put the line count at 12 + 256 = 268. It is a
    // single byte too, so 45 of the 300 lines are dropped.
    EXPECT_EQ(p[12 + 256], 255) << "at most 255 lines";
    // Each line takes 6 bytes: its length, four letters and the zero.
    EXPECT_EQ(p.size(), 12u + 256 + 1 + 255 * 6);

    PacketStorage<64> small;
    std::string longSpeech(100, 'y');
    BuildSpeech(small, longSpeech.c_str(), 100, 0);
    EXPECT_FALSE(small.overflowed());
    // Here the limit is an argument and not the message's cap: 8 bytes come before the text, so 55
    // characters and the zero fill the 64.
    EXPECT_EQ(small.length(), 64u);
    EXPECT_EQ(small.bytes()[63], 0) << "cut texts keep their terminator";
}

TEST_F(Builders, PageTextWithoutLinesIsNotBuilt)
{
    PacketStorage<64> b;
    EXPECT_FALSE(BuildBookPageText(b, 1, 1, nullptr, 0));
    // The refusal comes before the id is written, so the buffer stays empty and not half built.
    EXPECT_EQ(b.length(), 0u);
}

TEST_F(Builders, TargetAnswersEchoTheRequestAndSendThemselves)
{
    // The send functions take no connection and find the current one themselves; the pointer is
    // kept to count what they queue.
    CClientSock* sock = new CClientSock();
    replaceCurrentConnection(sock);
    // A last target other than 0x22 makes the first pick a new one, which is what brings up the
    // health bar.
    hooks.gumps.lastTarget = 0x11;
    SendTargetResponse(TargetPick{TargetPick::WorldObject, 0x22, 1, 2, 3, 0x190, true});
    EXPECT_EQ(hooks.gumps.bars, std::vector<uint32_t>{0x22}) << "a new mobile target gets the health bar";
    EXPECT_EQ(hooks.gumps.lastTarget, 0x22u);
    EXPECT_EQ(hooks.app.cancelCalls, 1);
    EXPECT_EQ(hooks.app.cursorFlag, 0);
    hooks.app.cursorFlag = 1;
    SendTargetResponse(TargetPick{TargetPick::Player, 0x01, 4, 5, 6, 0x191, true});
    EXPECT_EQ(hooks.gumps.lastTarget, 0x22u) << "the player never becomes the last target";
    // A static item has no serial, so it is remembered by its graphic.
    SendTargetResponse(TargetPick{TargetPick::StaticItem, 0, 7, 8, 9, 0x0EED, false});
    EXPECT_EQ(hooks.gumps.lastGraphic, 0x0EED);
    SendTargetCancel();
    EXPECT_EQ(hooks.gumps.nameRequestClears, 1);
    // A cancel is answered with a message of the same length as a pick: three picks and one cancel
    // make four.
    EXPECT_EQ(sock->pendingCount(), 4u * kTargetResponseLength);
}

TEST(Fields, ReadersStopAtTheEnd)
{
    Bytes m = hex("1C 00 0A 01 02 03 04 05 06 07");
    PacketView v{m.data(), static_cast<uint32_t>(m.size())};
    EXPECT_EQ(PacketManager::bodyOffset(v), 3);
    // Positions count from the start of the body, not of the message. After a byte and a short the
    // position is 3, and with the body at 3 the next bytes lie at m + 6.
    int pos = 0;
    uint8_t b;
    uint16_t s;
    uint32_t l;
    const uint8_t* p;
    EXPECT_TRUE(PacketManager::getByte(v, pos, b));
    EXPECT_EQ(b, 1);
    EXPECT_TRUE(PacketManager::getShort(v, pos, s));
    EXPECT_EQ(s, 0x0203);
    EXPECT_TRUE(PacketManager::getBytes(v, pos, p, 2));
    EXPECT_EQ(p, m.data() + 6) << "inside the message, no copy";
    EXPECT_FALSE(PacketManager::getLong(v, pos, l)) << "only two bytes are left";
    EXPECT_EQ(l, 0u);
    // Seven body bytes less five read leave two, too few for a long. As the position stays, the
    // short after it can still take both.
    EXPECT_EQ(pos, 5) << "a failed read does not move";
    EXPECT_TRUE(PacketManager::getShort(v, pos, s));
    EXPECT_EQ(s, 0x0607);
    EXPECT_FALSE(PacketManager::getByte(v, pos, b));
    int negative = -1;
    EXPECT_FALSE(PacketManager::getByte(v, negative, b));
    Bytes f = hex("29");
    // This id has a fixed length, so the body follows the id directly, with no length field to
    // skip.
    EXPECT_EQ(PacketManager::bodyOffset(PacketView{f.data(), 1}), 1);
}

TEST(Fields, SendPacketPutsTheLengthAndRefusesAnOverflow)
{
    nettest::installTestKeys();
    CClientSock sock;
    PacketStorage<16> empty;
    PacketManager::beginPacket(empty, 0xB1);
    // A variable-length id reserves bytes 1-2 for the length, so writing starts at 3; the fixed id
    // further down starts at 1.
    EXPECT_EQ(PacketManager::getCursor(empty), 3u);
    EXPECT_TRUE(sock.SendPacket(empty));
    // Sending fills the length into the caller's own buffer. An empty body still counts its three
    // header bytes.
    EXPECT_EQ(Bytes(empty.bytes(), empty.bytes() + 3), hex("B1 00 03"));
    EXPECT_TRUE(sock.SendPacket(empty)) << "the same buffer can be sent again";
    EXPECT_EQ(sock.pendingCount(), 6u);

    PacketStorage<8> small;
    PacketManager::beginPacket(small, 0x12);
    // Three header bytes and ten more need 13 of 8. The overflow is only recorded here; the
    // refusal comes when the message is sent.
    PacketManager::putBytes(small, "0123456789", 10);
    EXPECT_TRUE(small.overflowed());
    EXPECT_FALSE(sock.SendPacket(small));
    // A refused message must queue nothing, not even a part, so the count stays at the two 3-byte
    // sends.
    EXPECT_EQ(sock.pendingCount(), 6u);

    PacketStorage<8> fixed;
    PacketManager::beginPacket(fixed, 0x05);
    EXPECT_EQ(PacketManager::getCursor(fixed), 1u);
    PacketManager::setCursor(fixed, 5);
    EXPECT_EQ(fixed.length(), 5u);
    // One past the storage of 8 marks an overflow, just as writing too many bytes does.
    PacketManager::setCursor(fixed, 9);
    EXPECT_TRUE(fixed.overflowed());
}

}  // namespace
