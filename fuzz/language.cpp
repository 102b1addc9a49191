// Fuzzes the language section reader and the lookups over what it read.
#include "language/language.h"

#include <cstddef>
#include <cstdint>

// Bytes the loader refuses end the run; otherwise one section answers index lookups, then two
// frame lookups, and their results go unchecked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LanguageSection section;
    if (section.loadFromBytes(data, size, "fuzz.enu")) {
        int number = 0;
        // With a count of 3 this tries -1 to 3, one index past each end.
        for (int i = -1; i <= section.getCount(); ++i) {
            section.getStr(i, true);
            section.getX(i);
            section.getY(i);
            uint32_t colour;
            section.getColor(i, colour);
            int font;
            section.getFont(i, font);
        }
        section.getStrForFrame(0, number);
        section.getStrForFrame(1000, number);
    }
    return 0;
}
