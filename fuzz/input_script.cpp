// Fuzz target for the input-script reader: any text must parse or be refused with a reason,
// never crash or read outside its bytes.
#include "platform/input_script.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (!platform::parseInputScript(text, &error) && error.empty()) __builtin_trap();
    platform::clearInputScript();
    return 0;
}
