// The key material of the two stream ciphers and the protocol's lead-in, read at start-up from the
// key file of the install folder. The values are never logged or shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kGameStreamKeys = 25;
constexpr int kGameStreamKeyBytes = 6;
constexpr int kGameStreamIvBytes = 16;  // the first 8 are the feedback block

struct NetKeyMaterial {
    uint8_t keys[kGameStreamKeys][kGameStreamKeyBytes] = {};
    uint8_t firstIv[kGameStreamKeys][kGameStreamIvBytes] = {};
    uint8_t secondIv[kGameStreamKeys][kGameStreamIvBytes] = {};
    uint16_t masks[4] = {};     // the login stream's derivation masks M1-M4
    uint32_t steps[3] = {};     // the login stream's stepping constants K1-K3
    uint32_t firstKey = 0;      // F: the game stream's first key index
    uint32_t bytesPerKey = 1;   // B: bytes enciphered under one key before the switch
    uint32_t keyStep = 0;       // S: the step of the key index at a switch
    uint32_t keyCount = 1;      // N: the key index runs modulo N
    uint32_t leadIn = 0;        // the fixed first field of 0x00, 0x34 and 0x5D
};

// The key file of the install folder. Its layout (little-endian, 1002 bytes): the 8 bytes
// "ZQNETKEY", uint16 version 1, uint16 0, the 25 keys of 6 bytes, the first and the second IV
// table (25 records of 16 bytes each), M1-M4 (uint16), K1-K3 (uint32), F, B, S, N and the lead-in
// (uint32 each).
constexpr const char* kKeyFileName = "zqkeys.dat";
constexpr size_t kKeyFileSize = 1002;

enum class KeyFileStatus { Loaded, Missing, Damaged };

namespace NetKeys {

// Parses a key file's bytes; false with a reason (never a key value) when they are not one.
bool parse(const uint8_t* data, size_t length, NetKeyMaterial& out, std::string& why);

// Reads the key file at path and makes it the process's key material.
KeyFileStatus loadFile(const std::string& path);

// Reads kKeyFileName from the install folders the file manager resolved (the install folder, then
// the second one; the name as it stands, then ignoring case), never from the config folder or the
// current folder.
KeyFileStatus loadFromInstallFolders();
// Reads kKeyFileName (matched ignoring case) from the given install folder (the inspector's --data).
KeyFileStatus loadFromInstallFolder(const std::string& installDir);

// The process's key material, or null when none was loaded.
const NetKeyMaterial* current();

// Makes the given material current (the file loaders and tests use it); bumps generation().
void install(const NetKeyMaterial& material);
void clear();

// Changes whenever the key material changes, so that derived key schedules can be rebuilt.
unsigned generation();

// What the last load said, for the connect refusal.
KeyFileStatus lastStatus();

}  // namespace NetKeys
