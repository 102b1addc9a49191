// Writes (and reads back, for the test shard) the network key file "zqkeys.dat" of an install
// folder: the stream ciphers' key material and the protocol's lead-in.
#pragma once

#include <cstdint>
#include <string>

namespace datagen {

struct KeyFileValues {
    uint8_t keys[25][6] = {};
    uint8_t firstIv[25][16] = {};
    uint8_t secondIv[25][16] = {};
    uint16_t masks[4] = {};    // M1-M4
    uint32_t steps[3] = {};    // K1-K3
    uint32_t firstKey = 0;     // F
    uint32_t bytesPerKey = 1;  // B
    uint32_t keyStep = 1;      // S
    uint32_t keyCount = 25;    // N
    uint32_t leadIn = 0;
};

constexpr const char* kKeyFileName = "zqkeys.dat";

// Values made from a seed by a fixed generator, so that a seed always gives the same file. A small
// bytesPerKey makes the game stream switch keys often (the tests use that).
KeyFileValues makeKeyFileValues(uint32_t seed, uint32_t bytesPerKey = 4096);

// Writes the key file; false when it cannot be written.
bool writeKeyFile(const std::string& path, const KeyFileValues& values);
// Writes the key file made from the seed (makeKeyFileValues).
bool writeKeyFile(const std::string& path, uint32_t seed = 1, uint32_t bytesPerKey = 4096);

// Reads a key file; false when it is missing or not one.
bool readKeyFile(const std::string& path, KeyFileValues& out);

}  // namespace datagen
