#include "movie/intro_movie.h"

#include "base/report.h"
#include "gfx/unicode_font.h"
#include "language/language.h"
#include "movie/movie.h"
#include "window/mainwindow.h"
#include "window/surfaces.h"
#include "window/window_hooks.h"

#include <cstring>
#include <vector>

namespace {

// The intro's flags: sound, the per-frame call, a 320 x 240 picture doubled in width and interlaced,
// centred on the screen in full screen, placed by offsets in a window.
constexpr uint32_t kFullScreenFlags = movieflag::Audio | movieflag::FrameCallback | movieflag::DoubleWidth |
                                      movieflag::Interlace | movieflag::CentreX | movieflag::CentreY;
constexpr uint32_t kWindowedFlags = movieflag::Audio | movieflag::FrameCallback | movieflag::DoubleWidth |
                                    movieflag::Interlace | movieflag::OffsetX | movieflag::OffsetY;
constexpr int kMovieScreenWidth = 640;
constexpr int kMovieScreenHeight = 480;

// Copies the movie's screen into the back buffer so that PresentFrame shows it as it stands: screen
// pixel (x, y) is back buffer ring index (d + y W + x) mod N.
void copyToBackBuffer(const std::vector<uint16_t>& screen, int width, int height)
{
    ScreenSurfaces& s = screenSurfaces();
    if (!s.backBuffer || s.backBufferWidth != width || s.backBufferHeight != height) return;
    const int64_t n = static_cast<int64_t>(width) * height;
    WindowHooks& h = windowHooks();
    MainWindowState& m = mainWindowState();
    int64_t ringStart = h.ringScrollOffset ? h.ringScrollOffset() : 0;
    int64_t d = (ringStart - static_cast<int64_t>(width) * m.viewOffsetY - m.viewOffsetX) % n;
    if (d < 0) d += n;
    for (int y = 0; y < height; ++y) {
        int64_t at = (d + static_cast<int64_t>(y) * width) % n;
        int64_t first = std::min<int64_t>(width, n - at);
        const uint16_t* row = screen.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        std::memcpy(s.backBuffer + at, row, static_cast<size_t>(first) * sizeof(uint16_t));
        if (first < width) std::memcpy(s.backBuffer, row + first, static_cast<size_t>(width - first) * sizeof(uint16_t));
    }
}

}  // namespace

namespace {

// The subtitle's width and height in the current UTF-16 font.
int measureSubtitle(const char16_t* text, int& width, int& height, const MovieSurfaceDescription&)
{
    int zero = 0;
    UnicodeCalcInfoSimple(text, &width, &height, &zero);
    return width;
}

// The subtitle in the current UTF-16 font, into the frame's pixels; the clip's right and bottom are
// its last column and row.
void drawSubtitle(uint16_t* pixels, int pitch, const char16_t* text, int x, int y, uint32_t colour, const MovieClip& clip)
{
    TextTarget target(pixels, pitch, clip.bottom + 1);
    UnicodeDrawText(target, text, x, y, static_cast<uint16_t>(colour),
                    Rect{clip.left, clip.top, clip.right + 1, clip.bottom + 1});
}

}  // namespace

MovieTextHooks utf16MovieTextHooks() { return MovieTextHooks{measureSubtitle, drawSubtitle}; }

MovieTextHooks& movieTextHooks()
{
    static MovieTextHooks hooks = utf16MovieTextHooks();
    return hooks;
}

bool PlayIntroMovie(const std::string& path, const std::function<int()>& pump)
{
    ScreenSurfaces& s = screenSurfaces();
    if (!s.backBuffer || s.backBufferWidth <= 0 || s.backBufferHeight <= 0) {
        ZQReport::warning("PlayIntroMovie: there is no back buffer to show the movie in.\n");
        return false;
    }
    const int width = s.backBufferWidth, height = s.backBufferHeight;
    std::vector<uint16_t> screen(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    bool is565 = s.dib && s.dib->is565;

    MovieFrontSurface front = MovieMemorySurface(screen.data(), width, height, is565);
    front.present = [&] {
        copyToBackBuffer(screen, width, height);
        PresentFrame();
    };

    MovieControl control;
    bool fullScreen = mainWindowState().fullScreen;
    control.flags = fullScreen ? kFullScreenFlags : kWindowedFlags;
    if (!fullScreen) {
        control.xOffset = (width - kMovieScreenWidth) / 2;
        control.yOffset = (height - kMovieScreenHeight) / 2;
    }
    control.front = &front;
    control.frameCallback = pump;

    SetMovieTextSection(LanguageManager::loadSection("intro", LanguageManager::getUserLanguage(), "intro"));
    SetMovieTextMeasureCallback(movieTextHooks().measure);
    SetMovieTextDrawCallback(movieTextHooks().draw);
    PlayMovie(path.c_str(), &control);
    bool played = control.state.load() == kMovieFreed;
    SetMovieTextSection(nullptr);

    // The screens after the intro start from a black back buffer (made anew, maybe, while it played).
    if (s.backBuffer && s.backBufferWidth > 0 && s.backBufferHeight > 0)
        std::memset(s.backBuffer, 0, static_cast<size_t>(s.backBufferWidth) * static_cast<size_t>(s.backBufferHeight) * sizeof(uint16_t));
    if (windowHooks().invalidateAll) windowHooks().invalidateAll();
    return played;
}
