// zq-inspect html on the demo install's pages: the page laid out by the client's own document code
// into a picture of its content's height, with what it read printed beside it.
#include "support/demo_install.h"
#include "support/png_reader.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "zq_test_paths.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

TEST(InspectHtml, LaysTheDemoWebPageOut)
{
    testkit::TempDir out;
    const std::string demo = testkit::demoInstallDir();
    const std::string png = out.file("welcome.png");
    testkit::ProcessResult r = testkit::runProcess(
        {ZQ_INSPECT_BINARY, "html", "--data", demo, demo + "/html/welcome.htm", "--width", "360", "--png", png});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("title 'Welcome to Orvane'"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("link 1 name '' target 'http://www.orvane.example/guide.htm' anchor"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("target '/help/counsellor' internal"), std::string::npos) << r.out;
    int height = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "html 360x%d", &height), 1) << r.out;

    testkit::RgbImage img;
    std::string error;
    ASSERT_TRUE(testkit::readPng(png, img, &error)) << error;
    EXPECT_EQ(img.width, 360);
    EXPECT_EQ(img.height, height);
    EXPECT_GT(height, 10 * 18) << "the page is many lines long";
    // The BODY's background (#1E1C17: 5-bit channels 30, 28, 23) fills the picture's corner.
    const uint8_t* corner = img.at(0, 0);
    EXPECT_EQ(corner[0], (30 << 3) | (30 >> 2));
    EXPECT_EQ(corner[1], (28 << 3) | (28 >> 2));
    EXPECT_EQ(corner[2], (23 << 3) | (23 >> 2));
    EXPECT_EQ(corner[3], 255);
    // Some pixel of the page is text, in the page's text colour.
    bool text = false;
    for (int y = 0; y < img.height && !text; ++y)
        for (int x = 0; x < img.width && !text; ++x) text = img.at(x, y)[0] == ((8 << 3) | (8 >> 2));
    EXPECT_TRUE(text);

    r = testkit::runProcess({ZQ_INSPECT_BINARY, "html", "--data", demo, demo + "/html/welcome.htm"});
    EXPECT_EQ(r.exitCode, 2) << "no --png";
}

TEST(InspectHtml, ShowsTheDemoWebPageInItsWindow)
{
    testkit::TempDir out;
    const std::string demo = testkit::demoInstallDir();
    const std::string png = out.file("window.png");
    testkit::ProcessResult r = testkit::runProcess({ZQ_INSPECT_BINARY, "html", "--data", demo, demo + "/html/welcome.htm",
                                                    "--window", "200x100", "--png", png});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("window 320x160 title 'Welcome to Orvane'"), std::string::npos)
        << "a window smaller than its minimum is widened: " << r.out;
    testkit::RgbImage img;
    std::string error;
    ASSERT_TRUE(testkit::readPng(png, img, &error)) << error;
    ASSERT_EQ(img.width, 320);
    ASSERT_EQ(img.height, 160);
    // Inside the body box: its framed field (a framed box keeps its field, the page's BGCOLOR is for
    // frameless boxes) with the page's text on it.
    const uint8_t* field = img.at(160, 60);
    EXPECT_EQ(field[0], (29 << 3) | (29 >> 2));
    EXPECT_EQ(field[1], (28 << 3) | (28 >> 2));
    EXPECT_EQ(field[2], (23 << 3) | (23 >> 2));
    bool text = false;
    for (int y = 40; y < 120 && !text; ++y)
        for (int x = 20; x < 280 && !text; ++x) text = img.at(x, y)[0] == ((8 << 3) | (8 >> 2));
    EXPECT_TRUE(text);
    EXPECT_EQ(img.at(0, 0)[3], 255) << "the frame covers the corner";

    r = testkit::runProcess({ZQ_INSPECT_BINARY, "html", "--data", demo, demo + "/html/welcome.htm", "--window", "9",
                             "--png", png});
    EXPECT_EQ(r.exitCode, 2) << "--window wants WxH";
}

}  // namespace
