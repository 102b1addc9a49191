// Following links: the addresses an external link may hand to the browser, the opening itself,
// and the process-wide history of visited targets.
#include "html/external_link.h"
#include "html/visited_history.h"

#include "html_fixture.h"
#include "gump/core/gump_manager.h"
#include "platform/process.h"

namespace {

using htmltest::answerBrowserQuestion;
using htmltest::u16;

// Runs a table of targets through HTMLExternalLinkUrl and checks both results, the verdict and the
// address written. The scheme matches in either case, and an accepted HTTPS keeps its capitals in
// the output.
TEST(HtmlExternalLink, OnlyPlainWebAddressesAreOpened)
{
    struct Case {
        std::u16string target;
        bool accepted;
        const char* url;
    };
    const Case cases[] = {
        {u"http://www.orvane.example/guide.htm", true, "http://www.orvane.example/guide.htm"},
        {u"HTTPS://www.orvane.example/a?b=c&d=e#f", true, "HTTPS://www.orvane.example/a?b=c&d=e#f"},
        // Characters beyond ASCII as their UTF-8 bytes, percent-encoded, never narrowed.
        {u"http://orvane.example/caf\u00E9", true, "http://orvane.example/caf%C3%A9"},
        {u"http://orvane.example/\u20AC", true, "http://orvane.example/%E2%82%AC"},
        {u"http://orvane.example/\U0001F600", true, "http://orvane.example/%F0%9F%98%80"},
        {u"http://orvane.example/\u0100x", true, "http://orvane.example/%C4%80x"},
        // Refused: other schemes, spaces, quotes, control characters, lone surrogates.
        {u"file:///etc/passwd", false, ""},
        {u"javascript:alert(1)", false, ""},
        {u"mailto:someone@orvane.example", false, ""},
        {u"www.orvane.example", false, ""},
        {u"/help/counsellor", false, ""},
        {u"http://orvane.example/a b", false, ""},
        {u"http://orvane.example/\"onclick", false, ""},
        {u"http://orvane.example/'x", false, ""},
        {u"http://orvane.example/`x`", false, ""},
        {u"http://orvane.example/\nSet-Cookie", false, ""},
        {u"http://orvane.example/\x7F", false, ""},
        {u"http://orvane.example/\u0085", false, ""},
        {std::u16string(u"http://orvane.example/") + char16_t(0xD800) + u"x", false, ""},
        {std::u16string(u"http://orvane.example/") + char16_t(0xDC00), false, ""},
        {u"", false, ""},
    };
    for (const Case& c : cases) {
        // Seeded so that a call which leaves the string alone fails its row, whether the target is
        // accepted or refused.
        std::string url = "left over";
        EXPECT_EQ(HTMLExternalLinkUrl(c.target.c_str(), &url), c.accepted) << unicodeToUtf8(c.target.c_str());
        EXPECT_EQ(url, c.url) << unicodeToUtf8(c.target.c_str());
    }
    EXPECT_FALSE(HTMLExternalLinkUrl(nullptr, nullptr));
}

// Following an external link asks the player first; only yes hands the address to the browser, and
// a second link while the question is open is dropped.
TEST(HtmlExternalLink, OpeningAsksThenHandsTheAddressToTheBrowserAlone)
{
    // The list may already hold addresses from earlier tests, so the checks below count from here
    // instead of from zero.
    const size_t before = platform::openedUrls().size();
    // True means only that the question was put up; the count checked below must still be
    // unchanged.
    EXPECT_TRUE(HTMLOpenExternalLink(u"http://orvane.example/na\u00EFve"));
    EXPECT_FALSE(HTMLOpenExternalLink(u"http://orvane.example/second")) << "one question at a time";
    EXPECT_FALSE(HTMLOpenExternalLink(u"file:///etc/passwd"));
    EXPECT_FALSE(HTMLOpenExternalLink(u"http://x.example/ ; rm -rf ~"));
    EXPECT_EQ(platform::openedUrls().size(), before) << "the browser opened without asking";
    ASSERT_NE(CBrowserQuestionGump::current(), nullptr);
    // The question holds the encoded address, the same string the browser gets after yes: U+00EF
    // has become %C3%AF.
    EXPECT_EQ(CBrowserQuestionGump::current()->url, "http://orvane.example/na%C3%AFve");
    ASSERT_TRUE(answerBrowserQuestion(true));
    EXPECT_EQ(CBrowserQuestionGump::current(), nullptr);
    std::vector<std::string> opened = platform::openedUrls();
    // Stops here if nothing was opened, since back() on an empty list is undefined.
    ASSERT_EQ(opened.size(), before + 1);
    EXPECT_EQ(opened.back(), "http://orvane.example/na%C3%AFve");
    // No opens nothing.
    EXPECT_TRUE(HTMLOpenExternalLink(u"http://orvane.example/third"));
    ASSERT_TRUE(answerBrowserQuestion(false));
    EXPECT_EQ(platform::openedUrls().size(), before + 1);
}

// The count is the running total of additions, not the number of entries held; an index finds its
// slot modulo 500, so 519 and 19 meet.
TEST(HtmlHistory, TheRingKeepsTheLastFiveHundredTargets)
{
    HTMLHistoryClear();
    EXPECT_EQ(HTMLHistoryCount(), 0);
    EXPECT_EQ(HTMLHistoryPosition(), -1);
    HTMLHistoryAdd(u"/start");
    EXPECT_EQ(HTMLHistoryCount(), 1);
    EXPECT_EQ(HTMLHistoryPosition(), -1);  // the entry before the newest
    HTMLHistoryAdd(u"/second");
    EXPECT_EQ(HTMLHistoryPosition(), 0);
    EXPECT_EQ(HTMLHistoryEntry(1), u"/second");
    EXPECT_TRUE(HTMLHistoryContains(u"/START"));  // A-Z without regard to case
    EXPECT_FALSE(HTMLHistoryContains(u"/star"));

    // Starting at 2 makes each page's number equal its index. Indices 500 to 519 reuse slots 0 to
    // 19, so /start, /second and pages 2 to 19 are gone and /page20 is the oldest left.
    for (int i = 2; i < 520; ++i) HTMLHistoryAdd(u16("/page" + std::to_string(i)).c_str());
    EXPECT_EQ(HTMLHistoryCount(), 520);
    EXPECT_EQ(HTMLHistoryPosition(), 518);
    EXPECT_EQ(HTMLHistoryEntry(519), u"/page519");
    EXPECT_EQ(HTMLHistoryEntry(19), u"/page519");  // the same slot
    EXPECT_EQ(HTMLHistoryEntry(20), u"/page20");
    EXPECT_FALSE(HTMLHistoryContains(u"/start")) << "replaced when the ring turned";
    EXPECT_FALSE(HTMLHistoryContains(u"/page19"));
    EXPECT_TRUE(HTMLHistoryContains(u"/page20"));
    HTMLHistorySetPosition(3);
    EXPECT_EQ(HTMLHistoryPosition(), 3);

    HTMLHistoryClear();
    EXPECT_EQ(HTMLHistoryCount(), 0);
    EXPECT_EQ(HTMLHistoryPosition(), -1);
    EXPECT_FALSE(HTMLHistoryContains(u"/page20"));
    EXPECT_EQ(HTMLHistoryEntry(20), u"");
}

}  // namespace
