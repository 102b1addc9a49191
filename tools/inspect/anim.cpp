// zq-inspect anim --data DIR BODY ACTION DIRECTION FRAME --png OUT [--hue H]: one frame of
// "anim.idx"/"anim.mul" as the client decodes it: the group of body, action and direction (0-7,
// mirrored where the client mirrors it), drawn by the client's own frame blitter (with the hue word
// H: bit 15 partial, bit 14 darkening) into a picture of the frame's bounds, written as an RGBA PNG,
// and a line with the group's index, its frame count, the frame's centre and size; "no frame" and
// exit 1 for a missing or damaged group or frame.
#include "gfx/hue.h"
#include "gfx/skip_draw_handler.h"
#include "picture.h"
#include "world_tables.h"
#include "world/model/animgroup.h"
#include "world/model/drawmanager.h"
#include "world/model/mobileanim.h"

#include <cstdio>
#include <vector>

namespace {

const char* const kUsage =
    "--data DIR BODY ACTION DIRECTION FRAME --png OUT [--hue H]   one animation frame as the client draws it";

int run(const InspectArgs& given)
{
    InspectArgs args = given;
    DataFolders folders;
    if (!takeWorldFolders(args, "anim", folders)) return 2;
    std::string png = takeOption(args, "--png"), hueText = takeOption(args, "--hue");
    if (png.empty()) return badArguments("anim", "--png OUT is required");
    long long body = 0, action = 0, direction = 0, frame = 0, hue = 0;
    if (args.size() != 4 || !parseInteger(args[0], body) || !parseInteger(args[1], action) ||
        !parseInteger(args[2], direction) || !parseInteger(args[3], frame) || body < 0 || body > 0x3FFF || action < 0 ||
        action > 34 || direction < 0 || direction > 7 || frame < 0 || frame > 0xFFFF)
        return badArguments("anim", "wants BODY (0-0x3FFF) ACTION (0-34) DIRECTION (0-7) FRAME");
    if (!hueText.empty() && (!parseInteger(hueText, hue) || hue < 0 || hue > 0xFFFF))
        return badArguments("anim", "--hue wants a hue word, 0 to 0xFFFF");

    openPictureData(folders);
    const int32_t index = AnimationIndex(static_cast<int>(body), static_cast<int>(action), static_cast<int>(direction));
    const AnimGroup* group = GetAnimGroup(index);
    AnimFrame f;
    if (!group || !group->frame(static_cast<int32_t>(frame), f) || f.width == 0 || f.height == 0) {
        std::printf("no frame (index %d%s)\n", index, group ? "" : ", no group");
        closeDataFiles();
        return 1;
    }
    const bool mirror = AnimDirectionMirrored(static_cast<int>(direction));
    // The frame's ground point placed so that its bounds fill the picture.
    const Rect b = AnimFrameBounds(f, 0, 0, mirror);
    const int w = b.right - b.left, h = b.bottom - b.top;
    std::vector<uint16_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    DrawManager::scrollX = DrawManager::scrollY = 0;
    SkipDrawHandler::SetTarget(pixels.data(), w);
    DrawAnimFrame(mirror, static_cast<uint16_t>(hue), -b.left, -b.top, Rect{0, 0, w, h}, f);
    SkipDrawHandler::SetTarget(nullptr, 0);
    bool ok = writePicturePng(png, pixels, w, h);
    if (ok)
        std::printf("anim index %d frames %d frame %lld centre %d,%d size %dx%d%s%s\n", index, group->frameCount(), frame,
                    f.centreX, f.centreY, f.width, f.height, mirror ? " mirrored" : "",
                    group->damagedFrames() ? " (damaged frames in the group)" : "");
    closeDataFiles();
    return ok ? 0 : 2;
}

const ZqInspectVerb kVerb("anim", kUsage, run);

}  // namespace
