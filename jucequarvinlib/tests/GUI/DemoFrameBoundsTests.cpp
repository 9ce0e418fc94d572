// Frames and close boxes of the demo at every size of the size menu's range:
// the main tour's master and macro steps frame their section and nothing
// beside it, the sound design tour's performance step its column, and the
// x boxes of the tutorials list and of the sound store lie inside their frame.

#include "DemoEditorSupport.h"

#include "Tutorials/Focus/TutoFocusComponent.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"
#include "Widgets/TopLevel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace DemoFrameBoundsTestsLocal
{

using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;
using Rect = juce::Rectangle<int>;

class DemoFrameBounds : public DemoMainEditorFixture, public testing::WithParamInterface<const char*>
{
protected:
    void OpenAtSize()
    {
        MakeDemoController();
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
        back.reset(new ResolutionBackAtEnd{*editor});
        editor->SetGuiResolution(GetParam());
        ASSERT_NO_FATAL_FAILURE(ShowMainEditor());
        ASSERT_NO_FATAL_FAILURE(HandleWhatIsPosted());
    }
    void TearDown() override
    {
        back.reset();
        DemoMainEditorFixture::TearDown();
    }
    // The widget's bounds in the coordinates of another component.
    Rect In(juce::Component& space, juce::Component& widget)
    {
        return space.getLocalArea(&widget, widget.getLocalBounds());
    }
    // A tour from the tutorials list, at its first step (its warning, if any, taken).
    void StartTour(const char* name)
    {
        Widget("Tutorials Window").OpenComponent({});
        juce::Component* entry = nullptr;
        for (auto* child : Widget("Tuto_List").getChildren())
            if (child->getName() == name)
                entry = child;
        ASSERT_NE(entry, nullptr) << name << " is listed";
        ASSERT_NO_FATAL_FAILURE(Click(*entry));
        if (auto* popup = dynamic_cast<J::MessagePopup*>(editor->GetBuilder()->FindWidget("MessagePopup"));
            popup != nullptr && popup->isVisible() && popup->GetButton(0) != nullptr)
        {
            ASSERT_NO_FATAL_FAILURE(Click(*popup->GetButton(0)));
        }
        ASSERT_TRUE(Widget("Tutorial_Main").isVisible()) << "the tour runs";
    }
    void StartMainTour() { StartTour("01_Main Page Tour"); }
    // The frame's glow reaches this far out of its zones: clear of each neighbour.
    void ExpectGlowClearOf(juce::Component& focus, const juce::RectangleList<int>& zones,
                           std::initializer_list<const char*> neighbours)
    {
        const int glow = static_cast<int>(J::Tutorials::TutoFocusComponent::kGlowWidth);
        for (const char* beside : neighbours)
        {
            const Rect area = In(focus, Widget(beside));
            for (const Rect& zone : zones)
                EXPECT_FALSE(zone.expanded(glow).intersects(area))
                    << "the frame's zone " << zone.toString() << " glows over " << beside << " " << area.toString();
        }
    }
    std::unique_ptr<ResolutionBackAtEnd> back;
};

TEST_P(DemoFrameBounds, TheMacroStepOfTheMainTourFramesItsMacroAlone)
{
    ASSERT_NO_FATAL_FAILURE(OpenAtSize());
    ASSERT_NO_FATAL_FAILURE(StartMainTour());
    ASSERT_NO_FATAL_FAILURE(Click(Widget("tuto_TextBox_Next")));
    ASSERT_EQ(Widget("tuto_TextBox_Steps").GetText(), "2/3");

    auto* focus = dynamic_cast<J::Tutorials::TutoFocusComponent*>(&Widget("Tutorial_Focus"));
    ASSERT_NE(focus, nullptr);
    const auto shape = focus->GetShape();
    ASSERT_EQ(shape.outline.size(), 1u) << "one frame";
    const Rect frame = shape.zones.getBounds();
    // The knob, its dashed ring and its name.
    for (const char* target : {"Macro 1", "Macro Frame 1", "Macro 1 Label"})
        EXPECT_TRUE(frame.contains(In(*focus, Widget(target))))
            << target << " " << In(*focus, Widget(target)).toString() << " outside the frame " << frame.toString();
    // The frame's line lies a pixel outside its zone.
    for (const char* beside : {"Macro Editor Button", "Macros Title", "Macro 2", "Macro Frame 2", "Macro 2 Label",
                               "Part Strip"})
        EXPECT_FALSE(frame.expanded(1).intersects(In(*focus, Widget(beside))))
            << "the frame " << frame.toString() << " runs over " << beside << " " << In(*focus, Widget(beside)).toString();
}

TEST_P(DemoFrameBounds, TheMasterStepOfTheMainTourFramesTheMasterSectionAlone)
{
    ASSERT_NO_FATAL_FAILURE(OpenAtSize());
    ASSERT_NO_FATAL_FAILURE(StartMainTour());
    ASSERT_EQ(Widget("tuto_TextBox_Steps").GetText(), "1/3");

    auto* focus = dynamic_cast<J::Tutorials::TutoFocusComponent*>(&Widget("Tutorial_Focus"));
    ASSERT_NE(focus, nullptr);
    const auto shape = focus->GetShape();
    ASSERT_EQ(shape.outline.size(), 1u) << "one frame";
    for (const char* target : {"Master Title", "Master Volume Label", "Master Volume", "Master Value",
                               "Master Activity Track", "Motion Button", "Motion Switch", "Limiter", "Keep Master"})
        EXPECT_TRUE(shape.zones.containsRectangle(In(*focus, Widget(target))))
            << target << " " << In(*focus, Widget(target)).toString() << " outside the frame";
    ExpectGlowClearOf(*focus, shape.zones,
                      {"Load Sample Button", "Sample File", "Header Rule", "Parts Title", "Part 1 Level"});
}

// The sound design tour's last step, on the arpeggiator and the velocity
// curve, frames the performance column down to ARP: its glow is clear of the
// transpose row and of the link groups row under it.
TEST_P(DemoFrameBounds, ThePerformanceStepOfTheSoundDesignTourFramesItsColumnAlone)
{
    ASSERT_NO_FATAL_FAILURE(OpenAtSize());
    ASSERT_NO_FATAL_FAILURE(StartTour("03_Sound Design"));
    for (int step = 0; step < 2; ++step)
        ASSERT_NO_FATAL_FAILURE(Click(Widget("tuto_TextBox_Next")));
    ASSERT_EQ(Widget("tuto_TextBox_Steps").GetText(), "3/3");

    auto* focus = dynamic_cast<J::Tutorials::TutoFocusComponent*>(&Widget("Tutorial_Focus"));
    ASSERT_NE(focus, nullptr);
    const auto shape = focus->GetShape();
    const Rect frame = shape.zones.getBounds();
    for (const char* target : {"Performance Title", "Mix Mode", "Velocity", "Arp Button"})
        EXPECT_TRUE(frame.contains(In(*focus, Widget(target))))
            << target << " " << In(*focus, Widget(target)).toString() << " outside the frame " << frame.toString();
    ExpectGlowClearOf(*focus, shape.zones,
                      {"Transpose Title", "Transpose Down", "Transpose Value", "Transpose Up", "Init Button",
                       "Macro Links Clear", "Macro Links Edit", "Macro 8"});
}

TEST_P(DemoFrameBounds, TheCloseBoxesLieInsideTheirFrames)
{
    ASSERT_NO_FATAL_FAILURE(OpenAtSize());
    auto* tutorials = dynamic_cast<J::AWindow*>(&Widget("Tutorials Window"));
    ASSERT_NE(tutorials, nullptr);
    tutorials->OpenComponent({});
    ASSERT_TRUE(tutorials->isVisible());
    auto& listClose = tutorials->GetCloseButton();
    ASSERT_TRUE(listClose.isVisible()) << "the list closes with its x";
    const Rect listBox = In(*tutorials, listClose);
    EXPECT_TRUE(tutorials->getLocalBounds().contains(listBox))
        << "the x " << listBox.toString() << " in " << tutorials->getLocalBounds().toString();
    EXPECT_FALSE(listBox.intersects(In(*tutorials, Widget("Tuto_List"))));
    tutorials->CloseComponent({});

    ASSERT_NO_FATAL_FAILURE(Click(Widget("Left_Panel_SoundStore")));
    auto* store = dynamic_cast<J::AWindow*>(&Widget("Store Window"));
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->isVisible());
    // Inside the frame's one-pixel border.
    const Rect inside = In(*store, Widget("Store Frame")).reduced(1);
    std::vector<Rect> boxes;
    for (juce::Component* box : {static_cast<juce::Component*>(&store->GetCloseButton()),
                                 static_cast<juce::Component*>(&Widget("Store Close Button"))})
        if (box->isShowing())
        {
            boxes.push_back(In(*store, *box));
            EXPECT_TRUE(inside.contains(boxes.back()))
                << box->getName() << " " << boxes.back().toString() << " over the frame " << inside.toString();
        }
    ASSERT_EQ(boxes.size(), 1u) << "one x closes the store";
}

INSTANTIATE_TEST_SUITE_P(Sizes, DemoFrameBounds, testing::Values("75%", "100%", "200%"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string("At") + std::to_string(std::stoi(info.param));
                         });

} // namespace DemoFrameBoundsTestsLocal
