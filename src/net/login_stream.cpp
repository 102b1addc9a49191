/*
 * Splits the seed into halves, mixes them with the masks to form two registers, then XORs each
 * byte with the low byte of r1 before stepping both.
 */
#include "net/login_stream.h"

LoginStreamRegisters deriveLoginStream(uint32_t seed, const NetKeyMaterial& keys)
{
    uint32_t notSeed = ~seed;
    uint32_t r1Low = (seed & 0xFFFFu) ^ keys.masks[0];
    uint32_t r1High = (notSeed & 0xFFFFu) ^ keys.masks[1];
    uint32_t r2High = (notSeed >> 16) ^ keys.masks[2];
    uint32_t r2Low = (seed >> 16) ^ keys.masks[3];
    LoginStreamRegisters regs;
    regs.r1 = (r1High << 16) | (r1Low & 0xFFFFu);
    regs.r2 = ((r2High & 0xFFFFu) << 16) | (r2Low & 0xFFFFu);
    return regs;
}

void applyLoginStream(LoginStreamRegisters& regs, const NetKeyMaterial& keys, const uint8_t* src, uint8_t* dst,
                      size_t n)
{
    uint32_t r1 = regs.r1;
    uint32_t r2 = regs.r2;
    const uint32_t k1 = keys.steps[0];
    const uint32_t k2 = keys.steps[1];
    const uint32_t k3 = keys.steps[2];
    for (size_t i = 0; i < n; ++i) {
        dst[i] = static_cast<uint8_t>(src[i] ^ (r1 & 0xFFu));
        // r2 shifts right twice, each time taking r1's lowest bit at the top, and r1 once, taking
        // r2's. Both need the old values, hence the temporaries.
        uint32_t t = ((r2 >> 1) | (r1 << 31)) ^ k1;
        uint32_t nextR2 = ((t >> 1) | (r1 << 31)) ^ k2;
        uint32_t nextR1 = ((r1 >> 1) | (r2 << 31)) ^ k3;
        r1 = nextR1;
        r2 = nextR2;
    }
    regs.r1 = r1;
    regs.r2 = r2;
}
