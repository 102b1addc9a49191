// The movie player: PlayMovie, the playback loop (inline or on a thread of its own) with its state
// word and pacing against the audio clock, and the subtitle drawn into each frame.
#include "movie/movie_player.h"

#include "base/report.h"
#include "base/unicode.h"
#include "language/language.h"
#include "platform/clock.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct TextSettings {
    std::mutex mutex;
    const LanguageSection* section = nullptr;
    MovieTextMeasure measure;
    MovieTextDraw draw;
};
TextSettings& textSettings()
{
    static TextSettings s;
    return s;
}

constexpr int kSubtitleX = 640;  // the subtitle is centred on a 640-pixel line
constexpr int kSubtitleY = 200;
constexpr uint32_t kSubtitleColour = 31;
constexpr int kSubtitleRight = 639;
constexpr int kSubtitleBottom = 469;

constexpr uint32_t kPauseMs = 20;
constexpr int kPacingTries = 102;
constexpr int kAudioLead = 5;  // frames the fed audio runs ahead of the picture

}  // namespace

void SetMovieTextSection(const LanguageSection* section)
{
    std::lock_guard<std::mutex> lock(textSettings().mutex);
    textSettings().section = section;
}

void SetMovieTextMeasureCallback(MovieTextMeasure measure)
{
    std::lock_guard<std::mutex> lock(textSettings().mutex);
    textSettings().measure = std::move(measure);
}

void SetMovieTextDrawCallback(MovieTextDraw draw)
{
    std::lock_guard<std::mutex> lock(textSettings().mutex);
    textSettings().draw = std::move(draw);
}

namespace {
// The current frame's pixels as the decoder left them, and put back after the subtitled frame was
// presented.
void keepDecodedPicture(const MovieControl& c, std::vector<uint16_t>& kept)
{
    const MovieFrame* f = c.currentFrame;
    if (!f || !f->pixels || f->pitch <= 0 || f->height <= 0) return kept.clear();
    kept.assign(f->pixels, f->pixels + static_cast<size_t>(f->pitch) * static_cast<size_t>(f->height));
}
void putDecodedPictureBack(MovieControl& c, const std::vector<uint16_t>& kept)
{
    MovieFrame* f = c.currentFrame;
    if (!f || !f->pixels || f->pitch <= 0 || f->height <= 0) return;
    if (kept.size() != static_cast<size_t>(f->pitch) * static_cast<size_t>(f->height)) return;
    std::copy(kept.begin(), kept.end(), f->pixels);
}
}  // namespace

const char16_t* MovieDrawSubtitle(MoviePlayer& p)
{
    MovieControl& c = *p.control;
    MovieFrame* frame = c.currentFrame;
    if (!frame || !frame->pixels || frame->width <= 0 || frame->height <= 0) return nullptr;
    TextSettings& s = textSettings();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.section) return nullptr;
    int number = -1;
    const UnicodeString* text = s.section->getStrForFrame(c.frameClock.load(), number);
    if (!text || number == -1 || !text->text()) return nullptr;
    if (s.measure && s.draw) {
        MovieSurfaceDescription d{frame->width, frame->height, c.format.bitsPerPixel};
        int width = 0, height = 0;
        int extent = s.measure(text->text(), width, height, d);
        // Clipped to the frame itself as well: a frame smaller than 640 x 470 is never drawn past.
        MovieClip clip{0, 0, std::min(kSubtitleRight, frame->width - 1), std::min(kSubtitleBottom, frame->height - 1)};
        s.draw(frame->pixels, frame->pitch, text->text(), (kSubtitleX - extent) / 2, kSubtitleY, kSubtitleColour, clip);
    }
    return text->text();
}

