// An install folder for the drawing tests: the art and gump art pairs (and any other files a test
// gives) written by the data generator, every other data file empty, and the file manager, the data
// cache and the patch file brought up on it.
#pragma once

#include "base/report.h"
#include "config/config.h"
#include "data/cdhdcache.h"
#include "data/filemanager.h"
#include "data/verdata.h"
#include "datagen/art_writer.h"
#include "datagen/datafiles.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace gfxtest {

// A w x h picture filled with `fill` between two guard rows, so that a write past a row's end or
// past the picture shows in a guard row.
struct GuardedPicture {
    static constexpr uint16_t kGuard = 0x5A5A;
    int w, h;
    std::vector<uint16_t> storage;
    GuardedPicture(int width, int height, uint16_t fill)
        : w(width), h(height), storage(static_cast<size_t>(width * (height + 2)), kGuard)
    {
        std::fill(storage.begin() + w, storage.begin() + w + w * h, fill);
    }
    uint16_t* pixels() { return storage.data() + w; }
    uint16_t at(int x, int y) const { return storage[static_cast<size_t>((y + 1) * w + x)]; }
    bool guardsIntact() const
    {
        for (int i = 0; i < w; ++i)
            if (storage[static_cast<size_t>(i)] != kGuard || storage[storage.size() - 1 - static_cast<size_t>(i)] != kGuard)
                return false;
        return true;
    }
};

class GfxDataTest : public testing::Test {
public:
    testkit::TempDir install{"zqgfx"};
    std::vector<datagen::Item> art;    // artidx.mul / art.mul
    std::vector<datagen::Item> gumps;  // gumpidx.mul / gumpart.mul
    std::vector<datagen::Item> skills; // skills.idx / skills.mul
    std::map<std::string, std::vector<uint8_t>> extraFiles;

    void TearDown() override
    {
        CDHDCache::shutdown();
        FileManager::shutdown();
        config() = ClientConfig{};
    }

    void addStatic(int32_t id, const datagen::Picture& p) { art.push_back({id, datagen::encodeStaticArt(p), 0}); }
    void addGump(int32_t id, const datagen::Picture& p)
    {
        datagen::GumpArtItemBytes g = datagen::encodeGumpArt(p);
        gumps.push_back({id, g.bytes, g.extra});
    }

    void writeFiles()
    {
        auto path = [&](int id) { return install.file(datagen::kDataFileNames[id]); };
        ASSERT_TRUE(datagen::writeMapFile(path(0), {}, 1));
        for (int index = 1; index < datagen::kDataFileCount; index += 2) {
            const std::vector<datagen::Item>* items =
                index == 3 ? &art : index == 11 ? &gumps : index == 15 ? &skills : nullptr;
            datagen::IndexedFile f = datagen::layOutItems(items ? *items : std::vector<datagen::Item>{}, 1);
            if (f.data.empty()) f.data.assign(4, 0);  // an empty file cannot be mapped
            ASSERT_TRUE(datagen::writeIndexedPair(path(index), path(index + 1), f));
        }
        for (const auto& [name, bytes] : extraFiles) ASSERT_TRUE(datagen::writeFile(install.file(name), bytes));
    }

    // Writes the files and brings the data files up (a maximum install: items read in place).
    void start()
    {
        writeFiles();
        ZQReport::start();
        FileManager::useInstallFolder(install.path());
        dataSettings().hdConfig = HdConfig::MaxHD;
        dataSettings().UseVerData = true;
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        LoadVersionFile();
    }

    // Drops the data files and brings them up again on what the members hold now.
    void restart()
    {
        CDHDCache::shutdown();
        FileManager::shutdown();
        writeFiles();
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        LoadVersionFile();
    }

    static std::string log() { return testkit::readTextFile(ZQReport::log().currentPath()); }
    static size_t linesContaining(const std::string& text)
    {
        size_t n = 0;
        for (const std::string& line : testkit::splitLines(log()))
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }
    // The reports the log's lines with the text stand for, in full or in a count (the log writes a
    // line repeated from one place three times, then counts it).
    static size_t reportsOf(const std::string& text)
    {
        ZQReport::log().writeCounts();
        return testkit::reportsIn(log(), text);
    }
};

}  // namespace gfxtest
