/*
 * Runs the editor's file commands from a strip that shows one of three forms: the normal bar (mode
 * 0), the name prompt (1) or the delete confirmation (2). SetMode() switches the form, and the
 * window's step list and step editor with it. Menu and folder choices come back asynchronously and
 * check mAlive before they touch the toolbar. Handlers run inside EditorGuard, whose errors return
 * to ShowError() through a hook on the controller. Running, exporting and switching to a newly
 * created tutorial each save the loaded one first and stop if that fails.
 */
#include "Tutorials/Editor/TutoEditorToolbar.h"

#include "Tutorials/Editor/ContentWindow.h"
#include "Tutorials/Editor/EditorGuard.h"
#include "Tutorials/TutoEditorController.h"
#include "Tutorials/TutorialAction.h"

#include "CLog.h"
#include "Resources.h"
#include "Widgets/QuarvinDialog.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib::TutoEditor
{

namespace
{
const char* const kExistsText = "Name already exists, save under another name.";
const char* const kDeleteText = "Delete the current tutorial ?";
}  // namespace

TutoEditorToolbar::TutoEditorToolbar(TutoEditorController* controller, ContentWindow* window)
    : mController(controller), mWindow(window)
{
    mMenuButton.setButtonText("Menu");
    mMenuButton.setColour(juce::TextButton::buttonColourId, juce::Colours::darkblue);
    mMenuButton.setLookAndFeel(&mLookAndFeel);
    mNameLabel.setJustificationType(juce::Justification::centred);
    mSaveButton.setButtonText("Save");
    mSaveButton.setColour(juce::TextButton::buttonColourId, juce::Colours::green);
    mSaveButton.setLookAndFeel(&mLookAndFeel);
    mPromptLabel.setText("Define the tutorial title:", juce::dontSendNotification);
    mPromptSave.setButtonText("Save");
    mCancel.setButtonText("Cancel");
    mExistsLabel.setText(kExistsText, juce::dontSendNotification);
    mYes.setButtonText("Yes");
    mNo.setButtonText("No");
    mDeleteLabel.setText(kDeleteText, juce::dontSendNotification);
    addAndMakeVisible(mMenuButton);
    addAndMakeVisible(mNameLabel);
    // All of these start hidden, Save included: it appears once a tutorial is loaded by name or
    // SetMode(0) runs.
    for (juce::Component* hidden : std::initializer_list<juce::Component*>{
             &mSaveButton, &mPromptLabel, &mNameField, &mPromptSave, &mCancel, &mExistsLabel, &mYes, &mNo,
             &mDeleteLabel})
        addChildComponent(hidden);
    for (auto* button : {&mSaveButton, &mPromptSave, &mCancel, &mMenuButton, &mYes, &mNo})
        button->addListener(this);
    // The hook captures this, so the destructor has to take it back.
    if (mController)
        mController->mShowError = [this](const std::string& text) { ShowError(text); };
}

TutoEditorToolbar::~TutoEditorToolbar()
{
    // The controller may report errors after the toolbar is gone; an empty hook makes EditorGuard
    // log only.
    if (mController)
        mController->mShowError = nullptr;
    // The dialog was given this toolbar and its Parse callback captures it, so it goes while the
    // toolbar is still whole.
    mParseDialog.reset();
    // Only these two buttons use mLookAndFeel; they must let go of it before it is destroyed.
    mMenuButton.setLookAndFeel(nullptr);
    mSaveButton.setLookAndFeel(nullptr);
}

void TutoEditorToolbar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // Menu and Save take a fifth each, the name the rest, including what the integer division
    // drops.
    const int c = w / 5;
    mMenuButton.setBounds(0, 0, c, h);
    mNameLabel.setBounds(c, 0, w - 2 * c, h);
    mSaveButton.setBounds(w - c, 0, c, h);
    // A strip too narrow for the forms' fixed places shares its width out
    // instead, so that no button lies outside it.
    if (400 + 2 * c <= w)
    {
        // A width of 700 has room (400 + 2 * 140 = 680).
        mPromptLabel.setBounds(10, 0, 200, h);
        mNameField.setBounds(200, 0, 200, h);
        mPromptSave.setBounds(400, 0, c, h);
        mCancel.setBounds(400 + c, 0, c, h);
        mExistsLabel.setBounds(10, 0, 200, h);
    }
    else
    {
        // A width of 600 does not (400 + 2 * 120 = 640), so the label, field and two buttons get
        // 150 each, the label less its margin of 10.
        const int q = w / 4;
        mPromptLabel.setBounds(10, 0, q - 10, h);
        mNameField.setBounds(q, 0, q, h);
        mPromptSave.setBounds(2 * q, 0, q, h);
        mCancel.setBounds(3 * q, 0, q, h);
        mExistsLabel.setBounds(10, 0, q - 10, h);
    }
    if (200 + 2 * c <= w)
    {
        mDeleteLabel.setBounds(10, 0, 200, h);
        mYes.setBounds(200, 0, c, h);
        mNo.setBounds(200 + c, 0, c, h);
    }
    else
    {
        // The confirmation needs less room, so it switches later: a width of 340 still fits (200 +
        // 2 * 68 = 336), 300 does not (320).
        mDeleteLabel.setBounds(10, 0, w / 2 - 10, h);
        mYes.setBounds(w / 2, 0, w / 4, h);
        mNo.setBounds((3 * w) / 4, 0, w / 4, h);
    }
}

