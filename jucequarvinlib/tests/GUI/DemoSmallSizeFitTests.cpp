// The demo's windows and header at the editor's sizes, built from its files
// over the product's controller: a window's rows below its title's rule,
// texts drawn at their length in their boxes, a knob's cap drawn as whole
// rings.

#include "DemoEditorSupport.h"

#include "../Widgets/WidgetTestSupport.h"

#include "Widgets/Button.h"
#include "Widgets/Combobox.h"
#include "Widgets/TopLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// The LENGTH knob's cap is a disc of whole rings at every size: drawn far
// below its picture's size, sampling alone broke its rings into dots.
TEST_F(DemoSmallSizeFit, TheMsegLengthCapDrawsWholeRings)
{
    const std::string part = c->GetSlot(1).mInstrumentName;
    if (part.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ASSERT_NO_FATAL_FAILURE(BuildPartPage(part));
    SmartComponent* knob = editor->GetSlotBuilder(1)->FindWidget("Mseg Length");
    ASSERT_NE(knob, nullptr);
    const ResolutionBackAtEnd back{*editor};
    // At twice its size the cap's rings are sharp, and a circle between
    // pixels crosses their edges; drawn smaller they blend, unless broken.
    struct Case
    {
        Size size;
        float spread;
    };
    for (const Case& test : {Case{kSizes[0], 0.08f}, Case{kSizes[1], 0.1f}, Case{kSizes[2], 0.22f}})
    {
        const Size& size = test.size;
        SCOPED_TRACE(size.name);
        editor->SetGuiResolution(size.name);
        const float scale = size.scale;
        const juce::Image image = knob->createComponentSnapshot(knob->getLocalBounds(), false, scale);
        const juce::Colour back(0xFF202228u);
        // The shade at a point between pixels, as the eye blends them.
        const auto level = [&](float x, float y) {
            const auto at = [&](int px, int py) {
                return back.overlaidWith(image.getPixelAt(px, py)).getPerceivedBrightness();
            };
            const int x0 = static_cast<int>(std::floor(x - 0.5f)), y0 = static_cast<int>(std::floor(y - 0.5f));
            const float fx = x - 0.5f - static_cast<float>(x0), fy = y - 0.5f - static_cast<float>(y0);
            return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                   (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
        };
        // The disc's centre and radius from what is drawn of it.
        float sum = 0.0f, cx = 0.0f, cy = 0.0f;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const float alpha = image.getPixelAt(x, y).getFloatAlpha();
                sum += alpha;
                cx += alpha * (static_cast<float>(x) + 0.5f);
                cy += alpha * (static_cast<float>(y) + 0.5f);
            }
        ASSERT_GT(sum, 0.0f) << "nothing of the cap is drawn";
        cx /= sum;
        cy /= sum;
        const float radius = std::sqrt(sum / juce::MathConstants<float>::pi);
        // The picture is the same all round its centre: along each circle
        // outside the centre's dot the shade stays.
        float worst = 0.0f;
        for (float r = radius * 0.45f; r < radius - 1.0f; r += 0.25f)
        {
            float low = 1.0f, high = 0.0f;
            for (int a = 0; a < 72; ++a)
            {
                const float angle = juce::MathConstants<float>::twoPi * static_cast<float>(a) / 72.0f;
                const float v = level(cx + r * std::cos(angle), cy + r * std::sin(angle));
                low = std::min(low, v);
                high = std::max(high, v);
            }
            worst = std::max(worst, high - low);
        }
        EXPECT_LT(worst, test.spread) << "a ring of the cap is drawn broken";
    }
}

} // namespace DemoSmallSizeFitTestsLocal
