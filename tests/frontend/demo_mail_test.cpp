// The mail in the demo world as scripts/play starts it, the whole client against the serving shard on
// loopback: the install carries the stand-in messenger program as "vqn"; after the demo log-in the
// client finds it there, starts it with the password and a token on its standard input, trusts it
// once it proves itself with the token, and fills the stores from its lists. F11 opens the messages
// window; a click on a sender's row unfolds that sender's mails and a double click on the first
// opens it in the reader. The welcome mail's link brings the stand-in's game master into a staff
// chat: its prompt's accept button opens the window, a typed line comes back in the pane, and "bye"
// makes the game master end the session.
#include "front_client_fixture.h"

#include "audio/sound.h"
#include "base/unicode.h"
#include "config/config.h"
#include "gfx/unicode_font.h"
#include "gump/controls/button_gump.h"
#include "html/html_box.h"
#include "messenger/gm_chat.h"
#include "messenger/gms_sock.h"
#include "messenger/messenger_state.h"
#include "messenger/messenger_store.h"
#include "messenger/messenger_views.h"
#include "messenger/messenger_windows.h"
#include "platform/display.h"
#include "platform/tcp_socket.h"

#include "support/files.h"
#include "support/png_reader.h"
#include "support/temp_dir.h"
#include "zq_test_paths.h"

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <functional>

namespace {

class DemoMail : public fronttest::WaitingFrontClient {
public:
    testkit::TempDir install{"zqdemomail"};

    void SetUp() override
    {
        WaitingFrontClient::SetUp();
        if (HasFatalFailure()) return;
        fronttest::useDemoInstallWithMessenger(install, dataDir);
        if (HasFatalFailure()) return;
        ::setenv("ZQ_FAKE_MESSENGER_RECORD", install.file("record.txt").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("ZQ_FAKE_MESSENGER_RECORD");
        messengerSettings() = MessengerSettings{};
        WaitingFrontClient::TearDown();
    }
    // A condition of the messenger: while the pass waits for it, the link is polled as the main loop
    // polls it after the game connection.
    static std::function<bool()> messenger(std::function<bool()> done)
    {
        return [done] {
            if (CGMSSock* link = messengerLink()) link->Poll();
            return done();
        };
    }
    // Script lines that log in (the tip closed), wait for the program's three mails and open the
    // mail (F11): by 6800 the messages window is open.
    std::string toTheMessagesWindow()
    {
        std::string script = logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword) + "4000 click 616 456\n";
        waits.push_back({5300, tipSeen()});
        script += "5400 rclick 400 300\n";  // closes the tip the world entry asked for
        waits.push_back({5000, messenger([] { return MessengerConnected() && Messenger::messageCount() == 3; })});
        script += "6200 key F11\n";
        waits.push_back({6800, [] { return MessageListGump::current() != nullptr; }});
        return script;
    }
    // Script lines that log in, open the mail (F11) and Irsa's welcome mail, and press its link
    // "Ask a game master": by 9800 the game master's request waits in its prompt.
    std::string toTheStaffChatPrompt()
    {
        std::string script = toTheMessagesWindow();
        // The list at its default place (brought up to y 80); the reader opens at the screen's corner.
        script += "7000 click 290 162\n";
        script += "7800 click 300 180\n7900 click 300 180\n";
        waits.push_back({8400, messenger([] { return ReadMessageGump::current() != nullptr; })});
        script += "9000 click 135 214\n";  // the link in the reader at the screen's corner
        waits.push_back({9200, messenger([] { return StaffChatSession() == 1; })});
        return script;
    }
};

TEST_F(DemoMail, F11ShowsTheProgramsMailAndAMailOpensInTheReader)
{
    std::string script = logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword) + "4000 click 616 456\n";
    waits.push_back({5300, tipSeen()});
    script += "5400 rclick 400 300\n";  // closes the tip the world entry asked for
    waits.push_back({5000, messenger([] { return MessengerConnected() && Messenger::messageCount() == 3; })});
    script += "6200 key F11\n";
    // The window as it opens, with its sound (the demo's sound 81).
    bool heard = false;
    waits.push_back({6800, [&heard] {
        if (!MessageListGump::current()) return false;
        if (SoundManager* s = soundManager())
            for (int v = 0; v < SoundManager::kVoiceCount; ++v) heard = heard || (s->voice(v) && s->voice(v)->soundId() == 81);
        return true;
    }});
    // The window's default place (400 x 400 at 120, 90, brought up to y 80 so that its bottom is on
    // the 480-row screen): Guildmaster Irsa's row first, under the column heads.
    script += "7000 click 290 162\n";
    script += "7800 click 300 180\n7900 click 300 180\n";
    waits.push_back({8400, messenger([] { return ReadMessageGump::current() != nullptr; })});
    script += "9000 quit\n";
    startClient(serving->loginPort());
    loopStart = clock.ticks();
    runScript(script);
    EXPECT_FALSE(networkStalled) << "stalled waiting from " << waitingOn << " ms";
    ASSERT_TRUE(theApp().inGame);
    const bool listOpen = MessageListGump::current() != nullptr;
    const int listBottom = listOpen ? MessageListGump::current()->y + MessageListGump::current()->height : -1;
    ReadMessageGump* reader = ReadMessageGump::current();
    const int32_t read = reader ? reader->messageId : -1;
    // What the reader shows: the body's first run.
    const std::string readBody = reader && reader->bodyBox ? unicodeToUtf8(reader->bodyBox->text().c_str()) : "";
    stopClient();

