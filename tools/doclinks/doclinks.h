// The check of what the repository's documents name: every repository path and every
// `path:Symbol` that README.md, docs/*.md and the README.md of every folder write in backticks,
// and every relative link target, must exist; a symbol must appear in the file it is named with.
//
// A backticked span without spaces is a path when its first component is a top-level source
// folder (src, tests, testkit, tools, docs, bench, fuzz, scripts, cmake, .ci), a folder of src/ or
// testkit/ or of the document's own folder, or when it ends in a source or document extension
// (.h, .cpp, .md, .txt, .sh, .cmake, .py). It is looked for beside the document first, then from
// the repository's root, then as the code includes it (from src/, then from testkit/). A "*" in its
// last component must match at least one entry. A path may carry a symbol after one colon:
// `src/app/winmain.cpp:kStartupSteps`, `src/app/frame_step.cpp:CApp::Update`; each part of a
// qualified name must appear in the file as a whole word.
#pragma once

#include <string>
#include <vector>

namespace doclinks {

struct Finding {
    std::string document;  // relative to the root, e.g. "src/net/README.md"
    int line = 0;
    std::string message;
};

// The documents the check reads under root: README.md, docs/*.md and every README.md inside the
// top-level source folders, in sorted order, relative to root.
std::vector<std::string> documents(const std::string& root);

// Checks one document's text as if it stood at root/documentRel.
std::vector<Finding> checkDocument(const std::string& root, const std::string& documentRel,
                                   const std::string& text);

// Checks every document of documents(root); `checked` (if given) receives the number of paths and
// symbols the documents named.
std::vector<Finding> checkTree(const std::string& root, int* checked = nullptr);

// Every folder of src/ (at any depth) and of testkit/ (one level down) must carry a README.md that
// says what it holds: one finding, at line 0 of the missing README.md, per folder without one.
std::vector<Finding> foldersWithoutReadme(const std::string& root);

// "document:line: message".
std::string format(const Finding& f);

}  // namespace doclinks
