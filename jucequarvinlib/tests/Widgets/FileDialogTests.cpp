// The interface's file window: it opens over the whole tree of the component
// that asked, in the folder and with the patterns it was given; a typed path
// is taken at once, a file is replaced only once confirmed, and the answer
// comes once, after the window has closed (none when it is cancelled, and no
// answer at all from a window replaced or destroyed).
#include "Widgets/FileDialog.h"

#include "../TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace Quarvin::JuceQuarvinLib;

namespace
{

constexpr int kOpenFiles = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
constexpr int kSaveFile = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                          juce::FileBrowserComponent::warnAboutOverwriting;

template <typename Type>
Type* FindChild(juce::Component& parent, const std::function<bool(Type&)>& matches)
{
    for (juce::Component* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*>(child); typed != nullptr && matches(*typed))
            return typed;
        if (Type* found = FindChild<Type>(*child, matches))
            return found;
    }
    return nullptr;
}

class FileWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page.setBounds(0, 0, 760, 792);
        page.addAndMakeVisible(panel);
        panel.setBounds(10, 10, 200, 100);
        panel.addAndMakeVisible(button);
        button.setBounds(0, 0, 50, 20);
    }
    void Launch(int flags, const juce::File& initial)
    {
        dialog = std::make_unique<FileDialog>("Pick a take", initial, "*.txt;*.take");
        dialog->LaunchAsync(&button, flags, [this](const FileDialog& answered) {
            ++answers;
            results = answered.GetResults();
        });
    }
    bool Answered() { return JuceTestSupport::PumpMessagesUntil([this] { return answers > 0; }, 3000); }
    void Pump(int ms) { JuceTestSupport::PumpMessagesUntil([] { return false; }, ms); }
    juce::TextEditor& NameBox()
    {
        auto* box = FindChild<juce::TextEditor>(*dialog->GetBrowser(), [](juce::TextEditor&) { return true; });
        EXPECT_NE(box, nullptr);
        return *box;
    }
    juce::Button* ButtonOf(const juce::String& text)
    {
        return FindChild<juce::Button>(*dialog->GetWindow(),
                                       [&](juce::Button& b) { return b.getButtonText() == text; });
    }
    void Press(int keyCode) { dialog->GetWindow()->keyPressed(juce::KeyPress(keyCode)); }
    void Click(const juce::String& text)
    {
        juce::Button* found = ButtonOf(text);
        ASSERT_NE(found, nullptr) << text;
        found->triggerClick();
        Pump(50);
    }
    juce::File Folder() const { return juce::File(folder.Path()); }

    JuceTestSupport::TempFolder folder;
    juce::Component page{"page"};
    juce::Component panel{"panel"};
    juce::TextButton button{"Export"};
    std::unique_ptr<FileDialog> dialog;
    int answers = 0;
    juce::Array<juce::File> results;
};

TEST_F(FileWindow, OpensOverTheWholePageInItsFolderWithItsPatterns)
{
    Launch(kOpenFiles, Folder());
    ASSERT_TRUE(dialog->IsOpen());
    EXPECT_EQ(dialog->GetWindow()->getParentComponent(), &page) << "over the page, not inside the button";
    EXPECT_EQ(dialog->GetWindow()->getBounds(), page.getLocalBounds());
    page.setSize(640, 500);
    EXPECT_EQ(dialog->GetWindow()->getBounds(), page.getLocalBounds()) << "follows the page's size";
    page.setSize(760, 792);
    EXPECT_EQ(dialog->GetWindow()->getName(), "Pick a take");
    EXPECT_EQ(dialog->GetBrowser()->getRoot(), Folder());
    EXPECT_TRUE(dialog->GetBrowser()->isFileSuitable(Folder().getChildFile("a.take")));
    EXPECT_FALSE(dialog->GetBrowser()->isFileSuitable(Folder().getChildFile("a.wav")));
    // A file proposed in save mode: its folder, its name in the box.
    Launch(kSaveFile, Folder().getChildFile("Stage.take"));
    EXPECT_EQ(dialog->GetBrowser()->getRoot(), Folder());
    EXPECT_EQ(NameBox().getText(), "Stage.take");
}

// Escape in the window, the editor's Escape and the close button all cancel:
// one empty answer, after the window has gone.
TEST_F(FileWindow, EachWayOfCancellingAnswersOnceWithNoFile)
{
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Escape", [this] { Press(juce::KeyPress::escapeKey); }},
        {"the editor's Escape", [this] { EXPECT_TRUE(FileDialog::CancelOpenIn(page)); }},
        {"the close button", [this] { Click("Close"); }},
        {"Cancel", [this] { Click("Cancel"); }},
    };
    for (const auto& [how, cancel] : ways)
    {
        SCOPED_TRACE(how);
        answers = 0;
        Launch(kOpenFiles, Folder());
        cancel();
        EXPECT_FALSE(dialog->IsOpen());
        ASSERT_TRUE(Answered());
        EXPECT_TRUE(results.isEmpty());
        EXPECT_FALSE(FileDialog::CancelOpenIn(page)) << "nothing left to cancel";
        Pump(100);
        EXPECT_EQ(answers, 1);
    }
}

