// FileManager: opens the client's own files by name through the search paths (the user's config
// folder, the install folder, the second "CD" folder, their tutorial folders and the configured
// ones), remembers where each name was found, and keeps a table of every file it opened.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class FileManager {
public:
    static constexpr int MAX_SEARCH_PATHS = 10;
    static constexpr int MAX_OPEN_FILES = 1000;
    static constexpr size_t MAX_SEARCH_PATH_LENGTH = 512;  // a search path is shorter than this
    static constexpr size_t MAX_NAME_LENGTH = 1024;        // given and actual names
    static constexpr size_t MAX_ACCESS_MODE_LENGTH = 8;
    static constexpr size_t MAX_CD_PATH_LENGTH = 1024;     // the CD path holds at most 1023 characters
    static constexpr size_t PATH_BUFFER_LENGTH = 4096;     // search path + name

    // The settings keys of the two data folders (in place of the registry's values).
    static constexpr const char* kExePathKey = "ExePath";
    static constexpr const char* kInstCdPathKey = "InstCDPath";

    static void startup();
    static void shutdown();
    static bool isStarted();

    // Appends a search path; a missing trailing "/" is added. A path too long for the table or
    // one path more than the table holds is an error report, and nothing is stored.
    static void addSearchPath(const char* path);
    static int numSearchPaths();
    static const char* getSearchPath(int i);

    // The install folder and the second folder, each ending in "/" (the second may be empty).
    static const char* getHDPath();
    static const char* getCDPath();
    static void setHDPath();
    static void setCDPath();
    // The folder written files go to (the user's config folder), ending in "/".
    static const char* getWritePath();

    // Opens a file named relative to the search paths ("hues.mul", "language\langcode.iff"). Modes
    // that write ("w", "a" or "+") use the config folder: "r+" first copies a file found on another
    // search path there. Null when the file is not found (or the name leaves the search paths).
    static std::FILE* open(const char* name, const char* mode);
    // Opens a full path as given.
    static std::FILE* openAbsolute(const char* path, const char* mode);
    static int seek(std::FILE* stream, long offset, int origin);
    static size_t read(void* buffer, size_t itemSize, size_t count, std::FILE* stream);
    static size_t write(const void* buffer, size_t itemSize, size_t count, std::FILE* stream);
    static int close(std::FILE* stream);

    // Reads a whole file. With a null buffer, allocates exactly the file's size into it with
    // MemoryManager::GetMem (tag "FileManager::load"; the caller frees it). A non-null buffer is
    // used when the file fits its capacity. Returns the bytes read, or 0 when nothing was loaded.
    static long load(const char* name, uint8_t*& buffer, long capacity = 0);

    static void reportOpenFiles();
    // Registers an open stream in the open-file table; false (with an error report) when the
    // table is full or a text is too long, and nothing is stored.
    static bool addFile(const char* givenName, const char* actualName, const char* accessMode, std::FILE* stream);

    // Finds `relativeName` under `folder`: the exact name first, else, component by component, the
    // first name in sorted order that matches ignoring letter case. Empty when there is none.
    static std::string findIgnoringCase(const std::string& folder, const std::string& relativeName);

    // Finds a file of the install itself (the network key file): in the install folder, then the
    // second folder, as the name stands and then ignoring case, never in the config folder, the
    // current folder or the other search paths. Its path, or empty when neither folder holds it.
    static std::string findInInstallFolders(const char* name);

    // Turns a relative name of the client's own ("language\langcode.iff") into a "/" path. Empty
    // when the name is absolute or climbs out of its folder ("..").
    static std::string toRelativePath(const char* name);

    // The path "ExePath" takes for a data folder given on the command line (`--data DIR`): the
    // folder's absolute path ending in "/", so that cutting after its last "/" keeps it whole.
    static std::string exePathForFolder(const std::string& folder);
    // Sets the two settings for this run only (the --data and --cd options).
    static void useInstallFolder(const std::string& folder);
    static void useCdFolder(const std::string& folder);

    // What the open-file table holds about a name (tests and tools); false when it is not there.
    struct FileInfo {
        std::string actualName;
        std::string accessMode;
        int openStreams = 0;
        int timesOpened = 0;
        int64_t size = 0;
        int numreads = 0;
    };
    static bool fileInfo(const char* givenName, FileInfo& out);
    static int numOpenFiles();
};
