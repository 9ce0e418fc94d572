// Stomp slots built from a gui file: which children become whose panels,
// the swap that keeps an effect in one slot, and the repair at the end of a
// load that fills empty slots and resets the effects no slot holds.
#include "UIEffects/Stomps/Stomps.h"
#include "UIEffects/RegisterUIEffects.h"

#include "EffectsTestSupport.h"
#include "Support/ErrorLogCapture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

// The file's own names: its unity batch holds other test files.
namespace StompsTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using Effects::Stomps;

// The same ids stand as literals in kParams (1, 2, 3, 7, 8) and in Panels (20), so a change here
// has to be made in those strings too.
constexpr uint32_t kSlot1 = 1, kSlot2 = 2, kSlot3 = 3, kStart = 7, kStop = 8, kEffectKnob = 20;

// Each test sets its starting parameter values first and then calls Build, so the widget meets
// them while it is built. Later changes go through Set or UpdateViewFromModel, and results are
// read back from the generator's parameters and from panel visibility.
class StompsWidget : public ::testing::Test
{
public:
    void SetUp() override
    {
        // Resources and widget registration have to be in place before a test calls Build, because
        // the gui file uses the stomps tags.
        JuceTestSupport::UseRepoResources();
        Effects::RegisterUIEffects();
        // Four discrete steps give the indices 0 to 3 the values 0, 1/3, 2/3 and 1, the scale that
        // Set and Index use.
        for (uint32_t id : {kSlot1, kSlot2, kSlot3})
            builder.generator.params[id].discreteCount = 4;
        // The default differs from the current value, so a reset shows as 0.9 turning into 0.25.
        builder.generator.params[kEffectKnob].defaultValue = 0.25f;
        builder.generator.params[kEffectKnob].value = 0.9f;
    }
    // Runs after a failed ASSERT in the test body as well, so no gui file is left behind.
    void TearDown() override { std::remove(path.c_str()); }
    static constexpr const char* kParams =
        "<multiple_params param=\"1\"/><multiple_params param=\"2\"/><multiple_params param=\"3\"/>"
        "<multiple_params param=\"7\" title=\"Start Loading Stomps\"/>"
        "<multiple_params param=\"8\" title=\"Stop Loading Stomps\"/>";
    // Writes a one-widget gui file and loads it. The result is null when no widget titled "Stomps"
    // of the right type exists afterwards, so each test asserts on it before use and prints the
    // builder's last error.
    Stomps* Build(const std::string& attributes, const std::string& children, const std::string& params = kParams)
    {
        // The process id keeps test processes that run at the same time from overwriting each
        // other's file.
        path = ::testing::TempDir() + "/stomps-" + std::to_string(::getpid()) + "_gui.xml";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before BuildUI reads the file.
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode><components x=\"0\" y=\"0\" "
                               "w=\"300\" h=\"100\"><stomps title=\"Stomps\" x=\"0\" y=\"0\" w=\"300\" h=\"100\" "
                            << attributes << ">" << params << children << "</stomps></components></rootnode>\n";
        builder.BuildUI(path, "", false);
        return dynamic_cast<Stomps*>(builder.FindWidget("Stomps"));
    }
    // Four panels per slot, effect k's knob in slot 1 bound to kEffectKnob for effect 2.
    static std::string Panels(int slots)
    {
        std::string out;
        for (int s = 1; s <= slots; ++s)
            for (int k = 0; k < 4; ++k)
            {
                // The title ends with the slot number because that last character decides the
                // slot. Slots lie 100 apart: slot 3 starts at x 200 and ends at 290, inside the
                // 300 wide widget.
                out += "<smartcomponent title=\"Effect " + std::to_string(k) + " Slot " + std::to_string(s) +
                       "\" x=\"" + std::to_string(100 * (s - 1)) + "\" y=\"0\" w=\"90\" h=\"90\">";
                if (s == 1 && k == 2)
                    out += "<knob title=\"Effect Knob\" x=\"0\" y=\"0\" w=\"40\" h=\"40\" param=\"20\"/>";
                out += "</smartcomponent>";
            }
        return out;
    }
    // Storing the value alone tells the widget nothing, so the update call must follow it. Index 2
    // is stored as 2/3.
    void Set(Stomps& stomps, uint32_t id, int index)
    {
        builder.generator.params[id].value = float(index) / 3.0f;
        stomps.UpdateViewFromModel(id);
    }
    // The added half rounds to the nearest index. A stored 2/3 that comes back as 1.9999 would
    // otherwise be cut down to 1.
    int Index(uint32_t id) { return int(builder.generator.params[id].value * 3.0f + 0.5f); }

