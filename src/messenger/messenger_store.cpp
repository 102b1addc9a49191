/*
 * Keeps the mail headers, their bodies and the address book in two sorted vectors behind one
 * mutex, filled from texts the messenger program sends. ParseMessageList cuts a list into lines
 * and hands each numbered message to ParseHeader, which inserts a record; StoreBody later finds
 * that record by its id and adds the body. The mutex is not recursive: the methods that change the
 * vectors take it themselves, while the count, index and find readers do not, so they can be
 * called with it held. Insertions and removals shift positions, so an index holds only until the
 * next change.
 */
#include "messenger/messenger_store.h"

#include "base/report.h"
#include "base/unicode.h"
#include "html/mail_text.h"
#include "messenger/gms_sock.h"
#include "messenger/messenger_protocol.h"
#include "messenger/messenger_state.h"
#include "messenger/messenger_windows.h"

#include <algorithm>
#include <ctime>

namespace {

struct Stores {
    std::mutex lock;
    // Each record has its own allocation, so a pointer from message() survives insertions that
    // move the vector; removing the record or clearing the store ends it.
    std::vector<std::unique_ptr<MessengerMessage>> messages;
    std::vector<std::unique_ptr<MessengerAddress>> addresses;
};

Stores& stores()
{
    static Stores s;
    return s;
}

char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool startsNoCase(const std::u16string& text, size_t at, const char16_t* prefix)
{
    // Only ASCII letters are folded, on both sides; a text that ends before the prefix does is no
    // match.
    for (size_t i = 0; prefix[i]; ++i)
        if (at + i >= text.size() || lower(text[at + i]) != lower(prefix[i])) return false;
    return true;
}

std::u16string cut(std::u16string text)
{
    if (text.size() > Messenger::kFieldUnits) text.resize(Messenger::kFieldUnits);
    return text;
}

// The text between the opener and its closer on the rest of a line (a line ends at CR or LF).
std::u16string delimited(const std::u16string& rest, char16_t opener)
{
    char16_t buffer[Messenger::kFieldUnits + 1];
    ExtractDelimited(buffer, rest.c_str(), opener, sizeof buffer / sizeof buffer[0]);
    return buffer;
}

// The line that starts at `at`: its text without the CR LF, and where the next one starts.
std::u16string lineAt(const std::u16string& text, size_t at, size_t& next)
{
    // For "ab\r\ncd" from 0 the line feed is at 3, so the text is "ab" and the next line starts at
    // 4. A last line without a feed sets `next` to the text's size. Either way `next` passes an
    // `at` inside the text, which keeps the callers' loops moving.
    size_t end = text.find(u'\n', at);
    if (end == std::u16string::npos) end = text.size();
    next = end < text.size() ? end + 1 : end;
    size_t stop = end;
    if (stop > at && text[stop - 1] == u'\r') --stop;
    return text.substr(at, stop - at);
}

int32_t leadingNumber(const std::u16string& line) { return UnicodeStrToInt(line.c_str()); }

// Orders by recipient name, then time. The message view forms its groups from neighbours with
// equal toName, so a change here changes the grouping.
bool messageBefore(const MessengerMessage& a, const MessengerMessage& b)
{
    int c = UnicodeStrCmp(a.toName.c_str(), b.toName.c_str());
    return c != 0 ? c < 0 : a.time < b.time;
}

bool addressBefore(const MessengerAddress& a, const MessengerAddress& b)
{
    if (a.flag != b.flag) return a.flag > b.flag;
    int c = UnicodeStrCmp(a.name.c_str(), b.name.c_str());
    if (c != 0) return c < 0;
    return UnicodeStrCmp(a.comment.c_str(), b.comment.c_str()) < 0;
}

void refreshMessageViews() { MessengerWindowsRefreshViews(); }

}  // namespace

std::mutex& Messenger::lock() { return stores().lock; }

int Messenger::messageCount() { return static_cast<int>(stores().messages.size()); }

MessengerMessage* Messenger::message(int index)
{
    auto& m = stores().messages;
    return index >= 0 && index < static_cast<int>(m.size()) ? m[static_cast<size_t>(index)].get() : nullptr;
}

int Messenger::findMessage(int32_t id)
{
    auto& m = stores().messages;
    for (size_t i = 0; i < m.size(); ++i)
        if (m[i]->id == id) return static_cast<int>(i);
    return -1;
}

int Messenger::addressCount() { return static_cast<int>(stores().addresses.size()); }

