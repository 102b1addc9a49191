// The display common to both backends: the surface frames are written to (in memory, so that what
// was presented can be kept and written as PNG), the switch between windowed and full-screen
// surfaces, and the store of presented frames.
#include "platform/display.h"

#include "platform/backend.h"
#include "platform/dirs.h"
#include "platform/png.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iostream>
#include <mutex>

namespace platform {

namespace {

// Guards the kept frames, their count and the screenshot settings. It is not held together with
// g_firstFrameMutex, so the two need no locking order.
std::mutex g_framesMutex;
std::deque<Frame> g_frames;  // the latest presented frames, oldest first
// At least 1; both setters raise a zero.
size_t g_keptFrames = 1;
// Frames presented since the last reset, including those no longer kept.
uint64_t g_frameCount = 0;
std::string g_screenshotDir;
std::string g_screenshotLast;

// Set by the first present after the platform's start.
std::mutex g_firstFrameMutex;
std::condition_variable g_firstFrameWake;
bool g_firstFramePresented = false;
int64_t g_firstPresentedAtUs = 0;  // calendar time of that present, microseconds since 1970

// Fills a frame from a surface; its pixel buffer is reused when it has the room.
void fillFrame(Frame& f, const uint16_t* pixels, int width, int height, int pitch, PixelFormat format, bool fullScreen)
{
    f.width = width;
    f.height = height;
    f.format = format;
    f.fullScreen = fullScreen;
    f.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // The pitch counts pixels, not bytes. With width 640 and pitch 648, row 2 starts at pixel
        // 1296 of the surface and at 1280 of the frame, whose rows are packed.
        const uint16_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        std::copy(row, row + width, f.pixels.begin() + static_cast<ptrdiff_t>(y) * width);
    }
}

}  // namespace

