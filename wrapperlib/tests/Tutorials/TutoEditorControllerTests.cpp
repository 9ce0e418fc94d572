/*
 * Drives the tutorial editor's controller without a window: tests write a small XML file, load it,
 * edit steps through the controller, save, and compare both the steps in memory and the text of
 * the file. The fixture owns the widgets, the zone view and the shared data whose addresses the
 * controller gets. Zones drawn by a user are imitated by assigning to the fake zone view, and
 * clicks by calling ComponentClicked. Further suites cover failed loads, children with a "hide"
 * attribute, zone scaling and the spell checker.
 */
#include "TutorialTestSupport.h"

#include "Tutorials/TutoEditorController.h"
#include "Resources.h"
#include "Widgets/Button.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
using namespace TutorialTests;
namespace Ed = Quarvin::JuceQuarvinLib::TutoEditor;

// SetZones and GetZones share the public zones member. A test can thus read what the controller
// shows, or assign to it to act as a user who has just drawn something.
class FakeZones : public UI::SmartComponent, public Ed::ITutoZoneView
{
public:
    FakeZones() : UI::SmartComponent("zones") {}
    void SetZones(const juce::RectangleList<int>& list) override { zones = list; }
    juce::RectangleList<int> GetZones() const override { return zones; }
    float GetZoneScale() override { return scale; }
    void SetZoneViewVisible(bool on) override { visible = on; }

    juce::RectangleList<int> zones;
    float scale = 1.0f;
    bool visible = true;
};

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TutoEditorModel : public ::testing::Test
{
protected:
    std::string Write(const std::string& screens)
    {
        return folder.Write("tuto.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>" + screens +
                                            "</rootnode>\n");
    }
    // Builds a new controller and replaces the one before, so a reference from an earlier call is
    // dead after this. "/nowhere/" is passed so that no dictionary is found, which keeps the tests
    // independent of what is installed.
    Ed::TutoEditorController& Make()
    {
        controller = std::make_unique<Ed::TutoEditorController>(nullptr, nullptr, &zones, &shared, "/nowhere/");
        return *controller;
    }
    std::vector<std::string> TitlesInFile(const std::string& path)
    {
        std::vector<std::string> titles;
        const std::string text = ReadText(path);
        // The 7 is the length of title=" including the quote, so each title runs from there to the
        // next quote. Titles come out in file order, which is what the order tests rely on.
        for (auto at = text.find("title=\""); at != std::string::npos; at = text.find("title=\"", at + 1))
            titles.push_back(text.substr(at + 7, text.find('"', at + 7) - at - 7));
        return titles;
    }

    TempFolder folder{"editor"};
    UI::SmartComponent knob{"Knob"};
    Quarvin::JuceQuarvinLib::Button on{"On", true};
    Quarvin::JuceQuarvinLib::Button off{"Off", true};
    FakeZones zones;
    SShared shared;
    // Declared last so that it is destroyed first, while the zones, widgets and shared data it was
    // given pointers to still exist.
    std::unique_ptr<Ed::TutoEditorController> controller;
};

