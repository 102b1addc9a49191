// The simple gumps: the waiting box's size, place, text, button, keys, drag and focus, the
// transport's boxes, the death menu's two choices on the connection, the dumb gump and the sign.
#include "controls_fixture.h"

#include "datagen/font_writer.h"
#include "gfx/font_manager.h"
#include "gfx/graphic_manager.h"
#include "gfx/hue.h"
#include "gfx/unicode_font.h"
#include "gump/controls/simple_gumps.h"
#include "gump/core/gump_watch.h"
#include "net/net_hooks.h"

namespace gumptest {
namespace {

using datagen::rgb555;

// Tests that open message boxes, a death menu, a plain picture and a sign over synthetic art, then
// check size, drawing, input and what is left after they close. A test first calls open(), which
// registers the art and starts the gump system, with fonts if the test draws text. It then builds
// a gump and drives it with clicks, keys or direct calls. Since many gumps delete themselves on
// dismissal, a GumpWatch answers whether one is still alive, and the raw pointer is not followed
// afterwards. Focus, modal gump, mouse capture and busy count belong to managers shared by all
// gumps, so several tests check them again after a close.
constexpr uint16_t kInk = rgb555(31, 31, 31);

// Fonts 1 and 2: every code a solid 6 x 8 block of white.
std::vector<uint8_t> blockFonts()
{
    datagen::BitmapFont font(datagen::kBitmapFontGlyphs);
    for (datagen::FontGlyph& g : font) {
        g.width = 6;
        g.height = 8;
        // 48 is 6 x 8, one entry for each pixel, so the glyph is solid and any letter drawn leaves
        // ink that a pixel comparison finds.
        g.pixels.assign(48, kInk);
    }
    std::vector<std::optional<datagen::BitmapFont>> slots(datagen::kBitmapFontSlots);
    // Slot 0 stays empty; 1 and 2 hold the same font.
    slots[1] = slots[2] = font;
    return datagen::encodeFontsFile(slots);
}

class SimpleGumps : public ControlsTest {
public:
    // Registers the art and extra files before startGumps, then starts the hue and font managers,
    // which come last because they need what startGumps set up. A test needing more art must
    // register it before calling this, as the sign test does.
    void open(bool fonts = false)
    {
        // Nine frame pieces, each with its own green level (4 to 12). Their 20 pixel size matters:
        // the box sizes expected below, such as 155 by 73, hold for corners of this size.
        for (int k = 0; k <= 8; ++k) art(CWaitingGump::kFrameArt + k, 20, 20, rgb555(8, 4 + k, 4));
        for (int k = 0; k <= 8; ++k) art(CDeathMenuGump::kFrameArt + k, 12, 12, rgb555(12, 2, 2 + k));
        // Button pictures, 30 by 10. The blue level runs from 10 for id 1150 to 15 for id 1155, so
        // no two look alike.
        for (int id = 1150; id <= 1155; ++id) art(id, 30, 10, rgb555(2, 2, id - 1140));
        art(5050, 20, 20, rgb555(20, 20, 2));
        art(5051, 20, 20, rgb555(10, 10, 2));
        if (fonts) {
            extraFiles["fonts.mul"] = blockFonts();
            extraFiles["hues.mul"] = datagen::encodeHues(datagen::standardHues());
        }
        startGumps(640, 480);
        if (fonts) {
            HueManager::startup();
            FontManager::startup();
            // UTF-16 font 0: a block for 'b'.
            datagen::UnicodeGlyphBits block;
            block.width = 5;
            block.height = 9;
            // 45 is 5 x 9, a solid block again.
            block.ink.assign(45, true);
            unicodeFont = datagen::encodeUnicodeFont({{u'b', block}});
            UnicodeUseFontData(0, UnicodeFontData{unicodeFont.data(), unicodeFont.size()});
        }
    }
    // The base class tears down first, while the fonts are still loaded; the font shutdown
    // follows. It also runs after tests that opened without fonts.
    void TearDown() override
    {
        ControlsTest::TearDown();
        FontManager::shutdown();
        UnicodeFontsUnload();
    }
    // Holds the encoded font that open() passes on by pointer and size. Being a member, it
    // outlives the test body and the unload in TearDown.
    std::vector<uint8_t> unicodeFont;
    // Adds a box without making it modal; tests that need the modal gump use
    // CGumpManager::OpenWaitingGump. The 5, 5 given here is not where the box ends up, since it
    // centres itself.
    static CWaitingGump* box(const char* text, CGump* hidden = nullptr, bool busy = false, bool large = false)
    {
        auto* b = new CWaitingGump(5, 5, text, hidden, busy, large, false);
        CGumpManager::AddGump(b);
        return b;
    }
};

TEST_F(SimpleGumps, ASmallBoxOfTwentyPixelCornersIs155By73AndCentresOnTheScreenOrTheGameView)
{
    open();
    CWaitingGump* small = box("Connecting... ");
    EXPECT_EQ(small->width, 155);
    EXPECT_EQ(small->height, 73);
    // Half the size is rounded down before it is subtracted: 320 - 155 / 2 = 320 - 77 = 243, and
    // 240 - 73 / 2 = 240 - 36 = 204.
    EXPECT_EQ(small->x, 243);
    EXPECT_EQ(small->y, 204);
    ASSERT_TRUE(small->button());
    EXPECT_EQ(small->button()->x, (155 - 30) / 2);
    EXPECT_EQ(small->button()->y, 73 - 20);
    delete small;

    theApp().inGame = true;
    // The view is made larger than the 640 by 480 screen so the two centres differ: 400, 300 here
    // against 320, 240.
    ASSERT_TRUE(GraphicManager::setGameplayWindowPixelWidthAndHeight(800, 600));
    CWaitingGump* large = box("Verifying Account... ", nullptr, false, true);
    EXPECT_EQ(large->width, 308);
    EXPECT_EQ(large->height, 164);
    EXPECT_EQ(large->x, 400 - 154);
    EXPECT_EQ(large->y, 300 - 82);
    EXPECT_TRUE(large->IsGameAreaRelative());
    // The view size is static state, so it is put back to the size the other tests start with.
    GraphicManager::setGameplayWindowPixelWidthAndHeight(640, 480);
}

TEST_F(SimpleGumps, TheTextIsCutToWhatTheBoxHoldsAndDrawnInsideItsArea)
{
    open(true);
    std::string longText(600, 'a');
    CWaitingGump* b = box(longText.c_str());
    // 600 letters go in and 511 are kept.
    EXPECT_EQ(std::string(b->text.data()).size(), 511u);
    // Far more than the small box's three lines: the large box, its glyphs inside the clip
    // {44, 44, 312, 168} of frame 0; frame 1 stays the clean frame.
    EXPECT_TRUE(b->large);
    const GumpBitmap* shown = b->framePicture(0);
    const GumpBitmap* clean = b->framePicture(1);
    ASSERT_TRUE(shown && clean);
    int inked = 0;
    for (int y = 0; y < shown->height; ++y)
        for (int x = 0; x < shown->width; ++x) {
            int i = y * shown->width + x;
            bool inside = x >= 44 && x < 312 && y >= 44 && y < 168;
            // Frame 1 carries no text, so any difference between the two frames is ink.
            if (shown->pixels()[i] != clean->pixels()[i]) {
                ASSERT_TRUE(inside) << "ink outside the text area at " << x << "," << y;
                ++inked;
            }
        }
    EXPECT_GT(inked, 0);

    std::u16string units(300, u'b');
    auto* wide = new CWaitingGump(0, 0, units.c_str(), nullptr, false, false, false);
    CGumpManager::AddGump(wide);
    EXPECT_EQ(std::u16string(wide->unicodeText.data()).size(), 255u);
    EXPECT_TRUE(wide->unicode);
    const GumpBitmap* w0 = wide->framePicture(0);
    const GumpBitmap* w1 = wide->framePicture(1);
    int changed = 0;
    // Each comparison adds 0 or 1, which counts the changed pixels.
    for (int i = 0; i < w0->width * w0->height; ++i) changed += w0->pixels()[i] != w1->pixels()[i];
    EXPECT_GT(changed, 0) << "the UTF-16 text is drawn too";
    EXPECT_EQ(UnicodeGetSpaceWidth(), 8) << "the font settings are put back";
}

TEST_F(SimpleGumps, EnterAndEscapeActLikeTheButtonAndNoOtherKeyDoesAnything)
{
    open();
    TestGump* owner = add(0, 0, 50, 50, 0x1111);
    // The test hides the owner itself, so seeing it visible later proves that the box showed it.
    owner->visible = 0;
    TestGump* field = add(100, 0, 20, 20, 0x2222);
    // Set before the box opens, because the box remembers the gump that had the focus at that
    // moment.
    CGumpManager::SetFocusGump(field);
    CWaitingGump* b = box("Couldn't connect", owner);
    EXPECT_EQ(CGumpManager::focusGump(), b) << "keys reach the box";
    GumpWatch alive(b);
    // Escape is the button only while the button shows: a box without it waits for the server.
    b->button()->visible = 0;
    for (uint32_t key : {uint32_t('a'), uint32_t(27), kExtendedKeyCode + 13}) b->OnKeyPress(key);
    EXPECT_TRUE(alive.alive());
    b->button()->visible = 1;
    // With the button showing, plain 27 would dismiss the box, so it is left out here; the
    // extended forms of 13 and 27 must still do nothing.
    for (uint32_t key : {uint32_t('a'), kExtendedKeyCode + 13, kExtendedKeyCode + 27}) b->OnKeyPress(key);
    EXPECT_TRUE(alive.alive());
    b->OnKeyPress(13);
    EXPECT_FALSE(alive.alive());
    EXPECT_EQ(owner->visible, 1) << "the gump it hid shows again";
    EXPECT_EQ(CGumpManager::focusGump(), field) << "the focus goes back";

    CWaitingGump* again = box("Couldn't connect", owner);
    GumpWatch second(again);
    Rect r = again->button()->screenRect();
    click(r.left + 5, r.top + 5);
    EXPECT_FALSE(second.alive()) << "its button dismisses it";

    owner->visible = 0;
    CWaitingGump* third = box("Couldn't connect", owner);
    GumpWatch escaped(third);
    third->OnKeyPress(27);
    EXPECT_FALSE(escaped.alive()) << "Escape dismisses it as its button does";
    EXPECT_EQ(owner->visible, 1);
}

TEST_F(SimpleGumps, ASmallBoxIsDraggedByItsPictureWhileALargeOneNeverMovesAndTakesEveryClick)
{
    open();
    CGump* small = CGumpManager::OpenWaitingGump("Connecting... ");
    ASSERT_EQ(CGumpManager::modalGump(), small);
    // The small box lies at 243, 204, so this press is 7, 6 inside its picture. Moving the mouse
    // by 20, 20 must bring it to 263, 224.
    press(250, 210);
    moveTo(270, 230);
    step();
    release(270, 230);
    EXPECT_EQ(small->x, 263);
    EXPECT_EQ(small->y, 224);
    delete small;
    EXPECT_EQ(CGumpManager::modalGump(), nullptr);

    CGump* large = CGumpManager::OpenWaitingGump("Verifying Account... ", nullptr, true);
    int x = large->x, y = large->y;
    press(5, 5);  // far outside its picture
    EXPECT_EQ(MouseManager::capture(), large);
    moveTo(40, 40);
    step();
    release(40, 40);
    EXPECT_EQ(large->x, x);
    EXPECT_EQ(large->y, y);
}

TEST_F(SimpleGumps, ABusyStyleLargeBoxShowsTheBusyCursorWhileItIsUp)
{
    open();
    theApp().inGame = true;
    CWaitingGump* b = box("Entering...", nullptr, true, true);
    EXPECT_EQ(MouseManager::busyCount(), 1);
    EXPECT_EQ(MouseManager::GetCursorType(), cursorkind::Busy);
    // Deleting the box must give back the one busy count it took, or the busy cursor would stay.
    delete b;
    EXPECT_EQ(MouseManager::busyCount(), 0);
    EXPECT_EQ(MouseManager::GetCursorType(), cursorkind::Pointer);
    CWaitingGump* plain = box("Entering...", nullptr, true, false);
    EXPECT_EQ(MouseManager::busyCount(), 0) << "a small box never shows the busy cursor";
    delete plain;
}

TEST_F(SimpleGumps, AFocusGumpThatDiesWhileTheBoxIsOpenIsNotGivenTheFocusBack)
{
    open();
    TestGump* field = add(100, 0, 20, 20, 0x2222);
    TestGump* hidden = add(0, 0, 20, 20, 0x3333);
    CGumpManager::SetFocusGump(field);
    CWaitingGump* b = box("Wait", hidden);
    delete field;
    delete hidden;
    // The box's saved pointers are cleared when those gumps die, which is what lets CancelButton
    // run afterwards.
    EXPECT_EQ(b->savedFocus, nullptr);
    EXPECT_EQ(b->hiddenGump, nullptr);
    CWaitingGump::CancelButton(b);  // under ASan: neither dead gump is touched
    EXPECT_EQ(CGumpManager::focusGump(), nullptr);
}

TEST_F(SimpleGumps, TheTransportsBoxesFollowOneAnotherAndCanHideTheirButton)
{
    open();
    NetGumpHooks& net = gumpNetHooks();
    net.OpenWaitingGump("Connecting... ", true, false);
    CGump* first = CGumpManager::modalGump();
    ASSERT_TRUE(first);
    EXPECT_TRUE(net.waitingBoxOpen());
    GumpWatch firstAlive(first);
    net.OpenWaitingGump("Creating character... ", false, false);
    EXPECT_FALSE(firstAlive.alive()) << "the new box takes the last one's place";
    // From is given the modal gump and its result is checked before use.
    CWaitingGump* second = CWaitingGump::From(CGumpManager::modalGump());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->button()->visible, 0);
    delete second;
    EXPECT_FALSE(net.waitingBoxOpen());
}

TEST_F(SimpleGumps, ABoxBuiltToReturnToTheMainMenuDoesSoAndTheLogInFlowForgetsIt)
{
    open();
    std::vector<CGump*> forgotten;
    int returns = 0;
    gumpLinks().forgetWaitingBox = [&](CGump* g) { forgotten.push_back(g); };
    gumpLinks().returnToMainMenu = [&] { ++returns; };
    CGump* b = CGumpManager::OpenWaitingGump("Lost the connection", nullptr, false, true);
    CWaitingGump::CancelButton(b);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(CGumpManager::head(), nullptr) << "the box goes when the menu did not take it";
    ASSERT_FALSE(forgotten.empty());
    // The box is gone by now; its pointer is compared, not followed.
    EXPECT_EQ(forgotten.front(), b);
}

TEST_F(SimpleGumps, ResurrectSendsChoiceOneAndStaysWhilePlayAsGhostSendsTwoAndCloses)
{
    open();
    // This socket is never connected, so what the menu sends stays queued and pendingCount adds
    // up: 2 after the first choice, 4 after the second.
    replaceCurrentConnection(new CClientSock());
    auto* menu = new CDeathMenuGump();
    CGumpManager::setModalGump(menu);
    CGumpManager::AddGump(menu);
    EXPECT_EQ(menu->x, 320 - 140);
    EXPECT_EQ(menu->y, 240 - 50);
    GumpWatch alive(menu);
    click(menu->x + 25, menu->y + 65);  // "Resurrect With Penalties"
    EXPECT_EQ(currentConnection()->pendingCount(), 2u);
    EXPECT_TRUE(alive.alive());
    click(menu->x + 5, menu->y + 5);  // the menu itself takes the click and does nothing
    EXPECT_TRUE(alive.alive());
    EXPECT_EQ(MouseManager::capture(), nullptr);
    click(menu->x + 25, menu->y + 25);  // "Play As Ghost"
    EXPECT_EQ(currentConnection()->pendingCount(), 4u);
    EXPECT_FALSE(alive.alive());
    EXPECT_EQ(CGumpManager::modalGump(), nullptr);
}

TEST_F(SimpleGumps, ADumbGumpIsNeverHitAndDrawsOnlyItsOpaquePixels)
{
    open();
    paintWorld();
    MouseGump* under = addMouseGump(0, 0, 40, 40, 0x1111);
    under->keepCapture = false;
    std::vector<uint16_t> pixels(10 * 10, 0x2222);
    // Index 55 is row 5, column 5. With the gump at 5, 5 that is screen pixel 10, 10, and the
    // value 0 makes it transparent.
    pixels[55] = 0;
    auto* dumb = new CDumbGump(5, 5, nullptr, 10, 10, 3, pixels.data(), -1);
    CGumpManager::AddGump(dumb);
    EXPECT_EQ(dumb->kind, 3);
    click(8, 8);
    EXPECT_EQ(under->count("ldown"), 1) << "the click falls through";
    drawAll();
    const auto frame = platform::lastPresentedFrame();
    EXPECT_EQ(frame->pixel(6, 6), 0x2222);
    EXPECT_EQ(frame->pixel(10, 10), 0x1111) << "its transparent pixel shows what lies below";
}

TEST_F(SimpleGumps, ASignOpensOncePerOwnerKeepsItsTextInsideAndClosesOnARightClick)
{
    art(3001, 12, 12, rgb555(20, 16, 8));  // an art the item-rectangle table does not list
    open(true);
    int sign = 0;
    // The owner serves as an identity to match on. It is really the address of a local int, so
    // nothing may read a CObj through it.
    CObj* owner = reinterpret_cast<CObj*>(&sign);
    std::string text(200, 'x');
    CSignGump* first = CSignGump::Open(3001, text.c_str(), owner);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->x, 100);
    EXPECT_EQ(CSignGump::Open(3001, "again", owner), first);
    // 200 letters of 6 pixels would take 1200 pixels in one row, yet the picture keeps the 12
    // pixel width of its art.
    EXPECT_EQ(first->framePicture(0)->width, 12) << "the text was cut to the picture";
    GumpWatch alive(first);
    // The sign starts at x 100 and is 12 wide, so 105 falls on it.
    rightPress(105, 105);
    rightRelease(105, 105);
    EXPECT_FALSE(alive.alive());
}

}  // namespace
}  // namespace gumptest
