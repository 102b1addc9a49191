#include "net/huffman.h"

#include <bit>
#include <cstring>

namespace {

// Symbol 0x00 first, eight codes to a line; the last one is the end code.
constexpr HuffmanCode kCodes[kHuffmanSymbols] = {
    {2, 0x000}, {5, 0x01F}, {6, 0x022}, {7, 0x034}, {7, 0x075}, {6, 0x028}, {6, 0x03B}, {7, 0x032},
    {8, 0x0E0}, {8, 0x062}, {7, 0x056}, {8, 0x079}, {9, 0x19D}, {8, 0x097}, {6, 0x02A}, {7, 0x057},
    {8, 0x071}, {8, 0x05B}, {9, 0x1CC}, {8, 0x0A7}, {7, 0x025}, {7, 0x04F}, {8, 0x066}, {8, 0x07D},
    {9, 0x191}, {9, 0x1CE}, {7, 0x03F}, {9, 0x090}, {8, 0x059}, {8, 0x07B}, {8, 0x091}, {8, 0x0C6},
    {6, 0x02D}, {9, 0x186}, {8, 0x06F}, {9, 0x093}, {10, 0x1CC}, {8, 0x05A}, {10, 0x1AE}, {10, 0x1C0},
    {9, 0x148}, {9, 0x14A}, {9, 0x082}, {10, 0x19F}, {9, 0x171}, {9, 0x120}, {9, 0x0E7}, {10, 0x1F3},
    {9, 0x14B}, {9, 0x100}, {9, 0x190}, {6, 0x013}, {9, 0x161}, {9, 0x125}, {9, 0x133}, {9, 0x195},
    {9, 0x173}, {9, 0x1CA}, {9, 0x086}, {9, 0x1E9}, {9, 0x0DB}, {9, 0x1EC}, {9, 0x08B}, {9, 0x085},
    {5, 0x00A}, {8, 0x096}, {8, 0x09C}, {9, 0x1C3}, {9, 0x19C}, {9, 0x08F}, {9, 0x18F}, {9, 0x091},
    {9, 0x087}, {9, 0x0C6}, {9, 0x177}, {9, 0x089}, {9, 0x0D6}, {9, 0x08C}, {9, 0x1EE}, {9, 0x1EB},
    {9, 0x084}, {9, 0x164}, {9, 0x175}, {9, 0x1CD}, {8, 0x05E}, {9, 0x088}, {9, 0x12B}, {9, 0x172},
    {9, 0x10A}, {9, 0x08D}, {9, 0x13A}, {9, 0x11C}, {10, 0x1E1}, {10, 0x1E0}, {9, 0x187}, {10, 0x1DC},
    {10, 0x1DF}, {7, 0x074}, {9, 0x19F}, {8, 0x08D}, {8, 0x0E4}, {7, 0x079}, {9, 0x0EA}, {9, 0x0E1},
    {8, 0x040}, {7, 0x041}, {9, 0x10B}, {9, 0x0B0}, {8, 0x06A}, {8, 0x0C1}, {7, 0x071}, {7, 0x078},
    {8, 0x0B1}, {9, 0x14C}, {7, 0x043}, {8, 0x076}, {7, 0x066}, {7, 0x04D}, {9, 0x08A}, {6, 0x02F},
    {8, 0x0C9}, {9, 0x0CE}, {9, 0x149}, {9, 0x160}, {10, 0x1BA}, {10, 0x19E}, {10, 0x39F}, {9, 0x0E5},
    {9, 0x194}, {9, 0x184}, {9, 0x126}, {7, 0x030}, {8, 0x06C}, {9, 0x121}, {9, 0x1E8}, {10, 0x1C1},
    {10, 0x11D}, {10, 0x163}, {10, 0x385}, {10, 0x3DB}, {10, 0x17D}, {10, 0x106}, {10, 0x397}, {10, 0x24E},
    {7, 0x02E}, {8, 0x098}, {10, 0x33C}, {10, 0x32E}, {10, 0x1E9}, {9, 0x0BF}, {10, 0x3DF}, {10, 0x1DD},
    {10, 0x32D}, {10, 0x2ED}, {10, 0x30B}, {10, 0x107}, {10, 0x2E8}, {10, 0x3DE}, {10, 0x125}, {10, 0x1E8},
    {9, 0x0E9}, {10, 0x1CD}, {10, 0x1B5}, {9, 0x165}, {10, 0x232}, {10, 0x2E1}, {11, 0x3AE}, {11, 0x3C6},
    {11, 0x3E2}, {10, 0x205}, {10, 0x29A}, {10, 0x248}, {10, 0x2CD}, {10, 0x23B}, {11, 0x3C5}, {10, 0x251},
    {10, 0x2E9}, {10, 0x252}, {9, 0x1EA}, {11, 0x3A0}, {11, 0x391}, {10, 0x23C}, {11, 0x392}, {11, 0x3D5},
    {10, 0x233}, {10, 0x2CC}, {11, 0x390}, {10, 0x1BB}, {11, 0x3A1}, {11, 0x3C4}, {10, 0x211}, {10, 0x203},
    {9, 0x12A}, {10, 0x231}, {11, 0x3E0}, {10, 0x29B}, {11, 0x3D7}, {10, 0x202}, {11, 0x3AD}, {10, 0x213},
    {10, 0x253}, {10, 0x32C}, {10, 0x23D}, {10, 0x23F}, {10, 0x32F}, {10, 0x11C}, {10, 0x384}, {10, 0x31C},
    {10, 0x17C}, {10, 0x30A}, {10, 0x2E0}, {10, 0x276}, {10, 0x250}, {11, 0x3E3}, {10, 0x396}, {10, 0x18F},
    {10, 0x204}, {10, 0x206}, {10, 0x230}, {10, 0x265}, {10, 0x212}, {10, 0x23E}, {11, 0x3AC}, {11, 0x393},
    {11, 0x3E1}, {10, 0x1DE}, {11, 0x3D6}, {10, 0x31D}, {11, 0x3E5}, {11, 0x3E4}, {10, 0x207}, {11, 0x3C7},
    {10, 0x277}, {11, 0x3D4}, {8, 0x0C0}, {10, 0x162}, {10, 0x3DA}, {10, 0x124}, {10, 0x1B4}, {10, 0x264},
    {10, 0x33D}, {10, 0x1D1}, {10, 0x1AF}, {10, 0x39E}, {10, 0x24F}, {11, 0x373}, {10, 0x249}, {11, 0x372},
    {9, 0x167}, {10, 0x210}, {10, 0x23A}, {10, 0x1B8}, {11, 0x3AF}, {10, 0x18E}, {10, 0x2EC}, {7, 0x062},
    {4, 0x00D},
};

// The decoding table: for every 11-bit window, the symbol whose code begins it and that code's
// length ((length << 9) | symbol). The code is complete, so every window has an entry.
constexpr int kWindow = 1 << kHuffmanMaxBits;

struct DecodeTable {
    uint16_t entry[kWindow];
    constexpr DecodeTable() : entry()
    {
        for (int symbol = 0; symbol < kHuffmanSymbols; ++symbol) {
            int bits = kCodes[symbol].bitCount;
            int first = kCodes[symbol].code << (kHuffmanMaxBits - bits);
            int count = 1 << (kHuffmanMaxBits - bits);
            for (int i = 0; i < count; ++i) entry[first + i] = static_cast<uint16_t>((bits << 9) | symbol);
        }
    }
};

constexpr DecodeTable kDecodeTable;

// The fast table: for every 12-bit window, what one look-up decodes from its start: the first
// code's byte, and the byte of a second code when that one ends inside the window too, or the end
// code alone. An entry is bits 0-3: bits used; bit 4: the end code; bits 5-6: bytes made (0-2);
// bits 8-15 and 16-23: the bytes. Server traffic is mostly short codes (zeros are 2 bits), so two
// bytes per look-up are common.
constexpr int kPairBits = 12;
constexpr uint32_t kPairEnd = 1u << 4;

struct PairTable {
    uint32_t entry[1 << kPairBits];
    constexpr PairTable() : entry()
    {
        for (int w = 0; w < (1 << kPairBits); ++w) {
            uint16_t first = kDecodeTable.entry[w >> (kPairBits - kHuffmanMaxBits)];
            int bits1 = first >> 9;
            int symbol1 = first & 0x1FF;
            if (symbol1 == kHuffmanEndSymbol) {
                entry[w] = static_cast<uint32_t>(bits1) | kPairEnd;
                continue;
            }
            uint32_t e = static_cast<uint32_t>(bits1) | (1u << 5) | (static_cast<uint32_t>(symbol1) << 8);
            int rest = kPairBits - bits1;
            int restWindow = (w << bits1) & ((1 << kPairBits) - 1);
            uint16_t second = kDecodeTable.entry[restWindow >> (kPairBits - kHuffmanMaxBits)];
            int bits2 = second >> 9;
            int symbol2 = second & 0x1FF;
            if (bits2 <= rest && symbol2 != kHuffmanEndSymbol)
                e = static_cast<uint32_t>(bits1 + bits2) | (2u << 5) | (static_cast<uint32_t>(symbol1) << 8) |
                    (static_cast<uint32_t>(symbol2) << 16);
            entry[w] = e;
        }
    }
};

constexpr PairTable kPairTable;

uint64_t loadBe64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

}  // namespace

