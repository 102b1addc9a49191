// The demo world's help: the help request (0x9B, the paperdoll's Help button and the help menu
// command) is answered with a text window (0xA6, a text that keeps no number, so it opens each time)
// that says what the demo island offers and where.
#include "shard/world_messages.h"
#include "shard/world_session.h"

#include <string>

namespace shard {

namespace {

// One paragraph a line; the client breaks them to its window's width.
const char* const kHelpParagraphs[] = {
    "Help for the demo island.",
    "Walk with the arrow keys, or hold the right mouse button; a double right-click walks to the spot.",
    "Say hail, name or help to the guard just north of the village centre; ask him for directions or a quest.",
    "Say buy or sell to Hilde, the merchant in the hall to the north-east.",
    "Double-click the chest a few steps east of the centre to open it: stand within two tiles of it.",
    "The notice board stands just south of the centre; the chronicle lies on the hall's table.",
    "F3 opens your paperdoll, F4 your status, F7 your skills, F8 the chat.",
    "Tell the dog to sit or come.",
};

std::string helpText()
{
    std::string text;
    for (const char* p : kHelpParagraphs) {
        if (!text.empty()) text.push_back('\r');
        text += p;
    }
    return text;
}

}  // namespace

void installHelpAnswers(WorldSession& session)
{
    session.answer(0x9B, [](WorldSession& s, const Bytes& m) {
        FieldReader r(m);
        const uint8_t type = r.u8();
        if (!r.ok()) return s.unanswered("help: a 0x9B too short to read; no answer");
        s.note("help: the help request (type " + std::to_string(type) + ") answered with the demo's help");
        s.send(tipText(kPlainTextKind, 0, helpText()));
    });
}

}  // namespace shard
