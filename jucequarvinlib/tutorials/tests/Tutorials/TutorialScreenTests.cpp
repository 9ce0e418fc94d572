// The tutorial screen built from a gui file: the action finds its widgets,
// the list shows the tutorials, a running step darkens the page around its
// zone and the step box counts the steps.
#include "Browser/PresetToolbar.h"
#include "Tutorials/Focus/TutoFocusComponent.h"
#include "Tutorials/List/TutoListComponent.h"
#include "Tutorials/RegisterTutorials.h"
#include "Tutorials/Text/TutoTextDisplay.h"

#include "Tutorials/TutorialTestSupport.h"

#include "TestSupport.h"
#include "Widgets/FakeBuilder.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"

#include "UIControls/RegisterUIControls.h"

#include "DeclarativeUI/UIBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace
{
using namespace TutorialTests;
namespace JQ = Quarvin::JuceQuarvinLib;

// The action creator captures nothing and reaches the current test's HostState through this
// pointer. It must be set whenever a page is built, so the fixture sets it in its constructor and
// clears it in its destructor.
HostState* gHost = nullptr;

// Three steps, hence the "1/3" expected below. The first names both the component Knob and a free
// zone, so it covers the two ways of marking a place on the page.
const char* kKnobTour = R"(<rootnode>
  <category title="Main Page"/>
  <screen cond="next" title="The knob" components="Knob">
    <body style="body" text="Turn the knob to change the sound."/>
    <zone x="100" y="100" w="60" h="60"/>
  </screen>
  <screen cond="next" title="Two"/>
  <screen cond="next" title="Three"/>
</rootnode>)";

// Prepares a temporary resource folder with four tutorials and an empty root, but leaves the
// building to each test, so that a test can first set host preferences or write more tutorials.
class TutorialScreen : public ::testing::Test
{
protected:
    TutorialScreen() : folder("screen")
    {
        JuceTestSupport::UseRepoResources();
        JQ::Controls::RegisterUIControls();
        Tut::RegisterTutorials();
        gHost = &host;
        // Runs while the page is built. Each action gets a FakeHost of its own around the shared
        // HostState, so what the action reads and saves can be set and checked through the
        // fixture's host.
        UI::UIBuilder::RegisterActionCreator("tuto_action", [](xml_tools::Node* node, const std::string& title,
                                                               SShared& shared) -> UI::ISmartComponentListener* {
            return TutorialAction::Create(node, title, shared, std::make_unique<FakeHost>(*gHost), 1);
        });
        builder.SetResourcesFolder(folder.Path());
        // The positions, pixels and overlay bounds expected below rest on this page size.
        root.setSize(600, 400);
        folder.Write("gui_xml/tutorials/01_Knob.xml", kKnobTour);
        folder.Write("gui_xml/tutorials/02_Sound.xml",
                     R"(<rootnode><category title="Sound Design"/><screen cond="next"/></rootnode>)");
        // This file and the next share one category, of which the list shows a single entry at a
        // time. Only this one has a step title, which decides the text its entry shows.
        folder.Write("gui_xml/tutorials/Unknown Host.xml",
                     R"(<rootnode><category title="Routing Help"/><screen cond="next" title="Audio routing"/></rootnode>)");
        folder.Write("gui_xml/tutorials/Ableton Live.xml",
                     R"(<rootnode><category title="Routing Help"/><screen cond="next"/></rootnode>)");
        // The routing help follows this parameter. The second item carries a version number that
        // the file name "Ableton Live" lacks, and the third has no file at all.
        builder.generator.params[40].items = {"Unknown Host", "Ableton Live 11", "Cakewalk"};
    }
    ~TutorialScreen() override { gHost = nullptr; }

    // Loads the page and picks out the action by its name. The first-start popup is decided during
    // this call, so a stored start preference has to be in place before it.
    void Build()
    {
        ASSERT_TRUE(builder.BuildUI(std::string(SOLVANE_TEST_DIR) + "/data/tutorials_gui.xml", "", false))
            << builder.GetLastError();
        action = dynamic_cast<TutorialAction*>(builder.GetShared().namedActions["Tutorial"]);
        ASSERT_NE(action, nullptr);
    }
    // Gives null when the widget is not a T, so a non-null result also proves which type the page
    // created under that name.
    template <typename T>
    T* Find(const std::string& name)
    {
        return dynamic_cast<T*>(builder.FindWidget(name));
    }

