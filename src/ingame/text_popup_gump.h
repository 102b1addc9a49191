// CTextPopupGump: the pop-up help window the server opens with 0xB7 to explain an object: a small
// framed, scrolling UTF-16 text at the mouse pointer (or, with PopupHelpSticky, where the player
// last dragged one), built of the chat widgets. One exists at a time (CGumpManager::helpTextGump);
// CheckClientLanguage turns pop-up help on for every language but English unless the configuration
// says otherwise.
#pragma once

#include "chat/chat_frame.h"

#include <cstdint>

class ChatTextBox;

class CTextPopupGump : public ChatFrameGump {
public:
    static constexpr const char* kDebugName = "CTextPopupGump";
    static constexpr int kWidth = 160, kHeight = 100;

    // A top-level popup at (x, y) of the size, holding the text (a sticky popup stands at the
    // remembered popup position instead).
    CTextPopupGump(int x, int y, int width, int height, const char16_t* text);
    ~CTextPopupGump() override;

    void Draw(const Rect& rect) override { DrawFamilyChildren(rect); }
    bool IsPointInside(int x, int y) override { return AnyChildContains(x, y); }
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnScrollInfo(int offset, int total, int boxId) override;
    void OnScrollTo(int position, int range, CGump* source) override;
    void OnScrollStep(int direction, CGump* source) override;

    ChatTextBox* textBox = nullptr;
    ChatScrollBar* scrollBar = nullptr;
    ChatBorder* top = nullptr;
    ChatBorder* bottom = nullptr;
    ChatBorder* left = nullptr;
    ChatBorder* right = nullptr;
    uint8_t dragging = 0;
    int32_t anchorX = 0;
    int32_t anchorY = 0;
};

// The open popup, or null.
CTextPopupGump* OpenTextPopup();
// Once per run: the language manager started, and pop-up help on exactly when the language is not
// English (unless the configuration file set PopupHelpEnabled itself).
void CheckClientLanguage();
// The check may run again (tests and a new log-in with another configuration).
void ResetClientLanguageCheck();
// What a 0xB7 shows: the popup for the text at the mouse pointer, when pop-up help is on (the
// object of the serial must exist: the caller checks).
void ShowTextPopup(const char16_t* text);
