/*
 * Allocates and releases the frame table of a gump through the memory manager, under tags chosen
 * by the caller. A gump's frames and frameCount change together here, so a null table goes with a
 * count of 0.
 */
#include "gump/core/frame_table.h"

#include "gfx/gump_art.h"

#include <new>

void MakeFrameTable(CGump* g, int count, const char* tableTag)
{
    g->frames = static_cast<GumpFrame*>(MemoryManager::GetMem(static_cast<long>(sizeof(GumpFrame) * count), tableTag));
    g->frameCount = g->frames ? count : 0;
    // GetMem returns raw memory, so each frame is constructed in place.
    for (int i = 0; i < g->frameCount; ++i) new (g->frames + i) GumpFrame{};
}

void FreeFrameTable(CGump* g, std::initializer_list<const char*> pictureTags, const char* tableTag)
{
    if (g->frames) {
        int i = 0;
        // Tags pair with frames by position: the first tag frees frame 0's picture. Surplus tags
        // are ignored.
        for (const char* tag : pictureTags) {
            if (i < g->frameCount) FreeGumpBitmap(g->frames[i].picture, tag);
            ++i;
        }
        MemoryManager::FreeMem(g->frames, tableTag);
        g->frames = nullptr;
    }
    g->frameCount = 0;
}

GumpBitmap* NewFramePicture(int w, int h, const char* tag) { return w > 0 && h > 0 ? NewGumpBitmap(w, h, tag) : nullptr; }

void SizeToGumpArt(CGump* g, int32_t art)
{
    int w = 0, h = 0;
    GumpArtGetSize(art, &w, &h);
    g->width = w;
    g->height = h;
    g->pitch = w;
}
