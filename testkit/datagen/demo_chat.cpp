/*
 * Supplies the demo chat's language texts and draws its window art. The texts sit in one numbered
 * map, which demoChatTexts turns into a list where position equals number. For the art,
 * addDemoChatArt walks demoChatGumpIds, has demoChatGumpPicture draw each id, and appends the
 * encoded result to the caller's list. A new gump needs both an entry in the id list and a case in
 * the switch.
 */
#include "datagen/demo_chat.h"


#include <map>

namespace datagen {

namespace {

const std::map<int, std::string>& texts()
{
    // The number is the text's identity, so unused numbers keep a placeholder instead of being
    // removed. A number entered twice would silently lose one of its texts, as the map holds one
    // per key. The slash commands end in a space or in $, and that last character is part of the
    // text.
    static const std::map<int, std::string> t = {
        {0, "Join or create..."},
        {1, "Conferences"},
        {2, "Commands"},
        {3, "Private message"},
        {4, "Ignore a user"},
        {5, "Allow private messages"},
        {6, "Block private messages"},  // as wide as "Allow ...": the command pop-up is the user list's width
        {7, "List conferences"},
        {8, "(unused)"},
        {9, "Stop ignoring a user"},
        {10, "Kick a user"},
        {11, "Make an operator"},
        {12, "Remove an operator"},
        {13, "(unused)"},
        {14, "Who is here"},
        {15, "(unused)"},
        {16, "Choose your chat name"},
        {17, "Name:"},
        {18, "Join or create a conference"},
        {19, "Name:"},
        {20, "Password:"},
        {21, "Chat notice: %1"},
        {22, "The demo chat does not know that: %1"},
        {23, "%1 has left the conference."},
        {24, "%1 has joined the conference."},
        {25, "You are ignoring %1."},
        {26, "You no longer ignore %1."},
        {27, "Private messages are on."},
        {28, "Private messages are off."},
        {29, "%1 is now an operator."},
        {30, "%1 is no longer an operator."},
        {31, "%1 was kicked."},
        {32, "The conference %1 is closed."},
        {33, "You may not do that."},
        {34, "The conference %1 needs a password."},
        {35, "There is no user %1."},
        {36, "%1 is away: %2"},
        {37, "%1 changed the topic to %2."},
        {38, "The conference is full."},
        {39, "You have been muted."},
        {40, "You may speak again."},
        {41, "Notice from %1: %2"},
        {42, "%1 is ignoring you."},
        {43, "You are already in %1."},
        {44, "That name is taken."},
        {45, "%1 is now called %2."},
        {46, "Your name is %1."},
        {47, "The conference password is now set."},
        {48, "The conference password is removed."},
        {49, "%1 allows %2 to speak."},
        {50, "%1 mutes %2."},
        {51, "The server is going down."},
        {52, "Names are shown."},
        {53, "Names are hidden."},
        {54, "%1 invites you to %2."},
        {55, "You invited %1."},
        {56, "No one answered."},
        {57, "%1: %2"},
        {58, "To %1: %2"},
        {59, "%1 whispers: %2"},
        {60, "%1 is in %2."},
        {61, "Chat message: %1 %2"},
        {62, "(unused)"},
        {63, "(unused)"},
        {64, "(unused)"},
        {65, "/join "},
        {66, "/create "},
        {67, "/leave$"},
        {68, "/msg "},
        {69, "/me "},
        {70, "/whois "},
        {71, "/ignore "},
        {72, "/unignore "},
        {73, "/kick "},
        {74, "/ban "},
        {75, "/op "},
        {76, "/deop "},
        {77, "/voice "},
        {78, "/unvoice "},
        {79, "/topic "},
        {80, "/list$"},
        {81, "/password "},
        {82, "/away "},
        {83, "/privateoff$"},
        {84, "/privateon$"},
        {85, "/users$"},
        {86, "/shownames$"},
        {87, "/hidenames$"},
        {88, "/allow "},
        {89, "/nick "},
        {90, "/help$"},
        {91, "(unused)"},
        {92, "/name "},
        {93, "/rename "},
        {94, "Welcome to chat. Type to talk; / starts a command."},
        {95, "You are now in the conference %1."},
        {96, "Send a private message to whom?"},
        {97, "Ignore whom?"},
        {98, "Stop ignoring whom?"},
        {99, "Kick whom?"},
        {100, "Make whom an operator?"},
        {101, "Remove whose operator rights?"},
        {102, "(unused)"},
        {103, "(unused)"},
        {104, "(unused)"},
        {105, "(unused)"},
    };
    return t;
}

constexpr uint16_t kWood = rgb555(12, 8, 4), kWoodLight = rgb555(20, 14, 7), kRim = rgb555(6, 4, 2);
constexpr uint16_t kWhite = rgb555(31, 31, 31), kFace = rgb555(16, 10, 5), kFaceDown = rgb555(22, 15, 8);

Picture strip(bool horizontal)
{
    Picture p(horizontal ? 16 : 4, horizontal ? 4 : 16, kWood);
    // 16 is the strip's long side in both directions; the highlight runs one pixel in from the top
    // or left edge.
    for (int i = 0; i < 16; ++i) {
        if (horizontal) p.set(i, 1, kWoodLight);
        else p.set(1, i, kWoodLight);
    }
    return p;
}

// The ground for the close, minimise and OK buttons. Pressing changes only the fill colour, so the
// symbols painted on it afterwards keep their place.
Picture face(bool down)
{
    Picture p(15, 15, down ? kFaceDown : kFace);
    for (int i = 0; i < 15; ++i) p.set(i, 0, kRim), p.set(i, 14, kRim), p.set(0, i, kRim), p.set(14, i, kRim);
    return p;
}

}  // namespace

std::vector<std::u16string> demoChatTexts()
{
    std::vector<std::u16string> out;
    // The map iterates in ascending number order, which the padding below relies on: the list is
    // never longer than the next number.
    for (const auto& [number, text] : texts()) {
        // Fills a gap with empty texts so later ones keep their position. If 5 were missing, the
        // size would be 5 when 6 arrives, and the resize to 6 adds the empty entry. Numbers must
        // not be negative.
        if (static_cast<int>(out.size()) != number) out.resize(static_cast<size_t>(number));
        // Widens char by char without decoding, so the texts above must stay plain ASCII.
        out.emplace_back(text.begin(), text.end());
    }
    return out;
}

// Each id here has its own case in demoChatGumpPicture; one without would be encoded as the single
// wood pixel of the default.
std::vector<int32_t> demoChatGumpIds() { return {2642, 2643, 2700, 2701, 2703, 2708, 2709, 2710, 2711, 2714, 2715}; }

Picture demoChatGumpPicture(int32_t id)
{
    switch (id) {
    case 2700: return strip(true);
    case 2701: return strip(false);
    case 2703: {  // the resize handle: three diagonal ridges in the corner
        Picture p(10, 10, kFace);
        // k takes 2, 5 and 8, giving ridges of 3, 6 and 9 pixels. The shortest runs from (7, 9) up
        // to (9, 7), nearest the bottom right corner.
        for (int k = 2; k < 10; k += 3)
            for (int d = 0; d <= k; ++d) p.set(9 - k + d, 9 - d, kWhite);
        return p;
    }
    case 2708:
    case 2709: {  // close: a cross
        Picture p = face(id == 2709);
        // 14 - d mirrors x on the 15-pixel face, so the two strokes cross at its centre, (7, 7).
        for (int d = 3; d < 12; ++d) p.set(d, d, kWhite), p.set(14 - d, d, kWhite);
        return p;
    }
    case 2710:
    case 2711: {  // minimise: a bar at the foot
        Picture p = face(id == 2711);
        p.fillRect(3, 10, 9, 2, kWhite);
        return p;
    }
    case 2714:
    case 2715: {  // OK: a tick
        Picture p = face(id == 2715);
        // The short stroke falls from (3, 7) to (5, 9), two pixels thick.
        for (int d = 0; d < 3; ++d) p.set(3 + d, 7 + d, kWhite), p.set(3 + d, 8 + d, kWhite);
        // The long stroke picks up at (6, 9), beside the short one's end, and climbs to (11, 4).
        for (int d = 0; d < 6; ++d) p.set(6 + d, 9 - d, kWhite), p.set(6 + d, 10 - d, kWhite);
        return p;
    }
    case 2642: {  // the minimised chat: a speech bubble on wood
        Picture p(48, 32, kWood);
        for (int i = 0; i < 48; ++i) p.set(i, 0, kRim), p.set(i, 31, kRim);
        for (int i = 0; i < 32; ++i) p.set(0, i, kRim), p.set(47, i, kRim);
        p.fillEllipse(24, 14, 15, 9, kWhite);
        // The bubble's tail: six short rows, each one pixel further left. It starts at row 21,
        // inside the ellipse, so the two join without a gap.
        for (int d = 0; d < 6; ++d) p.fillRect(14 - d, 21 + d, 3, 1, kWhite);
        // Three dots centred on x 16, 24 and 32, painted last because the white bubble would cover
        // them.
        for (int x = 16; x <= 32; x += 8) p.fillRect(x - 1, 13, 3, 3, kWood);
        return p;
    }
    case 2643: {  // the alert: a red dot
        Picture p(10, 10, 0);
        p.fillEllipse(5, 5, 4, 4, rgb555(31, 4, 4));
        return p;
    }
    default: return Picture(1, 1, kWood);
    }
}

void addDemoChatArt(std::vector<Item>& gumps)
{
    // Appends without looking for ids already in the list, so a second call would add the same
    // gumps again.
    for (int32_t id : demoChatGumpIds()) {
        GumpArtItemBytes g = encodeGumpArt(demoChatGumpPicture(id));
        gumps.push_back(Item{id, g.bytes, g.extra});
    }
}

}  // namespace datagen
