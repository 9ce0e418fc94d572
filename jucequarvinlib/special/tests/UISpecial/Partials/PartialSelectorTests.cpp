// The partial selector: the state rules headless, then a selector of four
// partials over fake parameters: statuses and colours from the flags, the
// last active partial written back, blinking and the image-mode check.
#include "UISpecial/Partials/PartialSelector.h"

#include "SpecialTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace PartialSelectorTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib::Special;
using SpecialTests::BuiltInterface;
namespace Model = PartialSelectorModel;

struct LookCase
{
    const char* name;
    // Counts partials from 1, so 2 makes index 1 active, and 0 means that none is.
    int lastActive;
    float on;
    float exclusive;
    float off;
    bool exclusiveActive;
    bool hovered;
    Model::Look look;
};

class PartialLooks : public ::testing::TestWithParam<LookCase>
{
};

// Partial 1 (index 1) in every case.
TEST_P(PartialLooks, FirstMatchingRuleWins)
{
    const LookCase& c = GetParam();
    EXPECT_EQ(Model::LookOf(1, c.lastActive, c.on, c.exclusive, c.off, c.exclusiveActive, c.hovered), c.look);
}

// The on flag is looked at before the off flag, so a partial with both is still selected, and it
// is active if the last active partial reaches it. Off beats hover. An exclusive partial elsewhere
// disables this one, but its own exclusive flag protects it; a flag of 0.5 is enough to escape
// being disabled even with off set.
INSTANTIATE_TEST_SUITE_P(
    Rules, PartialLooks,
    ::testing::Values(LookCase{"ActiveAndSelected", 2, 1.0f, 0.0f, 0.0f, false, false, Model::Look::kActive},
                      LookCase{"SelectedAndOff", 0, 1.0f, 0.0f, 1.0f, false, false, Model::Look::kSelected},
                      LookCase{"Off", 0, 0.0f, 0.0f, 1.0f, false, true, Model::Look::kDisabled},
                      LookCase{"AnotherIsExclusive", 0, 0.0f, 0.0f, 0.0f, true, false, Model::Look::kDisabled},
                      LookCase{"ItselfExclusive", 0, 0.0f, 1.0f, 0.0f, true, true, Model::Look::kHover},
                      LookCase{"HalfExclusiveIsImmune", 0, 0.0f, 0.5f, 1.0f, false, false, Model::Look::kDefault},
                      LookCase{"Plain", 0, 0.0f, 0.0f, 0.0f, false, false, Model::Look::kDefault}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PartialValues, LastActiveAndBlinkSteps)
{
    // The value is (index + 1) / (count - 1), so -1, meaning no partial, gives 0 and index 1 of 5
    // steps gives 2 / 4 = 0.5. A count of 1 would divide by zero and gives 0 instead.
    EXPECT_FLOAT_EQ(Model::LastActiveValue(-1, 5), 0.0f);
    EXPECT_FLOAT_EQ(Model::LastActiveValue(1, 5), 0.5f);
    EXPECT_FLOAT_EQ(Model::LastActiveValue(3, 1), 0.0f);
    // A blink of 800 ms at 200 ms: disabled, active, disabled, active.
    std::vector<bool> shown;
    // The counter runs down through 800, 600, 400 and 200. An even number of periods left shows
    // disabled and an odd one active, so the blink ends on active.
    for (int counter = 800; counter > 0; counter -= 200)
        shown.push_back(Model::BlinkShowsActive(counter, 200));
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true}));
    // The disabled look has no status of its own and is reported as normal.
    EXPECT_EQ(Model::StatusOf(Model::Look::kDisabled), Model::kNormal);
}

// Builds four partials with 13 parameters: the last active one, then three flags for each partial,
// grouped by flag. So id 3 is the on flag of index 1 and id 12 the exclusive flag of index 2.
std::string Selector(const std::string& attributes)
{
    std::string text = "<partialselector title=\"Parts\" x=\"0\" y=\"0\" w=\"160\" h=\"20\" nb-partial=\"4\" " +
                       attributes + "><params>";
    for (int id = 1; id <= 13; ++id)
        text += "<multiple_params param=\"" + std::to_string(id) + "\"/>";
    text += "</params>";
    // Item titles count from 1 while GetItem counts from 0, so Parts_Item_2 is GetItem(1).
    for (int i = 1; i <= 4; ++i)
        text += "<smartcomponent title=\"Parts_Item_" + std::to_string(i) + "\" x=\"" + std::to_string(40 * (i - 1)) +
                "\" y=\"0\" w=\"38\" h=\"20\"/>";
    return text + "</partialselector>";
}

