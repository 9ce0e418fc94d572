/*
 * Exercises the panel that edits one step: its paragraph rows, title, edit mode buttons, signal
 * targets, preset and spell check. Most tests load a tutorial, set a widget's value without
 * notification, call the panel's or row's handler by hand, and then check the controller's current
 * step, the widgets or the saved file. Edits made this way live in the controller until
 * SaveTutoFile writes them, and a change made on the controller directly reaches the widgets
 * through NotifyObservers.
 */
#include "Tutorials/Editor/EditorTestSupport.h"

#include "Tutorials/Editor/SubstepComponent.h"
#include "Tutorials/Editor/TutoStepEditor.h"

#include "Preset/IPresetManager.h"
#include "Widgets/Button.h"

namespace
{
using namespace EditorTests;

class StepEditorTest : public EditorFixture
{
protected:
    void OpenOnSecondStep()
    {
        const std::string path = Tutorial("Tour", kThreeSteps);
        Open(1200, 800);
        controller->LoadTutoFile(path);
        // Steps count from 0 here and from 1 on screen, so this is "Step 2", the one with three
        // paragraphs.
        controller->SelectStep(1);
    }
    Ed::TutoStepEditor& Editor() { return content->GetStepEditor(); }
    // Rows are replaced when the paragraph list changes, so fetch them again after adding or
    // removing.
    Ed::SubstepComponent* Row(int i)
    {
        return dynamic_cast<Ed::SubstepComponent*>(Editor().GetParagraphs().getChildComponent(i));
    }
    std::vector<std::string> RowNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < Editor().GetParagraphs().getNumChildComponents(); ++i)
            names.push_back(Row(i)->getName().toStdString() + "=" + Row(i)->GetTextField().getText().toStdString());
        return names;
    }
};

TEST_F(StepEditorTest, RowsEditTheCurrentStepsParagraphsInPlace)
{
    OpenOnSecondStep();
    ASSERT_EQ(RowNames(), (std::vector<std::string>{"Substep 0=teh wrold,", "Substep 1=tip", "Substep 2=head"}));
    EXPECT_EQ(Editor().GetTitleLabel().getText(), "Step 2 title ");
    Ed::SubstepComponent* first = Row(0);
    first->setSize(800, 60);
    // At 800 wide, the style box and the remove button take 50 each and the text gets the
    // remaining 700. The 30 high box is centred in the 60 high row: (60 - 30) / 2 = 15.
    EXPECT_EQ(first->GetTextField().getWidth(), 700);
    EXPECT_EQ(first->GetStyleBox().getBounds(), juce::Rectangle<int>(700, 15, 50, 30));
    EXPECT_EQ(first->GetRemoveButton().getX(), 750);
    EXPECT_TRUE(first->GetTextField().getReturnKeyStartsNewLine());

    first->GetTextField().setText("typed", false);
    first->textEditorTextChanged(first->GetTextField());
    first->GetStyleBox().setSelectedId(7, juce::dontSendNotification);
    first->comboBoxChanged(&first->GetStyleBox());
    EXPECT_EQ(controller->CurrentStep()->paragraphs[0].text, "typed");
    EXPECT_EQ(controller->CurrentStep()->paragraphs[0].style, 7) << "tips";
    // Comparing the pointer shows that the row survived. A rebuild on each key press would destroy
    // the field being typed in.
    EXPECT_EQ(Row(0), first) << "typing rebuilds nothing";

    Row(1)->buttonClicked(&Row(1)->GetRemoveButton());
    // The last row moves up from "Substep 2" to "Substep 1", as row names follow the position and
    // not the paragraph.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Substep 0=typed", "Substep 1=head"}));

    Editor().buttonClicked(&Editor().GetAddButton());
    ASSERT_EQ(controller->CurrentStep()->paragraphs.size(), 3u);
    // An added paragraph goes to the end and starts with style id 1.
    EXPECT_EQ(controller->CurrentStep()->paragraphs[2].style, 1);
}

