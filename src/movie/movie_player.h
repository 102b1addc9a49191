// Inside the movie player: the player state (MoviePlayer) with its two rings and queues, the chunk
// reader and its result codes, the read-ahead, the playback loop and the subtitle step. The
// inspector, the fuzz targets and the tests drive these pieces one by one.
#pragma once

#include "movie/movie.h"
#include "movie/movie_audio.h"
#include "movie/movie_source.h"
#include "movie/video_frame.h"
#include "movie/video_output.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

constexpr size_t kMovieVideoRingBytes = 700000;
constexpr size_t kMovieAudioRingBytes = 300000;
constexpr size_t kMovieWorkBytes = 32768;  // the largest payload of an audio or header chunk
constexpr size_t kMoviePayloadPadding = 8;  // zero bytes after every ring
constexpr int kMovieQueueEntries = 24;
constexpr int kMovieQueueLimit = 23;  // a queue never holds more

// Results of MovieReadChunk.
enum MovieChunkResult : int {
    kChunkHeader = 0,    // an audio header (or the fixed set-up) was read
    kChunkVideo = 1,     // a video chunk was queued
    kChunkAudio = 2,     // an audio block was decoded and queued
    kChunkWaiting = 3,   // the chunk waits for room in its queue or ring; the next read takes it
    kChunkSkipped = 4,   // audio count and loop records (and audio of an unknown coding)
    kChunkEnd = -1,      // the end of the movie, or of the readable part of it
    kChunkError = -2,    // an unknown tag, or audio in a movie without audio: skipped by its size
};

// The chunk kinds of the tags.
enum class MovieTag { AudioHeader, FixedAudio, AudioSkip, AudioData, End, Video1, Video2, Video3, Video4, Unknown };
MovieTag MovieClassifyTag(const uint8_t tag[4]);

struct MovieAudioEntry {
    std::atomic<const uint8_t*> block{nullptr};  // the block's bytes in the audio ring; null: free
    uint32_t offset = 0;
    uint32_t length = 0;  // bytes
    int32_t frame = 0;
};

struct MovieVideoEntry {
    const uint8_t* chunk = nullptr;  // null: free
    uint32_t offset = 0;
    uint32_t length = 0;
    int kind = 0;
};

struct MoviePlayer {
    MovieControl* control = nullptr;
    int frontWidth = 0;
    int frontHeight = 0;

    std::unique_ptr<MovieSource> ownSource;  // the file the player opened
    MovieSource* source = nullptr;           // the one it reads

    // The rings (each followed by kMoviePayloadPadding zero bytes) and the working buffer of the
    // payload being read; made by MovieOpen.
    std::unique_ptr<uint8_t[]> videoRing;  // kMovieVideoRingBytes
    size_t videoWrite = 0;
    std::unique_ptr<int16_t[]> audioRing;  // kMovieAudioRingBytes of left and right samples
    size_t audioWrite = 0;                 // in bytes
    std::unique_ptr<uint8_t[]> work;       // kMovieWorkBytes

    MovieAudioFormat audioFormat;
    MovieAudioDecoder audioDecoder;
    MovieAudioEntry audioQueue[kMovieQueueEntries];
    MovieVideoEntry videoQueue[kMovieQueueEntries];

    std::atomic<int32_t> audioWriteIndex{0}, audioReadIndex{0};
    std::atomic<int32_t> videoWriteIndex{0}, videoReadIndex{0};
    std::atomic<int32_t> videoQueued{0}, audioQueued{0};
    std::atomic<int32_t> frameCounter{0};  // video chunks read (and audio blocks with the audio-clock flag)
    std::atomic<int32_t> audioClock{0};    // the frame number of the audio now fed to the stream

    // Reader state.
    int lastReadAhead = 0;
    uint8_t lastTag[4] = {0, 0, 0, 0};  // the header read last (for the inspector)
    uint32_t lastSize = 0;
    bool readingEnded = false;  // end of data, a damaged chunk or an I/O error: nothing more is read
    // A chunk whose header was read but that waits for room: its kind, payload length and (audio)
    // whether its payload is already in `work`.
    bool pending = false;
    MovieTag pendingTag = MovieTag::Unknown;
    uint32_t pendingLength = 0;
    bool pendingPayloadRead = false;

    // Feeder state.
    std::atomic<bool> bufferStarted{false};
    uint32_t ringSize = 0;
    uint32_t writeCursor = 0;
    uint32_t emulatedCursor = 0;
    bool emulated = false;
    uint32_t blockDone = 0;      // bytes of the block at the read index already in the stream
    uint32_t lastPlayCursor = 0;  // to notice a stream that stopped moving
    int stalledCycles = 0;
    std::atomic<bool> feederRun{false};
    std::thread feederThread;
    bool feederStepped = false;  // on a manual clock: cycles run in MovieSleep
    uint64_t feederDueMs = 0;
    bool deviceCreated = false;

    // Decoder and output state.
    VideoIndexedState indexed;
    VideoOutput output;

    bool freeOnFinish = false;
};

// Allocates a player for the control record (rings, queues), and frees one.
std::unique_ptr<MoviePlayer> MovieCreatePlayer(MovieControl& control);
// Opens the movie: 0, 1 (no file or no buffer for it) or 2 (no memory for a ring); preloads the
// queues and sets the audio-clock flag when no video chunk came with them.
int MovieOpen(MoviePlayer& player, const char* fileName);
// Its two halves: opening without reading a chunk, and the preload.
int MovieOpenFile(MoviePlayer& player, const char* fileName);
void MoviePreload(MoviePlayer& player);
// Reads the next chunk (or retries the one that waits); a MovieChunkResult.
int MovieReadChunk(MoviePlayer& player);
void MovieReadAhead(MoviePlayer& player);
void MovieCloseFile(MoviePlayer& player);
// Takes the video entry at the read index (null when none is queued) and frees it.
const MovieVideoEntry* MoviePeekVideo(const MoviePlayer& player);
void MovieFreeVideo(MoviePlayer& player);
// The feeder's taking of the audio entry at the read index; null when none is queued.
const MovieAudioEntry* MoviePeekAudio(const MoviePlayer& player);
void MovieFreeAudio(MoviePlayer& player);

// The subtitle of the frame clock drawn into the current frame; the text drawn (null: none).
const char16_t* MovieDrawSubtitle(MoviePlayer& player);
// The playback loop on the calling thread (steps 1 to 6).
void MoviePlayInline(MoviePlayer& player);
// Step 7: closes and frees everything; the state word reads kMovieFreed afterwards.
void MovieFinish(std::unique_ptr<MoviePlayer> player);