TEST(PartialSelectorWidget, ItemsFollowTheFlagsAndTheLastActiveIsWrittenBack)
{
    BuiltInterface ui;
    // Four partials plus "none" make five steps, which gives the divisor of 4 used below.
    ui.Param(1).discreteCount = 5;
    ASSERT_TRUE(ui.Build(Selector("partial-default-color=\"FF202020\" partial-selected-color=\"FF00FF00\" "
                                  "partial-active-color=\"FFFF0000\" partial-hover-color=\"FF0000FF\"")))
        << ui.builder.GetLastError();
    auto* selector = ui.Find<PartialSelector>("Parts");
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->GetItemCount(), 4u);
    std::vector<std::pair<int, int>> statuses;
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(selector->GetSignal("PartialSelect_ItemStatus", entry));
    boost::any_cast<boost::signals2::signal<void(int, int)>*>(entry.value)->connect(
        [&](int i, int s) { statuses.emplace_back(i, s); });

    ui.builder.generator.Change(3, 1.0f);
    EXPECT_EQ(statuses.back(), std::make_pair(1, int(Model::kSelected)));
    EXPECT_EQ(selector->GetItem(1)->GetBackgroundColour(), 0xFF00FF00u);
    // Partial 3's exclusive flag at 1: the others that are not selected look disabled.
    ui.builder.generator.Change(12, 1.0f);
    EXPECT_TRUE(selector->IsExclusiveActive());
    // The markup sets no colour for disabled items, and they show the default one.
    EXPECT_EQ(selector->GetItem(0)->GetBackgroundColour(), 0xFF202020u);

    // Takes an index from 0, so 2 is the third partial and the value written back is 3 / 4 = 0.75.
    selector->SetLastActive(2);
    EXPECT_FLOAT_EQ(ui.Param(1).value, 0.75f);
    // The selector must take the flag as it comes and not write another value over it.
    ui.builder.generator.Change(4, 0.0f);
    EXPECT_FLOAT_EQ(ui.Param(4).value, 0.0f);
}

TEST(PartialSelectorWidget, BlinksStopWhenNoCounterIsLeft)
{
    BuiltInterface ui;
    ASSERT_TRUE(ui.Build(Selector(""))) << ui.builder.GetLastError();
    auto* selector = ui.Find<PartialSelector>("Parts");
    ASSERT_NE(selector, nullptr);
    selector->Blink(2, 800, 200);
    // Index 9 does not exist among four partials; the number of calls counted below shows that it
    // adds no blink.
    selector->Blink(9, 800, 200);
    EXPECT_TRUE(selector->isTimerRunning());
    int calls = 0;
    // The timer is stepped by hand, so the test does not wait for real time. The limit of 10 keeps
    // a timer that fails to stop from hanging the test.
    while (selector->isTimerRunning() && calls < 10)
    {
        selector->timerCallback();
        ++calls;
    }
    // Four calls use up 800 ms in steps of 200, and a fifth passes before the timer is stopped.
    EXPECT_EQ(calls, 5);
}

TEST(PartialSelectorWidget, WithAlphasTheActiveItemFadesToThreeQuartersOfItsAlpha)
{
    // The alpha goes from C8, 200, to 96, 150, which is three quarters; red, green and blue stay
    // as they are.
    EXPECT_EQ(PartialSelector::ActiveGradient(juce::Colour(0xC84080C0u)).colour, juce::Colour(0x964080C0u));
    BuiltInterface ui;
    ui.Param(1).discreteCount = 5;
    std::string xml = Selector("uses-alphas=\"1\"");
    const std::string item = "title=\"Parts_Item_2\"";
    // Gives a foreground colour to the second item alone. The text searched for must match what
    // Selector writes exactly, or there is no valid place to insert.
    xml.insert(xml.find(item) + item.size(), " fg-color=\"FF4080C0\"");
    ASSERT_TRUE(ui.Build(xml)) << ui.builder.GetLastError();
    auto* selector = ui.Find<PartialSelector>("Parts");
    ASSERT_NE(selector, nullptr);
    // The fake reads the discrete index as given: partial 2 is the last active one.
    ui.Param(1).discreteIndex = 2;
    selector->SetLastActive(1);
    const auto paint = [](juce::Component& c) {
        // The image starts fully transparent, so an alpha of 0 afterwards means that nothing was
        // painted there.
        juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g(image);
        c.paintEntireComponent(g, false);
        return image;
    };
    const juce::Image active = paint(*selector->GetItem(1));
    const juce::Colour top = active.getPixelAt(19, 0);
    const juce::Colour bottom = active.getPixelAt(19, 19);
    EXPECT_GE(top.getAlpha(), 240) << top.toString();
    // The gradient reaches 0.75 * 255 = 191 at the lower edge. Row 19 is about one row short of
    // it, which adds 0.25 * 255 / 20, about 3; the tolerance of 8 allows for rounding in the
    // renderer.
    EXPECT_NEAR(bottom.getAlpha(), 0.75 * 255 + 0.25 * 255 / 20, 8) << bottom.toString();
    EXPECT_EQ(top.getBlue(), 0xC0) << top.toString();
    // The other items draw no foreground.
    EXPECT_EQ(paint(*selector->GetItem(0)).getPixelAt(19, 10).getAlpha(), 0);
}

// An image path alone is refused: without a suffix for the default state there is no image to fall
// back on, so the build fails instead of showing empty items.
TEST(PartialSelectorWidget, ImagesNeedADefaultSuffix)
{
    BuiltInterface ui;
    EXPECT_FALSE(ui.Build(Selector("partial-img-path=\"images/partials\"")));
    EXPECT_NE(ui.builder.GetLastError().find("Partial Editor - Missing default image suffix"), std::string::npos);
}

}  // namespace

} // namespace PartialSelectorTestsLocal