TEST_F(StepEditorTest, ATitleWithLineBreaksIsShownAndWrittenBackWithoutThem)
{
    OpenOnSecondStep();
    controller->SetStepTitle("two\r\nlines");
    controller->NotifyObservers();
    EXPECT_EQ(Editor().GetTitleField().getText(), "twolines");
    // The field has already dropped both line break characters, but the step keeps them until an
    // edit is reported; this call writes the shortened title back.
    Editor().textEditorTextChanged(Editor().GetTitleField());
    EXPECT_EQ(controller->CurrentStep()->title, "twolines");
}

struct ModeClick
{
    const char* button;  // "t<n>", "component", "zones"
    // 0 is no editing, 1 picking a component, 2 drawing zones and 3 picking a signal target.
    int mode;
    int index;
};

class StepEditorModes : public StepEditorTest, public ::testing::WithParamInterface<std::vector<ModeClick>>
{
};

TEST_P(StepEditorModes, ClicksMoveTheEditModeAndTheSignalIndex)
{
    OpenOnSecondStep();
    for (const auto& click : GetParam())
    {
        const std::string name = click.button;
        // "t2" becomes target 2 through its digit, so a target's number must be a single digit.
        // The cast gives the branches a common pointer type.
        juce::Button* button = name == "component" ? &Editor().GetComponentButton()
                               : name == "zones"   ? static_cast<juce::Button*>(&Editor().GetZonesButton())
                                                   : &Editor().GetTargetButton(name[1] - '0');
        // A real click flips the toggle before the handler runs, so the state is flipped first
        // here too.
        button->setToggleState(!button->getToggleState(), juce::dontSendNotification);
        Editor().buttonClicked(button);
        EXPECT_EQ(controller->mEditMode, click.mode) << name;
        EXPECT_EQ(controller->mSignalIndex, click.index) << name;
    }
}

// A second click on the active button ends the mode, while a click on another switches straight
// over. Leaving target 2 gives mode 0 but keeps index 2; going from target 4 to the component
// button puts the index back to 0.
INSTANTIATE_TEST_SUITE_P(
    Sequences, StepEditorModes,
    ::testing::Values(std::vector<ModeClick>{{"t0", 3, 0}, {"t0", 0, 0}},
                      std::vector<ModeClick>{{"t0", 3, 0}, {"t2", 3, 2}, {"t2", 0, 2}},
                      std::vector<ModeClick>{{"component", 1, 0}, {"component", 0, 0}},
                      std::vector<ModeClick>{{"t4", 3, 4}, {"component", 1, 0}, {"zones", 2, 0}, {"zones", 0, 0}}));

TEST_F(StepEditorTest, TheZonesButtonShowsTheWidgetAndStoresItsZonesIntoTheStep)
{
    OpenOnSecondStep();
    auto& button = Editor().GetZonesButton();
    button.setToggleState(true, juce::dontSendNotification);
    Editor().buttonClicked(&button);
    EXPECT_TRUE(zones.visible);
    EXPECT_EQ(button.getButtonText(), "Save Zones");
    // Plays the part of the user drawing a zone while the widget is shown. Switching the button
    // off is what reads the zones back into the step.
    zones.zones = juce::RectangleList<int>(juce::Rectangle<int>(5, 6, 70, 80));
    button.setToggleState(false, juce::dontSendNotification);
    Editor().buttonClicked(&button);
    EXPECT_FALSE(zones.visible);
    EXPECT_EQ(button.getButtonText(), "Zones Selection");
    ASSERT_EQ(controller->CurrentStep()->zones.size(), 1u);
    EXPECT_EQ(controller->CurrentStep()->zones[0], juce::Rectangle<int>(5, 6, 70, 80));
}

