/*
 * Builds, encodes, compares and stores a fixed-size description of the machine. GatherHWProfile
 * fills a record from the system, while SaveHWProfile and LoadHWProfile pass its fields through
 * the settings store as text under one key prefix. serialize and deserialize map the same record
 * to bytes at fixed offsets, so a change to one needs the same change in the other. Equality is
 * decided on the serialized bytes, which makes the zero filling in serialize part of what "equal"
 * means.
 */
#include "window/hwprofile.h"

#include "platform/settings.h"
#include "platform/sysinfo.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kHighestReportedClock = 750;
constexpr uint64_t kLargest16 = 65535;
const std::string kKey = "HWProfile/";

// Shifting by 20 drops any part of a megabyte: 1572864 bytes give 1. The minimum is taken before
// the cast, so 65536 MB becomes 65535 instead of wrapping to 0.
uint16_t megabytes16(uint64_t bytes) { return static_cast<uint16_t>(std::min<uint64_t>(bytes >> 20, kLargest16)); }

// Clearing the whole field first removes the tail of a longer earlier text and supplies the
// terminator: at most 31 bytes are copied, so byte 31 stays zero. A text of 40 characters keeps
// its first 31.
void copyText(char (&field)[HWProfile::kTextSize], const std::string& text)
{
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
}

