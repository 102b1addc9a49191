// The tooltips of the front-end screens on the demo install are texts for the player: every gump of
// the main menu, the log-in panel and the character list with a tooltip number finds either a text
// in words or none at all, never an invented placeholder.
#include "front_client_fixture.h"

#include "base/unicode.h"
#include "frontend/char_select.h"

#include <functional>

namespace {

class TooltipTexts : public fronttest::FrontClient {};

TEST_F(TooltipTexts, EveryNumberTheScreensUseHasWordsOrNothing)
{
    startClient(1);
    CGumpManager::AddGump(NewCharacterList());
    // The generator's invented texts read "SECTION text N [CODE]".
    auto placeholder = [](const std::string& t) {
        return t.find(" text ") != std::string::npos && t.size() > 2 && t[t.size() - 1] == ']' &&
               t.find(" [") != std::string::npos;
    };
    int worded = 0;
    std::function<void(CGump*)> visit = [&](CGump* g) {
        for (; g; g = g->next) {
            const int32_t number = g->GetTooltipNumber(0, 0);
            if (number != -1)
                if (const UnicodeString* text = CGumpManager::GetTooltipText(number); text && text->length() > 0) {
                    const std::string words = unicodeToUtf8(text->text());
                    EXPECT_FALSE(placeholder(words))
                        << "tooltip " << number << " of a " << g->debugName << ": " << words;
                    ++worded;
                }
            visit(g->firstChild);
        }
    };
    visit(CGumpManager::head());
    EXPECT_GT(worded, 10) << "the buttons and fields have their words";
    stopClient();
}

}  // namespace
