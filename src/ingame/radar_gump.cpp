/*
 * Keeps a picture of the world around the map position and shows it inside a piece of gump art.
 * RadarColors gives tiles and items their 16-bit colours; RadarImage fills a grid of cells from
 * land, statics and world objects, the highest winning, and shades it; CRadarGump copies the grid
 * into the art's key-coloured area and blinks the centre pixel. Land and statics are kept between
 * builds and shifted as the position moves, while objects and shading are redone. Update()
 * rebuilds only when the position, the darkness or a hash of what is in view has changed.
 */
#include "ingame/radar_gump.h"

#include "base/report.h"
#include "config/config.h"
#include "data/cdhdcache.h"
#include "data/filemanager.h"
#include "gfx/gump_art.h"
#include "gfx/hue.h"
#include "gfx/spans.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "platform/clock.h"
#include "window/mainwindow.h"
#include "window/surfaces.h"
#include "world/model/light.h"
#include "world/model/mapmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The same tags are passed when the table and its pictures are made and when they are freed.
constexpr const char* kTableTag = "framedata for CRadarGump";
constexpr const char* kRotatedTag = "radar rotated frame";
constexpr const char* kMinimizedTag = "radar frame1";
constexpr int kMapBlockBytes = 196;
constexpr int kStaticIndexBytes = 12;
constexpr int kMapFile = 0, kStaticsIndexFile = 1;
constexpr int kNoHueAbove = 1024;  // statics hues above this count as none
// Equals the depth of z 0 on the z + 128 scale of paint(), so something below z 0 does not show on
// an empty cell.
constexpr uint8_t kEmptyDepth = 128;

int wrapInto(int v, int size)
{
    // The remainder keeps the sign of v in C++: with size 5120, -3 stays -3 and is then lifted to
    // 5117.
    v %= size;
    return v < 0 ? v + size : v;
}

// A table or object colour through a hue: the hue's ramp colour at the brightness of the colour's
// strongest channel. A hue outside the table leaves the colour.
uint16_t hued(uint16_t colour, int hue)
{
    if (hue == 0) return colour;
    const uint16_t* ramp = HueManager::HueColors(hue);
    if (!ramp) return colour;
    // Channels of 5, 20 and 10 pick the ramp's entry 20; the mask keeps the index within 32
    // entries.
    int level = std::max({RedOf(colour), GreenOf(colour), BlueOf(colour)});
    return ramp[level & 31];
}

}  // namespace

// ---- colours

bool RadarColors::Load()
{
    // Cleared before the file is opened, so a failed load leaves black and not the colours of an
    // earlier one.
    std::fill(m_colors.begin(), m_colors.end(), 0);
    std::FILE* f = FileManager::open(kFileName, "rb");
    if (!f) {
        ZQReport::warning("CRadarGump::CRadarGump: cannot open '%s'; the radar shows every cell black.\n", kFileName);
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(kCount) * 2);
    size_t got = FileManager::read(bytes.data(), 1, bytes.size(), f);
    FileManager::close(f);
    // A short file is still used: Parse() gets the count really read and leaves the remaining
    // entries 0.
    if (got < bytes.size())
        ZQReport::warning("CRadarGump::CRadarGump: '%s' holds %zu of its %zu bytes; the rest of the colours are 0.\n",
                          kFileName, got, bytes.size());
    Parse(bytes.data(), got);
    return true;
}

