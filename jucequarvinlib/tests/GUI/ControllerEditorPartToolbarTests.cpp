// A part's toolbar in the main page's part strip: its buttons take the
// part's colour for their label, and work there on the part's parameters.
#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"

#include "../Widgets/WidgetTestSupport.h"

#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "Widgets/Button.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

// The file's own names: its unity batch holds other test files.
namespace ControllerEditorPartToolbarTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using Quarvin::JuceQuarvinLib::Button;
using Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent;
namespace fs = std::filesystem;

// How many of the picture's pixels are drawn in the colour.
int PixelsOf(const juce::Image& image, uint32_t colour)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt(x, y).getARGB() == colour ? 1 : 0;
    return count;
}

TEST(ControllerEditorPartToolbar, TheMuteButtonInThePartStripWearsThePartsColourAndMutesThePart)
{
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    if (c->GetSlot(1).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    const auto click = [](SmartComponent& widget) {
        const auto centre = widget.getLocalBounds().getCentre().toFloat();
        widget.mouseDown(WidgetTests::MouseAt(widget, centre));
        widget.mouseUp(WidgetTests::MouseAt(widget, centre));
    };
    for (const auto& [slot, accent] : {std::pair<uint32_t, uint32_t>{1u, 0xFFE8A33Du}, {2u, 0xFF2EC4B6u}})
    {
        SCOPED_TRACE(slot);
        const std::string n = std::to_string(slot);
        ASSERT_TRUE(editor.BuildSlotGui(slot, c->GetSlot(slot).mInstrumentName, false));
        auto* mute = dynamic_cast<Button*>(editor.GetSlotBuilder(slot)->FindWidget("Part " + n + " Mute"));
        ASSERT_NE(mute, nullptr);
        SmartComponent* place = editor.GetBuilder()->FindWidget("Slot " + n + " Toolbar_Specific");
        ASSERT_NE(place, nullptr);
        EXPECT_TRUE(place->isParentOf(mute)) << "in the part strip";
        EXPECT_TRUE(place->getLocalBounds().contains(mute->getBoundsInParent() + mute->getParentComponent()->getPosition()))
            << "whole inside its place";
        EXPECT_FALSE(mute->HasCustomColours()) << "only the label takes the colour";
        EXPECT_EQ(mute->GetCurrentTextColour(), accent);

        uint32_t muted = kInvalidParamId;
        ASSERT_TRUE(c->GetParamDescProxy().FindParamId(slot, "part_mute", muted));
        ASSERT_FLOAT_EQ(c->GetParamValue(muted), 0.f);
        const juce::Image playing = mute->createComponentSnapshot(mute->getLocalBounds(), false, 2.0f);
        EXPECT_GT(PixelsOf(playing, accent), 0) << "MUTE drawn in the part's colour";

        click(*mute);
        EXPECT_FLOAT_EQ(c->GetParamValue(muted), 1.f) << "the part is muted";
        EXPECT_TRUE(mute->GetToggleState());
        EXPECT_EQ(mute->GetText(), "MUTED");
        EXPECT_EQ(mute->GetCurrentTextColour(), accent) << "in both states";
        const juce::Image silent = mute->createComponentSnapshot(mute->getLocalBounds(), false, 2.0f);
        EXPECT_GT(PixelsOf(silent, accent), 0);
        EXPECT_EQ(silent.getPixelAt(2, silent.getHeight() / 2).getARGB(), 0xFF6B2320u) << "the muted face";

        click(*mute);
        EXPECT_FLOAT_EQ(c->GetParamValue(muted), 0.f);
        editor.UnloadSlotGui(slot);
    }
}

} // namespace ControllerEditorPartToolbarTestsLocal