    // The order of these members matters: builder is handed root's address, so root is constructed
    // before it and destroyed after it, and host outlives both.
    TempFolder folder;
    HostState host;
    UI::SmartComponent root{"View Component"};
    WidgetTests::FakeBuilder builder{&root};
    TutorialAction* action = nullptr;
};

TEST_F(TutorialScreen, TheFirstStartOffersTheTourOnce)
{
    // No start preference is stored, which makes this a first start. Storing 0 there beforehand,
    // as later tests do, marks the tour as already offered.
    Build();
    auto* popup = Find<JQ::MessagePopup>("First Start MessagePopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(host.preferences[TutorialAction::kStartPreference], 0.0f);
    EXPECT_EQ(host.saves, std::vector<std::string>{TutorialAction::kStartPreference});
    EXPECT_EQ(popup->getX(), (600 - popup->getWidth()) / 2);
}

// "Yes" opens the tutorials as the preset toolbar's entry does, and only
// through a real preset toolbar.
class TutorialFirstStartYes : public TutorialScreen, public ::testing::WithParamInterface<bool>
{
};

TEST_P(TutorialFirstStartYes, EmitsTheToolbarsTutorialsSignalOnlyFromThePresetToolbar)
{
    const bool presetToolbar = GetParam();
    Build();
    // The toolbar takes the name only after the page is built, so its case passes only if the
    // action looks the name up when "Yes" is clicked.
    JQ::Browser::PresetToolbar toolbar("ToolbarPreset", nullptr);
    if (presetToolbar)
        builder.GetShared().namedComponents["ToolbarPreset"] = &toolbar;
    auto* source = builder.GetShared().namedComponents["ToolbarPreset"];
    // A plain component offering a signal of the same name is not the toolbar.
    boost::signals2::signal<void()> plainSignal;
    if (!presetToolbar)
        source->RegisterSignal("TutoClicked", UI::e_void_void, &plainSignal);
    UI::SSignalSlotEntry entry;
    ASSERT_TRUE(source->GetSignal("TutoClicked", entry));
    // The entry holds a pointer to the signal. Casting the entry's address gives a pointer to that
    // pointer, or null instead of an exception if the type differs.
    auto* const* signal = boost::any_cast<boost::signals2::signal<void()>*>(&entry.value);
    ASSERT_NE(signal, nullptr);
    int clicks = 0;
    // Declared after the counter and the plain signal, so it disconnects before either of them is
    // destroyed.
    boost::signals2::scoped_connection counted = (*signal)->connect([&clicks] { ++clicks; });
    auto* popup = Find<JQ::MessagePopup>("First Start MessagePopup");
    ASSERT_TRUE(popup && popup->isVisible());
    auto* yes = popup->GetButton(0);
    ASSERT_NE(yes, nullptr);
    popup->onSmartComponentClicked(yes, WidgetTests::MouseAt(*yes, {5.0f, 5.0f}));
    // "Yes" closes the popup in both cases; only the emission depends on the toolbar's type.
    EXPECT_EQ(clicks, presetToolbar ? 1 : 0);
    EXPECT_FALSE(popup->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Toolbars, TutorialFirstStartYes, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "PresetToolbar" : "PlainComponent");
                         });

TEST_F(TutorialScreen, TheListGroupsTutorialsAndTheRoutingHelpFollowsTheHost)
{
    host.preferences[TutorialAction::kStartPreference] = 0.0f;
    Build();
    auto* list = Find<Tut::TutoListComponent>("Tuto_List");
    ASSERT_NE(list, nullptr);
    using Listed = std::vector<std::pair<std::string, std::vector<std::string>>>;
    // "Ableton Live" is left out although its file exists: parameter 40 has not been changed yet,
    // and the routing help falls to "Unknown Host".
    EXPECT_EQ(list->GetListed(), (Listed{{"Main Page", {"01_Knob"}},
                                         {"Sound Design", {"02_Sound"}},
                                         {"Routing Help", {"Unknown Host"}}}));
    ASSERT_NE(list->GetTitle(), nullptr);
    EXPECT_EQ(list->GetTitle()->GetText(), "Explore The Instrument");
    // Of the three items, 0.5 lands on "Ableton Live 11", matched to the file "Ableton Live".
    // Later 0.9 lands on "Cakewalk", which has no file and falls back to "Unknown Host".
    builder.generator.Change(40, 0.5f);
    EXPECT_EQ(list->GetListed().back().second, std::vector<std::string>{"Ableton Live"});
    builder.generator.Change(40, 0.9f);
    EXPECT_EQ(list->GetListed().back().second, std::vector<std::string>{"Unknown Host"});
    // The category keeps its place when refilled.
    EXPECT_EQ(list->GetListed().back().first, "Routing Help");
    // Named after its host, the routing help reads as its step's title; one without a title keeps its name.
    const auto shown = [list](const char* name) {
        // An entry keeps the tutorial's file name as its component name, so it can be found by
        // that name even when its text is the step's title.
        for (auto* child : list->getChildren())
            if (child->getName() == name)
                if (auto* entry = dynamic_cast<UI::SmartComponent*>(child))
                    return entry->GetText();
        return std::string("(not listed)");
    };
    EXPECT_EQ(shown("Unknown Host"), "Audio routing");
    builder.generator.Change(40, 0.5f);
    EXPECT_EQ(shown("Ableton Live"), "Ableton Live");
}

