// The message area and the tooltip managers as the interface builder sets
// them up, over fake parameters.
#include "UIControls/Messages/MessageManager.h"
#include "UIControls/Messages/Tooltip.h"
#include "UIControls/Messages/TooltipManagers.h"
#include "UIControls/RegisterUIControls.h"

#include "LookAndFeel/ALookAndFeel.h"

#include "ControlsTestSupport.h"

#include "CException.h"

#include <gtest/gtest.h>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using ControlsTests::FakeBuilder;
using JuceTestSupport::PumpMessagesUntil;

constexpr uint32_t kRequest = 90;
constexpr uint32_t kAnswer = 91;

juce::MouseEvent MouseAt(juce::Component& component)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent(source, {1.0f, 1.0f}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                            juce::Time::getCurrentTime(), {1.0f, 1.0f}, juce::Time::getCurrentTime(), 1, false);
}

class MessageArea : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        Controls::RegisterUIControls();
        root.setSize(400, 300);
        builder.generator.params[3].value = 0.25f;
        builder.SetData(kAnswer, "");
        ASSERT_TRUE(builder.BuildUI(ControlsTests::kData + File(), "", false)) << builder.GetLastError();
        area = builder.GetShared().messageManager;
        ASSERT_NE(area, nullptr);
        cutoff = builder.FindWidget("Cutoff");
        ASSERT_NE(cutoff, nullptr);
    }
    virtual std::string File() const { return "messages_gui.xml"; }
    void Answer(const std::string& text)
    {
        builder.SetData(kAnswer, text);
        builder.generator.Change(kAnswer, 0.0f);
    }
    const std::string& Line() { return area->GetNotificationLine().GetText(); }
    // Three request cycles for the hovered id: an answer before them may be
    // the previous control's, and is not taken.
    void AskedThrice()
    {
        for (int i = 0; i < 3; ++i)
        {
            builder.generator.params[kRequest].value = -1.0f;
            ASSERT_TRUE(PumpMessagesUntil([&] { return builder.generator.params[kRequest].value >= 0.0f; }, 2000));
        }
    }
    ParamTooltipManager* params() { return builder.GetShared().paramTooltipManager; }
    TextTooltipManager* texts() { return builder.GetShared().textTooltipManager; }

    SmartComponent root{"View Component"};
    FakeBuilder builder{&root};
    MessageManagerControlled* area = nullptr;
    SmartComponent* cutoff = nullptr;
};

TEST_F(MessageArea, BuilderRegistersWidgetsByTheirTooltipAttributes)
{
    auto* params = builder.GetShared().paramTooltipManager;
    auto* texts = builder.GetShared().textTooltipManager;
    ASSERT_NE(params, nullptr);
    ASSERT_NE(texts, nullptr);
    EXPECT_TRUE(params->IsRegistered(cutoff));
    EXPECT_FALSE(params->IsRegistered(builder.FindWidget("Quiet")));
    EXPECT_TRUE(texts->IsRegistered(builder.FindWidget("Help")));
    EXPECT_FALSE(texts->IsRegistered(builder.FindWidget("Plain")));
    EXPECT_TRUE(dynamic_cast<IViewControlled*>(cutoff)->GetTooltipPopup());
    // The strip lives beside the area, in the area's parent.
    EXPECT_EQ(area->GetNotificationLine().getParentComponent(), &root);
}

TEST_F(MessageArea, HoverAsksTheEngineAndShowsItsAnswer)
{
    params()->onSmartComponentMouseEnter(cutoff, MouseAt(*cutoff));
    EXPECT_EQ(area->GetHoveredParamId(), 3u);
    EXPECT_EQ(area->GetDescription(), "waitingforengine");
    // The request parameter receives the hovered id on the 20 ms cycle.
    ASSERT_TRUE(PumpMessagesUntil([&] { return builder.generator.params[kRequest].value == 3.0f; }, 2000));
    // The placeholder never reaches the line.
    EXPECT_EQ(Line().find("waitingforengine"), std::string::npos);
    // An answer before the second request may be the last control's.
    Answer("Stale words");
    EXPECT_EQ(area->GetDescription(), "waitingforengine");
    ASSERT_NO_FATAL_FAILURE(AskedThrice());
    EXPECT_EQ(builder.generator.params[kRequest].value, 3.0f);
    Answer("Filter cutoff");
    EXPECT_EQ(area->GetDescription(), "Filter cutoff");
    // Popup active: the description goes to the bubble, the name to the line.
    EXPECT_EQ(Line(), "param");
    EXPECT_TRUE(area->GetNotificationLine().isVisible());

    params()->onSmartComponentMouseExit(cutoff, MouseAt(*cutoff));
    EXPECT_EQ(area->GetHoveredParamId(), IViewControlled::kNoParam);
    EXPECT_FALSE(area->GetNotificationLine().isVisible());
    EXPECT_FALSE(area->GetPopup().isOnDesktop());
    const float sent = builder.generator.params[kRequest].value;
    builder.generator.params[kRequest].value = -1.0f;
    juce::Thread::sleep(60);
    PumpMessagesUntil([] { return false; }, 60);
    EXPECT_EQ(builder.generator.params[kRequest].value, -1.0f) << "request cycle still running after " << sent;
}

