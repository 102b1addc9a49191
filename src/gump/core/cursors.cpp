// The mouse manager's cursors: the cursor table and its pictures from the static art, the cursor
// kind and index, the mouse point shared with the cursor timer, and the cursor drawn into frames.
#include "gump/core/mouse.h"
#include "gump/core/mouse_state.h"

#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "base/report.h"
#include "config/config.h"
#include "gfx/graphic_manager.h"
#include "gfx/skip_draw_handler.h"
#include "gfx/spans.h"
#include "gump/core/gump_manager.h"
#include "platform/window.h"
#include "window/mainwindow.h"
#include "window/window_hooks.h"
#include "window/surfaces.h"

#include <algorithm>

namespace mousestate {

// The instance is created on first use and shared by all the functions here; its parts are guarded
// by separate locks.
State& state()
{
    static State s;
    return s;
}

void publishView()
{
    CursorView v;
    // The view is gathered into a local first, so the hook and the window queries run without
    // typeLock held; the lock covers just the copy.
    CGumpManager::GameViewOffset(v.left, v.top);
    v.width = GraphicManager::getGameplayWindowPixelWidth();
    v.height = GraphicManager::getGameplayWindowPixelHeight();
    const AppHooks& h = appHooks();
    // Without a war flag hook the view counts as peace.
    v.peace = !(h.playerWarFlag && h.playerWarFlag());
    State& s = state();
    std::lock_guard<std::mutex> lock(s.typeLock);
    s.view = v;
}

void storePoint(int x, int y)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.positionLock);
    s.mouseX = x;
    s.mouseY = y;
}

bool syncPoint()
{
    platform::Point p = platform::cursorPosition();
    State& s = state();
    std::lock_guard<std::mutex> lock(s.positionLock);
    // Comparison and update share one lock, so another thread cannot change the point between
    // them. The result tells whether the mouse has moved.
    if (p.x == s.mouseX && p.y == s.mouseY) return false;
    s.mouseX = p.x;
    s.mouseY = p.y;
    return true;
}

}  // namespace mousestate

using mousestate::state;

