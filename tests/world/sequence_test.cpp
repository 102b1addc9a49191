// Action sequences over the demo island: effects, sounds and animations played in order and
// repeated, sound-only runs of any length in one call, records whose objects have gone, items as
// targets, closing all effects in the middle of a sequence, and a second open.
#include "effect_fixture.h"

#include "datagen/demo_effects.h"

#include <string>
#include <vector>

namespace {

using namespace worldtest;
namespace fx = datagen::demoeffects;
namespace w = datagen::demoworld;

class SequenceTest : public EffectTest {
public:
    std::vector<std::string> sounds;
    void SetUp() override
    {
        EffectTest::SetUp();
        CSequence::playSoundHook() = [this](int id, int x, int y, int z) {
            sounds.push_back(std::to_string(id) + "@" + std::to_string(x) + "," + std::to_string(y) + "," +
                             std::to_string(z));
        };
    }
    void TearDown() override
    {
        CSequence::playSoundHook() = nullptr;
        EffectTest::TearDown();
    }
    static void fixedSpark(int duration)
    {
        EffectManager::CreateGraphicEffect(2, nullptr, nullptr, fx::kSpark, w::kStandX + 1, w::kStandY + 1, 0, 0, 0, 0, 10,
                                           duration, false, false, false, false);
    }
};

TEST_F(SequenceTest, AnEffectASoundAndAnAnimationPlayInOrderTwice)
{
    CMobile* m = villager();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(CSequence::Begin());
    fixedSpark(3);
    CSequence::RecordSound(42, 1, 2, 3);
    m->Animate(12, 3, 0, 1, false, false);
    EXPECT_EQ(EffectManager::EffectCount(), 0);  // recorded, not shown
    EXPECT_EQ(m->animating, 0);
    ASSERT_EQ(CSequence::Current()->records().size(), 3u);
    EXPECT_EQ(CSequence::Current()->records()[2].type, kSeqAnimation);

    ASSERT_TRUE(CSequence::End(2));
    EXPECT_FALSE(CSequence::Recording());
    // What happens after each update: E effect shown, A animating, the sounds so far.
    std::vector<std::string> timeline;
    for (int k = 0; k < 40 && CSequence::LiveCount() > 0; ++k) {
        std::string now = EffectManager::EffectCount() ? "E" : (m->animating ? "A" : "-");
        if (timeline.empty() || timeline.back()[0] != now[0]) timeline.push_back(now + std::to_string(sounds.size()));
        step();
    }
    EXPECT_EQ(CSequence::LiveCount(), 0);
    EXPECT_EQ(timeline, (std::vector<std::string>{"E0", "A1", "E1", "A2"}));
    EXPECT_EQ(sounds, (std::vector<std::string>{"42@1,2,3", "42@1,2,3"}));
    EXPECT_EQ(m->sequence, nullptr);
    EXPECT_EQ(EffectManager::EffectCount(), 0);
}

TEST_F(SequenceTest, ASoundOnlySequenceOfAnyLengthPlaysWithinOneCall)
{
    ASSERT_TRUE(CSequence::Begin());
    for (int i = 0; i < 4000; ++i) CSequence::RecordSound(i % 600, i, 0, 0);
    ASSERT_TRUE(CSequence::End(100));  // 400,000 sounds: a loop, not a recursion per record
    EXPECT_EQ(sounds.size(), 400000u);
    EXPECT_EQ(sounds.front(), "0@0,0,0");
    EXPECT_EQ(sounds.back(), "399@3999,0,0");
    EXPECT_EQ(CSequence::LiveCount(), 0);
    // A sequence without records is deleted at once.
    ASSERT_TRUE(CSequence::Begin());
    ASSERT_TRUE(CSequence::End(3));
    EXPECT_EQ(CSequence::LiveCount(), 0);
    EXPECT_FALSE(CSequence::End(1));  // not sequencing
}

TEST_F(SequenceTest, RecordsNameObjectsBySerialAndSkipThoseThatHaveGone)
{
    CMobile* m = villager();
    ASSERT_NE(m, nullptr);
    const uint32_t serial = m->serial;
    ASSERT_TRUE(CSequence::Begin());
    EffectManager::CreateGraphicEffect(3, m, nullptr, fx::kSpark, 0, 0, 0, 0, 0, 0, 10, 5, false, false, false, false);
    EffectManager::CreateGraphicEffect(1, m, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, false, false, false);
    m->Animate(12, 3, 0, 1, false, false);
    CSequence::RecordSound(7, 0, 0, 0);
    ASSERT_EQ(CSequence::Current()->records().size(), 4u);
    EXPECT_EQ(CSequence::Current()->records()[0].sourceSerial, serial);
    m->Release();
    ASSERT_TRUE(CSequence::End(1));
    // The three records of the gone mobile are skipped; the sound plays; the sequence is done.
    EXPECT_EQ(sounds.size(), 1u);
    EXPECT_EQ(EffectManager::EffectCount(), 0);
    EXPECT_EQ(CSequence::LiveCount(), 0);
}

TEST_F(SequenceTest, AMobileThatGoesDuringItsAnimationLetsTheSequenceGoOn)
{
    CMobile* m = villager();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(CSequence::Begin());
    m->Animate(12, 5, 3, 1, false, false);
    CSequence::RecordSound(9, 0, 0, 0);
    ASSERT_TRUE(CSequence::End(1));
    ASSERT_TRUE(m->animating);
    EXPECT_NE(m->sequence, nullptr);
    m->Release();
    EXPECT_TRUE(sounds.empty());  // not from inside the release
    EffectManager::UpdateEffects();
    EXPECT_EQ(sounds.size(), 1u);
    EXPECT_EQ(CSequence::LiveCount(), 0);
}

TEST_F(SequenceTest, AnItemCanBeAnEffectsTarget)
{
    CDynamicObj* item = nullptr;
    for (CDynamicObj* o = CObjectManager::dynamicList.head; o; o = o->dynLinks.next)
        if (!o->IsMobile() && o->inList) item = o;
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(CSequence::Begin());
    EffectManager::CreateHuedEffect(0, nullptr, item, fx::kMissile, item->locX - 3, item->locY, 0, 0, 0, 0, 5, 0, false,
                                    false, false, false, 33, 0);
    ASSERT_EQ(CSequence::Current()->records()[0].type, kSeqMovingToObject + kSeqHuedOffset);
    ASSERT_TRUE(CSequence::End(1));
    CEffectGump* e = onlyEffect();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->targetObject, item);
    EXPECT_EQ(e->hue, 33u);
    EXPECT_NE(e->sequence, nullptr);
    for (int k = 0; k < 40 && EffectManager::EffectCount() > 0; ++k) step();
    EXPECT_EQ(EffectManager::EffectCount(), 0);
    EXPECT_EQ(CSequence::LiveCount(), 0);
}

