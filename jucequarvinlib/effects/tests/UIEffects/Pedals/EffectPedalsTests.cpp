// The pedal board built from a gui file over fake parameters: the cables it
// builds, the slots it keeps exclusive, and what it shows for a chain.
#include "UIEffects/Pedals/EffectPedals.h"
#include "UIEffects/RegisterUIEffects.h"

#include "EffectsTestSupport.h"
#include "Support/ErrorLogCapture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using Quarvin::JuceQuarvinLib::Effects::EffectPedals;

// The ids follow the order of the multiple_params children that WriteBoard writes: 1 is the
// routing, 2 the pedal, and 3 to 6 the four slots, so a loop over the slots runs from kSlot1 to
// below kSlot1 + 4.
constexpr uint32_t kRouting = 1, kPedal = 2, kSlot1 = 3;

// A board of five positions (routing, pedal, four slots) with two pedals and five effects.
void WriteBoard(const std::string& path, const std::string& sizes)
{
    // The pedals and effects are plain labels told apart by title. Their numbers start at 0 and
    // match the parameter indices: a slot at index 4 shows "Board Effect 4", while index 0 leaves
    // the position empty.
    std::string children;
    for (int p = 0; p < 2; ++p)
        children += "<label title=\"Board Pedal " + std::to_string(p) + "\" x=\"0\" y=\"40\" w=\"120\" h=\"60\"/>";
    for (int e = 0; e < 5; ++e)
        children += "<label title=\"Board Effect " + std::to_string(e) + "\" x=\"0\" y=\"40\" w=\"110\" h=\"60\"/>";
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // caller can hand the path to the builder as soon as this returns.
    std::ofstream(path)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode><components x=\"0\" y=\"0\" w=\"700\" h=\"200\">"
           "<effect-pedals title=\"Board\" x=\"0\" y=\"0\" w=\"650\" h=\"120\" "
        << sizes
        << " cable-in-img-path=\"images/effects/cable_in\" cable-out-img-path=\"images/effects/cable_out\" "
           "cable-direct-out-img-path=\"images/effects/cable_directout\" "
           "cable-link-img-path=\"images/effects/cable_link\" "
           "cable-nostomp-img-path=\"images/effects/cable_nostomp\" "
           "cable-nostomp-direct-img-path=\"images/effects/cable_nostompdirect\">"
           "<multiple_params param=\"1\"/><multiple_params param=\"2\"/><multiple_params param=\"3\"/>"
           "<multiple_params param=\"4\"/><multiple_params param=\"5\"/><multiple_params param=\"6\"/>"
        << children << "</effect-pedals></components></rootnode>\n";
}

// Builds a board without the fixture, for tests that need their own sizes, and gives null when the
// element is refused. The process id keeps parallel runs apart, and the tag keeps the boards of
// one run apart.
EffectPedals* BuildBoard(EffectsTests::FakeBuilder& builder, const std::string& sizes, const std::string& tag)
{
    JuceTestSupport::UseRepoResources();
    Effects::RegisterUIEffects();
    const std::string file =
        ::testing::TempDir() + "/pedals-" + std::to_string(::getpid()) + "-" + tag + "_gui.xml";
    WriteBoard(file, sizes);
    builder.BuildUI(file, "", false);
    // The file goes as soon as the build has read it, whether or not a board came out, so callers
    // have nothing to clean up.
    std::remove(file.c_str());
    return dynamic_cast<EffectPedals*>(builder.FindWidget("Board"));
}