TEST_F(StepEditorTest, APickedSignalTargetShowsItsSlotAndAChoiceRecordsIt)
{
    Quarvin::JuceQuarvinLib::Button on{"On", true};
    Quarvin::JuceQuarvinLib::Button off{"Off", true};
    shared.namedComponents["On"] = &on;
    shared.namedComponents["Off"] = &off;
    const std::string path =
        Tutorial("Signals", R"(<rootnode><screen cond="next" title="S"><signal dest="On" slot="SwitchOff" value="1"/></screen></rootnode>)");
    Open(1200, 800);
    controller->LoadTutoFile(path);
    EXPECT_EQ(Editor().GetTargetButton(0).getButtonText(), "On");
    EXPECT_TRUE(Editor().GetSlotBox(0).isVisible());
    // Slot ids start at 1 in this box: SwitchOn is 1 and SwitchOff is 2.
    EXPECT_EQ(Editor().GetSlotBox(0).getSelectedId(), 2);
    EXPECT_EQ(Editor().GetTargetButton(1).getButtonText(), "Select Component");
    EXPECT_FALSE(Editor().GetSlotBox(1).isVisible());

    // Target 1 picks "Off" on the interface; without a slot of its own it shows SwitchOn.
    Editor().GetTargetButton(1).setToggleState(true, juce::dontSendNotification);
    Editor().buttonClicked(&Editor().GetTargetButton(1));
    // Reports the click on the interface that fills the armed target 1; the refresh after it
    // brings the name and slot box to the panel.
    controller->ComponentClicked(&off);
    controller->NotifyObservers();
    EXPECT_EQ(Editor().GetTargetButton(1).getButtonText(), "Off");
    EXPECT_EQ(Editor().GetSlotBox(1).getSelectedId(), 1);

    Editor().GetSlotBox(0).setSelectedId(1, juce::dontSendNotification);
    Editor().comboBoxChanged(&Editor().GetSlotBox(0));
    // Signals are stored by target name with the slot's id. The file holds the slot's name
    // instead, and the signal's value "1" must come through the change untouched.
    EXPECT_EQ(controller->CurrentStep()->signals.at("On"), 1);
    controller->SaveTutoFile();
    EXPECT_NE(ReadAll(path).find(R"(<signal dest="On" slot="SwitchOn" value="1"/>)"), std::string::npos)
        << ReadAll(path);
}

TEST_F(StepEditorTest, ANarrowPanelKeepsItsColumns)
{
    OpenOnSecondStep();
    Editor().setSize(600, 500);
    // The button sits at the bottom: 500 - 30 = 470.
    EXPECT_EQ(Editor().GetAddButton().getBounds(), juce::Rectangle<int>(0, 470, 100, 30));
    EXPECT_EQ(Editor().GetZonesButton().getX(), 500);
    EXPECT_EQ(Editor().GetTargetButton(0).getBounds(), juce::Rectangle<int>(20, 50, 75, 30));
    // The first target ends at 20 + 75 = 95, and a gap of 10 puts the next one at 105.
    EXPECT_EQ(Editor().GetTargetButton(1).getX(), 105);
    EXPECT_EQ(Editor().GetParagraphViewport().getY(), 115);
}

// Writes the current state as a temporary preset file.
class StateWriter : public Quarvin::JuceQuarvinLib::IPresetManager
{
public:
    explicit StateWriter(std::string path) : mPath(std::move(path)) {}
    // Hands back the path of the file it wrote; the controller takes that file over, so it must be
    // gone from there at the end.
    bool WriteToTempFile(std::string& path) override
    {
        std::ofstream(mPath) << "state";
        path = mPath;
        return true;
    }

private:
    std::string mPath;
};

