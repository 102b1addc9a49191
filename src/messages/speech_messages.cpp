/*
 * Brings the server's speech, numbered texts and prompts to the screen. A handler reads the fixed
 * fields, drops a message too short for them, and passes the rest to the 8-bit or the UTF-16
 * route; a numbered text is first looked up in the language sections and then goes the UTF-16 way.
 * A route masks the text if the option is on, then picks by type and speaker between a system line
 * and a text over the speaker. The journal tag is shared state in TextManager, so it is set just
 * before the text is added and reset afterwards. Prompts show nothing and only fill the prompt
 * state.
 */
#include "messages/speech_messages.h"

#include "appstate/app.h"
#include "base/report.h"
#include "config/config.h"
#include "gfx/graphic_manager.h"
#include "gump/core/gump_manager.h"
#include "gump/text/bark_gump.h"
#include "gump/text/input_window.h"
#include "gump/text/text_manager.h"
#include "language/language.h"
#include "language/translation_server.h"
#include "messages/message_links.h"
#include "messages/message_reader.h"
#include "net/message_catalogue.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <cstdio>
#include <string>

namespace {

constexpr uint32_t kNameBytes = 30;
constexpr size_t kMaxNameChars = kNameBytes - 1;
// A longer text is cut at this many units, not refused.
constexpr uint32_t kMaxUnicodeUnits = 2048;
// A numbered text must stay below this: 1023 units are shown, 1024 give an error text instead.
constexpr size_t kMaxLineUnits = 1024;
// Speech of the 8-bit route's type 10 is added with the last option of CObj::AddText set: a text
// that the trimming of the object's speech leaves alone.
constexpr int kKeptSpeechType = 1;

// The type byte as the server sends it. Values without a name here, such as 3 or 9, take the
// default branch of the routes and are shown as plain speech.
enum SpeechType { Speech = 0, Broadcast = 1, Emote = 2, Hidden = 5, Label = 6, Replace = 7, Kept = 10 };

// The speaker's name field: at most 29 characters, ending at its first zero.
std::string readName(MessageReader& r) { return r.text(kNameBytes, kMaxNameChars); }

// Big-endian UTF-16 up to a zero unit, the message's end (an odd last byte is dropped) or `cap` units.
std::u16string readUnicodeText(MessageReader& r, uint32_t cap)
{
    uint32_t units = r.remaining() / 2;
    if (units > cap) units = cap;
    const uint8_t* p = r.bytes(units * 2);
    std::u16string text;
    // A null p ends the loop before its first step, so a failed read gives an empty text.
    for (uint32_t i = 0; p && i < units; ++i) {
        // The high byte comes first: the bytes 0x04 0x10 make the unit 0x0410.
        char16_t u = static_cast<char16_t>((p[2 * i] << 8) | p[2 * i + 1]);
        if (u == 0) break;
        text.push_back(u);
    }
    return text;
}

// Null stands both for a text without speaker and for a serial that is not known; the routes show
// either as a system line.
CObj* speakerOf(uint32_t serial)
{
    return serial == kNoSpeaker ? nullptr : CObjectManager::FindObject(serial);
}

// While this is true both routes drop their texts; nothing is kept for later.
bool deathFadeRunning() { return GraphicManager::deathFadeStep() != 0; }

// The journal tags of the next overhead text: the speaker's name with speech (kind 2), "You see: "
// with a label (kind 3).
void tagSpeech(const char* name) { TextManager::SetSpeakerPrefix(name); }
void tagLabel() { TextManager::SetYouSeePrefix(); }

void ShowSystemUnicodeText(uint16_t hue, int font, const char16_t* text, const char* language)
{
    // The tag has to be reset before the bark is made, or one set for another text could reach
    // this line.
    TextManager::prefix() = BarkPrefix{};  // kind 1: no speaker
    CUnicodeBarkGump::Create(nullptr, text, hue, font, language, nullptr);
}

// Trims the object's texts before adding one, whereas SetUnicodeText clears them all so that the
// new text stands alone.
void AddUnicodeText(CObj& object, const char16_t* text, uint16_t hue, int font, const char* language, CGump* parent)
{
    object.TrimTexts();
    CUnicodeBarkGump::Create(&object, text, hue, font, language, parent);
}

void SetUnicodeText(CObj& object, const char16_t* text, uint16_t hue, int font, const char* language, CGump* parent)
{
    object.ClearTexts();
    CUnicodeBarkGump::Create(&object, text, hue, font, language, parent);
}

// True when the translation server took the text: it is shown when the translation comes back.
bool sentForTranslation(uint32_t serial, const char* language, const char16_t* text)
{
    // Both the player's option and the server's own state must allow it. The source language is
    // set before the text is handed over, and a result of -1 means it was not taken, so the caller
    // shows the original.
    if (!config().TranslationServer || !LanguageTranslationServer::isEnabled()) return false;
    if (!LanguageTranslationServer::setSourceLanguage(language)) return false;
    return LanguageTranslationServer::translate(nullptr, text, ShowTranslatedText, nullptr, serial) != -1;
}

// ---- handlers

struct SpeechHeader {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint8_t type = 0;
    uint16_t hue = 0;
    uint16_t font = 0;
};

// The order of the reads is the layout of the message: 4 + 2 + 1 + 2 + 2 = 11 bytes. Nothing is
// checked here; the caller asks ok() once it has read its own fixed fields too.
SpeechHeader readHeader(MessageReader& r)
{
    SpeechHeader h;
    h.serial = r.u32();
    h.graphic = r.u16();
    h.type = r.u8();
    h.hue = r.u16();
    h.font = r.u16();
    return h;
}

void HandleSpeech(const PacketView& m)
{
    MessageReader r(m);
    SpeechHeader h = readHeader(r);
    std::string name = readName(r);
    // Tested before the text is read, so only the fixed fields are required and an empty text
    // still goes on to the route.
    if (!r.ok()) {
        ZQReport::error("8-bit speech: message of %u bytes is too short; ignored.\n", r.length());
        return;
    }
    std::string text = r.textToEnd();
    RouteSpeech(h.serial, h.graphic, h.type, h.hue, h.font, name.c_str(), text.c_str());
}

// The three letters of a language field (a fourth byte, if any, ends it).
std::string readLanguage(MessageReader& r)
{
    return r.text(4, 3);
}

void HandleUnicodeSpeech(const PacketView& m)
{
    MessageReader r(m);
    SpeechHeader h = readHeader(r);
    std::string language = readLanguage(r);
    std::string name = readName(r);
    if (!r.ok()) {
        ZQReport::error("UTF-16 speech: message of %u bytes is too short; ignored.\n", r.length());
        return;
    }
    std::u16string text = readUnicodeText(r, kMaxUnicodeUnits);
    RouteUnicodeSpeech(h.serial, h.graphic, h.type, h.hue, h.font, language.c_str(), name.c_str(), text.c_str());
}

// This message carries no language field, so the user's own language code goes to the route in its
// place.
void HandleNumberedText(const PacketView& m)
{
    MessageReader r(m);
    SpeechHeader h = readHeader(r);
    uint32_t number = r.u32();
    std::string name = readName(r);
    if (!r.ok()) {
        ZQReport::error("numbered text: message of %u bytes is too short; ignored.\n", r.length());
        return;
    }
    // A failed lookup also yields a line, the error text, which is then shown as if it had been
    // spoken.
    std::u16string line = NumberedText(number);
    RouteUnicodeSpeech(h.serial, h.graphic, h.type, h.hue, h.font, LanguageManager::getUserLanguageCodeString(),
                       name.c_str(), line.c_str());
}

void takePrompt(const PacketView& m, bool unicode)
{
    MessageReader r(m);
    uint32_t serial = r.u32();
    uint32_t id = r.u32();
    // Still read, so that a message ending before this field fails the check below.
    r.u32();  // the prompt's type is not used
    if (!r.ok()) {
        ZQReport::error("prompt: message of %u bytes is too short; ignored.\n", r.length());
        return;
    }
    // The prompt's text is not shown: the next typed line answers it.
    PromptState& p = promptState();
    // Set only after the check, so a short message leaves a waiting prompt as it was; a complete
    // one replaces it.
    p.active = true;
    p.unicode = unicode;
    p.serial = serial;
    p.id = id;
}

void HandlePrompt(const PacketView& m) { takePrompt(m, false); }
void HandleUnicodePrompt(const PacketView& m) { takePrompt(m, true); }

}  // namespace

