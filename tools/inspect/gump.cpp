// zq-inspect gump --data DIR ID --png OUT [--hue H]: gump art item ID of "gumpidx.mul" drawn by the
// client's gump art blitter into a picture of its size, written as an RGBA PNG; "no item" and
// exit 1 for a missing or damaged item.
#include "gfx/gump_art.h"
#include "picture.h"

#include <cstdio>
#include <vector>

namespace {

const char* const kUsage = "--data DIR ID --png OUT [--hue H]   gump art ID drawn as the client draws it";

int runGump(const InspectArgs& given)
{
    PictureArguments a;
    if (!parsePictureArguments(given, "gump", false, a)) return 2;
    openPictureData(a.folders);
    int w = 0, h = 0;
    GumpArtGetSize(a.id, &w, &h);
    if (w == 0 || h == 0) return noItem();
    SpanCallback span = pictureSpan(a);
    std::vector<uint16_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    GumpArtDraw(span, a.id, 0, 0, pixels.data(), w, h);
    bool ok = writePicturePng(a.png, pixels, w, h);
    if (ok) std::printf("gump 0x%04X %dx%d\n", static_cast<unsigned>(a.id), w, h);
    closeDataFiles();
    return ok ? 0 : 2;
}

const ZqInspectVerb kGump("gump", kUsage, runGump);

}  // namespace
