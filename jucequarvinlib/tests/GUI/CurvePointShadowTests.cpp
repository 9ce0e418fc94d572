// The envelope window's points paint nothing past the curve editor's edges
// at 75 %, 100 % and 200 %: their shadow ends inside the editor, idle and
// hovered, and is still drawn.
#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"

#include "DeclarativeUI/UIBuilder.h"
#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "Store/SoundStoreInstall.h"
#include "TestSupport.h"
#include "UICurves/Points/DraggablePoint.h"
#include "VST3/MessageThread.h"
#include "../Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace CurvePointShadowTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using Quarvin::JuceQuarvinLib::DraggablePoint;

class EnvelopePointShadow : public ::testing::TestWithParam<float>
{
};

TEST_P(EnvelopePointShadow, EndsInsideTheEditor)
{
    const float scale = GetParam();
    CopyResourceFolders();
    ControllerPtr c = MakeStoreController();
    const std::string part = c->GetSlot(1).mInstrumentName;
    if (part.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    ScopedMessageThreadAccess access;
    ControllerEditor editor(*c);
    ASSERT_TRUE(editor.LoadGuiDescription(false));
    ASSERT_TRUE(editor.BuildSlotGui(1, part, false));
    // As the size menu picks it; the interface is back at 100 % for the next tests.
    editor.GetBuilder()->SetResolution(std::to_string(juce::roundToInt(scale * 100.0f)) + "%");
    ResolutionBackAtEnd back{editor};
    UIBuilder& builder = *editor.GetSlotBuilder(1);
    auto* opener = builder.FindWidget("Env Edit Button");
    SmartComponent* curve = builder.FindWidget("Env ADSR");
    ASSERT_NE(opener, nullptr);
    ASSERT_NE(curve, nullptr);
    const auto centre = opener->getLocalBounds().getCentre().toFloat();
    opener->mouseDown(WidgetTests::MouseAt(*opener, centre));
    opener->mouseUp(WidgetTests::MouseAt(*opener, centre));
    ASSERT_TRUE(curve->isVisible());

    // What of the editor shows: its bounds cut by each parent's.
    juce::Rectangle<int> shown = curve->getLocalBounds();
    for (juce::Component* parent = curve->getParentComponent();
         parent != nullptr && parent->getParentComponent() != nullptr; parent = parent->getParentComponent())
        shown = shown.getIntersection(curve->getLocalArea(parent, parent->getLocalBounds()));

    std::vector<DraggablePoint*> points;
    for (juce::Component* child : curve->getChildren())
        if (auto* point = dynamic_cast<DraggablePoint*>(child); point && point->isVisible())
            points.push_back(point);
    ASSERT_GE(points.size(), 2u);

    // Every pixel a point paints, in the editor's units: outside what shows
    // it is cut off. Idle, its shadow shows round its circle; hovered, the
    // grown circle covers it.
    const auto check = [&](DraggablePoint& point, bool hovered) {
        const char* state = hovered ? "hovered" : "idle";
        ASSERT_TRUE(point.GetStyle().mShadow) << "the demo's envelope points have a shadow";
        const juce::Image painted = point.createComponentSnapshot(point.getLocalBounds(), true, scale);
        const juce::Rectangle<float> inside = shown.toFloat().expanded(0.5f);
        const juce::Point<float> middle = point.getLocalBounds().toFloat().getCentre();
        const float circle = point.GetDiameter() / 2.0f + 2.0f * static_cast<float>(point.getHeight()) / 26.0f;
        int cut = 0;
        int shadow = 0;
        juce::Point<float> firstCut;
        for (int y = 0; y < painted.getHeight(); ++y)
            for (int x = 0; x < painted.getWidth(); ++x)
            {
                if (painted.getPixelAt(x, y).getAlpha() <= 2)
                    continue;
                const juce::Point<float> at((static_cast<float>(x) + 0.5f) / scale,
                                            (static_cast<float>(y) + 0.5f) / scale);
                if (!inside.contains(point.getPosition().toFloat() + at) && cut++ == 0)
                    firstCut = point.getPosition().toFloat() + at;
                if (at.getDistanceFrom(middle) > circle + 1.0f)
                    ++shadow;
            }
        EXPECT_EQ(cut, 0) << point.getName() << " " << state << " at " << point.GetCentre().toString()
                          << ": paints past " << shown.toString() << ", first at " << firstCut.toString();
        if (!hovered)
            EXPECT_GT(shadow, 0) << point.getName() << ": no shadow round it";
    };
    for (auto* point : points)
        check(*point, false);
    // Hovered, the circle grows to its full size.
    for (auto* point : {points.front(), points.back()})
    {
        point->mouseEnter(WidgetTests::MouseAt(*point, point->getLocalBounds().getCentre().toFloat()));
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return !point->IsGrowing(); }, 4000));
        check(*point, true);
        point->mouseExit(WidgetTests::MouseAt(*point, point->getLocalBounds().getCentre().toFloat()));
    }
}

INSTANTIATE_TEST_SUITE_P(ControllerEditorParts, EnvelopePointShadow, ::testing::Values(0.75f, 1.0f, 2.0f),
                         [](const auto& info) { return "At" + std::to_string(juce::roundToInt(info.param * 100.0f)); });

}  // namespace CurvePointShadowTestsLocal
