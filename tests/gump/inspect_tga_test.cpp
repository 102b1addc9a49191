// zq-inspect tga on the demo install's tutorial picture: the picture the client's reader makes of
// the generated file, compared with the picture the generator drew.
#include "datagen/demo_controls.h"
#include "support/demo_install.h"
#include "support/png_reader.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "zq_test_paths.h"

#include <gtest/gtest.h>

namespace {

// Runs the inspect tool as a separate process on the demo's tutorial picture, reads back the PNG
// it writes and compares every pixel with the picture the generator draws. The expected colours
// are 15-bit, so each 5-bit channel is widened to 8 bits by repeating its top bits below: 0 stays
// 0, 16 becomes 132 and 31 becomes 255.
uint8_t expand(int c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); }

TEST(InspectTga, ShowsTheDemosTutorialPictureAsTheReaderTakesIt)
{
    testkit::TempDir out;
    std::string png = out.file("1gen.png");
    testkit::ProcessResult r = testkit::runProcess(
        {ZQ_INSPECT_BINARY, "tga", testkit::demoInstallDir() + "/tutorial/1gen.tga", "--png", png});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("image type 10 (run-length), 640x480, 24 bits"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("read as 640x480: loaded"), std::string::npos) << r.out;
    testkit::RgbImage img;
    std::string error;
    ASSERT_TRUE(testkit::readPng(png, img, &error)) << error;
    datagen::Picture want = datagen::demoTutorialPicture();
    ASSERT_EQ(img.width, want.width);
    ASSERT_EQ(img.height, want.height);
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x) {
            // 0x0421 is 1 in each channel, so a black pixel is expected as 8, 8, 8 in the PNG.
            uint16_t c = want.at(x, y) ? want.at(x, y) : 0x0421;  // black has no transparent pixel to become
            const uint8_t* px = img.at(x, y);
            ASSERT_EQ(px[0], expand((c >> 10) & 31)) << x << "," << y;
            ASSERT_EQ(px[1], expand((c >> 5) & 31)) << x << "," << y;
            ASSERT_EQ(px[2], expand(c & 31)) << x << "," << y;
        }

    // One pixel more than the real width of 640 is enough for the reader to turn the picture down.
    r = testkit::runProcess({ZQ_INSPECT_BINARY, "tga", testkit::demoInstallDir() + "/tutorial/1gen.tga", "--width",
                             "641", "--height", "480"});
    EXPECT_NE(r.out.find("refused quietly"), std::string::npos) << r.out;
}

}  // namespace