    EXPECT_TRUE(listOpen);
    EXPECT_TRUE(heard) << "sound 81 as the messages window opened";
    EXPECT_EQ(listBottom, 480) << "the list's bottom frame on the screen, not below it";
    EXPECT_EQ(read, 1) << "Guildmaster Irsa's first mail in the reader";
    EXPECT_NE(readBody.find("Welcome, traveller!"), std::string::npos) << readBody;
    // The program was found in the install, given the password on its standard input (not among its
    // arguments), and was asked for the lists and then for the mail's body.
    const std::string record = testkit::readTextFile(install.file("record.txt"));
    EXPECT_NE(record.find("stdin: password given"), std::string::npos) << record;
    EXPECT_EQ(record.find(datagen::kDemoAccountPassword), std::string::npos) << record;
    for (const char* line : {"recv: /b", "recv: /s", "recv: /r 1"})
        EXPECT_NE(record.find(line), std::string::npos) << line << "\n" << record;
}

// The relative luminance of an 8-bit RGB pixel (sRGB channels made linear).
double luminance(const uint8_t* p)
{
    auto linear = [](uint8_t v) {
        double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[2]);
}

// The messages window's buttons that need a selected message are disabled before one is chosen:
// they show greyed (the disabled hue, 960) with their words still readable on them. The words'
// luminance contrast with the button's ground is measured in the presented frame.
TEST_F(DemoMail, TheDisabledButtonsWordsReadOnThem)
{
    testkit::TempDir shots{"zqdemomailshots"};
    const std::string png = shots.file("list.png");
    std::string script = toTheMessagesWindow();
    script += "7000 move 630 300\n7400 screenshot " + png + "\n7600 quit\n";
    startClient(serving->loginPort());
    loopStart = clock.ticks();
    runScript(script);
    ASSERT_FALSE(networkStalled) << "stalled waiting from " << waitingOn << " ms";
    MessageListGump* list = MessageListGump::current();
    ASSERT_NE(list, nullptr);
    struct Area {
        int left, top, right, bottom;
    };
    std::vector<Area> disabled;
    for (int type = 0; type < HTMLGump::kButtonTypes; ++type)
        if (CButtonGump* b = list->button(type); b && b->disabled && b->visible) {
            int x = 0, y = 0;
            b->GumpToScreenCoords(x, y);
            disabled.push_back({x, y, x + b->width, y + b->height});
        }
    stopClient();
    ASSERT_FALSE(disabled.empty()) << "buttons wait for a selected message";
    testkit::RgbImage image;
    std::string error;
    ASSERT_TRUE(testkit::readPng(png, image, &error)) << error;
    for (const Area& a : disabled) {
        SCOPED_TRACE("the button at " + std::to_string(a.left) + "," + std::to_string(a.top));
        // The ground is the button's most common colour; the word is every pixel lighter than it.
        std::map<uint32_t, int> counts;
        for (int y = a.top; y < a.bottom; ++y)
            for (int x = a.left; x < a.right; ++x) {
                const uint8_t* p = image.at(x, y);
                ++counts[(p[0] << 16) | (p[1] << 8) | p[2]];
            }
        uint32_t ground = 0;
        int most = 0;
        for (const auto& [colour, n] : counts)
            if (n > most) most = n, ground = colour;
        const uint8_t g[3] = {static_cast<uint8_t>(ground >> 16), static_cast<uint8_t>(ground >> 8), static_cast<uint8_t>(ground)};
        const double groundL = luminance(g);
        double sum = 0;
        int word = 0;
        for (int y = a.top + 2; y < a.bottom - 2; ++y)
            for (int x = a.left + 2; x < a.right - 2; ++x)
                if (double l = luminance(image.at(x, y)); l > groundL) sum += l, ++word;
        ASSERT_GT(word, 20) << "the button's word is drawn";
        EXPECT_GE((sum / word + 0.05) / (groundL + 0.05), 2.5) << "the word's contrast with its ground";
    }
}

