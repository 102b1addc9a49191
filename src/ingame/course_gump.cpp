#include "ingame/course_gump.h"

#include "base/repeated_report.h"
#include "base/report.h"
#include "config/config.h"
#include "data/filemanager.h"
#include "data/mmf.h"
#include "gfx/bitmap.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/gump_background.h"
#include "gfx/hue.h"
#include "gfx/spans.h"
#include "gump/controls/button_gump.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "window/mainwindow.h"
#include "window/surfaces.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kTableTag = "framedata for CCourseGump";
constexpr const char* kNormalTag = "course frame0";
constexpr const char* kMinimizedTag = "course frame1";
constexpr const char* kBackupTag = "Course backupFrame";
constexpr int kLegReach = 10;    // a leg picks points nearer than this
constexpr int kMarkerMargin = 9;  // the marker's leg bounds are widened by this

int32_t readLe32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

int64_t isqrt(int64_t v)
{
    if (v <= 0) return 0;
    int64_t r = 0;
    int64_t bit = int64_t{1} << 62;
    while (bit > v) bit >>= 2;
    while (bit) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    return r;
}

}  // namespace

// ---- the density overview

bool OverviewDensity::Decode(const uint8_t* bytes, size_t length, int x1, int y1, int x2, int y2, int mapWidth,
                             int mapHeight)
{
    cells.clear();
    width = height = 0;
    highest = 1;
    if (mapWidth < 1 || mapHeight < 1 || mapWidth > kMaxSide || mapHeight > kMaxSide) {
        ZQReport::error("OverviewDensity::Decode: a map of %d x %d is outside 1..%d; no overview.\n", mapWidth, mapHeight,
                        kMaxSide);
        return false;
    }
    if (!bytes || length < 8) {
        ZQReport::error("OverviewDensity::Decode: '%s' is shorter than its sizes; no overview.\n", kFileName);
        return false;
    }
    const int64_t columns = readLe32(bytes), rows = readLe32(bytes + 4);
    if (columns < 1 || rows < 1) {
        ZQReport::error("OverviewDensity::Decode: '%s' claims %lld x %lld pixels; no overview.\n", kFileName,
                        static_cast<long long>(columns), static_cast<long long>(rows));
        return false;
    }
    width = mapWidth;
    height = mapHeight;
    cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // The world rectangle in file pixels, and the scales (in 1/256) from them to the grid. Every
    // product fits 64 bits: the sizes are below 2^31 and the world corners below 2^16.
    const int64_t mx1 = columns * x1 / kWorldWidth, mx2 = columns * x2 / kWorldWidth;
    const int64_t my1 = rows * y1 / kWorldHeight, my2 = rows * y2 / kWorldHeight;
    const int64_t sx = int64_t{width} * 256 / std::max<int64_t>(1, mx2 - mx1);
    const int64_t sy = int64_t{height} * 256 / std::max<int64_t>(1, my2 - my1);
    const int64_t total = columns * rows;
    int64_t covered = 0, c = 0, r = 0;
    for (size_t at = 8; at < length && covered < total && r < rows; ++at) {
        const uint8_t b = bytes[at];
        int64_t n = b & 0x7F;
        if (!(b & 0x80)) {
            covered += n;
            c += n;
            if (c >= columns) {
                c -= columns;
                ++r;
                // A skip longer than a row (a narrow file) carries on into the rows below.
                if (c >= columns) {
                    r += c / columns;
                    c %= columns;
                }
            }
            continue;
        }
        for (; n > 0 && covered < total; --n, ++covered) {
            if (c >= mx1 && c < mx2 && r >= my1 && r < my2) {
                const int64_t gx = (c - mx1) * sx >> 8, gy = (r - my1) * sy >> 8;
                if (gx >= 0 && gy >= 0 && gx < width && gy < height) {
                    uint8_t& cell = cells[static_cast<size_t>(gy) * static_cast<size_t>(width) + static_cast<size_t>(gx)];
                    if (cell != 255) {
                        if (cell == highest) ++highest;
                        ++cell;
                    }
                }
            }
            if (++c >= columns) {
                c = 0;
                ++r;
            }
        }
    }
    highest = std::min(highest, 255);
    return true;
}