namespace {

constexpr const char* kPictureTag = "cursor pBMP";

// The arts of the war entries 0-22; a peace entry (index + 23) uses the art 23 numbers later.
struct ArtRange {
    // Both ends are inclusive; only war entry 17 and its peace twin span two arts.
    int32_t first;
    int32_t last;
};
ArtRange warArts(int index)
{
    // Entries 0-7 and 8-15 share the same eight arts: index 11 uses kFirstCursorArt + 3, just as
    // index 3 does.
    if (index < 16) return {kFirstCursorArt + index % 8, kFirstCursorArt + index % 8};
    switch (index) {
    case 16: return {24667, 24667};
    case 17: return {24668, 24669};
    case 18: return {24670, 24670};
    case 19: return {24671, 24671};
    case 20: return {24672, 24672};
    case 21: return {24673, 24673};
    default: return {24674, 24674};
    }
}

void fillTable(std::array<CursorEntry, kCursorCount>& table)
{
    for (int i = 0; i < kCursorCount; ++i) {
        // Entry 40, for example, is the peace form of war entry 17: 24668-24669 shifted by 23
        // gives 24691-24692.
        int war = i % kPeaceCursorOffset;
        int32_t shift = i >= kPeaceCursorOffset ? kPeaceCursorOffset : 0;
        ArtRange r = warArts(war);
        // Resets sizes and hot spot too, because LoadCursors only raises the maxima and sets
        // hotFound but never clears them.
        table[static_cast<size_t>(i)] = CursorEntry{};
        table[static_cast<size_t>(i)].firstArt = r.first + shift;
        table[static_cast<size_t>(i)].lastArt = r.last + shift;
    }
}

// The hot spot of a static art item: x is the column of the first marker pixel in the first run of
// row 0, y the first row that starts (at column 0) with the marker. False when either is missing.
bool findHotSpot(const ArtItem* item, uint16_t& hotX, uint16_t& hotY)
{
    if (!item || item->isLand() || item->height() == 0) return false;
    // A run holds its starting column in run[0], its pixel count in run[1] and the pixels from
    // run[2] on, so the marker's column is run[0] + i.
    const uint16_t* run = item->row(0);
    int x = -1;
    for (int i = 0; i < run[1]; ++i) {
        if (run[2 + i] == kHotSpotMarker) {
            x = run[0] + i;
            break;
        }
    }
    int y = -1;
    for (int r = 0; r < item->height(); ++r) {
        const uint16_t* first = item->row(r);
        if (first[0] == 0 && first[1] > 0 && first[2] == kHotSpotMarker) {
            y = r;
            break;
        }
    }
    // The outputs are written only when both markers were found. In an entry with several arts,
    // one without markers therefore leaves the hot spot of an earlier art intact.
    if (x < 0 || y < 0) return false;
    hotX = static_cast<uint16_t>(x);
    hotY = static_cast<uint16_t>(y);
    return true;
}

// Every opaque pixel becomes the tint scaled by the pixel's red channel; one that would come out as
// 0 (transparent) stays a visible black.
void tintPicture(GumpBitmap* picture, uint16_t tint)
{
    int tr = RedOf(tint), tg = GreenOf(tint), tb = BlueOf(tint);
    uint16_t* p = picture->pixels();
    for (size_t i = 0, n = static_cast<size_t>(picture->width) * picture->height; i < n; ++i) {
        if (p[i] == 0) continue;
        int r = RedOf(p[i]);
        // Division by 32 keeps each channel within its five bits: red 16 under a tint red of 20
        // gives 10, and full red 31 under 31 gives 30.
        auto c = static_cast<uint16_t>(((r * tr / 32) << kRedShift) | ((r * tg / 32) << kGreenShift) | (r * tb / 32));
        p[i] = c ? c : 1;
    }
}

// Returns a new picture that the caller owns, or null when the art is missing, is land or is too
// small. The tint must come before the 5-6-5 conversion because it works on 5-5-5 channels.
GumpBitmap* makePicture(int32_t art, bool war)
{
    const ArtItem* item = SkipDrawHandler::GetArt(art);
    if (!item || item->isLand()) return nullptr;
    // Rounded down to an even width, so art 33 pixels wide gives a picture of 32.
    int w = item->width() & ~1, h = item->height();
    if (w <= 0 || h <= 0) return nullptr;
    GumpBitmap* picture = NewGumpBitmap(w, h, kPictureTag);
    if (!picture) return nullptr;
    // The draw target is shared by all users of SkipDrawHandler, so the previous one is remembered
    // here and put back after the drawing.
    uint16_t* oldTarget = SkipDrawHandler::target();
    int oldPitch = SkipDrawHandler::targetPitch();
    SkipDrawHandler::SetTarget(picture->pixels(), w);
    // Row 0 and column 0 hold the hot-spot markers: they stay out of the picture.
    SkipDrawHandler::DrawClipped(CopySpan, item, Rect{1, 1, w - 1, h}, 0, 0);
    SkipDrawHandler::SetTarget(oldTarget, oldPitch);
    const ClientConfig& c = config();
    if (war && c.CombatHueColor != 0) tintPicture(picture, static_cast<uint16_t>(c.CombatHueColor & 0x7FFF));
    if (c.use565) {
        uint16_t* p = picture->pixels();
        for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i)
            if (p[i]) p[i] = Pixel555To565(p[i]);
    }
    return picture;
}

