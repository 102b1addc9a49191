// The movie's chunk reader: the sources, the player's rings and queues, the chunk catalogue, the
// read-ahead and closing the file.
#include "movie/movie_player.h"

#include "base/bytes.h"
#include "base/report.h"

#include <algorithm>
#include <cstring>
#include <new>

// ---------------------------------------------------------------------------------------------------
// Sources

std::unique_ptr<FileMovieSource> FileMovieSource::open(const char* path)
{
    if (!path) return nullptr;
    std::unique_ptr<FileMovieSource> s(new (std::nothrow) FileMovieSource);
    if (!s) return nullptr;
    s->m_file = std::fopen(path, "rbe");  // close-on-exec
    if (!s->m_file) return nullptr;
    s->m_buffer.resize(16 * 1024);
    // The stream works in m_buffer, so the buffer must be set before the first read and must not
    // be resized while the file is open. On failure the unique_ptr runs the destructor, which
    // closes the file.
    if (std::setvbuf(s->m_file, s->m_buffer.data(), _IOFBF, s->m_buffer.size()) != 0) return nullptr;
    return s;
}

// The body runs before the members are destroyed, so m_buffer still exists while fclose uses the
// stream.
FileMovieSource::~FileMovieSource()
{
    if (m_file) std::fclose(m_file);
}

// A short count means the end or an error after some bytes arrived; -1 is kept for an error with
// nothing read. Callers take 0 as the end of the movie.
long FileMovieSource::read(uint8_t* out, size_t n)
{
    if (n == 0) return 0;
    size_t got = std::fread(out, 1, n, m_file);
    if (got == 0 && std::ferror(m_file)) return -1;
    return static_cast<long>(got);
}

bool FileMovieSource::skip(size_t n)
{
    // Skipped bytes are read through, so that a skip never moves past the end of the file.
    uint8_t scratch[4096];
    while (n > 0) {
        size_t step = std::min(n, sizeof scratch);
        size_t got = std::fread(scratch, 1, step, m_file);
        // Running into the end of the file counts as success, and the next read then returns 0.
        // False is left for an I/O error.
        if (got < step) return !std::ferror(m_file);
        n -= step;
    }
    return true;
}

// Reads, then seeks back by what was really read, so a file shorter than n gives false with its
// position restored.
bool FileMovieSource::peek(uint8_t* out, size_t n)
{
    size_t got = std::fread(out, 1, n, m_file);
    if (got > 0 && std::fseek(m_file, -static_cast<long>(got), SEEK_CUR) != 0) return false;
    return got == n;
}

long MemoryMovieSource::read(uint8_t* out, size_t n)
{
    // The position moves by at most what is left, so m_size - m_position does not wrap and a read
    // at the end gives 0.
    size_t got = std::min(n, m_size - m_position);
    if (got) std::memcpy(out, m_data + m_position, got);
    m_position += got;
    return static_cast<long>(got);
}

bool MemoryMovieSource::skip(size_t n)
{
    m_position += std::min(n, m_size - m_position);
    return true;
}