void pixelToRgb(uint16_t pixel, PixelFormat format, uint8_t rgb[3])
{
    unsigned r, g, b;
    if (format == PixelFormat::Rgb565) {
        r = (pixel >> 11) & 0x1F;
        g = (pixel >> 5) & 0x3F;
        b = pixel & 0x1F;
        // Repeating the top bits in the low ones stretches the range fully: 63 becomes 252 | 3 =
        // 255, and 32 becomes 128 | 2 = 130. A plain shift would leave white at 252.
        rgb[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
    } else {
        // The top bit of a 5-5-5 pixel is ignored.
        r = (pixel >> 10) & 0x1F;
        g = (pixel >> 5) & 0x1F;
        b = pixel & 0x1F;
        rgb[1] = static_cast<uint8_t>((g << 3) | (g >> 2));
    }
    // Five bits widen the same way: 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
    rgb[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
    rgb[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
}

namespace {
// One row of a frame as RGB, the pixel form chosen once per row.
template <PixelFormat F>
void rowToRgb(const uint16_t* pixels, int width, uint8_t* out)
{
    // The arithmetic must stay equal to pixelToRgb, or a written screenshot would show other
    // colours than that function reports.
    for (int x = 0; x < width; ++x, out += 3) {
        unsigned p = pixels[x];
        unsigned r, g, b;
        if constexpr (F == PixelFormat::Rgb565) {
            r = (p >> 11) & 0x1F;
            g = (p >> 5) & 0x3F;
            b = p & 0x1F;
            out[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
        } else {
            r = (p >> 10) & 0x1F;
            g = (p >> 5) & 0x1F;
            b = p & 0x1F;
            out[1] = static_cast<uint8_t>((g << 3) | (g >> 2));
        }
        out[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
        out[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
    }
}
}  // namespace

bool writeFramePng(const Frame& frame, const std::string& path, std::string* error)
{
    // The row callback below reads width x height pixels without a check of its own, so a short
    // buffer is turned away first.
    if (frame.pixels.size() < static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height)) {
        if (error) *error = "the frame holds fewer pixels than its size";
        return false;
    }
    const bool is565 = frame.format == PixelFormat::Rgb565;
    // Each row is converted straight into the encoder's buffer, so no RGB copy of the whole frame
    // is built here.
    std::vector<uint8_t> png = encodePngRows(frame.width, frame.height, 3, [&](int y, uint8_t* out) {
        const uint16_t* row = frame.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.width);
        if (is565) rowToRgb<PixelFormat::Rgb565>(row, frame.width, out);
        else rowToRgb<PixelFormat::Rgb555>(row, frame.width, out);
    });
    return writePngFile(path, png, frame.width, frame.height, error);
}

void setKeptFrames(size_t count)
{
    std::lock_guard<std::mutex> lock(g_framesMutex);
    // One frame is the minimum, so that the last frame can still be given out or written at
    // shutdown.
    g_keptFrames = count < 1 ? 1 : count;
    while (g_frames.size() > g_keptFrames) g_frames.pop_front();
}

std::vector<Frame> presentedFrames()
{
    std::lock_guard<std::mutex> lock(g_framesMutex);
    // The caller gets copies, which later presents cannot change or recycle.
    return std::vector<Frame>(g_frames.begin(), g_frames.end());
}

std::optional<Frame> lastPresentedFrame()
{
    std::lock_guard<std::mutex> lock(g_framesMutex);
    if (g_frames.empty()) return std::nullopt;
    return g_frames.back();
}

uint64_t presentedFrameCount()
{
    std::lock_guard<std::mutex> lock(g_framesMutex);
    return g_frameCount;
}

void waitForFirstPresentedFrame(const std::function<bool()>& stop)
{
    std::unique_lock<std::mutex> lock(g_firstFrameMutex);
    // Returns at once when a frame was already presented. stop runs with g_firstFrameMutex held,
    // so it must not call functions here that take that mutex. When its answer changes,
    // wakeFirstFrameWaiters must be called, or the waiter sleeps on.
    g_firstFrameWake.wait(lock, [&] { return g_firstFramePresented || (stop && stop()); });
}

std::optional<int64_t> firstFramePresentedAtUs()
{
    std::lock_guard<std::mutex> lock(g_firstFrameMutex);
    if (!g_firstFramePresented) return std::nullopt;
    return g_firstPresentedAtUs;
}

void wakeFirstFrameWaiters()
{
    // Taking the lock orders the waker's change before the waiters' next look at it.
    { std::lock_guard<std::mutex> lock(g_firstFrameMutex); }
    g_firstFrameWake.notify_all();
}

void setScreenshotDir(const std::string& dir)
{
    std::lock_guard<std::mutex> lock(g_framesMutex);
    // An empty folder name turns the per-frame screenshots off.
    g_screenshotDir = dir;
    if (!dir.empty()) makeDirs(dir, 0755);
}

void setScreenshotLastFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_framesMutex);
    g_screenshotLast = path;
}

namespace detail {

void recordPresentedFrame(const uint16_t* pixels, int width, int height, int pitch, PixelFormat format, bool fullScreen)
{
    // The moment the backend showed the frame, before it is kept or written as a screenshot.
    const int64_t presentedAtUs = std::chrono::duration_cast<std::chrono::microseconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count();
    // The folder and a copy of the frame are taken under the lock and the PNG is written after it,
    // so encoding and disk access do not hold up readers of the kept frames.
    std::string dir;
    std::optional<Frame> toWrite;
    {
        std::lock_guard<std::mutex> lock(g_framesMutex);
        // The oldest kept frame makes room for the new one and lends it its buffer.
        Frame frame;
        // Removing one frame is enough, because setKeptFrames has already trimmed the queue to its
        // limit. With one kept frame of unchanging size, the same buffer goes round and no new one
        // is allocated.
        if (g_frames.size() >= g_keptFrames) {
            frame = std::move(g_frames.front());
            g_frames.pop_front();
        }
        fillFrame(frame, pixels, width, height, pitch, format, fullScreen);
        frame.number = ++g_frameCount;
        dir = g_screenshotDir;
        // A separate copy is needed: the frame itself moves into the queue, where another thread
        // may read or drop it.
        if (!dir.empty()) toWrite = frame;
        g_frames.push_back(std::move(frame));
    }
    if (toWrite) {
        char name[32];
        // Numbers start at 1, giving frame-000001.png, and the zeros keep the files in order by
        // name. Even a 20-digit number fits: 6 + 20 + 4 characters and the terminator make 31 of
        // 32 bytes.
        std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(toWrite->number));
        std::string error;
        if (!writeFramePng(*toWrite, joinPath(dir, name), &error)) std::cerr << "zq: screenshot: " << error << std::endl;
    }
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(g_firstFrameMutex);
        first = !g_firstFramePresented;
        g_firstFramePresented = true;
        // Later presents leave the time of the first one alone.
        if (first) g_firstPresentedAtUs = presentedAtUs;
    }
    // Notified after the lock is released, so that a woken waiter can take it at once.
    if (first) g_firstFrameWake.notify_all();
}

void writeLastFrameScreenshot()
{
    std::string path;
    std::optional<Frame> frame;
    {
        std::lock_guard<std::mutex> lock(g_framesMutex);
        path = g_screenshotLast;
        // Copied so that the PNG is written without the lock.
        if (!g_frames.empty()) frame = g_frames.back();
    }
    if (path.empty()) return;
    if (!frame) {
        std::cerr << "zq: no frame was presented; nothing written to " << path << std::endl;
        return;
    }
    std::string error;
    if (!writeFramePng(*frame, path, &error)) std::cerr << "zq: screenshot: " << error << std::endl;
}

void resetPresentedFrames(size_t keep)
{
    {
        std::lock_guard<std::mutex> lock(g_firstFrameMutex);
        // Threads that wait from now on wait for the next first frame. The screenshot settings are
        // not reset.
        g_firstFramePresented = false;
        g_firstPresentedAtUs = 0;
    }
    std::lock_guard<std::mutex> lock(g_framesMutex);
    g_frames.clear();
    g_frameCount = 0;
    g_keptFrames = keep < 1 ? 1 : keep;
}

// The display of one window: the windowed and full-screen surfaces live in memory; presenting hands
// the written surface to the backend's output.
class DisplayImpl final : public Display {
public:
    // Only a reference is kept, so the window must outlive the display.
    explicit DisplayImpl(NativeWindow& out) : m_out(out) {}

    bool setWindowedSurface(int width, int height, PixelFormat format) override
    {
        if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
        // The backend may choose another pixel form than the one asked for; callers learn it from
        // surfaceFormat or lockSurface.
        m_windowed = {width, height, m_out.windowedFormat(format)};
        // In full screen the shape is only remembered, and leaveFullScreen applies it.
        if (!m_fullScreen) resize(m_windowed);
        return true;
    }

    FullScreenResult enterFullScreen(int width, int height, bool vsync) override
    {
        if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return FullScreenResult::ModeRefused;
        PixelFormat format = PixelFormat::Rgb565;
        FullScreenResult r = m_out.enterFullScreen(width, height, vsync, format);
        // On a refusal the current surface and its pixels stay as they were.
        if (r != FullScreenResult::Entered) return r;
        m_fullScreen = true;
        resize({width, height, format});
        return r;
    }

    void leaveFullScreen() override
    {
        // Without this check a stray call would clear the windowed surface through resize.
        if (!m_fullScreen) return;
        m_out.leaveFullScreen();
        m_fullScreen = false;
        resize(m_windowed);
    }

    bool isFullScreen() const override { return m_fullScreen; }
    Size surfaceSize() const override { return {m_current.width, m_current.height}; }
    PixelFormat surfaceFormat() const override { return m_current.format; }

    bool lockSurface(Surface& out) override
    {
        // takeLost reports a loss once, so it has to be noted here. The next frame is then
        // presented whole, since a comparison with the old copy would leave out parts the output
        // no longer shows.
        if (m_out.takeLost()) {
            m_shownValid = false;  // the output shows nothing of the frames before
            return false;          // restored; this frame is skipped
        }
        // True until a first surface has been set.
        if (m_current.width <= 0 || m_pixels.empty()) return false;
        out.pixels = m_pixels.data();
        out.width = m_current.width;
        out.height = m_current.height;
        // Rows may be padded, so the writer must step by pitch and not by width.
        out.pitch = m_pitch;
        out.format = m_current.format;
        m_locked = true;
        return true;
    }

    void unlockAndPresent() override
    {
        // After a failed lockSurface nothing is shown or recorded, and a second call without a new
        // lock does nothing.
        if (!m_locked) return;
        m_locked = false;
        // Read before findChanges, which sets m_shownValid again.
        const bool whole = !m_shownValid;
        findChanges();
        m_out.present(m_pixels.data(), m_current.width, m_current.height, m_pitch, m_current.format, m_fullScreen,
                      m_changed, whole);
        // A frame without changes is recorded and counted too.
        recordPresentedFrame(m_pixels.data(), m_current.width, m_current.height, m_pitch, m_current.format, m_fullScreen);
    }

    void setIntegerScaling(bool on) override
    {
        m_integerScaling = on;
        m_out.setIntegerScaling(on);
    }
    bool integerScaling() const override { return m_integerScaling; }

private:
    struct Shape {
        int width = 0;
        int height = 0;
        PixelFormat format = PixelFormat::Rgb555;
    };

    void resize(const Shape& shape)
    {
        m_current = shape;
        m_pitch = shape.width + m_out.surfacePitchPadding();
        // The new surface starts zeroed. Pixel pointers from an earlier lockSurface must not be
        // used after this.
        m_pixels.assign(static_cast<size_t>(m_pitch) * static_cast<size_t>(shape.height), 0);
        // The old copy may have another size, so it must not be compared with the new surface.
        m_shownValid = false;
    }

    // What changed since the frame presented before: the surface is compared with a copy of that
    // frame row by row, and each run of changed rows becomes one rectangle over the columns that
    // changed in them. The copy takes the changes. The first frame of a surface changed whole.
    void findChanges()
    {
        m_changed.clear();
        const int w = m_current.width, h = m_current.height;
        // Covers the visible columns only; padding at the row ends is neither compared nor copied.
        const size_t rowBytes = static_cast<size_t>(w) * sizeof(uint16_t);
        if (!m_shownValid) {
            m_shown.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
            for (int y = 0; y < h; ++y)
                std::memcpy(m_shown.data() + static_cast<size_t>(y) * w, m_pixels.data() + static_cast<size_t>(y) * m_pitch,
                            rowBytes);
            m_shownValid = true;
            m_changed.push_back(ChangedRect{0, 0, w, h});
            return;
        }
        ChangedRect band;
        bool open = false;
        for (int y = 0; y < h; ++y) {
            const uint16_t* row = m_pixels.data() + static_cast<size_t>(y) * m_pitch;
            uint16_t* old = m_shown.data() + static_cast<size_t>(y) * w;
            if (std::memcmp(row, old, rowBytes) == 0) {
                // An unchanged row ends the band, so the rectangles come out disjoint and from top
                // to bottom.
                if (open) m_changed.push_back(band);
                open = false;
                continue;
            }
            // The rows are known to differ, so both scans stop at a differing pixel and need no
            // bounds check. Old 1 2 3 4 5 and new 1 9 3 8 5 give left 1 and right 4, with right
            // exclusive.
            int left = 0, right = w;
            while (row[left] == old[left]) ++left;
            while (row[right - 1] == old[right - 1]) --right;
            // Outside left to right the rows are equal already, so this brings the whole row of
            // the copy up to date.
            std::memcpy(old + left, row + left, static_cast<size_t>(right - left) * sizeof(uint16_t));
            if (!open) {
                band = ChangedRect{left, y, right - left, 1};
                open = true;
                continue;
            }
            // The band widens to cover both: columns 10 to 15 joined with 8 to 12 give x 8 and
            // width 7.
            int l = std::min(band.x, left), r = std::max(band.x + band.width, right);
            band = ChangedRect{l, band.y, r - l, band.height + 1};
        }
        // Closes a band that reaches the last row.
        if (open) m_changed.push_back(band);
        if (m_changed.size() > kMaxChangedRects) {
            // Many small changes: one rectangle around them costs fewer uploads.
            int l = w, r = 0;
            for (const ChangedRect& c : m_changed) {
                l = std::min(l, c.x);
                r = std::max(r, c.x + c.width);
            }
            // The bands are in order, so the first holds the top and the last the bottom. A first
            // y of 10 and a last band at 200 with height 4 give height 194.
            int top = m_changed.front().y, bottom = m_changed.back().y + m_changed.back().height;
            m_changed.assign(1, ChangedRect{l, top, r - l, bottom - top});
        }
    }
    static constexpr size_t kMaxChangedRects = 16;

    NativeWindow& m_out;
    // Kept during full screen, to return to.
    Shape m_windowed;
    Shape m_current;
    bool m_fullScreen = false;
    bool m_locked = false;
    bool m_integerScaling = true;
    int m_pitch = 0;
    // The surface being written, its rows m_pitch pixels apart.
    std::vector<uint16_t> m_pixels;
    std::vector<uint16_t> m_shown;  // the frame presented last, rows packed
    // False when m_shown cannot serve for comparison: after a resize or a lost output.
    bool m_shownValid = false;
    // Handed to present as a view, and refilled by the next findChanges.
    std::vector<ChangedRect> m_changed;
};

std::unique_ptr<Display> makeDisplay(NativeWindow& window) { return std::make_unique<DisplayImpl>(window); }

}  // namespace detail

}  // namespace platform
