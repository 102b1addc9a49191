// ModalWait: marks the time a native modal box is up. installSignalHandlers (system.h) puts the
// client's SIGINT and SIGTERM handlers in place on every backend: they post the quit message, except
// while a ModalWait exists, when no event is taken: then they end the process at once, as the
// signal would end an ordinary program. messageBox holds one around the backend's box.
#pragma once

namespace platform {

class ModalWait {
public:
    ModalWait();
    ~ModalWait();
    ModalWait(const ModalWait&) = delete;
    ModalWait& operator=(const ModalWait&) = delete;
};

}  // namespace platform
