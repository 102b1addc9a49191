// The demo world's map items: a use opens the item's course window with the pins the world keeps
// for it, and the player's edits change them while the world grants editing.
#include "shard/course_messages.h"
#include "shard/world_session.h"

#include "datagen/demo_course_art.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace shard {

namespace {

namespace dm = datagen::demomap;
constexpr uint8_t kAppend = 1, kInsert = 2, kMove = 3, kRemove = 4, kClear = 5, kToggle = 6, kEditState = 7;

std::string place(int x, int y)
{
    char t[32];
    std::snprintf(t, sizeof t, "(%d, %d)", x, y);
    return t;
}

void plot(WorldSession& s, const Bytes& m)
{
    FieldReader r(m);
    const uint32_t serial = r.u32();
    const uint8_t command = r.u8(), index = r.u8();
    const int16_t x = static_cast<int16_t>(r.u16()), y = static_cast<int16_t>(r.u16());
    if (!r.ok()) {
        s.unanswered("world: a map plot too short to read; no answer");
        return;
    }
    auto found = s.world().courses.find(serial);
    if (found == s.world().courses.end()) {
        s.note("world: a map plot for a thing without a course");
        return;
    }
    WorldState::Course& course = found->second;
    if (command == kToggle) {
        course.editing = !course.editing;
        s.note(std::string("world: course editing ") + (course.editing ? "granted" : "ended"));
        s.send(mapPlot(serial, kEditState, course.editing ? 1 : 0, 0, 0));
        return;
    }
    if (!course.editing) {
        s.note("world: a course edit while editing is off; ignored");
        return;
    }
    auto& pins = course.pins;
    const size_t n = pins.size();
    switch (command) {
    case kAppend:
    case kInsert:
        if (n >= static_cast<size_t>(kDemoCoursePins)) {
            s.note("world: a course of 50 pins takes no more");
            return;
        }
        pins.insert(command == kAppend ? pins.end() : pins.begin() + std::min<size_t>(index, n), {x, y});
        s.note("world: course pin " + std::to_string(command == kAppend ? n + 1 : std::min<size_t>(index, n) + 1) +
               " added at " + place(x, y));
        break;
    case kMove:
        if (index >= n) break;
        pins[index] = {x, y};
        s.note("world: course pin " + std::to_string(index + 1) + " moved to " + place(x, y));
        break;
    case kRemove:
        if (index >= n) break;
        pins.erase(pins.begin() + index);
        s.note("world: course pin " + std::to_string(index + 1) + " removed");
        break;
    case kClear:
        pins.clear();
        s.note("world: course cleared");
        break;
    default: s.note("world: a map plot command " + std::to_string(command) + " not known"); break;
    }
}

}  // namespace

void openCourse(WorldSession& s, const WorldThing& map)
{
    WorldState::Course& course = s.world().courses[map.serial];
    course.editing = false;  // a new window starts read-only
    MapDetails d;
    d.serial = map.serial;
    // The painted map of the island, cut to the island's tiles.
    d.art = static_cast<uint16_t>(dm::kIslandMap);
    d.x1 = dm::kIslandX1;
    d.y1 = dm::kIslandY1;
    d.x2 = dm::kIslandX2;
    d.y2 = dm::kIslandY2;
    d.width = d.height = dm::kMapSide;
    s.send(mapDetails(d));
    // The item may still hold the pins of a window before: they are cleared first.
    s.send(mapPlot(map.serial, kClear, 0, 0, 0));
    for (const auto& [x, y] : course.pins) s.send(mapPlot(map.serial, kAppend, 0, x, y));
}

void installCourseAnswers(WorldSession& session) { session.answer(0x56, plot); }

}  // namespace shard
