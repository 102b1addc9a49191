/*
 * Runs the install functions of the message modules one after another, on the caller's thread. A
 * module's handlers are set up by its own install function, so nothing about single messages is
 * decided here. A new module needs both its header above and a call in the list below; with the
 * header alone it compiles, but its installer is not run from here.
 */
#include "messages/message_handlers.h"

#include "messages/board_messages.h"
#include "messages/book_messages.h"
#include "messages/chat_messages.h"
#include "messages/combat_messages.h"
#include "messages/course_messages.h"
#include "messages/data_update_messages.h"
#include "messages/login_messages.h"
#include "messages/messenger_messages.h"
#include "messages/effect_messages.h"
#include "messages/environment_messages.h"
#include "messages/gump_messages.h"
#include "messages/movement.h"
#include "messages/notice_messages.h"
#include "messages/picker_messages.h"
#include "messages/pickup_messages.h"
#include "messages/skill_messages.h"
#include "messages/shop_messages.h"
#include "messages/speech_messages.h"
#include "messages/status_messages.h"
#include "messages/target_messages.h"
#include "messages/window_messages.h"
#include "messages/world_object_messages.h"

// Keeps no state of its own and has no guard: a second call runs all the installers again. Any
// result an installer might return is ignored.
void InstallMessageHandlers()
{
    InstallWorldObjectHandlers();
    InstallPickUpHandlers();
    InstallStatusHandlers();
    InstallCombatHandlers();
    InstallNoticeHandlers();
    InstallDataUpdateHandlers();
    InstallMovementHandlers();
    InstallLoginHandlers();
    InstallSpeechHandlers();
    InstallEffectHandlers();
    InstallEnvironmentHandlers();
    InstallTargetHandlers();
    InstallGumpMessageHandlers();
    InstallChatHandlers();
    InstallWindowMessageHandlers();
    InstallShopMessageHandlers();
    InstallCourseMessageHandlers();
    InstallBookMessageHandlers();
    InstallPickerMessageHandlers();
    InstallBoardMessageHandlers();
    InstallSkillMessageHandlers();
    InstallMessengerHandlers();
}