MessengerAddress* Messenger::address(int index)
{
    auto& a = stores().addresses;
    return index >= 0 && index < static_cast<int>(a.size()) ? a[static_cast<size_t>(index)].get() : nullptr;
}

int Messenger::findAddress(const std::u16string& address)
{
    auto& a = stores().addresses;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i]->address == address) return static_cast<int>(i);
    return -1;
}

// `time` counts every year as 365 days: it is a key for ordering messages, not a calendar clock.
bool Messenger::ShortDate(const std::u16string& header, std::u16string& shortDate, int64_t& time)
{
    std::tm t{};
    if (ParseMailDate(&t, header.c_str()) != 0) return false;
    // tm_year counts from 1900, so 2024 arrives as 124 and gives "24", and 2000 arrives as 100 and
    // gives "0", padded to "00" below. Month and day stay unpadded, as in "3/5/24".
    auto two = [](int v) { return messenger::Decimal(((v % 100) + 100) % 100); };
    std::u16string year = two(t.tm_year);
    if (year.size() < 2) year = u"0" + year;
    shortDate = two(t.tm_mon + 1) + u"/" + two(t.tm_mday) + u"/" + year;
    // In 64 bits: a year after about 1968 passes 2^31 seconds in this count.
    time = ((((static_cast<int64_t>(t.tm_year) * 365 + t.tm_yday) * 24 + t.tm_hour) * 60 + t.tm_min) * 60) + t.tm_sec;
    return true;
}

// Adds to what the store already holds, with no check for an id that is there, so the store has to
// be emptied before a full list is read again.
void Messenger::ParseMessageList(const std::u16string& text)
{
    messengerState().newAddress = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t next = 0;
        std::u16string line = lineAt(text, at, next);
        int32_t id = leadingNumber(line);
        at = next;
        // ParseHeader stops at the next numbered line without consuming it, so the following turn
        // reads that line as the next id.
        if (id > 0) at = ParseHeader(text, at, id);
    }
    if (messengerState().newAddress) SendMessengerCommand(messenger::kAddressList, std::u16string());
    refreshMessageViews();
}

size_t Messenger::ParseHeader(const std::u16string& text, size_t from, int32_t id)
{
    {
        std::lock_guard<std::mutex> guard(lock());
        // 1999 records plus one reach kSlots, so 1999 is the most held; returning the text's end
        // also stops the caller's loop. The lock ends with this block because it is taken again
        // for the insertion.
        if (stores().messages.size() + 1 >= static_cast<size_t>(kSlots)) return text.size();  // full: the rest is cut
    }
    auto record = std::make_unique<MessengerMessage>();
    record->id = id;
    std::u16string dateHeader;
    size_t at = from;
    while (at < text.size()) {
        size_t next = 0;
        std::u16string line = lineAt(text, at, next);
        if (leadingNumber(line) > 0) break;  // the next message begins here
        if (startsNoCase(line, 0, u"To: ")) {
            std::u16string rest = line.substr(4);
            record->toAddress = delimited(rest, u'<');
            record->toName = delimited(rest, u'"');
        } else if (startsNoCase(line, 0, u"From: ")) {
            std::u16string rest = line.substr(6);
            record->fromAddress = delimited(rest, u'<');
            record->fromName = delimited(rest, u'"');
            if (rest.compare(0, 11, u"\"0\"<0@0>(0)") == 0) record->notice = true;
        } else if (startsNoCase(line, 0, u"Date: ")) {
            dateHeader = cut(line.substr(6));
        } else if (startsNoCase(line, 0, u"Subject: ")) {
            record->subject = cut(line.substr(9));
        } else if (startsNoCase(line, 0, u"Read: ")) {
            // "Read: 1" gives 1. Nothing after the prefix gives 0, and a message without this line
            // keeps 0 too, so both count as unread.
            record->read = line.size() > 6 ? static_cast<int32_t>(line[6]) - u'0' : 0;
        }
        at = next;
    }
    // Such a notice never becomes a record: it is deleted at the program, and the flag makes
    // ParseMessageList request the address book once, however many notices came.
    if (record->notice && UnicodeStrICmp(record->subject.c_str(), u"NEW_ADDRESS") == 0) {
        messengerState().newAddress = true;
        SendMessengerCommand(messenger::kDeleteMessage, messenger::Decimal(id));
        return at;
    }
    // An unreadable date is shown as it came; its zero time sorts it before messages to the same
    // name with a positive time.
    if (!ShortDate(dateHeader, record->date, record->time)) {
        record->date = dateHeader;
        record->time = 0;
    }
    std::lock_guard<std::mutex> guard(lock());
    auto& m = stores().messages;
    auto where = std::upper_bound(m.begin(), m.end(), record,
                                  [](const auto& a, const auto& b) { return messageBefore(*a, *b); });
    m.insert(where, std::move(record));
    return at;
}

