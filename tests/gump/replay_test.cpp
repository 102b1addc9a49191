// A headless session replayed from an input script through the real main loop, frame step, window
// procedure and mouse manager: a test gump over a test world pass, dragged by the script, and the
// frame the script saved as PNG compared with the pixels it must show.
#include "gump_fixture.h"

#include "app/mainloop.h"
#include "app/services.h"
#include "appstate/app.h"
#include "gump/core/mouse.h"
#include "platform/input_script.h"

#include "support/png_reader.h"
#include "support/temp_dir.h"

namespace gumptest {
namespace {

class Replay : public GumpTest {
public:
    testkit::TempDir out{"zqgumpreplay"};
    int worldPaints = 0;
};

TEST_F(Replay, ATestGumpIsDraggedOverTheWorldByTheScript)
{
    start();
    services() = Services{};
    wireServices(services());  // the frame step draws through GraphicManager::UpdateDeathFade
    CGumpManager::startup();
    ASSERT_TRUE(CreateMainWindow());
    pump();
    ASSERT_EQ(W(), 640);
    ASSERT_EQ(H(), 480);
    ring = 640 * 200 + 123;  // the world's rows wrap inside the screen: every pass is drawn in pieces
    windowHooks().ringScrollOffset = [this] { return ring; };
    // The world pass paints the world once; from then on only the save-under keeps it clean.
    gumpLinks().drawDirtyRects = [this] {
        ++worldPasses;
        if (worldPaints++ == 0) paintWorld();
    };
    MouseManager::startup();  // the mouse as the client routes it (wired by wireServices)
    replaceCurrentConnection(new CClientSock());

    TestGump* window = add(50, 60, 100, 80, [](int x, int y) {
        if (x < 2 || y < 2 || x >= 98 || y >= 78) return uint16_t(0x7FFF);  // a white border
        if ((x / 10 + y / 10) % 2) return uint16_t(0);                         // a see-through chequer
        return uint16_t(0x001F);
    });
    window->draggable = true;
    TestGump* below = add(400, 300, 60, 40, 0x7C00);  // stays where it is, under nothing

    std::string shot = out.file("dragged.png");
    std::string error;
    // Pressed on an opaque square of the chequer, dragged by (150, 100) in two moves.
    ASSERT_TRUE(platform::parseInputScript("100 move 55 65\n"
                                           "200 ldown 55 65\n"
                                           "300 move 105 95\n"
                                           "400 move 205 165\n"
                                           "500 lup 205 165\n"
                                           "700 screenshot " + shot + "\n"
                                           "800 quit\n",
                                           &error))
        << error;
    MainLoop loop(theApp());
    loop.begin();
    EXPECT_EQ(loop.run(), 0);
    EXPECT_TRUE(platform::inputScriptFinished());

    EXPECT_EQ(window->x, 200) << "the press point stays under the mouse";
    EXPECT_EQ(window->y, 160);
    EXPECT_EQ(below->x, 400);
    EXPECT_EQ(worldPaints, worldPasses);
    EXPECT_GT(worldPasses, 5);
    EXPECT_EQ(CGumpManager::head(), window) << "the press raised it";
    ASSERT_TRUE(worldIntact()) << "every frame's gump pixels went back";

    testkit::RgbImage image;
    ASSERT_TRUE(testkit::readPng(shot, image, &error)) << error;
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    std::vector<uint16_t> want = expectedScreen();
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            uint8_t rgb[3];
            platform::pixelToRgb(want[static_cast<size_t>(y) * 640 + x], platform::PixelFormat::Rgb555, rgb);
            const uint8_t* got = image.at(x, y);
            if (got[0] != rgb[0] || got[1] != rgb[1] || got[2] != rgb[2]) {
                if (wrong++ < 5) ADD_FAILURE() << "pixel " << x << "," << y << " differs";
            }
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(MouseManager::capture(), nullptr) << "the release ended the capture";
    // Where the gump was before the drag, the world shows again.
    const uint8_t* old = image.at(60, 70);
    uint8_t world[3];
    platform::pixelToRgb(worldPixel(60, 70), platform::PixelFormat::Rgb555, world);
    EXPECT_TRUE(old[0] == world[0] && old[1] == world[1] && old[2] == world[2]);
    services() = Services{};
    MouseManager::shutdown();
}

}  // namespace
}  // namespace gumptest