bool MemoryMovieSource::peek(uint8_t* out, size_t n)
{
    if (m_size - m_position < n) return false;
    std::memcpy(out, m_data + m_position, n);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The catalogue

namespace {
bool tagIs(const uint8_t t[4], const char* name) { return std::memcmp(t, name, 4) == 0; }
bool tagIn(const uint8_t t[4], std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (tagIs(t, n)) return true;
    return false;
}
}  // namespace

MovieTag MovieClassifyTag(const uint8_t t[4])
{
    if (tagIn(t, {"SCHl", "lHCS", "1SNh"})) return MovieTag::AudioHeader;
    if (tagIs(t, "SEAD")) return MovieTag::FixedAudio;
    if (tagIn(t, {"SCCl", "lCCS", "SCLl", "lLCS"})) return MovieTag::AudioSkip;
    if (tagIn(t, {"SCDl", "1SNd", "SNDC", "CDNS"})) return MovieTag::AudioData;
    if (tagIn(t, {"SCEl", "1SNe", "SEND"})) return MovieTag::End;
    if (tagIn(t, {"kVGT", "TGVk"})) return MovieTag::Video1;
    if (tagIn(t, {"fVGT", "TGVf"})) return MovieTag::Video2;
    if (tagIn(t, {"pQGT", "MZNf"})) return MovieTag::Video3;
    if (tagIn(t, {"pIQT", "ZN2f"})) return MovieTag::Video4;
    return MovieTag::Unknown;
}

// ---------------------------------------------------------------------------------------------------
// The player's rings and queues

std::unique_ptr<MoviePlayer> MovieCreatePlayer(MovieControl& control)
{
    // Null when there is no memory. The rings are not made here but in MovieOpenFile, so a new
    // player cannot take chunks yet.
    std::unique_ptr<MoviePlayer> p(new (std::nothrow) MoviePlayer);
    if (p) p->control = &control;
    return p;
}

const MovieVideoEntry* MoviePeekVideo(const MoviePlayer& p)
{
    if (p.videoQueued.load() <= 0) return nullptr;
    // The indexes run on without wrapping and the remainder picks the slot: read index 25 is slot
    // 1. The entry stays queued, and its ring bytes held, until MovieFreeVideo.
    const MovieVideoEntry& e = p.videoQueue[p.videoReadIndex.load() % kMovieQueueEntries];
    return e.chunk ? &e : nullptr;
}

void MovieFreeVideo(MoviePlayer& p)
{
    MovieVideoEntry& e = p.videoQueue[p.videoReadIndex.load() % kMovieQueueEntries];
    // A call with nothing queued changes nothing, so the count cannot drop below zero. Clearing
    // the chunk pointer also gives its ring bytes back to videoSpaceHeld, so the decoder must be
    // done with them.
    if (!e.chunk) return;
    e.chunk = nullptr;
    p.videoReadIndex.fetch_add(1);
    p.videoQueued.fetch_sub(1);
}

const MovieAudioEntry* MoviePeekAudio(const MoviePlayer& p)
{
    if (p.audioQueued.load() <= 0) return nullptr;
    const MovieAudioEntry& e = p.audioQueue[p.audioReadIndex.load() % kMovieQueueEntries];
    return e.block.load() ? &e : nullptr;
}

void MovieFreeAudio(MoviePlayer& p)
{
    MovieAudioEntry& e = p.audioQueue[p.audioReadIndex.load() % kMovieQueueEntries];
    // Once the block pointer is null the reader may decode new sound over these bytes, so the
    // feeder must have copied the block out before it calls this.
    if (!e.block.load()) return;
    // The entry is free before the count says so: a reader that sees the lower count finds it free.
    e.block.store(nullptr);
    p.audioReadIndex.fetch_add(1);
    p.audioQueued.fetch_sub(1);
}

namespace {

// A preload round reads two chunks, so 20 queued blocks can become 22, still under
// kMovieQueueLimit.
constexpr int kPreloadAudioBlocks = 21;
constexpr int kPreloadVideoChunks = 20;
// MovieReadAhead starts with at most 21 entries in a queue and reads up to two chunks, which
// reaches 23, exactly kMovieQueueLimit.
constexpr int kReadAheadLimit = 22;

// Half-open ranges: 100 bytes at 0 and 50 bytes at 100 only touch and do not overlap.
bool overlaps(size_t a, size_t aLength, size_t b, size_t bLength) { return a < b + bLength && b < a + aLength; }

// True while a queued chunk still holds some of [offset, offset + length) of the ring.
bool videoSpaceHeld(const MoviePlayer& p, size_t offset, size_t length)
{
    for (const MovieVideoEntry& e : p.videoQueue)
        if (e.chunk && overlaps(offset, length, e.offset, e.length)) return true;
    return false;
}
bool audioSpaceHeld(const MoviePlayer& p, size_t offset, size_t length)
{
    for (const MovieAudioEntry& e : p.audioQueue)
        if (e.block.load() && overlaps(offset, length, e.offset, e.length)) return true;
    return false;
}

// The end is final until the player is opened again: each later MovieReadChunk returns kChunkEnd
// at once. Entries already queued still play, since the playback loop also waits for its queues to
// empty.
int endReading(MoviePlayer& p)
{
    p.readingEnded = true;
    p.pending = false;
    return kChunkEnd;
}

int tooBig(MoviePlayer& p, const char* what, uint32_t length, size_t limit)
{
    ZQReport::error("MovieReadChunk: a %s chunk of %u bytes is larger than its buffer of %zu; the movie ends here.\n",
                    what, length, limit);
    return endReading(p);
}

// Reads a payload: 1 when it is all there, otherwise the chunk result (the reading ends).
int readPayload(MoviePlayer& p, uint8_t* to, uint32_t length)
{
    // An empty payload must not reach the source, whose answer of 0 bytes would be taken for the
    // end of the movie.
    if (length == 0) return 1;
    long got = p.source->read(to, length);
    if (got < 0) {
        ZQReport::error("MovieReadChunk: the movie cannot be read.\n");
        p.readingEnded = true;
        p.pending = false;
        // The error is reported once as kChunkError; with readingEnded set, the next read gives
        // kChunkEnd.
        return kChunkError;
    }
    if (got == 0) return endReading(p);
    if (static_cast<uint32_t>(got) < length) {
        ZQReport::warning("MovieReadChunk: the movie ends inside a chunk.\n");
        return endReading(p);
    }
    return 1;
}

// The chunk's header is already consumed, so its tag and length are kept here for the retry.
// payloadRead tells whether the payload sits in the work buffer (audio) or is still unread in the
// source (video).
int waitForRoom(MoviePlayer& p, MovieTag tag, uint32_t length, bool payloadRead)
{
    p.pending = true;
    p.pendingTag = tag;
    p.pendingLength = length;
    p.pendingPayloadRead = payloadRead;
    return kChunkWaiting;
}

int queueVideoChunk(MoviePlayer& p, MovieTag tag, uint32_t length)
{
    if (length >= kMovieVideoRingBytes) return tooBig(p, "video", length, kMovieVideoRingBytes);
    if (p.videoQueued.load() >= kMovieQueueLimit) return waitForRoom(p, tag, length, false);
    // A chunk is never split over the end of the ring, so the decoder gets one contiguous run.
    // With videoWrite at 690000 and a length of 20000, the sum 710000 passes 700000 and the chunk
    // goes to offset 0.
    if (p.videoWrite + length >= kMovieVideoRingBytes) p.videoWrite = 0;
    // Must come before the payload is read, because reading writes straight into the ring and
    // would overwrite a chunk still queued there.
    if (videoSpaceHeld(p, p.videoWrite, length)) return waitForRoom(p, tag, length, false);
    p.pending = false;
    uint8_t* at = p.videoRing.get() + p.videoWrite;
    int r = readPayload(p, at, length);
    if (r != 1) return r;
    MovieVideoEntry& e = p.videoQueue[p.videoWriteIndex.load() % kMovieQueueEntries];
    e.offset = static_cast<uint32_t>(p.videoWrite);
    e.length = length;
    // Relies on Video1 to Video4 being consecutive in MovieTag: Video3 gives kind 3. The playback
    // loop tells kinds 1 and 2 from the others when it is behind the sound.
    e.kind = 1 + static_cast<int>(tag) - static_cast<int>(MovieTag::Video1);
    e.chunk = at;
    p.videoWrite += length;
    p.videoWriteIndex.fetch_add(1);
    p.videoQueued.fetch_add(1);
    p.frameCounter.fetch_add(1);
    return kChunkVideo;
}

int decodeAudioChunk(MoviePlayer& p, MovieTag tag, uint32_t length)
{
    MovieControl& c = *p.control;
    if (length > kMovieWorkBytes) return tooBig(p, "audio", length, kMovieWorkBytes);
    // On a retry the work buffer still holds the payload, since no other chunk is read while one
    // is pending; reading again would swallow the chunks after it. Both flags are tested because
    // pendingPayloadRead keeps its old value once pending is cleared.
    if (!p.pending || !p.pendingPayloadRead) {
        p.pending = false;
        int r = readPayload(p, p.work.get(), length);
        if (r != 1) return r;
    }
    p.pending = false;
    long bytes = MovieDecodedAudioBytes(p.audioFormat, p.work.get(), length);
    if (bytes < 0) {
        ZQReport::warning("MovieDecodeAudioChunk: audio of compression %d cannot be decoded; the chunk is skipped.\n",
                          p.audioFormat.compression);
        return kChunkSkipped;
    }
    size_t out = static_cast<size_t>(bytes);
    if (out > kMovieAudioRingBytes) return tooBig(p, "decoded audio", static_cast<uint32_t>(out), kMovieAudioRingBytes);
    // Both checks for room come before decoding, because decoding moves the IMA channels on; a
    // block decoded twice would start from the wrong predictor.
    if (p.audioQueued.load() >= kMovieQueueLimit) return waitForRoom(p, tag, length, true);
    // A block is kept in one piece like a video chunk: at 290000 a block of 16000 bytes would
    // reach 306000, so it starts at 0.
    if (p.audioWrite + out >= kMovieAudioRingBytes) p.audioWrite = 0;
    if (audioSpaceHeld(p, p.audioWrite, out)) return waitForRoom(p, tag, length, true);

    // audioWrite counts bytes while the ring holds 16-bit samples, hence the halving.
    int16_t* at = p.audioRing.get() + p.audioWrite / 2;
    MovieDecodeAudioPayload(p.audioFormat, p.audioDecoder, p.work.get(), length, at);
    // Two audio chunks in a row during read-ahead mean that no picture came between them, so from
    // here the audio blocks count the frames themselves. The preload does not record its results,
    // so it cannot trigger this.
    if (p.lastReadAhead == kChunkAudio) c.audioClockFlag.store(true);
    if (c.audioClockFlag.load()) p.frameCounter.fetch_add(1);
    MovieAudioEntry& e = p.audioQueue[p.audioWriteIndex.load() % kMovieQueueEntries];
    e.offset = static_cast<uint32_t>(p.audioWrite);
    e.length = static_cast<uint32_t>(out);
    // With the flag set the counter has just gone up, so a counter of 5 gives this block frame 6.
    // Without it, the block carries the number of video chunks read so far, which ties the sound
    // to the picture.
    e.frame = p.frameCounter.load();
    // The pointer is stored after offset, length and frame, and the count is raised last: the
    // feeder may run on another thread and must not see a half-filled entry.
    e.block.store(reinterpret_cast<const uint8_t*>(at));
    p.audioWrite += out;
    p.audioWriteIndex.fetch_add(1);
    p.audioQueued.fetch_add(1);
    return kChunkAudio;
}

int takeChunk(MoviePlayer& p, MovieTag tag, uint32_t length)
{
    MovieControl& c = *p.control;
    switch (tag) {
    case MovieTag::AudioHeader: {
        if (length > kMovieWorkBytes) return tooBig(p, "audio header", length, kMovieWorkBytes);
        int r = readPayload(p, p.work.get(), length);
        if (r != 1) return r;
        // Parsed into a fresh copy of the defaults, so nothing carries over from an earlier
        // header. A header cut short is still used with the values it gave.
        MovieAudioFormat f = MovieAudioHeaderDefaults();
        if (!MovieParseAudioHeaderPayload(p.work.get(), length, f))
            ZQReport::warning("MovieParseAudioHeader: the audio header ends before its lists do.\n");
        p.audioFormat = f;
        return kChunkHeader;
    }
    case MovieTag::FixedAudio: {
        if (length > kMovieWorkBytes) return tooBig(p, "audio set-up", length, kMovieWorkBytes);
        // The payload is read just to move past it; the format does not depend on its contents.
        int r = readPayload(p, p.work.get(), length);
        if (r != 1) return r;
        p.audioFormat = MovieAudioFixedFormat();
        return kChunkHeader;
    }
    case MovieTag::AudioSkip:
        if (length > kMovieWorkBytes) return tooBig(p, "audio record", length, kMovieWorkBytes);
        p.source->skip(length);
        return kChunkSkipped;
    case MovieTag::AudioData:
        if (!c.hasAudio.load()) {
            // Skipped by its size, so that the reader stays in step (a payload already read for a
            // block that waited is dropped).
            if (!(p.pending && p.pendingPayloadRead)) p.source->skip(length);
            p.pending = false;
            // This result does not end the movie: reading goes on with the next chunk.
            return kChunkError;
        }
        return decodeAudioChunk(p, tag, length);
    case MovieTag::End:
        return endReading(p);
    case MovieTag::Video1:
    case MovieTag::Video2:
    case MovieTag::Video3:
    case MovieTag::Video4:
        return queueVideoChunk(p, tag, length);
    case MovieTag::Unknown:
        break;
    }
    p.source->skip(length);
    return kChunkError;
}

void recordReadAhead(MoviePlayer& p, int result)
{
    // Waiting is not a new chunk, so the result before it stands and the retried chunk is compared
    // with its real predecessor.
    if (result != kChunkWaiting) p.lastReadAhead = result;
}

}  // namespace

int MovieReadChunk(MoviePlayer& p)
{
    if (p.readingEnded || !p.source) return kChunkEnd;
    // A waiting chunk goes first, because the source already stands behind its header; reading a
    // header now would take payload bytes for a tag.
    if (p.pending) return takeChunk(p, p.pendingTag, p.pendingLength);
    uint8_t header[8];
    long got = p.source->read(header, sizeof header);
    if (got == 0) return endReading(p);
    if (got < 0) {
        ZQReport::error("MovieReadChunk: the movie cannot be read.\n");
        return endReading(p);
    }
    if (got != 8) return kChunkError;  // a torn header: the next read meets the end
    std::memcpy(p.lastTag, header, 4);
    uint32_t size = readLeU32(header + 4);
    p.lastSize = size;
    // The size counts the 8 header bytes: 108 means a payload of 100, and 8 an empty one. Anything
    // smaller would wrap around in size - 8 to a huge length.
    if (size < 8) {
        ZQReport::error("MovieReadChunk: a chunk of size %u is shorter than its header; the movie ends here.\n", size);
        return endReading(p);
    }
    return takeChunk(p, MovieClassifyTag(header), size - 8);
}

// Called once per playback cycle, it reads up to two chunks, enough for a picture and its sound,
// and leaves the queues alone when either one is nearly full.
void MovieReadAhead(MoviePlayer& p)
{
    MovieControl& c = *p.control;
    if (p.lastReadAhead == kChunkEnd || p.audioQueued.load() >= kReadAheadLimit || p.videoQueued.load() >= kReadAheadLimit)
        return;
    int r = MovieReadChunk(p);
    recordReadAhead(p, r);
    if (r == kChunkVideo && c.hasAudio.load()) {
        int second = MovieReadChunk(p);
        recordReadAhead(p, second);
        if (second == kChunkVideo) {
            ZQReport::message("MovieReadAhead: two video chunks in a row: the movie's sound has ended.\n");
            // The second chunk is already queued as a picture. From now on the playback loop stops
            // pacing against the audio clock and no longer waits for the audio queue to empty.
            c.hasAudio.store(false);
        }
    } else if (r == kChunkAudio) {
        // In a movie driven by the audio clock the second read is left out once the first has
        // filled the queue to 22 blocks.
        if (!(c.audioClockFlag.load() && p.audioQueued.load() >= kReadAheadLimit)) recordReadAhead(p, MovieReadChunk(p));
    }
}

int MovieOpenFile(MoviePlayer& p, const char* fileName)
{
    MovieControl& c = *p.control;
    if (c.flags & movieflag::CallerFile) {
        // The caller's source is borrowed: it is not put into ownSource, so closing the movie
        // forgets it without destroying it. A null one fails just below like a file that cannot be
        // opened.
        p.source = c.file;
    } else {
        p.ownSource = FileMovieSource::open(fileName);
        p.source = p.ownSource.get();
    }
    if (!p.source) {
        ZQReport::error("MovieOpen: cannot open the movie '%s'.\n", fileName ? fileName : "");
        return 1;
    }
    uint8_t first[4];
    // The first tag alone decides whether the movie has sound; peeking leaves that chunk in place
    // for the first MovieReadChunk. Without sound, later audio data is skipped.
    bool audio = p.source->peek(first, 4) && (std::memcmp(first, "SEAD", 4) == 0 || std::memcmp(first, "SCHl", 4) == 0 ||
                                              std::memcmp(first, "1SNh", 4) == 0);
    c.hasAudio.store(audio);

    for (MovieVideoEntry& e : p.videoQueue) e = MovieVideoEntry{};
    for (MovieAudioEntry& e : p.audioQueue) e.block.store(nullptr);
    // Every byte of a ring is written before a queue entry points at it; only the padding after
    // each is cleared. A player opened again keeps the rings it has.
    if (!p.videoRing) p.videoRing.reset(new (std::nothrow) uint8_t[kMovieVideoRingBytes + kMoviePayloadPadding]);
    // The byte sizes are halved for 16-bit samples: 300008 bytes make 150004 samples, and the
    // padding starts at sample 150000.
    if (!p.audioRing) p.audioRing.reset(new (std::nothrow) int16_t[(kMovieAudioRingBytes + kMoviePayloadPadding) / 2]);
    if (!p.work) p.work.reset(new (std::nothrow) uint8_t[kMovieWorkBytes + kMoviePayloadPadding]);
    if (!p.videoRing || !p.audioRing || !p.work) {
        ZQReport::error("MovieOpen: no memory for the movie's rings.\n");
        return 2;
    }
    std::memset(p.videoRing.get() + kMovieVideoRingBytes, 0, kMoviePayloadPadding);
    std::memset(p.audioRing.get() + kMovieAudioRingBytes / 2, 0, kMoviePayloadPadding);
    std::memset(p.work.get() + kMovieWorkBytes, 0, kMoviePayloadPadding);
    // Everything the reader kept of an earlier movie starts afresh, so that a player can be opened
    // again: the queue indexes, the ring offsets, the sound's form, the end and a chunk that waited
    // for room.
    p.frameCounter.store(0);
    p.videoReadIndex.store(0);
    p.videoWriteIndex.store(0);
    p.audioReadIndex.store(0);
    p.audioWriteIndex.store(0);
    p.videoQueued.store(0);
    p.audioQueued.store(0);
    p.videoWrite = 0;
    p.audioWrite = 0;
    p.audioDecoder = MovieAudioDecoder{};
    p.audioFormat = MovieAudioFormat{};
    p.lastSize = 0;
    std::memset(p.lastTag, 0, sizeof p.lastTag);
    p.readingEnded = false;
    p.pending = false;
    p.pendingTag = MovieTag::Unknown;
    p.pendingLength = 0;
    p.pendingPayloadRead = false;
    // A neutral start: kChunkEnd would stop MovieReadAhead for good, and kChunkAudio would make
    // the first block read ahead set the audio-clock flag.
    p.lastReadAhead = kChunkSkipped;
    return 0;
}

void MoviePreload(MoviePlayer& p)
{
    if (p.control->hasAudio.load()) {
        while (p.audioQueued.load() < kPreloadAudioBlocks) {
            int r = MovieReadChunk(p);
            // Nothing empties the queues during the preload, so a waiting chunk would wait forever
            // and must end the loop. Skipped and unknown chunks do not end it.
            if (r == kChunkEnd || r == kChunkWaiting) break;
            r = MovieReadChunk(p);
            if (r == kChunkEnd || r == kChunkWaiting) break;
        }
    } else {
        while (p.videoQueued.load() < kPreloadVideoChunks) {
            int r = MovieReadChunk(p);
            if (r == kChunkEnd || r == kChunkWaiting) break;
        }
    }
}

// On failure nothing is closed here; the caller still has to call MovieCloseFile, as PlayMovie
// does.
int MovieOpen(MoviePlayer& p, const char* fileName)
{
    int r = MovieOpenFile(p, fileName);
    if (r != 0) return r;
    MoviePreload(p);
    // No frame counted after the preload means no video chunk came. PlayMovie reads this flag and
    // then leaves the video output alone.
    if (p.frameCounter.load() == 0) p.control->audioClockFlag.store(true);
    return 0;
}

// The feeder must have stopped before this, since its blocks are withdrawn here; MoviePlayInline
// stops it before MovieFinish closes the file. Calling it after a failed open, or twice, does no
// harm.
void MovieCloseFile(MoviePlayer& p)
{
    p.ownSource.reset();
    p.source = nullptr;
    // Both queues are cleared (also when the sound ended early): nothing points into the rings,
    // which stay for an opening again and go with the player.
    for (MovieVideoEntry& e : p.videoQueue) e = MovieVideoEntry{};
    for (MovieAudioEntry& e : p.audioQueue) e.block.store(nullptr);
    p.videoQueued.store(0);
    p.audioQueued.store(0);
}
