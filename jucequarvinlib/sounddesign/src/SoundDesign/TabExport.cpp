#include "SoundDesign/TabExport.h"

#include "CLog.h"
#include "SoundDesign/HandlerErrors.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

TabExport::TabExport(SoundDesignerModeController& controller) : mController(controller)
{
    mFolderLabel.setText("Export Folder: " + mController.GetExportPath(), juce::dontSendNotification);
    mFolderLabel.setJustificationType(juce::Justification::centred);
    mFolderLabel.setColour(juce::Label::textColourId, juce::Colours::white);
    for (juce::TextButton* button :
         {&mYamlButton, &mInAppButton, &mCsvButton, &mCommentsButton, &mSpellingButton, &mFolderButton})
    {
        button->addListener(this);
        button->setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF47464D));
        button->setColour(juce::TextButton::textColourOffId, juce::Colours::white);
        button->setLookAndFeel(&mLookAndFeel);
    }
    for (juce::Component* child : std::initializer_list<juce::Component*>{
             &mCommentsButton, &mCsvButton, &mYamlButton, &mInAppButton, &mFolderLabel, &mFolderButton, &mSpellingButton})
        addAndMakeVisible(child);
}

TabExport::~TabExport()
{
    for (juce::TextButton* button :
         {&mYamlButton, &mInAppButton, &mCsvButton, &mCommentsButton, &mSpellingButton, &mFolderButton})
        button->setLookAndFeel(nullptr);
}

void TabExport::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    mFolderLabel.setBounds(0, 0, w / 2, h / 32);
    mFolderButton.setBounds(w / 2, 0, w / 2, h / 32);
    int i = 0;
    for (juce::TextButton* button : {&mYamlButton, &mInAppButton, &mCsvButton, &mCommentsButton, &mSpellingButton})
    {
        button->setBounds((i * w) / 5, h / 16, w / 5, h / 16);
        ++i;
    }
}

void TabExport::paint(juce::Graphics& g)
{
    g.fillAll(mBackground);
}

void TabExport::UseExportFolder(const std::string& folder)
{
    if (folder.empty())
        return;
    mFolderLabel.setText("Export path: " + folder, juce::dontSendNotification);
    mController.GetPresetManager().SetPreferenceText(kExportFolderPreference, folder, false);
    const std::string used = mController.GetExportPath();
    mController.SetStatus("New path : " + used, StatusInfo);
    mController.NotifyStateChanged();
}

void TabExport::buttonClicked(juce::Button* button)
{
    using Export = void (SoundDesignerModeController::*)();
    Export task = nullptr;
    if (button == &mYamlButton)
        task = &SoundDesignerModeController::ExportPackInfoToYaml;
    else if (button == &mInAppButton)
        task = &SoundDesignerModeController::ExportPackToInAppFormat;
    else if (button == &mCsvButton)
        task = &SoundDesignerModeController::ExportPresetsToCsv;
    else if (button == &mCommentsButton)
        task = &SoundDesignerModeController::ExportCommentsToText;
    else if (button == &mSpellingButton)
        task = &SoundDesignerModeController::ExportSpellIssuesToText;
    if (task != nullptr)
    {
        SoundDesignerModeController& controller = mController;
        mController.StartTask([&controller, task] { (controller.*task)(); });
        return;
    }
    if (button != &mFolderButton)
        return;
    // Asynchronous: the page may be gone when the answer comes.
    mFolderChooser = std::make_unique<FileDialog>("Choose a directory...", juce::File(), "*");
    juce::Component::SafePointer<TabExport> self(this);
    mFolderChooser->LaunchAsync(this, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                [self](const FileDialog& chooser) {
                                    if (self == nullptr)
                                        return;
                                    try
                                    {
                                        self->UseExportFolder(
                                            chooser.GetResult().getFullPathName().toStdString());
                                    }
                                    catch (const std::exception& e)
                                    {
                                        ShowHandlerError(self->mController, "Export folder: ", e);
                                    }
                                });
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
