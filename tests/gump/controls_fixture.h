// The tests of the mouse manager, the controls and the simple gumps: the gump fixture with the
// mouse manager and the controls wired as the client wires them (WithMouseManager, which serves
// any gump fixture), mouse messages injected through the headless window's event queue, and a gump
// that records every mouse call it gets.
#pragma once

#include "gump_fixture.h"

#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "gump/controls/control_links.h"
#include "gump/core/minimize.h"
#include "gump/core/mouse.h"
#include "gump/core/open_gump.h"
#include "gump/text/text_gump.h"

#include <string>
#include <vector>

namespace gumptest {

// A gump that records the mouse calls it gets, in its own coordinates.
class MouseGump : public TestGump {
public:
    using TestGump::TestGump;
    struct Call {
        std::string what;
        int x = 0;
        int y = 0;
        bool operator==(const Call&) const = default;
    };

    void OnLButtonDown(int px, int py) override { calls.push_back({"ldown", px, py}); }
    void OnLButtonUp(int px, int py) override
    {
        calls.push_back({"lup", px, py});
        if (!keepCapture) ReleaseCaptureHandler();
    }
    void OnRButtonDown(int px, int py) override { calls.push_back({"rdown", px, py}); }
    void OnRButtonUp(int px, int py) override
    {
        calls.push_back({"rup", px, py});
        if (!keepCapture) ReleaseCaptureHandler();
    }
    void OnMouseDrag(int px, int py) override { calls.push_back({"drag", px, py}); }
    void HandleMouseMove(int px, int py) override { calls.push_back({"move", px, py}); }
    void HandleMouseMoveAway() override { calls.push_back({"away", 0, 0}); }
    void OnMouseUpdate() override { ++mouseUpdates; }

    int count(const std::string& what) const
    {
        int n = 0;
        for (const Call& c : calls) n += c.what == what;
        return n;
    }

    std::vector<Call> calls;
    int mouseUpdates = 0;
    bool keepCapture = false;
};

// The mouse manager and the controls wired as the client wires them over a gump fixture, and mouse
// messages through the window's event queue and procedure, as the platform delivers them.
template <class Base>
class WithMouseManager : public Base {
public:
    void SetUp() override
    {
        Base::SetUp();
        installControlLinks(gumpLinks());
        installControlWindowHooks(windowHooks());
        installJournalControls(journalControls());
        MouseManager::startup();
    }
    void TearDown() override
    {
        Base::TearDown();  // the gumps die first: they still find the capture to release
        MouseManager::shutdown();
        ClearMinimizedSlots();
        ClearGumpNumbers();
        journalControls() = JournalControls{};
        theApp().inGame = false;
        appHooks() = AppHooks{};
    }

    void post(platform::EventKind kind, int x, int y)
    {
        platform::postEvent(platform::mouseEvent(kind, x, y, 0));
        this->pump();
    }
    void moveTo(int x, int y) { post(platform::EventKind::MouseMove, x, y); }
    void press(int x, int y) { post(platform::EventKind::LButtonDown, x, y); }
    void release(int x, int y) { post(platform::EventKind::LButtonUp, x, y); }
    void rightPress(int x, int y) { post(platform::EventKind::RButtonDown, x, y); }
    void rightRelease(int x, int y) { post(platform::EventKind::RButtonUp, x, y); }
    void click(int x, int y)
    {
        press(x, y);
        release(x, y);
    }
    // One frame step of the mouse.
    static void step(int n = 1)
    {
        for (int i = 0; i < n; ++i) MouseManager::Update();
    }
};

class ControlsTest : public WithMouseManager<GumpTest> {
public:
    template <class... Args>
    static MouseGump* addMouseGump(Args&&... args)
    {
        auto* g = new MouseGump(std::forward<Args>(args)...);
        CGumpManager::AddGump(g);
        return g;
    }

    // A gump art of w x h in one colour (0 leaves a transparent hole at its centre when holed).
    void art(int32_t id, int w, int h, uint16_t colour, bool holed = false)
    {
        datagen::Picture p(w, h, colour);
        if (holed) p.set(w / 2, h / 2, 0);
        addGump(id, p);
    }
};

}  // namespace gumptest
