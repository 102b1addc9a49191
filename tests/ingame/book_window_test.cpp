// The book window end to end, the test shard playing the server's side step by step. A read-only
// book whose pages the server hands out one pair at a time: the window asks for page 1 at once and
// for pages 2 and 3 when its right corner is clicked, and shows what arrives. A writable book whose
// pages the client holds all at once: the player types a title and two lines of text, the text wraps
// at the page's width, and closing the book sends the new header and the written page, which the
// shard reads back line by line. Damaged page messages are skipped without touching the window. And
// the demo world's own book: the player in the hall double-clicks the chronicle on its table, the
// window shows the shard's first page inside the page's text area, and a turn asks for the next two.
#include "window_fixture.h"

#include "datagen/demo_books.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gump/text/input_control.h"
#include "ingame/book_gump.h"
#include "shard/book_messages.h"
#include "shard/world_session.h"

#include <gtest/gtest.h>

namespace {

using namespace windowtest;
namespace b = datagen::demobooks;

constexpr uint32_t kTale = 0x40000801, kBlank = 0x40000802;
// The demo book's page colour.
constexpr uint16_t kPageColour = datagen::rgb555(28, 26, 20);

class BookWindow : public ShardWindowTest {};

shard::Bytes bookItem(uint32_t serial, int dx)
{
    shard::WorldItem item;
    item.serial = serial;
    item.graphic = b::kBook;
    item.x = static_cast<uint16_t>(w::kStandX + dx);
    item.y = static_cast<uint16_t>(w::kStandY + 1);
    return shard::worldItem(item);
}

std::vector<shard::ReadBookPages> pagesSent(const std::vector<shard::Bytes>& messages)
{
    std::vector<shard::ReadBookPages> out;
    for (const shard::Bytes& m : messages) {
        shard::ReadBookPages r;
        EXPECT_TRUE(shard::readBookPages(m, r));
        out.push_back(r);
    }
    return out;
}

TEST_F(BookWindow, AReadOnlyBookAsksForEachPairAndAWritableOneSendsWhatWasWritten)
{
    const std::string longLine = "A line of words that runs on past the width of one page";
    // The tale opens when the player double-clicks it where it lies.
    std::string steps = sendLine(bookItem(kTale, 1)) + sendLine(bookItem(kBlank, 2)) + "expect 0x06\n" +
                        sendLine(shard::bookHeader(kTale, false, false, 3, "A Village Tale", "Maren")) +
                        "expect 0x66\n" + sendLine(shard::bookPages(kTale, {{1, {"Once, in the village,", "a lamp"}}})) +
                        "expect 0x66 timeout=60000\nexpect 0x66\n" +
                        sendLine(shard::bookPages(kTale, {{2, {"burned all night."}}, {3, {"The end."}}})) +
                        sendLine(shard::bookHeader(kBlank, true, true, 2, "", "")) +
                        sendLine(shard::bookPages(kBlank, {{1, {}}, {2, {}}})) +
                        "expect 0x93 timeout=60000\nexpect 0x66\nwait-close\n";
    start(steps);
    if (HasFatalFailure()) return;
    int bookX = 0, bookY = 0;
    ASSERT_TRUE(pointOn(CObjectManager::FindObject(kTale), bookX, bookY));

    // The tale's right corner turns to pages 2 and 3; the blank book then opens over it, where the
    // player types a title, then a line longer than the page and a second one, and closes it. Both
    // windows open at the screen's corner.
    const int corner = GumpArtWidth(CBookGump::kBookArt) - 8, cy = 4;
    const int titleX = 60, titleY = 66, pageX = CBookGump::kRightX + 20, pageY = CBookGump::kTextTop + 4;
    const int closeX = 200, closeY = 225;
    std::string script = doubleClickAt(500, bookX, bookY) + screenshotAt(1500, dir.file("tale.png")) +
                         clickAt(1700, corner, cy) + clickAt(2600, titleX, titleY) + "3100 text Notes\n" +
                         clickAt(3200, pageX, pageY) + "3800 text " + longLine + "\n" + "4200 key Enter\n" +
                         "4400 text second\n" + moveTo(4600, 630, 470) + screenshotAt(4900, dir.file("written.png")) +
                         rightClickAt(5000, closeX, closeY) + "5800 quit\n";
    // The turn's requests go out once the click's double-click time has passed.
    dues = {{1000, 0x93, 1}, {1000, 0x66, 1}, {2350, 0x66, 3}, {2350, 0x93, 2}};
    runScript(script);
    if (HasFatalFailure()) return;
    testkit::RgbImage first = frame("tale.png");
    frame("written.png");

    CBookGump* tale = CBookGump::OfBook(kTale);
    ASSERT_NE(tale, nullptr) << "the header opened the book's window";
    EXPECT_FALSE(tale->editable());
    EXPECT_EQ(tale->title(), "A Village Tale");
    EXPECT_EQ(tale->author(), "Maren");
    EXPECT_EQ(tale->x, 0);
    EXPECT_EQ(tale->y, 0);
    // Before the turn the cover and page 1 showed: page 1's two lines stand in the frame, in ink on
    // the page, and the page is bare below them.
    const int lh = tale->lineHeight();
    auto inked = [&](int line) {
        int n = 0;
        for (int y = CBookGump::kTextTop + line * lh; y < CBookGump::kTextTop + (line + 1) * lh; ++y)
            for (int x = CBookGump::kRightX; x < CBookGump::kRightX + CBookGump::kLineWidth; ++x)
                n += !pixelIs(first, x, y, kPageColour);
        return n;
    };
    EXPECT_GT(inked(0), 0);
    EXPECT_GT(inked(1), 0);
    EXPECT_EQ(inked(4), 0);

    // The tale shows what the server sent for the pair it turned to.
    EXPECT_EQ(tale->pair(), 2);
    ASSERT_NE(tale->leftPage(), nullptr);
    ASSERT_NE(tale->rightPage(), nullptr);
    EXPECT_EQ(tale->leftPage()->lines, std::vector<std::string>{"burned all night."});
    EXPECT_EQ(tale->rightPage()->lines, std::vector<std::string>{"The end."});
    EXPECT_EQ(CBookGump::OfBook(kBlank), nullptr) << "the right click closed the blank book";

    // What the client asked for and what it wrote, as the shard read it.
    std::vector<shard::ReadBookPages> pages = pagesSent(received({0x66}));
    ASSERT_EQ(pages.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pages[i].book, kTale);
        ASSERT_EQ(pages[i].pages.size(), 1u);
        EXPECT_EQ(pages[i].pages[0].number, i + 1);
        EXPECT_EQ(pages[i].pages[0].lineCount, 0xFFFF) << "a request";
    }
    const shard::ReadBookPages& written = pages[3];
    EXPECT_EQ(written.book, kBlank);
    ASSERT_EQ(written.pages.size(), 1u) << "only the page that changed";
    EXPECT_EQ(written.pages[0].number, 1);
    const std::vector<std::string>& lines = written.pages[0].lines;
    ASSERT_GE(lines.size(), 3u) << "the long line wrapped";
    std::string joined;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        int width = 0, height = 0, baseline = 0;
        FontManager::GetStringExtent(CBookGump::kFont, lines[i].c_str(), &width, &height, &baseline);
        EXPECT_LE(width, CBookGump::kLineWidth) << lines[i];
        joined += lines[i];
    }
    EXPECT_EQ(joined, longLine) << "every character kept, each space at the end of its line";
    EXPECT_EQ(lines.back(), "second");

    std::vector<shard::Bytes> headers = received({0x93});
    ASSERT_EQ(headers.size(), 1u);
    ASSERT_EQ(headers[0].size(), 99u);
    EXPECT_EQ(be32(headers[0], 1), kBlank);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&headers[0][9])), "Notes");
    EXPECT_EQ(headers[0][69], 0) << "no author";
    finish();
}