class PedalBoardWidget : public ::testing::Test
{
public:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        Effects::RegisterUIEffects();
        // Routing and pedal have two states and the slots five. The counts must stand before the
        // first Set, which divides by the count less one.
        for (uint32_t id = kRouting; id < kSlot1 + 4; ++id)
            builder.generator.params[id].discreteCount = id == kRouting || id == kPedal ? 2 : 5;
        file = ::testing::TempDir() + "/pedals-" + std::to_string(::getpid()) + "_gui.xml";
        WriteBoard(file, "nb-slots=\"5\" slot-width=\"130\"");
        builder.BuildUI(file, "", false);
        board = dynamic_cast<EffectPedals*>(builder.FindWidget("Board"));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may use the board
        // without checking it again.
        ASSERT_NE(board, nullptr) << builder.GetLastError();
    }
    void TearDown() override { std::remove(file.c_str()); }
    // Discrete parameters read back their index, as the plug-in's do.
    void Set(uint32_t id, int32_t index)
    {
        // Both forms are written so that they agree: with five states, index 2 becomes 0.5 and
        // index 4 becomes 1. Nothing is clamped, so a test can ask for an index past the last
        // state, such as 7, which gives 1.75.
        auto& param = builder.generator.params[id];
        param.discreteIndex = index;
        param.value = float(index) / float(param.discreteCount - 1);
    }
    void SyncIndices()
    {
        // Derives each slot's index from its normalized value, so that a test can read as an index
        // what was written as a value. The added half rounds to the nearest state: 0.75 with five
        // states gives 3.5, cut to 3.
        for (uint32_t id = kSlot1; id < kSlot1 + 4; ++id)
        {
            auto& param = builder.generator.params[id];
            param.discreteIndex = int32_t(param.value * float(param.discreteCount - 1) + 0.5f);
        }
    }
    // A null cable counts as not shown. In JUCE, isVisible is the component's own flag and does
    // not depend on its parents, so no window is needed.
    static bool Shown(const SmartComponent* c) { return c && c->isVisible(); }

    // The builder takes the root's address, so the root is declared first and destroyed after it.
    SmartComponent root{"View Component"};
    EffectsTests::FakeBuilder builder{&root};
    EffectPedals* board = nullptr;
    std::string file;
};

TEST_F(PedalBoardWidget, BuildsACableSetPerPosition)
{
    ASSERT_EQ(board->Pedals().size(), 2u);
    ASSERT_EQ(board->EffectsList().size(), 5u);
    // A slot 130 wide on a board 650 wide takes a fifth of it, 0.2.
    EXPECT_NEAR(board->SlotFraction(), 130.0f / 650.0f, 1e-6f);
    for (std::size_t o = 0; o < 5; ++o)
    {
        ASSERT_NE(board->InCable(o), nullptr) << o;
        EXPECT_EQ(board->InCable(o)->getName(), "In Cable " + juce::String(int(o)));
        ASSERT_NE(board->OutCable(o), nullptr);
        // The direct cable goes by the plain name "Out Cable n", so the name alone does not tell
        // that it is the direct one.
        EXPECT_EQ(board->DirectOutCable(o)->getName(), "Out Cable " + juce::String(int(o)));
    }
    // The first argument is the position a link starts from, the second how many positions it
    // passes over. The link (o, k) therefore ends at o + k + 1, and (0, 0) joins neighbours.
    ASSERT_NE(board->LinkCable(0, 0), nullptr);
    EXPECT_EQ(board->LinkCable(0, 0)->getName(), "Link Cable 0 to 1");
    // Every link, up to the one from the pedal to the last slot, has its picture.
    for (std::size_t o = 0; o < 4; ++o)
        for (std::size_t k = 0; o + k + 1 < 5; ++k)
            EXPECT_NE(board->LinkCable(o, k), nullptr) << "link " << o << " to " << o + k + 1;
    EXPECT_NE(board->NoStompCable(), nullptr);
    EXPECT_NE(board->NoStompDirectCable(), nullptr);
}