TEST_F(MessageArea, AnswerEndingInAtIsCompletedByTheNextMessage)
{
    params()->onSmartComponentMouseEnter(cutoff, MouseAt(*cutoff));
    ASSERT_NO_FATAL_FAILURE(AskedThrice());
    Answer("Filter cutoff@");
    // Completed by the widget's own line when it has shown one by now (the
    // requests take a few of its refreshes), else by the next message.
    area->ShowMessage("drag to change");
    const std::string completed = area->GetDescription();
    EXPECT_EQ(completed.rfind("Filter cutoff, ", 0), 0u) << completed;
    EXPECT_NE(completed.find_first_not_of(' ', 15), std::string::npos) << completed;
    EXPECT_EQ(Line(), completed);
    // Completed once: a later message is dropped while the description stands.
    area->ShowMessage("other");
    EXPECT_EQ(Line(), completed);
}

// The demo's way: no popup, so the name, the value and the engine's
// description share the line.
class MessageLine : public MessageArea
{
protected:
    std::string File() const override { return "messages_line_gui.xml"; }
};

// A value that changes under a resting pointer (its own click, the host)
// reaches the line with the engine's next answer, not the value of the
// moment the pointer arrived.
TEST_F(MessageLine, FollowsAValueChangedUnderARestingPointer)
{
    params()->onSmartComponentMouseEnter(cutoff, MouseAt(*cutoff));
    const auto refresh = [] { PumpMessagesUntil([] { return false; }, 3 * ParamTooltipManager::kRefreshMs); };
    refresh();
    Answer("Filter cutoff@");
    const std::string first = Line();
    ASSERT_EQ(first.rfind("Filter cutoff, ", 0), 0u) << first;

    builder.generator.Change(3, 0.75f);
    // The manager reads the widget again on its refresh cycle.
    refresh();
    Answer("Filter cutoff@");
    const std::string changed = Line();
    EXPECT_EQ(changed.rfind("Filter cutoff, ", 0), 0u) << changed;
    EXPECT_NE(changed, first) << "the line kept the old value";

    params()->onSmartComponentMouseExit(cutoff, MouseAt(*cutoff));
    EXPECT_FALSE(area->GetNotificationLine().isVisible());
}

// An engine that does not answer (or whose answer is lost) leaves the
// widget's own line on the strip, and that line follows the value.
TEST_F(MessageLine, FollowsTheValueWhileTheEngineHasNotAnswered)
{
    params()->onSmartComponentMouseEnter(cutoff, MouseAt(*cutoff));
    const auto refresh = [] { PumpMessagesUntil([] { return false; }, 3 * ParamTooltipManager::kRefreshMs); };
    refresh();
    ASSERT_EQ(area->GetDescription(), "waitingforengine");
    const std::string first = Line();
    ASSERT_FALSE(first.empty());

    builder.generator.Change(3, 0.75f);
    refresh();
    const std::string changed = Line();
    EXPECT_NE(changed, first) << "the line kept the value the pointer arrived on";
    EXPECT_EQ(changed.find("waitingforengine"), std::string::npos);

    // The first answer then completes the current line.
    Answer("Filter cutoff@");
    EXPECT_EQ(Line(), "Filter cutoff, " + changed);
}

// A control with a hint sends the line both its hint and its value line,
// each refreshed: the hint stands, until the value moves under the pointer;
// then the value does.
TEST_F(MessageLine, AHintStandsUntilTheValueMoves)
{
    SmartComponent* level = builder.FindWidget("Level");
    ASSERT_NE(level, nullptr);
    params()->onSmartComponentMouseEnter(level, MouseAt(*level));
    texts()->onSmartComponentMouseEnter(level, MouseAt(*level));
    const auto refresh = [] { PumpMessagesUntil([] { return false; }, 2 * ParamTooltipManager::kRefreshMs); };
    for (int i = 0; i < 3; ++i)
    {
        refresh();
        EXPECT_EQ(Line(), "Drag to set the level") << "refresh " << i;
    }
    builder.generator.Change(5, 0.75f);
    refresh();
    const std::string moved = Line();
    EXPECT_NE(moved, "Drag to set the level");
    EXPECT_FALSE(moved.empty());
    refresh();
    EXPECT_EQ(Line(), moved) << "the value stays";
    params()->onSmartComponentMouseExit(level, MouseAt(*level));
    texts()->onSmartComponentMouseExit(level, MouseAt(*level));
}

