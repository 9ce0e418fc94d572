// The highlight container: shows the tip on its control and label from the
// shared switches and its region, darkens while the tips button is hovered,
// registers with the overlay and refuses what it cannot highlight.
#include "UISpecial/Highlight/HighlightContainer.h"
#include "UISpecial/Highlight/HighlightOverlay.h"

#include "SpecialTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace Quarvin::JuceQuarvinLib::Special;
using SpecialTests::BuiltInterface;

constexpr uint32_t kOn = 1, kEdit = 2, kHover = 3, kRegion = 4;

std::string Params()
{
    return "<params><multiple_params param=\"1\" title=\"highlight-on\"/>"
           "<multiple_params param=\"2\" title=\"highlight-edit\"/>"
           "<multiple_params param=\"3\" title=\"highlight-hover\"/>"
           "<multiple_params param=\"4\" title=\"highlighted-region\"/></params>";
}

std::string Page(const std::string& attributes, bool overlay = true)
{
    return std::string(overlay ? "<highlight_overlay title=\"Highlight Overlay\" x=\"0\" y=\"0\" w=\"400\" "
                                 "h=\"300\" hide=\"1\"/>"
                               : "") +
           "<highlightcontainer title=\"Cutoff bg\" x=\"10\" y=\"10\" w=\"100\" h=\"80\" " + attributes + ">" +
           Params() + "<smartcomponent title=\"Cutoff\" x=\"10\" y=\"10\" w=\"40\" h=\"40\"/></highlightcontainer>" +
           "<label title=\"Cutoff Text\" x=\"10\" y=\"100\" w=\"60\" h=\"14\" text=\"CUTOFF\" text-color=\"FF808080\"/>";
}

class Container : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui.Param(kRegion).isData = true;
        ui.Param(kRegion).data = HighlightModel::EncodeRegion({0.2f, 0.6f});
        ui.Param(kOn).value = 1.0f;
        ASSERT_TRUE(ui.Build(Page("highlight-method=\"border\" highlight-color=\"FFFFD000\"")))
            << ui.builder.GetLastError();
        container = ui.Find<HighlightContainer>("Cutoff bg");
        ASSERT_NE(container, nullptr);
    }
    juce::Colour Border() { return ui.builder.FindWidget("Cutoff")->mBorderColour; }
    uint32_t LabelColour() { return ui.builder.FindWidget("Cutoff Text")->GetTextColour(); }

    BuiltInterface ui;
    HighlightContainer* container = nullptr;
};

TEST_F(Container, NamesItsControlAndLabelFromItsOwnName)
{
    EXPECT_EQ(container->GetAttributes().comp, "Cutoff");
    EXPECT_EQ(container->GetAttributes().label, "Cutoff Text");
    EXPECT_EQ(ui.Find<HighlightOverlay>("Highlight Overlay")->GetContainerCount(), 1u);
}

TEST_F(Container, ShowsTheTipWhileOnAndDarkensWhileHovered)
{
    EXPECT_TRUE(container->IsShown());
    EXPECT_EQ(Border().getARGB(), 0xFFFFD000u);
    EXPECT_EQ(LabelColour(), juce::Colour(0xFFFFD000u).interpolatedWith(juce::Colour(0xFF808080u), 0.2f).getARGB());
    EXPECT_EQ(container->GetBackgroundColour(), 0x00000000u);

    ui.builder.generator.Change(kHover, 1.0f);
    EXPECT_EQ(container->GetBackgroundColour(), 0x90000000u);
    EXPECT_EQ(container->mRoundedCorners, 0) << "square corners while darkened";

    ui.builder.generator.Change(kHover, 0.0f);
    ui.builder.generator.Change(kOn, 0.0f);
    EXPECT_FALSE(container->IsShown());
    EXPECT_EQ(Border().getAlpha(), 0) << "back to the control's own border";
    EXPECT_EQ(LabelColour(), 0xFF808080u);
    EXPECT_EQ(container->GetBackgroundColour(), 0x00000000u);
}

TEST_F(Container, RemovingTheHighlightClearsTheRegion)
{
    container->RemoveHighlight();
    EXPECT_EQ(ui.Param(kRegion).data, HighlightModel::EncodeRegion({}));
    EXPECT_FALSE(container->GetRegion().IsSet());
}

TEST_F(Container, ReportsItsTipOnlyWhenThatChangesAndOffersOnlyItsOwnSignalAndSlot)
{
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry has, remove, other;
    ASSERT_TRUE(container->GetSignal("HasHighlight", has));
    ASSERT_TRUE(container->GetSlot("RemoveHighlight", remove));
    EXPECT_FALSE(container->GetSignal("MouseDown", other));
    std::vector<int> heard;
    boost::any_cast<boost::signals2::signal<void(int)>*>(has.value)->connect([&heard](int on) { heard.push_back(on); });
    ui.builder.generator.Change(kHover, 1.0f);
    ui.builder.generator.Change(kHover, 1.0f);
    boost::any_cast<std::function<void()>>(remove.value)();
    ui.builder.generator.Change(kRegion, 0.0f);
    // Removing again changes nothing and reports nothing.
    boost::any_cast<std::function<void()>>(remove.value)();
    ui.builder.generator.Change(kRegion, 0.0f);
    EXPECT_EQ(heard, (std::vector<int>{1, 0}));
}

TEST(HighlightContainerLife, TheOverlayForgetsAContainerThatGoes)
{
    BuiltInterface ui;
    ui.Param(kRegion).isData = true;
    ASSERT_TRUE(ui.Build(Page("highlight-method=\"none\""))) << ui.builder.GetLastError();
    auto* overlay = ui.Find<HighlightOverlay>("Highlight Overlay");
    auto* container = ui.Find<HighlightContainer>("Cutoff bg");
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(overlay->GetContainerCount(), 1u);
    ui.root.RemoveRelativeChildrenFrom(1);
    EXPECT_EQ(overlay->GetContainerCount(), 0u);
}

struct RefusedCase
{
    const char* name;
    const char* attributes;
    bool overlay;
    const char* message;
};

class RefusedContainer : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(RefusedContainer, NamesWhatIsWrong)
{
    BuiltInterface ui;
    ui.Param(kRegion).isData = true;
    EXPECT_FALSE(ui.Build(Page(GetParam().attributes, GetParam().overlay)));
    EXPECT_NE(ui.builder.GetLastError().find(GetParam().message), std::string::npos) << ui.builder.GetLastError();
    EXPECT_EQ(ui.Find<HighlightContainer>("Cutoff bg"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    HighlightContainer, RefusedContainer,
    ::testing::Values(
        RefusedCase{"UnknownMethod", "highlight-method=\"glow\"", true, "Cutoff bg: highlight-method unknown: glow"},
        RefusedCase{"UnknownLabelMethod", "highlight-method=\"border\" label-highlight-method=\"blink\"", true,
                    "Cutoff bg: highlight-method unknown: blink"},
        RefusedCase{"NoOverlay", "highlight-method=\"border\"", false,
                    "highlightcontainer: can't find component \"Highlight Overlay\""},
        RefusedCase{"MissingControl", "highlight-method=\"border\" comp=\"Reso\"", true,
                    "HighlightContainer: can't find component 'Reso'"},
        RefusedCase{"KnobWithoutRegionDrawing", "", true, "HighlightContainer: comp 'Cutoff' is not highlightable."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
