// The question before the browser opens an address that came from outside the client (a server's
// web page request, a link in a page or a mail): a yes/no box that names the address, one at a time.
#pragma once

#include "gump/controls/yes_no_gump.h"

#include <functional>
#include <string>

class CBrowserQuestionGump : public CYesNoGump {
public:
    static constexpr const char* kQuestion = "Open web page?";

    // Use AskToOpenUrl; the box is linked as a top-level gump there.
    CBrowserQuestionGump(const std::string& url, const std::string& shown);
    ~CBrowserQuestionGump() override;

    // The open box, null when none is open.
    static CBrowserQuestionGump* current();

    std::string url;
};

// Asks the player whether to open the address in the browser: a yes/no box with the question and
// the address (its host first: as much as fits on the box's line), the address opening (after
// leaving full-screen mode) only on yes. An address the browser may not be given
// (platform::isOpenableUrl) is refused, and a request while a box is open is dropped, each with a
// warning in the report log. True when the box opened.
bool AskToOpenUrl(const std::string& url);
// What the box shows of the address: without its scheme; when `fits` says it is too wide for the
// box's line, as much of it as fits ended with "...", or, when the host itself does not fit, "..."
// and the end of the host (the part that names who owns it).
std::string ShownUrl(const std::string& url, const std::function<bool(const std::string&)>& fits);
