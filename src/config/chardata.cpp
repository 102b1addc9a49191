// "chardata.mul": the speech and emote hues of the five character slots.
#include "appstate/app.h"
#include "base/report.h"
#include "config/config.h"
#include "config/config_file.h"

#include <cstdlib>

namespace {
// Loads and saves the speech and emote hues of the character slots as a flat run of 16-bit
// little-endian words, the speech hues first and the emote hues after them. Loading prefers the
// character's own copy, then the shared one, then built-in hues. It ends by picking the pair of
// the default slot, so the configuration has to be read first.
constexpr const char* kCharData = "chardata.mul";
// Two lists of two-byte hues: five slots give 5 * 2 * 2 = 20 bytes.
constexpr size_t kCharDataSize = CApp::kCharSlots * 2 * 2;
}  // namespace

int CApp::Random(int n) { return n <= 0 ? 0 : std::rand() % n; }

void CApp::LoadCharData()
{
    for (int i = 0; i < kCharSlots; ++i) {
        speechHues[i] = 690;
        emoteHues[i] = 549;
    }
    std::string perChar = perCharacterPath(kCharData);
    std::string bytes;
    if ((perChar.empty() || !readClientFile(perChar, bytes)) && !readClientFile(kCharData, bytes)) {
        ZQReport::debug("CApp::LoadCharData: cannot open file '%s'.\n", kCharData);
    } else if (bytes.size() < kCharDataSize) {
        ZQReport::playerFileError("CApp::LoadCharData: file '%s' holds %zu bytes, not %zu; keeping the defaults.\n",
                                  kCharData, bytes.size(), kCharDataSize);
    } else {
        // The casts stop a byte of 0x80 or more from being sign-extended: B2 02 gives 0x02B2,
        // which is 690.
        auto word = [&](size_t i) {
            return static_cast<uint16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
        };
        for (int i = 0; i < kCharSlots; ++i) {
            speechHues[i] = word(static_cast<size_t>(i));
            emoteHues[i] = word(static_cast<size_t>(kCharSlots + i));
        }
    }
    int slot = config().DefaultChar;
    if (slot < 0 || slot >= kCharSlots) slot = 0;
    speechHue = speechHues[slot];
    emoteHue = emoteHues[slot];
}

void CApp::SaveCharData()
{
    std::string bytes;
    for (uint16_t h : speechHues) bytes += {static_cast<char>(h & 0xFF), static_cast<char>(h >> 8)};
    for (uint16_t h : emoteHues) bytes += {static_cast<char>(h & 0xFF), static_cast<char>(h >> 8)};
    std::string perChar = perCharacterPath(kCharData);
    // The folder is not created here, so without a character folder this write fails and the
    // shared file takes the hues.
    if (!perChar.empty() && writeClientFile(perChar, bytes, false)) return;
    if (writeClientFile(kCharData, bytes, false)) return;
    ZQReport::playerFileError("CApp::SaveCharData: cannot open file '%s' with mode '%s'.\n", kCharData, "wb");
}
