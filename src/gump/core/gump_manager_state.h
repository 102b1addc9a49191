// The gump manager's process-wide state, shared by its list operations (gump_manager.cpp), its
// drawing pass (gump_draw.cpp) and the tooltip's one report of bad frame art (tooltip_gump.cpp).
// Nothing outside those files includes it.
#pragma once

#include "gump/core/gump_manager.h"

#include <cstdint>
#include <string>
#include <vector>

class LanguageSection;

namespace gumpmanager {

// One saved area: its top-left pixel's index in the back buffer (and the same index in the save
// buffer), its size, and the buffer's shape when it was saved.
struct SaveRecord {
    int64_t index = 0;
    int width = 0;
    int height = 0;
    int bufferWidth = 0;
    int64_t bufferPixels = 0;
    Rect area;  // the same pixels in the coordinates of the pass that saved them
};

// A window of the drawing pass and its opaque area on the screen (in the pass's piece; empty: none).
struct Cover {
    CGump* gump = nullptr;
    Rect area;
};

struct State {
    CGump* head = nullptr;
    CGump* tail = nullptr;
    CGump* modal = nullptr;
    // The modal gumps a later one covered, the oldest first: when the modal gump goes (or gives up
    // being modal), the newest of these that is still alive is modal again.
    std::vector<CGump*> modalsBelow;
    CGump* focus = nullptr;
    CGump* mouseon = nullptr;
    CGump* helpText = nullptr;
    CGump* tooltip = nullptr;
    CGump* options = nullptr;
    CGump* radar = nullptr;
    CGump* quest = nullptr;
    CGump* gameView = nullptr;
    CGump* netWaitingBox = nullptr;  // the box the transport opened last, while it lives
    int cascadeX = CGumpManager::kCascadeStart;
    int cascadeY = CGumpManager::kCascadeStart;
    bool dcCreated = false;

    // The drawing pass.
    bool inPass = false;
    GumpDrawTarget target;
    std::vector<SaveRecord> saves;
    size_t passFirstSave = 0;  // the first record of the running pass
    std::vector<Cover> covers;  // the running pass's windows, bottom-up
    CGump* tooltipTarget = nullptr;
    uint32_t tooltipTick = 0;
    bool tooltipSectionsLoaded = false;
    LanguageSection* tooltipSections[9] = {};
    // The tooltip's frame art was found misshapen and reported: once for each start of the manager.
    bool tooltipArtReported = false;
    // The kinds of window that made room for a new one by closing an old one (MakeRoomForGump), each
    // logged once for each start of the manager.
    std::vector<std::string> roomMadeFor;
};

State& state();

// The next gump of a walk after checking it; null at the end of the list, or when it fails its
// check (the failure text is then reported).
CGump* takeChecked(GumpCursor& cursor, const char* failure);

}  // namespace gumpmanager
