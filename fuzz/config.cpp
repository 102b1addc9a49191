// Fuzzes the configuration reader: any bytes as the text of "zq.cfg", read as the global file and as a
// character's own copy (whose skipped keys are ignored).
#include "config/config.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    config() = ClientConfig{};
    applyConfigText(text, ConfigReadContext{false, false}, std::string());
    applyConfigText(text, ConfigReadContext{true, true}, std::string());
    return 0;
}
