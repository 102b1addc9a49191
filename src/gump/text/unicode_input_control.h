// CUnicodeInputControlGump: the UTF-16 text input control of the chat and messenger entries: the
// editing model of InputField over UTF-16 text drawn with the UTF-16 fonts, always without a
// background art.
#pragma once

#include "gump/text/input_field.h"

class CUnicodeInputControlGump : public InputField<WideFieldText> {
public:
    // A field of the given size; `font` is a UTF-16 font number, `hue` a hue table index whose
    // colour 1 the text is drawn in. The parent is not stored: the creator links the field.
    CUnicodeInputControlGump(int x, int y, CGump* parent, int width, int height, uint8_t kind, int32_t maximum,
                             int font, int hue, bool editable, bool centred, bool stretched);

    bool IsUnicodeInputControlGump() const override { return true; }
};
