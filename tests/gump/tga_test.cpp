// The TGA reader: raw and run-length files of 16 and 24 bits written by the generator, the pixel
// rules, rows bottom-up, packets that pass a row's end, files of another size, refused formats with
// their box, and files that end early, which leave the picture as it was.
#include "controls_fixture.h"

#include "datagen/tga_writer.h"
#include "gump/core/tga.h"
#include "platform/message_box.h"

namespace gumptest {
namespace {

using datagen::TgaImage;
using datagen::TgaOptions;

TgaImage image(int w, int h, int depth, std::vector<uint32_t> pixels)
{
    TgaImage i;
    i.width = w;
    i.height = h;
    i.depth = depth;
    i.pixels = std::move(pixels);
    return i;
}

TgaOptions rle()
{
    TgaOptions o;
    o.runLength = true;
    return o;
}

TgaOptions withId(const std::string& id)
{
    TgaOptions o;
    o.idField = id;
    return o;
}

std::vector<uint16_t> decode(const std::vector<uint8_t>& bytes, int w, int h, TgaResult* result = nullptr)
{
    std::vector<uint16_t> out(static_cast<size_t>(w) * h, 0xBEEF);
    TgaResult r = DecodeTga(bytes.data(), bytes.size(), w, h, out.data());
    if (result) *result = r;
    return out;
}

TEST(Tga, PixelsFollowTheirRulesInEveryFormAndRowsComeBottomUp)
{
    // 24 bits: black is 0 (and so 0x0421), a very dark colour 1, anything else its top five bits.
    TgaImage deep = image(3, 2, 24, {0x000000, 0x040404, 0xFF8010, 0x081018, 0xF8F8F8, 0x070000});
    // 16 bits: as stored, 0 made 0x0421.
    TgaImage shallow = image(3, 2, 16, {0x0000, 0x7FFF, 0x8001, 0x1234, 0x0421, 0x0001});
    const std::vector<uint16_t> deepWant = {0x0421, 1, (31 << 10) | (16 << 5) | 2, (1 << 10) | (2 << 5) | 3, 0x7FFF, 1};
    const std::vector<uint16_t> shallowWant = {0x0421, 0x7FFF, 0x8001, 0x1234, 0x0421, 0x0001};
    for (bool runLength : {false, true}) {
        TgaOptions o;
        o.runLength = runLength;
        o.idField = "an identification field the reader skips";
        TgaResult r;
        EXPECT_EQ(decode(datagen::encodeTga(deep, o), 3, 2, &r), deepWant) << "rle " << runLength;
        EXPECT_EQ(r, TgaResult::Loaded);
        EXPECT_EQ(decode(datagen::encodeTga(shallow, o), 3, 2, &r), shallowWant) << "rle " << runLength;
        EXPECT_EQ(r, TgaResult::Loaded);
    }
}

TEST(Tga, APacketThatPassesTheRowsEndIsCutAndTheNextRowStartsAfresh)
{
    // Two rows of 3, bottom row first in the file: a repeat packet of 5 and a raw packet of 4, each
    // cut after 3 pixels (the raw packet's fourth pixel is read and dropped).
    std::vector<uint8_t> f = datagen::encodeTga(image(3, 2, 16, {0, 0, 0, 0, 0, 0}), rle());
    f.resize(18);
    f[2] = 10;
    auto px = [&](uint16_t v) {
        f.push_back(static_cast<uint8_t>(v & 0xFF));
        f.push_back(static_cast<uint8_t>(v >> 8));
    };
    f.push_back(0x80 | 4);
    px(0x1111);
    f.push_back(3);
    px(0x2222), px(0x3333), px(0x4444), px(0x5555);
    TgaResult r;
    std::vector<uint16_t> got = decode(f, 3, 2, &r);
    EXPECT_EQ(r, TgaResult::Loaded);
    EXPECT_EQ(got, (std::vector<uint16_t>{0x2222, 0x3333, 0x4444, 0x1111, 0x1111, 0x1111}));
}

TEST(Tga, OtherSizesRefusedFormsAndShortFilesLeaveThePictureAlone)
{
    TgaImage good = image(4, 3, 24, std::vector<uint32_t>(12, 0x808080));
    std::vector<uint8_t> ok = datagen::encodeTga(good);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int w, h;
        TgaResult want;
    };
    auto with = [&](int depth, uint8_t colourMap, uint8_t type) {
        TgaImage i = good;
        i.depth = depth;
        TgaOptions o;
        o.colorMapType = colourMap;
        o.imageType = type;
        return datagen::encodeTga(i, o);
    };
    std::vector<uint8_t> cut = ok;
    cut.resize(cut.size() - 1);
    std::vector<uint8_t> packed = datagen::encodeTga(good, rle());
    std::vector<uint8_t> rleCut(packed.begin(), packed.end() - 2);
    std::vector<uint8_t> idCut = datagen::encodeTga(good, withId(std::string(200, 'i')));
    idCut.resize(100);
    const Case cases[] = {
        {"one pixel narrower", ok, 3, 3, TgaResult::SizeMismatch},
        {"one pixel taller", ok, 4, 4, TgaResult::SizeMismatch},
        {"colour-mapped (type 1)", with(24, 1, 1), 4, 3, TgaResult::Invalid},
        {"a colour map with type 2", with(24, 1, 2), 4, 3, TgaResult::Invalid},
        {"grey (type 3)", with(24, 0, 3), 4, 3, TgaResult::Invalid},
        {"32 bits", with(32, 0, 2), 4, 3, TgaResult::Invalid},
        {"the last byte missing", cut, 4, 3, TgaResult::Truncated},
        {"run-length, cut in a packet", rleCut, 4, 3, TgaResult::Truncated},
        {"cut in the identification field", idCut, 4, 3, TgaResult::Truncated},
        {"shorter than a header", std::vector<uint8_t>(ok.begin(), ok.begin() + 10), 4, 3, TgaResult::Truncated},
    };
    for (const Case& c : cases) {
        TgaResult r;
        std::vector<uint16_t> got = decode(c.bytes, c.w, c.h, &r);
        EXPECT_EQ(r, c.want) << c.what;
        EXPECT_EQ(got, std::vector<uint16_t>(got.size(), 0xBEEF)) << c.what << ": the picture is untouched";
    }
}

class TgaFiles : public ControlsTest {};

TEST_F(TgaFiles, LoadTgaFindsTheFileAndShowsTheBoxOnlyForARefusedForm)
{
    datagen::Picture p(5, 4, datagen::rgb555(3, 9, 27));
    p.set(0, 0, 0);
    extraFiles["picture.tga"] = datagen::encodeTga(datagen::tgaFromPicture(p, 24), rle());
    TgaOptions mapped;
    mapped.colorMapType = 1;
    mapped.imageType = 1;
    extraFiles["mapped.tga"] = datagen::encodeTga(datagen::tgaFromPicture(p, 24), mapped);
    startGumps();
    GumpBitmap* picture = NewGumpBitmap(5, 4, "test picture");
    for (int i = 0; i < 20; ++i) picture->pixels()[i] = 0x7777;
    size_t boxes = platform::recordedMessageBoxes().size();

    EXPECT_EQ(LoadTGA("missing.tga", picture), 0);
    GumpBitmap* wide = NewGumpBitmap(6, 4, "test picture");
    EXPECT_EQ(LoadTGA("picture.tga", wide), 0) << "another size";
    EXPECT_EQ(platform::recordedMessageBoxes().size(), boxes) << "no box for a missing file or another size";
    EXPECT_EQ(picture->pixels()[0], 0x7777);

    EXPECT_EQ(LoadTGA("mapped.tga", picture), 0);
    ASSERT_EQ(platform::recordedMessageBoxes().size(), boxes + 1);
    EXPECT_EQ(platform::recordedMessageBoxes().back().text, "Invalid TGA file.");
    EXPECT_EQ(platform::recordedMessageBoxes().back().caption, "Error");

    ASSERT_EQ(LoadTGA("picture.tga", picture), 1);
    EXPECT_EQ(picture->pixels()[0], 0x0421);
    EXPECT_EQ(picture->pixels()[1], datagen::rgb555(3, 9, 27));
    FreeGumpBitmap(picture, "test picture");
    FreeGumpBitmap(wide, "test picture");
}

}  // namespace
}  // namespace gumptest
