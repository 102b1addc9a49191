// zq-inspect html --data DIR FILE [--width W] [--flags F] --png OUT: the HTML file (UTF-8 on disk)
// parsed and laid out by the client's own document code with the UTF-16 fonts of the install, at W
// pixels wide (400 when not given), into a picture of the content's height (at least one line, at
// most 8192 rows), written as an RGBA PNG in which pixels left 0 are transparent. Prints the size,
// the title, the runs and links, and each link's target, anchor and pieces. F is the owning box's
// option word (decimal or 0x hex). "no font" and exit 1 when a UTF-16 font is missing.
// With --window WxH the page is shown instead in the client's web page window of that size (frame,
// title, buttons, the body box with its frame and scroll bar), drawn as the screen would show it.
#include "base/unicode.h"
#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gump/core/gump.h"
#include "html/html_box.h"
#include "html/html_document.h"
#include "html/html_gump.h"
#include "picture.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "--data DIR FILE [--width W] [--flags F] [--window WxH] --png OUT   an HTML page laid out as the client does";

constexpr int kMaxRows = 8192;

struct HtmlArguments {
    DataFolders folders;
    std::string file;
    std::string png;
    int width = 400;
    uint32_t flags = 0;
    int windowWidth = 0;  // --window: the web page window's size
    int windowHeight = 0;
};

bool parse(const InspectArgs& given, HtmlArguments& a)
{
    InspectArgs args = given;
    a.folders.data = takeOption(args, "--data");
    a.folders.cd = takeOption(args, "--cd");
    a.png = takeOption(args, "--png");
    std::string width = takeOption(args, "--width");
    std::string flags = takeOption(args, "--flags");
    std::string window = takeOption(args, "--window");
    long long v = 0;
    if (a.folders.data.empty()) return badArguments("html", "--data DIR is required"), false;
    if (a.png.empty()) return badArguments("html", "--png OUT is required"), false;
    if (!width.empty()) {
        if (!parseInteger(width, v) || v < 1 || v > 4096) return badArguments("html", "--width wants 1 to 4096 pixels"), false;
        a.width = static_cast<int>(v);
    }
    if (!flags.empty()) {
        if (!parseInteger(flags, v) || v < 0 || v > 0xFFFF) return badArguments("html", "--flags wants 0 to 0xFFFF"), false;
        a.flags = static_cast<uint32_t>(v);
    }
    if (!window.empty()) {
        const size_t by = window.find('x');
        long long w = 0, h = 0;
        if (by == std::string::npos || !parseInteger(window.substr(0, by), w) || !parseInteger(window.substr(by + 1), h) ||
            w < 1 || h < 1 || w > 4096 || h > 4096)
            return badArguments("html", "--window wants WxH, each 1 to 4096 pixels"), false;
        a.windowWidth = static_cast<int>(w);
        a.windowHeight = static_cast<int>(h);
    }
    if (args.size() != 1) return badArguments("html", "wants one FILE"), false;
    a.file = args[0];
    return true;
}

std::string utf8(const std::u16string& s) { return unicodeToUtf8(s.c_str()); }

// A gump and its children as the screen shows them, into a picture: each frame picture colour-keyed,
// a gump without one (a button, a thumb) as its art.
void composite(CGump* g, int ox, int oy, std::vector<uint16_t>& out, int w, int h)
{
    if (!g->visible) return;
    const int gx = ox + g->x, gy = oy + g->y;
    if (const GumpBitmap* p = g->framePicture(g->currentFrame))
        BitmapBlit(CopySpan, p->pixels(), p->width, p->height, gx, gy, out.data(), w, h);
    else if (g->artId > 0)
        GumpArtDraw(CopySpan, g->artId, gx, gy, out.data(), w, h);
    for (CGump* c = g->lastChild; c; c = c->prev) composite(c, gx, gy, out, w, h);
}

// The page in a web page window of the asked size.
bool writeWindow(const HtmlArguments& a, const std::u16string& text)
{
    auto* window = new WebPageGump(0, 0, a.windowWidth, a.windowHeight);
    window->SetPage(text.c_str());
    window->UpdateButtons();
    std::vector<uint16_t> pixels(static_cast<size_t>(window->width) * static_cast<size_t>(window->height), 0);
    composite(window, 0, 0, pixels, window->width, window->height);
    const bool ok = writePicturePng(a.png, pixels, window->width, window->height);
    if (ok) std::printf("window %dx%d title '%s'\n", window->width, window->height, utf8(window->title()).c_str());
    delete window;
    return ok;
}

int runHtml(const InspectArgs& given)
{
    HtmlArguments a;
    if (!parse(given, a)) return 2;
    std::ifstream in(a.file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zq-inspect html: cannot read %s\n", a.file.c_str());
        return 2;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    openPictureData(a.folders);
    if (!openUnicodeFonts()) {
        std::printf("no font\n");
        closeDataFiles();
        return 1;
    }
    std::u16string text = utf8ToUnicode(bytes);
    if (a.windowWidth > 0) {
        const bool shown = writeWindow(a, text);
        UnicodeFontsUnload();
        closeDataFiles();
        return shown ? 0 : 2;
    }
    HTMLDocument doc(text.c_str(), a.flags);
    // The content height first (a one-row picture), then the picture of that height.
    std::vector<uint16_t> row(static_cast<size_t>(a.width), 0);
    int height = std::clamp(doc.Layout(row.data(), a.width, 1, nullptr, 0, -1, -1, false), kHTMLLineHeight, kMaxRows);
    std::vector<uint16_t> pixels(static_cast<size_t>(a.width) * static_cast<size_t>(height), 0);
    doc.Layout(pixels.data(), a.width, height, nullptr, 0, -1, -1, true);
    bool ok = writePicturePng(a.png, pixels, a.width, height);
    if (ok) {
        std::printf("html %dx%d title '%s', %d runs, %d links\n", a.width, height, utf8(doc.title()).c_str(), doc.runCount(),
                    doc.linkCount());
        for (int i = 0; i < doc.linkCount(); ++i) {
            const HTMLLink& l = doc.links()[static_cast<size_t>(i)];
            std::printf("link %d name '%s' target '%s'%s anchor %d pieces", i, utf8(l.name).c_str(), utf8(l.target).c_str(),
                        l.internal ? " internal" : "", l.anchorY);
            for (int p = 0; p < l.pieceCount; ++p)
                std::printf(" %d,%d-%d,%d", l.pieces[p].left, l.pieces[p].top, l.pieces[p].right, l.pieces[p].bottom);
            std::printf("\n");
        }
    }
    UnicodeFontsUnload();
    closeDataFiles();
    return ok ? 0 : 2;
}

const ZqInspectVerb kHtml("html", kUsage, runHtml);

}  // namespace