void TutoEditorToolbar::paint(juce::Graphics& g)
{
    g.fillAll(mBackground);
    g.setColour(juce::Colours::white);
}

void TutoEditorToolbar::ShowError(const std::string& text)
{
    // In the label the current form shows: the name label is hidden in the prompt and the confirmation.
    juce::Label& label = mMode == 1 ? mExistsLabel : mMode == 2 ? mDeleteLabel : mNameLabel;
    // The colour stays until someone removes it, which is why LoadByName(), for one, calls
    // removeColour() before it sets a name.
    label.setColour(juce::Label::textColourId, juce::Colour(0xFFFF8A80));
    label.setText(juce::String::fromUTF8(text.c_str()), juce::dontSendNotification);
    // Matters for mExistsLabel, which is hidden until there is something to report.
    label.setVisible(true);
}

// mExistsLabel belongs to none of the three groups, so whoever leaves the prompt hides it. The
// mode must be stored here, as ShowError() picks its label by it.
void TutoEditorToolbar::SetMode(int mode)
{
    mMode = mode;
    for (juce::Component* normal : std::initializer_list<juce::Component*>{&mMenuButton, &mNameLabel, &mSaveButton})
        normal->setVisible(mode == 0);
    for (juce::Component* prompt : std::initializer_list<juce::Component*>{&mPromptLabel, &mNameField, &mPromptSave,
                                                                           &mCancel})
        prompt->setVisible(mode == 1);
    for (juce::Component* confirm : std::initializer_list<juce::Component*>{&mYes, &mNo, &mDeleteLabel})
        confirm->setVisible(mode == 2);
    if (mWindow)
    {
        for (juce::Component* part :
             std::initializer_list<juce::Component*>{&mWindow->GetStepList(), &mWindow->GetStepViewport()})
            part->setVisible(mode == 0);
        // Without a tutorial there is no step to edit.
        mWindow->GetStepEditor().setVisible(mode == 0 && mController && mController->mTutoLoaded);
    }
}

void TutoEditorToolbar::buttonClicked(juce::Button* button)
{
    EditorGuard(mController, "Toolbar", [&] {
        if (button == &mSaveButton)
            mController->SaveTutoFile();
        else if (button == &mMenuButton)
        {
            // The menu answers after this function has returned, possibly after the toolbar is
            // destroyed. The callback holds only a weak reference, so it can test for that without
            // keeping anything alive.
            std::weak_ptr<bool> alive = mAlive;
            BuildMenu().showMenuAsync(juce::PopupMenu::Options()
                                          .withTargetComponent(&mMenuButton)
                                          .withMinimumWidth(mMenuButton.getWidth()),
                                      [this, alive](int id) {
                                          if (!alive.expired())
                                              OnMenuChosen(id);
                                      });
        }
        else if (button == &mPromptSave)
            PromptSave();
        else if (button == &mCancel)
        {
            // Drops the pending duplicate and any message about a refused name, so that neither
            // carries over into the next prompt.
            mDuplicate = false;
            SetMode(0);
            mExistsLabel.setVisible(false);
        }
        else if (button == &mYes)
            DeleteCurrent();
        else if (button == &mNo)
            SetMode(0);
    });
}

