// zq-inspect html --data DIR FILE [--width W] [--flags F] --png OUT: the HTML file (UTF-8 on disk)
// parsed and laid out by the client's own document code with the UTF-16 fonts of the install, at W
// pixels wide (400 when not given), into a picture of the content's height (at least one line, at
// most 8192 rows), written as an RGBA PNG in which pixels left 0 are transparent. Prints the size,
// the title, the runs and links, and each link's target, anchor and pieces. F is the owning box's
// option word (decimal or 0x hex). "no font" and exit 1 when a UTF-16 font is missing.
#include "base/unicode.h"
#include "html/html_document.h"
#include "picture.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char* const kUsage = "--data DIR FILE [--width W] [--flags F] --png OUT   an HTML page laid out as the client does";

constexpr int kMaxRows = 8192;

struct HtmlArguments {
    DataFolders folders;
    std::string file;
    std::string png;
    int width = 400;
    uint32_t flags = 0;
};

bool parse(const InspectArgs& given, HtmlArguments& a)
{
    InspectArgs args = given;
    a.folders.data = takeOption(args, "--data");
    a.folders.cd = takeOption(args, "--cd");
    a.png = takeOption(args, "--png");
    std::string width = takeOption(args, "--width");
    std::string flags = takeOption(args, "--flags");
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
    if (args.size() != 1) return badArguments("html", "wants one FILE"), false;
    a.file = args[0];
    return true;
}

std::string utf8(const std::u16string& s) { return unicodeToUtf8(s.c_str()); }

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
