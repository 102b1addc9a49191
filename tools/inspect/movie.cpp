// zq-inspect movie --data DIR FILE [--wav OUT] [--frames DIR]: an intro movie ("music\intro.wve")
// read as the client's player reads it: one line per chunk (tag, size, the reader's result), each
// video frame decoded (kind, size, or why it was refused) and each audio block's coding and length.
// --wav writes the decoded sound as a 16-bit stereo WAV, --frames each decoded frame as
// DIR/frame-NNN.png (the picture as decoded, before any doubling or interlace).
#include "verbs.h"

#include "movie/movie_player.h"
#include "platform/display.h"
#include "platform/wav.h"

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

const char* resultName(int r)
{
    switch (r) {
    case kChunkHeader: return "audio header";
    case kChunkVideo: return "video queued";
    case kChunkAudio: return "audio queued";
    case kChunkWaiting: return "waits for room";
    case kChunkSkipped: return "skipped";
    case kChunkEnd: return "end";
    case kChunkError: return "error, skipped";
    default: return "?";
    }
}

// Bytes outside printable ASCII become dots, so 'S', 'C', 0, 'l' is shown as "SC.l" and a damaged
// tag can't upset the output.
std::string tagText(const uint8_t t[4])
{
    std::string s;
    for (int i = 0; i < 4; ++i) s += (t[i] >= 32 && t[i] < 127) ? static_cast<char>(t[i]) : '.';
    return s;
}

int run(const InspectArgs& input)
{
    InspectArgs args = input;
    std::string dir = takeOption(args, "--data");
    std::string wav = takeOption(args, "--wav");
    std::string framesDir = takeOption(args, "--frames");
    if (dir.empty()) return badArguments("movie", "--data DIR is needed");
    if (args.size() != 1) return badArguments("movie", "one movie FILE is needed");
    std::string name = args[0];
    // Movie names may use backslashes, which would not separate folders on every platform:
    // "music\intro.wve" becomes "music/intro.wve" under the data folder.
    for (char& c : name)
        if (c == '\\') c = '/';
    std::filesystem::path path = std::filesystem::path(dir) / name;
    std::error_code ec;
    // The error_code form reports a failed lookup as false instead of throwing, so it ends in the
    // message below.
    if (!std::filesystem::is_regular_file(path, ec)) {
        std::fprintf(stderr, "zq-inspect movie: no file '%s'\n", path.string().c_str());
        return 1;
    }
    if (!framesDir.empty()) std::filesystem::create_directories(framesDir, ec);

    // No sound device and nothing presented: the reader and the decoders alone.
    std::vector<uint16_t> screen(640 * 480, 0);
    // The surface is made over the memory of screen, control points to the surface, and the player
    // is created from control. Declared in this order, they are destroyed in reverse, the player
    // first.
    MovieFrontSurface front = MovieMemorySurface(screen.data(), 640, 480, false);
    MovieControl control;
    control.front = &front;
    std::unique_ptr<MoviePlayer> player = MovieCreatePlayer(control);
    // The short circuit keeps the steps in order: create, open, then prepare the video output.
    // MovieOpenFile reports success as 0, while VideoInitOutput returns true.
    if (!player || MovieOpenFile(*player, path.string().c_str()) != 0 || !VideoInitOutput(*player)) {
        std::fprintf(stderr, "zq-inspect movie: cannot open '%s'\n", path.string().c_str());
        return 1;
    }
    std::printf("movie:       %s\n", path.string().c_str());
    std::printf("has audio:   %s\n", control.hasAudio.load() ? "yes" : "no (its first tag is not SEAD, SCHl or 1SNh)");

    std::vector<int16_t> sound;
    int rate = 0;
    int chunk = 0, frames = 0, refused = 0;
    // Each turn reads one chunk, then takes at most one video and one audio entry off the queues.
    // Emptying them here lets a reader that waits for room go on in a later turn.
    for (;;) {
        int r = MovieReadChunk(*player);
        std::printf("chunk %4d:  %s size %u -> %d (%s)\n", chunk++, tagText(player->lastTag).c_str(), player->lastSize,
                    r, resultName(r));
        if (r == kChunkHeader)
            std::printf("             format: %d channels, %d Hz, %d bits, compression %d\n", player->audioFormat.channels,
                        player->audioFormat.sampleRate, player->audioFormat.bitsPerSample, player->audioFormat.compression);
        // Peeking leaves the entry in the queue, so e is used only up to MovieFreeVideo.
        if (const MovieVideoEntry* e = MoviePeekVideo(*player)) {
            bool ok = VideoDecodeFrame(*player, e->kind, e->chunk, e->length);
            std::printf("             frame %d: kind %d, %d x %d%s\n", frames, e->kind, control.pictureWidth,
                        control.pictureHeight, ok ? "" : ", refused");
            // A refused frame is still counted, freed and followed by a buffer swap. File numbers
            // therefore follow the movie: if frame 1 is refused, frame-000.png is followed by
            // frame-002.png.
            if (!ok) ++refused;
            if (ok && !framesDir.empty() && control.currentFrame) {
                platform::Frame f;
                f.width = control.currentFrame->width;
                f.height = control.currentFrame->height;
                // Copies width times height pixels out of the current frame before
                // VideoSwapBuffers is called.
                f.pixels.assign(control.currentFrame->pixels,
                                control.currentFrame->pixels + static_cast<size_t>(f.width) * static_cast<size_t>(f.height));
                char file[64];
                std::snprintf(file, sizeof file, "frame-%03d.png", frames);
                std::string error;
                // A failed write is reported and decoding goes on with the next frame.
                if (!platform::writeFramePng(f, (std::filesystem::path(framesDir) / file).string(), &error))
                    std::fprintf(stderr, "zq-inspect movie: %s\n", error.c_str());
            }
            ++frames;
            MovieFreeVideo(*player);
            VideoSwapBuffers(*player);
        }
        if (const MovieAudioEntry* e = MoviePeekAudio(*player)) {
            const int16_t* block = reinterpret_cast<const int16_t*>(e->block.load());
            // The length is in bytes and a 16-bit stereo frame takes 4, so 4096 bytes are 1024
            // frames here and 2048 samples in the copy below.
            std::printf("             audio: compression %d, %u frames\n", player->audioFormat.compression, e->length / 4);
            // The first audio block fixes the rate for the whole output; a later header does not
            // change it.
            if (rate == 0) rate = player->audioFormat.sampleRate;
            // The samples must be copied before MovieFreeAudio gives the block back.
            sound.insert(sound.end(), block, block + e->length / 2);
            MovieFreeAudio(*player);
        }
        // Tested last, so that entries still queued when the end is reached get one more turn at
        // being taken.
        if (r == kChunkEnd) break;
    }
    std::printf("frames:      %d (%d refused)\n", frames, refused);
    std::printf("sound:       %zu frames at %d Hz\n", sound.size() / 2, rate);
    if (!wav.empty()) {
        std::string error;
        // Without any audio block the rate is still 0, and 22050 is written in its place.
        if (!platform::writeWavFile(wav, rate > 0 ? static_cast<uint32_t>(rate) : 22050, 2, sound, &error)) {
            std::fprintf(stderr, "zq-inspect movie: %s\n", error.c_str());
            return 1;
        }
        std::printf("wav:         %s\n", wav.c_str());
    }
    // The video output is released while the player still has its file open; the player object
    // itself goes at return.
    VideoReleaseOutput(*player);
    MovieCloseFile(*player);
    return 0;
}

const ZqInspectVerb kVerb("movie", "--data DIR FILE [--wav OUT] [--frames DIR]   an intro movie as the player reads it", run);

}  // namespace
