// Following a link to the web: the target of an external link becomes the address handed to the
// system's browser, and only an address that is safe to hand over is opened.
#pragma once

#include <string>

// The browser address of a link target: only an "http://" or "https://" target (either case) with
// no control character, space or quote (" ' `) is accepted; characters beyond ASCII are written as
// their UTF-8 bytes, percent-encoded ("%C3%A9"), so the address names exactly what the page wrote;
// the address must then pass platform::isOpenableUrl, the rule every browser address keeps to.
// False (and *url empty) for any other target, or a lone surrogate unit.
bool HTMLExternalLinkUrl(const char16_t* target, std::string* url);

// Asks the player whether to open the target in the browser (AskToOpenUrl: on yes full-screen mode
// is left and the browser started with the address as its one argument, no shell). False with a
// warning in the report log when the target is refused or a question is open already.
bool HTMLOpenExternalLink(const char16_t* target);
