// The test shard's writers of the messages of books, spellbooks and the server's choices: 0x93 a
// book's header, 0x66 its pages, 0x7C a menu of items or texts, 0xAB a text query; and the client's
// answers to the last two (0x7D, 0xAC) read back. Each is laid out
// as the protocol has it, independently of the client's readers.
#pragma once

#include "shard/shard_protocol.h"

#include <cstdint>
#include <string>
#include <vector>

namespace shard {

Bytes bookHeader(uint32_t book, bool allPages, bool writable, uint16_t pages, const std::string& title,
                 const std::string& author);  // 0x93 (99 bytes)
struct BookPage {
    uint16_t number = 0;
    std::vector<std::string> lines;
};
Bytes bookPages(uint32_t book, const std::vector<BookPage>& pages);  // 0x66

struct MenuEntry {
    uint16_t graphic = 0;
    uint16_t hue = 0;
    std::string text;
};
Bytes itemMenu(uint32_t serial, uint16_t menuId, const std::string& question,
               const std::vector<MenuEntry>& entries);  // 0x7C

struct TextQuery {
    uint32_t serial = 0;
    uint16_t id = 0;
    std::string caption;
    bool cancel = true;
    uint8_t style = 1;  // 0 no field, 1 text, 2 number
    uint32_t maximum = 20;
    std::string description;
};
Bytes textQuery(const TextQuery& q);  // 0xAB

// A client's picker choice (0x7D, 13 bytes) read back; false when it is not one.
struct PickerChoice {
    uint32_t serial = 0;
    uint16_t menuId = 0;
    uint16_t index = 0;  // 1-based; 0: none
    uint16_t graphic = 0;
    uint16_t hue = 0;
};
bool readPickerChoice(const Bytes& message, PickerChoice& out);
// A client's query answer (0xAC) read back: the text as its length field gives it, up to its zero.
// False when it is not one or is cut short.
struct QueryAnswer {
    uint32_t serial = 0;
    uint16_t id = 0;
    uint8_t type = 0;  // 1 OK, 0 Cancel
    uint16_t length = 0;  // with the zero
    std::string text;
};
bool readQueryAnswer(const Bytes& message, QueryAnswer& out);

// A client's 0x66 read back: the book, then each page with its lines (a request has 0xFFFF lines and
// none read). False when the message is cut short.
struct ReadBookPages {
    uint32_t book = 0;
    struct Page {
        uint16_t number = 0;
        uint16_t lineCount = 0;
        std::vector<std::string> lines;
    };
    std::vector<Page> pages;
};
bool readBookPages(const Bytes& message, ReadBookPages& out);

}  // namespace shard