TEST_F(PedalBoardWidget, ShowsThePedalTheEffectsAndTheCablesOfTheChain)
{
    Set(kRouting, 1);
    Set(kPedal, 1);
    for (uint32_t id = kSlot1; id < kSlot1 + 4; ++id)
        Set(id, 0);
    // Position 0 belongs to the pedal and the slots follow, so the second slot is position 2. With
    // the other slots empty, the chain is {0, 2}.
    Set(kSlot1 + 1, 4);
    board->UpdateViewFromModel(kSlot1 + 1);
    EXPECT_EQ(board->ChainPositions(), (std::vector<int32_t>{0, 2}));
    EXPECT_TRUE(Shown(board->Pedals()[1]));
    EXPECT_FALSE(Shown(board->Pedals()[0]));
    EXPECT_TRUE(Shown(board->InCable(0)));
    // From 0 to 2 the link passes over one empty position, hence (0, 1). The link (0, 0) would end
    // at the empty position 1 and has to stay hidden.
    EXPECT_TRUE(Shown(board->LinkCable(0, 1)));
    EXPECT_FALSE(Shown(board->LinkCable(0, 0)));
    EXPECT_TRUE(Shown(board->OutCable(2)));
    EXPECT_FALSE(Shown(board->DirectOutCable(2)));
    EXPECT_TRUE(Shown(board->EffectsList()[4]));
    // Position 2 starts at 2 x 0.2 x 650 = 260. The further 10 is half of what a 110 wide label
    // leaves free in a 130 wide slot, so x is 270.
    EXPECT_EQ(board->EffectsList()[4]->getX(), int(2.0f * 0.2f * 650.0f) + 10);

    // Nothing on the board, routed directly: the direct no-stomp cable only.
    Set(kPedal, 0);
    // With pedal and slots at index 0 no position is taken. The routing then decides which of the
    // two no-stomp cables appears.
    Set(kSlot1 + 1, 0);
    Set(kRouting, 0);
    board->UpdateViewFromModel(IViewControlled::kNoParam);
    EXPECT_TRUE(board->ChainPositions().empty());
    EXPECT_TRUE(Shown(board->NoStompDirectCable()));
    EXPECT_FALSE(Shown(board->NoStompCable()));
    EXPECT_FALSE(Shown(board->InCable(0)));
}

// A pedal or effect index without its child is logged and skipped.
TEST_F(PedalBoardWidget, AnIndexWithoutItsChildIsLogged)
{
    // The capture has to stand before the first update, because a repeated message is not logged a
    // second time.
    Quarvin::WrapperLib::Testing::ErrorLogCapture log({"parameters"}, "warning");
    for (uint32_t id = kSlot1; id < kSlot1 + 4; ++id)
        Set(id, 0);
    // The board has two pedals and five effects, so 3 and 7 have no child. The messages count
    // slots from 1, which makes kSlot1 + 2 "slot 3".
    Set(kPedal, 3);
    Set(kSlot1 + 2, 7);
    // Layout refreshes of the same broken file say it once.
    for (int refresh = 0; refresh < 3; ++refresh)
        board->UpdateViewFromModel(IViewControlled::kNoParam);
    EXPECT_EQ(EffectsTests::Occurrences(log.Text(), "[EffectPedals] Board: no pedal 3"), 1u) << log.Text();
    EXPECT_EQ(EffectsTests::Occurrences(log.Text(), "[EffectPedals] Board: no effect 7 for slot 3"), 1u) << log.Text();
    // A missing pedal is not replaced by one of those that exist.
    EXPECT_FALSE(Shown(board->Pedals()[0]) || Shown(board->Pedals()[1]));
    Set(kSlot1 + 1, 9);
    board->UpdateViewFromModel(IViewControlled::kNoParam);
    EXPECT_TRUE(log.Logged("[EffectPedals] Board: no effect 9 for slot 2")) << "another index is said too";
}

