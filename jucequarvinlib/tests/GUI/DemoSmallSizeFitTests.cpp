// The demo's windows and header at the editor's sizes, built from its files
// over the product's controller: a window's rows below its title's rule,
// texts drawn at their length in their boxes.

#include "DemoEditorSupport.h"

#include "../Widgets/WidgetTestSupport.h"

#include "Widgets/Button.h"
#include "Widgets/Combobox.h"
#include "Widgets/TopLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace DemoSmallSizeFitTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;
using J::DeclarativeUI::SmartComponent;

namespace
{

struct Size
{
    const char* name;
    float scale;
};
constexpr Size kSizes[] = {{"75%", 0.75f}, {"100%", 1.0f}, {"200%", 2.0f}};

// The text of a widget as the product writes it.
juce::String TextOf(SmartComponent& widget)
{
    return juce::String::fromUTF8(widget.GetText().c_str());
}

} // namespace

class DemoSmallSizeFit : public DemoMainEditorFixture
{
protected:
    void SetUp() override
    {
        MakeDemoController();
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
        ASSERT_NO_FATAL_FAILURE(ShowMainEditor());
    }
};

// The spectrum's row of settings and its captions lie below the title's rule
// line, and every frame of the window below that row, at each size.
TEST_F(DemoSmallSizeFit, TheSpectrumWindowsRowsStayBelowItsTitle)
{
    const ResolutionBackAtEnd back{*editor};
    const int titleBottom = 26 + 1; // the default title height and its rule
    for (const Size& size : kSizes)
    {
        SCOPED_TRACE(size.name);
        editor->SetGuiResolution(size.name);
        SmartComponent& window = Widget("Spectrum Window");
        const float ratio = static_cast<float>(window.getHeight()) / 400.0f;
        const SmartComponent& curve = Widget("Spectrum Curve Shown");
        for (const char* name : {"Spectrum Caption", "Spectrum Curve Shown", "Spectrum dB Range",
                                 "Spectrum Colour Choice", "Bands Caption"})
        {
            const SmartComponent& row = Widget(name);
            EXPECT_GE(static_cast<float>(row.getY()), titleBottom * ratio) << name << " sits on the title's rule";
        }
        for (const char* name : {"Spectrum Frame", "Bands Frame"})
            EXPECT_GE(Widget(name).getY(), curve.getBottom()) << name << " under the row";
    }
}

// Texts of the header and of the live row keep their length: neither the
// combobox nor a button squeezes them into a box too narrow.
TEST_F(DemoSmallSizeFit, TheHeaderAndLiveTextsAreNotSqueezed)
{
    const ResolutionBackAtEnd back{*editor};
    for (const Size& size : kSizes)
    {
        SCOPED_TRACE(size.name);
        editor->SetGuiResolution(size.name);
        auto* velocity = dynamic_cast<J::Combobox*>(&Widget("Velocity"));
        ASSERT_NE(velocity, nullptr);
        for (const char* choice : {"Velocity: Soft", "Velocity: Linear", "Velocity: Hard"})
        {
            // The face writes its choice at a font its height gives, between its margin and its arrow.
            const juce::Font font(std::clamp(static_cast<float>(velocity->getHeight()) * 0.55f, 9.0f, 14.0f));
            const int room = velocity->GetGlyphArea().getX() - 2 * 6;
            EXPECT_LE(font.getStringWidthFloat(choice), static_cast<float>(room)) << choice;
        }
        for (const char* name : {"Live Split Parts", "Live Double Part", "Live Single Preset"})
        {
            SmartComponent& button = Widget(name);
            const float width = button.GetCurrentFont().getStringWidthFloat(TextOf(button));
            EXPECT_LE(width, static_cast<float>(button.getWidth() - 4)) << name;
        }
    }
}

} // namespace DemoSmallSizeFitTestsLocal
