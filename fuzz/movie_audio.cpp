// Fuzzes the movie's sound: an audio header payload, and data payloads decoded in each coding.
// Byte 0 picks the compression (0, 7, 10 or byte 1 itself) and byte 1 the channels; the rest is
// read both as a header and as the data of one chunk. The decoded length is what the decoders write.
#include "movie/movie_audio.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    MovieAudioFormat header = MovieAudioHeaderDefaults();
    MovieParseAudioHeaderPayload(data + 2, size - 2, header);

    static const int kCompressions[4] = {kMovieAudioPcm, kMovieAudioXa, kMovieAudioIma, -1};
    MovieAudioFormat f{16, data[1] & 3, 22050, kCompressions[data[0] & 3]};
    if (f.compression < 0) f.compression = data[1];
    const uint8_t* payload = data + 2;
    size_t length = size - 2;
    long bytes = MovieDecodedAudioBytes(f, payload, length);
    if (bytes < 0) return 0;
    if (bytes % 4 != 0) std::abort();
    // One sample more than needed, which must stay as it was.
    std::vector<int16_t> out(static_cast<size_t>(bytes) / 2 + 1, 0x5A5A);
    static MovieAudioDecoder decoder;
    if (MovieDecodeAudioPayload(f, decoder, payload, length, out.data()) != static_cast<size_t>(bytes)) std::abort();
    if (out.back() != 0x5A5A) std::abort();

    // The mono IMA decoder over every nibble of the payload, from an even or an odd position.
    size_t start = data[0] & 1;
    if (2 * length > start) {
        std::vector<int16_t> mono(2 * length - start);
        ImaChannel c;
        DecodeImaAdpcmMono(static_cast<int>(start), payload, mono.size(), c, mono.data());
    }
    return 0;
}
