// zq-inspect art --data DIR ID --png OUT [--hue H] [--partial]: art item ID of "artidx.mul" (land art
// below 0x4000, static art from 0x4000) drawn by the client's own blitter and span callback into a
// picture of the item's size, written as an RGBA PNG; "no item" and exit 1 for a missing or damaged
// item.
#include "gfx/skip_draw_handler.h"
#include "picture.h"

#include <cstdio>
#include <vector>

namespace {

const char* const kUsage = "--data DIR ID --png OUT [--hue H] [--partial]   art ID drawn as the client draws it";

int runArt(const InspectArgs& given)
{
    PictureArguments a;
    if (!parsePictureArguments(given, "art", true, a)) return 2;
    openPictureData(a.folders);
    SkipDrawHandler::startup();
    const ArtItem* item = SkipDrawHandler::GetArt(a.id);
    if (!item || item->width() == 0 || item->height() == 0) return noItem();
    SpanCallback span = pictureSpan(a);
    int w = item->width(), h = item->height();
    std::vector<uint16_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    if (item->isLand()) {
        // A land diamond: each stored row through the same callback.
        for (int r = 0; r < h; ++r) {
            LandArtRow row = landArtRow(r);
            span(pixels.data() + r * w + row.start, item->landPixels() + row.offset, row.width);
        }
    } else {
        SkipDrawHandler::SetTarget(pixels.data(), w);
        SkipDrawHandler::Draw(span, item, 0, 0);
    }
    bool ok = writePicturePng(a.png, pixels, w, h);
    if (ok) std::printf("art 0x%04X %dx%d%s\n", static_cast<unsigned>(a.id), w, h, item->isLand() ? " land" : "");
    closeDataFiles();
    return ok ? 0 : 2;
}

const ZqInspectVerb kArt("art", kUsage, runArt);

}  // namespace