TEST_F(TutorialScreen, AStepDarkensThePageAroundItsZoneAndCountsItsSteps)
{
    host.preferences[TutorialAction::kStartPreference] = 0.0f;
    Build();
    auto* focus = Find<Tut::TutoFocusComponent>("Tutorial_Focus");
    ASSERT_NE(focus, nullptr);
    action->LaunchTutoByName("01_Knob");
    EXPECT_TRUE(focus->isVisible());
    EXPECT_EQ(Find<UI::SmartComponent>("tuto_TextBox_Steps")->GetText(), "1/3");
    EXPECT_FALSE(Find<UI::SmartComponent>("tuto_TextBox_Prev")->isVisible());
    // Taken from the file name without its "01_" prefix, not from the step's own title, "The
    // knob".
    EXPECT_EQ(Find<UI::SmartComponent>("Tutorial_Title")->GetText(), "Knob");
    const auto shape = focus->GetShape();
    EXPECT_TRUE(shape.zones.containsRectangle({100, 100, 60, 60}));
    EXPECT_TRUE(shape.dark.containsPoint(50, 50));
    EXPECT_FALSE(shape.dark.containsPoint(130, 130));
    // The step marks a free zone and the Knob component; a single outline means that the two join
    // into one island.
    EXPECT_EQ(shape.outline.size(), 1u);
    // A new size reshapes the overlay at once, on this thread: drawing never does.
    focus->setSize(500, 300);
    EXPECT_EQ(focus->GetShape().dark.getBounds(), juce::Rectangle<int>(0, 0, 500, 300));
    // So does the frame a GL pass draws: its size and, with no context attached, the software path.
    const auto frame = focus->GetFrame();
    EXPECT_EQ(frame.width, 500);
    EXPECT_EQ(frame.height, 300);
    EXPECT_TRUE(frame.software);
    focus->setSize(600, 400);
    // Clicks inside the zone reach the knob; elsewhere the overlay takes them.
    EXPECT_FALSE(focus->hitTest(130, 130));
    EXPECT_TRUE(focus->hitTest(50, 50));
    auto* text = Find<Tut::TutoTextDisplay>("Tutorial_TextDisplay");
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->getNumChildComponents(), 2);
    EXPECT_EQ(text->getChildComponent(1)->getName(), "TutoTextDisplay_body_1");
    // The display is exactly as high as its children together, with no margin or gap beyond them.
    int sum = 0;
    for (auto* child : text->getChildren())
        sum += child->getHeight();
    EXPECT_EQ(text->getHeight(), sum);

    Find<UI::SmartComponent>("tuto_TextBox_Next");
    // The argument is a direction, not a step number: 1 goes forward, so two calls reach the third
    // and last step, where the button reads "Close". The 0 below leaves that step again, which
    // brings "Next" back.
    action->ShowStep(1);
    action->ShowStep(1);
    EXPECT_EQ(Find<UI::SmartComponent>("tuto_TextBox_Next")->GetText(), "Close");
    action->ShowStep(0);
    EXPECT_EQ(Find<UI::SmartComponent>("tuto_TextBox_Next")->GetText(), "Next");
}