// The system cursor's form of a picture: 5-5-5, whichever form the pictures were made in.
std::vector<uint16_t> hardwarePixels(const GumpBitmap* picture)
{
    std::vector<uint16_t> out(picture->pixels(), picture->pixels() + static_cast<size_t>(picture->width) * picture->height);
    // Shifting right by 6 drops the blue bits and the lowest green bit; shifting back by 5 leaves
    // room for blue. White 0xFFFF becomes 0x7FFF. Zero stays zero, as it marks transparency.
    if (config().use565)
        for (uint16_t& p : out)
            if (p) p = static_cast<uint16_t>(((p >> 6) << 5) | (p & 0x1F));
    return out;
}

// Takes the colour cursor away (the pictures change, or drawing stops).
void dropHardwareCursor()
{
    mousestate::State& s = state();
    bool wasShown = s.hardwareShown;
    // With -1 here the next SyncHardwareCursor cannot take the early exit for an unchanged index,
    // so it installs the cursor again.
    s.hardwareIndex = -1;
    s.hardwareShown = false;
    if (wasShown) {
        platform::clearColorCursor();
        UpdateSystemCursor();
    }
}

void freePictures()
{
    // The system's colour cursor goes first, since it was made from these pictures. Each slot is
    // then nulled so that cursorPicture cannot hand out a freed picture.
    dropHardwareCursor();
    for (GumpBitmap*& p : state().pictures) {
        FreeGumpBitmap(p, kPictureTag);
        p = nullptr;
    }
}

int directionIn(const mousestate::CursorView& v, int mx, int my, bool force)
{
    // Outside the view the answer is -1 unless forced; the right and bottom edges already count as
    // outside.
    if (!force && (mx < v.left || mx >= v.left + v.width || my < v.top || my >= v.top + v.height)) return -1;
    return MouseDirectionFromDelta(mx - (v.left + v.width / 2), my - (v.top + v.height / 2));
}

bool insideWalkRadius(const mousestate::CursorView& v, int mx, int my)
{
    // The test describes an ellipse wider than it is high, in the ratio 4 to 3: 40 pixels to the
    // side weigh 9 * 1600 = 14400, the same as 30 pixels up or down, 16 * 900. The 64-bit type
    // keeps the squares from overflowing.
    int64_t dx = mx - (v.left + v.width / 2), dy = my - (v.top + v.height / 2);
    return 9 * dx * dx + 16 * dy * dy <= MouseManager::kWalkRadiusLimit;
}

// The ring index of screen pixel (x, y) of a W x H back buffer whose pixel (0, 0) is at `start`.
size_t ringIndex(int x, int y, int W, int64_t N, int64_t start)
{
    // With W 10, N 100 and start 95, pixel (7, 0) lies at 102 % 100 = 2. The sum must not be
    // negative, or the cast would give a huge index; callers pass coordinates already clipped to
    // the screen.
    return static_cast<size_t>((static_cast<int64_t>(y) * W + x + start) % N);
}

}  // namespace

// Directions run clockwise from 0 for straight up, with y growing downwards: 2 is right, 4 down, 6
// left. The borders between the eight sectors have slopes of 2 and 1/2. The order of the tests
// matters, as each one relies on the earlier ones having failed. For (10, 10) the first three
// tests on the right side fail and 10 < 20 gives 3; (0, 0) gives 0.
int MouseDirectionFromDelta(int dx, int dy)
{
    if (dx <= 0) {
        if (-2 * dx < dy) return 4;
        if (-dx < 2 * dy) return 5;
        if (dx < 2 * dy) return 6;
        if (2 * dx < dy) return 7;
        return 0;
    }
    if (dy < -2 * dx) return 0;
    if (2 * dy < -dx) return 1;
    if (2 * dy < dx) return 2;
    if (dy < 2 * dx) return 3;
    return 4;
}

int CursorIndexForKind(int kind, bool peace)
{
    // Kinds outside the war entries have no table entry and give -1, which UpdateCursorType
    // ignores. In peace, kind 2 becomes index 25.
    if (kind < 0 || kind >= kPeaceCursorOffset) return -1;
    return peace ? kind + kPeaceCursorOffset : kind;
}