    // Must stay declared before builder, which takes its address: members are built in this order
    // and destroyed in reverse.
    SmartComponent root{"View Component"};
    EffectsTests::IndexedBuilder builder{&root};
    std::string path;
};

TEST_F(StompsWidget, PanelsGoToTheSlotTheirNameEndsWith)
{
    // With two slots, A1 and B1 belong to the first, C2 and F12 to the second. D3 names a slot
    // that does not exist, and the lower-case "effect E1" lacks the expected prefix, so neither
    // may appear in a group.
    auto* stomps = Build("nb-effects=\"2\"",
                         "<label title=\"Effect A1\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/>"
                         "<label title=\"Effect B1\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/>"
                         "<label title=\"Effect C2\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/>"
                         "<label title=\"Effect D3\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/>"
                         "<label title=\"effect E1\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/>"
                         "<label title=\"Effect F12\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/>");
    ASSERT_NE(stomps, nullptr) << builder.GetLastError();
    ASSERT_EQ(stomps->Groups().size(), 2u);
    ASSERT_EQ(stomps->Groups()[0].size(), 2u);
    EXPECT_EQ(stomps->Groups()[0][1]->getName(), "Effect B1");
    ASSERT_EQ(stomps->Groups()[1].size(), 2u) << "only the last character counts";
    EXPECT_EQ(stomps->Groups()[1][1]->getName(), "Effect F12");
    EXPECT_TRUE(builder.FindWidget("effect E1")->isVisible());
}

TEST_F(StompsWidget, ChoosingAnEffectAnotherSlotHoldsSwapsThem)
{
    // Slot 1 starts with effect 2 and slot 2 with effect 3, so asking for effect 3 in slot 1
    // collides with slot 2.
    builder.generator.params[kSlot1].value = 2.0f / 3.0f;
    builder.generator.params[kSlot2].value = 1.0f;
    auto* stomps = Build("nb-effects=\"3\" empty-index=\"0\"", Panels(3));
    ASSERT_NE(stomps, nullptr) << builder.GetLastError();
    Set(*stomps, kSlot1, 3);
    EXPECT_EQ(Index(kSlot2), 2) << "slot 2 takes slot 1's former effect";
    EXPECT_TRUE(builder.FindWidget("Effect 3 Slot 1")->isVisible());
    EXPECT_FALSE(builder.FindWidget("Effect 2 Slot 1")->isVisible());
    EXPECT_TRUE(builder.FindWidget("Effect 2 Slot 2")->isVisible());

    // The empty index never swaps.
    Set(*stomps, kSlot3, 0);
    // Slot 3 already holds index 0 here. If the empty index swapped like an effect, slot 3 would
    // receive effect 2 from slot 2.
    Set(*stomps, kSlot2, 0);
    EXPECT_EQ(Index(kSlot3), 0);
    EXPECT_EQ(Index(kSlot1), 3);
}

TEST_F(StompsWidget, EndOfALoadFillsEmptySlotsAndResetsFreeEffects)
{
    // Slots 1 and 3 hold effects 1 and 3, which leaves effect 2 as the only one free for slot 2.
    builder.generator.params[kSlot1].value = 1.0f / 3.0f;
    builder.generator.params[kSlot3].value = 1.0f;
    auto* stomps = Build("nb-effects=\"3\" empty-index=\"0\"", Panels(3));
    ASSERT_NE(stomps, nullptr) << builder.GetLastError();
    // The start and stop parameters are recognised through their titles in kParams. The repair is
    // expected once the stop arrives, so both calls are needed, in this order.
    stomps->UpdateViewFromModel(kStart);
    EXPECT_TRUE(stomps->IsLoading());
    stomps->UpdateViewFromModel(kStop);
    EXPECT_FALSE(stomps->IsLoading());
    EXPECT_FLOAT_EQ(builder.generator.params[kSlot2].value, 2.0f / 3.0f) << "effect 2, the one no slot held";
    // The knob sits in effect 2's panel for slot 1, although the effect itself lands in slot 2.
    EXPECT_FLOAT_EQ(builder.generator.params[kEffectKnob].value, 0.25f) << "its first-slot panel reset";
    EXPECT_TRUE(builder.FindWidget("Effect 2 Slot 2")->isVisible());
}