// Reads little-endian words: the bytes 0x34, 0x12 become 0x1234. An odd last byte is dropped, and
// so is anything past kCount words.
void RadarColors::Parse(const uint8_t* bytes, size_t length)
{
    std::fill(m_colors.begin(), m_colors.end(), 0);
    const size_t words = std::min(length / 2, static_cast<size_t>(kCount));
    for (size_t i = 0; i < words; ++i) m_colors[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
}

// Item colours follow the land colours in the one table, from kItemBase on. A graphic outside the
// table returns false with colour untouched, and the callers then skip the item.
bool RadarColors::item(int graphic, uint16_t& colour) const
{
    if (graphic < 0 || graphic >= kCount - kItemBase) return false;
    colour = m_colors[static_cast<size_t>(graphic + kItemBase)];
    return true;
}

// ---- the image

RadarImage::RadarImage(int width, int height, const RadarColors& colors)
    : m_colors(colors), m_w(std::max(0, width)), m_h(std::max(0, height))
{
    const size_t n = static_cast<size_t>(m_w) * static_cast<size_t>(m_h);
    // The base pair holds land and statics and survives from build to build; m_colour and m_depth
    // are the base with the world's objects painted over.
    m_baseColour.assign(n, 0);
    m_baseDepth.assign(n, kEmptyDepth);
    m_colour.assign(n, 0);
    m_depth.assign(n, kEmptyDepth);
    m_pixels.assign(n, 0);
}

// Paints one cell unless something higher is there. z from -128 to 127 maps to 0 to 255, so z 5 is
// depth 133. At equal depth the later call wins, which puts a static over land of the same z and
// an object over both. The cell must lie inside the image, as nothing is checked here.
void RadarImage::paint(std::vector<uint16_t>& colours, std::vector<uint8_t>& depth, int i, int j, int z,
                       uint16_t colour) const
{
    const size_t at = static_cast<size_t>(j) * m_w + i;
    const int d = z + 128;
    if (d < depth[at]) return;
    depth[at] = static_cast<uint8_t>(d);
    colours[at] = colour;
}

// Reads the cells from (i0, j0) up to but not including (i1, j1) into the base. m_x0, m_y0, m_far,
// m_mapColumns and m_staticBlocks have to be set for the new view first. The land goes first
// because it overwrites a cell without a depth test, and the statics are then painted against it.
void RadarImage::readCells(int i0, int j0, int i1, int j1)
{
    using M = MapManager;
    // Land: the near side wraps at 5120 x 4096; the area east of 5120 reads only itself. Cells the
    // map file does not hold are empty.
    for (int j = j0; j < j1; ++j) {
        for (int i = i0; i < i1; ++i) {
            int x = m_x0 + i, y = m_y0 + j;
            bool read = false;
            if (!m_far) {
                x = wrapInto(x, M::kWrapWidth);
                y = wrapInto(y, M::kWrapHeight);
                read = true;
            } else {
                read = x >= M::kWrapWidth && x < M::kBlocksX * 8 && y >= 0 && y < M::kBlocksY * 8;
            }
            // What a cell keeps if it is not read: the key colour at z 0.
            uint16_t colour = kKey555;
            int z = 0;
            // Block columns past the end of the map file are not asked for; x >> 3 is the block
            // column of cell x.
            if (read && (x >> 3) < m_mapColumns) {
                uint16_t tile = 0;
                int8_t cz = 0;
                if (M::ReadMapCell(x, y, tile, cz)) {
                    ++m_cellsRead;
                    colour = tile > 0x3FFF || tile == 2 ? kKey555 : m_colors.land(tile);
                    if (colour == 0x7FFF) colour = MakeColor16(243, 243, 243);
                    z = cz;
                }
            }
            const size_t at = static_cast<size_t>(j) * m_w + i;
            m_baseColour[at] = colour;
            m_baseDepth[at] = static_cast<uint8_t>(z + 128);
        }
    }
    // Statics, by their blocks (they do not wrap); the blocks of the other side of x 5112 are left out.
    const int cx0 = m_x0 + i0, cx1 = m_x0 + i1 - 1, cy0 = m_y0 + j0, cy1 = m_y0 + j1 - 1;
    // From cells to blocks of 8: cells 20 to 35 touch blocks 2 to 4. Cells off the map give block
    // numbers that the clamping cuts away.
    const int bx0 = std::max(0, cx0 >> 3), bx1 = std::min(M::kBlocksX - 1, cx1 >> 3);
    const int by0 = std::max(0, cy0 >> 3), by1 = std::min(M::kBlocksY - 1, cy1 >> 3);
    for (int bx = bx0; bx <= bx1; ++bx) {
        // Column 639 starts at 5112 and still belongs to the near side; column 640 starts at 5120
        // and belongs to the far one.
        if ((bx * 8 > 5112) != m_far) continue;
        for (int by = by0; by <= by1; ++by) {
            // Blocks are numbered down the columns, so the next column is kBlocksY further on.
            // Numbers past the index file's records are skipped.
            const int number = bx * M::kBlocksY + by;
            if (number >= m_staticBlocks) continue;
            for (const M::StaticRecord& r : M::ReadStaticsBlock(number)) {
                if (r.x > 7 || r.y > 7) continue;
                const int i = bx * 8 + r.x - m_x0, j = by * 8 + r.y - m_y0;
                // A block can reach beyond the rectangle. Without this test a static would be
                // painted outside the image or a second time into cells that were kept.
                if (i < i0 || i >= i1 || j < j0 || j >= j1) continue;
                uint16_t colour = 0;
                if (!m_colors.item(r.id, colour)) continue;
                paint(m_baseColour, m_baseDepth, i, j, r.z, hued(colour, r.hue > kNoHueAbove ? 0 : r.hue));
            }
        }
    }
}

// Brings the image to the position (px, py) at its centre. The base is read anew or shifted, then
// objects are painted on a copy of it, and the shaded result goes to m_pixels in the asked pixel
// format.
void RadarImage::Build(int px, int py, int darkness, bool use565)
{
    m_cellsRead = 0;
    if (m_w == 0 || m_h == 0) return;
    const bool far = px > MapManager::kWrapWidth - 1;
    const int x0 = px - m_w / 2, y0 = py - m_h / 2;
    // The map's real size: the block columns the file holds, and the statics index's records.
    const uint64_t mapBytes = CDHDCache::isInitialised() ? CDHDCache::fileSize(kMapFile) : 0;
    const uint64_t staticBytes = CDHDCache::isInitialised() ? CDHDCache::fileSize(kStaticsIndexFile) : 0;
    // Whole block columns only, as the division drops a partly filled one. Without an initialised
    // cache both sizes are 0, and neither land nor statics are read.
    const int32_t columns = static_cast<int32_t>(std::min<uint64_t>(mapBytes / kMapBlockBytes / MapManager::kBlocksY,
                                                                     MapManager::kBlocksX));
    const int32_t statics = static_cast<int32_t>(std::min<uint64_t>(staticBytes / kStaticIndexBytes,
                                                                     static_cast<uint64_t>(MapManager::kBlocksX) * MapManager::kBlocksY));
    // Taken against the old origin, so it has to be computed before m_x0 and m_y0 change.
    const int dx = x0 - m_x0, dy = y0 - m_y0;
    // The kept base serves only for the same side of the map and unchanged file sizes, and only
    // while the old and new views overlap. A jump of a full width or height reads everything
    // again.
    const bool reuse = m_haveBase && far == m_far && columns == m_mapColumns && statics == m_staticBlocks &&
                       std::abs(dx) < m_w && std::abs(dy) < m_h;
    m_mapColumns = columns;
    m_staticBlocks = statics;
    m_far = far;
    if (!reuse) {
        m_x0 = x0;
        m_y0 = y0;
        readCells(0, 0, m_w, m_h);
        m_haveBase = true;
    } else if (dx != 0 || dy != 0) {
        // Shift what stays in view, then read the uncovered columns and rows.
        std::vector<uint16_t> colour(m_baseColour.size(), kKey555);
        std::vector<uint8_t> depth(m_baseDepth.size(), kEmptyDepth);
        for (int j = 0; j < m_h; ++j) {
            // The new cell j shows what the old image held at j + dy: after a move of 3, cell 0
            // takes old cell 3.
            const int sj = j + dy;
            if (sj < 0 || sj >= m_h) continue;
            for (int i = 0; i < m_w; ++i) {
                const int si = i + dx;
                if (si < 0 || si >= m_w) continue;
                colour[static_cast<size_t>(j) * m_w + i] = m_baseColour[static_cast<size_t>(sj) * m_w + si];
                depth[static_cast<size_t>(j) * m_w + i] = m_baseDepth[static_cast<size_t>(sj) * m_w + si];
            }
        }
        m_baseColour.swap(colour);
        m_baseDepth.swap(depth);
        // The origin moves before the strips are read, since readCells() turns image cells into
        // map cells with it.
        m_x0 = x0;
        m_y0 = y0;
        // The row strips span only these columns, so a corner uncovered by a diagonal move is read
        // once. With a width of 100 and dx 3, columns 97 to 99 are read in full height and the
        // rows then cover 0 to 96.
        const int ki0 = dx > 0 ? 0 : -dx, ki1 = dx > 0 ? m_w - dx : m_w;  // the columns kept
        if (dx > 0) readCells(m_w - dx, 0, m_w, m_h);
        if (dx < 0) readCells(0, 0, -dx, m_h);
        if (dy > 0) readCells(ki0, m_h - dy, ki1, m_h);
        if (dy < 0) readCells(ki0, 0, ki1, -dy);
    }

    // The world's items, characters and multi pieces over the kept cells.
    m_colour = m_baseColour;
    // Working on copies keeps moving objects out of the base, which would otherwise carry them
    // into the next build.
    m_depth = m_baseDepth;
    for (CObj* o = CObjectManager::worldList.head; o; o = o->worldLinks.next) {
        if (!o->IsDynamic() && !o->IsMultiComponent()) continue;  // map statics are in the kept cells
        const int i = o->locX - m_x0, j = o->locY - m_y0;
        if (i < 0 || j < 0 || i >= m_w || j >= m_h) continue;
        uint16_t colour = 0;
        if (!m_colors.item(o->graphic, colour)) continue;
        // The mask leaves only the hue's number for the lookup; other bits of the field are
        // dropped.
        paint(m_colour, m_depth, i, j, o->locZ, hued(colour, o->hue & kHueNumberMask));
    }

    // Shading: each channel times (32 - L) / 32, the lowest bit set so that no cell is transparent.
    const int level = std::clamp(darkness, 0, 31);
    uint8_t shade[32];
    // Worked out once for the 32 channel values: at level 16 a channel of 31 becomes 15, at level
    // 0 it stays 31, and at level 31 every channel becomes 0.
    for (int v = 0; v < 32; ++v) shade[v] = static_cast<uint8_t>(v * (32 - level) / 32);
    for (size_t at = 0; at < m_pixels.size(); ++at) {
        const uint16_t c = m_colour[at];
        const int r = shade[RedOf(c)], g = shade[GreenOf(c)], b = shade[BlueOf(c)];
        // Channels have 5 bits; in 565 green is shifted by 6 and fills the upper five of its six
        // bits. The forced lowest bit belongs to blue in both formats.
        m_pixels[at] = static_cast<uint16_t>((use565 ? (r << 11 | g << 6) : (r << 10 | g << 5)) | b | 1);
    }
}

// ---- the window

CRadarGump::CRadarGump(int px, int py, int art) : m_image(GumpArtWidth(art) / 2, GumpArtHeight(art) / 2, m_colors)
{
    debugName = kDebugName;
    x = normalX = px;
    y = normalY = py;
    artId = art;
    SizeToGumpArt(this, art);
    minimizedWidth = kMinimizedWidth;
    minimizedHeight = kMinimizedHeight;
    // Registers this window as the current radar; the destructor withdraws it.
    CGumpManager::setRadarGump(this);
    MakeFrameTable(this, 2, kTableTag);
    if (frames && width > 0 && height > 0) {
        m_rotated = NewFramePicture(width, height, kRotatedTag);
        // Frame 0 and m_rotated are one and the same bitmap.
        frames[0].picture = m_rotated;
        frames[1].picture = NewFramePicture(kMinimizedWidth, kMinimizedHeight, kMinimizedTag);
        if (GumpBitmap* m = frames[1].picture) {
            const uint16_t fill = config().use565 ? Pixel555To565(0x1414) : 0x1414;
            std::fill(m->pixels(), m->pixels() + kMinimizedWidth * kMinimizedHeight, fill);
        }
    }
    // The colours have to be in place before the first build, which Refresh() runs at once.
    m_colors.Load();
    Refresh();
}

CRadarGump::~CRadarGump()
{
    // Cleared only if it still points here, so a radar registered since then stays registered.
    if (CGumpManager::radarGump() == this) CGumpManager::setRadarGump(nullptr);
    FreeFrameTable(this, {kRotatedTag, kMinimizedTag}, kTableTag);
    // The pointer shared frame 0's picture and must not be used once the table is freed.
    m_rotated = nullptr;
}

void CRadarGump::Refresh()
{
    // Records the state this picture is built from, for Update() to compare against later.
    m_lastX = MapManager::mapX;
    m_lastY = MapManager::mapY;
    m_lastDarkness = thelightthingie::DarknessLevel();
    m_lastSignature = worldSignature();
    m_image.Build(m_lastX, m_lastY, m_lastDarkness, config().use565);
    m_lastRefresh = platform::clock().ticks();
    ++m_refreshes;
    compose();
}

// Hashes what Build() would paint from the world list. Each object is folded in by xor and
// multiply, so the order of the list counts as well; it also decides which of two objects at equal
// depth shows.
uint64_t CRadarGump::worldSignature() const
{
    // What the objects in view paint: their places, graphics and hues, and the map data's state.
    uint64_t h = 1469598103934665603ull ^ CDHDCache::generation();
    // The same window as in Build(), so changes outside the view cause no rebuild.
    const int x0 = MapManager::mapX - m_image.width() / 2, y0 = MapManager::mapY - m_image.height() / 2;
    for (const CObj* o = CObjectManager::worldList.head; o; o = o->worldLinks.next) {
        if (!o->IsDynamic() && !o->IsMultiComponent()) continue;
        const int i = o->locX - x0, j = o->locY - y0;
        if (i < 0 || j < 0 || i >= m_image.width() || j >= m_image.height()) continue;
        // Packs x into bits 0 to 15, y into 16 to 31 and z into 32 to 39, the graphic from bit 40
        // and the hue from 48, where the two are xored. The unsigned casts keep a negative z from
        // filling the bits above it.
        const uint64_t v = static_cast<uint64_t>(static_cast<uint16_t>(o->locX)) |
                           (static_cast<uint64_t>(static_cast<uint16_t>(o->locY)) << 16) |
                           (static_cast<uint64_t>(static_cast<uint8_t>(o->locZ)) << 32) |
                           ((static_cast<uint64_t>(o->graphic) << 40) ^ (static_cast<uint64_t>(o->hue) << 48));
        h = (h ^ v) * 1099511628211ull;
    }
    return h;
}

void CRadarGump::Update()
{
    const uint32_t now = platform::clock().ticks();
    // The unsigned difference stays right when the tick counter wraps round.
    if (now - m_lastRefresh < kRefreshMs) return;
    // The hash stands last because it walks the world list; a changed position or darkness decides
    // without it.
    if (MapManager::mapX == m_lastX && MapManager::mapY == m_lastY &&
        thelightthingie::DarknessLevel() == m_lastDarkness && worldSignature() == m_lastSignature) {
        m_lastRefresh = now;  // nothing changed: the picture stands
        return;
    }
    Refresh();
}

void CRadarGump::compose()
{
    // The saved centre belongs to the picture about to be overwritten; putting it back later would
    // leave a stale pixel.
    m_centreSaved = false;
    m_blink = 0;
    GumpBitmap* p = m_rotated;
    if (!p) return;
    std::fill(p->pixels(), p->pixels() + static_cast<size_t>(p->width) * p->height, 0);
    // The art goes first: its key-coloured pixels mark where the map may show, and the loop below
    // fills only those.
    GumpArtDraw(CopySpan, artId, 0, 0, p->pixels(), p->width, p->height);
    const uint16_t key = config().use565 ? RadarImage::kKey565 : RadarImage::kKey555;
    const int w = p->width, h = p->height;
    for (int r = 0; r < m_image.height(); ++r) {
        for (int c = 1; c < m_image.width(); ++c) {
            const int px = pictureX(c, r), py = pictureY(c, r);
            // The first cell outside the picture ends its row of cells.
            if (px < 0 || px >= w || py < 0 || py >= h) break;
            const uint16_t v = m_image.pixel(c, r);
            uint16_t* row = p->row(py);
            if (row[px] == key) row[px] = v;
            // Each cell also fills the pixel below if that is still free, which closes gaps
            // between the rotated cells. A pixel already coloured is kept, so the first cell to
            // reach it wins.
            if (py + 1 < h) {
                uint16_t* below = p->row(py + 1);
                if (below[px] == key) below[px] = v;
            }
        }
    }
    // Puts the counter past its limit, so the call below shows the mark at once instead of four
    // calls later.
    m_blink = 100;
    BlinkPlayer();
}

// Acts on every fifth call: four only count, the fifth swaps the centre pixel between white and
// its own colour. m_centreSaved is true while the white mark is showing.
void CRadarGump::BlinkPlayer()
{
    if (++m_blink <= 4) return;
    m_blink = 0;
    GumpBitmap* p = m_rotated;
    if (!p || p->width == 0 || p->height == 0) return;
    uint16_t& centre = p->row(p->height / 2)[p->width / 2];
    if (!m_centreSaved) {
        m_savedCentre = centre;
        m_centreSaved = true;
        centre = config().use565 ? 0xFFFF : 0x7FFF;
    } else {
        centre = m_savedCentre;
        m_centreSaved = false;
    }
}

void CRadarGump::Draw(const Rect& rect)
{
    if (!visible) return;
    const GumpBitmap* p = minimized ? framePicture(1) : m_rotated;
    if (!p) return;
    Rect g = screenRect();
    GumpDrawTarget t = CGumpManager::drawTarget();
    BitmapBlitClipped(CopySpan, p->pixels(), rect, p->width, p->height, g.left, g.top, t.pixels, t.width, t.height);
}

bool CRadarGump::IsPointInside(int px, int py)
{
    // The bounds are tested before the pixel is read. A pixel of 0 counts as outside, so clicks
    // pass through the art's empty parts.
    const GumpBitmap* p = minimized ? framePicture(1) : m_rotated;
    return p && px >= 0 && py >= 0 && px < p->width && py < p->height && p->pixels()[py * p->width + px] != 0;
}

void CRadarGump::OnLButtonDown(int px, int py)
{
    m_click.press(px, py);
    // The point grabbed; OnMouseDrag() moves the window by the mouse's distance from it.
    dragAnchorX = px;
    dragAnchorY = py;
    BringToFront(false);
}

void CRadarGump::OnMouseDrag(int px, int py)
{
    RestoreCursorType(0);
    m_click.moved(px, py);
    if (!m_click.held()) return;
    // The window follows the mouse, kept so that 160 pixels of the screen's edges stay reachable.
    const int sw = screenSurfaces().width, sh = screenSurfaces().height;
    int nx = x + px - dragAnchorX, ny = y + py - dragAnchorY;
    // With a width of 200 the window may go to x -40, leaving 160 pixels on the screen; on a
    // screen 800 wide it may go right to 640. The right and bottom limits are applied last and win
    // where the two conflict.
    nx = std::max(nx, kScreenMargin - width);
    ny = std::max(ny, kScreenMargin - height);
    nx = std::min(nx, sw - kScreenMargin);
    ny = std::min(ny, sh - kScreenMargin);
    if (nx != x || ny != y) MoveBy(nx - x, ny - y, false);
}

void CRadarGump::OnLButtonUp(int, int)
{
    // The result is ignored, so a double click does nothing special here.
    m_click.release();
    ReleaseCaptureHandler();
}

void CRadarGump::OnMouseUpdate() { m_click.tick(); }
