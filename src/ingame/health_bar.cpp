/*
 * Keeps the small health bars that follow mobiles in the game view. The constructor enters a bar
 * in g_bars and the destructor takes it out and clears the pointers to it, so a bar may be deleted
 * from anywhere without leaving a stale entry. Hits arrive through SetHealthBarHits, RedrawBar
 * paints them into the bar's own picture, Update repaints and moves the bar, and Draw blends the
 * picture onto the screen. Code that deletes bars while walking g_bars must stop at once or work
 * from a copy.
 */
#include "ingame/health_bar.h"

#include "gfx/graphic_manager.h"
#include "gfx/gump_art.h"
#include "gfx/hue.h"
#include "gfx/spans.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "world/model/drawmanager.h"
#include "world/model/mobdraw.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kTableTag = "target gump framedata";
constexpr const char* kFrameTag = "target gump frame";
constexpr uint8_t kStatusRequestHealth = 4;

std::vector<CTargetGump*> g_bars;
CTargetGump* g_lastTarget = nullptr;
CTargetGump* g_combatTarget = nullptr;
bool g_lastTargetSet = false;
uint32_t g_lastTargetSerial = 0;
uint32_t g_combatTargetSerial = 0;

// The span takes its hue from shared state, so SetSpanHue must run before the draw. A negative
// index means no hue, and the art keeps its own colours.
void drawHued(int32_t art, int hueNumber, const Rect& clip, GumpBitmap* p)
{
    const int index = HueManager::HueIndex(hueNumber);
    SpanCallback span = CopySpan;
    if (index >= 0) {
        SetSpanHue(index);
        span = HueKeyedSpan;
    }
    GumpArtDrawClipped(span, art, clip, 0, 0, p->pixels(), p->width, p->height);
}

CTargetGump* replace(CTargetGump*& slot, CMobile& mobile, int kind)
{
    for (CTargetGump* b : g_bars)
        if (b->kind == kind) {
            // The destructor erases the bar from g_bars, which invalidates this loop's iterators,
            // hence the break. One match is enough, since this function keeps a single bar per
            // kind.
            delete b;
            break;
        }
    auto* bar = new CTargetGump(mobile);
    bar->kind = kind;
    slot = bar;
    CGumpManager::AddGump(bar);
    return bar;
}

}  // namespace

CTargetGump::CTargetGump(CMobile& m)
{
    debugName = kDebugName;
    // Must be set before RedrawBar and the status request, which both go by the serial.
    serial = m.serial;
    int w = 0, h = 0;
    GumpArtGetSize(kFrameArt, &w, &h);
    width = pitch = w;
    height = h;
    MakeFrameTable(this, 1, kTableTag);
    if (frames) frames[0].picture = NewFramePicture(width, height, kFrameTag);
    RedrawBar();
    g_bars.push_back(this);
    if (CClientSock* sock = currentConnection()) {
        PacketStorage<kStatusRequestLength> message;
        BuildStatusRequest(message, kStatusRequestHealth, serial);
        sock->SendPacket(message);
    }
}

CTargetGump::~CTargetGump()
{
    std::erase(g_bars, this);
    // The two kinds' pointers let go of it too.
    if (g_lastTarget == this) g_lastTarget = nullptr;
    if (g_combatTarget == this) g_combatTarget = nullptr;
    FreeFrameTable(this, {kFrameTag}, kTableTag);
}

CMobile* CTargetGump::mobile() const
{
    CDynamicObj* o = CObjectManager::FindObject(serial);
    return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
}

// Half of 100 hits gives 34 * 0.5 - 1 = 16, full hits give 33 and zero hits are held at 0. A zero
// maximum, or hits above the maximum, count as full.
int CTargetGump::FillWidth(int h, int maximum)
{
    const double r = h <= maximum && maximum != 0 ? static_cast<double>(h) / maximum : 1.0;
    return std::max(0, static_cast<int>(kFillWidth * r) - 1);
}