void MouseManager::startup()
{
    ZQReport::debug("MouseManager::startup: begin.\n");
    mousestate::State& s = state();
    {
        // UpdateCursorType also takes imageLock while it holds typeLock, so the order type before
        // image must be kept everywhere to rule out a deadlock.
        std::lock_guard<std::mutex> p(s.positionLock), t(s.typeLock), i(s.imageLock);
        s.currentIndex = -1;
        s.currentImage = -1;
        s.imageWidth = s.imageHeight = 0;
        s.mouseX = s.mouseY = 0;
        s.view = mousestate::CursorView{};
        // Sets only the art ranges; hot spots, sizes and pictures follow in LoadCursors.
        fillTable(s.table);
    }
    s.capture = nullptr;
    s.takenByPress = {};
    s.busy = 0;
    s.backgroundSaved = false;
    s.lastLeft = s.lastTop = s.lastRight = s.lastBottom = 0;
    s.helpState = helpstate::Idle;
    s.hoverObject = nullptr;
    s.helpLastX = s.helpLastY = -1;
    s.drawingEnabled = true;
    s.requestedType.exchange(cursorkind::Automatic);
    s.dirty.exchange(true);
}

void MouseManager::shutdown()
{
    mousestate::State& s = state();
    freePictures();
    // Swapping with an empty vector gives the memory back, which clear() need not do. DrawCursor
    // draws nothing while this buffer is empty.
    std::vector<uint16_t>().swap(s.saved);
    s.backgroundSaved = false;
    s.capture = nullptr;
    s.takenByPress = {};
}

// Works in two passes: the first measures the arts of each table entry and finds its hot spot, the
// second makes one picture per art. The buffer for the background is then sized for the largest
// cursor. Loading again replaces the old pictures.
void MouseManager::LoadCursors()
{
    mousestate::State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.typeLock);
        for (CursorEntry& e : s.table) {
            for (int32_t art = e.firstArt; art >= 0 && art <= e.lastArt; ++art) {
                const ArtItem* item = SkipDrawHandler::GetArt(art);
                if (!item || item->isLand()) continue;
                if (findHotSpot(item, e.hotX, e.hotY)) e.hotFound = true;
                // The largest size over the whole range counts, since an entry may span more than
                // one art.
                e.maxWidth = std::max(e.maxWidth, static_cast<int>(item->width()));
                e.maxHeight = std::max(e.maxHeight, static_cast<int>(item->height()));
            }
        }
    }
    freePictures();
    for (int i = 0; i < kCursorArtCount; ++i)
        s.pictures[static_cast<size_t>(i)] = makePicture(kFirstCursorArt + i, i < kPeaceCursorOffset);

    int w = 0, h = 0;
    for (const CursorEntry& e : s.table) {
        w = std::max(w, e.maxWidth);
        h = std::max(h, e.maxHeight);
    }
    // The width is rounded up to a multiple of 4 (33 becomes 36), and both sides are at least 4,
    // so the buffer is never empty after loading.
    s.saveWidth = std::max(4, (w + 3) & ~3);
    s.saveHeight = std::max(4, h);
    s.saved.assign(static_cast<size_t>(s.saveWidth) * static_cast<size_t>(s.saveHeight), 0);

    // Without the pointer's pictures the player would see no cursor at all: the system's stays.
    if (!cursorPicture(24668) && !cursorPicture(24691)) {
        ZQReport::warning("MouseManager::LoadCursors: the cursor art is missing; the system cursor stands in.\n");
        windowHooks().drawCursor = nullptr;
        windowHooks().restoreUnderCursor = nullptr;
    }
}

void MouseManager::SetCursorType(int type)
{
    mousestate::State& s = state();
    // Outside the game every request turns into the pointer, though a running busy count still
    // overrides it two lines further down.
    if (!theApp().inGame) type = cursorkind::Pointer;
    // Asking for the busy kind directly counts as one push, so a single PopBusy ends it.
    if (type == cursorkind::Busy && s.busy == 0) s.busy = 1;
    int wanted = s.busy > 0 ? cursorkind::Busy : type;
    // The dirty flag is raised only by a real change; repeating the same request costs no redraw.
    if (wanted != s.requestedType.load()) {
        s.requestedType.exchange(wanted);
        s.dirty.exchange(true);
    }
}

