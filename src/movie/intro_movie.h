// The intro as the client plays it: the movie on the back buffer and the screen (PresentFrame), its
// sound on the client's audio device, its subtitles from the "intro" language section, stopped by
// the window's message pump; and the hooks through which the UTF-16 fonts draw the subtitles.
#pragma once

#include "movie/movie.h"

#include <functional>
#include <string>

// How the intro measures and draws its subtitles: the UTF-16 fonts' measure and draw (tests may put
// their own in). measure gives a text's width in pixels (and its width and height); draw writes a
// subtitle line into the movie's current frame: the text in the colour with its left end at x and its
// top at y, clipped to the clip rectangle (whose right and bottom are the frame's last column and row
// at most, so the real frame's size). While either is empty the subtitles are timed but not drawn.
struct MovieTextHooks {
    MovieTextMeasure measure;
    MovieTextDraw draw;
};
MovieTextHooks& movieTextHooks();
// The UTF-16 fonts' measure and draw, which movieTextHooks() starts with.
MovieTextHooks utf16MovieTextHooks();

// Plays the movie file inline with the pump called once a frame (non-zero from it stops the movie);
// true when it played. It fills windowHooks().playMovie.
bool PlayIntroMovie(const std::string& path, const std::function<int()>& pump);