// Rebuilds the menu on each opening, so the Load list shows the tutorials known at that moment.
juce::PopupMenu TutoEditorToolbar::BuildMenu()
{
    // The load entries are chosen by their place in the names the menu showed.
    mMenuNames = mController && mController->mTutoAction ? mController->mTutoAction->GetTutoNames()
                                                         : std::vector<std::string>();
    const auto& names = mMenuNames;
    juce::PopupMenu menu;
    menu.addItem(kNew, "New");
    menu.addItem(kDuplicate, "Duplicate");
    juce::PopupMenu load;
    // RunMenuChoice() subtracts kFirstLoad again to get the position: the third name has id
    // kFirstLoad + 2. The fixed ids must stay below kFirstLoad, or a load entry would be taken for
    // a command.
    for (std::size_t i = 0; i < names.size(); ++i)
        load.addItem(kFirstLoad + static_cast<int>(i), juce::String::fromUTF8(names[i].c_str()));
    menu.addSubMenu("Load", load);
    menu.addSeparator();
    menu.addItem(kParse, "Parse Google Docs");
    menu.addSeparator();
    menu.addItem(kDelete, "Delete");
    menu.addItem(kExport, "Export");
    menu.addItem(kExportAll, "Export All");
    menu.addSeparator();
    menu.addItem(kRun, "Run Tuto");
    return menu;
}

void TutoEditorToolbar::OnMenuChosen(int id)
{
    // The menu callback runs after buttonClicked() and its guard have ended, so it needs a guard
    // of its own.
    EditorGuard(mController, "Menu", [&] { RunMenuChoice(id); });
}

void TutoEditorToolbar::RunMenuChoice(int id)
{
    switch (id)
    {
    case kNew:
    case kDuplicate:
        SetMode(1);
        // New and Duplicate share the prompt; this flag tells PromptSave() whether to copy the
        // loaded tutorial.
        mDuplicate = id == kDuplicate;
        return;
    case kDelete:
        // ShowError() may have left an earlier failure in this label, so the question and its
        // colour are put back first.
        mDeleteLabel.removeColour(juce::Label::textColourId);
        mDeleteLabel.setText(kDeleteText, juce::dontSendNotification);
        SetMode(2);
        return;
    case kExport:
    case kExportAll:
        ChooseExportFolder(id);
        return;
    case kRun:
        // A failed save would run the file as it was: its error stays shown instead.
        if (mController->mTutoLoaded && mController->mTutoAction && mController->GetShared() &&
            mController->SaveTutoFile())
        {
            // In this order: the action rereads the tutorials after the save, the running one is
            // closed, then the edited one is started by its index.
            mController->mTutoAction->ReloadTutos(*mController->GetShared());
            mController->mTutoAction->CloseTuto();
            mController->mTutoAction->LoadTuto(mController->mTutoIndex);
        }
        return;
    case kParse:
        OpenParseDialog();
        return;
    default:
        break;
    }
    if (id >= kFirstLoad)
        LoadByName(id - kFirstLoad);
    else
        CLog::Log("TutoEditor", CLog::kError, "[ButtonClicked] id ", id, " not found");
}