TEST_F(TutoEditorModel, ScreensLoadIntoStepsAndSaveBackInTheCurrentForm)
{
    zones.scale = 1.5f;
    // The first screen gathers older and incomplete forms: a text attribute on the screen itself,
    // an empty name between two semicolons, a body without a style and a zone without a size. The
    // other three use "focus" with different values of cond.
    const std::string path = Write(
        R"(<screen cond="next" listeners="a;;b" text="Old text" title="One"><body style="image" path="p.png"/><body text="dropped"/><zone x="10" y="20" w="30" h="40"/><zone x="1"/></screen>)"
        R"(<screen focus="k" cond="next" title="Two"/><screen focus="k" title="Three"/><screen focus="k" cond="" title="Four"/>)");
    auto& c = Make();
    c.LoadTutoFile(path);
    ASSERT_TRUE(c.mTutoLoaded);
    EXPECT_EQ(c.mTutoIndex, 255);
    // Fatal, because the code below dereferences the first step and walks to the fourth.
    ASSERT_EQ(c.GetSteps().size(), 4u);
    const auto& first = *c.GetSteps().front();
    // Loading keeps the empty name between the semicolons; saving drops it, so "a;;b" is written
    // as "a;b" further down.
    EXPECT_EQ(first.listeners, (std::vector<std::string>{"a", "", "b"}));
    // The screen's own text becomes the first paragraph, ahead of the image. The body without a
    // style isn't taken over and is gone from the saved file as well.
    ASSERT_EQ(first.paragraphs.size(), 2u);
    EXPECT_EQ(first.paragraphs[0].text, "Old text");
    EXPECT_EQ(first.paragraphs[0].style, 2);
    EXPECT_EQ(first.paragraphs[1].text, "p.png");
    EXPECT_EQ(first.paragraphs[1].style, Ed::kImageStyle);
    ASSERT_EQ(first.zones.size(), 1u);
    // Zones are held multiplied by the view's scale: 10, 20, 30, 40 at 1.5 gives 15, 30, 45, 60.
    // Saving divides again, so the file gets its old numbers back. The zone with only an x is left
    // out.
    EXPECT_EQ(first.zones[0], juce::Rectangle<int>(15, 30, 45, 60));
    EXPECT_EQ(zones.zones.getNumRectangles(), 1) << "the first step's zones are shown";
    const auto step = [&c](int n) { return std::next(c.GetSteps().begin(), n)->get(); };
    // What "focus" turns into depends on cond: with "next" the name becomes a listener, without
    // cond it becomes a component, and with an empty cond it becomes neither.
    EXPECT_EQ(step(1)->listeners, std::vector<std::string>{"k"});
    EXPECT_EQ(step(2)->components, std::vector<std::string>{"k"});
    EXPECT_TRUE(step(3)->components.empty() && step(3)->listeners.empty());

    c.SaveTutoFile();
    const std::string saved = ReadText(path);
    EXPECT_NE(saved.find(R"(listeners="a;b")"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("focus="), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Old text\" title"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"(<body path="p.png" style="image"/>)"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"(<body text="Old text" style="body"/>)"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("dropped"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"(<zone x="10" y="20" w="30" h="40"/>)"), std::string::npos) << saved;
    // An empty cond must be written out again and not left off, because a missing cond gives
    // "focus" a different meaning on loading, as the third screen shows.
    EXPECT_NE(saved.find(R"(cond="" title="Four")"), std::string::npos) << saved;

    c.LoadTutoFile(folder.Path() + "missing.xml");
    EXPECT_EQ(c.GetSteps().size(), 4u) << "a missing file changes only the path";
}

TEST_F(TutoEditorModel, ChildrenSwitchedOffStayInTheFileAsTheyWereAndAreNotEdited)
{
    // One shown and one skipped body, a zone whose hide is a word with no known value, a zone with
    // hide "0" and a skipped signal. Only the shown body and the second zone should become
    // editable.
    const std::string path = Write(
        R"(<screen cond="next" title="One"><body style="body" text="Shown"/><body style="tips" text="Later" hide="1"/>)"
        R"(<zone x="1" y="2" w="3" h="4" hide="HIDDEN"/><zone x="5" y="6" w="7" h="8" hide="0"/>)"
        R"(<signal dest="Knob" slot="SwitchOff" hide="2"/></screen>)");
    auto& c = Make();
    c.LoadTutoFile(path);
    const auto& step = *c.GetSteps().front();
    ASSERT_EQ(step.paragraphs.size(), 1u);
    EXPECT_EQ(step.paragraphs[0].text, "Shown");
    EXPECT_EQ(step.zones.size(), 1u) << "a hide the player cannot read leaves the zone alone";
    EXPECT_TRUE(step.signals.empty());
    c.SaveTutoFile();
    const std::string saved = ReadText(path);
    // The skipped body still has style before text, as in the source, whereas the edited one below
    // is written with text first. The attribute order thus shows which elements were copied
    // untouched and which were written anew.
    EXPECT_NE(saved.find(R"(<body style="tips" text="Later" hide="1"/>)"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"(<signal dest="Knob" slot="SwitchOff" hide="2"/>)"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"(<zone x="1" y="2" w="3" h="4" hide="HIDDEN"/>)"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"(<body text="Shown" style="body"/>)"), std::string::npos) << saved;
}

// A load that fails leaves nothing that Save could write over the file.
class TutoEditorFailedLoad : public TutoEditorModel, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(TutoEditorFailedLoad, ClosesTheTutorialAndSaveLeavesTheFileAsItWas)
{
    const std::string good = Write(R"(<screen cond="next" title="A"/>)");
    const std::string bad = folder.Write("bad.xml", GetParam());
    auto& c = Make();
    c.LoadTutoFile(good);
    // The load may report failure by an exception or by just returning. Either is accepted here;
    // what counts is the state it leaves.
    try
    {
        c.LoadTutoFile(bad);
    }
    catch (const std::exception&)
    {
    }
    // The good tutorial loaded before must be gone as well. If its steps stayed, a save could
    // write them into the wrong file.
    EXPECT_FALSE(c.mTutoLoaded);
    EXPECT_TRUE(c.GetSteps().empty());
    // Points the controller at the bad file by hand, so that a save which ignored mTutoLoaded
    // would overwrite it and be caught by the comparison.
    c.mFilePath = bad;
    c.SaveTutoFile();
    EXPECT_EQ(ReadText(bad), GetParam());
    c.AddStep();
    EXPECT_TRUE(c.GetSteps().empty());
}

// Three ways to fail: text that isn't well-formed XML, a root element of another name, and a body
// style the editor doesn't know.
INSTANTIATE_TEST_SUITE_P(Files, TutoEditorFailedLoad,
                         ::testing::Values("<rootnode><screen title=\"A\"</rootnode>\n",
                                           "<tutorial><screen title=\"A\"/></tutorial>\n",
                                           "<rootnode><screen title=\"A\"><body style=\"bold\"/></screen></rootnode>\n"));

// The body and the zone have separate expectations because the same hide value can count
// differently for each: with "-1" the body is edited but the zone is skipped.
struct HideCase
{
    const char* hide;
    bool bodyEdited;
    bool zoneEdited;
};

class TutoEditorHide : public TutoEditorModel, public ::testing::WithParamInterface<HideCase>
{
};

// "hide" is read as the player reads it; what the player skips stays in its place.
TEST_P(TutoEditorHide, ChildrenThePlayerSkipsAreLeftInTheirPlaces)
{
    const auto& h = GetParam();
    // Gives the name ON a value, so that hide can be a name or an expression: "ON" is 1 and hides,
    // "ON - 1" is 0 and doesn't.
    shared.numericConstants["ON"] = 1;
    const std::string hide = std::string(" hide=\"") + h.hide + "\"";
    // The body with the hide stands between two plain ones. If skipped children were collected and
    // put back at the start or the end, the order check below would fail.
    const std::string path = Write(R"(<screen cond="next" title="A"><body style="body" text="First"/>)"
                                   R"(<body style="tips" text="Middle")" + hide + R"(/><body style="body" text="Last"/>)"
                                   R"(<zone x="1" y="2" w="3" h="4")" + hide + "/></screen>");
    auto& c = Make();
    c.LoadTutoFile(path);
    const auto& step = *c.GetSteps().front();
    EXPECT_EQ(step.paragraphs.size(), h.bodyEdited ? 3u : 2u);
    EXPECT_EQ(step.zones.size(), h.zoneEdited ? 1u : 0u);
    c.SaveTutoFile();
    const std::string saved = ReadText(path);
    const auto first = saved.find("First");
    const auto middle = saved.find("Middle");
    const auto last = saved.find("Last");
    EXPECT_TRUE(first < middle && middle < last) << saved;
    // An edited child is written anew without its hide, while a skipped one keeps it right after
    // the text. Finding the attribute must therefore be the exact opposite of the child being
    // edited.
    EXPECT_EQ(saved.find("Middle\"" + hide) != std::string::npos, !h.bodyEdited) << saved;
    EXPECT_EQ(saved.find("h=\"4\"" + hide) != std::string::npos, !h.zoneEdited) << saved;
}

INSTANTIATE_TEST_SUITE_P(Values, TutoEditorHide,
                         ::testing::Values(HideCase{"0", true, true}, HideCase{"1", false, false},
                                           HideCase{"-1", true, false}, HideCase{"ON", false, false},
                                           HideCase{"ON - 1", true, true}));

// held is the file's rectangle after scaling, saved is that result scaled back, which needn't
// equal the input.
struct ZoneCase
{
    int x, y, w, h;
    float scale;
    juce::Rectangle<int> held;
    juce::Rectangle<int> saved;
};

class TutoEditorZones : public ::testing::TestWithParam<ZoneCase>
{
};

TEST_P(TutoEditorZones, AreHeldInInterfacePixelsAndSavedInFileUnits)
{
    const auto& c = GetParam();
    const auto held = Ed::ScaleZone(c.x, c.y, c.w, c.h, c.scale);
    EXPECT_EQ(held, c.held);
    EXPECT_EQ(Ed::UnscaleZone(held, c.scale), c.saved);
}

// In the second case the scaled zone would run from 3.75 to 7.5. It is held as 3 to 8, a width of
// 5, and scaling back gives 2, 2, 4, 4 and not 3, 3, 3, 3. A round trip at such a scale can thus
// shift a zone by a pixel; 1.5 with these even results and 1.0 are exact.
INSTANTIATE_TEST_SUITE_P(Cases, TutoEditorZones,
                         ::testing::Values(ZoneCase{10, 20, 30, 40, 1.5f, {15, 30, 45, 60}, {10, 20, 30, 40}},
                                           ZoneCase{3, 3, 3, 3, 1.25f, {3, 3, 5, 5}, {2, 2, 4, 4}},
                                           ZoneCase{7, 8, 9, 10, 1.0f, {7, 8, 9, 10}, {7, 8, 9, 10}}));

TEST_F(TutoEditorModel, StepsAreAddedDeletedAndMovedInTheListAndTheFile)
{
    const std::string path =
        Write(R"(<screen cond="next" title="A"/><screen cond="next" title="B"/><screen cond="next" title="C"/>)");
    auto& c = Make();
    c.AddStep();
    EXPECT_TRUE(c.GetSteps().empty()) << "nothing is added before a load";
    c.LoadTutoFile(path);
    // After loading, the first step is current and the new one goes right behind it, hence "No
    // Title" between A and B in the file. Its id is 3, the number of steps before the call.
    c.AddStep();
    ASSERT_EQ(c.CurrentStep()->id, 3);
    c.SaveTutoFile();
    EXPECT_EQ(TitlesInFile(path), (std::vector<std::string>{"A", "No Title", "B", "C"}));
    EXPECT_NE(ReadText(path).find(R"(<screen cond="next" components="" title="No Title"/>)"), std::string::npos);

    c.DeleteStep(1);
    c.AddStep();
    EXPECT_EQ(c.CurrentStep()->id, 3) << "the new id is the count of steps, even when another has it";
    // Two steps now have the id 3. The order saved below shows that the first one in the list is
    // selected and moved ahead of A.
    c.SelectStep(3);
    c.MoveStepUp();
    c.SaveTutoFile();
    EXPECT_EQ(TitlesInFile(path), (std::vector<std::string>{"No Title", "A", "No Title", "C"}));
    // Three moves bring the step from the first place to the last of four. The fourth call has
    // nowhere to go and must change nothing.
    c.MoveStepDown();
    c.MoveStepDown();
    c.MoveStepDown();
    c.MoveStepDown();
    c.SaveTutoFile();
    EXPECT_EQ(TitlesInFile(path), (std::vector<std::string>{"A", "No Title", "C", "No Title"}));
    EXPECT_EQ(c.CurrentStep(), c.GetSteps().back().get()) << "the moved step stays current";

    c.SetStepTitle("Renamed");
    c.SaveTutoFile();
    EXPECT_EQ(TitlesInFile(path).back(), "Renamed");
    // Deleting by the current step's id keeps working while ids repeat, and the loop ends because
    // CurrentStep is null once the list is empty.
    while (c.CurrentStep())
        c.DeleteStep(c.CurrentStep()->id);
    c.SaveTutoFile();
    EXPECT_TRUE(TitlesInFile(path).empty());
}

TEST_F(TutoEditorModel, AScreensSetMovesAndGoesWithIt)
{
    // The set stands before B and belongs to it, not to A, as the moves below show.
    const std::string path = Write(R"(<screen cond="next" title="A"/><set><signal dest="X" slot="SwitchOn"/></set>)"
                                   R"(<screen cond="next" title="B"/><screen cond="next" title="C"/>)");
    // Sets and titles in file order.
    const auto order = [&] {
        // Saves first, so each call checks the order in the file and not just the list in memory.
        controller->SaveTutoFile();
        std::vector<std::string> names;
        const std::string text = ReadText(path);
        for (auto at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1))
            if (text.compare(at, 5, "<set>") == 0)
                names.push_back("set");
            else if (text.compare(at, 7, "<screen") == 0)
            {
                // Skips the 7 characters of title=" to reach the title itself; every screen in
                // this test has one.
                const auto title = text.find("title=\"", at) + 7;
                names.push_back(text.substr(title, text.find('"', title) - title));
            }
        return names;
    };
    using Names = std::vector<std::string>;
    auto& c = Make();
    c.LoadTutoFile(path);
    c.SelectStep(1);
    c.MoveStepUp();
    // B moves above A and takes its set along. A set left behind would now stand in front of C.
    EXPECT_EQ(order(), (Names{"set", "B", "A", "C"}));
    c.MoveStepDown();
    EXPECT_EQ(order(), (Names{"A", "set", "B", "C"}));
    c.SelectStep(0);
    c.MoveStepDown();
    // Moving A down must pass both the set and B. Stopping between them would put A between the
    // set and its screen.
    EXPECT_EQ(order(), (Names{"set", "B", "A", "C"}));
    c.MoveStepUp();
    c.AddStep();
    // The new step goes directly behind A and in front of the set, so the set stays next to B.
    EXPECT_EQ(order(), (Names{"A", "No Title", "set", "B", "C"}));
    c.DeleteStep(1);
    EXPECT_EQ(order(), (Names{"A", "No Title", "C"}));
}

