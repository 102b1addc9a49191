// zq-inspect layout FILE [--line TEXT]... [--data DIR [--png OUT]]: the element tree the client
// parses from a server-described gump's layout text (one element a line, indented by its group
// depth: kind, position, size, page, group, arts, id, state, text), with the lines given in order
// as the layout's texts (UTF-8). With --data the sizes are measured from the install's art and
// fonts as the client's GenericGump measures them, and --png writes the first page it paints.
#include "datafiles.h"
#include "picture.h"
#include "verbs.h"

#include "app/winmain.h"
#include "base/unicode.h"
#include "gfx/font_manager.h"
#include "gump/core/gump_manager.h"
#include "gump/server/generic_gump.h"

#include "platform/file_io.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kUsage = "FILE [--line TEXT]... [--data DIR [--png OUT]]   the elements of a gump layout";

const char* kindName(LayoutKind k)
{
    static const char* const kNames[] = {"group", "gumppic", "tilepic", "resizepic", "text",
                                         "button", "checkbox", "radio", "textentry", "croppedtext"};
    return kNames[static_cast<int>(k)];
}

void printTree(const GenericLayout& l)
{
    std::printf("movable %d closable %d closed-by-close-all %d, %zu elements (%d not made)\n", l.movable ? 1 : 0,
                l.closable ? 1 : 0, l.closedByCloseAll ? 1 : 0, l.elements.size(), l.dropped);
    struct Walk {
        const GenericLayout& l;
        void run(int first) const
        {
            for (int i = first; i >= 0; i = l.elements[static_cast<size_t>(i)].nextSibling) {
                const LayoutElement& e = l.elements[static_cast<size_t>(i)];
                std::printf("%*s%s (%d, %d) %dx%d page %d group %d art %d/%d id %d state %d", e.depth * 2, "",
                            kindName(e.kind), e.x, e.y, e.width, e.height, e.page, e.group, e.art, e.secondArt, e.id,
                            e.state);
                if (!e.text.empty()) std::printf(" \"%s\"", unicodeToUtf8(e.text.c_str()).c_str());
                std::printf("\n");
                run(e.firstChild);
            }
        }
    };
    Walk{l}.run(l.firstTopLevel);
}

int run(const InspectArgs& given)
{
    InspectArgs args = given;
    DataFolders folders;
    folders.data = takeOption(args, "--data");
    std::string png = takeOption(args, "--png");
    std::vector<std::u16string> lines;
    for (std::string line = takeOption(args, "--line", "\x01"); line != "\x01"; line = takeOption(args, "--line", "\x01"))
        lines.push_back(utf8ToUnicode(line));
    if (args.size() != 1) return badArguments("layout", "one layout FILE is required");
    if (!png.empty() && folders.data.empty()) return badArguments("layout", "--png needs --data DIR");
    std::vector<uint8_t> bytes;
    if (!platform::readWholeFile(args[0], bytes)) {
        std::printf("cannot read %s\n", args[0].c_str());
        return 1;
    }
    std::string layout(bytes.begin(), bytes.end());
    if (folders.data.empty()) {
        GenericLayout parsed;
        ParseGenericLayout(layout.data(), layout.size(), lines, parsed);
        printTree(parsed);
        return 0;
    }
    openPictureData(folders);
    FontManager::startup();
    auto* gump = new GenericGump(0, 0, layout, lines, 0, 0);
    printTree(gump->layout());
    std::printf("picture %dx%d\n", gump->width, gump->height);
    int code = 0;
    if (!png.empty()) {
        // The gump's whole size: past its picture (what its elements paint) every pixel is 0.
        const GumpBitmap* picture = gump->frames[0].picture;
        std::vector<uint16_t> pixels(static_cast<size_t>(gump->width) * static_cast<size_t>(gump->height), 0);
        for (int row = 0; picture && row < std::min<int>(picture->height, gump->height); ++row)
            std::copy_n(picture->pixels() + static_cast<size_t>(row) * picture->width,
                        std::min<int>(picture->width, gump->width), pixels.begin() + static_cast<ptrdiff_t>(row) * gump->width);
        if (!writePicturePng(png, pixels, gump->width, gump->height)) code = 2;
    }
    delete gump;
    FontManager::shutdown();
    closeDataFiles();
    return code;
}

const ZqInspectVerb kLayout("layout", kUsage, run);

}  // namespace
