#include "UIEffects/Model/PedalBoard.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace PedalBoardTestsLocal
{

using namespace Quarvin::JuceQuarvinLib::Effects::Pedals;
// The board's Cables, not the effects' Cables namespace that earlier files of a batch bring in.
using Quarvin::JuceQuarvinLib::Effects::Pedals::Cables;

namespace
{
struct BoardCase
{
    const char* name;
    int32_t pedal;
    std::vector<int32_t> slots;
    int32_t routing;
    std::vector<int32_t> chain;
    int32_t in, out, directOut;
    std::vector<std::pair<int32_t, int32_t>> links;
    bool noStomp, noStompDirect;
};

class PedalBoardCables : public ::testing::TestWithParam<BoardCase>
{
};

TEST_P(PedalBoardCables, ChainAndVisibleCables)
{
    const BoardCase& c = GetParam();
    const auto chain = Chain(c.pedal, c.slots);
    EXPECT_EQ(chain, c.chain);
    const Cables cables = CablesFor(chain, c.routing);
    EXPECT_EQ(cables.in, c.in);
    EXPECT_EQ(cables.out, c.out);
    EXPECT_EQ(cables.directOut, c.directOut);
    EXPECT_EQ(cables.links, c.links);
    EXPECT_EQ(cables.noStomp, c.noStomp);
    EXPECT_EQ(cables.noStompDirect, c.noStompDirect);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, PedalBoardCables,
    ::testing::Values(
        BoardCase{"EmptyRouted", 0, {0, 0, 0}, 1, {}, -1, -1, -1, {}, true, false},
        BoardCase{"EmptyDirect", 0, {0, 0, 0}, 0, {}, -1, -1, -1, {}, false, true},
        // Pedal 2, slot 2 holding effect 4: positions 0 and 2, joined by link list 0's entry 1.
        BoardCase{"PedalAndSecondSlot", 2, {0, 4, 0}, 1, {0, 2}, 0, 2, -1, {{0, 1}}, false, false},
        BoardCase{"SlotsOnlyDirect", 0, {1, 3, 2}, 0, {1, 2, 3}, 1, -1, 3, {{1, 0}, {2, 0}}, false, false}),
    [](const ::testing::TestParamInfo<BoardCase>& info) { return std::string(info.param.name); });

TEST(PedalBoard, AnEffectSitsInOneSlotAtMost)
{
    EXPECT_EQ(SlotsToClear({3, 1, 3, 2}, 0), (std::vector<std::size_t>{2}));
    EXPECT_TRUE(SlotsToClear({3, 1, 4, 2}, 0).empty());
    // Choosing the empty effect clears the other empty slots: nothing changes.
    EXPECT_EQ(SlotsToClear({0, 0, 2}, 1), (std::vector<std::size_t>{0}));
    EXPECT_TRUE(SlotsToClear({1, 2}, 5).empty());
}

TEST(PedalBoard, EffectsFollowTheSlotGridAtAnyWidth)
{
    // Slot width 60 of 600 at loading: a fraction of 0.1.
    EXPECT_EQ(EffectX(0, 0.1f, 600), 70);
    EXPECT_EQ(EffectX(2, 0.1f, 600), 190);
    EXPECT_EQ(EffectX(2, 0.1f, 1000), 310);
}
}  // namespace

} // namespace PedalBoardTestsLocal
