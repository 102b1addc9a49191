#include "gump/controls/browser_question.h"

#include "base/report.h"
#include "gfx/font_manager.h"
#include "gump/core/gump_manager.h"
#include "platform/process.h"
#include "window/mainwindow.h"

namespace {

constexpr int kFont = 1;
constexpr int kLineWidth = 115;  // the box's text width
constexpr size_t kUnmeasuredLength = 20;  // the characters shown when the font cannot be measured

CBrowserQuestionGump* g_current = nullptr;

// The address as the log shows it: without its query, which may carry a session's data.
std::string loggable(const std::string& url)
{
    std::string s = url.substr(0, url.find_first_of("?#"));
    return s.size() > 200 ? s.substr(0, 200) + "..." : s;
}

// The text fits on the box's line in its font (by its length when the font is missing).
bool fitsTheLine(const std::string& text)
{
    int w = 0, h = 0, baseline = 0;
    if (!FontManager::GetStringExtent(kFont, text.c_str(), &w, &h, &baseline)) return text.size() <= kUnmeasuredLength;
    return w <= kLineWidth;
}

}  // namespace

std::string ShownUrl(const std::string& url, const std::function<bool(const std::string&)>& fits)
{
    std::string rest = url;
    const size_t scheme = rest.find("://");
    if (scheme != std::string::npos) rest.erase(0, scheme + 3);
    if (fits(rest)) return rest;
    const size_t hostEnd = rest.find_first_of("/?#");
    const std::string host = rest.substr(0, hostEnd);
    if (fits(host + "...")) {
        // The host whole, then as much of the path as fits.
        size_t n = rest.size();
        while (n > host.size() && !fits(rest.substr(0, n) + "...")) --n;
        return rest.substr(0, n) + "...";
    }
    size_t from = 0;
    while (from < host.size() && !fits("..." + host.substr(from))) ++from;
    // A label cut in its middle is left out whole: the box shows whole names only.
    if (from > 0 && from < host.size() && host[from - 1] != '.') {
        const size_t dot = host.find('.', from);
        if (dot != std::string::npos && dot + 1 < host.size()) from = dot + 1;
    }
    return "..." + host.substr(from);
}

CBrowserQuestionGump::CBrowserQuestionGump(const std::string& address, const std::string& shown)
    : CYesNoGump(
          (std::string(kQuestion) + " " + shown).c_str(),
          [](CGump* box) {
              const std::string chosen = static_cast<CBrowserQuestionGump*>(box)->url;
              delete box;
              LeaveFullScreen();
              OpenURL(chosen.c_str());
          },
          [](CGump* box) {
              ZQReport::message("AskToOpenUrl: the player did not open '%s'.\n",
                                loggable(static_cast<CBrowserQuestionGump*>(box)->url).c_str());
              delete box;
          },
          nullptr),
      url(address)
{
    g_current = this;
}

CBrowserQuestionGump::~CBrowserQuestionGump()
{
    if (g_current == this) g_current = nullptr;
}

CBrowserQuestionGump* CBrowserQuestionGump::current() { return g_current; }

bool AskToOpenUrl(const std::string& url)
{
    if (!platform::isOpenableUrl(url)) {
        ZQReport::warning("AskToOpenUrl: refused '%s': not an address the browser is given.\n", loggable(url).c_str());
        return false;
    }
    if (g_current) {
        ZQReport::warning("AskToOpenUrl: dropped '%s': the player is still asked about '%s'.\n", loggable(url).c_str(),
                          loggable(g_current->url).c_str());
        return false;
    }
    CGumpManager::AddGump(new CBrowserQuestionGump(url, ShownUrl(url, fitsTheLine)));
    return true;
}
