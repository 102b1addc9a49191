// The 8-bit text input controls: CInputControlGump (text, number or list field, optionally masked,
// wrapped, filtered or picking a mobile in the world) and CLoginInputGump (the same on the framed
// background of the log-in panel and the character screens, with hover and highlight hues and an
// icon). The editing model is InputField's.
#pragma once

#include "gump/text/input_field.h"

struct TargetPick;

// Which constructor: the size of a background art, or a size given without a background.
struct ArtSizedField {};
struct GivenSizeField {};
inline constexpr ArtSizedField kArtSizedField{};
inline constexpr GivenSizeField kGivenSizeField{};

class CInputControlGump : public InputField<NarrowFieldText> {
public:
    // The art's size, one row higher; a non-zero width replaces the art's and stretches the art
    // across it. The parent is not stored: the creator links the field.
    CInputControlGump(ArtSizedField, int x, int y, CGump* parent, int32_t art, int32_t disabledArt, uint8_t kind,
                      int32_t maximum, int font, int hue, bool editable, bool centred, int width);
    // A given size without a background (art 0).
    CInputControlGump(GivenSizeField, int x, int y, CGump* parent, int width, int height, uint8_t kind,
                      int32_t maximum, int font, int hue, bool editable, bool centred, bool stretched);
    ~CInputControlGump() override;

    bool IsInputControlGump() const override { return true; }

    // The targeting code's answer to a mobile pick started by a double click: a mobile fills the
    // field that asked ("(mobile)", its serial, a name request to the server); anything else is
    // "Not a mobile.". Targeting ends either way.
    static void MobileTargetPicked(const TargetPick* pick);
    // The field whose mobile pick is under way, or null.
    static CInputControlGump* targetField();
    // The answer to the name request (0x98) a mobile pick sent: the field that asked takes as much
    // of the name as it holds and is redrawn; true when one was waiting. The request is then no
    // longer pending, as after a cancelled target.
    static bool TakeName(const char* name);
    static void ForgetNameRequest();
    static CInputControlGump* nameRequestField();

protected:
    void startMobilePick() override;
};

class CLoginInputGump : public CInputControlGump {
public:
    // The arguments of the given-size constructor; no icon, no hover or highlight hue.
    CLoginInputGump(int x, int y, CGump* parent, int width, int height, uint8_t kind, int32_t maximum, int font,
                    int hue, bool editable, bool centred, bool stretched);

    int32_t iconArt = -1;      // drawn at the right edge (-1: none)
    uint16_t hoverHue = 0;     // text hue while hovered (0: the hue)
    uint16_t highlightHue = 0; // text hue while highlighted (0: the hue)

protected:
    // Always the nine-piece frame of gump arts 3000-3008 over the whole picture.
    void paintBackground(GumpBitmap* picture) override;
    int textHue() const override;
    void drawOverText(GumpBitmap* picture) override;
    bool hoverChangesLook() const override { return hoverArt != 0 || hoverHue != 0; }
};
