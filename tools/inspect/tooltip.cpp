// zq-inspect tooltip --data DIR N [--png OUT]: the text the client's tooltips show for tooltip number
// N (from the first of the sections "gt_5400" ... "gt_0000", "tooltips" that holds it, as the gump
// pass looks it up), and with --png the tooltip box the client's ToolTipGump makes of it, as an RGBA
// PNG; "no text" when the number has none.
#include "datafiles.h"
#include "picture.h"
#include "verbs.h"

#include "app/winmain.h"
#include "base/unicode.h"
#include "gump/core/gump_manager.h"
#include "gump/core/tooltip_gump.h"
#include "language/language.h"

#include <cstdio>
#include <vector>

namespace {

const char* const kUsage = "--data DIR N [--png OUT]   the tooltip text of number N, and its box drawn";

int run(const InspectArgs& given)
{
    InspectArgs args = given;
    DataFolders folders;
    folders.data = takeOption(args, "--data");
    std::string png = takeOption(args, "--png");
    if (folders.data.empty()) return badArguments("tooltip", "--data DIR is required");
    long long number = 0;
    if (args.size() != 1 || !parseInteger(args[0], number)) return badArguments("tooltip", "N is required");
    openPictureData(folders);
    LanguageManager::startup();

    const UnicodeString* text = CGumpManager::GetTooltipText(static_cast<int>(number));
    int code = 0;
    if (!text || text->length() == 0) {
        std::printf("no text\n");
    } else {
        std::printf("%s\n", unicodeToUtf8(text->text()).c_str());
        if (!png.empty()) {
            auto* tip = new ToolTipGump(0, 0, text->text());
            const GumpBitmap* picture = tip->frames[0].picture;
            std::vector<uint16_t> pixels(picture->pixels(), picture->pixels() + picture->width * picture->height);
            if (writePicturePng(png, pixels, picture->width, picture->height))
                std::printf("tooltip %dx%d\n", picture->width, picture->height);
            else
                code = 2;
            delete tip;
        }
    }
    LanguageManager::shutdown();
    closeDataFiles();
    return code;
}

const ZqInspectVerb kTooltip("tooltip", kUsage, run);

}  // namespace
