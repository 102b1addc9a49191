// The tutorial pictures of a new player, CTutorialGump: six general pages and one page for each of
// the three chosen skills, each a full-screen TGA picture with texts of the language files laid
// over it. Next, back and skip move through them; leaving the last page, or skipping, sends the
// create-character request. Pages whose picture is missing are passed over.
#pragma once

#include "gump/core/gump.h"

#include <cstdint>
#include <string>

// The pages in order; a one-character name is a skill page (the first, second, third chosen skill).
constexpr int kTutorialPageCount = 9;
extern const char* const kTutorialPages[kTutorialPageCount + 1];

class CTutorialGump : public CGump {
public:
    static constexpr const char* kDebugName = "tutorial gump";

    explicit CTutorialGump(int firstPage);
    ~CTutorialGump() override;

    // The picture file and the text section of a page ("" for the end of the table); a skill page
    // takes the chosen skill's number plus 1, written with two digits.
    static std::string PictureName(int page);
    static std::string SectionName(int page);
    // The page's picture (over the dark fill) with its texts; false when the file cannot be loaded.
    bool LoadPage(int page);

    static void NextButton(CGump* tutorial);
    static void BackButton(CGump* tutorial);
    static void SkipButton(CGump* tutorial);

    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override { DragGumpOnLButtonDown(x, y, dragging); }
    void OnLButtonUp(int, int) override { DragGumpOnLButtonUp(dragging); }
    bool IsGameAreaRelative() const override { return true; }
    bool HasColorKey() const override { return true; }
    bool IsClosedByCloseGumps() const override { return false; }

    int32_t page = 0;
    int32_t finished = 0;
    bool dragging = false;

private:
    void layTexts(int page);
};
