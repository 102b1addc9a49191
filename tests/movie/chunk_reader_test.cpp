// The movie's chunk reader: the catalogue's results, damaged chunks, the queue and ring limits, the
// preload and the read-ahead's decisions about the sound.
#include "movie_helpers.h"

#include <cstring>

namespace {

using movietest::MemoryMovie;
using movietest::MovieBytes;

// One row of the tag table. The kinds in the table run from 1 to 4, which leaves 0 free to mean
// that no video entry was queued.
struct TagCase {
    const char* tag;
    std::vector<uint8_t> payload;
    int result;
    int videoKind;  // of the queued entry, 0 when none
};

// Header payload for two channels at 22,050 Hz. The compression argument lets a test ask for a
// coding the reader does not know, as header(3) does.
std::vector<uint8_t> header(int compression = 0) { return datagen::movieAudioHeader(2, 22050, compression); }

// Builds a separate movie for every row, so a queue entry or an end reached in one row cannot
// affect the next.
TEST(ChunkReader, EachTagGivesItsResult)
{
    const std::vector<uint8_t> frame = movietest::flatFrame();
    // Tags match by exact case: "SCHl" is a header and "SCHL" an error, and likewise "kVGT" and
    // "kvgt". An unknown tag is an error for that chunk alone; its payload is still passed over
    // and reading goes on.
    const TagCase cases[] = {
        {"SCHl", header(), kChunkHeader, 0},        {"lHCS", header(), kChunkHeader, 0},
        {"1SNh", header(), kChunkHeader, 0},        {"SEAD", {1, 2, 3}, kChunkHeader, 0},
        {"SCCl", {1, 2, 3, 4}, kChunkSkipped, 0},   {"lCCS", {}, kChunkSkipped, 0},
        {"SCLl", {9}, kChunkSkipped, 0},            {"lLCS", {9, 9}, kChunkSkipped, 0},
        {"SCDl", movietest::pcm(4), kChunkAudio, 0}, {"1SNd", movietest::pcm(4), kChunkAudio, 0},
        {"SNDC", movietest::pcm(4), kChunkAudio, 0}, {"CDNS", movietest::pcm(4), kChunkAudio, 0},
        {"SCEl", {}, kChunkEnd, 0},                 {"1SNe", {}, kChunkEnd, 0},
        {"SEND", {}, kChunkEnd, 0},                 {"kVGT", frame, kChunkVideo, 1},
        {"TGVk", frame, kChunkVideo, 1},            {"fVGT", frame, kChunkVideo, 2},
        {"TGVf", frame, kChunkVideo, 2},            {"pQGT", frame, kChunkVideo, 3},
        {"MZNf", frame, kChunkVideo, 3},            {"pIQT", frame, kChunkVideo, 4},
        {"ZN2f", frame, kChunkVideo, 4},            {"SCHL", header(), kChunkError, 0},
        {"kvgt", frame, kChunkError, 0},            {"\0\0\0\0", {5, 5}, kChunkError, 0},
    };
    for (const TagCase& c : cases) {
        // The explicit length matters for the tag of four zero bytes, which would otherwise end at
        // its first byte and give an empty trace.
        SCOPED_TRACE(std::string(c.tag, 4));
        // A movie with sound (its first tag), the chunk, then a record that shows the reader in step.
        MovieBytes m;
        // The leading "SCHl" is needed by the sound rows: without a first tag that announces
        // sound, their chunks would give kChunkError instead of kChunkAudio. The closing "SCCl" is
        // recognised only if the chunk before it was consumed to its exact length.
        m.chunk("SCHl", header()).chunk(c.tag, c.payload).chunk("SCCl", {0, 0, 0, 0});
        MemoryMovie movie(m.bytes);
        auto p = movietest::openPlayer(movie);
        ASSERT_EQ(MovieReadChunk(*p), kChunkHeader);
        EXPECT_EQ(MovieReadChunk(*p), c.result);
        // Peeking gives null on an empty queue, which the next check turns into kind 0. A row that
        // expects no video therefore also fails if something was queued by mistake.
        const MovieVideoEntry* e = MoviePeekVideo(*p);
        EXPECT_EQ(e ? e->kind : 0, c.videoKind);
        if (c.videoKind) {
            EXPECT_EQ(e->length, c.payload.size());
        }
        // An end tag is final: the "SCCl" behind it is not read, and the reader reports the end
        // again. After any other result, errors included, the record is reached and skipped.
        EXPECT_EQ(MovieReadChunk(*p), c.result == kChunkEnd ? kChunkEnd : kChunkSkipped);
    }
}

TEST(ChunkReader, TheFixedSetUpAndLaterHeadersOverrideEachOther)
{
    MovieBytes m;
    // The first header differs from the fixed set-up in all four fields (1 and 2 channels, 44100
    // and 22050 Hz, compression 7 and 10, 8 and 16 bits), so each check after "SEAD" proves a
    // change. "SEAD" has an empty payload here, so its values cannot come from the file.
    m.chunk("SCHl", datagen::movieAudioHeader(1, 44100, 7, 8)).chunk("SEAD", {}).chunk("SCHl", datagen::movieAudioHeader(2, 11025, 0));
    MemoryMovie movie(m.bytes);
    auto p = movietest::openPlayer(movie);
    ASSERT_EQ(MovieReadChunk(*p), kChunkHeader);
    EXPECT_EQ(p->audioFormat.channels, 1);
    EXPECT_EQ(p->audioFormat.sampleRate, 44100);
    EXPECT_EQ(p->audioFormat.compression, 7);
    EXPECT_EQ(p->audioFormat.bitsPerSample, 8);
    ASSERT_EQ(MovieReadChunk(*p), kChunkHeader);  // "SEAD": 16 bits, 2 channels, 22050 Hz, compression 10
    EXPECT_EQ(p->audioFormat.channels, 2);
    EXPECT_EQ(p->audioFormat.sampleRate, 22050);
    EXPECT_EQ(p->audioFormat.compression, 10);
    EXPECT_EQ(p->audioFormat.bitsPerSample, 16);
    ASSERT_EQ(MovieReadChunk(*p), kChunkHeader);
    EXPECT_EQ(p->audioFormat.sampleRate, 11025);
    EXPECT_EQ(p->audioFormat.compression, 0);
}

// The answer is checked before the test reads any chunk, so it comes from opening the movie. Being
// a sound tag is not enough: "lHCS" reads as a header and "SCDl" as audio, yet neither gives the
// movie sound when it comes first.
TEST(ChunkReader, TheFirstTagDecidesWhetherTheMovieHasSound)
{
    struct Case {
        const char* first;
        bool audio;
    } cases[] = {{"SEAD", true}, {"SCHl", true}, {"1SNh", true}, {"lHCS", false}, {"kVGT", false}, {"SCDl", false}};
    for (const Case& c : cases) {
        MovieBytes m;
        m.chunk(c.first, header());
        MemoryMovie movie(m.bytes);
        auto p = movietest::openPlayer(movie);
        EXPECT_EQ(movie.control.hasAudio.load(), c.audio) << c.first;
    }
}

TEST(ChunkReader, SoundOfAMovieWithoutSoundIsSkippedAndTheReaderStaysInStep)
{
    MovieBytes m;
    // Starting with "lHCS" makes this a movie without sound even though a valid header follows the
    // tag. The sound block then gives kChunkError with nothing queued, and the video chunk after
    // it shows that its payload was passed over.
    m.chunk("lHCS", header()).chunk("SCDl", movietest::pcm(100)).chunk("kVGT", movietest::flatFrame()).chunk("SCEl");
    MemoryMovie movie(m.bytes);
    auto p = movietest::openPlayer(movie);
    EXPECT_EQ(MovieReadChunk(*p), kChunkHeader);
    EXPECT_EQ(MovieReadChunk(*p), kChunkError);
    EXPECT_EQ(p->audioQueued.load(), 0);
    EXPECT_EQ(MovieReadChunk(*p), kChunkVideo);
    EXPECT_EQ(MovieReadChunk(*p), kChunkEnd);
}

TEST(ChunkReader, AnAudioChunkOfAnUnknownCodingIsSkipped)
{
    MovieBytes m;
    // Compression 3 is a coding for which MovieDecodedAudioBytes returns -1. In a movie with sound
    // such a block is skipped, not an error, and the next record must still be found.
    m.chunk("SCHl", header(3)).chunk("SCDl", movietest::pcm(100)).chunk("SCCl", {});
    MemoryMovie movie(m.bytes);
    auto p = movietest::openPlayer(movie);
    EXPECT_EQ(MovieReadChunk(*p), kChunkHeader);
    EXPECT_EQ(MovieReadChunk(*p), kChunkSkipped);
    EXPECT_EQ(p->audioQueued.load(), 0);
    EXPECT_EQ(MovieReadChunk(*p), kChunkSkipped);
}

// The damaged ends of the movies below, after their audio header.
std::vector<uint8_t> damagedTail(int which)
{
    MovieBytes m;
    // The size in a chunk's header counts its own 8 bytes, so 4 and 0 are impossible sizes. Case 2
    // is one byte over the limit: a sound payload of 32,768 bytes is still accepted elsewhere in
    // these tests. Case 4 must end the reading instead of waiting, since freeing queued frames
    // could not make enough room. Case 5 announces 108 bytes but only one empty record follows.
    switch (which) {
    case 0: m.rawHeader("SCCl", 4); break;
    case 1: m.rawHeader("kVGT", 0); break;
    case 2: m.chunk("SCDl", std::vector<uint8_t>(32769, 0)); break;
    case 3: m.chunk("SCHl", std::vector<uint8_t>(40000, 0)); break;
    case 4: m.chunk("pQGT", std::vector<uint8_t>(700000, 0)); break;
    case 5: m.rawHeader("kVGT", 108).chunk("SCCl", {}); break;
    default:
        m.chunk("SCCl", {});
        // Three bytes are too few even for a tag, so the reader stops inside a chunk header, not
        // inside a payload.
        m.bytes.insert(m.bytes.end(), {'S', 'C', 'D'});
        break;
    }
    return m.bytes;
}

// Each damaged movie ends its reading with one result and then only reports the end.
TEST(ChunkReader, DamagedChunksEndTheReadingCleanly)
{
    struct Case {
        const char* what;
        int result;
    } cases[] = {
        {"size below 8", kChunkEnd},
        {"size 0", kChunkEnd},
        {"audio payload beyond the working buffer", kChunkEnd},
        {"header beyond the working buffer", kChunkEnd},
        {"video payload as big as its ring", kChunkEnd},
        {"payload cut short", kChunkEnd},
        {"header cut short (after a whole record)", kChunkError},
    };
    // The index pairs a row of the table with a case of damagedTail, where 6 falls to the default.
    // A new kind of damage needs a row, a case and a higher bound here, and must keep the special
    // index 6 below in step.
    for (int i = 0; i < 7; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        MovieBytes m;
        m.chunk("SCHl", header());
        std::vector<uint8_t> tail = damagedTail(i);
        m.bytes.insert(m.bytes.end(), tail.begin(), tail.end());
        MemoryMovie movie(m.bytes);
        auto p = movietest::openPlayer(movie);
        ASSERT_EQ(MovieReadChunk(*p), kChunkHeader);
        int r = MovieReadChunk(*p);
        // Only this tail has a whole record before its damage, so it takes one more read to reach
        // the result under test.
        if (i == 6) {
            EXPECT_EQ(r, kChunkSkipped);
            r = MovieReadChunk(*p);
        }
        EXPECT_EQ(r, c.result);
        // Asking twice shows that the end is lasting, also after the one case that first reports
        // kChunkError.
        EXPECT_EQ(MovieReadChunk(*p), kChunkEnd);
        EXPECT_EQ(MovieReadChunk(*p), kChunkEnd);
        EXPECT_EQ(p->videoQueued.load(), 0);
        EXPECT_EQ(p->audioQueued.load(), 0);
    }
}

TEST(ChunkReader, ThePreloadStopsAtTwentyThreeVideoChunksAndTheQueueNeverOverruns)
{
    // A movie with sound whose video comes first: the preload counts sound blocks only.
    MovieBytes m;
    m.chunk("SCHl", header());
    for (int i = 0; i < 30; ++i) m.chunk("pQGT", movietest::flatFrame(static_cast<uint8_t>(i)));
    m.chunk("SCDl", movietest::pcm(10));
    MemoryMovie movie(m.bytes);
    // MovieOpen is called directly because it runs the preload. A player from openPlayer has read
    // no chunk yet, as the other tests show by getting the header from their first read.
    std::unique_ptr<MoviePlayer> p = MovieCreatePlayer(movie.control);
    ASSERT_EQ(MovieOpen(*p, nullptr), 0);
    EXPECT_EQ(p->videoQueued.load(), kMovieQueueLimit);
    EXPECT_EQ(MovieReadChunk(*p), kChunkWaiting);
    EXPECT_EQ(p->videoQueued.load(), kMovieQueueLimit);
    // Taking one frame lets the waiting chunk in; the entries keep their own payloads.
    const MovieVideoEntry* first = MoviePeekVideo(*p);
    ASSERT_NE(first, nullptr);
    // Byte 9 of the payload carries the number given to flatFrame, which identifies the frame.
    EXPECT_EQ(first->chunk[9], 0);
    MovieFreeVideo(*p);
    EXPECT_EQ(MovieReadChunk(*p), kChunkVideo);
    EXPECT_EQ(p->videoQueued.load(), kMovieQueueLimit);
    // Frames 0 to 22 filled the queue. With 0 freed and 23 let in, it holds 1 to 23, in file
    // order.
    for (int i = 1; i <= 23; ++i) {
        const MovieVideoEntry* e = MoviePeekVideo(*p);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->chunk[9], i) << i;
        MovieFreeVideo(*p);
    }
}

