// The sound design tour's curve step, through the editor the host opens: its
// practice curve takes the curve editors' gestures and moves nothing of the
// sound.

#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"

#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "TestSupport.h"
#include "UICurves/Velocity/BasicCurveEditor.h"
#include "VST3/MessageThread.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"
#include "../Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace DemoTourPracticeCurveTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using Quarvin::JuceQuarvinLib::BasicCurveEditor;
using Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent;

// The editor the host's call makes, released at the end.
struct TourEditor
{
    // previous is filled in the initialiser list, before InstallControllerEditor runs in the body,
    // so it holds the factory that was there earlier and the destructor can put that one back.
    TourEditor() : previous(GetControllerEditorFactory())
    {
        CopyResourceFolders();
        InstallControllerEditor();
        c = MakeStoreController();
    }
    // The order matters: the view is released while its controller is still there, the controller
    // is terminated next, and the factory goes back last. The view stays null when a test ends
    // before createView gave one.
    ~TourEditor()
    {
        if (view != nullptr)
            view->release();
        c->terminate();
        SetControllerEditorFactory(previous);
    }
    TourEditor(const TourEditor&) = delete;
    TourEditor& operator=(const TourEditor&) = delete;
    JucedUIBuilder* Builder() const { return static_cast<IBaseController&>(*c).GetMainUIBuilder(); }
    // Hands out a reference, so a missing name throws instead of giving null; GoogleTest reports
    // the exception as a failure with the name in it. Builder() is not checked here, so the test
    // asserts that it is not null before the first call.
    SmartComponent& Widget(const char* name) const
    {
        SmartComponent* widget = Builder()->FindWidget(name);
        if (widget == nullptr)
            throw std::runtime_error(std::string("no widget ") + name);
        return *widget;
    }

    const ControllerEditorFactory previous;
    ControllerPtr c;
    // Holds the reference that createView hands to its caller; the destructor gives it back, also
    // when an ASSERT leaves the test early.
    Steinberg::IPlugView* view = nullptr;
};

// Calls the component's own handlers for press and release, with no window, hit test or message
// queue between, so whatever the click does directly is done when this returns.
void ClickOn(juce::Component& target)
{
    const auto centre = target.getLocalBounds().getCentre().toFloat();
    target.mouseDown(WidgetTests::MouseAt(target, centre));
    target.mouseUp(WidgetTests::MouseAt(target, centre));
}

// Both points are in the target's own coordinates. The press position travels with the event, so a
// handler can work out the offset from the start of the drag as well as the current place.
juce::MouseEvent DragTo(juce::Component& target, juce::Point<float> down, juce::Point<float> to)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, to, juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0, &target, &target,
                            now, down, now, 1, false);
}

// Every host parameter's value, by id.
std::map<Steinberg::Vst::ParamID, double> HostValues(TestController& c)
{
    // Keyed by id rather than by index. A parameter whose info cannot be read is left out, so two
    // snapshots are equal only if they hold the same ids with exactly the same values.
    std::map<Steinberg::Vst::ParamID, double> values;
    for (Steinberg::int32 i = 0; i < c.getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info{};
        if (c.getParameterInfo(i, info) == Steinberg::kResultOk)
            values[info.id] = c.getParamNormalized(info.id);
    }
    return values;
}