TEST_F(TutoEditorModel, ZonesDrawnOnTheCurrentStepAreKeptBySaveAddAndDelete)
{
    const std::string path = Write(R"(<screen cond="next" title="A"/><screen cond="next" title="B"/>)");
    auto& c = Make();
    c.LoadTutoFile(path);
    // Assigned straight to the view, as if drawn by hand; the controller isn't told. Save has to
    // fetch the zones from the view before it writes.
    zones.zones = juce::RectangleList<int>(juce::Rectangle<int>(1, 2, 3, 4));
    c.SaveTutoFile();
    EXPECT_NE(ReadText(path).find(R"(<zone x="1" y="2" w="3" h="4"/>)"), std::string::npos) << ReadText(path);

    zones.zones = juce::RectangleList<int>(juce::Rectangle<int>(5, 6, 7, 8));
    // Before the new step becomes current, the drawn zones must be stored in the step being left.
    // Otherwise they would be lost when the view is cleared for the new step.
    c.AddStep();
    EXPECT_EQ(c.GetSteps().front()->zones, std::vector<juce::Rectangle<int>>{juce::Rectangle<int>(5, 6, 7, 8)});
    EXPECT_TRUE(zones.zones.isEmpty()) << "the new step shows its own (no) zones";

    zones.zones = juce::RectangleList<int>(juce::Rectangle<int>(9, 9, 9, 9));
    // Id 1 is step B, which isn't the current one. The zones just drawn belong to the step added
    // above, and they must survive the deletion of another step.
    c.DeleteStep(1);
    EXPECT_EQ(std::next(c.GetSteps().begin())->get()->zones,
              std::vector<juce::Rectangle<int>>{juce::Rectangle<int>(9, 9, 9, 9)});
}