const HuffmanCode* huffmanCodeTable() { return kCodes; }

void BuildHuffmanTree()
{
    // The table is built when the program is compiled; nothing is left to do at run time.
}

HuffmanDecodeResult huffmanDecode(const uint8_t* in, size_t inLength, uint8_t bitPosition, uint8_t* out,
                                  size_t outCapacity)
{
    HuffmanDecodeResult result;
    bitPosition &= 7;
    if (inLength == 0) {
        result.bitPosition = bitPosition;
        return result;
    }
    // acc holds the next accBits bits of input, most significant first. Bits below them may hold
    // the input that follows (a whole-word refill puts them there): they are the true next bits,
    // so a later refill that ORs them in again changes nothing.
    uint64_t acc = 0;
    int accBits = 0;
    size_t next = 0;
    auto refill = [&] {
        if (inLength - next >= 8) {
            acc |= loadBe64(in + next) >> accBits;
            int take = (63 - accBits) >> 3;
            next += static_cast<size_t>(take);
            accBits += take * 8;
            return;
        }
        while (accBits <= 56 && next < inLength) {
            acc |= static_cast<uint64_t>(in[next++]) << (56 - accBits);
            accBits += 8;
        }
    };
    refill();
    acc <<= bitPosition;
    accBits -= bitPosition;

    size_t produced = 0;
    // Fastest part, while eight input bytes and room for eight output bytes are left: one refill
    // (at least 56 bits) then four look-ups without a test. A look-up takes at most 12 bits (a pair,
    // or the 4-bit end code and at most 7 bits to the byte's end), so four take at most 48, and each
    // writes two bytes of which it keeps 0, 1 or 2.
    while (inLength - next >= 8 && outCapacity - produced >= 8) {
        acc |= loadBe64(in + next) >> accBits;
        const int take = (63 - accBits) >> 3;
        next += static_cast<size_t>(take);
        accBits += take * 8;
        for (int k = 0; k < 4; ++k) {
            const uint32_t e = kPairTable.entry[acc >> (64 - kPairBits)];
            const int bits = static_cast<int>(e & 0xF);
            acc <<= bits;
            accBits -= bits;
            if (e & kPairEnd) {  // rare: the end code skips to the next byte boundary
                const int skip = accBits & 7;
                acc <<= skip;
                accBits -= skip;
            }
            out[produced] = static_cast<uint8_t>(e >> 8);
            out[produced + 1] = static_cast<uint8_t>(e >> 16);
            produced += (e >> 5) & 3;
        }
    }
    // Fast part: up to two bytes per look-up while a whole 12-bit window and room for two bytes
    // are there.
    for (;;) {
        if (accBits < kPairBits) refill();
        if (accBits < kPairBits || outCapacity - produced < 2) break;
        do {
            uint32_t e = kPairTable.entry[acc >> (64 - kPairBits)];
            int bits = static_cast<int>(e & 0xF);
            acc <<= bits;
            accBits -= bits;
            if (e & kPairEnd) {
                int skip = accBits & 7;  // the rest of the byte that holds the code's last bit
                acc <<= skip;
                accBits -= skip;
            } else {
                out[produced] = static_cast<uint8_t>(e >> 8);
                out[produced + 1] = static_cast<uint8_t>(e >> 16);
                produced += (e >> 5) & 3;
            }
        } while (accBits >= kPairBits && outCapacity - produced >= 2);
    }
    // The end of the input or of the room: one code at a time.
    while (produced < outCapacity) {
        if (accBits < kHuffmanMaxBits) {
            refill();
            if (accBits <= 0) break;
        }
        uint16_t e = kDecodeTable.entry[acc >> (64 - kHuffmanMaxBits)];
        int bits = e >> 9;
        if (bits > accBits) break;  // the input ends inside this code
        acc <<= bits;
        accBits -= bits;
        int symbol = e & 0x1FF;
        if (symbol == kHuffmanEndSymbol) {
            int skip = accBits & 7;
            acc <<= skip;
            accBits -= skip;
        } else {
            out[produced++] = static_cast<uint8_t>(symbol);
        }
    }
    uint64_t position = static_cast<uint64_t>(next) * 8 - static_cast<uint64_t>(accBits);
    result.bytesConsumed = static_cast<size_t>(position / 8);
    result.bitPosition = static_cast<uint8_t>(position % 8);
    result.produced = produced;
    return result;
}