// A text wider than the line is set smaller, to four fifths of the line's
// size at most, and past that ends in an ellipsis instead of being cut.
TEST_F(MessageLine, ALongTextIsSetSmallerAndEndsInAnEllipsis)
{
    auto& line = area->GetNotificationLine();
    area->ShowNotification("Short");
    const float normal = line.GetCurrentFont().getHeight();
    ASSERT_GT(normal, 0.0f);

    struct Case
    {
        const char* what;
        float widthFactor;  // the text's width at the normal size, in line widths
        float minHeight;
        float maxHeight;
    };
    const Case cases[] = {
        {"a little too wide", 1.1f, 0.8f * normal, 0.95f * normal},
        {"far too wide", 3.0f, 0.8f * normal - 0.01f, 0.8f * normal + 0.01f},
    };
    for (const auto& c : cases)
    {
        juce::Font font = line.GetCurrentFont();
        font.setHeight(normal);
        std::string text = "Master section, ";
        while (font.getStringWidthFloat(text) < c.widthFactor * static_cast<float>(line.getWidth()))
            text += "Keep ";
        area->ShowNotification(text);
        const float height = line.GetCurrentFont().getHeight();
        EXPECT_GE(height, c.minHeight) << c.what;
        EXPECT_LE(height, c.maxHeight) << c.what;
    }
    area->ShowNotification("Short again");
    EXPECT_FLOAT_EQ(line.GetCurrentFont().getHeight(), normal);
}

TEST_F(MessageArea, HeldMessageOutlastsOtherTextsAndHides)
{
    area->ShowMessageFor("Saved", 150);
    area->ShowMessage("other");
    area->HideMessage();
    params()->HideTooltip(0);
    EXPECT_EQ(Line(), "Saved");
    EXPECT_TRUE(area->GetNotificationLine().isVisible());
    ASSERT_TRUE(PumpMessagesUntil([&] { return !area->GetNotificationLine().isVisible(); }, 3000));
    EXPECT_EQ(Line(), "");
}

TEST_F(MessageArea, SameTextTwiceLeavesTheLineAlone)
{
    area->ShowNotification("Hello");
    auto& line = area->GetNotificationLine();
    line.setBounds(1, 2, 3, 4);
    area->ShowNotification("Hello");
    EXPECT_EQ(line.getBounds(), juce::Rectangle<int>(1, 2, 3, 4));
    area->ShowNotification("World");
    EXPECT_EQ(line.getBounds(), area->getBounds());
}

TEST_F(MessageArea, LineFollowsTheParentWidth)
{
    area->ShowNotification("one");
    const float before = area->GetNotificationLine().GetCurrentFont().getHeight();
    const auto bounds = area->GetNotificationLine().getBounds();
    root.setSize(800, 300);
    // A new parent width counts at the next text change.
    area->ShowNotification("two");
    EXPECT_NEAR(area->GetNotificationLine().GetCurrentFont().getHeight(), 2.0f * before, 0.01f);
    EXPECT_EQ(area->GetNotificationLine().getWidth(), 2 * bounds.getWidth());
    EXPECT_EQ(area->GetNotificationLine().getY(), 2 * bounds.getY());
}

TEST_F(MessageArea, TextTooltipShowsTheAttribute)
{
    auto* help = builder.FindWidget("Help");
    texts()->onSmartComponentMouseEnter(help, MouseAt(*help));
    EXPECT_EQ(Line(), "Opens the manual");
    texts()->onSmartComponentMouseExit(help, MouseAt(*help));
    EXPECT_FALSE(area->GetNotificationLine().isVisible());
}

TEST_F(MessageArea, DeletedWidgetLeavesTheManagers)
{
    auto* help = builder.FindWidget("Help");
    texts()->onSmartComponentMouseEnter(help, MouseAt(*help));
    root.RemoveRelativeChild(help);
    EXPECT_FALSE(texts()->IsRegistered(help));
    EXPECT_EQ(texts()->GetHovered(), nullptr);
    EXPECT_FALSE(area->GetNotificationLine().isVisible());
}

TEST(MessageAreaBuild, RefusedAfterATooltipBubble)
{
    JuceTestSupport::UseRepoResources();
    Controls::RegisterUIControls();
    SmartComponent root{"View Component"};
    FakeBuilder builder{&root};
    EXPECT_FALSE(builder.BuildUI(ControlsTests::kData + "text_tooltip_first_gui.xml", "", false));
    EXPECT_NE(builder.GetLastError().find("Can't have both \"text_tooltip\" and \"messagemanager\"."),
              std::string::npos)
        << builder.GetLastError();
}