TEST(ChunkReader, TheSoundQueueWaitsAtTwentyThreeBlocks)
{
    MovieBytes m;
    m.chunk("SCHl", header());
    for (int i = 0; i < 30; ++i) m.chunk("SCDl", movietest::pcm(4, 2, static_cast<int16_t>(i)));
    MemoryMovie movie(m.bytes);
    auto p = movietest::openPlayer(movie);
    int results[3] = {0, 0, 0};
    // The 26 reads are the header, 23 blocks that fill the queue, and two more that can only wait.
    for (int i = 0; i < 26; ++i) {
        int r = MovieReadChunk(*p);
        if (r == kChunkAudio) ++results[0];
        if (r == kChunkWaiting) ++results[1];
    }
    EXPECT_EQ(results[0], kMovieQueueLimit);
    EXPECT_EQ(p->audioQueued.load(), kMovieQueueLimit);
    MovieFreeAudio(*p);
    EXPECT_EQ(MovieReadChunk(*p), kChunkAudio);  // the block that waited, decoded once
    const MovieAudioEntry* e = MoviePeekAudio(*p);
    ASSERT_NE(e, nullptr);
    // Block 0 was freed, so the oldest left is block 1, whose samples have the value 1.
    EXPECT_EQ(reinterpret_cast<const int16_t*>(e->block.load())[0], 1);
}

