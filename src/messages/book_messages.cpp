/*
 * Opens or retitles a book's window from one message and fills its pages from the other. Both look
 * the window up by the book's serial, so the header must come first: pages for a book with no
 * window are skipped. The header is checked whole before anything changes, while pages are stored
 * block by block, so a cut message keeps the blocks before the cut.
 */
#include "messages/book_messages.h"

#include "base/report.h"
#include "gump/core/gump_bounds.h"
#include "gump/core/gump_manager.h"
#include "ingame/book_gump.h"
#include "messages/handler_support.h"
#include "messages/message_reader.h"
#include "net/message_catalogue.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <string>
#include <vector>

namespace {

// ---- 0x93 book header

void HandleBookHeader(const PacketView& m)
{
    MessageReader r(m);
    const uint32_t serial = r.u32();
    const uint8_t allPages = r.u8();
    const uint8_t writable = r.u8();
    const uint16_t pages = r.u16();
    // Title and author stand in fixed fields of 60 and 30 bytes; with the 8 bytes before them the
    // handler reads 98.
    std::string title = r.text(60, CBookGump::kTitleChars);
    std::string author = r.text(30, CBookGump::kAuthorChars);
    if (!r.ok()) {
        ZQReport::error("HandleBookHeader: the message is cut short; skipped.\n");
        return;
    }
    CDynamicObj* book = CObjectManager::FindObject(serial);
    if (!book) {
        ZQReport::warning("HandleBookHeader: no object 0x%08X; no book opens.\n", serial);
        return;
    }
    // A spellbook shown as such is no book of pages.
    if (book->IsContainer()) {
        const CGump* shown = static_cast<CContainerObj*>(book)->contentsGump;
        if (shown && shown->IsSpellbookGump()) {
            ZQReport::warning("HandleBookHeader: 0x%08X is a spellbook; no book opens.\n", serial);
            return;
        }
    }
    // A window already shown takes over only the title and author; the page count and both flags
    // of this message are not applied to it.
    if (CBookGump* shown = CBookGump::OfBook(serial)) {
        shown->SetHeader(title, author);
        return;
    }
    // One window per book, and a few at most: the one raised longest ago closes as the player's
    // close closes it, sending its edits.
    MakeRoomForGump([](const CGump& g) { return g.IsBookGump() && !g.IsSpellbookGump(); }, CBookGump::kMostOpen,
                    "HandleBookHeader: book windows");
    CGumpManager::AddGump(new CBookGump(0, 0, CBookGump::kBookArt, book, title.c_str(), author.c_str(), pages,
                                        allPages != 0, writable != 0));
}

// ---- 0x66 book pages

void HandleBookPages(const PacketView& m)
{
    MessageReader r(m);
    const uint32_t serial = r.u32();
    const uint16_t blocks = r.u16();
    if (!r.ok()) {
        ZQReport::error("HandleBookPages: the message is cut short; skipped.\n");
        return;
    }
    // A spellbook's window is no book of pages: OfBook passes it over.
    CBookGump* book = CObjectManager::FindObject(serial) ? CBookGump::OfBook(serial) : nullptr;
    if (!book) {
        ZQReport::warning("HandleBookPages: no book of 0x%08X is shown; skipped.\n", serial);
        return;
    }
    // A block is a page number, a line count and that many zero-terminated lines.
    for (uint32_t b = 0; b < blocks; ++b) {
        const uint16_t page = r.u16();
        const uint16_t count = r.u16();
        std::vector<std::string> lines;
        for (uint32_t i = 0; i < count && r.ok(); ++i) {
            std::string line = r.zeroTerminated(CBookGump::kLineChars);
            // Lines beyond kLinesPerPage are read but not kept, since the next block starts only
            // after the last of them.
            if (i < static_cast<uint32_t>(CBookGump::kLinesPerPage)) lines.push_back(std::move(line));
        }
        // This check stands before TakePage so that a half-read page is never stored. With 3
        // blocks and a cut in the second, b is 1: the first page stays and the other two are
        // dropped.
        if (!r.ok()) {
            ZQReport::error("HandleBookPages: block %u of 0x%08X is cut short; it and the rest are skipped.\n", b,
                            serial);
            return;
        }
        // A refused page does not end the loop, because the reader is already past its lines and
        // stands at the next block.
        if (!book->TakePage(page, lines))
            ZQReport::warning("HandleBookPages: page %u of 0x%08X is not kept now; skipped.\n", page, serial);
    }
}

}  // namespace

void InstallBookMessageHandlers()
{
    installPacketHandler(0x93, HandleBookHeader);
    installPacketHandler(0x66, HandleBookPages);
}
