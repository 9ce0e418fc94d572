// The project list: rows, the active mark, opening, the row menu, deleting
// and presets dragged onto projects.

#include "ProjectViewsFixture.h"

#include "TestSupport.h"

#include <fstream>


namespace Quarvin::JuceQuarvinLib::ProjectViewTesting
{
namespace
{

TEST_F(ProjectViewsTest, RowsOpenMarkAndDeleteProjects)
{
    EXPECT_EQ(mList->GetRowCount(), 0);
    EXPECT_EQ(mList->getHeight(), 0) << "no project, no rows";
    ASSERT_TRUE(mProjects->CreateNewProject("Alpha", true, true));
    ASSERT_TRUE(mProjects->CreateNewProject("Beta", true, false));
    ASSERT_EQ(mList->GetRowCount(), 2);
    EXPECT_TRUE(mList->isVisible());
    EXPECT_EQ(mList->getHeight(), 2 * ProjectList::kRowHeight);
    EXPECT_EQ(mList->GetRow(0)->getName(), "Project_Alpha");

    // No row is active until the list is asked to show it.
    EXPECT_FALSE(mList->GetRow(1)->IsActive());
    DeclarativeUI::SSignalSlotEntry slot;
    ASSERT_TRUE(mList->GetSlot("display-activeness", slot));
    boost::any_cast<std::function<void(int)>>(slot.value)(1);
    EXPECT_TRUE(mList->GetRow(1)->IsActive());
    EXPECT_EQ(mList->GetRow(1)->GetShownBackground(), juce::Colour(0xFF1E63B5));
    EXPECT_EQ(mList->GetRow(1)->GetShownTextColour(), juce::Colour(0xFFFFFFFF));
    EXPECT_FALSE(mList->GetRow(0)->IsActive());

    // The active row carries its dot.
    juce::Image image(juce::Image::ARGB, 200, 80, true);
    {
        juce::Graphics g(image);
        mList->GetRow(1)->paintEntireComponent(g, false);
    }
    EXPECT_EQ(image.getPixelAt(40, 40), mList->GetRow(1)->GetColours().marker);

    // The current row opens the playlist view; another one loads after the click.
    int opened = 0;
    DeclarativeUI::SSignalSlotEntry signal;
    ASSERT_TRUE(mList->GetSignal("ShouldOpenPlaylistView", signal));
    boost::any_cast<boost::signals2::signal<void()>*>(signal.value)->connect([&opened] { ++opened; });
    Click(*mList->GetRow(1));
    EXPECT_EQ(opened, 1);
    Click(*mList->GetRow(0));
    EXPECT_EQ(mProjects->GetCurrentProjectName(), "Beta") << "not during the click";
    Pump();
    EXPECT_EQ(mProjects->GetCurrentProjectName(), "Alpha");
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(mPlaylists->GetPlaylists().size(), 1u);
    ASSERT_TRUE(mList->SelectProjectRow("Beta"));
    EXPECT_FALSE(mList->SelectProjectRow("Gamma"));
    EXPECT_EQ(mList->GetSelectedIndex(), 1) << "the selection stays";

    // A right or control click offers the row menu and opens nothing.
    for (const auto mods : {juce::ModifierKeys::rightButtonModifier, juce::ModifierKeys::ctrlModifier})
    {
        Click(*mList->GetRow(1), juce::ModifierKeys(mods));
        Pump();
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_EQ(mProjects->GetCurrentProjectName(), "Alpha");
    }

    // The keyboard highlight moves the hover colour from row to row; the
    // active row keeps its own.
    mList->HighlightItem(1);
    EXPECT_EQ(mList->GetRow(1)->GetShownTextColour(), juce::Colour(0xFF6FC3FF));
    mList->HighlightItem(0);
    EXPECT_EQ(mList->GetRow(1)->GetShownTextColour(), juce::Colour(0xFFE8ECF4));
    EXPECT_EQ(mList->GetRow(0)->GetShownTextColour(), juce::Colour(0xFFFFFFFF));

    // A project file that cannot load says so; the current project stays.
    std::ofstream(mProjects->GetProjectFilePath("Beta"), std::ios::trunc) << "not a zip";
    Click(*mList->GetRow(1));
    Pump();
    EXPECT_EQ(mProjects->GetCurrentProjectName(), "Alpha");
    EXPECT_TRUE(mMessage->isVisible());
    EXPECT_EQ(MessageTitle(), "Error");
    Answer(1);
    EXPECT_FALSE(fs::exists(mFolder.Path() / "projects" / "tmp_loadproject"));
    // Also when the load runs after the save question.
    mProjects->SetProjectChanged(true);
    Click(*mList->GetRow(1));
    Pump();
    ASSERT_EQ(MessageTitle(), "Warning");
    Answer(1);  // "No": load without saving
    Pump();
    EXPECT_EQ(mProjects->GetCurrentProjectName(), "Alpha");
    EXPECT_TRUE(mMessage->isVisible());
    EXPECT_EQ(MessageTitle(), "Error");
    Answer(1);
    mProjects->SetProjectChanged(false);

    mList->DeleteProject("Beta", false);
    EXPECT_EQ(MessageTitle(), "Warning");
    Answer(1);
    EXPECT_TRUE(Exists("Beta")) << "Cancel";
    mList->DeleteProject("Beta", false);
    Answer(0);
    EXPECT_FALSE(Exists("Beta"));
    EXPECT_EQ(mList->GetRowCount(), 1);
}

// The list keeps the height its interface gives it (400: five rows); the
// rows past it scroll in with the wheel (also over a row), the scroll bar,
// a selection, the keyboard highlight and a drag held at the bottom edge.
TEST_F(ProjectViewsTest, RowsBeyondTheListsHeightScrollIntoReach)
{
    for (const char* name : {"P1", "P2", "P3", "P4", "P5", "P6", "P7"})
        ASSERT_TRUE(mProjects->CreateNewProject(name, true, false));
    ASSERT_EQ(mList->GetRowCount(), 7);
    EXPECT_EQ(mList->getHeight(), 400);
    EXPECT_TRUE(mList->GetScrollBar().isVisible());
    EXPECT_EQ(mList->GetMaxScrollOffset(), 2 * ProjectList::kRowHeight);
    EXPECT_EQ(mList->RowAt({20, 390}), 4);

    const auto wheel = [this](SmartComponent& over, float deltaY) {
        juce::MouseWheelDetails details{0.0f, deltaY, false, false, false};
        over.mouseWheelMove(WidgetTests::MouseAt(over, {5.f, 5.f}, juce::ModifierKeys()), details);
    };
    wheel(*mList->GetRow(1), -0.2f);
    EXPECT_GT(mList->GetScrollOffset(), 0) << "a notch over a row scrolls the list";
    for (int notch = 0; notch < 20; ++notch)
        wheel(*mList, -0.2f);
    EXPECT_EQ(mList->GetScrollOffset(), mList->GetMaxScrollOffset()) << "no further than the last row";
    EXPECT_EQ(mList->RowAt({20, 390}), 6);
    EXPECT_EQ(mList->GetRow(6)->getBottom(), 400);

    // The last row opens as any other.
    Click(*mList->GetRow(6));
    Pump();
    EXPECT_EQ(mProjects->GetCurrentProjectName(), "P7");

    ASSERT_TRUE(mList->SelectProjectRow("P1"));
    EXPECT_EQ(mList->GetScrollOffset(), 0);
    mList->HighlightItem(5);
    EXPECT_EQ(mList->GetRow(5)->getBottom(), 400);
    wheel(*mList, 0.2f);
    EXPECT_LT(mList->GetScrollOffset(), ProjectList::kRowHeight + 1);

    mList->SetScrollOffset(0);
    mList->itemDragEnter(Over(0));
    for (int move = 0; move < 20; ++move)
        mList->itemDragMove({"ROW_PRESET_DRAG", &mSource, {20, 395}});
    EXPECT_EQ(mList->GetScrollOffset(), mList->GetMaxScrollOffset());
    EXPECT_EQ(mList->RowAt({20, 395}), 6);
    mList->itemDragExit(Over(0));

    // Fewer rows again: the list shrinks back and shows them from the top.
    for (const char* name : {"P3", "P4", "P5", "P6", "P7"})
        ASSERT_TRUE(mProjects->DeleteProject(name));
    EXPECT_EQ(mList->getHeight(), 2 * ProjectList::kRowHeight);
    EXPECT_EQ(mList->GetScrollOffset(), 0);
    EXPECT_FALSE(mList->GetScrollBar().isVisible());
    EXPECT_EQ(mList->GetRow(0)->getY(), 0);
}

// Counts the notices the preset manager sends its listeners.
struct PresetNotices : IPresetManager::IListener
{
    void OnPresetManagerChanged() override {}
    void OnCurrentPresetChanged() override { ++current; }
    int current = 0;
};

TEST_F(ProjectViewsTest, SelectionAndKeyboardOpeningGoThroughTheListBase)
{
    for (const char* name : {"A", "B", "C"})
        ASSERT_TRUE(mProjects->CreateNewProject(name, true, false));
    std::vector<int> noticed;
    DeclarativeUI::SSignalSlotEntry signal;
    ASSERT_TRUE(mList->GetSignal("SCList_LastActive", signal));
    boost::any_cast<boost::signals2::signal<void(const std::string&, int)>*>(signal.value)
        ->connect([&noticed](const std::string&, int index) { noticed.push_back(index); });
    ASSERT_EQ(mList->GetItemCount(), 3u);
    EXPECT_EQ(mList->GetItem(2), mList->GetRow(2)) << "the rows are the base's items";

    ASSERT_TRUE(mList->SelectProjectRow("B"));
    EXPECT_EQ(mList->GetCurrentIndex(), 1);
    EXPECT_EQ(mList->GetSelection(), std::vector<int>{1}) << "one row selected at a time";
    EXPECT_EQ(noticed, std::vector<int>{1});
    EXPECT_FALSE(mList->SelectProjectRow("Missing"));
    EXPECT_EQ(mList->GetCurrentIndex(), 1);
    EXPECT_EQ(noticed.size(), 1u);

    // The browser's keys: a highlight, then the opening of the highlighted row.
    IProjectListView& view = *mList;
    view.HighlightItem(0);
    EXPECT_EQ(mList->GetHighlightedIndex(), 0);
    EXPECT_EQ(mList->GetRow(0)->GetShownTextColour(), mList->mColours.hoverText);
    view.HighlightItem(7);
    EXPECT_EQ(mList->GetHighlightedIndex(), 0) << "an index past the rows keeps the highlight";
    PresetNotices notices;
    mManager.AddListener(&notices);
    const int refreshes = mBrowser.refreshes;
    view.OpenProject(0, "A");
    mManager.RemoveListener(&notices);
    EXPECT_EQ(mList->GetCurrentIndex(), 0);
    EXPECT_EQ(noticed, (std::vector<int>{1, 0}));
    EXPECT_EQ(notices.current, 1) << "the current-preset display is brought up to date";
    EXPECT_EQ(mBrowser.refreshes, refreshes + 1);
    Pump();
    EXPECT_EQ(mProjects->GetCurrentProjectName(), "A");

    // The current project's row keeps its look through selections.
    DeclarativeUI::SSignalSlotEntry slot;
    ASSERT_TRUE(mList->GetSlot("display-activeness", slot));
    boost::any_cast<std::function<void(int)>>(slot.value)(1);
    ASSERT_TRUE(mList->GetRow(0)->IsActive());
    ASSERT_TRUE(mList->SelectProjectRow("C"));
    mList->ClearSelection();
    EXPECT_EQ(mList->GetRow(0)->GetShownBackground(), mList->mColours.activeBackground);
    EXPECT_EQ(mList->GetRow(2)->GetShownBackground(), mList->mColours.normalBackground);
}

TEST_F(ProjectViewsTest, PresetsDroppedOnProjectsGoToTheirLastPlaylist)
{
    ASSERT_TRUE(mProjects->CreateNewProject("Other", true, true));
    ASSERT_TRUE(mProjects->CreateNewProject("Here", true, false));
    ASSERT_TRUE(mPlaylists->GetPlaylists().empty());
    ASSERT_EQ(mList->GetRowCount(), 2);
    mSource.presets = {Preset("Piano")};

    EXPECT_TRUE(mList->isInterestedInDragSource(Over(0)));
    // Outside the rows nothing happens.
    mList->itemDragEnter(Over(5));
    mList->itemDragMove(Over(5));
    EXPECT_FALSE(mList->IsHoverTimerRunning());
    mList->itemDropped(Over(5));
    EXPECT_TRUE(mPlaylists->GetPlaylists().empty());

    // On the current project without playlists: an untitled one takes them.
    mList->itemDragMove(Over(1));
    EXPECT_TRUE(mList->IsHoverTimerRunning());
    mList->itemDropped(Over(1));
    ASSERT_EQ(mPlaylists->GetPlaylists().size(), 1u);
    EXPECT_EQ(mPlaylists->GetRows().size(), 2u);
    mProjects->SaveProject();

    // Held over another project: it opens once with its playlist panel, and
    // the drop adds to its last playlist after the load.
    mSource.presets = {Preset("Strings"), Preset("Brass")};
    mSource.asked = 0;
    mList->itemDragMove(Over(0));
    Pump();
    EXPECT_EQ(mProjects->GetCurrentProjectName(), "Here") << "not before the pointer rested";
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil(
        [this] { return mProjects->GetCurrentProjectName() == "Other"; }, 3000));
    EXPECT_TRUE(mBrowsePanel->isVisible());
    mList->itemDragMove(Over(0));
    EXPECT_FALSE(mList->IsHoverTimerRunning()) << "the opened row does not open again";
    mList->itemDragMove(Over(1));
    mList->itemDropped(Over(1));
    // The drag ends before the dropped-on project has loaded: the panel the
    // hover opened closes and stays closed.
    ASSERT_TRUE(mSource.dragEnded);
    std::exchange(mSource.dragEnded, {})();
    EXPECT_FALSE(mBrowsePanel->isVisible());
    Pump();
    EXPECT_FALSE(mBrowsePanel->isVisible());
    EXPECT_EQ(mProjects->GetCurrentProjectName(), "Here");
    const auto& rows = mPlaylists->GetRows();
    ASSERT_EQ(rows.size(), 4u) << "Piano, then the cached Strings and Brass";
    EXPECT_EQ(rows[3].preset.name, "Brass");
    EXPECT_EQ(mSource.asked, 1) << "the presets were taken once, when the hover opened a project";
    EXPECT_TRUE(mList->GetPendingPresets().empty());
    EXPECT_TRUE(mProjects->IsProjectChanged()) << "the dropped presets would be lost by the next load";

    // A panel already showing before the hover stays when the drag ends.
    mProjects->SaveProject();
    mBrowsePanel->setVisible(true);
    mList->itemDragEnter(Over(0));
    mList->itemDragMove(Over(0));
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil(
        [this] { return mProjects->GetCurrentProjectName() == "Other"; }, 3000));
    mList->itemDragExit(Over(0));
    ASSERT_TRUE(mSource.dragEnded);
    mSource.dragEnded();
    EXPECT_TRUE(mBrowsePanel->isVisible());

    // That drag ended elsewhere; the next one carries its own presets, not
    // those kept for the last.
    mSource.ClearDraggedPresets();
    mSource.presets = {Preset("Organ")};
    const size_t before = mPlaylists->GetRows().size();
    mList->itemDragEnter(Over(0));
    mList->itemDragMove(Over(0));
    mList->itemDropped(Over(0));
    const auto& after = mPlaylists->GetRows();
    ASSERT_GT(after.size(), before);
    std::vector<std::string> added;
    for (size_t i = before; i < after.size(); ++i)
        if (!after[i].isPlaylist)
            added.push_back(after[i].preset.name);
    EXPECT_EQ(added, std::vector<std::string>{"Organ"});
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib::ProjectViewTesting