TEST_F(TutoEditorModel, ClicksPickComponentsAndSignalTargets)
{
    // Component names in the file are looked up in this map, so only widgets listed here can be
    // highlighted or become signal targets.
    shared.namedComponents = {{"Knob", &knob}, {"On", &on}, {"Off", &off}};
    const std::string path = Write(
        R"(<screen cond="next" components="Knob;Knob"><signal dest="On" slot="SwitchOff" value="1"/></screen>)");
    auto& c = Make();
    c.LoadTutoFile(path);
    // The name is listed twice but leads to the same widget, which is highlighted once.
    ASSERT_EQ(c.mHighlighted.size(), 1u);
    EXPECT_EQ(c.GetSignalComponent(0), &on);
    EXPECT_EQ(c.GetSignalComponent(1), nullptr);

    // In mode 1 a click edits the step's component list. Knob is in it twice; the first click
    // removes one name and the highlight, and the second brings the highlight back while the name
    // stays in the list once.
    c.mEditMode = 1;
    c.ComponentClicked(&knob);
    EXPECT_EQ(c.CurrentStep()->components, std::vector<std::string>{"Knob"}) << "only the first name goes";
    EXPECT_FALSE(knob.IsHighlighted());
    c.ComponentClicked(&knob);
    EXPECT_TRUE(knob.IsHighlighted());
    EXPECT_EQ(c.CurrentStep()->components, std::vector<std::string>{"Knob"});

    // In mode 3 a click chooses the target for the signal numbered mSignalIndex. Number 0 is
    // already taken by the button On from the file, so the test works on number 1.
    c.mEditMode = 3;
    c.mSignalIndex = 1;
    c.ComponentClicked(&knob);
    EXPECT_EQ(c.GetSignalComponent(1), nullptr) << "only buttons are signal targets";
    c.ComponentClicked(&on);
    EXPECT_EQ(c.GetSignalComponent(1), nullptr) << "a target of another number stays there";
    c.ComponentClicked(&off);
    EXPECT_EQ(c.GetSignalComponent(1), &off);
    EXPECT_TRUE(off.IsHighlighted());
    EXPECT_FALSE(knob.IsHighlighted());
    // The signals are kept by component name: the newly clicked Off has 1, while On from the file
    // keeps its 2.
    EXPECT_EQ(c.CurrentStep()->signals, (std::map<std::string, int>{{"Off", 1}, {"On", 2}}));
    // A second click on the target takes it away again and leaves the other signal alone.
    c.ComponentClicked(&off);
    EXPECT_EQ(c.CurrentStep()->signals, (std::map<std::string, int>{{"On", 2}}));
    c.SaveTutoFile();
    EXPECT_NE(ReadText(path).find(R"(<signal dest="On" slot="SwitchOff" value="1"/>)"), std::string::npos);

    c.mEditMode = 2;
    c.RefreshHighlights();
    EXPECT_TRUE(zones.visible);
    // The controller holds plain pointers to widgets, so it must forget one as soon as it hears of
    // its deletion.
    c.onSmartComponentBeingDeleted(&on);
    EXPECT_EQ(c.GetSignalComponent(0), nullptr);
    c.onSmartComponentBeingDeleted(&zones);
    // Selecting a step would normally show its zones. After the notice above the controller must
    // manage that without touching the zone view.
    c.SelectStep(0);
    EXPECT_TRUE(zones.visible) << "a deleted zone widget is no longer used";
}