// The mail windows in the presented frames: the open group's header row is drawn as it was while
// the group was closed (only the selected message row is inverted); the address book opens a
// quarter of the list's width and height in from the screen's corner, and the reader at the corner.
TEST_F(DemoMail, TheOpenGroupsHeaderIsPlainAndTheWindowsOpenAtTheirPlaces)
{
    testkit::TempDir shots{"zqdemomailplaces"};
    std::string script = toTheMessagesWindow();
    // Irsa's row closed, then open (the mouse moved off the list for each frame).
    script += "7000 move 630 300\n7200 screenshot " + shots.file("closed.png") + "\n";
    script += "7400 click 290 162\n7600 move 630 300\n7800 screenshot " + shots.file("open.png") + "\n";
    // Where the header row is while the group is open.
    int rowX = -1, rowY = -1, rowW = 0, rowH = 0;
    waits.push_back({7700, [&] {
        MessageListGump* list = MessageListGump::current();
        if (!list || list->view->rows.size() < 2) return false;
        CGump* row = list->view->rows[0];
        rowX = rowY = 0;
        row->GumpToScreenCoords(rowX, rowY);
        rowW = row->width;
        rowH = row->height;
        return true;
    }});
    // The addresses button (placement 5 of the list at 120, 80, 400 x 400).
    script += "8000 click 447 446\n8200 move 630 300\n8400 screenshot " + shots.file("book.png") + "\n";
    waits.push_back({8100, [] { return AddressBookGump::current() != nullptr; }});
    script += "8600 quit\n";
    startClient(serving->loginPort());
    loopStart = clock.ticks();
    runScript(script);
    ASSERT_FALSE(networkStalled) << "stalled waiting from " << waitingOn << " ms";
    MessageListGump* list = MessageListGump::current();
    AddressBookGump* book = AddressBookGump::current();
    ASSERT_NE(list, nullptr);
    if (CButtonGump* b = list->button(MessageListGump::kAddresses)) {
        int bx = b->width / 2, by = b->height / 2;
        b->GumpToScreenCoords(bx, by);
        EXPECT_EQ((std::vector<int>{bx, by}), (std::vector<int>{447, 446})) << "the script's click";
    }
    ASSERT_NE(book, nullptr);
    const std::vector<int> listPlace{list->x, list->y, list->width, list->height};
    const std::vector<int> bookPlace{book->x, book->y, book->width, book->height};
    testkit::RgbImage closed, open, shown;
    std::string error;
    ASSERT_TRUE(testkit::readPng(shots.file("closed.png"), closed, &error)) << error;
    ASSERT_TRUE(testkit::readPng(shots.file("open.png"), open, &error)) << error;
    ASSERT_TRUE(testkit::readPng(shots.file("book.png"), shown, &error)) << error;
    const double bookShown = fronttest::shownAt(shown, book, 12);
    stopClient();

    EXPECT_EQ(listPlace, (std::vector<int>{120, 80, 400, 400}));
    EXPECT_EQ(bookPlace, (std::vector<int>{100, 100, 400, 400})) << "a quarter of the list's size in from the corner";
    EXPECT_GT(bookShown, 0.9) << "the frame shows the book's top at its place";
    ASSERT_GT(rowW, 0);
    int differ = 0;
    for (int y = rowY; y < rowY + rowH; ++y)
        for (int x = rowX; x < rowX + rowW; ++x)
            differ += std::memcmp(closed.at(x, y), open.at(x, y), 3) != 0;
    EXPECT_EQ(differ, 0) << "the header row at " << rowX << "," << rowY << " as it was while closed";
    // The row under it, Irsa's first message, is selected: inverted against the closed list's row there.
    int inverted = 0;
    for (int x = rowX; x < rowX + rowW; ++x) inverted += std::memcmp(closed.at(x, rowY + rowH + 4), open.at(x, rowY + rowH + 4), 3) != 0;
    EXPECT_GT(inverted, rowW / 2) << "the selected message row is inverted";
}

