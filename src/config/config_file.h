// Reading and writing the configuration files: where a file is read from and written to, the line
// scanner shared by the readers and writers, and the single-key rewrite.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Calls f(lineStart, nextLineStart, lineText) for every line of text. A line ends at CR, LF or the
// end; a CR LF or LF CR pair is one line end. Lines are cut at CApp::kReadLineMax characters.
void forEachConfigLine(const std::string& text,
                       const std::function<void(size_t start, size_t next, const std::string& line)>& f);

// The line end a file's text uses: the one its first line ends with (CR LF, LF, CR or LF CR); LF
// for a text without one (a new file). Writers keep it, so a file edited on either system keeps
// one kind of line end.
std::string configLineEnd(const std::string& text);

// The text with the line end appended when its last line lacks one (empty stays empty), so that a
// line appended after it starts a line of its own.
std::string withFinalLineEnd(const std::string& text, const std::string& lineEnd);

// The whole text of a client file by its relative name: the config folder's copy when there is
// one (the client writes there), else the first found on the file manager's search paths.
bool readClientFile(const std::string& relPath, std::string& out);

// Replaces the config folder's copy of a client file atomically, unless it already holds exactly
// this text. createFolder: make missing folders. Inside a ClientFileBatch the text is kept (and
// read back by readClientFile) until the batch closes.
bool writeClientFile(const std::string& relPath, const std::string& text, bool createFolder);

// While one is alive, client files are written once each, with their last text, when the
// outermost batch ends: a start that sets several keys of "zq.cfg" writes it at most once.
class ClientFileBatch {
public:
    ClientFileBatch();
    ~ClientFileBatch();
    ClientFileBatch(const ClientFileBatch&) = delete;
    ClientFileBatch& operator=(const ClientFileBatch&) = delete;
};

// A setting that what the server sends may change again and again (the last tip shown, the last
// notice seen): its key's line is kept with its last value until flushConfigDirectives writes it,
// which the frame step does (at most once a frame) and the client's end. A flood of such messages
// thus writes "zq.cfg" once a frame at most, not once a message.
void saveConfigDirectiveSoon(const char* key, const char* value);
// Writes the lines saveConfigDirectiveSoon kept, each file once; false when one could not be
// written (the error is logged by the write).
bool flushConfigDirectives();
// The kept lines are dropped unwritten (tests between cases).
void forgetConfigDirectives();

// The absolute path of the config folder's copy of a client file.
std::string clientFilePath(const std::string& relPath);

// Rewrites the file's first line of the key (ignoring letter case) to "key=" with an empty value,
// keeping every other byte; used to take a password out of an older file.
void blankKeyInConfigFile(const std::string& relPath, const char* key);
