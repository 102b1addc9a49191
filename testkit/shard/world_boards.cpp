// The demo world's bulletin board: it stands by the hall with a few threads; the player reads its
// messages, posts and answers (kept for the run) and takes down their own message that nobody
// answered.
#include "datagen/demo_board_art.h"
#include "shard/board_messages.h"
#include "shard/world_messages.h"
#include "shard/world_session.h"

#include <algorithm>
#include <cstdio>

namespace shard {

namespace {

namespace db = demoboard;

std::string serialText(uint32_t serial)
{
    // The text takes ten characters and a terminator, so 16 bytes hold any serial: 1026 gives
    // "0x00000402".
    char t[16];
    std::snprintf(t, sizeof t, "0x%08X", serial);
    return t;
}

// Where the notes lie inside the board (the client keeps them; nothing draws them).
ContainedItem noteItem(const WorldBoard& board, const BoardPost& p, size_t index)
{
    // Notes fill a grid of eight columns and eight rows, 10 apart: index 0 lies at 10,10, index 9
    // at 20,20, and index 64 wraps round to 10,10 again.
    return ContainedItem{p.serial, datagen::demoboards::kNote, 0, 1, static_cast<uint16_t>(10 + index % 8 * 10),
                         static_cast<uint16_t>(10 + index / 8 % 8 * 10), board.serial, 0};
}

// Appends a post under the board's next serial; a parent of 0 makes it the first message of a
// thread. The append may move the whole vector, so pointers and references to earlier posts must
// not be used after this call.
void addPost(WorldBoard& b, uint32_t parent, const std::string& poster, const std::string& subject,
             const std::string& time, std::vector<std::string> lines)
{
    BoardPost p;
    // The counter only goes up here, so taking a post down does not free its serial for a later
    // one.
    p.serial = b.nextSerial++;
    p.parent = parent;
    p.poster = poster;
    p.subject = subject;
    p.time = time;
    p.lines = std::move(lines);
    b.posts.push_back(std::move(p));
}

void boardMessage(WorldSession& s, const Bytes& m)
{
    ReadBoardMessage r;
    if (!readBoardMessage(m, r)) return s.unanswered("board: a 0x71 the board cannot read; no answer");
    WorldBoard& board = s.world().board;
    if (r.board != board.serial) return s.note("board: a 0x71 for " + serialText(r.board) + ", which is no board");
    switch (r.sub) {
    case 3:
    case 4: {
        const BoardPost* p = board.find(r.message);
        if (!p) return s.note("board: no message " + serialText(r.message));
        // Both requests look the message up the same way: 4 gets the summary line, 3 the whole
        // body.
        if (r.sub == 4) {
            s.note("board: the summary of \"" + p->subject + "\"");
            return s.send(boardSummary(board.serial, p->serial, p->parent, p->poster, p->subject, p->time));
        }
        s.note("board: the body of \"" + p->subject + "\"");
        BoardBody b;
        b.board = board.serial;
        b.message = p->serial;
        b.poster = p->poster;
        b.subject = p->subject;
        b.time = p->time;
        b.lines = p->lines;
        return s.send(boardBody(b));
    }
    case 5: {
        // A post: a thread's first message, or an answer in the thread of a message the board holds.
        const BoardPost* answered = board.find(r.message);
        // Threads are one level deep: an answer to an answer takes the thread's first message as
        // its parent. Answering "RE: Market day" thus gives the serial of "Market day", and a
        // message the board does not hold gives 0, a new thread. The serial is copied out before
        // addPost, which may leave the pointer dangling.
        const uint32_t parent = answered ? (answered->parent ? answered->parent : answered->serial) : 0;
        ++board.postsMade;
        // Its time is the world's, as the board's other notices tell theirs ("Day 3, noon").
        addPost(board, parent, s.world().player.name, r.subject, dayAndPhase(s.world()), r.lines);
        s.note("board: " + s.world().player.name + " posts \"" + r.subject + "\"" +
               (parent ? " in the thread of " + serialText(parent) : std::string()));
        // addPost has just appended the post, so the last element and its index give the new note
        // and its place.
        return s.send(containerItem(noteItem(board, board.posts.back(), board.posts.size() - 1)));
    }
    case 6: {
        auto it = std::find_if(board.posts.begin(), board.posts.end(), [&](const BoardPost& p) { return p.serial == r.message; });
        if (it == board.posts.end()) return s.note("board: no message " + serialText(r.message) + " to take down");
        const bool answered = std::any_of(board.posts.begin(), board.posts.end(), [&](const BoardPost& p) { return p.parent == r.message; });
        // Ownership is judged by the poster's name against the player's present name, as a post
        // keeps no serial of its author.
        if (it->poster != s.world().player.name || answered)
            return s.note("board: \"" + it->subject + "\" stays: it is not the player's own, or it has answers");
        s.note("board: \"" + it->subject + "\" taken down");
        // The subject is noted before this, since erasing ends the iterator's life; the reply uses
        // the serial from the request. Later posts move down one index, so their notes lie
        // elsewhere at the next opening.
        board.posts.erase(it);
        return s.send(deleteObject(r.message));
    }
    default: return s.note("board: a 0x71 sub-command the board does not take");
    }
}

}  // namespace

// A linear search; the pointer holds only until a post is added or erased, and is null for an
// unknown serial.
BoardPost* WorldBoard::find(uint32_t serial)
{
    for (BoardPost& p : posts)
        if (p.serial == serial) return &p;
    return nullptr;
}

// Sends the board itself first, then its posts as contained items; a board without posts sends no
// contents message. Texts are not sent here but on request, through boardMessage.
void openBoard(WorldSession& s, const WorldThing& t)
{
    WorldBoard& board = s.world().board;
    if (t.serial != board.serial) return;
    s.send(boardOpen(board.serial, board.name));
    std::vector<ContainedItem> items;
    for (size_t i = 0; i < board.posts.size(); ++i) items.push_back(noteItem(board, board.posts[i], i));
    if (!items.empty()) s.send(containerContents(items));
}

void installBoardAnswers(WorldSession& session)
{
    WorldState& world = session.world();
    WorldThing& thing = world.things[db::kBoard];
    thing.serial = db::kBoard;
    thing.graphic = datagen::demoboards::kBoard;
    thing.name = "the village notice board";
    thing.x = db::kX;
    thing.y = db::kY;
    thing.use = UseAnswer::Board;

    WorldBoard& b = world.board;
    b.serial = db::kBoard;
    b.name = "Village notices";
    // Serial counter and list are reset together before the first addPost, so each install gives
    // the five starting posts the same serials, from kFirstPost to kFirstPost + 4.
    b.nextSerial = db::kFirstPost;
    b.posts.clear();
    addPost(b, 0, "Maren", "Market day", "Day 3, morning",
            {"The market opens at the hall at noon.", "Bring lamps: the evenings are dark."});
    // Copied by value right after the thread's first message is added, while it is still the last
    // post; the next addPost changes what back() names.
    const uint32_t market = b.posts.back().serial;
    addPost(b, market, "Guard", "RE: Market day", "Day 3, noon", {"I will keep watch by the stalls."});
    addPost(b, 0, "Tomas", "Lost: a grey cat", "Day 2, evening", {"She answers to Ash.", "Ask at the cottage."});
    addPost(b, 0, "Guard", "Mind the water", "Day 1, dawn", {"The beach is steep past the trees.", "Swim at your peril."});
    const uint32_t water = b.posts.back().serial;
    addPost(b, water, "Maren", "RE: Mind the water", "Day 1, noon", {"Thank you, guard."});

    session.answer(0x71, boardMessage);
}

}  // namespace shard
