// zq-fake-messenger: a stand-in for the messenger program, started by the client as "vqn" in the
// install folder. It reads the password and the two tokens on its standard input, listens on
// 127.0.0.1 at the port of its "-O:" argument, and takes only a peer whose first line is the client's
// token ("/t " and the "C:" token, within five seconds): any other peer is refused and closed before
// anything is sent to it. To the client it proves itself with its own token as its first line and then speaks
// the line protocol (UTF-16LE lines ended by a zero unit; a command's argument follows its two-unit
// prefix and two separator units, CR LF here, but for the notice "/K", whose text follows one space): it keeps a demo mailbox and address book,
// answers "/s", "/b", "/r" and "/g", files a sent mail ("/x") in the mailbox (dated when it was sent), deletes ("/o"), marks
// read ("/j"), edits ("/a") and removes ("/v") addresses. A game master "Counsellor" chats with the
// player: the link in the welcome mail (a "/g" for the page "staffchat") makes it ask for a staff
// chat ("/i" with a new session number); it echoes the player's staff chat lines ("/m") and ends the
// session ("/e") after the line "bye".
//
// Environment (tests):
//   ZQ_FAKE_MESSENGER_RECORD=FILE  appends "arg: ...", "stdin: ...", "fd: N", "peer proved itself" or
//                                  "peer refused" and every received line after the proof ("recv:
//                                  ...", CR and LF written as \r and \n) to FILE
//   ZQ_FAKE_MESSENGER_MODE=        impostor (a wrong token first), hostile (split, joined, short and
//                                  over-long lines after the token), staffchat (a staff chat request
//                                  after the token), silent (never listens); floods after the token,
//                                  of ZQ_FAKE_MESSENGER_FLOOD repeats, while reading nothing (and
//                                  with a small receive buffer, so that the client's sends back up):
//                                  flood-p ("/p" lines), long-lines (lines longer than the client's
//                                  receive area), endless (one line of that many bytes); each ends
//                                  with the notice "/K after the flood", then serves as usual
//
// Command line (tests start it so themselves): "--squat=line" or "--squat=zeros" with "-O:<port>"
// makes it a program that took the messenger port: it reads no input, proves nothing, and streams
// one endless line (or zero units) to every peer until the peer goes.
#include "platform/tcp_socket.h"

#include <sys/socket.h>

#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string g_record;

// The page the welcome mail's link asks for, and the game master who answers it with a staff chat.
constexpr const char* kStaffChatPage = "staffchat";
constexpr const char* kStaffName = "Counsellor";