// ---- the legs

bool FindCourseLeg(const std::vector<CoursePoint>& pins, int px, int py, bool forMarker, CourseLeg& leg)
{
    int64_t best = kLegReach;
    bool found = false;
    for (size_t i = 0; i + 1 < pins.size(); ++i) {
        const CoursePoint a = pins[i], b = pins[i + 1];
        const int64_t dx = b.x - a.x, dy = b.y - a.y;
        const int64_t u = isqrt(dx * dx + dy * dy);
        if (u == 0) continue;
        const int64_t v = ((px - a.x) * dx + (py - a.y) * dy) / u;
        const int64_t w = ((b.x - px) * dx + (b.y - py) * dy) / u;
        const int64_t d = std::llabs(((a.y - py) * dx - (a.x - px) * dy) / u);
        bool qualifies;
        if (forMarker) {
            qualifies = v < u && w < u && px >= std::min(a.x, b.x) - kMarkerMargin &&
                        px <= std::max(a.x, b.x) + kMarkerMargin && py >= std::min(a.y, b.y) - kMarkerMargin &&
                        py <= std::max(a.y, b.y) + kMarkerMargin;
        } else {
            qualifies = std::llabs(v) < u && std::llabs(w) < u;
        }
        if (!qualifies || d >= best) continue;
        best = d;
        found = true;
        leg.number = static_cast<int>(i) + 1;
        leg.midX = (a.x + b.x) / 2;
        leg.midY = (a.y + b.y) / 2;
    }
    return found;
}

// ---- the window

CCourseGump::CCourseGump(int px, int py, int art, CMapObj& mapItem, int wx1, int wy1, int wx2, int wy2, int mapWidth,
                         int mapHeight, const OverviewDensity* overview)
    : m_mapSerial(mapItem.serial), m_worldX1(wx1), m_worldY1(wy1), m_worldX2(wx2), m_worldY2(wy2),
      m_mapWidth(std::clamp(mapWidth, 0, kMaxMapSide)), m_mapHeight(std::clamp(mapHeight, 0, kMaxMapSide))
{
    debugName = kDebugName;
    x = normalX = px;
    y = normalY = py;
    artId = art;
    owner = &mapItem;
    mapItem.mapGump = this;
    if (art == kOverviewArt) {
        width = m_mapWidth + 44;
        height = m_mapHeight + 61;
    } else {
        int w = 0, h = 0;
        GumpArtGetSize(art, &w, &h);
        width = w;
        height = h;
    }
    pitch = width;
    minimizedWidth = kMinimizedWidth;
    minimizedHeight = kMinimizedHeight;
    // The pictures (the window's up to a million pixels, and the minimized one), their table and
    // the two buttons are made by the first render, when the window is first updated, drawn or hit:
    // a window that a flood of opens closes unseen costs none of them.
    // The overview is given (the one of the window this one replaces) or read once, by the first
    // render; each redraw colours it again.
    if (art == kOverviewArt) {
        if (overview) m_density = *overview;
        else m_overviewToRead = true;
    }
    m_stale = true;
}

