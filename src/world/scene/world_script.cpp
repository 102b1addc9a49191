/*
 * Turns lines of text into WorldMessage records and carries them out on the object manager, the
 * draw manager, the effect manager and the light level. ParseWorldScript cuts the text into lines
 * and words, and parseLine fills one record per line from a table of field ranges.
 * RunWorldScriptText then hands the records to ApplyWorldMessage in script order, after the whole
 * text is parsed. Order matters inside a script: an equip or animate line finds its mobile only if
 * the world already holds it or an earlier line made it.
 */
#include "world/scene/world_script.h"

#include "base/report.h"
#include "platform/file_io.h"
#include "world/effects/effects.h"
#include "world/model/drawmanager.h"
#include "world/model/light.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Measured before the '#' comment is cut off and without the newline, so 256 characters pass and
// 257 are skipped even if most are comment.
constexpr size_t kMaxLine = 256;
constexpr size_t kMaxScriptBytes = 4 * 1024 * 1024;
// One line stays one message; this bounds how often ApplyWorldMessage loops for it.
constexpr int kMaxUpdates = 1000;

// Reads the whole word as one integer in lo..hi, both ends included. `out` is written only on
// success. Base 0 follows the C prefixes: "0x10" is 16, "010" is 8.
bool number(const std::string& text, long long lo, long long hi, long long& out)
{
    // 20 characters are enough for the longest 64-bit decimal, -9223372036854775808.
    if (text.empty() || text.size() > 20) return false;
    // strtoll reports overflow through errno and does not clear it, so a stale error would reject
    // a good number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 0);
    // A word with no digits leaves `end` at its first character and "12abc" leaves it at 'a', so
    // the terminator test rejects both.
    if (errno != 0 || !end || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

// A run of separators counts as one, and '\r' is among them so that CRLF files read the same. A
// blank line gives an empty vector.
std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        // Trailing blanks leave `start` at the end of the line; without this test they would add
        // an empty last word.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The positional fields of each message kind: their count and, per field, its range.
struct Field {
    long long lo, hi;
};
constexpr long long kSerialMax = 0xFFFFFFFFll;
// These ranges are what makes the narrowing casts in parseLine lossless: nothing outside them
// reaches `v`.
constexpr Field kSerial{0, kSerialMax}, kGraphic{0, 0xFFFF}, kCoord{-32768, 32767}, kZ{-128, 127}, kLayer{0, 255};

// Needs at least one word. The verb picks the kind and its field table, the numbers are read in
// table order and copied by kind, and the remaining words are taken as key=value. On false `m` may
// be half filled, so the caller must drop it.
bool parseLine(const std::vector<std::string>& w, WorldMessage& m)
{
    const std::string& verb = w[0];
    std::vector<Field> fields;
    if (verb == "item") {
        m.kind = WorldMessage::Kind::Item;
        fields = {kSerial, kGraphic, kCoord, kCoord, kZ};
    } else if (verb == "mobile") {
        m.kind = WorldMessage::Kind::Mobile;
        fields = {kSerial, kGraphic, kCoord, kCoord, kZ};
    } else if (verb == "contain") {
        m.kind = WorldMessage::Kind::Contain;
        fields = {kSerial, kGraphic, kSerial, kCoord, kCoord};
    } else if (verb == "equip") {
        m.kind = WorldMessage::Kind::Equip;
        fields = {kSerial, kGraphic, kSerial, kLayer};
    } else if (verb == "delete") {
        m.kind = WorldMessage::Kind::Delete;
        fields = {kSerial};
    } else if (verb == "light") {
        m.kind = WorldMessage::Kind::Light;
        fields = {{-128, 127}};
    } else if (verb == "update" || verb == "frames" || verb == "effects") {
        m.kind = verb == "update"   ? WorldMessage::Kind::Update
                 : verb == "frames" ? WorldMessage::Kind::Frames
                                    : WorldMessage::Kind::Effects;
        // "update" alone means once. With a further word the count is required and replaces this
        // 1, so "update 0" does nothing and "update hue=5" is rejected.
        m.value = 1;
        if (w.size() == 1) return true;
        fields = {{0, kMaxUpdates}};
    } else if (verb == "animate") {
        m.kind = WorldMessage::Kind::Animate;
        fields = {kSerial, {0, 0xFF}, {0, 0xFFFF}};
    } else if (verb == "effect") {
        m.kind = WorldMessage::Kind::Effect;
        fields = {{0, 3}, kGraphic, kCoord, kCoord, kZ, kCoord, kCoord, kZ};
    } else {
        return false;
    }
    // The extra 1 is the verb: "delete" alone has one word where two are needed. Surplus words are
    // not an error here; they are read as named fields below.
    if (w.size() < fields.size() + 1) return false;
    // Eight slots fit the longest table, that of effect; a kind with more fields needs a larger
    // array.
    long long v[8] = {};
    for (size_t i = 0; i < fields.size(); ++i)
        if (!number(w[i + 1], fields[i].lo, fields[i].hi, v[i])) return false;
    switch (m.kind) {
    case WorldMessage::Kind::Item:
    case WorldMessage::Kind::Mobile:
        m.serial = static_cast<uint32_t>(v[0]);
        m.graphic = static_cast<int>(v[1]);
        m.x = static_cast<int>(v[2]);
        m.y = static_cast<int>(v[3]);
        m.z = static_cast<int>(v[4]);
        break;
    // The container stands third, before the coordinates, so x and y come from v[3] and v[4] here
    // rather than v[2] and v[3].
    case WorldMessage::Kind::Contain:
        m.serial = static_cast<uint32_t>(v[0]);
        m.graphic = static_cast<int>(v[1]);
        m.container = static_cast<uint32_t>(v[2]);
        m.x = static_cast<int>(v[3]);
        m.y = static_cast<int>(v[4]);
        break;
    case WorldMessage::Kind::Equip:
        m.serial = static_cast<uint32_t>(v[0]);
        m.graphic = static_cast<int>(v[1]);
        m.container = static_cast<uint32_t>(v[2]);
        m.layer = static_cast<int>(v[3]);
        break;
    case WorldMessage::Kind::Delete: m.serial = static_cast<uint32_t>(v[0]); break;
    case WorldMessage::Kind::Light:
    case WorldMessage::Kind::Update:
    case WorldMessage::Kind::Frames:
    case WorldMessage::Kind::Effects: m.value = static_cast<int>(v[0]); break;
    case WorldMessage::Kind::Effect:
        m.value = static_cast<int>(v[0]);
        m.graphic = static_cast<int>(v[1]);
        m.x = static_cast<int>(v[2]);
        m.y = static_cast<int>(v[3]);
        m.z = static_cast<int>(v[4]);
        m.targetX = static_cast<int>(v[5]);
        m.targetY = static_cast<int>(v[6]);
        m.targetZ = static_cast<int>(v[7]);
        break;
    case WorldMessage::Kind::Animate:
        m.serial = static_cast<uint32_t>(v[0]);
        m.value = static_cast<int>(v[1]);
        m.frames = static_cast<int>(v[2]);
        break;
    }
    // The named fields.
    for (size_t i = fields.size() + 1; i < w.size(); ++i) {
        // Splits at the first '='; "hue=" leaves an empty value, which number() rejects.
        size_t eq = w[i].find('=');
        if (eq == std::string::npos) return false;
        std::string key = w[i].substr(0, eq), value = w[i].substr(eq + 1);
        long long n = 0;
        // Each link tests name and range together, so "hue=70000" matches none and the line is
        // rejected. The keys up to reverse are accepted for any kind, used or not: "delete 5
        // hue=3" parses and the hue has no effect. A repeated key keeps its last value.
        if (key == "hue" && number(value, 0, 0xFFFF, n)) m.hue = static_cast<uint16_t>(n);
        else if (key == "amount" && number(value, 0, 0xFFFF, n)) m.amount = static_cast<int>(n);
        else if (key == "dir" && number(value, 0, 0xFF, n)) m.direction = static_cast<int>(n);
        else if (key == "inc" && number(value, -128, 127, n)) m.increment = static_cast<int>(n);
        else if (key == "flags" && number(value, 0, 0xFF, n)) m.flags = static_cast<uint8_t>(n);
        else if (key == "delay" && number(value, 0, 0xFF, n)) m.delay = static_cast<int>(n);
        else if (key == "repeat" && number(value, 0, 0xFFFF, n)) m.repeat = static_cast<int>(n);
        else if (key == "backward" && number(value, 0, 1, n)) m.backward = n != 0;
        else if (key == "reverse" && number(value, 0, 1, n)) m.reverse = n != 0;
        else if (m.kind != WorldMessage::Kind::Effect) return false;  // the rest name effect values
        else if (key == "source" && number(value, 0, kSerialMax, n)) m.serial = static_cast<uint32_t>(n);
        else if (key == "target" && number(value, 0, kSerialMax, n)) m.container = static_cast<uint32_t>(n);
        else if (key == "speed" && number(value, 0, 0xFF, n)) m.speed = static_cast<int>(n);
        else if (key == "duration" && number(value, 0, 0xFF, n)) m.duration = static_cast<int>(n);
        else if (key == "mode" && number(value, 0, kSerialMax, n)) m.renderMode = static_cast<uint32_t>(n);
        else if (key == "pingpong" && number(value, 0, 1, n)) m.pingPong = n != 0;
        else if (key == "fixed" && number(value, 0, 1, n)) m.fixedDirection = n != 0;
        else if (key == "explode" && number(value, 0, 1, n)) m.explode = n != 0;
        else return false;
    }
    return true;
}

}  // namespace

// The end comes from `size`, so the text needs no terminator. Blank and skipped lines are counted
// too, which keeps the reported numbers equal to those in the file.
std::vector<WorldMessage> ParseWorldScript(const char* text, size_t size)
{
    std::vector<WorldMessage> out;
    if (!text) return out;
    size_t at = 0;
    int lineNumber = 0;
    while (at < size) {
        size_t end = at;
        while (end < size && text[end] != '\n') ++end;
        ++lineNumber;
        std::string line(text + at, end - at);
        // Steps over the newline. Without a final newline `at` becomes size + 1, which also ends
        // the loop.
        at = end + 1;
        if (line.size() > kMaxLine) {
            ZQReport::playerFileError("WorldScript: line %d is longer than %zu characters; skipped.\n", lineNumber,
                                      kMaxLine);
            continue;
        }
        // Cut before splitting: "light 5 # dusk" leaves two words, and a line that is all comment
        // leaves none and is passed over without a report.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        // A new record per line, so fields not named get the defaults of the struct (amount 1,
        // repeat 1) and nothing carries over from the line before.
        WorldMessage m;
        if (!parseLine(w, m)) {
            ZQReport::playerFileError("WorldScript: line %d cannot be read; skipped.\n", lineNumber);
            continue;
        }
        out.push_back(m);
    }
    return out;
}

void ApplyWorldMessage(const WorldMessage& m)
{
    switch (m.kind) {
    // The kind is not passed on: HandleMove has only the serial, the graphic and the other
    // arguments to go by.
    case WorldMessage::Kind::Item:
    case WorldMessage::Kind::Mobile:
        CObjectManager::HandleMove(m.serial, m.graphic, m.increment, m.amount, m.x, m.y, m.z, m.direction, m.hue,
                                   m.flags);
        break;
    case WorldMessage::Kind::Contain:
        CObjectManager::CreateInContainer(m.serial, m.graphic, m.increment, m.amount, m.x, m.y, m.container, m.hue);
        break;
    case WorldMessage::Kind::Equip: {
        CDynamicObj* holder = CObjectManager::FindObject(m.container);
        // The IsMobile test is what permits the static_cast below.
        if (!holder || !holder->IsMobile()) {
            ZQReport::playerFileError("WorldScript: equip 0x%08X on 0x%08X, which is no mobile; ignored.\n", m.serial,
                                      m.container);
            break;
        }
        CMobile* mobile = static_cast<CMobile*>(holder);
        // The mobile is off the draw list while its equipment changes and goes back only if it was
        // there, so equipping does not bring an unlisted mobile into the list.
        const bool listed = mobile->inList != 0;
        if (listed) mobile->RemoveFromDrawList();
        CObjectManager::EquipItem(m.serial, m.graphic, m.increment, *mobile, m.layer, m.hue, true);
        if (listed) mobile->AddToDrawList();
        break;
    }
    case WorldMessage::Kind::Delete:
        // The player is exempt and an unknown serial is passed over silently. The texts are saved
        // first because Release gives the object up.
        if (CDynamicObj* o = CObjectManager::FindObject(m.serial); o && o != CObjectManager::player) {
            CObjectManager::SaveTexts(*o);
            o->Release();
        }
        break;
    case WorldMessage::Kind::Light: thelightthingie::SetGlobalLightLevel(m.value); break;
    case WorldMessage::Kind::Update:
        for (int i = 0; i < m.value; ++i) CObjectManager::UpdateMovement();
        break;
    case WorldMessage::Kind::Animate: {
        CDynamicObj* o = CObjectManager::FindObject(m.serial);
        if (!o || !o->IsMobile()) {
            ZQReport::playerFileError("WorldScript: animate 0x%08X, which is no mobile; ignored.\n", m.serial);
            break;
        }
        static_cast<CMobile*>(o)->Animate(m.value, m.frames, m.delay, m.repeat, m.backward, m.reverse);
        break;
    }
    case WorldMessage::Kind::Frames:
        for (int i = 0; i < m.value; ++i) DrawManager::UpdateAnimations();
        break;
    case WorldMessage::Kind::Effect: {
        // Serial 0 means no object. A serial that is not found is not reported as it is for equip;
        // the effect is still requested.
        CObj* source = m.serial ? CObjectManager::FindObject(m.serial) : nullptr;
        CObj* target = m.container ? CObjectManager::FindObject(m.container) : nullptr;
        EffectManager::CreateHuedEffect(m.value, source, target, m.graphic, m.x, m.y, m.z, m.targetX, m.targetY,
                                        m.targetZ, m.speed, m.duration, m.backward, m.pingPong, m.fixedDirection,
                                        m.explode, m.hue, m.renderMode);
        break;
    }
    case WorldMessage::Kind::Effects:
        for (int i = 0; i < m.value; ++i) EffectManager::UpdateAll();
        break;
    }
}

// The count is of lines parsed, so an equip that was ignored for want of a mobile is still
// included.
int RunWorldScriptText(const std::string& text)
{
    std::vector<WorldMessage> messages = ParseWorldScript(text.data(), text.size());
    for (const WorldMessage& m : messages) ApplyWorldMessage(m);
    return static_cast<int>(messages.size());
}

// True means that the file was read; bad lines in it are reported but do not change the result.
bool RunWorldScript(const std::string& path)
{
    std::string text;
    if (!platform::readWholeFile(path, text, kMaxScriptBytes)) {
        ZQReport::playerFileError("WorldScript: cannot read '%s'.\n", path.c_str());
        return false;
    }
    RunWorldScriptText(text);
    return true;
}