// Only raises the count. The busy kind is requested by the next SetCursorType call, whatever type
// that call names.
void MouseManager::PushBusy() { ++state().busy; }

void MouseManager::PopBusy()
{
    mousestate::State& s = state();
    // A pop without a push is ignored, which keeps the count from going negative. The count must
    // reach 0 before SetCursorType is called below, because any count above 0 would turn the
    // request back into busy.
    if (s.busy <= 0) return;
    // The last pop ends the busy cursor: the kind that shows is chosen anew.
    if (--s.busy == 0 && s.requestedType.load() == cursorkind::Busy) SetCursorType(cursorkind::Automatic);
}

int MouseManager::busyCount() { return state().busy; }
int MouseManager::GetCursorType() { return state().requestedType.load(); }
bool MouseManager::IsCursorDirty() { return state().dirty.load(); }
void MouseManager::EnableCursor(bool on)
{
    state().drawingEnabled = on;
    // Forgets the installed index as well, so the first DrawCursor after switching on again sets
    // the colour cursor anew.
    if (!on) dropHardwareCursor();
}

void MouseManager::SyncHardwareCursor()
{
    mousestate::State& s = state();
    if (!s.drawingEnabled) return;
    int index;
    CursorEntry entry;
    {
        // Index and entry are copied together under the lock, so they match; the slower platform
        // calls then run without it.
        std::lock_guard<std::mutex> lock(s.typeLock);
        index = s.currentIndex;
        if (index >= 0) entry = s.table[static_cast<size_t>(index)];
    }
    if (index < 0 || index == s.hardwareIndex) return;
    const GumpBitmap* picture = cursorPicture(entry.firstArt);
    bool wasShown = s.hardwareShown;
    // Recorded even if setting the cursor fails below. A failure is therefore not retried every
    // frame, only after the index changes or dropHardwareCursor has run.
    s.hardwareIndex = index;
    if (picture) {
        std::vector<uint16_t> pixels = hardwarePixels(picture);
        int hotX = entry.hotFound ? entry.hotX : 0, hotY = entry.hotFound ? entry.hotY : 0;
        s.hardwareShown = platform::setColorCursor(pixels.data(), picture->width, picture->height, picture->width, hotX, hotY);
    } else {
        s.hardwareShown = false;
    }
    // If the new cursor could not be set, the previous one must not stay on screen with the wrong
    // shape.
    if (wasShown && !s.hardwareShown) platform::clearColorCursor();
    if (wasShown != s.hardwareShown) UpdateSystemCursor();
}

bool MouseManager::HardwareCursorShown() { return state().hardwareShown; }

void MouseManager::GetMousePos(int& x, int& y)
{
    mousestate::syncPoint();  // the last mouse message is the newest word on where the mouse is
    mousestate::State& s = state();
    // syncPoint has already released this lock; a std::mutex must not be locked twice by the same
    // thread, so the two steps cannot be nested.
    std::lock_guard<std::mutex> lock(s.positionLock);
    x = s.mouseX;
    y = s.mouseY;
}

void MouseManager::SetMousePos(int x, int y)
{
    mousestate::storePoint(x, y);
    UpdateCursorType();
}

void MouseManager::GetCursorSize(int& width, int& height)
{
    mousestate::State& s = state();
    std::lock_guard<std::mutex> lock(s.imageLock);
    width = s.imageWidth;
    height = s.imageHeight;
}