// The buttons are made by the first render too, in the editing state the server set by then.
void CCourseGump::makeButtons()
{
    if (m_clear || m_toggle) return;
    m_clear = new CButtonGump(width / 2 - 55, height - 24, this, CButtonGump::kPush, 0,
                              [](CGump* parent) {
                                  if (!parent || !parent->IsCourseGump()) return;
                                  auto* g = static_cast<CCourseGump*>(parent);
                                  g->cancelDrag();
                                  g->send(kClear, 0, 0, 0);
                                  g->apply(kClear, 0, 0, 0);
                                  g->Redraw();
                              },
                              kClearArt, kClearArt, 0);
    CGumpManager::AddGump(m_clear, this);
    m_clear->visible = 0;
    m_toggle = new CButtonGump(width / 2 - 70, 5, this, CButtonGump::kToggle, 0,
                               [](CGump* parent) {
                                   // The button shows the new state at once; editing itself starts
                                   // or ends only when the server answers.
                                   if (parent && parent->IsCourseGump())
                                       static_cast<CCourseGump*>(parent)->send(kToggleRequest, 0, 0, 0);
                               },
                               kToggleOffArt, kToggleOnArt, 0);
    CGumpManager::AddGump(m_toggle, this);
    if (m_editSet) showEditable();
}

CCourseGump::~CCourseGump()
{
    cancelDrag();
    if (m_editable) send(kToggleRequest, 0, 0, 0);  // the server ends the editing it granted
    if (CMapObj* m = map()) m->mapGump = nullptr;
    owner = nullptr;
    FreeGumpBitmap(m_backup, kBackupTag);
    m_backup = nullptr;
    FreeFrameTable(this, {kNormalTag, kMinimizedTag}, kTableTag);
}

bool CCourseGump::showsSame(int art, int wx1, int wy1, int wx2, int wy2, int mapWidth, int mapHeight) const
{
    return artId == art && m_worldX1 == wx1 && m_worldY1 == wy1 && m_worldX2 == wx2 && m_worldY2 == wy2 &&
           m_mapWidth == mapWidth && m_mapHeight == mapHeight;
}

CMapObj* CCourseGump::map() const
{
    CDynamicObj* o = CObjectManager::FindObject(m_mapSerial);
    if (!o || !o->IsMapObj()) return nullptr;
    auto* m = static_cast<CMapObj*>(o);
    return m->mapGump == this ? m : nullptr;
}

std::vector<CoursePoint> CCourseGump::pins() const
{
    std::vector<CoursePoint> out;
    if (const CMapObj* m = map())
        for (const CMapObj::Pin* p = m->pins; p; p = p->next) out.push_back({p->x, p->y});
    return out;
}

uint16_t CCourseGump::out(uint16_t colour555) const { return config().use565 ? Pixel555To565(colour555) : colour555; }

void CCourseGump::send(uint8_t command, int index, int px, int py) const
{
    CClientSock* sock = currentConnection();
    if (!sock) return;
    PacketStorage<kMapPlotCommandLength> m;
    BuildMapPlotCommand(m, m_mapSerial, command, static_cast<uint8_t>(index), px, py);
    sock->SendPacket(m);
}

void CCourseGump::apply(int command, int index, int px, int py)
{
    if (CMapObj* m = map()) m->EditPins(command, index, px, py);
}

// ---- drawing

void CCourseGump::loadOverview()
{
    // The file of the hard-disk data folder; where that folder does not hold it, the first data
    // folder that does (a data folder given on the command line).
    // An install without the file shows every course window without its overview: that is said
    // once a run, and no file is opened (opening a missing one shows a box, once per window that a
    // server opens).
    static bool missingTold = false;
    std::string path = FileManager::findIgnoringCase(FileManager::getHDPath(), OverviewDensity::kFileName);
    if (path.empty())
        for (int i = 0; i < FileManager::numSearchPaths() && path.empty(); ++i)
            path = FileManager::findIgnoringCase(FileManager::getSearchPath(i), OverviewDensity::kFileName);
    if (path.empty()) {
        if (!missingTold)
            ZQReport::warning("CCourseGump::loadOverview: no data folder holds '%s'; the course windows show no "
                              "overview.\n",
                              OverviewDensity::kFileName);
        missingTold = true;
        return;
    }
    CMMF file(path.c_str());
    const uint8_t* bytes = path.empty() ? nullptr : file.Open();
    if (!bytes) return;  // the frame stays as drawn
    m_density.Decode(bytes, static_cast<size_t>(file.Size()), m_worldX1, m_worldY1, m_worldX2, m_worldY2, m_mapWidth,
                     m_mapHeight);
    file.Close();
}

