// The demo install's art for the journal window: the strip of its background (2080-2083), the
// arrows, ornaments, follow toggle, minimise and resize buttons, the minimised picture (2084-2096)
// and the scroll thumb (31), drawn here as parchment and wood.
#pragma once

#include "datagen/art_writer.h"

#include <cstdint>
#include <vector>

namespace datagen {

std::vector<int32_t> demoJournalArtIds();
// The picture of one of them; an empty picture for another id.
Picture demoJournalPicture(int32_t id);

}  // namespace datagen