// The reply composer, opened from the reader (a window of the composer's width) or from the messages
// window (a narrower one): its "Include Original Message" label beside the quote check box shows
// whole in the presented frame, no button drawn over any of it, and the bottom row's buttons stand
// apart.
struct ReplyFrom {
    const char* name;
    bool fromReader;
};
class DemoMailReply : public DemoMail, public testing::WithParamInterface<ReplyFrom> {};

TEST_P(DemoMailReply, TheIncludeOriginalLabelShowsClearOfTheButtons)
{
    const bool fromReader = GetParam().fromReader;
    testkit::TempDir shots{"zqdemomailreply"};
    const std::string png = shots.file("reply.png");
    std::string script = toTheMessagesWindow();
    // Irsa's group opened, her first mail chosen: read (a double click), or only selected.
    script += "7000 click 290 162\n";
    script += fromReader ? "7800 click 300 180\n7900 click 300 180\n" : "7800 click 300 180\n";
    if (fromReader) waits.push_back({8400, messenger([] { return ReadMessageGump::current() != nullptr; })});
    // The reply button: the reader's at the screen's corner (placement 1), or the list's (placement 6).
    const int clickX = fromReader ? 73 : 243, clickY = fromReader ? 366 : 446;
    int replyX = -1, replyY = -1;
    waits.push_back({8500, [&] {
        const HTMLGump* from = fromReader ? static_cast<const HTMLGump*>(ReadMessageGump::current()) : MessageListGump::current();
        const CButtonGump* reply = from ? from->button(MessageListGump::kReply) : nullptr;
        if (!reply) return false;
        replyX = reply->width / 2, replyY = reply->height / 2;
        reply->GumpToScreenCoords(replyX, replyY);
        return true;
    }});
    script += "9000 click " + std::to_string(clickX) + " " + std::to_string(clickY) + "\n";
    waits.push_back({9200, messenger([] { return ComposerGump::current() != nullptr; })});
    script += "9400 move 630 470\n9800 screenshot " + png + "\n9900 quit\n";
    startClient(serving->loginPort());
    loopStart = clock.ticks();
    runScript(script);
    EXPECT_FALSE(networkStalled) << "stalled waiting from " << waitingOn << " ms";
    ComposerGump* composer = ComposerGump::current();
    const CButtonGump* box = composer ? composer->button(HTMLGump::kCheckBox) : nullptr;
    // The label's band: from 5 pixels right of the check box, as wide as its words, one line high.
    std::vector<uint16_t> picture;
    int pictureWidth = 0, left = 0, top = 0, right = 0, bottom = 0, sx = 0, sy = 0;
    std::vector<std::string> over, overlapping;
    if (box && composer->framePicture(0)) {
        const GumpBitmap* p = composer->framePicture(0);
        picture.assign(p->pixels(), p->pixels() + static_cast<size_t>(p->width) * p->height);
        pictureWidth = p->width;
        UnicodePushStyle(0x4);
        const int labelWidth = UnicodeTextWidth(u"Include Original Message");
        UnicodePopStyle();
        left = box->x + box->width + 5;
        right = std::min(left + labelWidth, static_cast<int>(p->width));
        top = box->y;
        bottom = std::min(top + kUnicodeLineHeight, static_cast<int>(p->height));
        composer->GumpToScreenCoords(sx, sy);
        auto place = [](const CGump* c) {
            return std::to_string(c->x) + "," + std::to_string(c->y) + " " + std::to_string(c->width) + "x" +
                   std::to_string(c->height);
        };
        for (const CGump* c = composer->firstChild; c; c = c->next) {
            if (!c->visible || !c->IsButtonGump()) continue;
            if (c->x < right && c->x + c->width > left && c->y < bottom && c->y + c->height > top) over.push_back(place(c));
            for (const CGump* d = c->next; d; d = d->next)
                if (d->visible && d->IsButtonGump() && c->x < d->x + d->width && d->x < c->x + c->width &&
                    c->y < d->y + d->height && d->y < c->y + c->height)
                    overlapping.push_back(place(c) + " and " + place(d));
        }
    }
    const bool format565 = config().use565;
    stopClient();
    EXPECT_EQ((std::vector<int>{replyX, replyY}), (std::vector<int>{clickX, clickY})) << "the script's click";
    ASSERT_NE(box, nullptr) << "the reply composer with its quote check box";
    ASSERT_GT(right - left, 100) << "the label's words";
    EXPECT_TRUE(over.empty()) << "a button lies on the label: " << testing::PrintToString(over);
    EXPECT_TRUE(overlapping.empty()) << testing::PrintToString(overlapping);
    testkit::RgbImage frame;
    std::string error;
    ASSERT_TRUE(testkit::readPng(png, frame, &error)) << error;
    if (const char* keep = std::getenv("ZQ_KEEP_FRAMES"))
        std::filesystem::copy_file(png, std::string(keep) + "/reply-" + GetParam().name + ".png",
                                   std::filesystem::copy_options::overwrite_existing);
    int hidden = 0, ink = 0;
    const uint16_t ground = picture[static_cast<size_t>(top) * pictureWidth + left];
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint16_t c = picture[static_cast<size_t>(y) * pictureWidth + x];
            ink += c != ground;
            uint8_t rgb[3];
            platform::pixelToRgb(c, format565 ? platform::PixelFormat::Rgb565 : platform::PixelFormat::Rgb555, rgb);
            hidden += std::memcmp(frame.at(sx + x, sy + y), rgb, 3) != 0;
        }
    EXPECT_GT(ink, 50) << "the label is drawn";
    EXPECT_EQ(hidden, 0) << "every pixel of the label's band shows as the window drew it";
}