// A blank writable book: a press on the cover's word "TITLE" types into the title, even after the
// player wrote on a page; the Backspace that follows takes the title's last letter and leaves the
// page alone. A press on "by" types into the author. Closing sends what each got.
TEST_F(BookWindow, TheCoversWordsGiveTheKeyboardToTheirFieldsAndThePageKeepsItsText)
{
    std::string steps = sendLine(bookItem(kBlank, 2)) + sendLine(shard::bookHeader(kBlank, true, true, 2, "", "")) +
                        sendLine(shard::bookPages(kBlank, {{1, {}}, {2, {}}})) +
                        "expect 0x93 timeout=60000\nexpect 0x66\nwait-close\n";
    start(steps);
    if (HasFatalFailure()) return;
    const int pageX = CBookGump::kRightX + 20, pageY = CBookGump::kTextTop + 4;
    const int titleWordX = 90, titleWordY = 42, byWordX = 92, byWordY = 142;
    const int closeX = 200, closeY = 225;
    std::string script = clickAt(500, pageX, pageY) + "1000 text page\n" + clickAt(1200, titleWordX, titleWordY) +
                         "1800 text Notes\n" + "1900 key Backspace\n" + clickAt(2000, byWordX, byWordY) +
                         "2600 text Ann\n" + rightClickAt(3000, closeX, closeY) + "3800 quit\n";
    dues = {{100, 0x93, 1}, {100, 0x66, 1}};
    runScript(script);
    if (HasFatalFailure()) return;
    EXPECT_EQ(CBookGump::OfBook(kBlank), nullptr) << "the right click closed the book";

    std::vector<shard::Bytes> headers = received({0x93});
    ASSERT_EQ(headers.size(), 1u) << transcript();
    ASSERT_EQ(headers[0].size(), 99u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&headers[0][9])), "Note") << "the Backspace took the title's e";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&headers[0][69])), "Ann");
    std::vector<shard::ReadBookPages> pages = pagesSent(received({0x66}));
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].pages.size(), 1u);
    EXPECT_EQ(pages[0].pages[0].number, 1);
    EXPECT_EQ(pages[0].pages[0].lines, std::vector<std::string>{"page"}) << "the page kept its text";
    finish();
}