TEST_F(FileWindow, ATypedPathIsTakenWithReturn)
{
    const juce::File take(folder.Write("songs/one.take", "x"));
    Launch(kOpenFiles, Folder());
    NameBox().setText(take.getFullPathName());
    NameBox().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(Answered());
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0], take);
    // A bare name is taken in the shown folder; a missing file is not opened.
    answers = 0;
    Launch(kOpenFiles, take.getParentDirectory());
    NameBox().setText("two.take");
    NameBox().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    Pump(100);
    EXPECT_TRUE(dialog->IsOpen()) << "no such file to open";
    NameBox().setText("one.take");
    NameBox().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(Answered());
    EXPECT_EQ(results[0], take);
}

TEST_F(FileWindow, AnExistingFileIsReplacedOnlyOnceConfirmed)
{
    const juce::File take(folder.Write("Stage.take", "x"));
    Launch(kSaveFile, take);
    Click("Save");
    EXPECT_TRUE(dialog->IsOpen()) << "asked first";
    ASSERT_NE(ButtonOf("Replace"), nullptr);
    // Escape leaves the question only; Back too.
    Press(juce::KeyPress::escapeKey);
    EXPECT_TRUE(dialog->IsOpen());
    EXPECT_NE(ButtonOf("Save"), nullptr);
    Click("Save");
    Click("Back");
    EXPECT_TRUE(dialog->IsOpen());
    Pump(100);
    EXPECT_EQ(answers, 0);
    Click("Save");
    Click("Replace");
    ASSERT_TRUE(Answered());
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0], take);
    // A new file needs no question.
    answers = 0;
    Launch(kSaveFile, Folder().getChildFile("New.take"));
    Click("Save");
    ASSERT_TRUE(Answered());
    EXPECT_EQ(results[0], Folder().getChildFile("New.take"));
}

// A name typed without the default extension is saved with it: the window
// asks before replacing the file with the extension, and answers with it.
TEST_F(FileWindow, ANameTypedWithoutTheExtensionIsSavedWithIt)
{
    const juce::File stage(folder.Write("Stage.take", "x"));
    const struct
    {
        const char* typed;
        const char* saved;
        bool asks;
    } cases[] = {
        {"Stage", "Stage.take", true},
        {"Stage.take", "Stage.take", true},
        {"Stage.txt", "Stage.txt", false},
        {"Stage.v2", "Stage.v2.take", false},
        {"Stage.TAKE", "Stage.take", true},
        {"Disk", "Disk", false},
    };
    // A folder of the extended name is not saved over.
    ASSERT_TRUE(Folder().getChildFile("Disk.take").createDirectory());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        answers = 0;
        Launch(kSaveFile, Folder());
        dialog->SetDefaultExtension("take;txt");
        NameBox().setText(c.typed);
        Click("Save");
        if (c.asks)
        {
            EXPECT_TRUE(dialog->IsOpen()) << "asked first";
            Click("Replace");
        }
        ASSERT_TRUE(Answered());
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results[0].getFullPathName(), Folder().getChildFile(c.saved).getFullPathName());
    }
    // Open mode takes the name as it is.
    answers = 0;
    Launch(kOpenFiles, Folder());
    dialog->SetDefaultExtension("txt");
    NameBox().setText(stage.getFileName());
    Click("Open");
    ASSERT_TRUE(Answered());
    EXPECT_EQ(results[0], stage);
}

// A callback that destroys its dialog and then throws is caught and logged;
// nothing of the dialog is read after it.
TEST_F(FileWindow, ACallbackThatDestroysItsDialogAndThrowsIsCaught)
{
    for (const bool standard : {true, false})
    {
        SCOPED_TRACE(standard ? "std::exception" : "other");
        bool called = false;
        dialog = std::make_unique<FileDialog>("Pick a take", Folder(), "*.take");
        dialog->LaunchAsync(&button, kOpenFiles, [this, standard, &called](const FileDialog&) {
            called = true;
            dialog.reset();
            if (standard)
                throw std::runtime_error("refused");
            throw 7;
        });
        Press(juce::KeyPress::escapeKey);
        EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return called; }, 3000));
        EXPECT_EQ(dialog, nullptr);
        Pump(50);
    }
}

TEST_F(FileWindow, AWindowReplacedOrDestroyedNeverAnswers)
{
    Launch(kOpenFiles, Folder());
    juce::Component::SafePointer<juce::Component> first(dialog->GetWindow());
    bool secondAnswered = false;
    dialog->LaunchAsync(&button, kOpenFiles, [&](const FileDialog&) { secondAnswered = true; });
    EXPECT_EQ(first, nullptr) << "the first window went";
    EXPECT_EQ(page.getNumChildComponents(), 2);
    Press(juce::KeyPress::escapeKey);
    Pump(100);
    EXPECT_TRUE(secondAnswered);
    EXPECT_EQ(answers, 0) << "the replaced callback is not called";

    Launch(kOpenFiles, Folder());
    Press(juce::KeyPress::escapeKey);
    dialog.reset();
    Pump(100);
    EXPECT_EQ(answers, 0) << "a destroyed dialog does not answer";
    EXPECT_EQ(page.getNumChildComponents(), 1);
}

}  // namespace
