// The hardware profile: what the machine is, gathered from the system, kept in the settings store
// ("HWProfile/<field>") and sent to the server when it changed.
#pragma once

#include <cstddef>
#include <cstdint>

struct HWProfile {
    static constexpr size_t kSize = 144;     // the record as the server message carries it
    static constexpr size_t kTextSize = 32;  // each description, zero-terminated

    uint8_t processorType = 0;   // 1 a 386, 2 a 486, 3 a Pentium, 4 anything else
    uint16_t processorClock = 0;  // MHz; 0 unknown or above 750
    uint8_t nProcessors = 0;
    char szVideoCardDescrip1[kTextSize] = {};
    char szVideoCardDescrip2[kTextSize] = {};
    char szModemManufacturer[kTextSize] = {};
    char szModemDescrip[kTextSize] = {};
    uint16_t totalRAMInMB = 0;
    uint16_t largestPartitionInMB = 0;
    int32_t timeZoneBias = 0;  // minutes

    // The 144 little-endian bytes; byte 0 (the message builder's) and the unused bytes are 0.
    void serialize(uint8_t out[kSize]) const;
    // Reads a record of at least kSize bytes; false when it is shorter. Descriptions are cut at
    // their 31st character, so that each keeps its terminator.
    static bool deserialize(const uint8_t* data, size_t size, HWProfile& out);

    bool operator==(const HWProfile& other) const;
};

// Fills the record from the system; false when the time zone cannot be read (the record then
// holds only the processor fields, the rest zero).
bool GatherHWProfile(HWProfile& record);
// Reads the stored profile; false when it, or any of its values, is missing or malformed.
bool LoadHWProfile(HWProfile& record);
// Stores every value; false at the first that cannot be written.
bool SaveHWProfile(const HWProfile& record);
// The processor's clock in MHz; 0 when unknown.
uint32_t GetProcessorClockMHz();