namespace {
// Runs ask(view, mx, my) on the main thread's state as it is now: the view published afresh and
// the mouse point of the last mouse message.
template <class Ask>
auto askFreshView(Ask ask)
{
    mousestate::publishView();
    int mx, my;
    MouseManager::GetMousePos(mx, my);
    mousestate::State& s = state();
    std::lock_guard<std::mutex> lock(s.typeLock);
    // The question is answered under typeLock, so ask must not call anything that takes this lock
    // again.
    return ask(s.view, mx, my);
}
}  // namespace

int MouseManager::GetMouseDirection(bool force)
{
    return askFreshView([force](const mousestate::CursorView& v, int mx, int my) { return directionIn(v, mx, my, force); });
}

bool MouseManager::IsWithinWalkRadius() { return askFreshView(insideWalkRadius); }

void MouseManager::UpdateCursorType()
{
    mousestate::State& s = state();
    int mx, my;
    // Fetched before typeLock is taken, so positionLock and typeLock are not nested here.
    GetMousePos(mx, my);
    std::lock_guard<std::mutex> lock(s.typeLock);
    int kind = s.requestedType.load();
    if (kind == cursorkind::Automatic) {
        // Uses the view as last published. Inside the walk radius the kinds 8-15 are chosen:
        // direction 3 becomes 11, and in peace index 34. Outside the view the pointer is shown.
        int direction = directionIn(s.view, mx, my, false);
        if (direction == -1) kind = cursorkind::Pointer;
        else kind = insideWalkRadius(s.view, mx, my) ? direction + 8 : direction;
    }
    int index = CursorIndexForKind(kind, s.view.peace);
    // An unchanged index leaves the size, the image and the dirty flag as they are.
    if (index < 0 || index == s.currentIndex) return;
    s.dirty.exchange(true);
    const CursorEntry& e = s.table[static_cast<size_t>(index)];
    {
        std::lock_guard<std::mutex> image(s.imageLock);
        s.imageWidth = e.maxWidth;
        s.imageHeight = e.maxHeight;
        s.currentImage = e.firstArt;
    }
    s.currentIndex = index;
}

// Does nothing: DrawCursor saves the background itself while it draws.
void MouseManager::SaveUnderCursor(bool) {}

// Brings the cursor kind up to date, then leaves the drawing to the system if a colour cursor is
// shown. Otherwise it paints the picture into the back buffer and keeps the covered pixels for
// RestoreUnderCursor, which must run before the next draw, as there is only one saved rectangle.
void MouseManager::DrawCursor()
{
    mousestate::State& s = state();
    if (!s.drawingEnabled || mainWindowState().quitRequested) return;
    // The kind follows the view, the war mode and the requested type also while the mouse rests.
    mousestate::publishView();
    mousestate::syncPoint();
    UpdateCursorType();
    SyncHardwareCursor();
    if (s.hardwareShown) return;
    int mx, my;
    GetMousePos(mx, my);

    int index;
    CursorEntry entry;
    {
        std::lock_guard<std::mutex> lock(s.typeLock);
        index = s.currentIndex;
        if (index >= 0) entry = s.table[static_cast<size_t>(index)];
    }
    int32_t image;
    {
        std::lock_guard<std::mutex> lock(s.imageLock);
        image = s.currentImage;
    }
    const GumpBitmap* picture = cursorPicture(image);
    ScreenSurfaces& screen = screenSurfaces();
    uint16_t* ring = screen.backBuffer;
    const int W = screen.backBufferWidth, H = screen.backBufferHeight;
    if (index < 0 || !picture || !ring || W <= 0 || H <= 0) return;

    // The hot spot, not the picture's corner, has to lie on the mouse point: mouse (100, 80) with
    // hot spot (5, 3) puts the corner at (95, 77).
    int left = entry.hotFound ? mx - entry.hotX : mx;
    int top = entry.hotFound ? my - entry.hotY : my;
    int cl = std::max(left, 0), ct = std::max(top, 0);
    // Clipped to the screen and also to the size of the save buffer, so the loop below cannot
    // write past the end of s.saved.
    int cr = std::min(left + std::min<int>(picture->width, s.saveWidth), W);
    int cb = std::min(top + std::min<int>(picture->height, s.saveHeight), H);
    if (cl >= cr || ct >= cb || s.saved.empty()) return;

    const int64_t N = static_cast<int64_t>(W) * H;
    const int64_t start = CGumpManager::ScreenRingStart();
    for (int y = ct; y < cb; ++y) {
        // The picture row counts from the unclipped top, the save row from the clipped one. With
        // top at -3 the first visible line is picture row 3 but save row 0.
        const uint16_t* row = picture->pixels() + static_cast<size_t>(y - top) * picture->width;
        uint16_t* save = s.saved.data() + static_cast<size_t>(y - ct) * static_cast<size_t>(s.saveWidth);
        for (int x = cl; x < cr; ++x) {
            uint16_t& pixel = ring[ringIndex(x, y, W, N, start)];
            // Saved before the pixel is overwritten, and under transparent pixels too, so the
            // restore can copy whole rows without looking at the picture.
            save[x - cl] = pixel;
            if (uint16_t c = row[x - left]) pixel = c;
        }
    }
    s.backgroundSaved = true;
    s.savedLeft = cl;
    s.savedTop = ct;
    s.savedRight = cr;
    s.savedBottom = cb;
}

