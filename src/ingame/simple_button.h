// CallbackFunctor, the one-operation object a window embeds so that its controls can call it with
// a code, and CSimpleButton, the button of three arts (normal, hover, pressed) that calls such an
// object with its value when it is released over itself.
#pragma once

#include "gump/core/gump.h"

#include <cstdint>
#include <functional>

class CallbackFunctor {
public:
    CallbackFunctor() = default;
    explicit CallbackFunctor(std::function<void(int32_t)> operation) : m_operation(std::move(operation)) {}
    // Back to the empty object: a call does nothing.
    ~CallbackFunctor() { m_operation = nullptr; }
    void operator()(int32_t code) const
    {
        if (m_operation) m_operation(code);
    }
    explicit operator bool() const { return static_cast<bool>(m_operation); }

private:
    std::function<void(int32_t)> m_operation;
};

class CSimpleButton : public CGump {
public:
    static constexpr const char* kDebugName = "Simple button";

    // An empty button (no art, no size, no callback).
    CSimpleButton();
    ~CSimpleButton() override;

    // Sized to the normal art; the callback object (not owned: the window that embeds it outlives
    // its buttons) gets `value` when the button is released over itself.
    void InitWithArt(int32_t normal, int32_t hover, int32_t pressedArt, const CallbackFunctor* callback, int32_t value);

    // The art of the state (pressed, hover, normal), when the button meets the rectangle.
    void Draw(const Rect& rect) override;
    // Strictly inside: 0 < x < width and 0 < y < height.
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    // Releases the capture; over the button, the callback with the value (the callback may delete
    // the button: nothing of it is used afterwards).
    void OnLButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;

    int32_t value = 0;
    const CallbackFunctor* callback = nullptr;
    uint8_t pressed = 0;
    uint8_t hover = 0;
    int32_t pressedArt = 0;
    int32_t hoverArt = 0;
    int32_t normalArt = 0;
};
