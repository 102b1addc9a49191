// What the art and gump verbs share: their arguments ("--data DIR ID --png OUT [--hue H]") and the
// PNG of a drawn 5-5-5 picture, in which pixels left 0 are transparent.
#pragma once

#include "datafiles.h"
#include "gfx/spans.h"

#include <cstdint>
#include <string>
#include <vector>

struct PictureArguments {
    DataFolders folders;
    int32_t id = 0;
    std::string png;
    int hue = 0;  // 0: no hue
    bool partial = false;
};
// Reads the arguments (--partial only when allowPartial); false after printing why.
bool parsePictureArguments(const InspectArgs& args, const char* verb, bool allowPartial, PictureArguments& out);

// Brings the data files and the hue table up.
void openPictureData(const DataFolders& folders);
// The callback the client draws such an item with: CopySpan, or with a hue HueKeyedSpan (partial:
// PartialHueKeyedSpan), the hue set.
SpanCallback pictureSpan(const PictureArguments& a);
// Prints "no item", closes the data files and returns the verb's exit code for it.
int noItem();

// Maps the three UTF-16 font files from the opened data folders; false when one is missing (the
// client would end with a fatal report; the inspector says "no font" instead).
bool openUnicodeFonts();

// Writes width x height 5-5-5 pixels as an RGBA PNG: a channel c becomes (c << 3) | (c >> 2), and
// a pixel 0 has alpha 0. Prints why and returns false when it cannot.
bool writePicturePng(const std::string& path, const std::vector<uint16_t>& pixels, int width, int height);