// Zones at the ends of the number range: the overlay still darkens what they
// leave and brightens what they cover.
TEST_F(TutorialScreen, ZonesAtTheEndsOfTheNumberRangeStayInTheOverlay)
{
    struct Case
    {
        const char* name;
        const char* zone;
        bool coversTheMiddle;
    };
    // "Far" starts beyond the page and "Huge" covers it from 10, 10 on. "Before" has its right and
    // bottom edges at -2147483648 + 2147483647 = -1, just short of the page. The numbers in
    // "Beyond" do not fit a 32-bit int, yet the step must still run and darken the middle.
    const std::vector<Case> cases = {
        {"Far", R"(x="2147483647" y="2147483647" w="2147483647" h="2147483647")", false},
        {"Huge", R"(x="10" y="10" w="2147483647" h="2147483647")", true},
        {"Before", R"(x="-2147483648" y="-2147483648" w="2147483647" h="2147483647")", false},
        {"Beyond", R"(x="99999999999" y="0" w="99999999999" h="10")", false},
    };
    for (const auto& c : cases)
        folder.Write(std::string("gui_xml/tutorials/") + c.name + ".xml",
                     std::string(R"(<rootnode><screen cond="next" title="Z"><zone )") + c.zone +
                         "/></screen></rootnode>");
    host.preferences[TutorialAction::kStartPreference] = 0.0f;
    Build();
    auto* focus = Find<Tut::TutoFocusComponent>("Tutorial_Focus");
    ASSERT_NE(focus, nullptr);
    for (const auto& c : cases)
    {
        action->LaunchTutoByName(c.name);
        // Makes sure this case's own tutorial is running before its shape is judged.
        ASSERT_EQ(action->GetCurrentTutorial() ? action->GetCurrentTutorial()->mName : "", c.name);
        const auto shape = focus->GetShape();
        // The union equals the page only if the dark region does not reach outside it. An empty
        // region would pass as well, which the next check rules out.
        EXPECT_EQ(shape.dark.getBounds().getUnion({0, 0, 600, 400}), juce::Rectangle<int>(0, 0, 600, 400)) << c.name;
        EXPECT_TRUE(shape.dark.containsPoint(5, 5)) << c.name;
        EXPECT_EQ(shape.dark.containsPoint(300, 300), !c.coversTheMiddle) << c.name;
        action->CloseTuto();
    }
}

// A scrolled page moves the zone's component: the overlay's zone follows it
// when the viewport tells of the scroll.
TEST_F(TutorialScreen, AScrolledViewportMovesTheFocusZoneWithItsComponent)
{
    host.preferences[TutorialAction::kStartPreference] = 0.0f;
    Build();
    auto* focus = Find<Tut::TutoFocusComponent>("Tutorial_Focus");
    ASSERT_NE(focus, nullptr);
    action->LaunchTutoByName("01_Knob");
    ASSERT_TRUE(focus->GetShape().zones.containsRectangle({100, 100, 60, 60}));
    Find<UI::SmartComponent>("Knob")->setTopLeftPosition(100, 40);
    UI::SSignalSlotEntry entry;
    ASSERT_TRUE(focus->GetSlot("ViewportScrolled", entry));
    // The slot is called with 0, so it is the knob's new position, 60 pixels higher, that moves
    // the zone and not the value passed in.
    boost::any_cast<std::function<void(int)>>(entry.value)(0);
    EXPECT_TRUE(focus->GetShape().zones.containsRectangle({100, 40, 60, 60}));
}

