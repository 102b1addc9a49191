// The message and address stores: "/s" lists, "/b" address books and "/r" bodies as tables, with
// the commands the store queues on the link.
#include "base/unicode.h"
#include "messenger/gms_sock.h"
#include "messenger/messenger_state.h"
#include "messenger/messenger_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fixture for the message and address stores, which are shared through static functions. Each test
// starts with both empty and with a fresh link, so queued() shows just the commands that the test
// itself caused.
struct StoreTest : testing::Test {
    void SetUp() override
    {
        Messenger::ClearMessages();
        Messenger::ClearAddresses();
        CreateMessengerLink();  // no socket: the commands queue in its send area
    }
    void TearDown() override
    {
        // The link goes too, with its send area; otherwise lines queued by one test would show up
        // in the next test's queued().
        DeleteMessengerLink();
        Messenger::ClearMessages();
        Messenger::ClearAddresses();
    }
    // The lines queued on the link so far.
    static std::vector<std::u16string> queued()
    {
        std::vector<std::u16string> out;
        const std::vector<uint8_t>& b = messengerLink()->pending();
        std::u16string line;
        // Each unit is two bytes, low byte first, and a zero unit ends a line: 2F 00 62 00 00 00
        // gives "/b". The bytes are read but not removed, so a second call returns the earlier
        // lines again. A tail with no zero unit is left out.
        for (size_t i = 0; i + 1 < b.size(); i += 2) {
            char16_t c = static_cast<char16_t>(b[i] | b[i + 1] << 8);
            if (c == 0) {
                out.push_back(line);
                line.clear();
            } else {
                line.push_back(c);
            }
        }
        return out;
    }
    // Builds one record of a "/s" list. The recipient's name is put in quotes after the fixed
    // address t@x, while `from` goes in as it stands and must bring its own address and quotes.
    // `read` has to be a single digit, as it is added to the character '0'.
    static std::u16string header(int id, const std::u16string& to, const std::u16string& from,
                                 const std::u16string& date, const std::u16string& subject, int read)
    {
        std::string number = std::to_string(id);
        return std::u16string(number.begin(), number.end()) + u"\r\nTo: <t@x> \"" + to + u"\"\r\nFrom: " + from +
               u"\r\nDate: " + date + u"\r\nSubject: " + subject + u"\r\nRead: " +
               std::u16string(1, static_cast<char16_t>(u'0' + read)) + u"\r\n";
    }
    // The ids in store order, so one comparison shows both the sorting and which records were
    // kept.
    static std::vector<int32_t> ids()
    {
        std::vector<int32_t> out;
        for (int i = 0; i < Messenger::messageCount(); ++i) out.push_back(Messenger::message(i)->id);
        return out;
    }
};

constexpr const char16_t* kFrom = u"<5@x> \"Irsa\"";

}  // namespace

TEST_F(StoreTest, ListsAreOrderedByRecipientThenTime)
{
    // Al comes before Bo, so 2 leads. Among Bo's three, 3 is a day earlier; 1 and 4 tie on name
    // and time and keep the order of the list.
    std::u16string list = header(1, u"Bo", kFrom, u"Thu, Dec 30 10:15:00 1999 UT", u"b late", 1) +
                          header(2, u"Al", kFrom, u"Thu, Dec 30 10:15:00 1999 UT", u"a", 1) +
                          header(3, u"Bo", kFrom, u"Wed, Dec 29 10:15:00 1999 UT", u"b early", 0) +
                          header(4, u"Bo", kFrom, u"Thu, Dec 30 10:15:00 1999 UT", u"b equal", 1);
    Messenger::ParseMessageList(list);
    EXPECT_EQ(ids(), (std::vector<int32_t>{2, 3, 1, 4}));  // an equal name and time goes after the others
    // Sorting has moved message 1 to index 2, so it is looked up by id.
    const MessengerMessage* m = Messenger::message(Messenger::findMessage(1));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->toName, u"Bo");
    EXPECT_EQ(m->toAddress, u"t@x");
    EXPECT_EQ(m->fromName, u"Irsa");
    EXPECT_EQ(m->fromAddress, u"5@x");
    EXPECT_EQ(m->subject, u"b late");
    EXPECT_EQ(m->date, u"12/30/99");
    EXPECT_EQ(m->read, 1);
    EXPECT_FALSE(m->loaded);
    EXPECT_EQ(Messenger::CountUnread(), 1);
}

TEST_F(StoreTest, DatesTable)
{
    struct Case {
        const char16_t* header;
        const char16_t* shortDate;
    };
    const Case cases[] = {
        {u"Thu, Dec 30 10:15:00 1999 UT", u"12/30/99"},
        {u"Wed, Jan 05 08:00:00 2005 UT", u"1/5/05"},
        {u"Sat, Jan 01 00:00:00 2000 UT", u"1/1/00"},
        {u"Mon, Jun 15 12:00:00 2137 UT", u"6/15/37"},  // far past 2^31 seconds in the store's count
    };
    int64_t previous = 0;
    for (const Case& c : cases) {
        std::u16string shortDate;
        int64_t time = 0;
        ASSERT_TRUE(Messenger::ShortDate(c.header, shortDate, time)) << unicodeToUtf8(c.header);
        EXPECT_EQ(shortDate, c.shortDate);
        EXPECT_GT(time, 0);
        // The rows are not in time order (2005 comes before 2000), so just the 2137 row is
        // compared with the one before it. Keep it after an earlier date.
        if (std::u16string(c.header).find(u"2137") != std::u16string::npos) {
            EXPECT_GT(time, previous);
        }
        previous = time;
    }
    std::u16string shortDate;
    int64_t time = 0;
    EXPECT_FALSE(Messenger::ShortDate(u"not a date", shortDate, time));
}

