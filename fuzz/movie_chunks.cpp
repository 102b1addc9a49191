// Fuzzes the intro movie's chunk reader: any bytes as a movie, read as the player reads it (the
// preload, then chunk after chunk, sound decoded as it is read), with the queues emptied as a player
// would. The queues never hold more than 23 entries and every entry lies inside its ring.
// (The rings are not cleared between inputs: the reader writes every byte before an entry names it.)
#include "movie/movie_player.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void check(const MoviePlayer& p)
{
    if (p.videoQueued.load() > kMovieQueueLimit || p.audioQueued.load() > kMovieQueueLimit) std::abort();
    for (const MovieVideoEntry& e : p.videoQueue)
        if (e.chunk && (e.offset + static_cast<size_t>(e.length) > kMovieVideoRingBytes || e.chunk != p.videoRing.get() + e.offset))
            std::abort();
    for (const MovieAudioEntry& e : p.audioQueue)
        if (e.block.load() && e.offset + static_cast<size_t>(e.length) > kMovieAudioRingBytes) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryMovieSource source(data, size);
    MovieControl control;
    control.flags = movieflag::CallerFile;
    control.file = &source;
    // One player for every input, opened again on each as a player can be: its rings (a megabyte)
    // are made once, not mapped and unmapped per input.
    static std::unique_ptr<MoviePlayer> player = MovieCreatePlayer(control);
    MoviePlayer* p = player.get();
    if (!p) return 0;
    p->control = &control;
    if (MovieOpen(*p, nullptr) != 0) {
        MovieCloseFile(*p);
        return 0;
    }
    check(*p);
    for (int round = 0; round < 100000; ++round) {
        MovieReadAhead(*p);
        check(*p);
        // One frame and one sound block a cycle, as the loop and the feeder take them.
        if (MoviePeekVideo(*p)) MovieFreeVideo(*p);
        if (MoviePeekAudio(*p)) MovieFreeAudio(*p);
        if (p->lastReadAhead == kChunkEnd && !MoviePeekVideo(*p) && !MoviePeekAudio(*p)) break;
    }
    MovieCloseFile(*p);
    return 0;
}