// A writable book's caret stands on the line it edits: what the focus adds to the page's picture
// (the caret "_", after a typed word on the first line and on the second after an Enter) lies
// within that line's rows, clear of the lines above and below.
TEST_F(BookWindow, TheCaretStandsOnTheLineItEdits)
{
    start("wait-close\n");
    if (HasFatalFailure()) return;
    auto* book = new CBookGump(0, 0, CBookGump::kBookArt, nullptr, "", "", 2, true, true);
    for (const char* text : {"Notes", "\r"}) {
        SCOPED_TRACE(text);
        CGumpManager::SetFocusGump(book);
        for (const char* c = text; *c; ++c) book->OnKeyPress(*c == '\r' ? 13 : static_cast<unsigned char>(*c));
        book->RedrawPages();
        GumpBitmap* p = book->framePicture(0);
        ASSERT_NE(p, nullptr);
        const std::vector<uint16_t> focused = picturePixels(p);
        CGumpManager::ReleaseFocus();
        book->RedrawPages();
        const int top = CBookGump::kTextTop + book->caretLine() * book->lineHeight();
        const RowChange caret = changeOutsideRows(focused, *p, top, book->lineHeight());
        EXPECT_GT(caret.changed, 0) << "the focus draws the caret";
        EXPECT_EQ(caret.outside, 0) << "caret pixels outside the rows " << top << "-" << top + book->lineHeight() - 1;
    }
    delete book;
    finish();
}