TEST(DemoTourPracticeCurve, TheCurveStepsPracticeCurveTakesTheGesturesAndChangesNoSound)
{
    TourEditor editor;
    ScopedMessageThreadAccess access;
    // Set before createView, so the name is in place while the editor is being made.
    editor.c->mHostName = "Standalone Quarvin";
    editor.view = editor.c->createView(Steinberg::Vst::ViewType::kEditor);
    ASSERT_NE(editor.view, nullptr);
    ASSERT_NE(editor.Builder(), nullptr);

    SmartComponent& list = editor.Widget("Tuto_List");
    juce::Component* entry = nullptr;
    for (auto* child : list.getChildren())
        if (child->getName() == "03_Sound Design")
            entry = child;
    // The loop above leaves entry null when no child has the tour's name, and ClickOn would then
    // dereference null.
    ASSERT_NE(entry, nullptr) << "the sound design tour is listed";
    ClickOn(*entry);
    // A modified sound is asked about first.
    if (auto* popup = dynamic_cast<Quarvin::JuceQuarvinLib::MessagePopup*>(editor.Builder()->FindWidget("MessagePopup"));
        popup != nullptr && popup->isVisible() && popup->GetButton(0) != nullptr)
        ClickOn(*popup->GetButton(0));
    // Nothing pumps messages between the clicks and this check, so the tour has to start within
    // the click on the entry or on the popup's button.
    ASSERT_TRUE(editor.Widget("Tutorial_Main").isVisible()) << "the tour runs";

    SmartComponent& practice = editor.Widget("Tour Curve Practice");
    // Checked before the step changes, so that the visibility seen after Next is known to come
    // from that step.
    EXPECT_FALSE(practice.isVisible()) << "only the curve step shows it";
    ClickOn(editor.Widget("tuto_TextBox_Next"));
    ASSERT_TRUE(practice.isVisible()) << "the curve step shows its practice curve";

    auto* curve = dynamic_cast<BasicCurveEditor*>(&editor.Widget("Tour Practice Curve"));
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->GetPointCount(), 2u);
    // Taken once the tour runs and before the first gesture, so the comparison further down covers
    // the curve's gestures and not the start of the tour.
    const auto before = HostValues(*editor.c);
    ASSERT_FALSE(before.empty());

    // A click on free space adds a point and drags it in the same gesture.
    const juce::Point<float> down(curve->getWidth() * 0.5f, curve->getHeight() * 0.8f);
    // Same x as the press, so the drag is purely vertical. With y growing downwards, a curve 200
    // pixels high is pressed at 160 and let go at 60.
    const juce::Point<float> up(curve->getWidth() * 0.5f, curve->getHeight() * 0.3f);
    curve->mouseDown(WidgetTests::MouseAt(*curve, down));
    curve->mouseDrag(DragTo(*curve, down, up));
    curve->mouseUp(DragTo(*curve, down, up));
    // The click at half the width puts the new point between the two ends: it is index 1 from here
    // on, and the right end moves from index 1 to index 2.
    ASSERT_EQ(curve->GetPointCount(), 3u);
    EXPECT_NEAR(curve->Centre(1).y, up.y, 2.0f) << "the new point followed the drag";

    // The end point at the top right, dragged down, stays at the right edge.
    auto* last = curve->GetPoint(2);
    // Position read before the drag, as the point itself moves with it.
    const int right = curve->Centre(2).x;
    const int top = curve->Centre(2).y;
    const juce::Point<float> grip = last->getLocalBounds().getCentre().toFloat();
    last->mouseDown(WidgetTests::MouseAt(*last, grip));
    // The 20 pixels to the left are there to tempt the point off its edge: if x followed the
    // pointer, it would end at right - 20. Only the 40 pixels down may show.
    last->mouseDrag(DragTo(*last, grip, grip + juce::Point<float>(-20.0f, 40.0f)));
    last->mouseUp(DragTo(*last, grip, grip + juce::Point<float>(-20.0f, 40.0f)));
    EXPECT_EQ(curve->Centre(2).x, right) << "the last point keeps to the right edge";
    EXPECT_GT(curve->Centre(2).y, top + 20);

    // A right click takes the added point off again (the press removes it);
    // the end points stay.
    const auto rightClick = [](juce::Component& point) {
        // Sends the press alone. The point may be gone once the press is handled, so no release is
        // sent to the same reference.
        point.mouseDown(WidgetTests::MouseAt(point, point.getLocalBounds().getCentre().toFloat(),
                                             juce::ModifierKeys::rightButtonModifier));
    };
    rightClick(*curve->GetPoint(1));
    EXPECT_EQ(curve->GetPointCount(), 2u);
    // With the middle point removed, index 0 is still the left end, and the same press must leave
    // it in place.
    rightClick(*curve->GetPoint(0));
    EXPECT_EQ(curve->GetPointCount(), 2u);

    // Compared after adding, dragging and removing, so a change made by one of these gestures and
    // not undone shows here.
    EXPECT_EQ(HostValues(*editor.c), before) << "the practice curve is no parameter of the sound";

    // The next step, the previous one, and the tour's end.
    ClickOn(editor.Widget("tuto_TextBox_Next"));
    EXPECT_FALSE(practice.isVisible()) << "the next step hides it";
    ClickOn(editor.Widget("tuto_TextBox_Prev"));
    EXPECT_TRUE(practice.isVisible()) << "back on the curve step";
    ClickOn(editor.Widget("tuto_TextBox_Prev"));
    EXPECT_FALSE(practice.isVisible()) << "the first step hides it";
    // Back to the curve step before closing: on the first step the curve is hidden already, and
    // the last check would then hold whatever the close did.
    ClickOn(editor.Widget("tuto_TextBox_Next"));
    ASSERT_TRUE(practice.isVisible());
    ClickOn(editor.Widget("tuto_TextBox_Close"));
    EXPECT_FALSE(editor.Widget("Tutorial_Main").isVisible());
    EXPECT_FALSE(practice.isVisible()) << "closing the tour hides it";
}

}  // namespace DemoTourPracticeCurveTestsLocal