void MaskUnicodeObscenities(char16_t* text)
{
    if (!text) return;
    std::string copy;
    // Each unit gives exactly one character, which keeps the indexes of both texts equal. Units
    // from 128 up become spaces.
    for (const char16_t* p = text; *p; ++p) copy.push_back(*p < 128 ? static_cast<char>(*p) : ' ');
    std::string masked = copy;
    MaskObscenities(masked.data());
    // Only characters that the masking changed are written back. The units that became spaces are
    // skipped and keep their own value.
    for (size_t i = 0; i < copy.size(); ++i)
        if (text[i] < 128 && masked[i] != copy[i]) text[i] = static_cast<unsigned char>(masked[i]);
    MaskObscenitiesInPlace(text);
}

// The graphic is not used. A broadcast is settled before the speaker is looked up, so the ignore
// list has no say in it.
void RouteSpeech(uint32_t serial, uint16_t, int type, uint16_t hue, int font, const char* name, const char* text)
{
    if (!name || !text || deathFadeRunning()) return;
    std::string line = text;
    // The masking writes into its argument, hence the copy in line; the speaker's name is not
    // masked.
    if (config().ObscenityFilter) MaskObscenities(line.data());

    if (type == Broadcast) {
        std::string shown = serial == kNoSpeaker ? "[System]: " + line : std::string(name) + ": " + line;
        ShowSystemText(shown.c_str(), hue, font);
        return;
    }
    if (type == Hidden || type > Kept) return;
    if (type == Label && serial == kNoSpeaker) {
        ShowSystemText(line.c_str(), hue, font);
        return;
    }
    CObj* speaker = speakerOf(serial);
    if (!speaker) {
        ShowSystemText(line.c_str(), hue, font);
        return;
    }
    if (CApp::IsIgnored(serial)) return;
    // The tag must be set before the text is added, since it belongs to the next text made. Only a
    // label passes on the speaker's parent gump.
    switch (type) {
    case Label:
        tagLabel();
        speaker->AddText(line.c_str(), hue, font, CGumpManager::FindParentGump(speaker), 0);
        break;
    case Replace:
        tagSpeech(name);
        speaker->SetText(line.c_str(), hue, font, nullptr);
        break;
    case Kept:
        tagSpeech(name);
        speaker->AddText(line.c_str(), hue, font, nullptr, kKeptSpeechType);
        break;
    default:
        tagSpeech(name);
        speaker->AddText(line.c_str(), hue, font, nullptr, 0);
        break;
    }
    TextManager::prefix() = BarkPrefix{};  // a text that made no bark leaves no tag behind
}

