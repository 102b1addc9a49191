/*
 * Passes the size, kind, limits and flags straight to the InputField base, then finishes the setup
 * through initWithoutBackground with the stretch flag.
 */
#include "gump/text/unicode_input_control.h"

CUnicodeInputControlGump::CUnicodeInputControlGump(int px, int py, CGump*, int w, int h, uint8_t k, int32_t max,
                                                   int f, int hu, bool isEditable, bool isCentred, bool isStretched)
    : InputField(px, py, w, h, k, max, f, hu, isEditable, isCentred)
{
    initWithoutBackground(isStretched);
}