INSTANTIATE_TEST_SUITE_P(Opened, DemoMailReply,
                         testing::Values(ReplyFrom{"FromTheReader", true}, ReplyFrom{"FromTheMessagesWindow", false}),
                         [](const testing::TestParamInfo<ReplyFrom>& i) { return std::string(i.param.name); });

TEST_F(DemoMail, TheWelcomeMailsLinkBringsAGameMasterIntoTheStaffChat)
{
    std::string script = toTheStaffChatPrompt();
    script += "9800 click 263 300\n";
    // What the window showed, kept once seen (a wait holds from its time on).
    bool opened = false;
    std::vector<std::u16string> pane;
    waits.push_back({10000, [&] {
        if (GMChatGump::current()) opened = true;
        return opened;
    }});
    script += "10400 click 320 200\n10500 text hello\n10600 key Enter\n";
    waits.push_back({10700, messenger([&] {
        if (const GMChatGump* w = GMChatGump::current(); w && pane.empty() && w->pane->lastLine()->text == u"hello")
            for (const ChatTextBox::Line* l = w->pane->firstLine(); l; l = l->next) pane.push_back(l->text);
        return !pane.empty();
    })});
    script += "11200 text bye\n11300 key Enter\n";
    waits.push_back({11400, messenger([] { return GMChatGump::current() == nullptr; })});
    script += "12000 quit\n";
    startClient(serving->loginPort());
    loopStart = clock.ticks();
    runScript(script);
    EXPECT_FALSE(networkStalled) << "stalled waiting from " << waitingOn << " ms";
    bool noticeShown = false;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        noticeShown = noticeShown || std::string(g->debugName) == "NoticeGump";
    stopClient();

    EXPECT_TRUE(opened) << "the prompt's accept button opened the window";
    EXPECT_EQ(pane, (std::vector<std::u16string>{u"Welcome to Orvane Online GM chat!", u"hello"}))
        << "the typed line shows once the program sends it back";
    EXPECT_TRUE(noticeShown) << "the game master's end is told";
    // The link asked for the page, the acceptance told the program once, the line went out and came
    // back, and the window's end told the program.
    const std::string record = testkit::readTextFile(install.file("record.txt"));
    auto count = [&](const std::string& line) {
        size_t n = 0;
        for (size_t at = record.find(line); at != std::string::npos; at = record.find(line, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("recv: /g staffchat\\r\\n\n"), 1u) << record;
    EXPECT_EQ(count("recv: /i 1 Counsellor\\r\\n\n"), 1u) << record;
    EXPECT_EQ(count("recv: /m 1 Counsellor hello\\r\\n\n"), 1u) << record;
    EXPECT_EQ(count("recv: /m 1 Counsellor bye\\r\\n\n"), 1u) << record;
    EXPECT_EQ(count("recv: /e 1 Counsellor\\r\\n\n"), 1u) << record;
}

// The staff chat from the keyboard alone: Enter on the request's prompt presses its OK, and the
// window that opens has the keyboard, so a line typed without a click goes to the game master, not
// to the village as speech.
TEST_F(DemoMail, EnterAcceptsTheStaffChatWhoseWindowTakesWhatIsTypedWithoutAClick)
{
    std::string script = toTheStaffChatPrompt();
    script += "9800 key Enter\n";
    bool opened = false, focused = false;
    waits.push_back({10000, [&] {
        if (GMChatGump* w = GMChatGump::current()) {
            opened = true;
            focused = CGumpManager::focusGump() == w;
        }
        return opened;
    }});
    script += "10500 text hello\n10600 key Enter\n";
    bool echoed = false;
    waits.push_back({10700, messenger([&] {
        if (const GMChatGump* w = GMChatGump::current(); w && w->pane->lastLine()->text == u"hello") echoed = true;
        return echoed;
    })});
    script += "11200 quit\n";
    startClient(serving->loginPort());
    loopStart = clock.ticks();
    runScript(script);
    EXPECT_FALSE(networkStalled) << "stalled waiting from " << waitingOn << " ms";
    stopClient();

    EXPECT_TRUE(opened) << "Enter pressed the prompt's OK";
    EXPECT_TRUE(focused) << "the window opened with the keyboard";
    EXPECT_TRUE(echoed) << "the line typed without a click came back in the pane";
    int spoken = 0;
    for (const shard::Bytes& m : serving->game().received()) spoken += !m.empty() && (m[0] == 0xAD || m[0] == 0x03);
    EXPECT_EQ(spoken, 0) << "nothing was said aloud in the village";
    const std::string record = testkit::readTextFile(install.file("record.txt"));
    EXPECT_NE(record.find("recv: /m 1 Counsellor hello\\r\\n\n"), std::string::npos) << record;
}

}  // namespace