void CCourseGump::drawOverview(GumpBitmap* p) const
{
    const OverviewDensity& density = m_density;
    if (density.cells.empty()) return;
    const HueEntry* hue = HueManager::GetHueEntry(kDensityHue);
    if (!hue) return;
    // The densest cells take the ramp's first colour.
    const int top = density.highest;
    std::vector<uint16_t> colours(static_cast<size_t>(top) + 1, 0);
    for (int d = 1; d <= top; ++d) colours[static_cast<size_t>(d)] = out(hue->colors[31 * (top - d) / top]);
    for (int j = 0; j < density.height; ++j) {
        const int py = kPictureY + j;
        if (py >= p->height) break;
        uint16_t* row = p->row(py);
        for (int i = 0; i < density.width; ++i) {
            const int px = kPictureX + i;
            if (px >= p->width) break;
            const uint8_t v = density.cells[static_cast<size_t>(j) * static_cast<size_t>(density.width) + static_cast<size_t>(i)];
            if (v) row[px] = colours[std::min<size_t>(v, static_cast<size_t>(top))];
        }
    }
}

void CCourseGump::drawPin(GumpBitmap* p, int px, int py, int number) const
{
    int w = 0, h = 0;
    GumpArtGetSize(kPinArt, &w, &h);
    GumpArtDraw(CopySpan, kPinArt, px - (w >> 1), py - (h >> 1), p->pixels(), p->width, p->height);
    char text[16];
    const int digits = std::snprintf(text, sizeof text, "%d", number);
    int tw = 0, th = 0, baseline = 0;
    FontManager::GetStringExtent(kFont, text, &tw, &th, &baseline);
    FontManager::Drawstring(px - 16 * digits, py - 5 + baseline, kFont, kHue, text, p, Rect{0, 0, p->width, p->height});
}

void CCourseGump::Redraw()
{
    // A picture made here is clear already (every new picture is): only a picture drawn before is
    // cleared, so that a large window's untouched parts cost nothing until they are drawn.
    makeButtons();
    bool fresh = false;
    if (!frames && width > 0 && height > 0) MakeFrameTable(this, 2, kTableTag);
    if (frames && width > 0 && height > 0) {
        if (!frames[0].picture) {
            frames[0].picture = NewFramePicture(width, height, kNormalTag);
            fresh = true;
        }
        if (!frames[1].picture) {
            frames[1].picture = NewFramePicture(kMinimizedWidth, kMinimizedHeight, kMinimizedTag);
            if (GumpBitmap* m = frames[1].picture)
                std::fill(m->pixels(), m->pixels() + kMinimizedWidth * kMinimizedHeight, out(0x1414));
        }
    }
    if (m_overviewToRead) {
        m_overviewToRead = false;
        loadOverview();
    }
    GumpBitmap* p = framePicture(0);
    m_bandDrawn = false;
    m_stale = false;
    if (!p) return;
    ++m_redraws;
    if (!fresh) std::memset(p->pixels(), 0, static_cast<size_t>(p->width) * p->height * sizeof(uint16_t));
    if (artId == kOverviewArt) {
        DrawGumpBackground(kFrameBase, p, false);
        drawOverview(p);
    } else {
        GumpArtDraw(CopySpan, artId, 0, 0, p->pixels(), p->width, p->height);
    }
    const std::vector<CoursePoint> course = pins();
    for (size_t i = 0; i + 1 < course.size(); ++i) {
        if (static_cast<int>(i) == m_hiddenLeg) continue;
        BitmapDrawLine(course[i].x, course[i].y, course[i + 1].x, course[i + 1].y, out(kLegColour), p);
    }
    for (size_t i = 0; i < course.size(); ++i) drawPin(p, course[i].x, course[i].y, static_cast<int>(i) + 1);
    if (m_markerShown) {
        int w = 0, h = 0;
        GumpArtGetSize(kPinArt, &w, &h);
        GumpArtDraw(HalfBlendKeyedSpan, kPinArt, m_markerX - (w >> 1), m_markerY - (h >> 1), p->pixels(), p->width, p->height);
    }
    int ow = 0, oh = 0;
    GumpArtGetSize(kOverviewArt, &ow, &oh);
    GumpArtDraw(CopySpan, kOverviewArt, width - ow - 26, height - oh - 34, p->pixels(), p->width, p->height);
}

