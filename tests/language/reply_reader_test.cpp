// The reader that cuts the translation server's stream into replies, and the link's socket.
#include "base/unicode.h"
#include "language/translation_server.h"

#include "peers/transerv/transerv_wire.h"
#include "support/hang_guard.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <string>
#include <vector>

namespace {

using Reader = TranslationReplyReader;

std::vector<uint8_t> concat(const std::vector<std::vector<uint8_t>>& parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Feeds the stream in pieces of `step` bytes and takes every result after each piece.
std::vector<std::string> readAll(const std::vector<uint8_t>& stream, size_t step, Reader& reader)
{
    std::vector<std::string> out;
    for (size_t at = 0; at < stream.size(); at += step) {
        reader.append(stream.data() + at, std::min(step, stream.size() - at));
        Reader::Reply reply;
        for (Reader::Result r; (r = reader.next(reply)) != Reader::Result::NeedMore;)
            out.push_back(r == Reader::Result::Malformed ? std::string("malformed")
                                                          : std::to_string(reply.id) + ":" + unicodeToUtf8(reply.text.c_str()));
    }
    return out;
}

TEST(TranslationReplyReader, RepliesSplitOrJoinedInAnyPiecesComeOutWhole)
{
    std::vector<uint8_t> stream = concat({transerv::encodeReply(7, u"erste", 0x1122334455667788ull),
                                          transerv::encodeReply(-3, u""), transerv::encodeReply(9, u"dritte \u00e9")});
    for (size_t step : {size_t{1}, size_t{2}, size_t{3}, size_t{13}, stream.size()}) {
        Reader reader;
        EXPECT_EQ(readAll(stream, step, reader), (std::vector<std::string>{"7:erste", "-3:", "9:dritte \u00e9"}))
            << "pieces of " << step;
        EXPECT_EQ(reader.buffered(), 0u);
    }
}

TEST(TranslationReplyReader, PartialReplyWaitsForTheRest)
{
    std::vector<uint8_t> reply = transerv::encodeReply(5, u"halb");
    Reader reader;
    reader.append(reply.data(), reply.size() - 1);  // all but the last byte of the terminator
    Reader::Reply out;
    EXPECT_EQ(reader.next(out), Reader::Result::NeedMore);
    EXPECT_EQ(reader.buffered(), reply.size() - 1);
    reader.append(reply.data() + reply.size() - 1, 1);
    ASSERT_EQ(reader.next(out), Reader::Result::Reply);
    EXPECT_EQ(out.id, 5);
    EXPECT_EQ(unicodeToUtf8(out.text.c_str()), "halb");
}

TEST(TranslationReplyReader, ZeroBytesThatAreNotAZeroUnitDoNotEndTheText)
{
    // U+0041 U+4100: the bytes 41 00 00 41 hold "00 00" across two units.
    std::u16string text = {u'\u0041', u'\u4100', u'\u0100'};
    std::vector<uint8_t> reply = transerv::encodeReply(1, text, 0);  // the 8 filler bytes are zeros too
    Reader reader;
    reader.append(reply.data(), reply.size());
    Reader::Reply out;
    ASSERT_EQ(reader.next(out), Reader::Result::Reply);
    EXPECT_EQ(out.text, text);
}

TEST(TranslationReplyReader, RepliesLongerThanOneReceiveKeepTheStreamInStep)
{
    // Replies of well over 1024 bytes (a request may carry some 32 K characters), then short ones:
    // every reply keeps its own id and text, in whatever pieces the stream comes.
    std::u16string longText(3000, u'x'), longest((Reader::kMaxReply - Reader::kHeaderSize - 2) / 2, u'z');
    std::vector<uint8_t> longest_reply = transerv::encodeReply(4, longest);
    ASSERT_EQ(longest_reply.size(), Reader::kMaxReply);
    std::vector<uint8_t> stream = concat({transerv::encodeReply(1, longText), transerv::encodeReply(2, u"kurz"),
                                          longest_reply, transerv::encodeReply(5, u"ende")});
    for (size_t step : {size_t{1000}, size_t{1024}, size_t{4097}, stream.size()}) {
        Reader reader;
        EXPECT_EQ(readAll(stream, step, reader),
                  (std::vector<std::string>{"1:" + std::string(3000, 'x'), "2:kurz",
                                            "4:" + std::string(longest.size(), 'z'), "5:ende"}))
            << "pieces of " << step;
        EXPECT_EQ(reader.buffered(), 0u);
    }
}

TEST(TranslationReplyReader, ReplyLongerThanAnyRequestCanGiveIsDropped)
{
    // One unit more than the longest reply: its first kMaxReply bytes hold no terminator and are
    // dropped; the 2 bytes left (its terminator) wait as the start of whatever comes next.
    std::u16string tooLong((Reader::kMaxReply - Reader::kHeaderSize) / 2, u'y');
    std::vector<uint8_t> bad = transerv::encodeReply(3, tooLong);
    ASSERT_EQ(bad.size(), Reader::kMaxReply + 2);
    Reader reader;
    std::vector<std::string> got = readAll(bad, 1000, reader);
    EXPECT_EQ(got, (std::vector<std::string>{"malformed"}));
    EXPECT_EQ(reader.buffered(), 2u);
}

TEST(TranslationReplyReader, EndlessTextIsDroppedInBoundedPieces)
{
    std::vector<uint8_t> junk(Reader::kMaxReply * 3 + 500, 0x41);
    Reader reader;
    std::vector<std::string> got = readAll(junk, 7000, reader);
    EXPECT_EQ(got, std::vector<std::string>(3, "malformed"));
    EXPECT_LT(reader.buffered(), Reader::kMaxReply);
}

// Asks `done` until it holds, for at most 10 s.
bool waitFor(const std::function<bool()>& done)
{
    auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(10));
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(SimpleSocket, ConnectCompletesWithoutWaitingAndFailsOnRefusal)
{
    platform::TcpListener listener;
    ASSERT_TRUE(listener.listen(0));
    SimpleSocket socket(platform::kLoopbackAddress, listener.port());
    ASSERT_TRUE(socket.isOpen());
    bool keptWhilePending = true;
    ASSERT_TRUE(waitFor([&] {
        if (socket.Connect()) return true;
        keptWhilePending = keptWhilePending && socket.isOpen();
        return false;
    }));
    EXPECT_TRUE(keptWhilePending) << "a pending connect keeps the socket";
    EXPECT_TRUE(socket.Connect()) << "asking again once connected";
    auto server = listener.accept(testkit::hangGuardMs(5000u));
    ASSERT_TRUE(server);
    size_t sent = 0;
    ASSERT_TRUE(socket.Send("abc", 3, sent));
    EXPECT_EQ(sent, 3u);
    ASSERT_TRUE(server->sendAll("xyz", 3, 1000));
    size_t n = 0;
    ASSERT_TRUE(waitFor([&] { return (n = socket.Receive()) != 0; }));
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(socket.receiveArea()), n), "xyz");
    server.reset();
    EXPECT_TRUE(waitFor([&] { return socket.Receive() == 0 && socket.broken(); }))
        << "a closed peer marks the socket broken";

    // Nothing listens on this port any more: the connect fails (never "connected"), and the
    // socket is closed with the reason kept.
    uint16_t port = listener.port();
    listener.close();
    SimpleSocket refused(platform::kLoopbackAddress, port);
    bool gotTrue = false;
    ASSERT_TRUE(waitFor([&] {
        gotTrue = gotTrue || refused.Connect();
        return !refused.isOpen();
    }));
    EXPECT_FALSE(gotTrue);
    EXPECT_NE(refused.lastError(), 0);
    EXPECT_FALSE(refused.Connect()) << "asking again after the failure";
}

}  // namespace
