// The Export page: its layout, the chosen folder, and a button that starts
// its export as the controller's task.

#include "SoundDesign/TabExport.h"

#include "SoundDesignFixture.h"

namespace juce
{
// Lays out the Export page, gives it a folder, and follows one export from the button click to the
// bytes of the file it writes. The click travels through the message queue to the controller,
// which runs the export as a task; the test waits for the task and collects it before reading the
// file.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
{
namespace
{

TEST_F(ControllerTest, TheExportPageLaysOutItsButtonsAndStartsTheExports)
{
    ScopedFolder exportFolder("tab-export");
    TabExport page(*mController);
    page.setBounds(0, 0, 800, 640);
    EXPECT_EQ(page.FolderButton().getBounds(), juce::Rectangle<int>(400, 0, 400, 20));
    EXPECT_EQ(page.YamlButton().getBounds(), juce::Rectangle<int>(0, 40, 160, 40));
    EXPECT_EQ(page.SpellingButton().getBounds(), juce::Rectangle<int>(640, 40, 160, 40));

    page.UseExportFolder(exportFolder.Path().string());
    EXPECT_EQ(page.FolderLabel().getText().toStdString(), "Export path: " + exportFolder.Path().string());
    EXPECT_EQ(Status(), std::make_pair("New path : " + exportFolder.Path().string(), int(StatusInfo)));

    mPresets->Add(GoodPreset("Alpha"));
    mController->SelectPack("Night Pads");
    page.CommentsButton().triggerClick();
    // The click is only posted, so waiting for the task straight away could find none. Messages
    // are run until the state leaves idle.
    for (int i = 0; i < 200 && mController->GetTaskState() == TaskIdle; ++i)
        juce::dispatchNextMessageOnSystemQueue(true);
    WaitUntilFinished();
    ASSERT_TRUE(mController->CollectFinishedTask());
    EXPECT_EQ(FileBytes(exportFolder.Path() / "Night Pads_COMMENTS.txt"),
              "[Alpha] A warm choir pad that opens slowly.\n\n");
}

}  // namespace
}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