void CCourseGump::Draw(const Rect& rect)
{
    if (!visible) return;
    refresh();
    const GumpBitmap* p = framePicture(minimized ? 1 : 0);
    if (p) {
        Rect g = screenRect();
        GumpDrawTarget t = CGumpManager::drawTarget();
        if (t.pixels)
            BitmapBlitClipped(CopySpan, p->pixels(), rect, p->width, p->height, g.left, g.top, t.pixels, t.width, t.height);
    }
    DrawChildren(rect);
}

bool CCourseGump::IsPointInside(int px, int py)
{
    refresh();
    const GumpBitmap* p = framePicture(minimized ? 1 : 0);
    return p && px >= 0 && py >= 0 && px < p->width && py < p->height && p->pixels()[py * p->width + px] != 0;
}

// ---- the server's side

void CCourseGump::ServerEdit(int command, int index, int wireX, int wireY)
{
    // The edit is checked first, against the course with a pin being dragged counted back in its
    // place: an edit that is refused changes nothing, the player's press or drag included.
    const CMapObj* m = map();
    const int pinCount = m ? m->pinCount + (m_pinTaken ? 1 : 0) : 0;
    if ((command == kAppend || command == kInsert) && m && pinCount >= kMaxPins) {
        static RepeatedReport full(ReportLog::Kind::Warning, "CCourseGump::ServerEdit",
                                   "pins past a full course, refused");
        full.note("CCourseGump::ServerEdit: the course of 0x%08X holds %d pins already; a pin more is refused.\n",
                  m_mapSerial, kMaxPins);
        return;
    }
    // An insert, move or removal names a pin by its index: one that names no pin changes nothing.
    // An insert there would add a pin the server's course does not have, where the player's own
    // insert at the end (a dragged last pin put back) appends.
    const bool byIndex = command == kInsert || command == kMove || command == kRemove;
    if (byIndex && (!m || index < 0 || index >= pinCount)) {
        static RepeatedReport noPin(ReportLog::Kind::Warning, "CCourseGump::ServerEdit",
                                    "edits at an index that holds no pin, ignored");
        noPin.note("CCourseGump::ServerEdit: command %d for pin index %d of 0x%08X, whose course holds %d pins, names "
                   "no pin; ignored.\n",
                   command, index, m_mapSerial, pinCount);
        return;
    }
    cancelDrag();
    m_markerShown = false;
    apply(command, index, wireX + kPictureX, wireY + kPictureY);
    m_stale = true;
}

void CCourseGump::SetEditable(bool on)
{
    if (!on) cancelDrag();
    m_editable = on;
    if (!on && m_markerShown) m_markerShown = false;
    m_editSet = true;
    showEditable();
    m_stale = true;
}

void CCourseGump::showEditable()
{
    if (m_toggle) {
        m_toggle->currentFrame = m_editable ? 1 : 0;
        m_toggle->x = width / 2 - GumpArtWidth(m_editable ? kToggleOnArt : kToggleOffArt) / 2;
    }
    if (m_clear) m_clear->visible = m_editable ? 1 : 0;
}

void CCourseGump::EditDenied()
{
    if (m_toggle) m_toggle->currentFrame = m_editable ? 1 : 0;
}

