/*
 * Fades an art item's pixels into the picture already drawn, within a circle on the view. The
 * setters change centre and radius and then refresh the cached square, shift and bounds that
 * drawing and the overlap test read. Draw hands each clipped span to blendSpan, which mixes pixels
 * inside the circle and passes the rest to the object's own span callback.
 */
#include "world/model/transcircle.h"

#include "config/config.h"
#include "gfx/skip_draw_handler.h"
#include "world/model/drawmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <algorithm>
#include <bit>

TransCircle& TransCircle::instance()
{
    // Built on first use, so the centre comes from the view size at that moment and stays until
    // Reset or SetCenter runs.
    static TransCircle circle = [] {
        TransCircle c;
        c.Reset();
        return c;
    }();
    return circle;
}

void TransCircle::Reset()
{
    m_radius = kDefaultRadius;
    m_centreX = DrawManager::viewWidth() / 2;
    m_centreY = DrawManager::viewHeight() / 2;
    Recompute();
}

void TransCircle::SetRadius(int r)
{
    m_radius = r <= 1 ? kMinRadius : r > kMaxRadius ? kMaxRadius : r;
    Recompute();
}

void TransCircle::SetCenter(int x, int y)
{
    // The inner max keeps the upper bound at 0 or more for an empty view, as std::clamp needs low
    // <= high.
    m_centreX = std::clamp(x, 0, std::max(DrawManager::viewWidth() - 1, 0));
    m_centreY = std::clamp(y, 0, std::max(DrawManager::viewHeight() - 1, 0));
    Recompute();
}

void TransCircle::Recompute()
{
    m_radiusSquared = m_radius * m_radius;
    uint32_t r2 = static_cast<uint32_t>(m_radiusSquared);
    // Radius 64 gives 4096 and shift 12; radius 100 gives 10000, no power of two, so 0 selects
    // division. The smallest square is 4, so a real shift is never 0.
    m_shift = std::has_single_bit(r2) ? std::countr_zero(r2) : 0;
    m_left = m_centreX - m_radius - 1;
    m_top = m_centreY - m_radius - 1;
    m_right = m_centreX + m_radius + 1;
    m_bottom = m_centreY + m_radius + 1;
}

uint16_t TransCircle::Blend(uint16_t s, uint16_t b, int32_t d2) const
{
    const int32_t r2 = m_radiusSquared, far = r2 - d2;
    auto channel = [&](int shift) {
        // At the centre only b remains, at the rim only s. With square 4096, d2 1024, s 31 and b
        // 0, the channel is 31744 >> 12 = 7.
        int32_t v = d2 * ((s >> shift) & 31) + far * ((b >> shift) & 31);
        return (m_shift ? v >> m_shift : v / r2) & 31;
    };
    return static_cast<uint16_t>((channel(10) << 10) | (channel(5) << 5) | channel(0));
}

bool TransCircle::Covers(const CObj& o) const
{
    if (o.IsDynamic()) return false;
    if (o.graphic >= 6038 && o.graphic <= 6066) return false;
    const CPlayerMobile* player = CObjectManager::player;
    if (!player || o.locZ + o.GetHeight() <= player->locZ + 5) return false;
    // Object bounds are in world coordinates; subtracting the scroll matches them to the circle's
    // view coordinates.
    Rect b{o.left - DrawManager::scrollX, o.top - DrawManager::scrollY, o.right - DrawManager::scrollX,
           o.bottom - DrawManager::scrollY};
    return RectsIntersect(b, rect());
}

namespace {

struct CircleDraw {
    const TransCircle* circle;
    SpanCallback span;
};

void blendSpan(void* context, int x, int y, uint16_t* target, const uint16_t* source, int count)
{
    const CircleDraw& c = *static_cast<const CircleDraw*>(context);
    const TransCircle& t = *c.circle;
    const int32_t r2 = t.radiusSquared();
    const int32_t dy = y - t.centreY();
    if (dy * dy > r2) {
        c.span(target, source, count);
        return;
    }
    for (int i = 0; i < count; ++i) {
        int32_t dx = x + i - t.centreX();
        int32_t d2 = dy * dy + dx * dx;
        if (d2 > r2) {
            c.span(target + i, source + i, 1);
        } else if (c.span == CopyWords) {
            target[i] = t.Blend(source[i], target[i], d2);
        } else {
            // The callback runs on a copy of the background pixel, so the target still holds the
            // background for the blend.
            uint16_t drawn = target[i];
            c.span(&drawn, source + i, 1);
            target[i] = t.Blend(drawn, target[i], d2);
        }
    }
}

}  // namespace

void TransCircle::Draw(SpanCallback span, const ArtItem* art, const Rect& clip, int x, int y) const
{
    if (!span) return;
    CircleDraw c{this, span};
    SkipDrawHandler::DrawClippedVisit(blendSpan, &c, art, clip, x, y);
}

void TransCircle::Invalidate() const
{
    if (config().UseCircleTrans) DrawManager::DirtyRect(rect());
}
