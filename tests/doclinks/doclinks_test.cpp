// The document check on a small repository: which names in a document it takes for paths and
// symbols, where it looks for them, and what it reports, with the document and line, when a path
// is broken or a symbol is missing.
#include "doclinks.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// The small tree the tests run on. Each test builds its own Repo, so files one test adds are not
// part of another's tree. The cases further down count on these exact paths, words and headings,
// so renaming one here changes what they should report.
struct Repo {
    testkit::TempDir dir{"zqdoclinks"};
    Repo()
    {
        // The second heading is the target of `#running-the-client`: the anchor is the heading's
        // text in lower case with hyphens for spaces.
        write("README.md", "# top\n\n## Running the client\n");
        // The class and its member stand apart here, never as `CClientSock::Connect`. A qualified
        // name is therefore looked up part by part: `CClientSock::Poll` finds the class and is
        // reported for Poll alone.
        write("src/net/client_sock.h", "class CClientSock {\npublic:\n    int Connect(int port);\n};\n");
        write("src/net/client_sock.cpp", "int CClientSock::Connect(int port) { return port; }\n");
        // `kStartupSteps` also serves the whole-word case: `kStartup` is a prefix of it and must
        // still count as not mentioned.
        write("src/app/winmain.cpp", "const Step kStartupSteps[] = {};\n");
        write("testkit/shard/world_session.h", "struct WorldSession {};\n");
        write("tools/layering/main.cpp", "int main() {}\n");
        write("docs/architecture.md", "# map\n\n## The layers\n");
        write("build/demo/map0.mul", "");  // a build tree in the root: its paths are no repository paths
    }
    // ASSERT_TRUE needs a function that returns void and cannot stand in a constructor, which is
    // one reason the writing is done here. A failed write is recorded and ends this call only; the
    // caller carries on with an incomplete tree.
    void write(const std::string& rel, const std::string& text)
    {
        // `rel` has to be relative: with an absolute path, operator/ would drop the temporary
        // folder and the file would land outside it.
        std::filesystem::path p = std::filesystem::path(dir.path()) / rel;
        std::filesystem::create_directories(p.parent_path());
        ASSERT_TRUE(testkit::writeTextFile(p.string(), text));
    }
    // Takes the text as an argument, so `document` need not exist on disk: docs/map.md is never
    // written. The name still matters, since it appears in the reports and its folder is where
    // names beside the document are looked for.
    std::vector<std::string> check(const std::string& document, const std::string& text)
    {
        std::vector<std::string> out;
        for (const auto& f : doclinks::checkDocument(dir.path(), document, text)) out.push_back(doclinks::format(f));
        return out;
    }
};

// One row of the table. `name` becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct Case {
    const char* name;
    const char* document;
    const char* text;
    const char* expected;  // a part of the one report, or "" for none
};

class Names : public ::testing::TestWithParam<Case> {};

TEST_P(Names, AreReportedOnlyWhenTheyDoNotExist)
{
    const Case& c = GetParam();
    Repo repo;
    std::vector<std::string> found = repo.check(c.document, c.text);
    // The empty string needs its own branch: `find("")` matches any text at 0, so it could not
    // tell silence from a report.
    if (std::string(c.expected).empty()) {
        // The message is evaluated only when the expectation fails, when there is at least one
        // report, so `front()` never runs on an empty vector.
        EXPECT_TRUE(found.empty()) << found.front();
    } else {
        // This has to stop the test, as the next line reads `found[0]`. Two reports fail as well,
        // so one broken name must not be told twice.
        ASSERT_EQ(found.size(), 1u) << (found.empty() ? "no report" : found[0] + " and more");
        EXPECT_NE(found[0].find(c.expected), std::string::npos) << found[0];
    }
}

