// The Huffman code of the game server's stream: the fixed code table, and the decoder that the
// receive path runs over a game connection's bytes, resuming at a carried bit position.
#pragma once

#include <cstddef>
#include <cstdint>

struct HuffmanCode {
    int32_t bitCount;  // 2 to 11
    int32_t code;      // read most significant bit first
};

constexpr int kHuffmanSymbols = 257;
constexpr int kHuffmanEndSymbol = 256;  // ends a compressed message; decoding resumes at the next byte
constexpr int kHuffmanMaxBits = 11;

// The 257 codes, symbol = index.
const HuffmanCode* huffmanCodeTable();

// Makes sure the decoding table exists (it is built once for the process and never freed).
void BuildHuffmanTree();

struct HuffmanDecodeResult {
    size_t bytesConsumed = 0;  // whole input bytes before the resume position
    uint8_t bitPosition = 0;   // 0-7: where decoding resumes in the first unconsumed byte
    size_t produced = 0;       // decoded bytes written
};

// Decodes in[0..inLength) from bit bitPosition of in[0] on, writing at most outCapacity bytes. A
// code that the input ends inside is left undecoded (it is decoded again once the rest arrives);
// the end code moves to the next byte boundary. Every bit string decodes, so nothing is an error.
HuffmanDecodeResult huffmanDecode(const uint8_t* in, size_t inLength, uint8_t bitPosition, uint8_t* out,
                                  size_t outCapacity);
