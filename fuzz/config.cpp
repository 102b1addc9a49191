// Fuzzes the configuration reader: any bytes as the text of "zq.cfg" and of a login server file.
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
