// The name popup: what can be typed, confirming once, closing, and its
// mandatory children.

#include "ProjectViewsFixture.h"

namespace Quarvin::JuceQuarvinLib::ProjectViewTesting
{
namespace
{

// Drives the popup through three openings that share one list of names, so each size check counts
// the confirmations made so far.
TEST_F(ProjectViewsTest, TheNamePopupLimitsTypingAndConfirmsOnce)
{
    std::vector<std::string> names;
    mPopup->SetNameAndTitle(std::string(45, 'a'), "");
    EXPECT_EQ(mPopup->GetNameEditor()->GetText(), std::string(45, 'a')) << "a given name is shown whole";
    EXPECT_EQ(mPopup->GetTitleButton()->GetText(), "NAME") << "the interface's title";
    // No callback has been given yet, so a plain open request has to leave the popup hidden.
    mPopup->OpenComponent("");
    EXPECT_FALSE(mPopup->isVisible()) << "it opens only with a callback";

    mPopup->SetNameAndTitle("", "T");
    mPopup->Open([&names](const std::string& name) { names.push_back(name); }, "");
    juce::TextEditor& editor = mPopup->GetNameEditor()->GetEditor();
    // The 39 letters leave room for one more. The slash and colon are dropped without using up
    // that room, c becomes character 40, and d and e no longer fit.
    editor.insertTextAtCaret(juce::String(std::string(39, 'b')) + "/:c" + "de");
    EXPECT_EQ(editor.getText().toStdString(), std::string(39, 'b') + "c") << "40 characters of the allowed set";

    // Closed within the focus delay: the editor never takes the focus.
    mPopup->CloseComponent("");
    // Waits past the delay and then dispatches messages, so a focus request still pending from the
    // first opening would show up here.
    juce::Thread::sleep(ProjectSavePopup::kFocusDelayMs + 100);
    Pump();
    EXPECT_FALSE(mPopup->GetNameEditor()->IsEditing());
    EXPECT_TRUE(names.empty());

    // Return with an empty text confirms it; Escape closes without a call.
    mPopup->SetNameAndTitle("", "T");
    mPopup->Open([&names](const std::string& name) { names.push_back(name); }, "");
    mPopup->EditingFinished(true);
    EXPECT_EQ(names, std::vector<std::string>{""});
    EXPECT_FALSE(mPopup->isVisible());
    mPopup->EditingFinished(true);
    EXPECT_EQ(names.size(), 1u) << "closed: no second confirmation";
    mPopup->Open([&names](const std::string& name) { names.push_back(name); }, "");
    // False stands for Escape: the popup hides and the list keeps its single entry.
    mPopup->EditingFinished(false);
    EXPECT_EQ(names.size(), 1u);
    EXPECT_FALSE(mPopup->isVisible());
}

TEST(ProjectSavePopupBuild, MissingChildrenAreRefused)
{
    SmartComponent root("root");
    auto* popup = Attach(root, new ProjectSavePopup("ProjectSavePopup"), {0, 0, 300, 120}, false);
    EXPECT_EQ(popup->GetScaleMode(), DeclarativeUI::kScaleGlobal);
    // Only the OK button is attached, so the check for mandatory children has something to refuse.
    Attach(*popup, new Button(ProjectSavePopup::kOkButton, true), {0, 0, 80, 24});
    try
    {
        popup->UpdateAfterChildrenLoading();
        // Reached only when nothing was thrown. Without it the test would pass silently in that
        // case.
        ADD_FAILURE() << "no error for the missing children";
    }
    catch (const CException& e)
    {
        // The whole text is compared, including the position at its end, so a change to either
        // must be repeated here.
        EXPECT_STREQ(e.what(),
                     "Missing mandatory button in ProjectSavePopup(jucequarvinlib/src/Project/ProjectSavePopup:44)");
    }
    EXPECT_THROW(popup->InitAfterAllGUILoaded(&root), std::runtime_error);
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib::ProjectViewTesting