TEST(ChunkReader, TheVideoRingNeverReusesSpaceAQueuedChunkHolds)
{
    // Three chunks of 300,000 bytes: the third would wrap onto the first while it is queued.
    MovieBytes m;
    // Chunks lie in one piece at 0 and 300,000; a third from 600,000 would end at 900,000, past
    // the ring, so it must go back to 0. Each has its own fill byte, so an overwrite would show.
    // With two entries queued, it is space and not the queue limit that makes the reader wait.
    for (int i = 0; i < 3; ++i) m.chunk("pQGT", std::vector<uint8_t>(300000, static_cast<uint8_t>(0xA0 + i)));
    MemoryMovie movie(m.bytes);
    auto p = movietest::openPlayer(movie);
    EXPECT_EQ(MovieReadChunk(*p), kChunkVideo);
    EXPECT_EQ(MovieReadChunk(*p), kChunkVideo);
    EXPECT_EQ(MovieReadChunk(*p), kChunkWaiting);
    EXPECT_EQ(MovieReadChunk(*p), kChunkWaiting);
    const MovieVideoEntry* first = MoviePeekVideo(*p);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->chunk[299999], 0xA0);
    MovieFreeVideo(*p);
    EXPECT_EQ(MovieReadChunk(*p), kChunkVideo);
    const MovieVideoEntry* second = MoviePeekVideo(*p);
    ASSERT_NE(second, nullptr);
    // The second chunk keeps its place and its bytes although the third has already been written
    // into the space before it.
    EXPECT_EQ(second->offset, 300000u);
    EXPECT_EQ(second->chunk[0], 0xA1);
    EXPECT_EQ(second->chunk[299999], 0xA1);
    MovieFreeVideo(*p);
    const MovieVideoEntry* third = MoviePeekVideo(*p);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->offset, 0u);
    EXPECT_EQ(third->chunk[299999], 0xA2);
}