TEST_F(TutoEditorModel, TheSpellCheckerUsesTheEnglishDictionaryAndTheProjectsWords)
{
    EXPECT_FALSE(Make().HasSpellChecker()) << "no dictionary files anywhere";
    // Every word passes when there is no checker, so a missing dictionary never marks text as
    // wrong.
    EXPECT_TRUE(controller->SpellCheck("Solvanee")) << "without a checker nothing is wrong";
    // The rest depends on dictionary files of the machine, so it is skipped, not failed, where
    // they aren't installed.
    if (!fs::exists(fs::path(Ed::kSystemDictionaryFolder) / "en_US.aff"))
        GTEST_SKIP() << "no system dictionary";
    Quarvin::ScopedResourcesFront front;
    Quarvin::Resources::GetInstance()->AddNewResourcesPath(SOLVANE_RESOURCES_DIR);
    // Built without the folder argument that Make passes, so the default applies, and with no zone
    // view, which the constructor has to accept.
    Ed::TutoEditorController checker(nullptr, nullptr, nullptr, &shared);
    ASSERT_TRUE(checker.HasSpellChecker());
    EXPECT_TRUE(checker.SpellCheck("tutorial"));
    EXPECT_FALSE(checker.SpellCheck("tutoriall"));
    EXPECT_TRUE(checker.SpellCheck("Solvane")) << "the project's own words";
    EXPECT_TRUE(checker.SpellCheck("arpeggiator"));
}

} // namespace
