// The graphic manager: palette, animation speeds and the gameplay size.
#include "gfx/graphic_manager.h"

#include "datagen/demo_art.h"
#include "gfx_fixture.h"

namespace {

using gfxtest::GfxDataTest;

class GraphicManagerTest : public GfxDataTest {};

TEST_F(GraphicManagerTest, ReadsThePaletteAndTheAnimationSpeeds)
{
    std::vector<std::array<uint8_t, 2>> speeds = {{9, 3}, {7, 1}};
    speeds.resize(1000, {5, 5});
    speeds[999] = {11, 6};
    extraFiles["palette.mul"] = datagen::encodePalette(datagen::demoPalette());
    extraFiles["animinfo.mul"] = datagen::encodeAnimInfo(speeds);
    start();
    GraphicManager::startup();
    EXPECT_EQ(GraphicManager::palette()[3], datagen::demoPalette()[3]);
    EXPECT_EQ(GraphicManager::palette()[767], datagen::demoPalette()[767]);
    EXPECT_EQ(GraphicManager::AnimSpeedTable(0).walk, 9);
    EXPECT_EQ(GraphicManager::AnimSpeedTable(0).run, 3);
    EXPECT_EQ(GraphicManager::AnimSpeedTable(1).walk, 7);
    EXPECT_EQ(GraphicManager::AnimSpeedTable(999).walk, 11);
    EXPECT_EQ(GraphicManager::AnimSpeedTable(999).run, 6);
    // Bodies the table has no entry for: the default, never a read past it.
    for (int body : {1000, 4000, 65535, -1}) {
        EXPECT_EQ(GraphicManager::AnimSpeedTable(body).walk, 4) << body;
        EXPECT_EQ(GraphicManager::AnimSpeedTable(body).run, 2) << body;
    }
    EXPECT_EQ(GraphicManager::mapGump(), nullptr);
    EXPECT_EQ(GraphicManager::deathFadeStep(), 0);
    EXPECT_EQ(GraphicManager::logicalPalette(), nullptr);  // the desktop is not an 8-bit one
    GraphicManager::shutdown();
}

TEST_F(GraphicManagerTest, MissingOrShortFilesGiveBlackAndTheDefaults)
{
    extraFiles["animinfo.mul"] = {8, 1, 6, 3, 9};  // two and a half entries
    start();
    GraphicManager::startup();
    for (uint8_t c : GraphicManager::palette()) EXPECT_EQ(c, 0);
    EXPECT_EQ(GraphicManager::AnimSpeedTable(0).walk, 8);
    EXPECT_EQ(GraphicManager::AnimSpeedTable(1).run, 3);
    EXPECT_EQ(GraphicManager::AnimSpeedTable(2).walk, 4);  // the half entry is not taken
    EXPECT_EQ(GraphicManager::AnimSpeedTable(2).run, 2);
    EXPECT_EQ(GraphicManager::AnimSpeedTable(500).walk, 4);
    EXPECT_EQ(linesContaining("'animinfo.mul' holds 5 of its 2000 bytes"), 1u);
    GraphicManager::shutdown();
}

TEST_F(GraphicManagerTest, TheGameplaySizeIs640x480Or800x600)
{
    start();
    EXPECT_TRUE(GraphicManager::setGameplayWindowPixelWidthAndHeight(800, 600));
    EXPECT_EQ(GraphicManager::getGameplayWindowPixelWidth(), 800);
    EXPECT_EQ(GraphicManager::getGameplayWindowHalfHeight(), 300);
    // Anything else is refused with a warning, and the client goes on with the size it had.
    EXPECT_FALSE(GraphicManager::setGameplayWindowPixelWidthAndHeight(1024, 768));
    EXPECT_FALSE(GraphicManager::setGameplayWindowPixelWidthAndHeight(640, 600));
    EXPECT_EQ(GraphicManager::getGameplayWindowPixelWidth(), 800);
    EXPECT_EQ(GraphicManager::getGameplayWindowPixelHeight(), 600);
    EXPECT_EQ(linesContaining("ZQReport::warning: GraphicManager::setGameplayWindowPixelWidthAndHeight: Currently only "
                              "supports 640x480 & 800x600."),
              2u);
    EXPECT_TRUE(GraphicManager::setGameplayWindowPixelWidthAndHeight(640, 480));
    EXPECT_EQ(GraphicManager::getGameplayWindowHalfWidth(), 320);
}

}  // namespace