void record(const std::string& line)
{
    if (g_record.empty()) return;
    if (FILE* f = std::fopen(g_record.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

std::string utf8(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        if (c == u'\r') out += "\\r";
        else if (c == u'\n') out += "\\n";
        else if (c < 0x80) out.push_back(static_cast<char>(c));
        else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string wide(const std::string& text)
{
    std::u16string out;
    for (unsigned char c : text) out.push_back(c);
    return out;
}

std::vector<uint8_t> bytesOf(const std::u16string& line)
{
    std::vector<uint8_t> out;
    for (char16_t c : line) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

struct Mail {
    int id = 0;
    std::string to, toAddress, from, fromAddress, subject, date, body;
    int read = 0;
};

struct Address {
    std::string address, name, comment;
};

struct Mailbox {
    std::string own;  // the own address
    std::vector<Mail> mails;
    std::vector<Address> addresses;
    int nextId = 1;

    void add(Mail m)
    {
        m.id = nextId++;
        mails.push_back(std::move(m));
    }

    std::u16string list() const
    {
        std::string out;
        for (const Mail& m : mails) {
            out += std::to_string(m.id) + "\r\n";
            out += "To: <" + m.toAddress + "> \"" + m.to + "\"\r\n";
            out += "From: <" + m.fromAddress + "> \"" + m.from + "\"\r\n";
            out += "Date: " + m.date + "\r\n";
            out += "Subject: " + m.subject + "\r\n";
            out += "Read: " + std::to_string(m.read) + "\r\n";
        }
        return wide(out);
    }

    std::u16string book() const
    {
        std::string out;
        for (const Address& a : addresses) out += "<" + a.address + "> \"" + a.name + "\" (" + a.comment + ")\r\n";
        out += ".\r\n";
        return wide(out);
    }
};

Mailbox demoMailbox(const std::string& own)
{
    Mailbox box;
    box.own = own;
    box.add({0, "", "", "Guildmaster Irsa", "1001@mail.zq.invalid", "Welcome to the guild",
             "Thu, Dec 30 10:15:00 1999 UT",
             "Welcome, traveller!<BR>The guild hall lies east of the bridge. <B>Bring your greeting card.</B><BR>"
             "Lost? <A INT HREF=\"" + std::string(kStaffChatPage) + "\">Ask a game master</A> for a chat.", 0});
    box.add({0, "", "", "Guildmaster Irsa", "1001@mail.zq.invalid", "Your first task", "Wed, Jan 05 08:00:00 2005 UT",
             "Gather ten bundles of reeds by the river.", 1});
    box.add({0, "", "", "Tomas the Smith", "1002@mail.zq.invalid", "Armour is ready", "Fri, Feb 04 17:30:00 2005 UT",
             "Your helm is mended. Come by the forge.", 0});
    box.addresses.push_back({"1001@mail.zq.invalid", "Guildmaster Irsa", "the guild hall"});
    box.addresses.push_back({"1002@mail.zq.invalid", "Tomas the Smith", "the forge"});
    box.addresses.push_back({"1003@mail.zq.invalid", "Wren", ""});
    return box;
}

// A mail's date header for the time, in universal time: "Sat, Jan 01 12:00:00 2000 UT" (the weekday
// with its comma, the month's three letters, the day, the time, the year, the zone), which is the
// form the client's mail list reads. The names are English whatever the program's locale.
std::string mailDate(std::time_t when)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm t{};
    if (!gmtime_r(&when, &t)) return "Thu, Jan 01 00:00:00 1970 UT";
    char out[48];
    std::snprintf(out, sizeof out, "%s, %s %02d %02d:%02d:%02d %d UT", kDays[t.tm_wday % 7], kMonths[t.tm_mon % 12],
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
    return out;
}

std::string field(const std::string& text, char open, char close)
{
    size_t a = text.find(open);
    if (a == std::string::npos) return std::string();
    size_t b = text.find(close, a + 1);
    return text.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
}

std::string narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    return out;
}

class Session {
public:
    Session(platform::TcpSocket& socket, Mailbox& box) : m_socket(socket), m_box(box) {}

    bool send(const std::u16string& line)
    {
        std::vector<uint8_t> b = bytesOf(line);
        return sendBytes(b);
    }
    bool sendBytes(const std::vector<uint8_t>& b) { return m_socket.sendAll(b.data(), b.size(), 5000); }

    // The peer's first line, within five seconds: it must be the client's token line. False (the
    // peer is to be closed) for any other line, a silent peer or one that goes.
    bool proven(const std::string& clientToken)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::u16string line;
        while (!nextLine(line)) {
            if (m_gone || std::chrono::steady_clock::now() > deadline) return false;
            readSome(100);
        }
        return !clientToken.empty() && (line == u"/t " + wide(clientToken) + u"\r\n" || line == u"/t " + wide(clientToken));
    }

    // Reads and answers until the client goes.
    void run()
    {
        for (;;) {
            std::u16string line;
            while (nextLine(line)) {
                record("recv: " + utf8(line));
                if (!answer(line)) return;
            }
            if (m_gone) return;
            readSome(1000);
        }
    }

private:
    // Waits up to waitMs for bytes and appends them; m_gone when the peer has gone.
    void readSome(uint32_t waitMs)
    {
        uint8_t chunk[4096];
        platform::SocketReadiness r = m_socket.poll(false, waitMs);
        if (r.failed) {
            m_gone = true;
            return;
        }
        if (!r.readable) return;
        platform::IoResult got = m_socket.recv(chunk, sizeof chunk);
        if (got.status == platform::IoStatus::WouldBlock) return;
        if (got.status != platform::IoStatus::Ok || got.bytes == 0) {
            m_gone = true;
            return;
        }
        m_buffer.insert(m_buffer.end(), chunk, chunk + got.bytes);
    }
    // The next whole line held, taken from the buffer.
    bool nextLine(std::u16string& line)
    {
        size_t end = 0;
        while (end + 1 < m_buffer.size() && !(m_buffer[end] == 0 && m_buffer[end + 1] == 0)) end += 2;
        if (end + 1 >= m_buffer.size()) return false;
        line.clear();
        for (size_t i = 0; i < end; i += 2) line.push_back(static_cast<char16_t>(m_buffer[i] | m_buffer[i + 1] << 8));
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<long>(end + 2));
        return true;
    }

    bool answer(const std::u16string& line)
    {
        std::string text = narrow(line);
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
        std::string command = text.substr(0, 2);
        std::string arg = text.size() > 3 ? text.substr(3) : std::string();
        if (command == "/s") return send(u"/s\r\n" + m_box.list());
        if (command == "/b") return send(u"/b\r\n" + m_box.book());
        if (command == "/r") {
            int id = std::atoi(arg.c_str());
            for (Mail& m : m_box.mails)
                if (m.id == id) {
                    std::string body = std::to_string(id) + "\r\nSubject: " + m.subject + "\r\n\r\n" + m.body + "\r\n.\r\n";
                    return send(u"/r\r\n" + wide(body));
                }
            return send(u"/r\r\n" + wide(std::to_string(id) + "\r\nDEAD\r\n"));
        }
        if (command == "/g") {
            // The welcome mail's link asks a game master for a chat: a staff chat request comes.
            if (arg == kStaffChatPage) return send(u"/i\r\n" + wide(std::to_string(++m_staffSessions) + " " + kStaffName));
            return send(u"/h\r\n<TITLE>Orvane Online</TITLE><BODY><H1>The town crier</H1>Page " + wide(arg) +
                        u"<BR>The market opens at dawn.</BODY>");
        }
        if (command == "/x") {
            // The mail text follows "/x\r\n": To, From and Subject lines, an empty line, the body.
            Mail m;
            size_t headerEnd = text.find("\r\n\r\n");
            std::string header = text.substr(0, headerEnd);
            m.body = headerEnd == std::string::npos ? std::string() : text.substr(headerEnd + 4);
            size_t at = 0;
            while (at < header.size()) {
                size_t end = header.find("\r\n", at);
                std::string h = header.substr(at, end == std::string::npos ? std::string::npos : end - at);
                if (h.rfind("To: ", 0) == 0) {
                    m.toAddress = field(h, '<', '>');
                    m.to = field(h, '"', '"');
                } else if (h.rfind("From: ", 0) == 0) {
                    m.fromAddress = field(h, '<', '>');
                    m.from = field(h, '"', '"');
                } else if (h.rfind("Subject: ", 0) == 0) {
                    m.subject = h.substr(9);
                }
                if (end == std::string::npos) break;
                at = end + 2;
            }
            // Dated when it was sent, so that it sorts after the mails before it.
            m.date = mailDate(std::time(nullptr));
            // A mail to oneself, or to anyone in this demo, lands in the mailbox as a received one.
            m.to.clear();
            m.toAddress.clear();
            m_box.add(m);
            return send(u"/p");
        }
        if (command == "/o") {
            int id = std::atoi(arg.c_str());
            for (size_t i = 0; i < m_box.mails.size(); ++i)
                if (m_box.mails[i].id == id) m_box.mails.erase(m_box.mails.begin() + static_cast<long>(i));
            return true;
        }
        if (command == "/j") {
            int id = std::atoi(arg.c_str());
            for (Mail& m : m_box.mails)
                if (m.id == id) m.read = 1;
            return true;
        }
        if (command == "/a") {
            // "<own> <address> "name" (comment)": the entry's new comment.
            std::string entry = arg.substr(arg.find('>') == std::string::npos ? 0 : arg.find('>') + 1);
            std::string address = field(entry, '<', '>');
            for (Address& a : m_box.addresses)
                if (a.address == address) a.comment = field(entry, '(', ')');
            return true;
        }
        if (command == "/v") {
            std::string address = field(arg, '<', '>');
            for (size_t i = 0; i < m_box.addresses.size(); ++i)
                if (m_box.addresses[i].address == address)
                    m_box.addresses.erase(m_box.addresses.begin() + static_cast<long>(i));
            return true;
        }
        if (command == "/m") {
            // "<session> <name> <text>": the line comes back, as the staff member's program shows it;
            // "bye" makes the game master end the session after it.
            if (!send(u"/m\r\n" + wide(arg))) return false;
            const std::string session = arg.substr(0, arg.find(' '));
            const size_t textAt = arg.find(' ', session.size() + 1);
            std::string said = textAt == std::string::npos ? std::string() : arg.substr(textAt + 1);
            for (char& c : said) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (said == "bye") return send(u"/e\r\n" + wide(session + " " + kStaffName));
            return true;
        }
        return true;
    }

    platform::TcpSocket& m_socket;
    Mailbox& m_box;
    int m_staffSessions = 0;
    std::vector<uint8_t> m_buffer;
    bool m_gone = false;
};

// The floods of the modes above, then the notice that ends them.
void flood(Session& s, const std::string& mode, long repeats)
{
    std::vector<uint8_t> chunk;
    auto put = [&](const std::vector<uint8_t>& bytes) {
        chunk.insert(chunk.end(), bytes.begin(), bytes.end());
        if (chunk.size() < 65536) return true;
        bool ok = s.sendBytes(chunk);
        chunk.clear();
        return ok;
    };
    if (mode == "flood-p") {
        const std::vector<uint8_t> line = bytesOf(u"/p");
        for (long i = 0; i < repeats; ++i)
            if (!put(line)) return;
    } else if (mode == "long-lines") {
        const std::vector<uint8_t> line = bytesOf(u"/K " + std::u16string(40000, u'x'));
        for (long i = 0; i < repeats; ++i)
            if (!put(line)) return;
    } else if (mode == "endless") {
        const std::vector<uint8_t> units(65536, 'x');  // 'x' and 'x': one unit, never zero
        for (long sent = 0; sent < repeats; sent += static_cast<long>(units.size()))
            if (!put(units)) return;
        if (!put({0, 0})) return;
    }
    if (!chunk.empty() && !s.sendBytes(chunk)) return;
    s.send(u"/K after the flood");
    record("flood sent");
}

// A program that took the port: every peer gets one endless line (or zero units) until it goes.
int squat(uint16_t port, const std::string& what)
{
    platform::TcpListener listener;
    if (!listener.listen(port)) {
        std::fprintf(stderr, "zq-fake-messenger: cannot listen on port %u\n", static_cast<unsigned>(port));
        return 1;
    }
    record("squatting");
    const std::vector<uint8_t> chunk(65536, what == "zeros" ? 0 : 'x');
    for (;;) {
        std::unique_ptr<platform::TcpSocket> peer = listener.accept(60000);
        if (!peer) return 0;  // a minute without a peer
        record("squatter accepted");
        while (peer->sendAll(chunk.data(), chunk.size(), 10000)) {
        }
        record("squatter's peer gone");
    }
}

void hostileLines(Session& s)
{
    // Two lines in one write, a line split inside a unit, a short line and an over-long one.
    std::vector<uint8_t> joined = bytesOf(u"/K First notice");
    std::vector<uint8_t> second = bytesOf(u"/K Second notice");
    joined.insert(joined.end(), second.begin(), second.end());
    s.sendBytes(joined);
    std::vector<uint8_t> split = bytesOf(u"/K Split notice");
    s.sendBytes(std::vector<uint8_t>(split.begin(), split.begin() + 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    s.sendBytes(std::vector<uint8_t>(split.begin() + 5, split.end()));
    s.send(u"/p");
    s.send(u"/K");
    std::u16string longLine(40000, u'x');
    s.send(u"/K " + longLine);
    s.send(u"/p");
}

}  // namespace

int main(int argc, char** argv)
{
    if (const char* r = std::getenv("ZQ_FAKE_MESSENGER_RECORD")) g_record = r;
    const char* modeText = std::getenv("ZQ_FAKE_MESSENGER_MODE");
    const std::string mode = modeText ? modeText : "";
    uint16_t port = 5300;
    std::string own;
    std::string squatting;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        record("arg: " + a);
        if (a.rfind("-O:", 0) == 0) port = static_cast<uint16_t>(std::atoi(a.c_str() + 3));
        if (a.rfind("-U:", 0) == 0) own = a.substr(3);
        if (a.rfind("--squat=", 0) == 0) squatting = a.substr(8);
    }
    if (!squatting.empty()) return squat(port, squatting);
    const char* floodText = std::getenv("ZQ_FAKE_MESSENGER_FLOOD");
    const long repeats = floodText ? std::atol(floodText) : 10000;
    if (DIR* d = opendir("/proc/self/fd")) {
        int self = dirfd(d);
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            int fd = std::atoi(e->d_name);
            if (fd != self) record("fd: " + std::to_string(fd));
        }
        closedir(d);
    }
    std::string password, token, clientToken;
    char line[1024];
    while (std::fgets(line, sizeof line, stdin)) {
        std::string l = line;
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
        if (l.rfind("P:", 0) == 0) password = l.substr(2);
        if (l.rfind("T:", 0) == 0) token = l.substr(2);
        if (l.rfind("C:", 0) == 0) clientToken = l.substr(2);
    }
    record("stdin: password " + std::string(password.empty() ? "absent" : "given") + ", token " +
           std::string(token.empty() ? "absent" : "given") + ", client token " +
           std::string(clientToken.empty() ? "absent" : "given"));
    if (mode == "silent") {
        std::this_thread::sleep_for(std::chrono::seconds(30));
        return 0;
    }
    platform::TcpListener listener;
    if (!listener.listen(port)) {
        std::fprintf(stderr, "zq-fake-messenger: cannot listen on port %u\n", static_cast<unsigned>(port));
        return 1;
    }
    record("listening");
    Mailbox box = demoMailbox(own);
    for (;;) {
        std::unique_ptr<platform::TcpSocket> client = listener.accept(60000);
        if (!client) return 0;  // a minute without a client: the client is gone
        if (mode == "flood-p" || mode == "long-lines" || mode == "endless") {
            // A small receive buffer: what the client sends while the flood runs backs up into its
            // own send area.
            int small = 4096;
            ::setsockopt(client->handle(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        }
        Session session(*client, box);
        // Nothing goes to a peer, and nothing is taken from it, before it shows the client's token.
        if (!session.proven(clientToken)) {
            record("peer refused");
            continue;
        }
        record("peer proved itself");
        session.send(mode == "impostor" ? std::u16string(u"/t not-the-token") : u"/t " + wide(token));
        if (mode == "hostile") hostileLines(session);
        if (mode == "staffchat") session.send(u"/i\r\n42 Staff Member");
        if (mode == "flood-p" || mode == "long-lines" || mode == "endless") flood(session, mode, repeats);
        session.run();
        record("client gone");
    }
}