TEST_F(StompsWidget, APanelWithoutASlotNumberIsLeftOutAndTheOthersStillLoad)
{
    // "Effect X" has the prefix but no digit at its end. It comes first in the file so that the
    // test shows sorting carries on past it.
    auto* stomps = Build("nb-effects=\"2\"", "<label title=\"Effect X\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/>"
                                             "<label title=\"Effect A2\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/>");
    ASSERT_NE(stomps, nullptr) << builder.GetLastError();
    EXPECT_TRUE(stomps->Groups()[0].empty());
    ASSERT_EQ(stomps->Groups()[1].size(), 1u) << "a later panel is still sorted";
    EXPECT_EQ(stomps->Groups()[1][0]->getName(), "Effect A2");
    EXPECT_TRUE(builder.FindWidget("Effect X")->isVisible()) << "left alone, as other children are";
}

// One slot bound with a plain "param" works as the list form does.
TEST_F(StompsWidget, ASingleSlotTakesAPlainParam)
{
    // The empty last argument drops the kParams list, so the slot's only binding is the param
    // attribute on the widget itself.
    auto* stomps = Build("param=\"1\" nb-effects=\"1\" empty-index=\"0\"", Panels(1), "");
    ASSERT_NE(stomps, nullptr) << builder.GetLastError();
    ASSERT_EQ(stomps->Groups().size(), 1u);
    EXPECT_EQ(stomps->Groups()[0].size(), 4u);
    Set(*stomps, kSlot1, 2);
    EXPECT_TRUE(builder.FindWidget("Effect 2 Slot 1")->isVisible());
    EXPECT_FALSE(builder.FindWidget("Effect 0 Slot 1")->isVisible());
}

// A slot whose index has no panel shows none and says so once, however often the layout refreshes.
TEST_F(StompsWidget, AnIndexWithoutItsPanelIsLogged)
{
    // Slot 2 asks for index 3, while the loop below makes panels for indices 0 and 1 only.
    builder.generator.params[kSlot2].value = 1.0f;
    std::string twoPanels;
    for (int s = 1; s <= 3; ++s)
        for (int k = 0; k < 2; ++k)
            twoPanels += "<label title=\"Effect " + std::to_string(k) + " Slot " + std::to_string(s) +
                         "\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/>";
    auto* stomps = Build("nb-effects=\"3\" empty-index=\"0\"", twoPanels);
    ASSERT_NE(stomps, nullptr) << builder.GetLastError();
    // Capture starts after Build, so the single expected message has to come from the three
    // refreshes and the update that follow.
    Quarvin::WrapperLib::Testing::ErrorLogCapture log({"parameters"}, "warning");
    // Layout refreshes of the same broken file say it once.
    for (int refresh = 0; refresh < 3; ++refresh)
        stomps->UpdateLayout();
    stomps->UpdateViewFromModel(IViewControlled::kNoParam);
    EXPECT_EQ(EffectsTests::Occurrences(log.Text(), "[Stomps] Stomps: no panel 3 in slot 2"), 1u) << log.Text();
    EXPECT_FALSE(builder.FindWidget("Effect 0 Slot 2")->isVisible());
    EXPECT_FALSE(builder.FindWidget("Effect 1 Slot 2")->isVisible());
}

TEST_F(StompsWidget, CablesCarryTheirTwoSlots)
{
    // The second cable lacks its to-slot. It must be missing from the result without taking the
    // widget or the first cable with it.
    auto* stomps = Build("nb-effects=\"1\"",
                         "<stomp-cable title=\"Cable\" x=\"0\" y=\"0\" w=\"9\" h=\"9\" from-slot=\"1\" to-slot=\"2\"/>"
                         "<stomp-cable title=\"Loose\" x=\"0\" y=\"0\" w=\"9\" h=\"9\" from-slot=\"1\"/>");
    ASSERT_NE(stomps, nullptr) << builder.GetLastError();
    auto* cable = dynamic_cast<Effects::StompCable*>(builder.FindWidget("Cable"));
    ASSERT_NE(cable, nullptr);
    EXPECT_EQ(cable->fromSlot, 1);
    EXPECT_EQ(cable->toSlot, 2);
    EXPECT_EQ(builder.FindWidget("Loose"), nullptr) << "to-slot is required";
}

}  // namespace

} // namespace StompsTestsLocal
