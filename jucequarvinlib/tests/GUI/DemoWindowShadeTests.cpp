// The arpeggiator window of the demo's main page, built from the demo's
// files: opened, it shades the page under it with the colour its description
// names by a colour constant.

#include "DemoEditorSupport.h"

#include "GUI/JucedViewComp.h"
#include "TestSupport.h"
#include "Widgets/TopLevel.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The file's own names: its unity batch holds other test files.
namespace DemoWindowShadeTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;

class DemoWindowShade : public DemoMainEditorFixture
{
};

TEST_F(DemoWindowShade, TheArpeggiatorShadesThePageWithTheConstantsColour)
{
    ASSERT_NO_FATAL_FAILURE(OpenMainEditor());
    auto* window = dynamic_cast<J::ATopLevelComponent*>(&Widget("Arpeggiator"));
    ASSERT_NE(window, nullptr);
    const juce::Colour shade(0xB00A0B0Eu);
    EXPECT_EQ(window->GetDarkeningColour(), shade) << "WINDOW_SHADE, not the default veil";

    // A point of the page the window does not cover, before and after.
    const juce::Point<int> spot(4, root->getHeight() - 4);
    const juce::Colour page = root->createComponentSnapshot(root->getLocalBounds()).getPixelAt(spot.x, spot.y);
    window->OpenComponent({});
    ASSERT_TRUE(window->isVisible());
    ASSERT_FALSE(root->getLocalArea(window, window->getLocalBounds()).contains(spot))
        << "the spot is outside the window";
    const juce::Colour shaded = root->createComponentSnapshot(root->getLocalBounds()).getPixelAt(spot.x, spot.y);
    const juce::Colour expected = page.overlaidWith(shade);
    for (const auto& [got, want] : {std::pair{shaded.getRed(), expected.getRed()},
                                    std::pair{shaded.getGreen(), expected.getGreen()},
                                    std::pair{shaded.getBlue(), expected.getBlue()}})
        EXPECT_LE(std::abs(int(got) - int(want)), 3) << shaded.toDisplayString(true).toStdString() << " for "
                                                     << expected.toDisplayString(true).toStdString();
    window->CloseComponent({});
}

} // namespace DemoWindowShadeTestsLocal