void TutoEditorToolbar::LoadByName(int index)
{
    // The index is a place in the names BuildMenu() stored, not in the action's present list.
    if (index < 0 || static_cast<std::size_t>(index) >= mMenuNames.size())
        return;
    const std::string name = mMenuNames[static_cast<std::size_t>(index)];
    if (TutorialAction* action = mController->mTutoAction)
    {
        // Looked up again by name, because the action's list may have changed while the menu was
        // open.
        mController->mTutoIndex = static_cast<uint8_t>(action->GetTutoIndex(name));
        const auto& tutorials = action->GetTutorials();
        // An index outside the list falls back to the first entry: index 7 with 3 tutorials opens
        // tutorial 0. An empty list loads nothing.
        if (!tutorials.empty())
            mController->LoadTutoFile(
                tutorials[mController->mTutoIndex < tutorials.size() ? mController->mTutoIndex : 0].mPath);
    }
    else
        CLog::Log("gui", CLog::kError, "[LoadTutoFromName] mTutoAction is null");
    // Removes the colour a former error left, so the name does not look like one.
    mNameLabel.removeColour(juce::Label::textColourId);
    mNameLabel.setText(juce::String::fromUTF8(name.c_str()), juce::dontSendNotification);
    mSaveButton.setVisible(true);
}

// Creates the file first and acts on the outcome. A name that exists or is refused leaves the
// prompt open with mDuplicate unchanged, so a second attempt still makes a copy; the other
// outcomes close the prompt unless the save fails.
void TutoEditorToolbar::PromptSave()
{
    const std::string name = mNameField.getText().toStdString();
    TutorialAction* action = mController->mTutoAction;
    const std::string folder = action ? action->GetTutorialsFolder() : std::string();
    std::string path;
    std::string error;
    std::string copyFrom;
    if (mDuplicate && mController->mTutoLoaded)
    {
        // The copy is made from the file on disk, so the edits have to be written first. copyFrom
        // stays empty for New, and for Duplicate with nothing loaded.
        if (!mController->SaveTutoFile())
            return;
        copyFrom = mController->mFilePath;
    }
    switch (CreateTutorialFile(folder, name, copyFrom, path, error))
    {
    case CreateResult::kExists:
        mExistsLabel.removeColour(juce::Label::textColourId);
        mExistsLabel.setText(kExistsText, juce::dontSendNotification);
        mExistsLabel.setVisible(true);
        return;
    case CreateResult::kRefused:
        ShowError(error);
        return;
    case CreateResult::kNoFolder:
        mNameLabel.setText(juce::String::fromUTF8(name.c_str()), juce::dontSendNotification);
        break;
    case CreateResult::kCreated:
        // The edits of the tutorial left would be lost: it stays loaded.
        if (!mController->SaveTutoFile())
            return;
        // Reloaded before the new file is opened, so the action's list can take it in.
        if (mController->GetShared())
            action->ReloadTutos(*mController->GetShared());
        mController->LoadTutoFile(path);
        mNameLabel.removeColour(juce::Label::textColourId);
        mNameLabel.setText(juce::String::fromUTF8(name.c_str()), juce::dontSendNotification);
        break;
    }
    // Reached only when the prompt is done with.
    mDuplicate = false;
    SetMode(0);
    mExistsLabel.setVisible(false);
}

void TutoEditorToolbar::DeleteCurrent()
{
    std::error_code ec;
    // The path is empty when there is no file to remove. With an error code, fs::remove reports a
    // failure there instead of throwing, and the tutorial is closed in either case.
    if (!mController->mFilePath.empty())
        fs::remove(mController->mFilePath, ec);
    mController->CloseTutoFile();
    mNameLabel.setText({}, juce::dontSendNotification);
    SetMode(0);
}

std::string TutoEditorToolbar::Date() const
{
    // mDate, when set, replaces the controller's date, which lets a caller fix the date used for
    // exports and imports.
    return mDate ? mDate() : TutoEditorController::GetDateString();
}

void TutoEditorToolbar::ChooseExportFolder(int id)
{
    // Kept in a member because the dialog stays open after this function returns. A new choice
    // replaces the previous chooser.
    mChooser = std::make_unique<FileDialog>(
        id == kExport ? "Export current tutorial into: " : "Export all tutorials into: ",
        juce::File::getCurrentWorkingDirectory(), "*");
    std::weak_ptr<bool> alive = mAlive;
    mChooser->LaunchAsync(this, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [this, alive, id](const FileDialog& chooser) {
                              if (alive.expired())
                                  return;
                              // An empty path means that no folder was chosen; nothing is exported
                              // then.
                              const juce::String chosen = chooser.GetResult().getFullPathName();
                              if (chosen.isNotEmpty())
                                  EditorGuard(mController, "Export",
                                              [&] { ExportInto(id, chosen.toStdString()); });
                          });
}