TEST_F(TutorialScreen, LaunchingOverAModifiedPresetAsksFirst)
{
    host.preferences[TutorialAction::kStartPreference] = 0.0f;
    host.modified = true;
    Build();
    action->LaunchTutoByName("01_Knob");
    auto* popup = Find<JQ::MessagePopup>("MessagePopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    // An index of -1 means that no tutorial runs: the launch waits for the answer. Button 0
    // confirms it, and "01_Knob" then starts as index 0.
    EXPECT_EQ(action->GetCurrentTutorialIndex(), -1);
    auto* ok = popup->GetButton(0);
    ASSERT_NE(ok, nullptr);
    popup->onSmartComponentClicked(ok, WidgetTests::MouseAt(*ok, {5.0f, 5.0f}));
    EXPECT_EQ(action->GetCurrentTutorialIndex(), 0);
}

TEST_F(TutorialScreen, AFailingLaunchIsShownInThePopupAndNotPassedOnByTheListOrThePopup)
{
    host.preferences[TutorialAction::kStartPreference] = 0.0f;
    Build();
    UI::SSignalSlotEntry entry;
    ASSERT_TRUE(action->GetSignal("TutoLaunched", entry));
    // An exception thrown by a slot comes out of the signal's emission, so throwing on 1 makes the
    // launch itself fail. Other values pass quietly.
    boost::signals2::scoped_connection failing =
        boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect([](int on) {
            if (on == 1)
                throw std::runtime_error("no room");
        });
    auto* list = Find<Tut::TutoListComponent>("Tuto_List");
    auto* popup = Find<JQ::MessagePopup>("MessagePopup");
    auto* message = Find<UI::SmartComponent>("MessagePopup Message");
    ASSERT_TRUE(list && popup && message);
    // A std::function, so that the lambda can call itself through the captured reference. It
    // searches depth first and stops at the first component of that name.
    std::function<UI::SmartComponent*(juce::Component&)> item = [&](juce::Component& parent) -> UI::SmartComponent* {
        for (auto* child : parent.getChildren())
            if (child->getName() == "01_Knob")
                return dynamic_cast<UI::SmartComponent*>(child);
            else if (auto* found = item(*child))
                return found;
        return nullptr;
    };
    auto* knob = item(*list);
    ASSERT_NE(knob, nullptr);
    // The list has to catch the failure itself, since an exception leaving a mouse callback would
    // go up into the message loop.
    EXPECT_NO_THROW(list->onSmartComponentClicked(knob, WidgetTests::MouseAt(*knob, {2.0f, 2.0f})));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_NE(message->GetText().find("no room"), std::string::npos) << message->GetText();

    popup->CloseComponent({});
    // A modified preset sends the same failing launch through the popup's question, so this time
    // it is the popup's click handler that must not let the exception out.
    host.modified = true;
    action->LaunchTutoByName("01_Knob");
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(message->GetText().find("no room"), std::string::npos);
    auto* ok = popup->GetButton(0);
    EXPECT_NO_THROW(popup->onSmartComponentClicked(ok, WidgetTests::MouseAt(*ok, {5.0f, 5.0f})));
    // The click answers the question and would close the popup, yet the launch it starts fails, so
    // the popup has to be open afterwards with the error in place of the question.
    EXPECT_TRUE(popup->isVisible());
    EXPECT_NE(message->GetText().find("no room"), std::string::npos) << message->GetText();
}

TEST_F(TutorialScreen, TheRunningStepDarkensThePageToAboutHalfAndGlowsAroundItsZone)
{
    host.preferences[TutorialAction::kStartPreference] = 0.0f;
    Build();
    action->LaunchTutoByName("01_Knob");
    // At scale 1 a pixel of the image has the same coordinates as the point on the page.
    const juce::Image shot = root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f);
    shot.getPixelAt(0, 0);
    juce::PNGImageFormat png;
    auto file = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile("tutorial.png");
    // JUCE opens an existing file for writing at its end, so an old picture has to go first. The
    // file is only for looking at: no check reads it, and a stream that cannot be opened is passed
    // over.
    file.deleteFile();
    if (auto out = file.createOutputStream())
        png.writeImageToStream(shot, *out);
    // The page's grey (128) at about half, the knob inside the zone unchanged.
    const auto page = shot.getPixelAt(250, 100);
    // Accepts 57 to 73, that is 128 darkened to between about 45 and 57 percent.
    EXPECT_NEAR(page.getRed(), 65, 8) << page.toString();
    EXPECT_EQ(shot.getPixelAt(130, 130), juce::Colour(0xFF3070C0u));
    // Yellow just outside the zone's left edge.
    const auto glow = shot.getPixelAt(98, 130);
    // High red and green with low blue make yellow. The darkened grey alone, at about 65, could
    // not reach 150.
    EXPECT_GT(glow.getRed(), 150) << glow.toString();
    EXPECT_GT(glow.getGreen(), 150) << glow.toString();
    EXPECT_LT(glow.getBlue(), 100) << glow.toString();
    EXPECT_EQ(Find<UI::SmartComponent>("tuto_TextBox_Steps")->GetText(), "1/3");
    // The step box lies above the overlay, undarkened.
    EXPECT_EQ(shot.getPixelAt(365, 45), juce::Colour(0xFF1B1D22u));
}

TEST(TutoTextDisplayPicture, APictureWithoutWidthTakesNoRoom)
{
    // The height is divided by the picture's width, so a width of zero has to be answered before
    // the division.
    EXPECT_EQ(Tut::TutoTextDisplay::PictureHeight(0, 100, 200), 0);
    EXPECT_EQ(Tut::TutoTextDisplay::PictureHeight(100, 0, 200), 0);
    // The picture is fitted to the given width in its own proportions: 200 * 300 / 400 = 150. The
    // small one below is enlarged the same way, 200 * 2 / 3 = 133.3, cut to 133.
    EXPECT_EQ(Tut::TutoTextDisplay::PictureHeight(400, 300, 200), 150);
    EXPECT_EQ(Tut::TutoTextDisplay::PictureHeight(3, 2, 200), 133);
}

}  // namespace
