// The log-in handlers' shard screen joined to the front end's shard list: the 0xA8 handler opens
// the screen (0x81 the first form's server choice), 0x82 hides it, 0x53 deletes it, and the list's
// choice and sorts come back to it.
#include "app/services.h"

#include "frontend/shard_list.h"
#include "messages/login_messages.h"

void wireShardScreen()
{
    LoginScreenLinks& l = loginScreenLinks();
    l.openShardScreen = [](const std::vector<ShardRow>& rows) { OpenShardScreen(rows); };
    l.openServerChoice = [](const std::vector<ShardRow>& rows, const char* caption) { OpenServerChoice(rows, caption); };
    l.hideShardScreen = HideShardScreen;
    l.deleteShardScreen = DeleteShardScreen;
    InstallShardScreen();
}
