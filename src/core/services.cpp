#include "core/services.h"

#include "net/builders.h"
#include "net/client_sock.h"
#include "core/config_hooks.h"
#include "core/mainwindow.h"
#include "core/translation_server.h"

Services& services()
{
    static Services s;
    return s;
}

void wireServices(Services& s)
{
    // Managers join here as they are built; until then their entries stay empty.
    s.pollConnection = pollCurrentConnection;
    s.sendKeepAlive = SendKeepAlive;
    s.connectedToGameServer = [] {
        CClientSock* sock = currentConnection();
        return sock && sock->gameStreamFlag();
    };
    s.translateAccelerator = TranslateAccelerator;
    s.dispatchEvent = [](const platform::Event& e) { MainWindowProc(e); };
    s.translationPoll = LanguageTranslationServer::Packet::update;
    // The link keeps its own copy of the translation settings.
    configHooks().translationChanged = LanguageTranslationServer::readConfiguration;
    configHooks().translationEnable = LanguageTranslationServer::readConfiguration;
    // Until the gump pass draws frames (and presents them itself), the frame step presents the back
    // buffer as it stands.
    if (!s.drawFrame) s.drawFrame = PresentFrame;
}
