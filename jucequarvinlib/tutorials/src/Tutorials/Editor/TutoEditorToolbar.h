#pragma once
// The strip along the top of the tutorial editor: the menu of whole-file
// commands (new, duplicate, load, import, delete, export, run), Save, and the
// small forms that ask for a name or confirm a deletion. Menus, the folder
// chooser and the import dialog are asynchronous. Message thread only.

#include "Tutorials/Editor/TELookAndFeel.h"
#include "Tutorials/TutoEditorFiles.h"
#include "Widgets/FileDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib
{
class QuarvinDialog;
}

namespace Quarvin::JuceQuarvinLib::TutoEditor
{
class TutoEditorController;
class ContentWindow;

class TutoEditorToolbar : public juce::Component, public juce::Button::Listener
{
public:
    enum MenuId
    {
        kNew = 1,
        kDuplicate = 2,
        kDelete = 3,
        kExport = 4,
        kExportAll = 5,
        kRun = 6,
        kParse = 7,
        kFirstLoad = 8,
    };

    TutoEditorToolbar(TutoEditorController* controller, ContentWindow* window);
    ~TutoEditorToolbar() override;

    void buttonClicked(juce::Button* button) override;
    void SetMode(int mode);
    bool OnParseClicked(QuarvinDialog* dialog);
    void resized() override;
    void paint(juce::Graphics& g) override;

    juce::PopupMenu BuildMenu();
    void OnMenuChosen(int id);
    // The export into a chosen folder (what the chooser hands on).
    void ExportInto(int id, const std::string& dir);
    void ShowError(const std::string& text);

    // Tests and the parse dialog replace these.
    ProcessRunner mRunParser = RunChildProcess;
    std::function<std::string()> mDate;
    std::string mParserProgramData;

    juce::TextButton& GetMenuButton() { return mMenuButton; }
    juce::Label& GetNameLabel() { return mNameLabel; }
    juce::TextButton& GetSaveButton() { return mSaveButton; }
    juce::TextEditor& GetNameField() { return mNameField; }
    juce::TextButton& GetPromptSaveButton() { return mPromptSave; }
    juce::TextButton& GetCancelButton() { return mCancel; }
    juce::Label& GetExistsLabel() { return mExistsLabel; }
    juce::TextButton& GetYesButton() { return mYes; }
    juce::TextButton& GetNoButton() { return mNo; }
    QuarvinDialog* GetParseDialog() const { return mParseDialog.get(); }
    int GetMode() const { return mMode; }

private:
    void RunMenuChoice(int id);
    void LoadByName(int index);
    void PromptSave();
    void DeleteCurrent();
    void ChooseExportFolder(int id);
    void OpenParseDialog();
    std::string Date() const;

    TutoEditorController* mController;
    ContentWindow* mWindow;
    TELookAndFeel mLookAndFeel;
    juce::TextButton mMenuButton;
    juce::Label mNameLabel;
    juce::TextButton mSaveButton;
    juce::Label mPromptLabel;
    juce::TextEditor mNameField;
    juce::TextButton mPromptSave;
    juce::TextButton mCancel;
    juce::Label mExistsLabel;
    juce::TextButton mYes;
    juce::TextButton mNo;
    juce::Label mDeleteLabel;
    std::unique_ptr<QuarvinDialog> mParseDialog;
    std::unique_ptr<FileDialog> mChooser;
    juce::Colour mBackground{0xFF27272D};
    bool mDuplicate = false;
    int mMode = 0;
    std::vector<std::string> mMenuNames;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

}  // namespace Quarvin::JuceQuarvinLib::TutoEditor
