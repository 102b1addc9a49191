// The skills, profile and tips windows' tests: the text input fixture (test fonts, the client's
// wiring of keys and the mouse) with the demo's art for the three windows and their controls, the
// demo's skill names in the skills data, a recording connection for what the windows send, and
// writers of the messages that feed them.
#pragma once

#include "../gump/input_fixture.h"
#include "../gump/recording_connection.h"

#include "config/config_file.h"
#include "datagen/demo_controls.h"
#include "datagen/demo_journal_art.h"
#include "datagen/demo_options.h"
#include "datagen/demo_skills.h"
#include "ingame/skill_tables.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include "support/test_env.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace skillstest {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kPlayer = 0x00001234;

// The skills: "Aa" ... as the data holds them; odd numbers have a use button.
inline const std::vector<std::string>& names()
{
    static const std::vector<std::string> n = {"Fishing", "Archery", "Cooking", "Smithing", "Baking", "Weaving"};
    return n;
}

class SkillsTest : public gumptest::InputControlsTest {
public:
    testkit::RecordingConnection connection;

    void SetUp() override
    {
        InputControlsTest::SetUp();
        std::set<int32_t> added;
        auto add = [&](int32_t id, const datagen::Picture& p) {
            if (p.width > 0 && added.insert(id).second) addGump(id, p);
        };
        for (int32_t id : datagen::demoSkillsGumpIds()) add(id, datagen::demoSkillsGumpPicture(id));
        for (int32_t id : datagen::demoJournalArtIds()) add(id, datagen::demoJournalPicture(id));
        for (int32_t id : datagen::demoOptionsGumpIds()) add(id, datagen::demoOptionsGumpPicture(id));
        for (int32_t id : datagen::demoControlGumpIds()) add(id, datagen::demoControlGumpPicture(id));
        for (size_t i = 0; i < names().size(); ++i) {
            Bytes item{static_cast<uint8_t>(i % 2 ? 1 : 0)};
            item.insert(item.end(), names()[i].begin(), names()[i].end());
            skills.push_back({static_cast<int32_t>(i), item, 0});
        }
        skills.push_back({48, Bytes{0}, 0});  // the data's last record: a skill without a name
    }
    void TearDown() override
    {
        InputControlsTest::TearDown();
        delete CObjectManager::player;
        CObjectManager::player = nullptr;
        skillTables() = SkillTables{};
        SetSkillGumpPending(false);
    }

    void start(const Bytes& groups = {})
    {
        startControls(800, 600);
        std::filesystem::create_directories(testkit::configDir());
        std::filesystem::remove(clientFilePath("skillgrp.mul"));
        if (!groups.empty()) {
            ASSERT_TRUE(writeClientFile("skillgrp.mul", std::string(groups.begin(), groups.end()), false));
        }
        LoadSkillGroups();
        ASSERT_TRUE(connection.open());
        CObjectManager::player = new CPlayerMobile(kPlayer, 400, 0);
    }

    static Bytes savedGroups()
    {
        std::string text;
        readClientFile("skillgrp.mul", text);
        return Bytes(text.begin(), text.end());
    }

    // A variable-length message: id, its length, the body.
    static Bytes message(uint8_t id, const Bytes& body)
    {
        Bytes m{id, 0, 0};
        m.insert(m.end(), body.begin(), body.end());
        m[1] = static_cast<uint8_t>(m.size() >> 8);
        m[2] = static_cast<uint8_t>(m.size());
        return m;
    }
    static void be16(Bytes& b, uint32_t v)
    {
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(static_cast<uint8_t>(v));
    }
    static void be32(Bytes& b, uint32_t v)
    {
        be16(b, v >> 16);
        be16(b, v & 0xFFFF);
    }
    struct Skill {
        uint16_t number;  // from 1
        uint16_t value, base;
        uint8_t lock;
    };
    static Bytes skillList(uint8_t kind, const std::vector<Skill>& skills, bool terminated = true)
    {
        Bytes b{kind};
        for (const Skill& s : skills) {
            be16(b, s.number);
            be16(b, s.value);
            be16(b, s.base);
            b.push_back(s.lock);
        }
        if (terminated) be16(b, 0);
        return message(0x3A, b);
    }
    static PacketView view(const Bytes& m) { return PacketView{m.data(), static_cast<uint32_t>(m.size())}; }
};

}  // namespace skillstest