// ---- the mouse

int CCourseGump::pinAt(int px, int py) const
{
    int w = 0, h = 0;
    GumpArtGetSize(kPinArt, &w, &h);
    const std::vector<CoursePoint> course = pins();
    int found = -1;
    for (size_t i = 0; i < course.size(); ++i) {
        const int left = course[i].x - (w >> 1), top = course[i].y - (h >> 1);
        if (px >= left && px <= left + w && py >= top && py <= top + h) found = static_cast<int>(i);
    }
    return found;
}

void CCourseGump::OnLButtonDown(int px, int py)
{
    dragAnchorX = px;
    dragAnchorY = py;
    BringToFront(false);
    m_click.press(px, py);
    m_grabbed = m_editable && !m_dragActive ? pinAt(px, py) : -1;
    m_movingWindow = m_grabbed < 0;
}

void CCourseGump::OnMouseDrag(int px, int py)
{
    if (m_pinTaken) {
        drawBand(px, py);
        return;
    }
    if (m_grabbed < 0) {
        // No pin under the press: the window follows the mouse.
        RestoreCursorType(0);
        m_click.moved(px, py);
        if (m_click.held() && m_movingWindow) MoveBy(px - dragAnchorX, py - dragAnchorY, true);
        return;
    }
    if (!m_dragActive && m_click.moved(px, py) == ClickTracker::Event::DragStart) startDrag(px, py);
}

void CCourseGump::OnMouseUpdate()
{
    switch (m_click.tick()) {
    case ClickTracker::Event::DragStart:
        // Held still past the double-click time on a pin: the drag starts where it was pressed.
        if (m_grabbed >= 0 && !m_dragActive) startDrag(m_click.anchorX(), m_click.anchorY());
        break;
    case ClickTracker::Event::SingleClick:
        if (!m_dragActive) addPinAt(m_click.anchorX(), m_click.anchorY());
        break;
    default: break;
    }
}

void CCourseGump::OnLButtonUp(int px, int py)
{
    m_click.release();
    m_movingWindow = false;
    if (m_pinTaken) endDrag(px, py);
    m_dragActive = false;
    m_grabbed = -1;
    ReleaseCaptureHandler();
}

void CCourseGump::HandleMouseMove(int px, int py)
{
    RestoreCursorType(0);
    const std::vector<CoursePoint> course = pins();
    if (!m_editable || m_dragActive || static_cast<int>(course.size()) >= kMaxPins) return;
    CourseLeg leg;
    if (pinAt(px, py) < 0 && FindCourseLeg(course, px, py, true, leg)) {
        if (!m_markerShown || m_markerX != leg.midX || m_markerY != leg.midY) {
            m_markerShown = true;
            m_markerX = leg.midX;
            m_markerY = leg.midY;
            Redraw();
        }
    } else if (m_markerShown) {
        m_markerShown = false;
        Redraw();
    }
}

void CCourseGump::addPinAt(int px, int py)
{
    CMapObj* m = map();
    if (!m_editable || !m || m->pinCount >= kMaxPins) return;
    CourseLeg leg;
    if (!FindCourseLeg(pins(), px, py, false, leg)) {
        send(kAppend, 0, px, py);
        apply(kAppend, 0, px, py);
    } else {
        send(kInsert, leg.number, leg.midX, leg.midY);
        apply(kInsert, leg.number, leg.midX, leg.midY);
    }
    m_markerShown = false;
    Redraw();
}