TEST(MessageAreaPlain, ParameterLineInModeTwoCarriesTheDescriptions)
{
    JuceTestSupport::UseRepoResources();
    SmartComponent root{"View Component"};
    root.setSize(400, 300);
    MessageManager area("Area");
    area.setBounds(0, 280, 400, 20);
    root.addAndMakeVisible(area);
    area.UpdateAfterChildrenLoading();
    area.SetShowDescription(2);
    WidgetTests::FakeGenerator generator;
    generator.params[3].value = 0.5f;
    struct Knob : SmartComponent, IViewControlled
    {
        Knob(WidgetTests::FakeGenerator& g) : SmartComponent("Knob"), IViewControlled(&g, 3u, this) {}
        void UpdateViewFromModel(uint32_t) override {}
        const std::string& GetParamTextDesc(uint32_t) override { return kDesc; }
        const std::string kDesc = "Low pass";
    } knob(generator);
    ParamTooltipManager manager(&area);
    manager.AddComponent(&knob, &knob);
    manager.onSmartComponentMouseEnter(&knob, MouseAt(knob));
    EXPECT_EQ(area.GetNotificationLine().GetText(), "param: 0.500000 [Low pass]");
    // No popup flag on the widget: the bubble stays away.
    EXPECT_FALSE(area.GetPopup().isOnDesktop());
}

// The text tooltips' bubble is a desktop window: over an interface drawn at
// twice its size, its gaps, padding and arrow double with its text.
TEST(TextTooltipBubble, TakesTheWidgetsSizeOnScreen)
{
    JuceTestSupport::UseRepoResources();
    Controls::RegisterUIControls();
    for (const float scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE(scale);
        SmartComponent root{"View Component"};
        root.setSize(400, 300);
        FakeBuilder builder{&root};
        ASSERT_TRUE(builder.BuildUI(ControlsTests::kData + "text_tooltip_gui.xml", "", false))
            << builder.GetLastError();
        root.setTransform(juce::AffineTransform::scale(scale));
        auto* help = builder.FindWidget("Help");
        ASSERT_NE(help, nullptr);
        TextTooltipManager* texts = builder.GetShared().textTooltipManager;
        ASSERT_NE(texts, nullptr);
        texts->ShowTooltip(help);
        Tooltip* bubble = nullptr;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* shown = dynamic_cast<Tooltip*>(juce::Desktop::getInstance().getComponent(i)))
                bubble = shown;
        ASSERT_NE(bubble, nullptr) << "the bubble is on the screen";
        EXPECT_FLOAT_EQ(bubble->GetScale(), scale);
        EXPECT_DOUBLE_EQ(static_cast<double>(bubble->getProperties()[ALookAndFeel::kBubbleScaleProperty]), scale)
            << "the arrow and outline are drawn at the same scale";
        int contentWidth = 0;
        int contentHeight = 0;
        bubble->getContentSize(contentWidth, contentHeight);
        EXPECT_EQ(contentWidth - static_cast<int>(bubble->GetLayout().getWidth()), juce::roundToInt(16 * scale))
            << "padding";
        // Where a compositor draws see-through windows the window has the
        // gap on each side; elsewhere it is the body alone.
        const int margin = bubble->IsSeeThrough() ? juce::roundToInt(15 * scale) : 0;
        EXPECT_EQ(bubble->isOpaque(), !bubble->IsSeeThrough());
        EXPECT_EQ(bubble->getWidth() - contentWidth, 2 * margin) << "gap on each side";
        EXPECT_EQ(bubble->getHeight() - contentHeight, 2 * margin) << "gap on each side";
        // Placed over or under the widget, or beside it, the arrow reaches
        // into the gap by its length: the body stands that length away.
        const auto target = help->getScreenBounds();
        const auto placed = bubble->getBounds();
        const int reach = margin - juce::roundToInt(10 * scale);
        EXPECT_TRUE(placed.getBottom() - target.getY() == reach || target.getBottom() - placed.getY() == reach ||
                    placed.getRight() - target.getX() == reach || target.getRight() - placed.getX() == reach)
            << placed.toString() << " by " << target.toString();
        EXPECT_NEAR(bubble->GetLayout().getHeight(), scale * 14.0f * bubble->GetLayout().getNumLines(),
                    3.0f * scale)
            << "text";
    }
}

TEST(MessageAreaParent, NonSmartParentIsRefused)
{
    juce::Component plain;
    MessageManager area("Area");
    plain.addAndMakeVisible(area);
    EXPECT_THROW(area.UpdateAfterChildrenLoading(), Quarvin::CException);
}

}  // namespace
