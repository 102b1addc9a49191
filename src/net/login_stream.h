// The login server's keystream cipher: two 32-bit registers derived from the connection seed and
// stepped once per byte that the client queues towards a login server.
#pragma once

#include "net/key_material.h"

#include <cstddef>
#include <cstdint>

struct LoginStreamRegisters {
    uint32_t r1 = 0;
    uint32_t r2 = 0;
};

// The registers for a seed (the value that is sent as the connection's first 4 bytes).
LoginStreamRegisters deriveLoginStream(uint32_t seed, const NetKeyMaterial& keys);

// Enciphers n bytes from src into dst (they may be the same), stepping the registers once per byte.
void applyLoginStream(LoginStreamRegisters& regs, const NetKeyMaterial& keys, const uint8_t* src, uint8_t* dst,
                      size_t n);
