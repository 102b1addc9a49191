// The two list views of the messenger windows: MessengerMessageView (messages grouped by
// correspondent: a header row per group, the open group's messages under its header) and
// MessengerAddressView (the address book), each a framed picture with a chat scroll bar and rows of
// HTML boxes. Selections are kept by message id and address, and looked up again whenever the
// stores change, so a new list never leaves them on another record.
#pragma once

#include "chat/chat_frame.h"
#include "html/html_gump.h"

#include <cstdint>
#include <string>
#include <vector>

class HTMLBox;

// What both list views share: the framed area, the chat scroll bar stepping a row at a time, the
// rows, Escape giving the focus back, and presses passed on to the window that lays them out.
class MessengerListView : public HTMLContentView {
public:
    static constexpr int kRow = 18;
    static constexpr int kMaxRows = 500;

    explicit MessengerListView(HTMLGump* o) : owner(o) {}

    // The frame and the rows again, and the thumb.
    virtual void Refresh() = 0;

    void Draw(const Rect& rect) override;
    void OnScrollTo(int position, int range, CGump* source) override;
    void OnScrollStep(int direction, CGump* source) override;
    void OnKeyPress(uint32_t key) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    bool IsMessengerView() const override { return true; }

    HTMLGump* owner = nullptr;
    int left = 0, top = 0, areaWidth = 0, bottom = 0;
    int scrollRange = 1, scrollOffset = 0;
    ChatScrollBar* scrollBar = nullptr;
    std::vector<CGump*> rows;  // every row, in order
    bool dirty = false;        // rebuilt before the next draw
protected:
    // Moves the view, makes its picture at the new size and lays out the area inside the frame and
    // the scroll bar beside it.
    void layOutFrame(int px, int py, int w, int h);
};

class MessengerMessageView : public MessengerListView {
public:
    static constexpr const char* kDebugName = "MessengerMessageView";
    static constexpr uint32_t kReadStyle = 439, kUnreadStyle = 4535;
    static constexpr uint32_t kHeaderStyle = 36;  // the first font, underlined
    static constexpr size_t kHeaderChars = 66;    // the column headers' length with their padding

    // Linked as the window's child; `owner` gets button 49 when the single selected row is clicked.
    MessengerMessageView(HTMLGump* window, HTMLGump* owner);
    ~MessengerMessageView() override;

    void SetRect(int x, int y, int width, int height) override;
    // The frame, the state line or the column headers and rows; the thumb.
    void Refresh() override;
    void BuildRows();

    // The selection as store indexes (-1 none), found from the kept ids.
    int firstIndex() const;
    int lastIndex() const;
    void SelectOnly(int index);
    void ClearSelection();
    // A press on message `index` (with Shift held alone: the selection extends).
    void PressMessage(int index, bool shift);
    // A press on the header of the group that begins at `index`.
    void PressGroup(int index, bool open);

    int32_t firstId = -1, lastId = -1;
    int fromX = 0, subjectX = 0, dateX = 0;
    int rowCount = 0;  // rows laid out (visible or not) at the last build

private:
    void drawFrame();
};

class MessengerAddressView : public MessengerListView {
public:
    static constexpr const char* kDebugName = "MessengerAddressView";

    MessengerAddressView(HTMLGump* window, HTMLGump* owner, int flag);
    ~MessengerAddressView() override;

    void SetRect(int x, int y, int width, int height) override;
    void Refresh() override;
    void BuildRows();
    int selectedIndex() const;
    void Select(int index);

    int flag = 0;
    std::u16string selected;  // the selected entry's address, empty none
};