TEST(ChunkReader, TheSoundRingNeverReusesSpaceAQueuedBlockHolds)
{
    // Headerless IMA blocks of 32,768 bytes decode to 131,072 bytes: the third wraps onto the first.
    MovieBytes m;
    m.chunk("SEAD");
    // A byte of this coding holds one nibble for each channel and decodes to a 4-byte stereo
    // frame, so 32,768 bytes become 131,072. The third block's different fill makes its samples
    // differ from the first's, so decoding over the queued block would be noticed.
    for (int i = 0; i < 3; ++i) m.chunk("SCDl", std::vector<uint8_t>(32768, static_cast<uint8_t>(i == 2 ? 0x77 : 0x11)));
    MemoryMovie movie(m.bytes);
    auto p = movietest::openPlayer(movie);
    EXPECT_EQ(MovieReadChunk(*p), kChunkHeader);
    EXPECT_EQ(MovieReadChunk(*p), kChunkAudio);
    EXPECT_EQ(MovieReadChunk(*p), kChunkAudio);
    // A copy is needed, since comparing the ring with itself after the waiting read would prove
    // nothing.
    std::vector<uint8_t> firstBlock(p->audioQueue[0].block.load(), p->audioQueue[0].block.load() + 131072);
    EXPECT_EQ(MovieReadChunk(*p), kChunkWaiting);
    EXPECT_TRUE(std::equal(firstBlock.begin(), firstBlock.end(), p->audioQueue[0].block.load()));
    MovieFreeAudio(*p);
    EXPECT_EQ(MovieReadChunk(*p), kChunkAudio);
    // Queue slots move on even when ring space is reused: the third block takes slot 2 but starts
    // at offset 0, where the freed first block was.
    EXPECT_EQ(p->audioQueue[2].offset, 0u);
    EXPECT_EQ(p->audioQueue[1].offset, 131072u);
}

