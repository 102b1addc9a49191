// Two small readers of mail header text for the messenger's stores: the date of a mail and a
// delimited token (an address in angle brackets, a quoted name, a comment in parentheses).
#pragma once

#include <cstddef>
#include <ctime>

// Reads a date written as "Mon, Feb 07 10:15:00 2000 -0130": four characters of weekday (not
// read), a three-letter month, the day, hours:minutes:seconds, the year and a zone word (at most 7
// characters: a military letter, "UT", a US zone such as "EST" or "PDT", or +hhmm/-hhmm; without
// one the zone is UT). The time is taken as local time, moved by the zone's offset and broken down
// again into *record (all nine fields). 0 on success; -1 for a missing record or text or a text of
// white space only; -2 for fewer than seven fields, an unknown month or an unknown zone; -3 when the
// time cannot be converted, -4 when it cannot be broken down again.
int ParseMailDate(std::tm* record, const char16_t* text);

// Copies the token after the first opener in source (searched up to the end, a carriage return or a
// line feed) into destination: the units after the opener up to its closer (")" for "(", ">" for
// "<", "}" for "{", "]" for "[", else the opener itself), a carriage return, a line feed or the end,
// at most capacity - 1 of them, and terminated. Without the opener the destination becomes empty.
// Nothing is written for a missing destination or a capacity of 0.
void ExtractDelimited(char16_t* destination, const char16_t* source, char16_t opener, size_t capacity);
