#include "movie/intro_movie.h"

#include "base/report.h"
#include "gfx/unicode_font.h"
#include "language/language.h"
#include "movie/movie.h"
#include "window/mainwindow.h"
#include "window/surfaces.h"
#include "window/window_hooks.h"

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
        CopyToBackBuffer(screen.data(), width, height);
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
    ClearBackBuffer();
    if (windowHooks().invalidateAll) windowHooks().invalidateAll();
    return played;
}
