// zq-inspect overview FILE X1 Y1 X2 Y2 WIDTH HEIGHT [--png OUT]: the course window's overview file
// ("mdoredap.rle") as the client reads it for the world rectangle (X1, Y1)-(X2, Y2) on a map of
// WIDTH x HEIGHT: refused with the reason, or the file's size in pixels, the densest count, how many
// map pixels hold land, and with --png the densities as grey (the densest black).
#include "ingame/course_gump.h"
#include "picture.h"
#include "platform/file_io.h"
#include "verbs.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kMaxFileBytes = 64ull << 20;

int runOverview(const InspectArgs& given)
{
    InspectArgs args = given;
    const std::string png = takeOption(args, "--png", "");
    long long v[6] = {};
    if (args.size() != 7) return badArguments("overview", "FILE X1 Y1 X2 Y2 WIDTH HEIGHT expected");
    for (int i = 0; i < 6; ++i)
        if (!parseInteger(args[static_cast<size_t>(i) + 1], v[i]) || v[i] < 0 || v[i] > 65535)
            return badArguments("overview", "the corners and the size are 0 to 65535");
    std::vector<uint8_t> bytes;
    if (!platform::readWholeFile(args[0], bytes, kMaxFileBytes)) {
        std::printf("cannot read %s\n", args[0].c_str());
        return 0;
    }
    OverviewDensity d;
    if (!d.Decode(bytes.data(), bytes.size(), static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                  static_cast<int>(v[3]), static_cast<int>(v[4]), static_cast<int>(v[5]))) {
        std::printf("refused (the error line says why): the window shows its frame alone\n");
        return 0;
    }
    const int32_t columns = static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    const int32_t rows = static_cast<int32_t>(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<uint32_t>(bytes[7]) << 24);
    size_t land = 0;
    for (uint8_t c : d.cells) land += c != 0;
    std::printf("%d x %d pixels of file, a map of %d x %d, densest %d, %zu map pixels with land\n", columns, rows, d.width,
                d.height, d.highest, land);
    if (!png.empty()) {
        std::vector<uint16_t> pixels(d.cells.size());
        for (size_t i = 0; i < d.cells.size(); ++i) {
            const int level = d.cells[i] ? 31 * (d.highest - d.cells[i]) / d.highest : 31;
            pixels[i] = static_cast<uint16_t>(level << 10 | level << 5 | level | (level == 0 ? 1 : 0));
        }
        if (!writePicturePng(png, pixels, d.width, d.height)) return 1;
    }
    return 0;
}

const ZqInspectVerb verb("overview", "FILE X1 Y1 X2 Y2 WIDTH HEIGHT [--png OUT]   the course window's overview file",
                         runOverview);

}  // namespace
