/*
 * Keeps visited link targets in a ring and, beside it, a map that counts each stored text in its
 * case-folded form. An addition takes the overwritten text out of the map before it stores the new
 * one, so ring and map stay in step. The visited test is then one map lookup.
 */
#include "html/visited_history.h"

#include "html/html_text.h"

#include <array>
#include <unordered_map>

namespace {

struct History {
    std::array<std::u16string, kHTMLHistorySize> entries;
    int32_t count = 0;
    int32_t position = -1;
    // How many stored entries fold to each text: the visited test of the layout asks it for every
    // link run, so it must not walk the ring.
    std::unordered_map<std::u16string, int> folded;
};

History& history()
{
    static History h;
    return h;
}

std::u16string fold(const char16_t* text)
{
    std::u16string s;
    for (size_t i = 0; text && text[i]; ++i) s.push_back(htmltext::upper(text[i]));
    return s;
}

void forget(History& h, const std::u16string& entry)
{
    auto it = h.folded.find(fold(entry.c_str()));
    // Two stored targets that fold alike share one key, which goes only when the second of them is
    // overwritten.
    if (it != h.folded.end() && --it->second <= 0) h.folded.erase(it);
}

}  // namespace

void HTMLHistoryAdd(const char16_t* target)
{
    History& h = history();
    std::u16string& slot = h.entries[static_cast<size_t>(h.count % kHTMLHistorySize)];
    // This must run before the slot is overwritten, because the key is folded from the old text.
    if (h.count >= kHTMLHistorySize) forget(h, slot);
    slot = target ? target : u"";
    ++h.folded[fold(slot.c_str())];
    h.position = h.count - 1;
    if (h.count < INT32_MAX) ++h.count;
}

int32_t HTMLHistoryCount() { return history().count; }

int32_t HTMLHistoryPosition() { return history().position; }

void HTMLHistorySetPosition(int32_t position) { history().position = position; }

const std::u16string& HTMLHistoryEntry(int32_t index)
{
    // The remainder keeps the sign: -1 gives -1, which becomes 499.
    int32_t i = index % kHTMLHistorySize;
    if (i < 0) i += kHTMLHistorySize;
    return history().entries[static_cast<size_t>(i)];
}

bool HTMLHistoryContains(const char16_t* target)
{
    const History& h = history();
    return !h.folded.empty() && h.folded.count(fold(target)) > 0;
}

void HTMLHistoryClear()
{
    History& h = history();
    // Swapping with a temporary releases the buffer, which clear() need not do.
    for (std::u16string& e : h.entries) std::u16string().swap(e);
    h.folded.clear();
    h.count = 0;
    h.position = -1;
}
