// Span callbacks: what a blitter does with each visible run of a row (copy, keyed copy, hue,
// partial hue, blend, translucency, blood censoring), the current hue and blend table they read,
// and the blend and darken tables that drawing, lighting and effects share.
#pragma once

#include <cstdint>

// Writes `count` target pixels from `count` source pixels. Keyed callbacks leave the target pixel
// as it is where the source pixel is 0. Static art, gump art, raw pictures, glyphs and effects all
// draw through these.
using SpanCallback = void (*)(uint16_t* target, const uint16_t* source, int count);

// H below is the current hue's ramp of 32 colours, T the current blend table; d is the target
// pixel, s the source pixel. The hue of a pixel's red channel is H[(s >> 10) & 31].
void CopyWords(uint16_t* target, const uint16_t* source, int count);            // s
void CopySpan(uint16_t* target, const uint16_t* source, int count);             // keyed: s
void HueByGreenSpan(uint16_t* target, const uint16_t* source, int count);       // H[green]
void HueByGreenBlendSpan(uint16_t* target, const uint16_t* source, int count);  // T(d, H[green])
void BlendSpan(uint16_t* target, const uint16_t* source, int count);            // T(d, s)
void HueSpan(uint16_t* target, const uint16_t* source, int count);              // H[red]
void CensorBloodSpan(uint16_t* target, const uint16_t* source, int count);      // blood: censor colour
void PartialHueSpan(uint16_t* target, const uint16_t* source, int count);       // grey s: H[red]; else s
void TranslucentSpan(uint16_t* target, const uint16_t* source, int count);      // 3/4 s + 1/4 d, bit 0 set
void FaintSpan(uint16_t* target, const uint16_t* source, int count);            // 1/4 s + 3/4 d, bit 0 set
void HueTranslucentSpan(uint16_t* target, const uint16_t* source, int count);   // translucent H[red]
void PartialHueTranslucentSpan(uint16_t* target, const uint16_t* source, int count);  // grey: that; else s
void TranslucentKeyedSpan(uint16_t* target, const uint16_t* source, int count);
void HalfBlendKeyedSpan(uint16_t* target, const uint16_t* source, int count);  // (d + s) / 2, bit 0 set
void HueKeyedSpan(uint16_t* target, const uint16_t* source, int count);
void PartialHueKeyedSpan(uint16_t* target, const uint16_t* source, int count);
void HueTranslucentKeyedSpan(uint16_t* target, const uint16_t* source, int count);
void PartialHueTranslucentKeyedSpan(uint16_t* target, const uint16_t* source, int count);

// The hue the hue callbacks use: entry `index` (0-2999, the hue number minus one) of the hue table.
// Any other index selects a plain grey ramp (colour k is grey level k), so a bad hue never reads
// past the table.
void SetSpanHue(int index);
// The ramp the hue callbacks use now.
const uint16_t* SpanHueColors();

// Blend mode m (the low four bits of a set of draw flags) and its table of 32 x 32 channel results,
// entry [d * 32 + s]: 1 and 8-15 (d * s) >> 5; 2 min(d + s, 31); 3 min(d + s + ((d * s) >> 5), 31);
// 4 min(((d + s) >> 1) + ((d * s) >> 5), 31); 5 min(((d + s) >> 2) + ((d * s) >> 5), 31);
// 6 max(d - s, 0); 7 max(s - d, 0); 0 all 0 (no blending).
const uint16_t* BlendTable(int mode);
// The table the blend callbacks use now (SkipDrawHandler::SetBlendMode selects it).
const uint16_t* CurrentBlendTable();
void SetCurrentBlendTable(int mode);

// The darken table: 32 rows of 32 bytes; row L scales a channel c to c * (32 - L) / 32.
const uint8_t* DarkenTable();
