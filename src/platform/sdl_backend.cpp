// The SDL backend: SDL2 for the desktop, events and message boxes.
#include "platform/audio_output.h"
#include "platform/backend.h"

#include <SDL.h>

namespace platform::detail {

namespace {
class SdlBackend final : public Backend {
public:
    explicit SdlBackend(Uint32 wakeType) : m_wakeType(wakeType) {}
    ~SdlBackend() override { SDL_Quit(); }

    BackendKind kind() const override { return BackendKind::Sdl; }

    bool pollNative(Event& out) override
    {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (translate(e, out)) return true;
        }
        return false;
    }

    void waitNative(uint32_t timeoutMs) override { SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs)); }

    void wake() override
    {
        SDL_Event e{};
        e.type = m_wakeType;
        SDL_PushEvent(&e);
    }

    DesktopMode desktopMode() const override
    {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return DesktopMode{};
        return DesktopMode{mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format))};
    }

    bool showMessageBox(const std::string& text, const std::string& caption, MessageBoxIcon icon) override
    {
        Uint32 flags = icon == MessageBoxIcon::Error ? SDL_MESSAGEBOX_ERROR
                     : icon == MessageBoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                       : SDL_MESSAGEBOX_INFORMATION;
        return SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) == 0;
    }

private:
    // Maps one SDL event to the client's kinds; false for events the client does not use.
    bool translate(const SDL_Event& e, Event& out)
    {
        if (e.type == m_wakeType) {
            out = Event{EventKind::Wake, 0, 0, 0, 0};
            return true;
        }
        if (e.type == SDL_QUIT) {
            out = Event{EventKind::Quit, 0, 0, 0, 0};
            return true;
        }
        if (e.type == SDL_AUDIODEVICEREMOVED && !e.adevice.iscapture) onSdlAudioDeviceRemoved(e.adevice.which);
        return false;
    }

    Uint32 m_wakeType;
};
}  // namespace

std::unique_ptr<Backend> makeSdlBackend(std::string* error)
{
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    Uint32 wakeType = SDL_RegisterEvents(1);
    if (wakeType == static_cast<Uint32>(-1)) {
        if (error) *error = "SDL_RegisterEvents failed";
        SDL_Quit();
        return nullptr;
    }
    return std::make_unique<SdlBackend>(wakeType);
}

}  // namespace platform::detail
