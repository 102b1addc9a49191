// Messenger: the client's copy of the messenger program's mail: the message store (the "/s" list
// of headers and the "/r" bodies) and the address store (the "/b" address book), each ordered and
// capped at 1999 records, both guarded by one lock. Windows and views find records by index for
// drawing and by message id (or address) for acting, since every list empties and refills a store.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct MessengerMessage {
    std::u16string toName, toAddress, fromName, fromAddress, subject;
    std::u16string date;  // month/day/two-digit year
    int64_t time = 0;     // seconds, from the date header, for the order
    int32_t id = 0;
    bool notice = false;  // from the program's placeholder sender
    bool loaded = false;  // the body came
    std::u16string body;
    int32_t read = 0;  // 0 unread
};

struct MessengerAddress {
    std::u16string address, name, comment;
    uint8_t flag = 0;  // the comment begins with a unit 1-5: kept apart, listed first
};

class Messenger {
public:
    static constexpr int kSlots = 2000;
    static constexpr int kMaxRecords = kSlots - 1;
    static constexpr size_t kFieldUnits = 255;

    // A "/s" argument: the store is filled from its headers (see ParseHeader); a new-address notice
    // asks for the address list once the list is read.
    static void ParseMessageList(const std::u16string& text);
    // One message's header lines from `from`; returns where the next message (or the end) begins.
    static size_t ParseHeader(const std::u16string& text, size_t from, int32_t id);
    // A "/r" argument: the body of a stored message; its store index, or -1.
    static int StoreBody(const std::u16string& text);
    static void RemoveMessage(int index);
    static void ClearMessages();
    // Empties the store and shows "Processing..." until the next list.
    static void ResetMessages();
    static int CountUnread();

    // A "/b" argument: its lines up to one that begins with "." go to AddAddress.
    static void ParseAddresses(const std::u16string& text);
    static void AddAddress(const std::u16string& line);
    static void RemoveAddress(int index);
    static void ClearAddresses();
    static void ResetAddresses();

    // The paperdolls' mail bag and the open messenger windows take the stores again.
    static void RefreshWindows();

    // Readers: the records by index (null out of range), the index of an id or an address (-1).
    // Callers on the main thread read between store changes; `lock()` guards against the rest.
    static int messageCount();
    static MessengerMessage* message(int index);
    static int findMessage(int32_t id);
    static int addressCount();
    static MessengerAddress* address(int index);
    static int findAddress(const std::u16string& address);
    static std::mutex& lock();

    // The date header's short form and its time value; false when the header cannot be read.
    static bool ShortDate(const std::u16string& header, std::u16string& shortDate, int64_t& time);
};

// The view state the message view shows.
enum MessengerViewState { kViewUnavailable = 0, kViewWaiting = 1, kViewListed = 2, kViewProcessing = 3 };
