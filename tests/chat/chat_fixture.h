// The chat family's tests: the text input fixture (test fonts, the client's wiring of keys and the
// mouse) with plain art for the chat pieces (borders 2700 and 2701, the buttons, the scroll bar),
// and a window of the family that records what its children tell it.
#pragma once

#include "../gump/input_fixture.h"

#include "chat/chat_frame.h"
#include "gump/controls/button_gump.h"
#include "chat/chat_list_box.h"
#include "chat/chat_text_box.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace chattest {

// Border art: 2700 is 8 x 4 (the horizontal strips), 2701 4 x 8 (the vertical ones).
constexpr int kB = 4, kV = 4;

inline std::u16string widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }
inline std::string narrow(const std::u16string& s) { return unicodeToUtf8(s.c_str()); }
inline std::string narrow(const char16_t* s) { return s ? unicodeToUtf8(s) : std::string("(none)"); }

// A top-level window of the family that records its children's reports.
class RecordingFrame : public ChatFrameGump {
public:
    RecordingFrame(int px, int py, int w, int h) : ChatFrameGump(px, py, w, h) { CGumpManager::AddGump(this); }
    bool IsPointInside(int px, int py) override { return AnyChildContains(px, py); }
    void Draw(const Rect& rect) override { DrawFamilyChildren(rect); }
    void OnItemChosen(const char16_t* text, CGump* source) override
    {
        calls.push_back("chosen " + narrow(text));
        sources.push_back(source);
        if (onChosen) onChosen(source);
    }
    void OnScrollInfo(int offset, int total, int boxId) override
    {
        lastOffset = offset;
        lastTotal = total;
        lastBox = boxId;
        ++scrollInfos;
    }
    int OnTextEntered(const char16_t* text, CGump* source) override
    {
        calls.push_back("entered " + narrow(text));
        sources.push_back(source);
        return enteredAnswer;
    }
    void OnScrollTo(int position, int range, CGump* source) override
    {
        calls.push_back("scrollto " + std::to_string(position) + "/" + std::to_string(range));
        sources.push_back(source);
    }
    void OnScrollStep(int direction, CGump* source) override
    {
        calls.push_back("step " + std::to_string(direction));
        sources.push_back(source);
    }
    void OnDialogCancelled(ChatDialog* d) override
    {
        calls.push_back("cancelled");
        sources.push_back(d);
    }
    void OnDialogResult(ChatDialog* d, const char16_t* first, const char16_t* second) override
    {
        calls.push_back("result " + narrow(first) + " | " + narrow(second));
        sources.push_back(d);
    }
    void OnLButtonDown(int px, int py) override { DragGumpOnLButtonDown(px, py, dragging); }
    void OnLButtonUp(int, int) override { DragGumpOnLButtonUp(dragging); }
    void OnMouseDrag(int px, int py) override { DragGumpOnMouseDrag(px, py, dragging); }

    std::vector<std::string> calls;
    std::vector<CGump*> sources;
    std::function<void(CGump*)> onChosen;
    int enteredAnswer = 1;
    int lastOffset = -1, lastTotal = -1, lastBox = -1, scrollInfos = 0;
    bool dragging = false;
};

class ChatTest : public gumptest::InputControlsTest {
public:
    void SetUp() override
    {
        InputControlsTest::SetUp();
        config().TranslationServer = false;
        addControlArt({{2700, {8, kB}}, {2701, {kV, 8}}, {2703, {10, 10}}, {2708, {16, 16}}, {2709, {16, 16}},
                       {2710, {16, 16}}, {2711, {16, 16}}, {2714, {16, 16}}, {2715, {16, 16}}, {2642, {60, 40}},
                       {2643, {10, 10}}});
    }

    // The pixel at (px, py) of a gump's own picture.
    static uint16_t pictureAt(CGump* g, int px, int py)
    {
        GumpBitmap* p = g->framePicture(0);
        return p && px >= 0 && py >= 0 && px < p->width && py < p->height ? p->row(py)[px] : 0xFFFF;
    }
    // A gump's screen point.
    static void screenPoint(CGump* g, int& px, int& py) { g->GumpToScreenCoords(px, py); }
    void clickIn(CGump* g, int px, int py)
    {
        screenPoint(g, px, py);
        click(px, py);
    }
};

}  // namespace chattest