void MouseManager::RestoreUnderCursor()
{
    mousestate::State& s = state();
    ScreenSurfaces& screen = screenSurfaces();
    const int W = screen.backBufferWidth, H = screen.backBufferHeight;
    // A back buffer made anew since the cursor was drawn holds nothing of it.
    if (s.backgroundSaved && screen.backBuffer && s.savedRight <= W && s.savedBottom <= H) {
        const int64_t N = static_cast<int64_t>(W) * H;
        // Must give the same start as when the cursor was drawn; if the ring has moved on in
        // between, the saved pixels land in other places.
        const int64_t start = CGumpManager::ScreenRingStart();
        for (int y = s.savedTop; y < s.savedBottom; ++y) {
            const uint16_t* save = s.saved.data() + static_cast<size_t>(y - s.savedTop) * static_cast<size_t>(s.saveWidth);
            for (int x = s.savedLeft; x < s.savedRight; ++x)
                screen.backBuffer[ringIndex(x, y, W, N, start)] = save[x - s.savedLeft];
        }
        // Updated only when something was really put back; otherwise lastCursorRect keeps giving
        // the earlier rectangle.
        s.lastLeft = s.savedLeft;
        s.lastTop = s.savedTop;
        s.lastRight = s.savedRight;
        s.lastBottom = s.savedBottom;
    }
    // Cleared in every case, so a second call cannot write old pixels over a newer frame.
    s.backgroundSaved = false;
    s.dirty.exchange(false);
}

int MouseManager::currentCursorIndex()
{
    mousestate::State& s = state();
    std::lock_guard<std::mutex> lock(s.typeLock);
    return s.currentIndex;
}

const CursorEntry& MouseManager::cursorEntry(int index)
{
    // A bad index yields this empty entry, so the returned reference is always valid.
    static const CursorEntry none;
    if (index < 0 || index >= kCursorCount) return none;
    return state().table[static_cast<size_t>(index)];
}

const GumpBitmap* MouseManager::cursorPicture(int32_t art)
{
    // Null also comes back for an art in range whose picture could not be made. The pictures stay
    // owned by the state, so a returned pointer is valid only until the next LoadCursors or
    // shutdown.
    if (art < kFirstCursorArt || art > kLastCursorArt) return nullptr;
    return state().pictures[static_cast<size_t>(art - kFirstCursorArt)];
}

void MouseManager::lastCursorRect(int& left, int& top, int& right, int& bottom)
{
    const mousestate::State& s = state();
    left = s.lastLeft;
    top = s.lastTop;
    right = s.lastRight;
    bottom = s.lastBottom;
}
