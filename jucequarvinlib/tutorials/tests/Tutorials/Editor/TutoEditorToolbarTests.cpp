/*
 * Works the toolbar as a user would, through menu ids, the name prompt and its buttons, and then
 * looks at three places: the toolbar's labels and mode, the controller's loaded state, and the
 * files on disk. Files matter most here, since creating, duplicating, importing and exporting must
 * neither lose an edit nor overwrite a tutorial. The date and the parser run are replaceable
 * functions on the toolbar, which keeps the export names fixed and the import free of an outside
 * program.
 */
#include "Tutorials/Editor/EditorTestSupport.h"

#include "Tutorials/Editor/TutoEditorToolbar.h"
#include "Tutorials/TutoEditorFiles.h"

#include "Resources.h"
#include "Widgets/QuarvinDialog.h"

namespace
{
using namespace EditorTests;

class ToolbarTest : public EditorFixture
{
protected:
    Ed::TutoEditorToolbar& Bar() { return content->GetToolbar(); }
    // Picks the menu entry, fills in the name and confirms. After a refusal the prompt is still
    // open, and calling this again starts over from there.
    void Prompt(int id, const std::string& name)
    {
        Bar().OnMenuChosen(id);
        Bar().GetNameField().setText(name, false);
        Bar().buttonClicked(&Bar().GetPromptSaveButton());
    }
    // The load menu's entry of that name.
    void Load(const std::string& name)
    {
        const auto names = action->GetTutoNames();
        const auto found = std::find(names.begin(), names.end(), name);
        // A fatal assertion in a helper leaves only the helper; the calling test carries on.
        ASSERT_NE(found, names.end()) << name;
        // The menu has to be built before an entry is chosen. Load ids are kFirstLoad plus the
        // place in the action's name list, so the second tutorial is kFirstLoad + 1.
        Bar().BuildMenu();
        Bar().OnMenuChosen(Ed::TutoEditorToolbar::kFirstLoad + static_cast<int>(found - names.begin()));
    }
};

TEST_F(ToolbarTest, NewWritesTheTemplateAndAnExistingNameKeepsThePromptOpen)
{
    Tutorial("Tour", kThreeSteps);
    Open();
    Prompt(Ed::TutoEditorToolbar::kNew, "Tour");
    // Mode 1 is the open name prompt, 0 the normal strip and 2 the question before a delete.
    EXPECT_EQ(Bar().GetMode(), 1);
    EXPECT_TRUE(Bar().GetExistsLabel().isVisible());
    EXPECT_FALSE(content->GetStepEditor().isVisible());
    Bar().buttonClicked(&Bar().GetCancelButton());
    EXPECT_EQ(Bar().GetMode(), 0);
    EXPECT_FALSE(Bar().GetExistsLabel().isVisible());

    Prompt(Ed::TutoEditorToolbar::kNew, "Fresh");
    EXPECT_EQ(Bar().GetMode(), 0);
    // Pins the exact byte count of the template a new tutorial starts from; the list below shows
    // that it holds one step.
    EXPECT_EQ(ReadAll(TutorialsFolder() + "Fresh.xml").size(), 75u);
    EXPECT_EQ(controller->mFilePath, TutorialsFolder() + "Fresh.xml");
    EXPECT_EQ(Bar().GetNameLabel().getText(), "Fresh");
    EXPECT_EQ(content->GetStepList().getNumChildComponents(), 1);
    EXPECT_NE(action->GetTutoIndex("Fresh"), -1) << "the player knows the new tutorial";

    // Seen from the tutorials folder this name leads one level up, to gui_xml/Outside.xml, so that
    // is where a file must not appear.
    Prompt(Ed::TutoEditorToolbar::kNew, "../Outside");
    EXPECT_FALSE(fs::exists(folder.Path() + "gui_xml/Outside.xml"));
    EXPECT_EQ(Bar().GetMode(), 1) << "a refused name keeps the prompt";
    EXPECT_TRUE(Bar().GetExistsLabel().isVisible()) << "and says why there";
    EXPECT_NE(Bar().GetExistsLabel().getText().indexOf("folder"), -1) << Bar().GetExistsLabel().getText();
    // The prompt is still open from the refused name, and the label must switch from the folder
    // message to the one for a taken name.
    Prompt(Ed::TutoEditorToolbar::kNew, "Tour");
    EXPECT_EQ(Bar().GetExistsLabel().getText(), "Name already exists, save under another name.");
}

TEST_F(ToolbarTest, DuplicateCopiesTheSavedTutorialAndDeleteForgetsIt)
{
    const std::string tour = Tutorial("Tour", kThreeSteps);
    Open();
    Load("Tour");
    // Changes the step in memory only. Duplicating has to save first, or the copy would miss the
    // new title.
    controller->SetStepTitle("Renamed");
    Prompt(Ed::TutoEditorToolbar::kDuplicate, "Tour Copy");
    EXPECT_EQ(ReadAll(TutorialsFolder() + "Tour Copy.xml"), ReadAll(tour));
    EXPECT_NE(ReadAll(tour).find("Renamed"), std::string::npos) << "saved before the copy";

    // The duplicate has become the loaded tutorial, so the delete applies to the copy and the
    // original must survive.
    Bar().OnMenuChosen(Ed::TutoEditorToolbar::kDelete);
    EXPECT_EQ(Bar().GetMode(), 2);
    Bar().buttonClicked(&Bar().GetYesButton());
    EXPECT_FALSE(fs::exists(TutorialsFolder() + "Tour Copy.xml"));
    EXPECT_TRUE(fs::exists(tour));
    EXPECT_FALSE(controller->mTutoLoaded);
    EXPECT_TRUE(controller->GetSteps().empty());
    EXPECT_EQ(Bar().GetNameLabel().getText(), "");
    EXPECT_FALSE(content->GetStepEditor().isVisible());
}

TEST_F(ToolbarTest, LoadingANameThePlayerNoLongerKnowsLoadsTheFirstTutorial)
{
    const std::string first = Tutorial("A", kThreeSteps);
    Tutorial("B", "<rootnode><screen cond=\"next\" title=\"B1\"/></rootnode>");
    Open();
    // The order sets up the case: the menu is built while B exists, then the file goes and the
    // reload drops it from the action, so entry 1 now points past the end of the list.
    Bar().BuildMenu();
    fs::remove(TutorialsFolder() + "B.xml");
    action->ReloadTutos(shared);
    Bar().OnMenuChosen(Ed::TutoEditorToolbar::kFirstLoad + 1);
    EXPECT_EQ(controller->mFilePath, first);
    EXPECT_EQ(controller->mTutoIndex, 0) << "the loaded file's own place";
    EXPECT_EQ(Bar().GetNameLabel().getText(), "B");
    EXPECT_TRUE(Bar().GetSaveButton().isVisible());
}

TEST_F(ToolbarTest, ExportsGoIntoTheChosenFolderAndAnUnknownIndexIsRefusedWithAMessage)
{
    Tutorial("A", kThreeSteps);
    Tutorial("B", "<rootnode><screen cond=\"next\" title=\"B1\"/></rootnode>");
    Open();
    fs::create_directories(folder.Path() + "out");
    Load("B");
    Bar().ExportInto(Ed::TutoEditorToolbar::kExport, folder.Path() + "out");
    EXPECT_TRUE(fs::exists(folder.Path() + "out/B.xml"));

    // A fixed date makes the export's name predictable. The zip and the folder beside it share the
    // same stamped name.
    Bar().mDate = [] { return std::string("05-March_14-03-59"); };
    Bar().ExportInto(Ed::TutoEditorToolbar::kExportAll, folder.Path() + "out");
    EXPECT_TRUE(fs::exists(folder.Path() + "out/export_tutorials_05-March_14-03-59.zip"));
    EXPECT_TRUE(fs::exists(folder.Path() + "out/export_tutorials_05-March_14-03-59/A.xml"));

    // Two tutorials exist, so 255 matches none of them. The refusal shows up as text in the name
    // label.
    controller->mTutoIndex = 255;
    Bar().ExportInto(Ed::TutoEditorToolbar::kExport, folder.Path() + "out2");
    EXPECT_EQ(Bar().GetNameLabel().getText(), "Load a tutorial before exporting it");
}

// A save that cannot write (a folder stands where the file's replacement is
// written) says so in the toolbar, keeps the file as it was, and no export
// copies that old file.
TEST_F(ToolbarTest, AFailedSaveIsShownAndExportsNothing)
{
    const std::string tour = Tutorial("Tour", kThreeSteps);
    Open();
    fs::create_directories(folder.Path() + "out");
    Load("Tour");
    const std::string before = ReadAll(tour);
    controller->SetStepTitle("Renamed");
    // Not empty: the failed save cannot clear it away.
    fs::create_directories(tour + ".tmp");
    std::ofstream(tour + ".tmp/keep") << "x";

    // The save fails at the ".tmp" path, before the tutorial itself is touched, so the old bytes
    // must still be there afterwards.
    Bar().buttonClicked(&Bar().GetSaveButton());
    EXPECT_EQ(Bar().GetNameLabel().getText(), "Cannot save Tour.xml");
    EXPECT_EQ(Bar().GetNameLabel().findColour(juce::Label::textColourId), juce::Colour(0xFFFF8A80));
    EXPECT_EQ(ReadAll(tour), before);

    // Exporting saves first and stops when that fails; copying anyway would hand out the text
    // without the edit.
    Bar().ExportInto(Ed::TutoEditorToolbar::kExport, folder.Path() + "out");
    EXPECT_FALSE(fs::exists(folder.Path() + "out/Tour.xml"));
    EXPECT_EQ(Bar().GetNameLabel().getText(), "Cannot save Tour.xml");

    // Duplicating fails for the same reason, but with the prompt open the message goes to the
    // prompt's own label.
    Prompt(Ed::TutoEditorToolbar::kDuplicate, "Tour Copy");
    EXPECT_FALSE(fs::exists(TutorialsFolder() + "Tour Copy.xml"));
    EXPECT_EQ(Bar().GetExistsLabel().getText(), "Cannot save Tour.xml");
    Bar().buttonClicked(&Bar().GetCancelButton());

    // Once it can write, the edit is saved and exported.
    fs::remove_all(tour + ".tmp");
    // No save click comes before this: the edit stayed in memory through the failures, and the
    // export's own save writes it.
    Bar().ExportInto(Ed::TutoEditorToolbar::kExport, folder.Path() + "out");
    EXPECT_NE(ReadAll(folder.Path() + "out/Tour.xml").find("Renamed"), std::string::npos);
}

TEST_F(ToolbarTest, ASuccessfulImportReloadsThePlayerAndDropsTheReplacedFile)
{
    Tutorial("Old", kThreeSteps);
    Open();
    Load("Old");
    const std::string data = folder.Path() + "data/";
    fs::create_directories(data + "Quarvin/parse_tuto");
    Bar().mParserProgramData = data;
    Bar().mDate = [] { return std::string("01-May_10-00-00"); };
    std::vector<std::string> command;
    const std::string tutorials = TutorialsFolder();
    // Stands in for the parser: it records the arguments, overwrites the loaded tutorial's file
    // and returns 0 for success. The command is captured by reference so the test can read it
    // afterwards; the folder is captured by value.
    Bar().mRunParser = [&command, tutorials](const std::vector<std::string>& args, std::string&) {
        command = args;
        // The parser writes a tutorial of the loaded one's name.
        std::ofstream(tutorials + "Old.xml") << "<rootnode><screen cond=\"next\" title=\"Imported\"/></rootnode>";
        return 0;
    };
    Quarvin::ScopedResourcesFront front;
    Quarvin::Resources::GetInstance()->AddNewResourcesPath(folder.Path());
    Quarvin::JuceQuarvinLib::QuarvinDialog dialog("TEST", 500, 150, nullptr, true);
    dialog.AddTextEditor("tuto_id", "Tuto ID", "", 75, 150, {});
    // Text editor 0 is where the toolbar reads the document's id; it must arrive unsplit as
    // argument 2, space included.
    dialog.GetTextEditor(0)->setText("my doc", false);
    EXPECT_TRUE(Bar().OnParseClicked(&dialog));
    ASSERT_EQ(command.size(), 7u);
    EXPECT_EQ(command[2], "my doc");
    EXPECT_EQ(command[4], tutorials);
    // The loaded tutorial must be dropped without being saved, because its steps in memory are
    // older than the file just imported.
    EXPECT_FALSE(controller->mTutoLoaded);
    EXPECT_NE(ReadAll(tutorials + "Old.xml").find("Imported"), std::string::npos)
        << "the editor did not save its old text over the import";
    ASSERT_EQ(action->GetTutorials().size(), 1u);
    // The old file had three steps and the imported one has one, so the count shows that the
    // action read the file again.
    EXPECT_EQ(action->GetTutorials()[0].mSteps.size(), 1u);
}

TEST_F(ToolbarTest, AFileTheEditorCannotReadIsShownAsAnErrorAndLeftAsItWas)
{
    // The slot name "Wiggle" is what the load rejects, and the message must name it so the writer
    // can find the line.
    const std::string bad =
        Tutorial("Bad", "<rootnode><screen cond=\"next\" title=\"B\"><signal dest=\"Knob\" slot=\"Wiggle\"/></screen></rootnode>");
    const std::string before = ReadAll(bad);
    Open();
    Load("Bad");
    EXPECT_FALSE(controller->mTutoLoaded);
    EXPECT_NE(Bar().GetNameLabel().getText().indexOf("Wiggle"), -1) << Bar().GetNameLabel().getText();
    // Nothing was loaded, so a save click has nothing to write; the file must keep its bytes for
    // repair by hand.
    Bar().buttonClicked(&Bar().GetSaveButton());
    EXPECT_EQ(ReadAll(bad), before);
}

TEST_F(ToolbarTest, TheImportAsksForTheDocumentsIdAndAnEmptyIdStaysOpenWithItsMessage)
{
    Open();
    Bar().OnMenuChosen(Ed::TutoEditorToolbar::kParse);
    Quarvin::JuceQuarvinLib::QuarvinDialog* dialog = Bar().GetParseDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetWindowTitle(), "Parse Tutorials from Google Docs");
    EXPECT_TRUE(dialog->GetDescriptionLabel().getText().startsWith("WARNING ! Parsing tutorials from Google Docs"));
    EXPECT_TRUE(dialog->GetDescriptionLabel().getText().endsWith("A backup will be created in the tutorial root folder."));
    ASSERT_EQ(dialog->GetButtonCount(), 1u);
    EXPECT_EQ(dialog->GetButton(0)->getButtonText(), "Parse");
    ASSERT_NE(dialog->GetTextEditor(0), nullptr);
    EXPECT_EQ(dialog->GetTextEditor(0)->getTextToShowWhenEmpty(), "Tuto ID");
    // The id field is still empty. False means the dialog stays open, with the reason in place of
    // its description; a successful import returns true.
    EXPECT_FALSE(Bar().OnParseClicked(dialog));
    EXPECT_EQ(dialog->GetDescriptionLabel().getText(), "Error parsing the tutorial (internal).");
    Bar().OnMenuChosen(Ed::TutoEditorToolbar::kParse);
    EXPECT_NE(Bar().GetParseDialog(), nullptr) << "a new dialog replaces the old one";
}

TEST_F(ToolbarTest, EveryFormButtonLiesInsideTheStrip)
{
    Open();
    // 300 is the strip's width in the fixture's default 900 pixel window, so the narrowest case is
    // one that really occurs.
    for (const int width : {300, 320, 480, 1500})
    {
        Bar().setSize(width, 30);
        for (juce::Component* part : std::initializer_list<juce::Component*>{
                 &Bar().GetNameField(), &Bar().GetPromptSaveButton(), &Bar().GetCancelButton(), &Bar().GetYesButton(),
                 &Bar().GetNoButton(), &Bar().GetSaveButton()})
            EXPECT_TRUE(Bar().getLocalBounds().contains(part->getBounds())) << width << " " << part->getName();
    }
    Bar().setSize(1500, 30);
    // With room to spare the buttons keep fixed places: this one ends at 700 and the No button at
    // 800, far from the strip's end at 1500.
    EXPECT_EQ(Bar().GetPromptSaveButton().getBounds(), juce::Rectangle<int>(400, 0, 300, 30));
    EXPECT_EQ(Bar().GetNoButton().getBounds(), juce::Rectangle<int>(500, 0, 300, 30));
}

}  // namespace