// Low byte first, whatever the host's byte order: 0x1234 is written as 0x34, 0x12.
void put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get32(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 128 or more
    // would be shifted into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The texts' offsets in the record, in field order.
constexpr size_t kText1 = 5, kText2 = 37, kModem1 = 69, kModem2 = 101;

// Accepts a stored value only when the whole text is a decimal number within low..high; otherwise
// out keeps its old value.
bool readNumber(const char* name, long long low, long long high, long long& out)
{
    std::optional<std::string> v = platform::Settings::get(kKey + name);
    // An empty text has to be refused here, because strtoll would turn it into 0 with end at the
    // terminator, which passes the checks below.
    if (!v || v->empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like a failure.
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(v->c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || n < low || n > high) return false;
    out = n;
    return true;
}

// Refuses a text that does not fit instead of cutting it: 31 characters pass, 32 fail. A zero byte
// inside is refused too, since the field would end there when read back. Unlike a number, an empty
// text is valid.
bool readText(const char* name, char (&field)[HWProfile::kTextSize])
{
    std::optional<std::string> v = platform::Settings::get(kKey + name);
    if (!v || v->size() >= HWProfile::kTextSize || v->find('\0') != std::string::npos) return false;
    copyText(field, *v);
    return true;
}

std::string textOf(const char (&field)[HWProfile::kTextSize])
{
    // The bound of 31 also covers a field without a terminator, and keeps the result short enough
    // for readText to accept.
    return std::string(field, strnlen(field, sizeof field - 1));
}

}  // namespace

void HWProfile::serialize(uint8_t out[kSize]) const
{
    // The copies below stop at each text's end, so this is what zeroes the rest of each text and
    // the gaps at bytes 0, 133, 138 and 139. operator== relies on it.
    std::memset(out, 0, kSize);
    out[1] = processorType;
    put16(out + 2, processorClock);
    out[4] = nProcessors;
    // Each text keeps its terminator: at most 31 characters are copied.
    std::memcpy(out + kText1, szVideoCardDescrip1, strnlen(szVideoCardDescrip1, kTextSize - 1));
    std::memcpy(out + kText2, szVideoCardDescrip2, strnlen(szVideoCardDescrip2, kTextSize - 1));
    std::memcpy(out + kModem1, szModemManufacturer, strnlen(szModemManufacturer, kTextSize - 1));
    std::memcpy(out + kModem2, szModemDescrip, strnlen(szModemDescrip, kTextSize - 1));
    put16(out + 134, totalRAMInMB);
    put16(out + 136, largestPartitionInMB);
    // The cast keeps the bit pattern of a negative bias: -60 becomes 0xFFFFFFC4, stored as C4 FF
    // FF FF, and deserialize casts it back to -60.
    put32(out + 140, static_cast<uint32_t>(timeZoneBias));
}

bool HWProfile::deserialize(const uint8_t* data, size_t size, HWProfile& out)
{
    // A refused record leaves out untouched; bytes beyond kSize are ignored.
    if (!data || size < kSize) return false;
    out = HWProfile{};
    out.processorType = data[1];
    out.processorClock = get16(data + 2);
    out.nProcessors = data[4];
    auto text = [&](char (&field)[kTextSize], size_t at) {
        const char* p = reinterpret_cast<const char*>(data + at);
        // The length is bounded to 31 so that a text without a terminator cannot run on into the
        // next field.
        copyText(field, std::string(p, strnlen(p, kTextSize - 1)));
    };
    text(out.szVideoCardDescrip1, kText1);
    text(out.szVideoCardDescrip2, kText2);
    text(out.szModemManufacturer, kModem1);
    text(out.szModemDescrip, kModem2);
    out.totalRAMInMB = get16(data + 134);
    out.largestPartitionInMB = get16(data + 136);
    out.timeZoneBias = static_cast<int32_t>(get32(data + 140));
    return true;
}

// Comparing the encoded form leaves out the structure's padding and whatever follows a text's
// terminator, so two records whose visible values agree are equal.
bool HWProfile::operator==(const HWProfile& other) const
{
    uint8_t a[kSize], b[kSize];
    serialize(a);
    other.serialize(b);
    return std::memcmp(a, b, kSize) == 0;
}

// The raw value, without the 750 limit that GatherHWProfile applies.
uint32_t GetProcessorClockMHz() { return platform::systemInfo().processorMHz; }

bool GatherHWProfile(HWProfile& record)
{
    record = HWProfile{};  // every field not filled below stays zero
    platform::SystemInfo info = platform::systemInfo();

    // 1. The processor.
    switch (info.processorFamily) {
    case 3: record.processorType = 1; break;
    case 4: record.processorType = 2; break;
    case 5: record.processorType = 3; break;
    // Family 6 and an unrecognised family such as 0 both end up here.
    default: record.processorType = 4; break;
    }
    // Clamped before narrowing: 256 processors are recorded as 255, where a bare cast would give
    // 0.
    record.nProcessors = static_cast<uint8_t>(std::clamp(info.processorCount, 0, 255));
    uint32_t mhz = GetProcessorClockMHz();
    // The limit is tested on the 32-bit value: 750 is kept and 751 becomes 0. Narrowing first
    // would let 65636 pass as 100.
    record.processorClock = static_cast<uint16_t>(mhz > kHighestReportedClock ? 0 : mhz);

    // 2. The time zone.
    if (!info.timeZoneBiasMinutes) return false;
    // The check above asks whether a value is present, not whether it is nonzero, so a bias of 0
    // is accepted.
    record.timeZoneBias = *info.timeZoneBiasMinutes;

    // 3. Modem and display adapters.
    copyText(record.szModemManufacturer, info.modemManufacturer);
    copyText(record.szModemDescrip, info.modemModel);
    copyText(record.szVideoCardDescrip1, info.videoDescription1);
    copyText(record.szVideoCardDescrip2, info.videoDescription2);

    // 4, 5. Memory and the largest disk, in megabytes; 16 bits hold at most 65535.
    record.totalRAMInMB = megabytes16(info.totalMemoryBytes);
    record.largestPartitionInMB = megabytes16(info.largestFixedDiskBytes);
    return true;
}

bool LoadHWProfile(HWProfile& record)
{
    // Values collect in a local record and reach the caller only after the last one has been read,
    // so a failed load leaves the caller's record as it was.
    HWProfile r;
    long long n = 0;
    // The range given for each number is that of its field's type, so the cast that follows loses
    // nothing.
    if (!readNumber("processorType", 0, 255, n)) return false;
    r.processorType = static_cast<uint8_t>(n);
    if (!readNumber("processorClock", 0, 65535, n)) return false;
    r.processorClock = static_cast<uint16_t>(n);
    if (!readNumber("nProcessors", 0, 255, n)) return false;
    r.nProcessors = static_cast<uint8_t>(n);
    if (!readText("szVideoCardDescrip1", r.szVideoCardDescrip1) || !readText("szVideoCardDescrip2", r.szVideoCardDescrip2) ||
        !readText("szModemManufacturer", r.szModemManufacturer) || !readText("szModemDescrip", r.szModemDescrip))
        return false;
    if (!readNumber("totalRAMInMB", 0, 65535, n)) return false;
    r.totalRAMInMB = static_cast<uint16_t>(n);
    if (!readNumber("largestPartitionInMB", 0, 65535, n)) return false;
    r.largestPartitionInMB = static_cast<uint16_t>(n);
    if (!readNumber("timeZoneBias", INT32_MIN, INT32_MAX, n)) return false;
    r.timeZoneBias = static_cast<int32_t>(n);
    record = r;
    return true;
}

bool SaveHWProfile(const HWProfile& r)
{
    // The names must match those LoadHWProfile asks for. to_string promotes the 8-bit fields to
    // int, so they are stored as digits and not as a character.
    const std::pair<const char*, std::string> values[] = {
        {"processorType", std::to_string(r.processorType)},
        {"processorClock", std::to_string(r.processorClock)},
        {"nProcessors", std::to_string(r.nProcessors)},
        {"szVideoCardDescrip1", textOf(r.szVideoCardDescrip1)},
        {"szVideoCardDescrip2", textOf(r.szVideoCardDescrip2)},
        {"szModemManufacturer", textOf(r.szModemManufacturer)},
        {"szModemDescrip", textOf(r.szModemDescrip)},
        {"totalRAMInMB", std::to_string(r.totalRAMInMB)},
        {"largestPartitionInMB", std::to_string(r.largestPartitionInMB)},
        {"timeZoneBias", std::to_string(r.timeZoneBias)},
    };
    // Values written before a failure stay in the store, which can then hold new and old values
    // side by side.
    for (const auto& [name, value] : values)
        if (!platform::Settings::set(kKey + name, value)) return false;
    return true;
}