INSTANTIATE_TEST_SUITE_P(
    DocLinks, Names,
    ::testing::Values(
        Case{"PathFromTheRoot", "docs/map.md", "See `src/net/client_sock.h`.\n", ""},
        Case{"FolderFromTheRoot", "docs/map.md", "See `src/net/` and `tools/layering/`.\n", ""},
        Case{"PathAsTheCodeIncludesIt", "docs/map.md", "See `net/client_sock.h` and `shard/world_session.h`.\n", ""},
        Case{"PathBesideTheDocument", "src/net/README.md", "The connection: `client_sock.cpp`.\n", ""},
        Case{"SymbolInItsFile", "docs/map.md", "Start-up: `src/app/winmain.cpp:kStartupSteps`.\n", ""},
        Case{"QualifiedSymbol", "src/net/README.md", "`client_sock.cpp:CClientSock::Connect()` starts it.\n", ""},
        Case{"Wildcard", "docs/map.md", "The tools: `tools/layering/*.cpp`.\n", ""},
        Case{"CommandAcrossALineEnd", "docs/map.md", "Run `zq --world 1,1,0\n--data src/nowhere/` there.\n", ""},
        Case{"NotPaths", "docs/map.md",
             "`CApp::Update`, `--data DIR`, `build/src/zq`, `zq.cfg`, `NetAppHooks`, `127.0.0.1:2593`,\n"
             "`$XDG_CONFIG_HOME/zq`, `x.name = `, `http://example.net/a.h` and `-O1` name no file.\n",
             ""},
        Case{"BuildTreeBesideTheTopReadme", "README.md", "The demo: `build/demo` and `build/demo/none.bin`.\n", ""},
        Case{"CodeBlocksAreNotRead", "docs/map.md",
             "Run:\n\n    build/tools/zq-inspect `src/nothing.h`\n\n```\n`src/none.cpp`\n```\n", ""},
        Case{"UnclosedSpans", "docs/map.md", "An open `src/nowhere.h and a run of ``\nat the end ```", ""},
        Case{"DoubleBackticks", "docs/map.md", "``src/net/socket.h`` is gone.\n", "no src/net/socket.h"},
        Case{"BrokenPath", "docs/map.md", "Line one.\nThe old home: `src/net/socket.h`.\n",
             "docs/map.md:2: `src/net/socket.h`: no src/net/socket.h in the repository"},
        Case{"BrokenFileBesideTheDocument", "src/net/README.md", "See `client_socket.cpp`.\n",
             "src/net/README.md:1: `client_socket.cpp`: no client_socket.cpp"},
        Case{"BrokenFolder", "docs/map.md", "See `src/netw/`.\n", "no src/netw/"},
        Case{"AFileIsNoFolder", "docs/map.md", "See `src/net/client_sock.h/`.\n", "no src/net/client_sock.h/"},
        Case{"WildcardThatMatchesNothing", "docs/map.md", "See `tools/layering/*.py`.\n", "no tools/layering/*.py"},
        Case{"PathOutsideTheRepository", "docs/map.md", "See `../../etc/passwd.txt`.\n", "no ../../etc/passwd.txt"},
        Case{"MissingSymbol", "docs/map.md", "\n\nSee `src/app/winmain.cpp:kShutdownSteps`.\n",
             "docs/map.md:3: `src/app/winmain.cpp:kShutdownSteps`: src/app/winmain.cpp does not mention kShutdownSteps"},
        Case{"SymbolIsAWholeWord", "docs/map.md", "`src/app/winmain.cpp:kStartup`\n", "does not mention kStartup"},
        Case{"MissingMemberOfAClass", "docs/map.md", "`src/net/client_sock.h:CClientSock::Poll`\n",
             "does not mention Poll"},
        Case{"ALineNumberIsNoSymbol", "docs/map.md", "`src/app/winmain.cpp:12`\n", "is not a symbol's name"},
        Case{"SymbolOfAFolder", "docs/map.md", "`src/net/:CClientSock`\n", "is a folder"},
        Case{"Link", "src/net/README.md", "The [map](../../docs/architecture.md#the-layers).\n", ""},
        Case{"LinkToAnAnchorHere", "README.md", "See [running](#running-the-client).\n", ""},
        Case{"WebLink", "README.md", "[site](https://example.net/nothing.md)\n", ""},
        Case{"BrokenLink", "README.md", "See [the map](docs/overview.md).\n",
             "README.md:1: link to docs/overview.md: no docs/overview.md beside the document"},
        Case{"LinkToAMissingHeading", "README.md", "See [it](docs/architecture.md#the-platform-layer).\n",
             "no heading #the-platform-layer in docs/architecture.md"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(DocLinks, ReadsTheTopReadmeTheDocsAndEveryFoldersReadme)
{
    Repo repo;
    repo.write("src/net/README.md", "`client_sock.h`\n");
    repo.write("testkit/shard/README.md", "`world_session.h:WorldSession`\n");
    repo.write("docs/screenshots/README.md", "`nothing.h`\n");  // inside docs/: a folder's README too
    repo.write("docs/notes.txt", "`src/missing.h`\n");            // not a document
    repo.write("build/README.md", "`src/missing.h`\n");            // a build folder, not a source folder
    std::vector<std::string> docs = doclinks::documents(repo.dir.path());
    // The vectors are compared element by element, so the order of the documents is checked too.
    EXPECT_EQ(docs, (std::vector<std::string>{"README.md", "docs/architecture.md", "docs/screenshots/README.md",
                                              "src/net/README.md", "testkit/shard/README.md"}));
    int checked = 0;
    std::vector<doclinks::Finding> found = doclinks::checkTree(repo.dir.path(), &checked);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(doclinks::format(found[0]), "docs/screenshots/README.md:1: `nothing.h`: no nothing.h in the repository");
    // Three names are checked in five documents: `client_sock.h`, `world_session.h:WorldSession`
    // and `nothing.h`. The top README and docs/architecture.md hold headings only and add nothing,
    // and a path with its symbol counts once.
    EXPECT_EQ(checked, 3);
}

// A README in a parent folder does not excuse every subfolder: src/gump/core is reported although
// src/gump has one, while testkit/peers/transerv is covered by its parent's. tools/layering has
// none either and is not expected in the list.
TEST(DocLinks, NamesEveryFolderOfTheSourcesWithoutItsReadme)
{
    Repo repo;  // src/net, src/app, testkit/shard and tools/layering: none has a README yet
    repo.write("src/net/README.md", "The transport.\n");
    repo.write("src/gump/core/gump.h", "class CGump;\n");
    repo.write("src/gump/README.md", "The windows.\n");
    repo.write("testkit/peers/README.md", "The fake peers.\n");
    repo.write("testkit/peers/transerv/main.cpp", "int main() {}\n");  // told of in peers/README.md
    std::vector<std::string> missing;
    for (const auto& f : doclinks::foldersWithoutReadme(repo.dir.path())) missing.push_back(doclinks::format(f));
    // The path is that of the README that should exist, and the line is 0 because there is no text
    // to point into.
    EXPECT_EQ(missing, (std::vector<std::string>{
                           "src/app/README.md:0: missing: every folder says what it holds",
                           "src/gump/core/README.md:0: missing: every folder says what it holds",
                           "testkit/shard/README.md:0: missing: every folder says what it holds"}));
}

}  // namespace