void TutoEditorToolbar::ExportInto(int id, const std::string& dir)
{
    // Both exports read files from disk, hence the save before either. The single export takes its
    // name from the action's list and its contents from the loaded file's path.
    TutorialAction* action = mController->mTutoAction;
    if (!action)
    {
        ShowError("No tutorial to export");
        return;
    }
    // The file as it was is no export of what is shown.
    if (!mController->SaveTutoFile())
        return;
    std::string error;
    if (id == kExport)
    {
        const auto names = action->GetTutoNames();
        // The index can lie outside the list, for example when there are no tutorials; it is
        // checked before it is used on names.
        if (mController->mTutoIndex >= names.size())
        {
            ShowError("Load a tutorial before exporting it");
            return;
        }
        if (!ExportTutorial(mController->mFilePath, dir, names[mController->mTutoIndex], error))
            ShowError(error);
        return;
    }
    std::string zip;
    if (!ExportAllTutorials(action->GetTutorialPathsAndNames(), mController->mTutoPresetFolder, dir, Date(), zip,
                            error))
        ShowError(error);
}

void TutoEditorToolbar::OpenParseDialog()
{
    // Assigning destroys the dialog of an earlier opening.
    mParseDialog = std::make_unique<QuarvinDialog>("TEST", 500, 150, this, true);
    mParseDialog->SetWindowTitle("Parse Tutorials from Google Docs");
    mParseDialog->SetDescription(
        "WARNING ! Parsing tutorials from Google Docs will erase the current ones, hence deleting zones and linked "
        "presets. A backup will be created in the tutorial root folder.");
    // This is the dialog's first text editor; the code below and OnParseClicked() both fetch it as
    // number 0, so another field must not be added before it.
    mParseDialog->AddTextEditor("tuto_id", "Tuto ID", "", 75, 150, [](QuarvinDialog&) { return true; });
    if (auto* field = mParseDialog->GetTextEditor(0))
        field->setTextToShowWhenEmpty("Tuto ID", juce::Colours::grey);
    mParseDialog->AddButton("Parse", [this](QuarvinDialog& dialog) { return OnParseClicked(&dialog); });
    mParseDialog->OpenComponent({});
}

// Declared outside the guard, the result survives an exception: one thrown before the import
// finishes gives false, one thrown afterwards, say while the tutorials are reloaded, still gives
// true.
bool TutoEditorToolbar::OnParseClicked(QuarvinDialog* dialog)
{
    bool parsed = false;
    EditorGuard(mController, "Parse", [&] {
        juce::TextEditor* field = dialog ? dialog->GetTextEditor(0) : nullptr;
        const std::string id = field ? field->getText().toStdString() : std::string();
        TutorialAction* action = mController->mTutoAction;
        std::string message;
        if (!action)
            message = "Error parsing the tutorial (internal).";
        else
        {
            auto* resources = Resources::GetInstance();
            // mParserProgramData takes the place of the program data path when it is not empty.
            const ImportPaths paths = DefaultImportPaths(
                mParserProgramData.empty() ? resources->GetProgramDataPath() : mParserProgramData,
                resources->GetResourcesFolder(), action->GetTutorialsFolder());
            parsed = ImportTutorials(paths, id, Date(), mRunParser, message);
        }
        // Shown for success and failure alike, in place of the warning the dialog opened with.
        if (dialog)
            dialog->SetDescription(message);
        if (parsed)
        {
            // The loaded file went into the backup: saving it now would write
            // the old text over an imported tutorial of the same name.
            mController->CloseTutoFile();
            mNameLabel.setText({}, juce::dontSendNotification);
            // Comes after the old tutorial is closed, so the list is read again with nothing
            // loaded in the editor.
            if (mController->GetShared())
                action->ReloadTutos(*mController->GetShared());
        }
    });
    return parsed;
}

}  // namespace Quarvin::JuceQuarvinLib::TutoEditor
