// The demo world's speech: what the player says (0x03 8-bit, 0xAD UTF-16) comes back as the player's
// speech, which the client shows over the character and keeps in its journal, and every villager
// who hears it answers in the same form: with its reply to a word it knows, or, when no villager
// who hears it knows a word of it, with its puzzled `otherwise`.
#include "shard/speech_messages.h"
#include "shard/world_messages.h"
#include "shard/world_session.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace shard {

namespace {

constexpr uint8_t kRegular = 0, kEmote = 2, kWhisper = 8, kYell = 9;
constexpr uint16_t kReplyFont = 3;
// The longest text said back: a client's speech holds fewer (its messages are at most 496 bytes).
constexpr size_t kMaxText = 480;

struct Said {
    bool unicode = false;
    uint8_t type = 0;
    uint16_t hue = 0, font = 0;
    std::string language;
    std::string text8;     // 0x03: the bytes as sent
    std::u16string text;   // 0xAD: the code units; 0x03: the bytes widened
};

// The tiles within which a listener who hears `hearing` tiles hears speech of the type.
int heardWithin(int hearing, uint8_t type)
{
    if (type == kWhisper) return std::min(hearing, 2);
    if (type == kYell) return hearing * 2;
    return hearing;
}

std::string narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t u : text) out.push_back(u < 0x80 ? static_cast<char>(u) : '?');
    return out;
}

std::string lower(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string withName(std::string reply, const std::string& name)
{
    for (size_t at; (at = reply.find("%s")) != std::string::npos;) reply.replace(at, 2, name);
    return reply;
}

// Speech in the form the player spoke in: 8-bit text for 0x03, UTF-16 for 0xAD.
Bytes saying(const Said& said, uint32_t serial, uint16_t graphic, uint8_t type, uint16_t hue, uint16_t font,
             const std::string& name, const std::string& text8, const std::u16string& text)
{
    if (!said.unicode) return speech(serial, graphic, type, hue, font, name, text8);
    return unicodeSpeech(serial, graphic, type, hue, font, said.language, name, text);
}

// A mobile called walks its steps east, one move message a tile.
void comeAlong(WorldSession& s, WorldThing& v)
{
    for (int i = 0; i < v.comeSteps; ++i) {
        ++v.x;
        v.facing = 2;  // east
        s.send(mobileMoved(mobileStateOf(v)));
    }
    s.note("speech: " + v.name + " walks to " + std::to_string(v.x) + "," + std::to_string(v.y));
}

// The villager answers a word of the speech (lower case): one of its replies' keywords, its acts'
// words, its come word or its menus' words.
bool understands(const WorldThing& v, const std::string& words)
{
    for (const std::string& word : wordsAnswered(v))
        if (words.find(word) != std::string::npos) return true;
    return false;
}

void answerSpeech(WorldSession& s, Said said)
{
    if (said.text8.size() > kMaxText) said.text8.resize(kMaxText);
    if (said.text.size() > kMaxText / 2) said.text.resize(kMaxText / 2);
    WorldState& world = s.world();
    const WorldPlayer& p = world.player;
    // Only the types the client says; anything else counts as plain speech.
    uint8_t type = said.type;
    if (type != kEmote && type != kWhisper && type != kYell) type = kRegular;
    const std::string heard = narrow(said.text);
    s.note("speech: " + p.name + " says '" + heard + "' (type " + std::to_string(type) + ")");
    s.send(saying(said, p.serial, p.body, type, said.hue, said.font, p.name, said.text8, said.text));
    if (type == kEmote) return;

    const std::string words = lower(heard);
    if (words == "target") return askForTarget(s);
    // The villagers who hear it. A villager that knows no word of it answers with its `otherwise`
    // only when none of them knows one: a word the dog answers is not also puzzling the guard.
    std::vector<WorldThing*> listeners;
    bool understood = false;
    for (auto& [serial, v] : world.things) {
        if (!v.hearing || v.container) continue;
        const int distance = std::max(std::abs(v.x - p.x), std::abs(v.y - p.y));
        if (distance > heardWithin(v.hearing, type)) continue;
        listeners.push_back(&v);
        understood = understood || understands(v, words);
    }
    for (WorldThing* listener : listeners) {
        WorldThing& v = *listener;
        std::string reply = understood ? std::string() : v.otherwise;
        for (const auto& [keyword, answer] : v.replies)
            if (words.find(keyword) != std::string::npos) {
                reply = answer;
                break;
            }
        if (v.offersMenu && words.find(kMenuWords[0]) != std::string::npos) {
            askForMenu(s, v);
            continue;
        }
        if (v.offersMenu && words.find(kMenuWords[1]) != std::string::npos) {
            askForDirections(s, v);
            continue;
        }
        if (v.offersMenu && words.find(kMenuWords[2]) != std::string::npos) {
            giveQuest(s, v);
            continue;
        }
        if (reply.empty()) continue;
        reply = withName(reply, p.name);
        s.note("speech: " + v.name + " answers '" + reply + "'");
        std::u16string text(reply.begin(), reply.end());  // the replies are ASCII
        s.send(saying(said, v.serial, v.graphic, v.replyType, v.replyHue, kReplyFont, v.name, reply, text));
        actOnSpeech(s, v, words);
        if (!v.comeWord.empty() && words.find(v.comeWord) != std::string::npos) comeAlong(s, v);
        if (v.use == UseAnswer::Shop) answerShopSpeech(s, v, words);
    }
}

}  // namespace

std::vector<std::string> wordsAnswered(const WorldThing& v)
{
    std::vector<std::string> words;
    auto add = [&](const std::string& w) {
        if (!w.empty() && std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
    };
    for (const auto& [keyword, answer] : v.replies) add(keyword);
    for (const auto& [word, act] : v.acts) add(word);
    if (!v.comeWord.empty()) add(v.comeWord);
    if (v.offersMenu)
        for (const char* w : kMenuWords) add(w);
    return words;
}

void installSpeechAnswers(WorldSession& session)
{
    session.answer(0x03, [](WorldSession& s, const Bytes& m) {
        FieldReader r(m, 3);
        Said said;
        said.type = r.u8();
        said.hue = r.u16();
        said.font = r.u16();
        said.text8 = r.text();
        for (char c : said.text8) said.text.push_back(static_cast<unsigned char>(c));
        if (!r.ok()) return s.unanswered("speech: a 0x03 too short to read; no answer");
        if (!said.text.empty()) answerSpeech(s, said);
    });
    session.answer(0xAD, [](WorldSession& s, const Bytes& m) {
        FieldReader r(m, 3);
        Said said;
        said.unicode = true;
        said.type = r.u8();
        said.hue = r.u16();
        said.font = r.u16();
        said.language = r.fixedText(4);
        if (!r.ok()) return s.unanswered("speech: a 0xAD too short to read; no answer");
        // Speech with encoded keywords carries its text in another form, which this client never sends.
        if (said.type & 0xC0) return s.unanswered("speech: a 0xAD with keywords; no answer");
        said.text = r.unicodeText();
        if (!said.text.empty()) answerSpeech(s, said);
    });
}

}  // namespace shard