TEST_F(SequenceTest, ClosingAllEffectsLetsTheSequenceGoOnAtTheNextUpdate)
{
    ASSERT_TRUE(CSequence::Begin());
    fixedSpark(50);
    fixedSpark(50);
    CSequence::RecordSound(3, 0, 0, 0);
    ASSERT_TRUE(CSequence::End(1));
    ASSERT_EQ(EffectManager::EffectCount(), 1);
    EffectManager::CloseEffects();
    // Nothing is made while the list is walked: the second spark waits for the next update.
    EXPECT_EQ(EffectManager::EffectCount(), 0);
    EXPECT_EQ(CSequence::LiveCount(), 1);
    EffectManager::UpdateEffects();
    EXPECT_EQ(EffectManager::EffectCount(), 1);
    EffectManager::CloseEffects();
    EffectManager::UpdateEffects();
    EXPECT_EQ(sounds.size(), 1u);
    EXPECT_EQ(CSequence::LiveCount(), 0);
}

TEST_F(SequenceTest, ASecondOpenKeepsRecordingIntoTheFirst)
{
    ASSERT_TRUE(CSequence::Begin());
    CSequence* first = CSequence::Current();
    CSequence::RecordSound(1, 0, 0, 0);
    EXPECT_FALSE(CSequence::Begin());
    EXPECT_EQ(CSequence::Current(), first);
    CSequence::RecordSound(2, 0, 0, 0);
    EXPECT_EQ(first->records().size(), 2u);
    // Several closed sequences run at once, each with its own effect.
    ASSERT_TRUE(CSequence::End(1));
    ASSERT_TRUE(CSequence::Begin());
    fixedSpark(2);
    ASSERT_TRUE(CSequence::End(1));
    ASSERT_TRUE(CSequence::Begin());
    fixedSpark(4);
    ASSERT_TRUE(CSequence::End(1));
    EXPECT_EQ(CSequence::LiveCount(), 2);
    EXPECT_EQ(EffectManager::EffectCount(), 2);
    step();
    step();
    EXPECT_EQ(CSequence::LiveCount(), 1);
    step();
    step();
    EXPECT_EQ(CSequence::LiveCount(), 0);
}

}  // namespace
