/*
 * Turns a UTF-16 link target into a pure ASCII address and puts the question of opening it to the
 * player. HTMLExternalLinkUrl checks and encodes in a single pass, giving up at the first unit it
 * refuses; HTMLOpenExternalLink builds on it and goes on to the question only with an address that
 * passed.
 */
#include "html/external_link.h"

#include "base/report.h"
#include "platform/process.h"
#include "gump/controls/browser_question.h"
#include "html/html_text.h"

#include <cstdint>

namespace {

bool startsWithScheme(const char16_t* text, const char* scheme) { return htmltext::startsWithWord(text, nullptr, scheme); }

void percent(std::string& out, uint32_t byte)
{
    static const char kHex[] = "0123456789ABCDEF";
    out += '%';
    // The two halves index a table of sixteen digits, so the value must stay below 256.
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
}

}  // namespace

bool HTMLExternalLinkUrl(const char16_t* target, std::string* url)
{
    std::string out;
    // Cleared before the first check, so that each early return leaves the caller an empty string.
    if (url) url->clear();
    if (!target || !(startsWithScheme(target, "HTTP://") || startsWithScheme(target, "HTTPS://"))) return false;
    for (size_t i = 0; target[i]; ++i) {
        uint32_t c = target[i];
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;  // control characters
        if (c == ' ' || c == '"' || c == '\'' || c == '`') return false;
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF) {  // a surrogate pair is one character
            uint32_t low = target[i + 1];
            // When the high surrogate is the last unit, the next one read is the terminating 0,
            // which fails this test before the index moves past it.
            if (low < 0xDC00 || low > 0xDFFF) return false;
            // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        if (c < 0x800) {
            percent(out, 0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+20AC becomes %E2%82%AC, the last byte being
            // written by the shared line after the branches.
            percent(out, 0xE0 | (c >> 12));
            percent(out, 0x80 | ((c >> 6) & 0x3F));
        } else {
            percent(out, 0xF0 | (c >> 18));
            percent(out, 0x80 | ((c >> 12) & 0x3F));
            percent(out, 0x80 | ((c >> 6) & 0x3F));
        }
        percent(out, 0x80 | (c & 0x3F));
    }
    // The one rule for every address the browser is given (its length, its characters) has the
    // last word.
    if (!platform::isOpenableUrl(out)) return false;
    if (url) *url = out;
    return true;
}

bool HTMLOpenExternalLink(const char16_t* target)
{
    std::string url;
    if (!HTMLExternalLinkUrl(target, &url)) {
        ZQReport::warning("HTMLOpenExternalLink: refused a link target that is not a plain http or https address.\n");
        return false;
    }
    // The page's author names the address: the player is asked first.
    return AskToOpenUrl(url);
}
