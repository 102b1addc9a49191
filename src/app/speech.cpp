// The speech allowance, the speech queue and the spam notice.
#include "app/speech.h"

#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "base/report.h"
#include "base/unicode.h"
#include "net/builders.h"
#include "net/client_sock.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Copies the text into 16-bit units and closes it with a 0, so even a null text yields a valid,
// terminated buffer of one unit.
std::vector<uint16_t> units(const char16_t* text)
{
    std::vector<uint16_t> out;
    for (; text && *text; ++text) out.push_back(static_cast<uint16_t>(*text));
    out.push_back(0);
    return out;
}
}  // namespace

// An installed hook takes the whole call, null text included, and the code below it runs only when
// none is set. That path either sends at once and charges the text's length, or shows the notice
// and queues the line.
void SendSpeech(const char* text, int value, int mode)
{
    if (appHooks().sendSpeech) {
        appHooks().sendSpeech(text, value, mode);
        return;
    }
    CApp& app = theApp();
    if (!text) return;
    if (app.CanSpeak()) {
        uint32_t length = static_cast<uint32_t>(std::strlen(text));
        PacketStorage<4096> message;
        BuildSpeech(message, text, length, static_cast<uint8_t>(mode));
        sendToCurrentConnection(message);
        app.AddSpeechCost(static_cast<int32_t>(length));
    } else {
        // The notice comes before the queueing, so its estimate counts the lines already waiting
        // and not this one.
        CApp::ShowSpamMessage();
        CApp::QueueSpeech(text, value, mode);
    }
}

void SendUnicodeSpeech(const char16_t* text, int type, int colour)
{
    CApp& app = theApp();
    if (!text) return;
    if (app.CanSpeak()) {
        std::vector<uint16_t> wide = units(text);
        PacketStorage<4096> message;
        BuildUnicodeSpeech(message, wide.data(), static_cast<uint8_t>(type));
        sendToCurrentConnection(message);
        app.AddSpeechCost(static_cast<int32_t>(UnicodeStrLen(text)));
    } else {
        CApp::ShowSpamMessage();
        CApp::QueueUnicodeSpeech(text, type, colour);
    }
}

// Keeps its own copy of the text, since the line outlives the caller's buffer; null is stored as
// an empty line.
void CApp::QueueSpeech(const char* text, int value, int mode)
{
    QueuedSpeech e;
    e.narrow = text ? text : "";
    e.first = value;
    e.second = mode;
    theApp().m_speechQueue.push_back(std::move(e));
}

void CApp::QueueUnicodeSpeech(const char16_t* text, int type, int colour)
{
    QueuedSpeech e;
    // This flag tells SendQueuedSpeech which text to read and that the two numbers are type and
    // colour, not value and mode.
    e.unicode = true;
    e.wide = text ? std::u16string(text) : std::u16string();
    e.first = type;
    e.second = colour;
    theApp().m_speechQueue.push_back(std::move(e));
}

void CApp::ShowSpamMessage()
{
    CApp& app = theApp();
    int64_t sum = 0;
    for (const QueuedSpeech& e : app.m_speechQueue)
        sum += static_cast<int64_t>(e.unicode ? e.wide.size() : e.narrow.size());
    int64_t limit = app.spamLimit();
    // Whole division drops the remainder: with a limit of 100, an allowance of 250 and 180 queued
    // characters, 330 / 100 gives 3.
    int64_t seconds = (app.m_speechAllowance + sum - limit) / limit;
    char text[96];
    std::snprintf(text, sizeof text, "[Spam detected, speech queued for %lld seconds]", static_cast<long long>(seconds));
    if (appHooks().addSystemText) appHooks().addSystemText(text);
    else ZQReport::message("%s\n", text);
}

void CApp::SendQueuedSpeech()
{
    CApp& app = theApp();
    // CanSpeak is asked again for each line because every direct send adds its cost; what may not
    // go yet stays queued in order for a later call.
    while (!app.m_speechQueue.empty() && app.CanSpeak()) {
        QueuedSpeech e = std::move(app.m_speechQueue.front());
        app.m_speechQueue.pop_front();  // taken off first: the sender may queue again
        if (e.unicode) SendUnicodeSpeech(e.wide.c_str(), e.first, e.second);
        else SendSpeech(e.narrow.c_str(), e.first, e.second);
    }
}
