#include "html/mail_text.h"

#include "html/html_text.h"

#include <climits>
#include <string>

namespace {

bool isWhite(char16_t u) { return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\v' || u == '\f'; }

// The directives of "%4c %3c %d %d:%d:%d %d %s" over UTF-16 text, as the C library reads them.
struct DateScanner {
    const char16_t* p;

    void skipWhite()
    {
        while (*p && isWhite(*p)) ++p;
    }
    // %Nc: exactly n units, white space included.
    bool chars(size_t n, std::u16string* out)
    {
        for (size_t i = 0; i < n; ++i)
            if (!p[i]) return false;
        if (out) out->assign(p, n);
        p += n;
        return true;
    }
    // %d: white space, an optional sign and at least one digit (a value beyond an int is held at
    // its limit).
    bool number(int* out)
    {
        skipWhite();
        const char16_t* q = p;
        bool negative = false;
        if (*q == '+' || *q == '-') negative = *q++ == '-';
        if (!htmltext::isDigit(*q)) return false;
        long long v = 0;
        for (; htmltext::isDigit(*q); ++q)
            if (v <= INT_MAX) v = v * 10 + (*q - '0');
        if (negative) v = -v;
        *out = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
        p = q;
        return true;
    }
    bool literal(char16_t u)
    {
        if (*p != u) return false;
        ++p;
        return true;
    }
    // %7s: white space, then up to 7 units that are not white space.
    bool word(std::u16string* out)
    {
        skipWhite();
        if (!*p) return false;
        out->clear();
        while (*p && !isWhite(*p) && out->size() < 7) out->push_back(*p++);
        return true;
    }
};

// Month 0-11 from its first letters, or -1.
int monthOf(const std::u16string& m)
{
    char16_t a = htmltext::upper(m[0]), b = htmltext::upper(m[1]), c = htmltext::upper(m[2]);
    switch (a) {
    case 'A': return b == 'P' ? 3 : 7;
    case 'D': return 11;
    case 'F': return 1;
    case 'J': return b == 'A' ? 0 : c == 'N' ? 5 : 6;
    case 'M': return c == 'R' ? 2 : 4;
    case 'N': return 10;
    case 'O': return 9;
    case 'S': return 8;
    default: return -1;
    }
}

bool isLetter(char16_t u) { return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'); }

// The zone's offset from UT in minutes; false for an unknown zone.
bool zoneOffset(const std::u16string& zone, int* minutes)
{
    *minutes = 0;
    switch (zone.size()) {
    case 1: return isLetter(zone[0]) && htmltext::upper(zone[0]) != 'J';
    case 2: return true;
    case 3: {
        bool standard = htmltext::upper(zone[1]) == 'S';
        switch (htmltext::upper(zone[0])) {
        case 'C': *minutes = standard ? -360 : -300; return true;
        case 'E': *minutes = standard ? -300 : -240; return true;
        case 'G': return true;
        case 'M': *minutes = standard ? -420 : -360; return true;
        case 'P': *minutes = standard ? -480 : -420; return true;
        default: return false;
        }
    }
    case 5: {
        for (size_t i = 1; i < 5; ++i)
            if (!htmltext::isDigit(zone[i])) return false;
        int hh = (zone[1] - '0') * 10 + (zone[2] - '0'), mm = (zone[3] - '0') * 10 + (zone[4] - '0');
        *minutes = zone[0] == '-' ? -(hh * 60 + mm) : hh * 60 + mm;
        return true;
    }
    default: return false;
    }
}

}  // namespace

int ParseMailDate(std::tm* record, const char16_t* text)
{
    if (!record || !text) return -1;
    DateScanner s{text};
    s.skipWhite();
    if (!*s.p) return -1;
    s.p = text;  // the first directive takes the first four units as they are, white space included
    std::u16string month, zone;
    int day = 0, hours = 0, minutes = 0, seconds = 0, year = 0;
    int fields = 0;
    // Each directive counts once it has converted; the first that fails ends the reading.
    [&] {
        if (!s.chars(4, nullptr)) return;
        ++fields;
        s.skipWhite();
        if (!s.chars(3, &month)) return;
        ++fields;
        s.skipWhite();
        if (!s.number(&day)) return;
        ++fields;
        s.skipWhite();
        if (!s.number(&hours)) return;
        ++fields;
        if (!s.literal(':') || !s.number(&minutes)) return;
        ++fields;
        if (!s.literal(':') || !s.number(&seconds)) return;
        ++fields;
        s.skipWhite();
        if (!s.number(&year)) return;
        ++fields;
        if (s.word(&zone)) ++fields;
    }();
    if (fields < 7) return -2;
    if (fields == 7) zone = u"UT";
    int mon = monthOf(month);
    int offset = 0;
    if (mon < 0 || !zoneOffset(zone, &offset)) return -2;

    std::tm t{};
    t.tm_sec = seconds;
    t.tm_min = minutes;
    t.tm_hour = hours;
    t.tm_mday = day;
    t.tm_mon = mon;
    t.tm_year = year < INT_MIN + 1900 ? INT_MIN : year - 1900;
    t.tm_isdst = 0;
    std::time_t when = std::mktime(&t);
    if (when == static_cast<std::time_t>(-1)) return -3;
    when -= static_cast<std::time_t>(offset) * 60;
    std::tm out{};
    if (!localtime_r(&when, &out)) return -4;
    *record = out;
    return 0;
}

void ExtractDelimited(char16_t* destination, const char16_t* source, char16_t opener, size_t capacity)
{
    if (!destination || capacity == 0) return;
    destination[0] = 0;
    if (!source) return;
    const char16_t* p = source;
    while (*p && *p != '\r' && *p != '\n' && *p != opener) ++p;
    if (*p != opener || !opener) return;
    char16_t closer = opener == '(' ? u')' : opener == '<' ? u'>' : opener == '{' ? u'}' : opener == '[' ? u']' : opener;
    ++p;
    size_t n = 0;
    while (n + 1 < capacity && p[n] && p[n] != closer && p[n] != '\r' && p[n] != '\n') {
        destination[n] = p[n];
        ++n;
    }
    destination[n] = 0;
}