TEST(ChunkReader, TwoVideoChunksInOneReadAheadMeanTheSoundHasEnded)
{
    MovieBytes m;
    m.chunk("SCHl", header()).chunk("pQGT", movietest::flatFrame()).chunk("pQGT", movietest::flatFrame()).chunk("SCDl", movietest::pcm(4));
    MemoryMovie movie(m.bytes);
    auto p = movietest::openPlayer(movie);
    ASSERT_EQ(MovieReadChunk(*p), kChunkHeader);
    ASSERT_TRUE(movie.control.hasAudio.load());
    // The header is already read, so this one call meets two video chunks with no sound between
    // them and clears hasAudio. The block that follows is then treated as in a movie without
    // sound.
    MovieReadAhead(*p);
    EXPECT_FALSE(movie.control.hasAudio.load());
    EXPECT_EQ(p->videoQueued.load(), 2);
    EXPECT_EQ(MovieReadChunk(*p), kChunkError);  // its sound is no longer read
}

// The audio-clock flag means "two sound blocks in a row": interleaved sound and video never set it,
// whichever of the two a read-ahead cycle meets first.
TEST(ChunkReader, OnlySoundBlocksInARowMakeTheSoundTheClock)
{
    struct Case {
        const char* layout;  // A sound block, V video chunk, after the header
        bool flag;
    } cases[] = {{"VAVAVAVA", false}, {"AVAVAVAV", false}, {"VAVAAA", true}, {"AAVA", true}};
    // In "AAVA" the pair comes at the start, and the flag must outlast the video chunk and the
    // single block after it. No layout has two video chunks in a row, which would clear hasAudio
    // and fail the last check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        MovieBytes m;
        m.chunk("SCHl", header());
        for (const char* l = c.layout; *l; ++l) {
            if (*l == 'A') m.chunk("SCDl", movietest::pcm(4));
            else m.chunk("pQGT", movietest::flatFrame());
        }
        MemoryMovie movie(m.bytes);
        auto p = movietest::openPlayer(movie);
        ASSERT_EQ(MovieReadChunk(*p), kChunkHeader);
        for (int i = 0; i < 8; ++i) MovieReadAhead(*p);
        EXPECT_EQ(movie.control.audioClockFlag.load(), c.flag);
        EXPECT_TRUE(movie.control.hasAudio.load());
    }
}

