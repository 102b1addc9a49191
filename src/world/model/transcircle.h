// TransCircle: the circle of transparency. With UseCircleTrans on, statics that rise above the
// player and overlap a circle on the screen are drawn fading out toward its centre, weighed against
// what is already drawn by the squared distance from the centre.
#pragma once

#include "base/rect.h"
#include "gfx/spans.h"

#include <cstdint>

class ArtItem;
class CObj;

class TransCircle {
public:
    static constexpr int kMinRadius = 2;
    static constexpr int kMaxRadius = 256;
    static constexpr int kDefaultRadius = 64;

    // The one circle (radius 64 at the view's centre until the configuration says otherwise).
    static TransCircle& instance();

    // Radius 2 for r <= 1, 256 above 256, else r.
    void SetRadius(int r);
    // The centre in view coordinates, each clamped into the view.
    void SetCenter(int x, int y);
    // True when `o` is drawn through the circle: a static, not water (6038-6066), whose top stands
    // more than 5 above the player and whose bounds overlap the circle's rectangle.
    bool Covers(const CObj& o) const;
    // Draws a static art item at view position (x, y) clipped to `clip`, blending the pixels inside
    // the circle; `span` is the callback the object would be drawn with otherwise.
    void Draw(SpanCallback span, const ArtItem* art, const Rect& clip, int x, int y) const;
    // Dirties the circle's rectangle while the option is on (the player moved).
    void Invalidate() const;

    // Blend of an object pixel s over a background pixel b at squared distance d2 (d2 <= R2).
    uint16_t Blend(uint16_t s, uint16_t b, int32_t d2) const;
    bool UsesShift() const { return m_shift != 0; }

    Rect rect() const { return Rect{m_left, m_top, m_right, m_bottom}; }
    int32_t radius() const { return m_radius; }
    int32_t radiusSquared() const { return m_radiusSquared; }
    int32_t centreX() const { return m_centreX; }
    int32_t centreY() const { return m_centreY; }

    // Radius 64 at the view centre.
    void Reset();

private:
    void Recompute();

    int32_t m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    int32_t m_radius = kDefaultRadius;
    int32_t m_radiusSquared = kDefaultRadius * kDefaultRadius;
    int32_t m_shift = 0;
    int32_t m_centreX = 0, m_centreY = 0;
};