void CCourseGump::startDrag(int px, int py)
{
    const std::vector<CoursePoint> course = pins();
    if (!m_editable || m_grabbed < 0 || m_grabbed >= static_cast<int>(course.size())) {
        m_grabbed = -1;
        return;
    }
    const int index = m_grabbed;
    m_dragActive = true;
    m_pinTaken = true;
    m_takenIndex = index;
    m_takenX = course[static_cast<size_t>(index)].x;
    m_takenY = course[static_cast<size_t>(index)].y;
    // The neighbours and their numbers as they stand once the pin is out: the predecessor keeps
    // its number, the successor takes the dragged pin's.
    m_neighbourCount = 0;
    if (index > 0) {
        m_neighbours[m_neighbourCount] = course[static_cast<size_t>(index) - 1];
        m_neighbourNumbers[m_neighbourCount++] = index;
    }
    if (index + 1 < static_cast<int>(course.size())) {
        m_neighbours[m_neighbourCount] = course[static_cast<size_t>(index) + 1];
        m_neighbourNumbers[m_neighbourCount++] = index + 1;
    }
    apply(kRemove, index, 0, 0);
    m_hiddenLeg = m_neighbourCount == 2 ? index - 1 : -1;
    m_markerShown = false;
    redrawKeepingBackup();
    if (inside(px, py)) drawBand(px, py);
    else if (m_hiddenLeg >= 0) {
        m_hiddenLeg = -1;
        redrawKeepingBackup();
    }
}

void CCourseGump::redrawKeepingBackup()
{
    Redraw();
    const GumpBitmap* p = framePicture(0);
    // The copy under the band is made with the first drag: most windows are never dragged on.
    if (p && !m_backup) m_backup = NewFramePicture(p->width, p->height, kBackupTag);
    if (p && m_backup && m_backup->width == p->width && m_backup->height == p->height)
        std::memcpy(m_backup->pixels(), p->pixels(), static_cast<size_t>(p->width) * p->height * sizeof(uint16_t));
}

void CCourseGump::eraseBand()
{
    GumpBitmap* p = framePicture(0);
    if (!m_bandDrawn || !p || !m_backup) return;
    int w = 0, h = 0;
    GumpArtGetSize(kPinArt, &w, &h);
    for (int i = 0; i < m_neighbourCount; ++i)
        BitmapCopyLine(m_bandX, m_bandY, m_neighbours[i].x, m_neighbours[i].y, p, m_backup);
    m_bandDrawn = false;
}

void CCourseGump::drawBand(int px, int py)
{
    eraseBand();
    const bool in = inside(px, py);
    const int wantHidden = in && m_neighbourCount == 2 ? m_takenIndex - 1 : -1;
    if (wantHidden != m_hiddenLeg) {
        m_hiddenLeg = wantHidden;
        redrawKeepingBackup();
    }
    if (!in) return;
    GumpBitmap* p = framePicture(0);
    if (!p) return;
    for (int i = 0; i < m_neighbourCount; ++i) BitmapShadeLine(px, py, m_neighbours[i].x, m_neighbours[i].y, p);
    for (int i = 0; i < m_neighbourCount; ++i) drawPin(p, m_neighbours[i].x, m_neighbours[i].y, m_neighbourNumbers[i]);
    m_bandDrawn = true;
    m_bandX = px;
    m_bandY = py;
}

void CCourseGump::endDrag(int px, int py)
{
    const int index = m_takenIndex;
    m_pinTaken = false;
    if (inside(px, py)) {
        send(kMove, index, px, py);
        apply(kInsert, index, px, py);
    } else {
        send(kRemove, index, 0, 0);
    }
    m_hiddenLeg = -1;
    m_neighbourCount = 0;
    Redraw();
}

void CCourseGump::cancelDrag()
{
    // A press on a pin is forgotten with the pin it named; a press that moves the window goes on.
    if (m_grabbed >= 0 || m_pinTaken) m_click.reset();
    m_grabbed = -1;
    if (m_pinTaken) {
        m_pinTaken = false;
        apply(kInsert, m_takenIndex, m_takenX, m_takenY);
    }
    const bool wasActive = m_dragActive || m_hiddenLeg >= 0 || m_bandDrawn;
    m_dragActive = false;
    m_hiddenLeg = -1;
    m_neighbourCount = 0;
    if (wasActive) Redraw();
}
