// Step prediction as event lists: step requests, acknowledgements, rejections, forced steps and
// updates against the queue, the confirmed and the shown position and the bytes sent; then the
// sequence numbers' wrap, falls, frames per tile, the draw height on stairs and the view that
// follows the player.
#include "walk_fixture.h"

#include "platform/keys.h"

#include <array>
#include <functional>

namespace worldtest {
namespace {

// These tests play walking events through the step functions and compare the queue, the two
// positions, the facing and the recorded output with what is expected. The table-driven part turns
// each small event into one call, in order, and looks at the state only after the last one. The
// separate tests below it drive the same calls by hand where the state between two updates
// matters. An acknowledgement moves the confirmed position and an update moves the shown one, so
// their order in a list decides which runs ahead.
struct Event {
    enum Kind { Key, Run, Force, Ack, Reject, Update } kind;
    int a = 0, b = 0, c = 0, d = 0;
};
// Directions in events are world directions, 0 to 7. The player turns them into the screen
// directions that SendStep takes.
Event key(int world) { return {Event::Key, world}; }
Event run(int world) { return {Event::Run, world}; }
Event force(int world) { return {Event::Force, world}; }
Event ack(int sequence) { return {Event::Ack, sequence}; }
// The four numbers go to Walk::Reset unchanged: the sequence first, then the position the player
// is put at.
Event reject(int sequence, int x, int y, int z) { return {Event::Reject, sequence, x, y, z}; }
Event update(int n) { return {Event::Update, n}; }

using Entry = std::array<int, 4>;  // direction, previous facing, sequence, acknowledged
using Pos = std::array<int, 3>;

// One row of the table. All fields from `sent` on describe the state after the last event, so a
// row cannot check anything in between.
struct Scenario {
    const char* name;
    std::vector<std::pair<int, int>> walls;  // tiles a wall stands on
    std::vector<Event> events;
    std::vector<std::string> sent;
    // The steps still queued at the end, oldest first. A step leaves only when it has been both
    // acknowledged and animated, whichever comes first.
    std::vector<Entry> queue;
    // How many entries at the front of the queue are already shown but still wait for their
    // acknowledgement. Two run steps and six updates without an answer give 2.
    int animated;
    // `confirmed` is compared with the MapManager position, `shown` with the player object's own.
    // They differ while an acknowledged step is not animated yet, or the other way round.
    Pos confirmed, shown;
    int facing;
    bool resyncing;
};

constexpr int X = WalkTest::kStartX, Y = WalkTest::kStartY;
// The walk keys given to the player before the events. Requests use them up in order, so the
// fourth step of a row is expected with key 0.
constexpr uint32_t K1 = 11, K2 = 22, K3 = 33;
// The entry expected in `sent` for a resynchronisation. Rows with several mismatches still list it
// once.
const std::string kResync = "22 00 00";
// The defaults, key 0 and not running, let a test that sets no walk keys leave them out.
std::string S(int d, int seq, uint32_t k = 0, bool r = false) { return WalkTest::step(d, seq, k, r); }

// The player starts facing 2, so key(2) steps at once while key(4) first turns. In the second row
// both acknowledgements move the confirmed position to X + 2, but four updates finish only one
// step: the shown position is X + 1 and sequence 1 stays queued, marked acknowledged. A forced
// step sends nothing yet uses up a number, so the request after it carries sequence 1.
const Scenario kScenarios[] = {
    {"StepsQueueWithTheirSequenceNumbersAndWalkKeys", {}, {key(2), key(2), key(2), key(2)},
     {S(2, 0, K1), S(2, 1, K2), S(2, 2, K3), S(2, 3, 0)},
     {{2, 2, 0, 0}, {2, 2, 1, 0}, {2, 2, 2, 0}, {2, 2, 3, 0}}, 0, {X, Y, 0}, {X, Y, 0}, 2, false},
    {"AcknowledgedBeforeTheAnimationTheyLeaveWhenItEnds", {}, {key(2), key(2), ack(0), ack(1), update(4)},
     {S(2, 0, K1), S(2, 1, K2)}, {{2, 2, 1, 1}}, 0, {X + 2, Y, 0}, {X + 1, Y, 0}, 2, false},
    {"AnimatedFirstTheAcknowledgementRemovesIt", {}, {key(2), update(4), ack(0)}, {S(2, 0, K1)}, {}, 0,
     {X + 1, Y, 0}, {X + 1, Y, 0}, 2, false},
    {"AnotherDirectionTurnsInPlaceThenMoves", {}, {key(4), update(1), ack(0), key(4)}, {S(4, 0, K1), S(4, 1, K2)},
     {{4, 4, 1, 0}}, 0, {X, Y, 0}, {X, Y, 0}, 4, false},
    {"TowardABlockedTileTheTurnIsSentTheStepIsNot", {{X, Y + 1}}, {key(4), update(1), ack(0), key(4)},
     {S(4, 0, K1)}, {}, 0, {X, Y, 0}, {X, Y, 0}, 4, false},
    {"ADiagonalPastABlockedRightNeighbourSlidesLeft", {{X, Y + 1}}, {key(3)}, {S(2, 0, K1)}, {{2, 2, 0, 0}}, 0,
     {X, Y, 0}, {X, Y, 0}, 2, false},
    {"ABlockedDiagonalBetweenFreeNeighboursSlidesRight", {{X + 1, Y + 1}}, {key(3)}, {S(4, 0, K1)},
     {{4, 2, 0, 0}}, 0, {X, Y, 0}, {X, Y, 0}, 2, false},
    {"AFreeDiagonalIsTakenAsItIs", {}, {key(3), update(1)}, {S(3, 0, K1)}, {{3, 2, 0, 0}}, 1, {X, Y, 0},
     {X, Y, 0}, 3, false},
    {"AFifthStepIsNotRequested", {}, {key(2), key(2), key(2), key(2), key(2)},
     {S(2, 0, K1), S(2, 1, K2), S(2, 2, K3), S(2, 3, 0)},
     {{2, 2, 0, 0}, {2, 2, 1, 0}, {2, 2, 2, 0}, {2, 2, 3, 0}}, 0, {X, Y, 0}, {X, Y, 0}, 2, false},
    {"AForcedStepOnAFullQueueResynchronisesOnceAndIsQueuedAlone", {},
     {key(2), key(2), key(2), key(2), force(2), key(2), force(2)},
     {S(2, 0, K1), S(2, 1, K2), S(2, 2, K3), S(2, 3, 0), kResync}, {{2, 2, 4, 1}}, 0, {X + 1, Y, 0}, {X, Y, 0}, 2,
     true},
    {"AForcedStepIsAcknowledgedAtOnceWithoutARequest", {}, {force(2), update(4), key(2)}, {S(2, 1, K1)},
     {{2, 2, 1, 0}}, 0, {X + 1, Y, 0}, {X + 1, Y, 0}, 2, false},
    {"AnAcknowledgementOfNoQueuedStepResynchronisesOnce", {}, {key(2), ack(9), ack(10), key(2)},
     {S(2, 0, K1), kResync}, {}, 0, {X, Y, 0}, {X, Y, 0}, 2, true},
    {"ARepeatedAcknowledgementMatchesNothingAndResynchronises", {}, {key(2), ack(0), ack(0)},
     {S(2, 0, K1), kResync}, {}, 0, {X + 1, Y, 0}, {X, Y, 0}, 2, true},
    {"ARejectionPutsThePlayerWhereTheServerSaysAndNumberingStartsAgain", {},
     {key(2), key(2), update(4), reject(1, X, Y, 0), key(2)}, {S(2, 0, K1), S(2, 1, K2), S(2, 0, K3)},
     {{2, 2, 0, 0}}, 0, {X, Y, 0}, {X, Y, 0}, 2, false},
    {"AnAcknowledgementOutOfOrderAfterTheAnimationResynchronises", {}, {key(2), key(2), update(8), ack(1)},
     {S(2, 0, K1), S(2, 1, K2), kResync}, {}, 0, {X + 1, Y, 0}, {X + 2, Y, 0}, 2, true},
    {"RunningTheSpeedOfAStepFollowsTheStepBefore", {}, {run(2), run(2), update(6)},
     {S(2, 0, K1, true), S(2, 1, K2, true)}, {{2, 2, 0, 0}, {2, 2, 1, 0}}, 2, {X, Y, 0}, {X + 2, Y, 0}, 2, false},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name. Without
// it a failure would show the raw bytes of the struct.
void PrintTo(const Scenario& s, std::ostream* out) { *out << s.name; }

class WalkScenario : public WalkTest, public testing::WithParamInterface<Scenario> {};

// Stops at no failed expectation, so one run reports every part of the final state that differs.
TEST_P(WalkScenario, Plays)
{
    const Scenario& sc = GetParam();
    // The walls must stand before the first event, because a step request picks its direction from
    // the tiles around the player.
    for (auto [x, y] : sc.walls) put(kWall, x, y, 0);
    const uint32_t keys[] = {K1, K2, K3};
    std::copy(std::begin(keys), std::end(keys), player().walkKeys);
    for (const Event& e : sc.events) {
        switch (e.kind) {
        // Screen directions are one ahead of world directions, modulo 8: world 2 is sent as 3, and
        // world 7 wraps to 0.
        case Event::Key: Walk::SendStep((e.a + 1) & 7, 0, true); break;
        case Event::Run: Walk::SendStep((e.a + 1) & 7, 1, true); break;
        // A forced step takes the world direction as it is, without the shift that SendStep needs.
        case Event::Force: Walk::ForceStep(e.a); break;
        case Event::Ack: Walk::OnStepAck(e.a); break;
        case Event::Reject: Walk::Reset(e.a, e.b, e.c, e.d); break;
        case Event::Update: frames(e.a); break;
        }
    }
    EXPECT_EQ(sent, sc.sent);
    std::vector<Entry> queue;
    // Only the first `queued` entries are live, so the loop must not read further into the array.
    for (int i = 0; i < walk().queued; ++i) {
        const StepQueueEntry& q = walk().queue[i];
        queue.push_back({q.direction, q.previousFacing, q.sequence, q.acknowledged});
    }
    EXPECT_EQ(queue, sc.queue);
    EXPECT_EQ(walk().animated, sc.animated);
    // The outer parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ((Pos{MapManager::mapX, MapManager::mapY, MapManager::mapZ}), sc.confirmed) << "confirmed";
    EXPECT_EQ((Pos{player().locX, player().locY, player().locZ}), sc.shown) << "shown";
    EXPECT_EQ(player().Direction(), sc.facing);
    EXPECT_EQ(walk().resyncing, sc.resyncing);
    EXPECT_TRUE(ringConsistent());
}

// GoogleTest builds the test names from this, so each scenario's name must be unique and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Events, WalkScenario, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& i) { return std::string(i.param.name); });

// Takes 260 steps, so that the numbering passes 255 once and the first numbers after the wrap can
// be seen.
TEST_F(WalkTest, SequenceNumbersRunFromZeroAndWrapTo1AfterAReset)
{
    std::vector<int> seen;
    for (int i = 0; i < 260; ++i) {
        ASSERT_EQ(Walk::SendStep(3, 0, true), Walk::StepResult::Queued) << i;
        seen.push_back(walk().queue[walk().queued - 1].sequence);
        // Acknowledging and then running four updates empties the queue on each turn. Otherwise
        // the fifth request would be refused, as the queue holds four.
        Walk::OnStepAck(seen.back());
        frames(4);
    }
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[255], 255);
    EXPECT_EQ(seen[256], 1) << "0 is not used again";
    EXPECT_EQ(seen[257], 2);
    // Both positions must have followed all 260 steps, so the wrap lost no acknowledgement.
    EXPECT_EQ(player().locX, X + 260);
    EXPECT_EQ(MapManager::mapX, X + 260);
    // After a reset the numbering begins at 0 again, unlike after the wrap, where it goes on at 1.
    Walk::Reset(-1, -1, -1, -1);
    Walk::SendStep(3, 0, true);
    EXPECT_EQ(walk().queue[0].sequence, 0);
}

TEST_F(WalkTest, ADropOf22OrMoreIsAFallThatTakesLongerAndSaysOuch)
{
    // The player stands on a floor 30 up; east of it is only the ground.
    put(kFloor, X, Y, 30);
    standAtAgain(X, Y, 30);
    ASSERT_EQ(Walk::SendStep(3, 0, true), Walk::StepResult::Queued);
    // The ground at height 0 is the landing place, which makes the drop 30. The fall's length and
    // the cry both depend on it.
    ASSERT_EQ(walk().queue[0].newZ, 0);
    EXPECT_EQ(walk().queue[0].falling, 1);
    Walk::OnStepAck(0);
    frames(7);  // walk 4 + (30 / 11) x 2 = 8 updates
    EXPECT_EQ(player().locX, X) << "still falling";
    EXPECT_TRUE(walk().falling);
    // Partway through the fall the drawn height lies strictly between start and landing, although
    // the tile has not changed yet.
    EXPECT_LT(player().drawZ, 30);
    EXPECT_GT(player().drawZ, 0);
    frames(1);
    EXPECT_EQ(player().locX, X + 1);
    EXPECT_EQ(player().locZ, 0);
    EXPECT_EQ(said, (std::vector<std::string>{"ouch!/995/3"}));

    // A ghost falls in silence.
    said.clear();
    player().SetGraphic(402);
    put(kFloor, X + 1, Y + 1, 30);
    // Puts the player on the second floor and restarts the numbering, which is why the next
    // acknowledgement is again for sequence 0.
    Walk::Reset(0, X + 1, Y + 1, 30);
    Walk::SendStep(3, 0, true);
    Walk::OnStepAck(0);
    // The same drop of 30 takes the same 8 updates, so the missing word is due to the body and not
    // to an unfinished fall.
    frames(8);
    EXPECT_EQ(player().locZ, 0);
    EXPECT_TRUE(said.empty());
}

// The lower end of falling: a drop of 11 already takes longer, but it stays under the 22 from
// which the player cries out.
TEST_F(WalkTest, ADropOf11IsAFallWithoutAWord)
{
    put(kFloor, X, Y, 11);
    standAtAgain(X, Y, 11);
    Walk::SendStep(3, 0, true);
    EXPECT_EQ(walk().queue[0].falling, 1);
    Walk::OnStepAck(0);
    frames(5);
    EXPECT_EQ(player().locX, X) << "4 + (11 / 11) x 2 = 6 updates";
    frames(1);
    EXPECT_EQ(player().locX, X + 1);
    EXPECT_TRUE(said.empty());
}

// While the follow message's wait-for-acknowledgement flag is up, a queued step waits for its
// acknowledgement before it is shown; without it the step is shown at once.
TEST_F(WalkTest, WaitingForAcknowledgementsAStepIsShownOnlyOnceAcknowledged)
{
    Walk::SetWaitForAck(true);
    Walk::SendStep(3, 0, true);
    // Eight updates are twice what a walking step needs, so only the missing acknowledgement can
    // hold it back.
    frames(8);
    EXPECT_EQ(player().locX, X) << "not acknowledged yet";
    Walk::OnStepAck(0);
    frames(8);
    EXPECT_EQ(player().locX, X + 1);
    Walk::SetWaitForAck(false);
    Walk::SendStep(3, 0, true);
    // This step is never acknowledged. With the flag down it is shown all the same.
    frames(8);
    EXPECT_EQ(player().locX, X + 2);
}

TEST_F(WalkTest, FramesPerTileAreNeverBelowOne)
{
    // A mount halves the speeds: running on the default speeds, 2 / 2 = 1; walking 4 / 2 = 2.
    auto* horse = NewDynamicObj(0x40000100, 0x3EA0, 0);
    // Equipping the object on the mount layer is what makes the player count as mounted, and so
    // halves the frames.
    horse->SetEquipLayer(&player(), kMountLayer);
    walk().runningState = true;
    EXPECT_EQ(Walk::FramesPerTile(), 1);
    walk().runningState = false;
    EXPECT_EQ(Walk::FramesPerTile(), 2);
    // A body beyond the speed table takes the defaults.
    horse->Release();
    // The mount is gone and the player still walks, so the default of 4 is expected without
    // halving.
    player().SetGraphic(1500);
    EXPECT_EQ(Walk::FramesPerTile(), 4);
    // A step of one frame ends in the update that starts it and offsets nothing.
    walk().runningState = true;
    auto* horse2 = NewDynamicObj(0x40000101, 0x3EA0, 0);
    horse2->SetEquipLayer(&player(), kMountLayer);
    // Running and mounted again gives one frame per tile. The single update below must therefore
    // complete the step and leave no offset behind.
    Walk::SendStep(3, 1, true);
    frames(1);
    EXPECT_EQ(player().locX, X + 1);
    EXPECT_EQ(walk().offsetX, 0);
    EXPECT_EQ(walk().offsetY, 0);
}

TEST_F(WalkTest, ThePictureMovesAcrossTheTileAndTheViewFollowsIt)
{
    // The view is compared with where it stood at the start, so the test does not depend on the
    // fixture's scroll position.
    const int32_t startX = DrawManager::scrollX, startY = DrawManager::scrollY;
    Walk::SendStep(3, 0, true);  // east: (22, 22) pixels on the screen a whole step
    std::vector<std::pair<int, int>> offsets;
    for (int i = 0; i < 3; ++i) {
        // A walking step has four frames, so the offsets are 22 x 1 / 4 = 5, 22 x 2 / 4 = 11 and
        // 22 x 3 / 4 = 16, rounded down. The fourth update completes the tile and clears the
        // offset.
        frames(1);
        offsets.emplace_back(walk().offsetX, walk().offsetY);
    }
    EXPECT_EQ(offsets, (std::vector<std::pair<int, int>>{{5, 5}, {11, 11}, {16, 16}}));
    EXPECT_EQ(DrawManager::scrollX, startX + 16);
    EXPECT_EQ(DrawManager::scrollY, startY + 16);
    frames(1);
    EXPECT_EQ(walk().offsetX, 0);
    EXPECT_EQ(DrawManager::scrollX, startX + 22) << "the view follows the player onto the next tile";
    EXPECT_EQ(DrawManager::scrollY, startY + 22);
    EXPECT_EQ(player().locX, X + 1);
}

TEST_F(WalkTest, UpAStairThePlayerIsDrawnBetweenTheSteps)
{
    // Stair pieces rising east (the orientation bits turn a piece's rise from north to east): the
    // first 0-10 (top 5), the next 5-15 (top 10).
    tile(kStair).flags |= 0x40000000u;
    // The pieces are 10 high and a mobile stands at half height: 0 + 5 on the first, 5 + 5 on the
    // second.
    put(kStair, X + 1, Y, 0);
    put(kStair, X + 2, Y, 5);
    ASSERT_EQ(Walk::SendStep(3, 0, true), Walk::StepResult::Queued);
    EXPECT_EQ(walk().queue[0].newZ, 5);
    frames(4);
    EXPECT_EQ(player().locZ, 5);
    EXPECT_EQ(player().drawZ, 5) << "standing on the piece: its top";
    ASSERT_EQ(Walk::SendStep(3, 0, true), Walk::StepResult::Queued);
    // The first step has been animated but not acknowledged, so it still holds index 0 and the new
    // step is at index 1.
    EXPECT_EQ(walk().queue[1].newZ, 10);
    std::vector<int> heights;
    for (int i = 0; i < 4; ++i) {
        frames(1);
        heights.push_back(player().drawZ);
    }
    // Phases 1 and 2 up the piece stood on: bottom + height - height / 4, bottom + height; phase 1
    // down the next piece seen from it: its bottom + height / 4; then standing on its top.
    EXPECT_EQ(heights, (std::vector<int>{0 + 10 - 2, 0 + 10, 5 + 2, 10}));
}

TEST_F(WalkTest, OtherMobilesAreDrawnFromTheirFootingAndFall)
{
    // The mobile is owned by the world once added. The tear-down releases whatever the world list
    // holds, so the test does not delete it.
    auto* m = new CMobile(0x77, 400, 0);
    m->AddToWorld(X + 3, Y, 0);
    put(kStair, X + 3, Y, 0);
    m->locZ = 5;
    m->stepFramesLeft = 0;
    m->UpdateDrawZ();
    EXPECT_EQ(m->drawZ, 5) << "at rest on a stair piece: its top";
    // A fall of 33 seen two frames in of its 4 + 6 = 10: still at the start height.
    m->locZ = 0;
    // The step's start is set by hand, one tile east and 33 up, so UpdateDrawZ can be checked at
    // chosen frames without running updates.
    m->stepStartX = static_cast<int16_t>(X + 4);
    m->stepStartY = Y;
    m->stepStartZ = 33;
    m->falling = 1;
    m->fallHeight = 33;
    m->stepFramesLeft = 9;
    m->UpdateDrawZ();
    EXPECT_EQ(m->drawZ, 33);
    m->stepFramesLeft = 2;  // 8 frames in: 33 + (0 - 33) x 6 / 8
    m->UpdateDrawZ();
    // With integer division 33 x 6 / 8 is 24, so the mobile is drawn at 9.
    EXPECT_EQ(m->drawZ, 33 - 33 * 6 / 8);
}

TEST_F(WalkTest, KeysWalkAndAnAutoRepeatedKeyWaitsForTheQueue)
{
    // Set so that the first key press can be seen to end following, with its message.
    player().following = 1;
    EXPECT_TRUE(Walk::OnWalkKey(platform::vk::Right, 0)) << "Right walks screen direction 2: world north-east";
    EXPECT_EQ(sent, (std::vector<std::string>{S(1, 0)})) << "north-east turns first";
    EXPECT_EQ(player().following, 0);
    EXPECT_EQ(said, (std::vector<std::string>{"Stopped following./0/3"}));
    // Bit 30 of a Windows key message's parameter is set when the key was already down, which
    // marks an auto-repeat.
    const int64_t repeat = int64_t{1} << 30;
    // The key counts as handled although no step goes out. The return value says whose key it is,
    // not whether a step was sent.
    EXPECT_TRUE(Walk::OnWalkKey(platform::vk::Right, repeat));
    EXPECT_EQ(sent.size(), 1u) << "the turn is not animated yet";
    // A turn takes one update. It is still unacknowledged afterwards, so the repeat waits for the
    // animation and not for the answer.
    frames(1);
    EXPECT_TRUE(Walk::OnWalkKey(platform::vk::Right, repeat));
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_FALSE(Walk::OnWalkKey('A', 0));
    // The mouse's walk waits for the queue as well.
    Walk::MouseStep(2, 0);
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(WalkTest, NoConnectionNoStep)
{
    // Without a connection a requested step is refused as Busy and a forced step is dropped, so
    // neither leaves an entry in the queue.
    walkHooks().connected = [] { return false; };
    EXPECT_EQ(Walk::SendStep(3, 0, true), Walk::StepResult::Busy);
    EXPECT_TRUE(sent.empty());
    Walk::ForceStep(2);
    EXPECT_EQ(walk().queued, 0);
}

TEST_F(WalkTest, TheWorldResetKeepsTheResyncFlagTheOffsetsAndTheAverage)
{
    Walk::SendStep(3, 0, true);
    // Sequence 9 matches no queued step, which starts the resynchronisation that the checks below
    // rely on.
    Walk::OnStepAck(9);  // resynchronises
    walk().roundTrip = 40;
    walk().offsetX = 7;
    Walk::ResetWalkState();
    EXPECT_EQ(walk().queued, 0);
    // Two separate flags: the reset clears `resyncing`, while `resyncSent` stays up.
    EXPECT_FALSE(walk().resyncing);
    EXPECT_TRUE(walk().resyncSent);
    EXPECT_EQ(walk().roundTrip, 40u);
    EXPECT_EQ(walk().offsetX, 7);
}

TEST_F(WalkTest, TheRoundTripAveragesTheAnswersTimes)
{
    Walk::SendStep(3, 0, true);
    clock.advance(80);
    Walk::OnStepAck(0);
    // The answer took 80, and the average after it is half of that, 40.
    EXPECT_EQ(walk().roundTrip, 40u);
    Walk::SendStep(3, 0, true);
    // An answer this late must leave the average at 40. Counting it would raise the value far
    // above that.
    clock.advance(60000);  // too late to count
    Walk::OnStepAck(1);
    EXPECT_EQ(walk().roundTrip, 40u);
}

}  // namespace
}  // namespace worldtest