void CTargetGump::RedrawBar()
{
    GumpBitmap* p = framePicture(0);
    if (!p) return;
    // Wiped first, or the end of a longer fill would remain after the hits drop.
    std::memset(p->pixels(), 0, static_cast<size_t>(p->width) * static_cast<size_t>(p->height) * sizeof(uint16_t));
    CMobile* m = mobile();
    drawHued(kFrameArt, GetNotorietyHue(m), Rect{0, 0, p->width, p->height}, p);
    if (!m) return;
    // The fill art is cut at the computed width, not scaled.
    drawHued(kFillArt, (m->statusFlags & 0x04) ? kPoisonedHue : kFillHue, Rect{0, 0, FillWidth(hits, maximumHits), p->height}, p);
}

void CTargetGump::Update()
{
    CMobile* m = mobile();
    if (!m) {
        // Nothing may touch the bar's members after this, so the return follows directly.
        delete this;  // the manager's walk survives it
        return;
    }
    // Repainted on each update, so a change of notoriety or poisoning shows without a status
    // message.
    RedrawBar();
    int32_t sx = 0, sy = 0;
    m->GetScreenPos(sx, sy);
    int vx = 0, vy = 0;
    CGumpManager::GameViewOffset(vx, vy);
    // Centres the bar: view at 100, mobile at 500, width 40 and scroll 200 give 100 + 500 - 20 -
    // 200 = 380.
    int nx = vx + sx - width / 2 - DrawManager::scrollX;
    int ny = vy + sy - DrawManager::scrollY + kBelowFoot;
    if (CGumpManager::gameView()) {
        nx = std::clamp(nx, vx, vx + GraphicManager::getGameplayWindowPixelWidth());
        ny = std::clamp(ny, vy, vy + GraphicManager::getGameplayWindowPixelHeight());
    }
    if (nx != x || ny != y) MoveBy(nx - x, ny - y, true);
}

void CTargetGump::Draw(const Rect& rect)
{
    const GumpBitmap* p = framePicture(0);
    if (!visible || !p) return;
    Rect s = screenRect();
    Rect r{s.left, s.top, s.left + p->width, s.top + p->height};
    GumpDrawTarget t = CGumpManager::drawTarget();
    if (!t.pixels || !RectsIntersect(r, rect)) return;
    BitmapBlitClipped(HalfBlendKeyedSpan, p->pixels(), rect, p->width, p->height, r.left, r.top, t.pixels, t.width,
                      t.height);
}

const std::vector<CTargetGump*>& CTargetGump::bars() { return g_bars; }
CTargetGump* CTargetGump::lastTargetBar() { return g_lastTarget; }
CTargetGump* CTargetGump::combatTargetBar() { return g_combatTarget; }
// The serial outlives its bar: closing the bar does not clear it. It reads 0 until a last target
// has been opened.
uint32_t CTargetGump::lastTargetSerial() { return g_lastTargetSet ? g_lastTargetSerial : 0; }
uint32_t CTargetGump::combatTargetSerial() { return g_combatTargetSerial; }
void CTargetGump::setCombatTargetSerial(uint32_t s) { g_combatTargetSerial = s; }

CTargetGump* OpenLastTargetBar(CMobile& mobile)
{
    CTargetGump* bar = replace(g_lastTarget, mobile, CTargetGump::LastTarget);
    g_lastTargetSet = true;
    g_lastTargetSerial = mobile.serial;
    return bar;
}

CTargetGump* OpenCombatTargetBar(CMobile& mobile) { return replace(g_combatTarget, mobile, CTargetGump::CombatTarget); }

// A mobile can be last target and combat target at once, so the loop goes on after a match.
void SetHealthBarHits(const CMobile& mobile, int h, int maximum)
{
    for (CTargetGump* b : g_bars)
        if (b->serial == mobile.serial) {
            b->hits = h;
            b->maximumHits = maximum;
            b->RedrawBar();
        }
}

void DeleteHealthBarsOf(const CObj& o)
{
    if (!o.IsDynamic()) return;
    const uint32_t s = static_cast<const CDynamicObj&>(o).serial;
    // Collected first, because each delete erases from g_bars.
    std::vector<CTargetGump*> gone;
    for (CTargetGump* b : g_bars)
        if (b->serial == s) gone.push_back(b);
    for (CTargetGump* b : gone) delete b;
}