// Delete takes the letter after the caret (at a line's end, it joins the next line to it); at the
// end of the book's text, where there is nothing after the caret, it takes nothing, not the letter
// before it.
TEST_F(BookWindow, DeleteTakesTheLetterAfterTheCaretAndNothingAtTheTextsEnd)
{
    start("wait-close\n");
    if (HasFatalFailure()) return;
    constexpr uint32_t kDelete = kExtendedKeyCode + 0x2E, kLeft = kExtendedKeyCode + 0x25, kUp = kExtendedKeyCode + 0x26,
                       kEnd = kExtendedKeyCode + 0x23;
    struct Case {
        const char* what;
        const char* typed;  // '\r' is Enter
        std::vector<uint32_t> keys;
        std::vector<std::string> lines;
        int column;
    } cases[] = {
        {"at the end", "Notes", {kDelete}, {"Notes"}, 5},
        {"twice at the end", "Notes", {kDelete, kDelete}, {"Notes"}, 5},
        {"inside the word", "Notes", {kLeft, kLeft, kDelete}, {"Nots"}, 3},
        {"at the end of the second line", "ab\rcd", {kDelete}, {"ab", "cd"}, 2},
        {"at the end of the first line", "ab\rcd", {kUp, kEnd, kDelete}, {"abcd"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* book = new CBookGump(0, 0, CBookGump::kBookArt, nullptr, "", "", 2, true, true);
        for (const char* t = c.typed; *t; ++t) book->OnKeyPress(*t == '\r' ? 13 : static_cast<unsigned char>(*t));
        for (uint32_t key : c.keys) book->OnKeyPress(key);
        const CBookGump::Page* page = book->page(1);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->lines, c.lines);
        EXPECT_EQ(book->caretPage(), 1);
        EXPECT_EQ(book->caretColumn(), c.column);
        delete book;
    }
    finish();
}

// The chronicle as the demo world plays it: the player stands in the hall, under its roof (which
// the client leaves out there), beside the table; a double click on the chronicle opens it, its
// first page shows on the right inside the page's text area, and the right corner asks the shard
// for pages 2 and 3, which then show.
TEST_F(BookWindow, TheHallsChronicleOpensOnItsFirstPageAndATurnAsksTheShardForTheNext)
{
    shard::WorldState world;
    shard::addDemoBooks(world, f::kPlayerPack);
    const shard::DemoBook& chronicle = world.books.at(f::kChronicle);
    ASSERT_GE(chronicle.pages.size(), 3u);
    standX = w::kHallX;
    standY = w::kHallY - 1;
    start();
    if (HasFatalFailure()) return;
    // The hall came into view after the player was placed in it: the first frame finds the roof
    // over the player again and leaves it out, as this does.
    DrawManager::UpdateRoof();
    int bookX = 0, bookY = 0;
    ASSERT_TRUE(pointOn(CObjectManager::FindObject(f::kChronicle), bookX, bookY)) << "the chronicle is in sight";

    const int corner = GumpArtWidth(CBookGump::kBookArt) - 8, cy = 4;
    std::string script = doubleClickAt(500, bookX, bookY) + moveTo(1400, 630, 470) +
                         screenshotAt(1500, dir.file("chronicle.png")) + clickAt(1700, corner, cy) +
                         moveTo(2600, 630, 470) + screenshotAt(3000, dir.file("turned.png")) + "3200 quit\n";
    dues = {{1000, 0x93, 1}, {1000, 0x66, 1}, {2350, 0x66, 3}};
    runScript(script);
    if (HasFatalFailure()) return;

    CBookGump* book = CBookGump::OfBook(f::kChronicle);
    ASSERT_NE(book, nullptr) << "the shard's header opened the chronicle\n" << transcript();
    EXPECT_EQ(book->title(), chronicle.title);
    EXPECT_EQ(book->author(), chronicle.author);
    EXPECT_FALSE(book->editable());

    // Page 1 on the right: ink on each of its lines and none below them, and none to the right of
    // the text area on the page.
    const testkit::RgbImage first = frame("chronicle.png");
    const int lh = book->lineHeight();
    const int lines = static_cast<int>(chronicle.pages[0].size());
    auto ink = [&](const testkit::RgbImage& image, int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += !pixelIs(image, x, y, kPageColour);
        return n;
    };
    const int right = CBookGump::kRightX, top = CBookGump::kTextTop;
    for (int line = 0; line < lines; ++line)
        EXPECT_GT(ink(first, right, right + CBookGump::kLineWidth, top + line * lh, top + (line + 1) * lh), 0)
            << "line " << line << " of page 1";
    EXPECT_EQ(ink(first, right, right + CBookGump::kLineWidth, top + lines * lh, top + (lines + 3) * lh), 0);
    EXPECT_EQ(ink(first, right + CBookGump::kLineWidth + 1, right + CBookGump::kLineWidth + 12, top, top + lines * lh), 0)
        << "text past the page's text area";

    // The turn: pages 2 and 3 as the shard holds them, and ink on the left page now.
    EXPECT_EQ(book->pair(), 2);
    ASSERT_NE(book->leftPage(), nullptr);
    ASSERT_NE(book->rightPage(), nullptr);
    EXPECT_EQ(book->leftPage()->lines, chronicle.pages[1]);
    EXPECT_EQ(book->rightPage()->lines, chronicle.pages[2]);
    const testkit::RgbImage turned = frame("turned.png");
    EXPECT_GT(ink(turned, CBookGump::kLeftX, CBookGump::kLeftX + CBookGump::kLineWidth, top, top + lh), 0);

    // What the client asked for, as the shard read it: page 1 at the opening, then pages 2 and 3.
    std::vector<shard::ReadBookPages> asked = pagesSent(received({0x66}));
    ASSERT_EQ(asked.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(asked[i].book, f::kChronicle);
        ASSERT_EQ(asked[i].pages.size(), 1u);
        EXPECT_EQ(asked[i].pages[0].number, i + 1);
        EXPECT_EQ(asked[i].pages[0].lineCount, 0xFFFF) << "a request, not a page written";
    }
    finish();
}

}  // namespace
