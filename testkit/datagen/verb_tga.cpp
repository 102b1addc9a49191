// zq-datagen tga OUT [--width W] [--height H] [--depth 16|24] [--rle]: writes a TGA picture of a
// colour pattern (the tutorial pictures' format); 640 x 480, 24 bits, raw by default.
#include "datagen/art_writer.h"
#include "datagen/tga_writer.h"
#include "datagen/verbs.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int run(const datagen::VerbArgs& args)
{
    std::string out;
    long width = 640, height = 480, depth = 24;
    datagen::TgaOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--width" || a == "--height" || a == "--depth") && i + 1 < args.size()) {
            char* end = nullptr;
            long v = std::strtol(args[i + 1].c_str(), &end, 0);
            bool ok = end && !*end && (a == "--depth" ? (v == 16 || v == 24) : (v >= 1 && v <= 65535));
            if (!ok) {
                std::fprintf(stderr, "zq-datagen tga: bad value '%s' for %s\n", args[i + 1].c_str(), a.c_str());
                return 2;
            }
            (a == "--width" ? width : a == "--height" ? height : depth) = v;
            ++i;
        } else if (a == "--rle") {
            options.runLength = true;
        } else if (out.empty()) {
            out = a;
        } else {
            std::fprintf(stderr, "zq-datagen tga: unexpected argument '%s'\n", a.c_str());
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: zq-datagen tga OUT [--width W] [--height H] [--depth 16|24] [--rle]\n");
        return 2;
    }
    // Bands of colour with a few flat stretches, so that run-length packets of both kinds occur.
    datagen::Picture p(static_cast<int>(width), static_cast<int>(height));
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.set(x, y, (x / 8) % 3 == 0 ? datagen::rgb555(y % 32, 10, 20) : datagen::rgb555(x % 32, y % 32, (x + y) % 32));
    if (!datagen::writeFile(out, datagen::encodeTga(datagen::tgaFromPicture(p, static_cast<int>(depth)), options))) {
        std::fprintf(stderr, "zq-datagen tga: cannot write '%s'\n", out.c_str());
        return 1;
    }
    return 0;
}

datagen::DatagenVerb verb("tga", "OUT [--width W] [--height H] [--depth 16|24] [--rle]   a TGA picture", run);

}  // namespace
