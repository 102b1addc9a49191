// zq-inspect tga FILE [--width W --height H] [--png OUT]: the TGA picture as the client's reader
// takes it (the tutorial pictures): the header's fields, the outcome of reading it at the size its
// header names (or at the size given, as a caller that expects that size does), and the picture it
// gives, written as a PNG.
#include "gump/core/tga.h"
#include "picture.h"
#include "platform/file_io.h"
#include "verbs.h"

#include <cstdio>
#include <vector>

namespace {

const char* const kUsage = "FILE [--width W --height H] [--png OUT]   a TGA picture as the client reads it";
constexpr uint64_t kMaxFileBytes = 64ull << 20;

const char* outcome(TgaResult r)
{
    switch (r) {
    case TgaResult::Loaded: return "loaded";
    case TgaResult::SizeMismatch: return "refused quietly: another size than expected";
    case TgaResult::Invalid: return "refused with the box \"Invalid TGA file.\": a form the reader does not take";
    default: return "refused: the file ends early";
    }
}

int runTga(const InspectArgs& given)
{
    InspectArgs args = given;
    std::string png = takeOption(args, "--png");
    std::string widthText = takeOption(args, "--width"), heightText = takeOption(args, "--height");
    if (args.size() != 1) return badArguments("tga", "one file expected");
    std::vector<uint8_t> bytes;
    if (!platform::readWholeFile(args[0], bytes, kMaxFileBytes)) {
        std::printf("cannot read %s\n", args[0].c_str());
        return 0;
    }
    TgaHeader h;
    if (!ReadTgaHeader(bytes.data(), bytes.size(), h)) {
        std::printf("%zu bytes: shorter than the 18-byte header\n", bytes.size());
        return 0;
    }
    std::printf("id length %u, colour map type %u, image type %u%s, %ux%u, %u bits, descriptor 0x%02X (not read)\n",
                h.idLength, h.colorMapType, h.imageType,
                h.imageType == 2 ? " (raw)" : h.imageType == 10 ? " (run-length)" : "", h.width, h.height, h.depth,
                h.descriptor);
    long long w = h.width, hgt = h.height;
    if (!widthText.empty() || !heightText.empty()) {
        if (!parseInteger(widthText, w) || !parseInteger(heightText, hgt) || w < 1 || hgt < 1 || w > 65535 || hgt > 65535)
            return badArguments("tga", "--width and --height take 1-65535 together");
    }
    if (w < 1 || hgt < 1) {
        std::printf("an empty picture: nothing to read\n");
        return 0;
    }
    std::vector<uint16_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(hgt));
    TgaResult r = DecodeTga(bytes.data(), bytes.size(), static_cast<int>(w), static_cast<int>(hgt), pixels.data());
    std::printf("read as %lldx%lld: %s\n", w, hgt, outcome(r));
    if (r == TgaResult::Loaded && !png.empty() && !writePicturePng(png, pixels, static_cast<int>(w), static_cast<int>(hgt)))
        return 2;
    return 0;
}

const ZqInspectVerb kTga("tga", kUsage, runTga);

}  // namespace
