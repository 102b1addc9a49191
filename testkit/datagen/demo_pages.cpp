#include "datagen/demo_pages.h"

#include "datagen/file_out.h"

#include <filesystem>

namespace datagen {

namespace {

// A web page of the game's site: colours and margins of the BODY tag, headings, centred and
// right-aligned blocks, a quotation, an anchor and links of the three kinds.
const char* const kWelcome =
    "<HTML><HEAD><TITLE>Welcome to Orvane</TITLE></HEAD>\n"
    "<BODY BGCOLOR=#1E1C17 TEXT=#080502 LINK=#00000F VLINK=#0F000F LEFTMARGIN=8 RIGHTMARGIN=8 TOPMARGIN=4>"
    "<A NAME=\"top\"></A><CENTER><H1>Welcome to Orvane</H1></CENTER>"
    "<P>The harbour bells of <B>Corvessa</B> ring out over the bay. Merchants from the "
    "<I>southern isles</I> sell cloth and spices by the quay, and the guards keep an eye on "
    "<U>everyone</U> who comes ashore.</P>"
    "<BR><H2>News of the realm</H2>"
    "<BQ>The lighthouse on Gull Rock is lit again. Sailors, mind the reef at low tide!</BQ>"
    "<P ALIGN=RIGHT><SMALL>posted by the harbour master</SMALL></P>"
    "<H3>Where to go</H3><BR>"
    "Read the <A HREF=\"http://www.orvane.example/guide.htm\">new players' guide</A>, "
    "ask a <A INT HREF=\"/help/counsellor\">counsellor</A> for help, or "
    "<A HREF=\"#top\">go back to the top</A>.<BR>"
    "<BASEFONT SIZE=2 COLOR=GRAY>Orvane Online, client 1.26.4a</BASEFONT>"
    "</BODY></HTML>\n";

// A mail as the messenger shows it: a greeting, a quoted earlier mail, letters beyond ASCII.
const char* const kMail =
    "<BODY TEXT=BLACK BGCOLOR=#1F1F1A LEFTMARGIN=6 TOPMARGIN=6>"
    "Grüße, Élodie!<BR><BR>"
    "Thank you for the map of the caves. We found the old <EM>cistern</EM> and the "
    "<STRONG>bronze key</STRONG> you wrote about.<BR>"
    "<BQ>> Take the left passage after the waterfall, then count three torches.\n</BQ>"
    "See you at the <A HREF=\"http://www.orvane.example/tavern.htm\">Drowned Anchor</A> on Friday.<BR>"
    "— Kestrel"
    "</BODY>\n";

}  // namespace

const std::vector<std::pair<std::string, std::string>>& demoPages()
{
    static const std::vector<std::pair<std::string, std::string>> pages = {
        {"welcome.htm", kWelcome},
        {"mail.htm", kMail},
    };
    return pages;
}

bool writeDemoPages(const std::string& dir, std::string* error)
{
    std::filesystem::path folder = std::filesystem::path(dir) / "html";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const auto& [name, text] : demoPages()) {
        if (!writeDataFile((folder / name).string(), std::vector<uint8_t>(text.begin(), text.end()), error))
            return false;
    }
    return true;
}

}  // namespace datagen