// A board with fewer pictures than positions logs each missing one, the
// message followed by the step and the line that logged it.
TEST(PedalBoardPictures, AMissingPictureIsLoggedWithItsStepAndLine)
{
    // The pictures are looked up while the board is built, so the capture must be in place before
    // BuildBoard.
    Quarvin::WrapperLib::Testing::ErrorLogCapture log({"init"});
    SmartComponent root{"View Component"};
    EffectsTests::FakeBuilder builder{&root};
    // Four positions get pictures here, while the six parameters still make five: the pedal and
    // four slots. What touches position 4 therefore lacks its picture.
    auto* board = BuildBoard(builder, "nb-slots=\"4\" slot-width=\"130\"", "four");
    ASSERT_NE(board, nullptr) << builder.GetLastError();
    const std::string text = log.Text();
    // The digits are left open, so moving the logging line does not break the test.
    EXPECT_TRUE(std::regex_search(text, std::regex("for the link cable UpdateAfterChildrenLoading[0-9]+"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("for the out cable UpdateAfterChildrenLoading[0-9]+"))) << text;
    // This link would run from 0 to 4, the position without pictures. The one below ends at 3 and
    // has its picture.
    EXPECT_EQ(board->LinkCable(0, 3), nullptr);
    EXPECT_NE(board->LinkCable(0, 2), nullptr);
}

TEST_F(PedalBoardWidget, AnEffectChosenInASlotLeavesTheSlotThatHeldIt)
{
    Set(kSlot1, 1);
    Set(kSlot1 + 1, 2);
    Set(kSlot1 + 2, 3);
    Set(kSlot1 + 3, 4);
    // Slots 1 and 3 now both hold effect 3, a state the board has to resolve.
    Set(kSlot1, 3);  // slot 1 takes slot 3's effect
    // The id names the slot that was just changed. That slot keeps the effect and the other holder
    // is emptied. From the values alone, the two could not be told apart.
    board->UpdateViewFromModel(kSlot1);
    // The comparisons below read indices, so these are first brought in line with the values.
    SyncIndices();
    EXPECT_EQ(builder.generator.params[kSlot1 + 2].discreteIndex, 0);
    EXPECT_EQ(builder.generator.params[kSlot1 + 1].discreteIndex, 2);
    // A change from layout (no parameter) clears nothing.
    Set(kSlot1 + 3, 2);
    board->UpdateViewFromModel(IViewControlled::kNoParam);
    EXPECT_EQ(builder.generator.params[kSlot1 + 1].discreteIndex, 2);
}

// Sizes far beyond any board are refused with the attribute named, before any
// picture path is made or any position computed from them.
struct RefusedSize
{
    // The name serves as gtest's test name and as the file tag, so it must be unique and made of
    // letters, digits and underscores.
    const char* name;
    const char* sizes;
    // A part of the builder's last error. It has to name the attribute, so a refusal for another
    // cause does not pass.
    const char* reason;
};

class PedalBoardRefused : public ::testing::TestWithParam<RefusedSize>
{
};

TEST_P(PedalBoardRefused, NamesTheAttribute)
{
    SmartComponent root{"View Component"};
    EffectsTests::FakeBuilder builder{&root};
    EXPECT_EQ(BuildBoard(builder, GetParam().sizes, GetParam().name), nullptr);
    EXPECT_NE(builder.GetLastError().find(GetParam().reason), std::string::npos) << builder.GetLastError();
}

// 2000000000 still fits a 32-bit int, so such a size reads as a proper number and a range check
// has to refuse it. Five slots of that width would come to 10000000000, past what an int holds.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PedalBoardRefused,
    ::testing::Values(
        RefusedSize{"SlotWidthPastTheMaximum", "nb-slots=\"5\" slot-width=\"8193\"", "slot-width too big"},
        RefusedSize{"HugeSlotWidth", "nb-slots=\"5\" slot-width=\"2000000000\"", "slot-width too big"},
        RefusedSize{"NegativeSlotWidth", "nb-slots=\"5\" slot-width=\"-2000000000\"",
                    "slot-width must not be negative"},
        RefusedSize{"SlotsPastTheMaximum", "nb-slots=\"65\" slot-width=\"130\"", "nb-slots too big"},
        RefusedSize{"HugeSlots", "nb-slots=\"2000000000\" slot-width=\"130\"", "nb-slots too big"}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace
