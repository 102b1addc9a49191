// zq-inspect desktop FILE: a desktop file as the client reads it: the player serial, every record
// with its fields, the kind bytes skipped and whether the last record was cut short.
// zq-inspect macros FILE [--keynames FILE]: a macro file as the client reads it with those key
// names (the file's own folder's "keynames.txt" by default): each macro's key, modifiers and actions.
#include "gump/desktop/desktop_file.h"
#include "gump/desktop/macros.h"
#include "platform/file_io.h"
#include "verbs.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Passed to readWholeFile as the limit for desktop, macro and key name files alike: 16 shifted
// left by 20 is 16,777,216 bytes.
constexpr uint64_t kMaxFileBytes = 16ull << 20;

// Returns 2 only for a wrong argument count. A file that can't be read or is too short is a
// finding like the others: it is printed to stdout and the result is 0.
int runDesktop(const InspectArgs& args)
{
    if (args.size() != 1) return badArguments("desktop", "one file expected");
    std::vector<uint8_t> bytes;
    if (!platform::readWholeFile(args[0], bytes, kMaxFileBytes)) {
        std::printf("cannot read %s\n", args[0].c_str());
        return 0;
    }
    DesktopFile f;
    if (!ReadDesktopFile(bytes.data(), bytes.size(), f, args[0].c_str())) {
        std::printf("not a desktop file: %zu bytes, too short for the player serial\n", bytes.size());
        return 0;
    }
    std::printf("player serial 0x%08X, %zu records\n", f.playerSerial, f.records.size());
    for (const DesktopRecord& r : f.records) {
        std::printf("%-18s x %d y %d", desktopKindName(r.kind), r.x, r.y);
        // The layout listed for the record's kind decides which fields are printed and in what
        // order, so a member that this kind does not list is left out instead of being shown with
        // a meaningless value.
        const DesktopLayout& l = desktopLayout(r.kind);
        for (int i = 0; i < l.count; ++i) {
            switch (l.fields[i]) {
            // The 8 and 32 forms of a field end up in the same record member, so each pair shares
            // one output.
            case DesktopField::Minimized8:
            case DesktopField::Minimized32: std::printf(" minimised %d", r.minimized); break;
            case DesktopField::Width16:
            case DesktopField::Width32: std::printf(" width %d", r.width); break;
            case DesktopField::Height16:
            case DesktopField::Height32: std::printf(" height %d", r.height); break;
            case DesktopField::Serial: std::printf(" serial 0x%08X", r.serial); break;
            case DesktopField::Page: std::printf(" page %d", r.page); break;
            case DesktopField::Spell: std::printf(" spell %d", r.spell); break;
            case DesktopField::Layout0: std::printf(" layout %d", r.layout[0]); break;
            // Printed without a label because it continues the value of Layout0: 3 and 1 give "
            // layout 3 1". WindowTop continues WindowLeft in the same way, giving " window 10,20".
            // Both rely on the layout listing the first half just before the second.
            case DesktopField::Layout1: std::printf(" %d", r.layout[1]); break;
            case DesktopField::Open: std::printf(" open %d", r.open); break;
            case DesktopField::Flag: std::printf(" flag %d", r.flag); break;
            case DesktopField::WindowLeft: std::printf(" window %d", r.windowLeft); break;
            case DesktopField::WindowTop: std::printf(",%d", r.windowTop); break;
            default: break;
            }
        }
        std::printf("\n");
    }
    if (f.skippedBytes) std::printf("%d unknown kind bytes skipped\n", f.skippedBytes);
    if (f.truncated) std::printf("the last record is cut short: the read stopped there\n");
    return 0;
}

int runMacros(const InspectArgs& given)
{
    // takeOption erases what it finds, so it works on a copy. It has to run before the size test,
    // which then counts only the macro file itself.
    InspectArgs args = given;
    std::string keyFile = takeOption(args, "--keynames");
    if (args.size() != 1) return badArguments("macros", "one file expected");
    // A bare file name has an empty parent path, so "a/m.txt" leads to "a/keynames.txt" and
    // "m.txt" to "keynames.txt" in the current directory.
    if (keyFile.empty()) keyFile = (std::filesystem::path(args[0]).parent_path() / "keynames.txt").string();
    std::vector<uint8_t> bytes, keys;
    if (!platform::readWholeFile(args[0], bytes, kMaxFileBytes)) {
        std::printf("cannot read %s\n", args[0].c_str());
        return 0;
    }
    KeyNameTable names;
    // A missing key name file does not end the verb: the table stays as constructed and the parse
    // still runs with it.
    if (platform::readWholeFile(keyFile, keys, kMaxFileBytes)) names = ParseKeyNames(std::string(keys.begin(), keys.end()));
    else std::printf("no key names (%s): no macro can be read\n", keyFile.c_str());
    std::vector<KeyMacro> list = ParseMacros(std::string(bytes.begin(), bytes.end()), names, args[0].c_str());
    std::printf("%zu macros\n", list.size());
    for (const KeyMacro& m : list) {
        // The scan code sits above the low 16 bits, hence the shift for both the name lookup and
        // the number: 0x001E0000 gives 30.
        std::printf("%s%s%s%s (scan code %d, key 0x%02X), %d actions\n", m.ctrl ? "Ctrl+" : "", m.alt ? "Alt+" : "",
                    m.shift ? "Shift+" : "", MacroKeyName(names, m.scanCode >> 16).c_str(), m.scanCode >> 16,
                    m.virtualKey, m.actionCount);
        for (int i = 0; i < m.actionCount; ++i) {
            const MacroAction& a = m.actions[i];
            // Null marks an action kind without a name. It is tested again below, so that such an
            // action shows its text and not its argument.
            const char* name = MacroActionName(a.kind);
            std::printf("  %s", name ? name : "(an unknown action: its step does nothing)");
            // An unknown action shows its line, which the client keeps and writes back as read.
            if (MacroActionHasText(a.kind) || !name) std::printf(" \"%s\"", a.text.c_str());
            else std::printf(" %d", a.argument);
            std::printf("\n");
        }
    }
    return 0;
}

// Constructing these two objects registers the verbs during static initialisation, before main
// looks one up.
ZqInspectVerb desktop("desktop", "FILE   a desktop file as the client reads it", runDesktop);
ZqInspectVerb macros("macros", "FILE [--keynames FILE]   a macro file as the client reads it", runMacros);

}  // namespace
