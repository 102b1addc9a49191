// The browser question as a player answers it, for tests.
#pragma once

#include "gump/controls/browser_question.h"
#include "gump/controls/button_gump.h"

namespace testkit {

// Presses the browser question's yes or no button as a click does; false when no question is open.
inline bool answerBrowserQuestion(bool yes)
{
    CBrowserQuestionGump* question = CBrowserQuestionGump::current();
    if (!question) return false;
    for (CGump* c = question->firstChild; c; c = c->next)
        if (auto* button = dynamic_cast<CButtonGump*>(c); button && button->hoverArt == (yes ? 2076 : 2073)) {
            button->OnLButtonDown(0, 0);
            button->OnLButtonUp(0, 0);
            return true;
        }
    return false;
}

}  // namespace testkit