// A player closed and opened again reads its movie from the start, with empty queues: nothing of
// the first run (its end, its queue indexes, its ring offsets, its sound's form) carries over but
// the rings themselves.
TEST(ChunkReader, APlayerOpenedAgainReadsItsMovieFromTheStart)
{
    MovieBytes m;
    m.chunk("SCHl", header());
    for (int i = 0; i < 3; ++i) m.chunk("SCDl", movietest::pcm(4, 2, static_cast<int16_t>(100 + i)));
    m.chunk("SCEl");
    MemoryMovie movie(m.bytes);
    std::unique_ptr<MoviePlayer> p = MovieCreatePlayer(movie.control);
    const uint8_t* firstRing = nullptr;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // Every run needs a fresh source that starts at the first byte. It lives only for this
        // pass of the loop, so the player must close the file before the pass ends.
        MemoryMovieSource source(movie.bytes.data(), movie.bytes.size());
        movie.control.file = &source;
        ASSERT_EQ(MovieOpenFile(*p, nullptr), 0);
        EXPECT_EQ(p->audioFormat.sampleRate, 0) << "no header read yet";
        // The ring's address is kept from the first run; the same address in the second shows that
        // reopening did not allocate it again.
        if (run == 0) firstRing = p->videoRing.get();
        EXPECT_EQ(p->videoRing.get(), firstRing);
        EXPECT_EQ(MovieReadChunk(*p), kChunkHeader);
        EXPECT_EQ(p->audioFormat.sampleRate, 22050);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(MovieReadChunk(*p), kChunkAudio);
            const MovieAudioEntry* e = MoviePeekAudio(*p);
            ASSERT_NE(e, nullptr);
            // This compares a single byte, the low half of the first sample, which is enough
            // because 100 to 102 fit in a byte.
            EXPECT_EQ(e->block.load()[0], 100 + i) << "the block just read is the one waiting";
            MovieFreeAudio(*p);
        }
        EXPECT_EQ(MovieReadChunk(*p), kChunkEnd);
        EXPECT_EQ(p->audioQueued.load(), 0);
        MovieCloseFile(*p);
    }
}

TEST(ChunkReader, AMovieOfSoundOnlyIsClockedBySoundFromTheStart)
{
    MovieBytes m;
    m.chunk("SCHl", header());
    for (int i = 0; i < 5; ++i) m.chunk("SCDl", movietest::pcm(4));
    MemoryMovie movie(m.bytes);
    std::unique_ptr<MoviePlayer> p = MovieCreatePlayer(movie.control);
    // The preload inside MovieOpen already meets sound blocks in a row, so the flag is set before
    // the test reads anything. Five blocks are below the queue limit, so all of them are waiting.
    ASSERT_EQ(MovieOpen(*p, nullptr), 0);
    EXPECT_TRUE(movie.control.audioClockFlag.load());
    EXPECT_EQ(p->audioQueued.load(), 5);
}

}  // namespace