void RouteUnicodeSpeech(uint32_t serial, uint16_t, int type, uint16_t hue, int font, const char* language,
                        const char* name, const char16_t* text)
{
    if (!name || !text || deathFadeRunning()) return;
    std::u16string line = text;
    if (config().ObscenityFilter) MaskUnicodeObscenities(line.data());

    // Unlike the 8-bit route, this one shows no broadcasts, and type 10 is dropped with the other
    // high types.
    if (type == Broadcast || type == Hidden || type > 9) return;
    CObj* speaker = type == Label && serial == kNoSpeaker ? nullptr : speakerOf(serial);
    if (!speaker) {
        ShowSystemUnicodeText(hue, font, line.c_str(), language);
        return;
    }
    if (CApp::IsIgnored(serial)) return;
    switch (type) {
    case Label:
        tagLabel();
        AddUnicodeText(*speaker, line.c_str(), hue, font, language, CGumpManager::FindParentGump(speaker));
        break;
    case Replace:
        tagSpeech(name);
        SetUnicodeText(*speaker, line.c_str(), hue, font, language, nullptr);
        break;
    default:
        // Only plain speech is offered for translation, after masking, so the server gets the
        // masked words. Returning here is fine for the tag, as none has been set yet.
        if (sentForTranslation(serial, language, line.c_str())) return;
        tagSpeech(name);
        AddUnicodeText(*speaker, line.c_str(), hue, font, language, nullptr);
        break;
    }
    TextManager::prefix() = BarkPrefix{};
}

std::u16string NumberedText(uint32_t number)
{
    // For example "Error (TID): Null string : 1042971".
    auto error = [number](const char* what) {
        return utf8ToUnicode(std::string("Error (TID): ") + what + " : " + std::to_string(number));
    };
    char section[16];
    int64_t line = 0;
    if (number < 1000000u) {
        std::snprintf(section, sizeof section, "cliloc-1");
        line = static_cast<int64_t>(number) - 500000;
    } else {
        std::snprintf(section, sizeof section, "cliloc%02u", (number - 1000000u) / 1000u);
        line = (number - 1000000u) % 1000u;
    }
    if (line < 0) return error("Line number less than zero");
    const UnicodeString* found = nullptr;
    if (LanguageSection* s = LanguageManager::loadSection(section, static_cast<const char*>(nullptr), section))
        found = s->getStr(static_cast<int>(line), true);
    const char* user = LanguageManager::getUserLanguageCodeString();
    const char* fallback = LanguageManager::getDefaultLanguageCodeString();
    // The default language is tried only if it differs from the user's, as the same section would
    // otherwise be searched twice. The codes are compared by content, not by pointer.
    if ((!found || !found->text()) && user && fallback && std::string(user) != fallback) {
        if (LanguageSection* s = LanguageManager::loadSection(section, fallback, section, false, false, true))
            found = s->getStr(static_cast<int>(line), true);
    }
    if (!found || !found->text()) return error("Null string");
    if (found->length() >= kMaxLineUnits) return error("String too Long");
    // The caller gets its own copy, independent of the section's storage.
    return std::u16string(found->text(), found->length());
}

void InstallSpeechHandlers()
{
    installPacketHandler(0x1C, HandleSpeech);
    installPacketHandler(0xAE, HandleUnicodeSpeech);
    installPacketHandler(0xC1, HandleNumberedText);
    installPacketHandler(0x9A, HandlePrompt);
    installPacketHandler(0xC2, HandleUnicodePrompt);
}