void MoviePlayInline(MoviePlayer& p)
{
    std::vector<uint16_t> decoded;  // the current frame as decoded, while a subtitle is shown
    MovieControl& c = *p.control;
    // Thread priorities are not set: the playback runs at the normal priority.
    if (MovieAudioStartThread(p) != 0) {
        MovieAudioReleaseBuffer(p);
        c.state.store(kMovieFinished);
        return;
    }
    c.framesBehind = 0;
    c.state.store(kMovieRunning);
    for (;;) {
        int32_t old = c.state.exchange(kMoviePlaying);
        if (old == kMoviePaused) {
            c.state.store(kMoviePaused);
            do {
                MovieSleep(p, kPauseMs);
                old = c.state.exchange(kMoviePaused);
            } while (old == kMoviePaused);
            c.state.store(old);
        }
        if (old == kMovieStop) break;
        if (old != kMoviePlaying) continue;

        MovieSleep(p, 0);
        MovieReadAhead(p);
        if (!p.bufferStarted.load() && c.hasAudio.load()) {
            MovieAudioCreateBuffer(p);
            p.audioClock.store(0);
        }

        bool stop = false;
        if (const MovieVideoEntry* e = MoviePeekVideo(p)) {
            if (c.framesBehind > 1) {
                // Behind the sound: indexed frames are decoded (the next ones build on them) but not
                // shown, transform-coded ones are dropped.
                if (e->kind == 1 || e->kind == 2) VideoDecodeFrame(p, e->kind, e->chunk, e->length);
            } else {
                VideoDecodeFrame(p, e->kind, e->chunk, e->length);
                // The next frame of a transform kind builds on this one: it keeps the decoded
                // picture, and only the presented one carries the subtitle (else each subtitle
                // smears into the frames after it).
                keepDecodedPicture(c, decoded);
                const bool subtitled = MovieDrawSubtitle(p) != nullptr;
                VideoPresentFrame(p);
                if (subtitled) putDecodedPictureBack(c, decoded);
            }
            if ((c.flags & movieflag::FrameCallback) && c.frameCallback && c.frameCallback() != 0) stop = true;
            MovieFreeVideo(p);
            VideoSwapBuffers(p);
        }
        c.frameClock.fetch_add(1);
        if (stop) break;
        bool queuesEmpty = p.videoQueued.load() == 0 && (!c.hasAudio.load() || p.audioQueued.load() == 0);
        if (queuesEmpty && p.readingEnded) break;
        if (!c.hasAudio.load()) continue;

        for (int i = 0; i < kPacingTries && c.frameClock.load() - (p.audioClock.load() - kAudioLead) >= 1; ++i) {
            MovieSleep(p, 0);
            MovieSleep(p, 3);
        }
        c.framesBehind = std::max(0, (p.audioClock.load() - kAudioLead) - c.frameClock.load());
    }
    MovieAudioStopThread(p);
    MovieAudioReleaseBuffer(p);
    c.state.store(kMovieFinished);
}

void MovieFinish(std::unique_ptr<MoviePlayer> p)
{
    if (!p) return;
    MovieControl& c = *p->control;
    MovieCloseFile(*p);
    MovieAudioShutdownDevice(*p);
    VideoReleaseOutput(*p);
    c.player.store(nullptr);
    p.reset();
    // The last touch of the control record: from here on its owner may release it.
    c.state.store(kMovieFreed);
}

int32_t MovieWaitForStart(MovieControl& c)
{
    for (;;) {
        int32_t s = c.state.load();
        // Playing, or beyond it: paused or stopped by a callback of the owner, finished, freed.
        if (s >= kMoviePlaying) return s;
        platform::clock().sleepMs(kPauseMs);
        std::this_thread::yield();
    }
}

MovieControl* PlayMovie(const char* fileName, MovieControl* control)
{
    if (!control) return nullptr;
    MovieControl& c = *control;
    std::unique_ptr<MoviePlayer> p = MovieCreatePlayer(c);
    if (!p) return nullptr;
    c.currentFrame = nullptr;
    c.previousFrame = nullptr;
    c.frameClock.store(0);
    c.audioClockFlag.store(false);
    if (MovieOpen(*p, fileName) != 0) {
        MovieCloseFile(*p);
        return nullptr;
    }
    c.player.store(p.get());
    MovieAudioInitDevice(*p);
    if (!c.audioClockFlag.load()) VideoInitOutput(*p);
    c.state.store(kMovieOpened);
    p->freeOnFinish = true;

    if (c.flags & movieflag::Threaded) {
        MoviePlayer* raw = p.release();
        std::thread([raw] {
            MoviePlayInline(*raw);
            MovieFinish(std::unique_ptr<MoviePlayer>(raw));
        }).detach();
        MovieWaitForStart(c);
        return control;
    }
    MoviePlayInline(*p);
    MovieFinish(std::move(p));
    return nullptr;
}
