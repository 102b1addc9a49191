/*
 * Turns the one bulletin-board packet into windows: a board, a line on a board, or a window with
 * one message. The sub-commands build on each other through the object table: a summary needs its
 * board's window already shown and its message already lying in that board, while a body needs
 * only a message that lies in some container. A body also ends the shared record of the pending
 * body request, which may supply the serial to reply to. Fields are read first and the reader is
 * checked before any window is touched, so a message cut short changes none.
 */
#include "messages/board_messages.h"

#include "base/report.h"
#include "gfx/gump_art.h"
#include "gump/core/gump_bounds.h"
#include "gump/core/gump_manager.h"
#include "ingame/bulletin_board.h"
#include "ingame/bulletin_message.h"
#include "messages/handler_support.h"
#include "messages/message_reader.h"
#include "net/message_catalogue.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A length byte, then that many bytes holding zero-terminated text (kept up to maxChars).
std::string counted(MessageReader& r, size_t maxChars)
{
    const uint8_t n = r.u8();
    return r.text(n, maxChars);
}

void openBoard(MessageReader& r)
{
    const uint32_t serial = r.u32();
    // The name has no length of its own and runs to the end of the message, so it is cut to the
    // window's limit below.
    std::string name = r.textToEnd();
    if (!r.ok()) return ZQReport::error("HandleBulletinBoard: an open-board message cut short; skipped.\n");
    if (name.size() > CBBGump::kMaxNameChars) name.resize(CBBGump::kMaxNameChars);
    CDynamicObj* board = CObjectManager::FindObject(serial);
    if (!board) return ZQReport::warning("HandleBulletinBoard: no board 0x%08X; none opens.\n", serial);
    bool shown = false;
    // The whole list is walked. A match ends the work before the container checks, which would
    // otherwise report the board's own window as another window.
    for (GumpCursor c(CGumpManager::head()); CGump* g = c.take();)
        if (g->IsBBGump() && static_cast<CBBGump*>(g)->boardSerial() == serial) {
            g->BringToFront(false);
            shown = true;
        }
    if (shown) return;
    if (!board->IsContainer())
        return ZQReport::warning("HandleBulletinBoard: 0x%08X holds no messages; no board opens.\n", serial);
    // The cast holds only after the IsContainer test. A container has a single contentsGump link,
    // so one that is already taken gets no second window.
    auto* holder = static_cast<CContainerObj*>(board);
    if (holder->contentsGump)
        return ZQReport::warning("HandleBulletinBoard: 0x%08X is shown in another window; no board opens.\n", serial);
    CGumpManager::AddGump(new CBBGump(holder, name.c_str()));
}

void summary(MessageReader& r)
{
    const uint32_t boardSerial = r.u32();
    const uint32_t messageSerial = r.u32();
    const uint32_t parentSerial = r.u32();
    std::string poster = counted(r, 29);
    std::string subject = counted(r, 79);
    std::string time = counted(r, 41);
    if (!r.ok()) return ZQReport::error("HandleBulletinBoard: a summary cut short; skipped.\n");
    CDynamicObj* board = CObjectManager::FindObject(boardSerial);
    // The link can hold other kinds of window too, so IsBBGump must pass before the cast to
    // CBBGump further down.
    CGump* window = board && board->IsContainer() ? static_cast<CContainerObj*>(board)->contentsGump : nullptr;
    if (!window || !window->IsBBGump())
        return ZQReport::warning("HandleBulletinBoard: a summary for 0x%08X, which shows no board; skipped.\n", boardSerial);
    // The message object must be known and lie directly in this board, so it has to arrive before
    // its summary does.
    CDynamicObj* message = CObjectManager::FindObject(messageSerial);
    if (!message || message->container != board)
        return ZQReport::warning("HandleBulletinBoard: a summary of 0x%08X, which is no message of 0x%08X; skipped.\n",
                                 messageSerial, boardSerial);
    static_cast<CBBGump*>(window)->AddLine(*message, parentSerial, poster, subject, time);
}

void body(MessageReader& r)
{
    r.u32();  // the board: the request names it
    const uint32_t messageSerial = r.u32();
    std::string poster = counted(r, CBBMsgGump::kPosterChars);
    std::string subject = counted(r, CBBMsgGump::kSubjectChars);
    std::string time = counted(r, CBBMsgGump::kTimeChars);
    r.u16();  // the poster's body and its hue
    r.u16();
    const uint8_t worn = r.u8();
    // Each entry is 4 bytes, so a count of 3 skips 12. The r.ok() test ends the loop early when
    // the message is cut.
    for (uint32_t i = 0; i < worn && r.ok(); ++i) r.bytes(4);  // the poster's clothes: graphic and hue each
    const uint8_t count = r.u8();
    std::vector<std::string> lines;
    // Lines past kMaxShownLines are still read, so a cut anywhere in them rejects the whole
    // message.
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        std::string line = counted(r, CBBMsgGump::kMaxLineChars);
        if (i < static_cast<uint32_t>(CBBMsgGump::kMaxShownLines)) lines.push_back(std::move(line));
    }
    // Whatever became of it, the request is over: the next one may go.
    BoardBodyRequest& request = boardBodyRequest();
    // The copy comes before clear() because `request` refers to the shared record, and the reply
    // serial is still needed below.
    const BoardBodyRequest asked = request;
    request.clear();
    if (!r.ok()) return ZQReport::error("HandleBulletinBoard: a message body cut short; skipped.\n");
    CDynamicObj* message = CObjectManager::FindObject(messageSerial);
    if (!message) return ZQReport::warning("HandleBulletinBoard: a body of 0x%08X, which is not in the world; skipped.\n", messageSerial);
    CContainerObj* board = message->container;
    if (!board) return ZQReport::warning("HandleBulletinBoard: a body of 0x%08X, which lies on no board; skipped.\n", messageSerial);
    CBBMsgGump::CloseViewsOf(messageSerial);
    // One window per message, and a few shown messages at most (the player's own drafts aside).
    MakeRoomForGump([](const CGump& g) { return g.IsBBMsgGump() && !static_cast<const CBBMsgGump&>(g).compose(); },
                    CBBMsgGump::kMostOpen, "HandleBulletinBoard: message windows");
    // The reply serial counts only if the pending request was for this very message; a body that
    // answers no such request gets 0.
    const uint32_t replyTo = asked.pending && asked.message == messageSerial ? asked.replyTo : 0;
    int x = 0, y = 0;
    PlaceBoardMessageWindow(board->serial, std::max(GumpArtWidth(CBBMsgGump::kStripArt), 1), x, y);
    auto* view = new CBBMsgGump(x, y, board->serial, messageSerial, replyTo, poster, subject, time, false);
    // All lines go in before the single redraw, and the window joins the manager only once its
    // text is complete.
    for (const std::string& line : lines) view->AddBodyLine(line);
    view->RedrawBody();
    CGumpManager::AddGump(view);
}

void HandleBulletinBoard(const PacketView& m)
{
    MessageReader r(m);
    const uint8_t sub = r.u8();
    if (!r.ok()) return ZQReport::error("HandleBulletinBoard: no sub-command; skipped.\n");
    switch (sub) {
    case 0: openBoard(r); break;
    case 1: summary(r); break;
    case 2: body(r); break;
    // An unknown sub-command is dropped without a report.
    default: break;
    }
}

}  // namespace

void InstallBoardMessageHandlers() { installPacketHandler(0x71, HandleBulletinBoard); }