int Messenger::StoreBody(const std::u16string& text)
{
    // A unique_lock, so that it can be released before the command is sent in the "DEAD" case.
    std::unique_lock<std::mutex> guard(lock());
    int index = findMessage(leadingNumber(text));
    if (index < 0) return -1;
    MessengerMessage& record = *stores().messages[static_cast<size_t>(index)];
    size_t lineEnd = text.find(u"\r\n");
    std::u16string body;
    if (lineEnd != std::u16string::npos) {
        if (text.compare(lineEnd, 8, u"\r\nDEAD\r\n") == 0) {
            guard.unlock();
            SendMessengerCommand(messenger::kMessageList, std::u16string());
            return -1;
        }
        // The search starts at the id line's own line end, so a blank line directly after the id
        // also ends the headers. "7\r\nA: b\r\n\r\nhi\r\n.\r\n" leaves "hi" once the closing dot
        // line is cut off below.
        size_t start = text.find(u"\r\n\r\n", lineEnd);
        if (start != std::u16string::npos) body = text.substr(start + 4);
    }
    // Without a line end there is no header and no body: the body is stored empty.
    static const std::u16string kEnd = u"\r\n.\r\n";
    if (body.size() >= kEnd.size() && body.compare(body.size() - kEnd.size(), kEnd.size(), kEnd) == 0)
        body.resize(body.size() - kEnd.size());
    record.loaded = true;
    record.body = std::move(body);
    return index;
}

void Messenger::RemoveMessage(int index)
{
    std::lock_guard<std::mutex> guard(lock());
    auto& m = stores().messages;
    if (index < 0 || index >= static_cast<int>(m.size())) return;
    m.erase(m.begin() + index);
}

void Messenger::ClearMessages()
{
    std::lock_guard<std::mutex> guard(lock());
    stores().messages.clear();
}

void Messenger::ResetMessages()
{
    // Changes only the state and the store; nothing is redrawn until a view refreshes.
    messengerState().viewState = kViewProcessing;
    ClearMessages();
}

int Messenger::CountUnread()
{
    std::lock_guard<std::mutex> guard(lock());
    int n = 0;
    for (const auto& r : stores().messages)
        if (r->read == 0) ++n;
    return n;
}

void Messenger::ParseAddresses(const std::u16string& text)
{
    size_t at = 0;
    while (at < text.size()) {
        size_t next = 0;
        std::u16string line = lineAt(text, at, next);
        if (!line.empty() && line[0] == u'.') break;
        // This count is read without the lock, so AddAddress checks the limit again while holding
        // it.
        if (addressCount() >= kMaxRecords) break;  // full: the rest of the book is ignored
        if (!line.empty()) AddAddress(line);
        if (next == at) break;
        at = next;
    }
    MessengerWindowsRefreshAddressViews();
}

void Messenger::AddAddress(const std::u16string& line)
{
    auto record = std::make_unique<MessengerAddress>();
    record->name = delimited(line, u'"');
    record->address = delimited(line, u'<');
    record->comment = delimited(line, u'(');
    // Compares with the unit values 1 to 5, not the digits: a comment starting with "1" begins
    // with unit 49 and leaves the flag 0.
    record->flag = !record->comment.empty() && record->comment[0] >= 1 && record->comment[0] <= 5 ? 1 : 0;
    std::lock_guard<std::mutex> guard(lock());
    auto& a = stores().addresses;
    if (a.size() >= static_cast<size_t>(kMaxRecords)) return;
    auto where = std::upper_bound(a.begin(), a.end(), record,
                                  [](const auto& x, const auto& y) { return addressBefore(*x, *y); });
    a.insert(where, std::move(record));
}

void Messenger::RemoveAddress(int index)
{
    std::lock_guard<std::mutex> guard(lock());
    auto& a = stores().addresses;
    if (index < 0 || index >= static_cast<int>(a.size())) return;
    a.erase(a.begin() + index);
}

void Messenger::ClearAddresses()
{
    std::lock_guard<std::mutex> guard(lock());
    stores().addresses.clear();
}

void Messenger::ResetAddresses() { ClearAddresses(); }

void Messenger::RefreshWindows()
{
    // Calling an empty std::function throws, hence the test.
    if (messengerLinks().unreadChanged) messengerLinks().unreadChanged();
    MessengerWindowsRelayout();
}