TEST_F(StoreTest, NewAddressNoticeIsDeletedAndAsksForTheBook)
{
    // Message 7 has the notice's sender and subject, here in mixed case; message 8 is ordinary
    // mail and must survive.
    std::u16string list = header(7, u"", u"\"0\"<0@0>(0)", u"Thu, Dec 30 10:15:00 1999 UT", u"new_ADDRESS", 0) +
                          header(8, u"", kFrom, u"Thu, Dec 30 10:15:00 1999 UT", u"hello", 0);
    Messenger::ParseMessageList(list);
    EXPECT_EQ(ids(), (std::vector<int32_t>{8}));
    EXPECT_EQ(queued(), (std::vector<std::u16string>{u"/o 7\r\n", u"/b \r\n"}));
    // A notice with another subject is an ordinary (stored) message.
    Messenger::ClearMessages();
    Messenger::ParseMessageList(header(9, u"", u"\"0\"<0@0>(0)", u"Thu, Dec 30 10:15:00 1999 UT", u"Server news", 0));
    EXPECT_EQ(ids(), (std::vector<int32_t>{9}));
    EXPECT_TRUE(Messenger::message(0)->notice);
}

TEST_F(StoreTest, AFullStoreCutsTheRestOfTheList)
{
    std::u16string list;
    // All records share one name and time, so they stay in list order and id i lands at index i -
    // 1. The count of 2100 must stay above kMaxRecords for the list to be cut.
    for (int i = 1; i <= 2100; ++i) list += header(i, u"Al", kFrom, u"Thu, Dec 30 10:15:00 1999 UT", u"s", 1);
    Messenger::ParseMessageList(list);
    ASSERT_EQ(Messenger::messageCount(), Messenger::kMaxRecords);
    EXPECT_EQ(Messenger::message(Messenger::kMaxRecords - 1)->id, Messenger::kMaxRecords);
}

TEST_F(StoreTest, BodiesTable)
{
    // Al sorts before Bo, so message 3 is at index 0 and message 4 at index 1, the indexes the
    // table expects.
    Messenger::ParseMessageList(header(3, u"Al", kFrom, u"Thu, Dec 30 10:15:00 1999 UT", u"s", 0) +
                                header(4, u"Bo", kFrom, u"Thu, Dec 30 10:15:00 1999 UT", u"s", 0));
    struct Case {
        std::u16string text;
        int index;
        std::u16string body;
    };
    const Case cases[] = {
        {u"3\r\nSubject: s\r\n\r\nHello<BR>there\r\n.\r\n", 0, u"Hello<BR>there"},
        {u"3\r\nSubject: s\r\n\r\nno end mark", 0, u"no end mark"},
        {u"3\r\nSubject: s", 0, u""},    // no empty line: no body
        {u"3", 0, u""},                  // no line end at all: stored empty
        {u"4\r\nSubject: s\r\n\r\n\r\n.\r\n", 1, u""},
        {u"99\r\n\r\nlost", -1, u""},    // not stored: dropped
    };
    // The cases share one store and run in order: message 3 holds "no end mark" when the third
    // case expects it empty, so a new body has to replace the old one.
    for (const Case& c : cases) {
        EXPECT_EQ(Messenger::StoreBody(c.text), c.index) << unicodeToUtf8(c.text.c_str());
        if (c.index >= 0) {
            EXPECT_TRUE(Messenger::message(c.index)->loaded);
            EXPECT_EQ(Messenger::message(c.index)->body, c.body);
        }
    }
    EXPECT_TRUE(queued().empty());
    // DEAD in place of a body stores nothing and makes the store ask for a new message list.
    EXPECT_EQ(Messenger::StoreBody(u"3\r\nDEAD\r\n"), -1);
    EXPECT_EQ(queued(), (std::vector<std::u16string>{u"/s \r\n"}));
}

TEST_F(StoreTest, AddressBooksTable)
{
    std::u16string book = u"<3@x> \"Cara\" (5)\r\n"          // the digit 5: an ordinary comment
                          u"<1@x> \"Bea\" (\u0002card)\r\n"   // the unit 2: flagged, listed first
                          u"<2@x> \"Ann\" ()\r\n"
                          u"<4@x> \"Ann\" (a)\r\n"
                          u"\r\n"
                          u".\r\n"
                          u"<9@x> \"after the end\" ()\r\n";
    Messenger::ParseAddresses(book);
    ASSERT_EQ(Messenger::addressCount(), 4);
    // Bea leads through her flag, although Ann sorts before her by name. The rest go by name, and
    // the two Anns keep the order of the book.
    const char16_t* order[] = {u"1@x", u"2@x", u"4@x", u"3@x"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Messenger::address(i)->address, order[i]);
    EXPECT_EQ(Messenger::address(0)->flag, 1);
    EXPECT_EQ(Messenger::address(3)->flag, 0);
    EXPECT_EQ(Messenger::address(3)->comment, u"5");
    EXPECT_EQ(Messenger::address(3)->name, u"Cara");
    // With four entries the last valid index is 3. The -1 below is what findMessage returns for an
    // id that is not stored.
    Messenger::RemoveAddress(7);  // out of range: nothing
    Messenger::RemoveMessage(-1);
    EXPECT_EQ(Messenger::addressCount(), 4);
}