TEST_F(StepEditorTest, TheCurrentStateBecomesTheStepsPreloadedPresetReplacingAnOldOne)
{
    const std::string path = Tutorial("Intro", kThreeSteps);
    Open(1200, 800);
    StateWriter writer(folder.Path() + "state.tmp");
    controller->mPresetManager = &writer;
    // Two folders are in play: this one is where the preset is written on disk, the next is the
    // prefix recorded in the step and in the tutorial file.
    controller->mTutoPresetFolder = folder.Path() + "presets";
    controller->mTutoPresetRelFolder = "/Solvane/Tutorials";
    // Occupies the destination beforehand. The name is the tutorial's plus the step's number on
    // screen, so index 1 of "Intro" gives "Intro_Step2".
    folder.Write("presets/Intro_Step2", "old");
    controller->LoadTutoFile(path);
    controller->SelectStep(1);
    Editor().buttonClicked(&Editor().GetPresetButton());
    EXPECT_EQ(ReadAll(folder.Path() + "presets/Intro_Step2"), "state");
    EXPECT_FALSE(fs::exists(folder.Path() + "state.tmp"));
    EXPECT_EQ(controller->CurrentStep()->preset, "/Solvane/Tutorials/Intro_Step2");
    EXPECT_EQ(Editor().GetPresetLabel().getText(), "Preload preset: /Solvane/Tutorials/Intro_Step2");
    controller->SaveTutoFile();
    EXPECT_NE(ReadAll(path).find("preset=\"/Solvane/Tutorials/Intro_Step2\""), std::string::npos);
}

TEST(SpellWarningLines, ListUnknownWordsWithoutOneTrailingMark)
{
    std::vector<std::string> asked;
    // Records each word as it is asked for, which shows both the order and the exact form handed
    // to the dictionary.
    const auto known = [&asked](const std::string& word) {
        asked.push_back(word);
        return word == "fine";
    };
    const auto suggest = [](const std::string& word) {
        return word == "teh" ? std::vector<std::string>{"the", "tech"} : std::vector<std::string>{};
    };
    // One trailing mark comes off each word, so "teh," is asked as "teh" but "abc--" still as
    // "abc-". Each suggestion is followed by a space, and a word without suggestions ends right
    // after the arrow.
    EXPECT_EQ(Ed::SpellWarningLines("teh, wrold! fine abc--", known, suggest),
              (std::vector<std::string>{"teh -> the tech ", "wrold -> ", "abc- -> "}));
    EXPECT_EQ(asked, (std::vector<std::string>{"teh", "wrold", "fine", "abc-"}));
}

TEST_F(StepEditorTest, TheSpellCheckListsEachParagraphsUnknownWordsInOrder)
{
    // The result depends on a dictionary installed on the machine, so without one the test is
    // skipped and not failed.
    if (!fs::exists(std::string(Ed::kSystemDictionaryFolder) + "en_US.aff"))
        GTEST_SKIP() << "no system dictionary";
    // Must come before Open, which passes the folder to the controller.
    dictionaries = Ed::kSystemDictionaryFolder;
    const std::string path = Tutorial(
        "Spell", R"(<rootnode><screen cond="next" title="Misspelt titel"><body style="body" text="The knob, teh cutoff."/><body style="tips" text="A good wrold!"/></screen></rootnode>)");
    Open(1200, 800);
    controller->LoadTutoFile(path);
    Editor().buttonClicked(&Editor().GetSpellButton());
    // One issue for each paragraph; the misspelt title adds none, as the check covers paragraphs
    // and not titles.
    ASSERT_EQ(controller->mSpellIssues.size(), 2u);
    // rfind with position 0 tests for a prefix. The suggestions differ between dictionaries, so
    // their full text is not compared.
    EXPECT_EQ(controller->mSpellIssues[0].rfind("teh -> ", 0), 0u) << controller->mSpellIssues[0];
    EXPECT_NE(controller->mSpellIssues[0].find("the "), std::string::npos);
    EXPECT_EQ(controller->mSpellIssues[1].rfind("wrold -> ", 0), 0u) << controller->mSpellIssues[1];
    EXPECT_EQ(Editor().GetWarnings().getNumChildComponents(), 2);
}

TEST_F(StepEditorTest, WithoutASpellCheckerTheWarningsStayEmpty)
{
    OpenOnSecondStep();
    // Planted so that the click has something to clear: with no dictionary found, old warnings
    // must go and not linger.
    controller->mSpellIssues = {"stale"};
    Editor().buttonClicked(&Editor().GetSpellButton());
    EXPECT_TRUE(controller->mSpellIssues.empty());
    EXPECT_EQ(Editor().GetWarnings().getNumChildComponents(), 0);
}

}  // namespace
