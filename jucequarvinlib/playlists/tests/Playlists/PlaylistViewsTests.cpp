// The playlist editor and the live panel under Xvfb, on a real database:
// rows and their labels, clicks, drops, keys, stepping through songs and
// presets, and what the views paint.

#include "Playlists/PlaylistComponent.h"
#include "Playlists/PlaylistLivePanel.h"
#include "Playlists/PlaylistRows.h"
#include "Playlists/PresetDragSource.h"

#include "PresetDB/PlaylistArchiveImport.h"
#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetSchema.h"

#include "Preset/IPresetManager.h"
#include "Preset/PresetArchive.h"
#include "Preset/PresetFiles.h"

#include "Loaders/SavePopupInterface.h"

#include "JuceTestEnvironment.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"
#include "UIControls/Layout/ZoomableComponent.h"
#include "Widgets/WidgetTestSupport.h"
#include "PresetDbFixture.h"
#include "Projects/ProjectFixture.h"
#include "TestSupport.h"

#include "ZipFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

namespace Quarvin::JuceQuarvinLib::Playlists
{
namespace
{

class PlaylistViewsTest : public ::testing::Test
{
protected:
    PlaylistViewsTest() : mFolder("views")
    {
        JuceTestSupport::UseRepoResources();
        {
            Database db(mFolder.DatabasePath());
            PrepareSchema(db);
        }
        PlaylistController::Services services;
        services.mLoadPreset = [this](const std::string& path) {
            mLoaded.push_back(path);
            return true;
        };
        mController = std::make_unique<PlaylistController>(mFolder.DatabasePath(),
                                                           (mFolder.Path() / "Playlist").string(), services);
        for (const char* name : {"Opening", "Ballad"})
            EXPECT_TRUE(mController->CreatePlaylist(name, -1, false));
        Add(0, {"Piano", "Strings", "Brass"});
        Add(1, {"Pad"});
    }
    void Add(int playlist, const std::vector<std::string>& names)
    {
        std::vector<PresetData> presets;
        for (const std::string& name : names)
        {
            PresetData preset;
            preset.mId = TestSupport::MakeId(name, "Bank", false, "Pad", "", "Ada");
            presets.push_back(preset);
        }
        ASSERT_EQ(mController->AddPresetsToPlaylist(presets, playlist, -1), static_cast<int>(names.size()));
    }
    std::string NameOfCurrent() { return mController->GetCurrentPreset().name; }
    static void Pump() { JuceTests::DispatchPendingMessages(); }
    // Runs the messages and the timers until the view's import ended;
    // between two messages while it runs, each is called.
    static void WaitForImport(PlaylistComponent& view, const std::function<void()>& each = {})
    {
        while (view.IsImporting())
        {
            if (!juce::dispatchNextMessageOnSystemQueue(true))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (each && view.IsImporting())
                each();
        }
    }
    // Runs the messages and the timers until done says so.
    static void PumpUntil(const std::function<bool()>& done, const std::function<void()>& each = {})
    {
        while (!done())
        {
            if (!juce::dispatchNextMessageOnSystemQueue(true))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (each)
                each();
        }
    }
    // Playlists "Set 0", "Set 1"... of one preset each; the first one's
    // preset missing when damaged; each preset exported with a (empty)
    // list of samples when withSamples.
    std::string WriteArchive(const std::string& fileName, int playlists, bool damaged, bool withSamples = false)
    {
        PresetData preset;
        preset.mId = TestSupport::MakeId("Warm", "Bank", false, "Pad", "", "Ada");
        const std::string bytes = WritePresetDataToString(preset);
        std::string concert = R"(<?xml version="1.0" encoding="utf-8"?><rootnode>)";
        ZipFile zip;
        for (int i = 0; i < playlists; ++i)
        {
            const std::string name = "Set " + std::to_string(i);
            concert += "<playlist name=\"" + name + "\" notes=\"\"><preset name=\"Warm\" path=\"a/Warm\"" +
                       (withSamples ? " samples=\"1\"" : "") + "/></playlist>";
            std::istringstream in(bytes);
            if (!(damaged && i == 0))
                EXPECT_TRUE(zip.AddFile(fileName + "/" + name + "/a/Warm", in));
            std::istringstream samples(WriteFileListToString({}));
            if (withSamples)
                EXPECT_TRUE(zip.AddFile(fileName + "/" + name + "/a/Warm" + kSampleExportSuffix, samples));
        }
        std::istringstream description(concert + "</rootnode>");
        EXPECT_TRUE(zip.AddFile(fileName + "/plugin.concert.xml", description));
        const std::filesystem::path path = mFolder.Path() / fileName;
        std::ofstream out(path, std::ios::binary);
        zip.Write(out);
        return path.string();
    }

    TestSupport::ScopedFolder mFolder;
    std::unique_ptr<PlaylistController> mController;
    std::vector<std::string> mLoaded;
};

// Rows: 0 Opening, 1 Piano, 2 Strings, 3 Brass, 4 Ballad, 5 Pad.
TEST_F(PlaylistViewsTest, EditorRowsFollowTheController)
{
    PlaylistComponent view("Playlists", nullptr, mController.get());
    view.setBounds(0, 0, 300, 400);
    ASSERT_EQ(view.GetNumberOfRows(), 6);
    EXPECT_EQ(view.GetRowText(0), "Opening");
    EXPECT_EQ(view.GetRowText(1), "1    Piano");
    EXPECT_EQ(view.GetRowText(3), "3    Brass");
    EXPECT_EQ(view.GetRowText(5), "1    Pad");

    // A change made elsewhere rebuilds the rows.
    Add(1, {"Choir"});
    EXPECT_EQ(view.GetNumberOfRows(), 7);
    EXPECT_EQ(view.GetRowText(6), "2    Choir");

    // A click makes the preset current and lights it with its playlist.
    view.ClickRow(2, {}, false);
    EXPECT_EQ(NameOfCurrent(), "Strings");
    ASSERT_EQ(mLoaded.size(), 1u);
    EXPECT_TRUE(view.IsRowActive(2));
    EXPECT_TRUE(view.IsRowActive(0));
    EXPECT_FALSE(view.IsRowActive(4));
    // A click that moved, or a second click on the current row, loads nothing.
    view.ClickRow(3, {}, true);
    view.ClickRow(2, {}, false);
    EXPECT_EQ(mLoaded.size(), 1u);
}

// The question a view without a message popup asks in a window of its own;
// answered with one of its buttons. False when no such window is open.
bool AnswerQuestion(const juce::String& button)
{
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(juce::Desktop::getInstance().getComponent(i)))
        {
            alert->triggerButtonClick(button);
            JuceTests::DispatchPendingMessages();
            return true;
        }
    return false;
}

TEST_F(PlaylistViewsTest, EditorDropsAndKeysReorderAndStep)
{
    juce::Component root;
    root.setBounds(0, 0, 300, 400);
    PlaylistComponent view("Playlists", nullptr, mController.get());
    root.addAndMakeVisible(view);
    view.setBounds(0, 0, 300, 400);
    const auto row = [&](int index) { return view.GetRow(index)->getBounds(); };
    // Over the lower half of a row: after it; over its upper half: after the
    // row before; above the first row's middle: before it; below the last: the end.
    EXPECT_EQ(view.FindRowAt({10, row(3).getBottom() - 2}, true), 3);
    EXPECT_EQ(view.FindRowAt({10, row(3).getY() + 2}, true), 2);
    EXPECT_EQ(view.FindRowAt({10, row(3).getY() + 2}, false), 3);
    EXPECT_EQ(view.FindRowAt({10, row(0).getY() + 1}, true), -1);
    EXPECT_EQ(view.FindRowAt({10, row(5).getBottom() + 40}, true), 5);

    // Brass dragged after Piano.
    view.ClickRow(3, {}, true);
    juce::DragAndDropTarget::SourceDetails drop(kPlaylistPresetDrag, &view, {10, row(1).getBottom() - 2});
    ASSERT_TRUE(view.isInterestedInDragSource(drop));
    view.itemDropped(drop);
    Pump();
    EXPECT_EQ(view.GetRowText(2), "2    Brass");
    EXPECT_EQ(view.GetRowText(3), "3    Strings");

    // The arrows step from preset to preset across songs.
    view.ClickRow(3, {}, false);
    EXPECT_TRUE(view.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(NameOfCurrent(), "Pad");
    EXPECT_TRUE(view.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(NameOfCurrent(), "Strings");

    // Copy and paste after the last row, then delete a whole playlist.
    view.ClickRow(1, {}, false);
    EXPECT_TRUE(view.keyPressed(juce::KeyPress('c', juce::ModifierKeys::commandModifier, 'c')));
    view.ClickRow(5, {}, false);
    EXPECT_TRUE(view.keyPressed(juce::KeyPress('v', juce::ModifierKeys::commandModifier, 'v')));
    Pump();
    EXPECT_EQ(view.GetRowText(6), "2    Piano");
    view.ClickRow(4, {}, false);
    EXPECT_TRUE(view.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    Pump();
    EXPECT_EQ(mController->GetPlaylists().size(), 2u) << "nothing goes before the answer";
    ASSERT_TRUE(AnswerQuestion("Delete"));
    EXPECT_EQ(mController->GetPlaylists().size(), 1u);
}

// A playlist dragged above the first row's middle goes to the top.
TEST_F(PlaylistViewsTest, APlaylistDroppedBeforeTheFirstRowMovesToTheTop)
{
    juce::Component root;
    root.setBounds(0, 0, 300, 400);
    PlaylistComponent view("Playlists", nullptr, mController.get());
    root.addAndMakeVisible(view);
    view.setBounds(0, 0, 300, 400);
    view.ClickRow(4, {}, true);
    juce::DragAndDropTarget::SourceDetails drop(kPlaylistPresetDrag, &view, {10, view.GetRow(0)->getY() + 1});
    ASSERT_TRUE(view.isInterestedInDragSource(drop));
    view.itemDropped(drop);
    Pump();
    EXPECT_EQ(view.GetRowText(0), "Ballad");
    EXPECT_EQ(view.GetRowText(1), "1    Pad");
    EXPECT_EQ(view.GetRowText(2), "Opening");
    EXPECT_EQ(view.GetNumberOfRows(), 6);
}

// Deleting presets goes on past one the database no longer knows: the
// others confirmed still go.
TEST_F(PlaylistViewsTest, DeletingPresetsSkipsOneThatCannotBeFound)
{
    juce::Component root;
    root.setBounds(0, 0, 300, 400);
    PlaylistComponent view("Playlists", nullptr, mController.get());
    root.addAndMakeVisible(view);
    view.setBounds(0, 0, 300, 400);
    const std::string piano = mController->GetPlaylist(0).presets[0].filePath;
    view.ClickRow(1, {}, true);
    ClickModifiers command;
    command.mCommand = true;
    view.ClickRow(3, command, true);
    {
        Database db(mFolder.DatabasePath());
        ASSERT_EQ(db.Execute("DELETE FROM Preset_Id WHERE file_path = ?", {piano}), kSqlOk);
    }
    EXPECT_TRUE(view.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    Pump();
    ASSERT_TRUE(AnswerQuestion("Delete"));
    std::vector<std::string> names;
    for (const PlaylistPresetRow& preset : mController->GetPlaylist(0).presets)
        names.push_back(preset.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Strings"}));
}

// A result list from which n presets are dragged; counts how often they are read.
class PresetSource : public juce::Component, public IPresetDragSource
{
public:
    explicit PresetSource(int count) : mCount(count) {}
    std::vector<PresetData> GetDraggedPresets() override
    {
        ++mReads;
        std::vector<PresetData> presets(static_cast<size_t>(mCount));
        for (int i = 0; i < mCount; ++i)
            presets[static_cast<size_t>(i)].mId = TestSupport::MakeId("Drop " + std::to_string(i), "Bank", false,
                                                                      "Pad", "", "Ada");
        return presets;
    }
    int GetNumberOfDraggedPresets() override { return mCount; }
    int mCount;
    int mReads = 0;
};

TEST_F(PlaylistViewsTest, DraggedPresetsAreReadOncePerDrag)
{
    PresetSource source(2);
    source.CacheDraggedPresets();
    source.CacheDraggedPresets();
    EXPECT_EQ(source.TakeDraggedPresets().size(), 2u);
    EXPECT_EQ(source.CountDraggedPresets(), 2);
    EXPECT_EQ(source.mReads, 1);
    source.ClearDraggedPresets();
    source.mCount = 1;
    EXPECT_EQ(source.CountDraggedPresets(), 1);
    EXPECT_EQ(source.TakeDraggedPresets().size(), 1u);
    EXPECT_EQ(source.mReads, 2);
}

// Without a message popup (a preview) the question is asked all the same;
// only "Delete" deletes.
TEST_F(PlaylistViewsTest, WithoutAMessagePopupTheDeleteAsksFirst)
{
    for (const char* answer : {"Cancel", "Delete"})
    {
        SCOPED_TRACE(answer);
        PlaylistComponent view("Playlists", nullptr, mController.get());
        view.setBounds(0, 0, 300, 400);
        view.ClickRow(1, {}, true);
        view.DeleteCurrentSelection();
        Pump();
        EXPECT_EQ(mController->GetPlaylist(0).presets.size(), 3u);
        EXPECT_EQ(view.GetLastMessage(), "Are you sure you want to delete 1 Preset ?");
        ASSERT_TRUE(AnswerQuestion(answer));
        EXPECT_EQ(mController->GetPlaylist(0).presets.size(), std::string(answer) == "Delete" ? 2u : 3u);
    }
    EXPECT_FALSE(AnswerQuestion("Cancel"));
}

// Which drags the editor takes: its own rows, and presets from any other
// source except rows dragged out of another playlist view.
TEST_F(PlaylistViewsTest, TheEditorTakesPresetsFromEverySourceButAnotherPlaylistView)
{
    PlaylistComponent view("Playlists", nullptr, mController.get());
    PlaylistComponent other("Other", nullptr, mController.get());
    PresetSource presets(1);
    juce::Component plain;
    struct Case
    {
        const char* description;
        juce::Component* source;
        bool interested;
    };
    const Case cases[] = {
        {kPlaylistPresetDrag, &view, true},     {"anything", &view, true},
        {kRowPresetDrag, &presets, true},       {"RESULT_ROWS", &presets, true},
        {kPlaylistPresetDrag, &presets, false}, {kPlaylistPresetDrag, &other, false},
        {kRowPresetDrag, &plain, false},        {kRowPresetDrag, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view.isInterestedInDragSource({c.description, c.source, {10, 10}}), c.interested)
            << c.description << " from " << (c.source != nullptr ? c.source->getName() : juce::String("nowhere"));
}

// The help for the playlist rows goes out through "NewTooltipMessage" when
// the interface made that signal; leaving the row takes it away.
TEST_F(PlaylistViewsTest, HoveringAPlaylistRowEmitsItsHelp)
{
    PlaylistComponent view("Playlists", nullptr, mController.get());
    view.setBounds(0, 0, 300, 400);
    auto* playlistRow = view.GetRow(0);
    auto* presetRow = view.GetRow(1);
    ASSERT_NE(playlistRow, nullptr);
    ASSERT_NE(presetRow, nullptr);
    const auto at = [](juce::Component& row) { return WidgetTests::MouseAt(row, {2.f, 2.f}); };
    // Nothing listens yet: nothing breaks.
    view.onSmartComponentMouseEnter(playlistRow, at(*playlistRow));

    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(view.GetSignal("NewTooltipMessage", entry));
    std::vector<std::string> emitted;
    boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value)->connect(
        [&](const std::string& text) { emitted.push_back(text); });
    view.onSmartComponentMouseEnter(presetRow, at(*presetRow));
    view.onSmartComponentMouseEnter(playlistRow, at(*playlistRow));
    view.onSmartComponentMouseExit(playlistRow, at(*playlistRow));
    view.onSmartComponentMouseExit(presetRow, at(*presetRow));
    EXPECT_EQ(emitted, (std::vector<std::string>{"Drag & Drop presets from the presets list", ""}));
}

// COPY and DELETE with no row selected say why on the window's line and
// change nothing; each button first empties the line.
TEST_F(PlaylistViewsTest, CopyAndDeleteWithNothingSelectedSayWhy)
{
    PlaylistComponent view("Playlists", nullptr, mController.get());
    view.setBounds(0, 0, 300, 400);
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(view.GetSignal("NewTooltipMessage", entry));
    std::vector<std::string> emitted;
    boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value)->connect(
        [&](const std::string& text) { emitted.push_back(text); });
    const auto rows = mController->GetRows().size();
    for (const char* slot : {"DuplicateCurrent", "DeleteCurrent"})
    {
        DeclarativeUI::SSignalSlotEntry button;
        ASSERT_TRUE(view.GetSlot(slot, button)) << slot;
        boost::any_cast<const std::function<void()>&>(button.value)();
    }
    EXPECT_EQ(emitted, (std::vector<std::string>{"", "Select the playlists or presets to copy", "",
                                                 "Select the playlists or presets to delete"}));
    EXPECT_EQ(mController->GetRows().size(), rows);
}

struct ExternalDropCase
{
    const char* label;
    bool emptyEditor;
    int dragged;
    // Presets of the target playlist afterwards; -1: refused with the warning.
    int heldAfter;
};

class ExternalDropTest : public PlaylistViewsTest, public ::testing::WithParamInterface<ExternalDropCase>
{
};

// Rows: 0 Opening, 1 Piano, 2 Strings, 3 Brass, 4 Ballad, 5 Pad; drops go
// after Pad, in Ballad, or into the playlist an empty editor makes.
TEST_P(ExternalDropTest, FillsThePlaylistUpTo128)
{
    const ExternalDropCase& c = GetParam();
    ProjectTesting::LogCapture log(mFolder.Path());
    if (c.emptyEditor)
        ASSERT_TRUE(mController->DeleteAllPlaylists());
    PlaylistComponent view("Playlists", nullptr, mController.get());
    view.setBounds(0, 0, 300, 400);
    PresetSource source(c.dragged);
    const int y = c.emptyEditor ? 10 : view.GetRow(5)->getBottom() - 2;
    juce::DragAndDropTarget::SourceDetails drop(kRowPresetDrag, &source, {10, y});
    ASSERT_TRUE(view.isInterestedInDragSource(drop));
    view.itemDropped(drop);
    Pump();
    const int target = c.emptyEditor ? 0 : 1;
    ASSERT_LT(target, static_cast<int>(mController->GetPlaylists().size()));
    if (c.emptyEditor)
    {
        EXPECT_EQ(mController->GetPlaylist(0).name, "Untitled Song");
    }
    const auto& presets = mController->GetPlaylist(target).presets;
    if (c.heldAfter < 0)
    {
        EXPECT_EQ(presets.size(), 1u);
        EXPECT_TRUE(log.Logged("Cannot add " + std::to_string(c.dragged) +
                               "preset on playlist 1 because it already has 1 presets."))
            << log.mText;
    }
    else
    {
        ASSERT_EQ(static_cast<int>(presets.size()), c.heldAfter);
        EXPECT_EQ(presets.back().name, "Drop " + std::to_string(c.dragged - 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Drops, ExternalDropTest,
                         ::testing::Values(ExternalDropCase{"OnAnEmptyEditor", true, 2, 2},
                                           ExternalDropCase{"UpTo128", false, 127, 128},
                                           ExternalDropCase{"Beyond128", false, 128, -1}),
                         [](const auto& info) { return std::string(info.param.label); });

// Rows: 0 Opening (3 presets), 4 Ballad (1 preset).
TEST_F(PlaylistViewsTest, ExternalDragsLightThePlaylistThatHasRoomOnly)
{
    PlaylistComponent view("Playlists", nullptr, mController.get());
    view.setBounds(0, 0, 300, 400);
    const auto row = [&](int index) { return view.GetRow(index)->getBounds(); };
    PresetSource two(2);
    view.itemDragMove({kRowPresetDrag, &two, {10, row(1).getBottom() - 2}});
    EXPECT_EQ(view.GetDropTargetRow(), 0) << "the playlist's own row is lit";
    EXPECT_EQ(view.GetDraggingLine().getY(), row(2).getY() - 2);
    view.itemDragMove({kRowPresetDrag, &two, {10, row(5).getBottom() - 2}});
    EXPECT_EQ(view.GetDropTargetRow(), 4);
    EXPECT_TRUE(view.GetDraggingLine().isVisible());

    PresetSource full(128);
    view.itemDragMove({kRowPresetDrag, &full, {10, row(5).getBottom() - 2}});
    EXPECT_EQ(view.GetDropTargetRow(), -1);
    EXPECT_FALSE(view.GetDraggingLine().isVisible());
    view.itemDragExit({kRowPresetDrag, &full, {}});

    // Above the first row's middle there is no playlist to take them.
    view.itemDropped({kRowPresetDrag, &two, {10, row(0).getY() + 1}});
    Pump();
    EXPECT_EQ(mController->GetPlaylist(0).presets.size(), 3u);
    EXPECT_EQ(mController->GetPlaylist(1).presets.size(), 1u);

    // Rows dragged inside: Strings and Brass onto themselves is refused, the line hidden.
    view.ClickRow(2, {}, true);
    view.ClickRow(3, {false, true, false}, true);
    view.itemDragMove({kPlaylistPresetDrag, &view, {10, row(2).getBottom() - 2}});
    EXPECT_FALSE(view.GetDraggingLine().isVisible());
    view.itemDropped({kPlaylistPresetDrag, &view, {10, row(2).getBottom() - 2}});
    Pump();
    EXPECT_EQ(view.GetRowText(2), "2    Strings");
    EXPECT_EQ(view.GetRowText(3), "3    Brass");
}

TEST_F(PlaylistViewsTest, ImportTakesArchivesWhateverTheCaseAndShowsFailures)
{
    PlaylistComponent view("Playlists", nullptr, mController.get());
    view.setBounds(0, 0, 300, 400);
    const std::string archive = (mFolder.Path() / "Gig.TQPLAYLIST").string();
    ASSERT_TRUE(mController->ExportPlaylists({1}, archive));
    EXPECT_TRUE(view.ImportFileInPlaylists(archive));
    WaitForImport(view);
    EXPECT_EQ(view.GetLastMessage(), PlaylistComponent::kImportDoneText);
    ASSERT_EQ(mController->GetPlaylists().size(), 3u);
    EXPECT_EQ(mController->GetPlaylist(2).presets.size(), 1u);

    // A playlist archive's failure says what stopped it.
    const std::string gone = (mFolder.Path() / "gone.tqplaylist").string();
    EXPECT_FALSE(view.ImportFileInPlaylists(gone));
    EXPECT_EQ(view.GetLastMessage(), "An error occured while importing " + gone + "\nCannot read " + gone);
    const std::string preset = (mFolder.Path() / "gone.preset").string();
    EXPECT_FALSE(view.ImportFileInPlaylists(preset));
    EXPECT_EQ(view.GetLastMessage(), "An error occured while importing " + preset);
    EXPECT_EQ(mController->GetPlaylists().size(), 3u);
}

TEST_F(PlaylistViewsTest, EditorShowsNotesOfOnePlaylistAndRefusesBadNames)
{
    PlaylistComponent view("Playlists", nullptr, mController.get());
    juce::Component root;
    root.setBounds(0, 0, 300, 400);
    root.addAndMakeVisible(view);
    view.setBounds(0, 0, 300, 400);
    // Notes go to the one selected playlist, never to a preset's.
    view.SetSelectedPlaylistNotes("ignored");
    view.ClickRow(1, {}, false);
    view.SetSelectedPlaylistNotes("ignored");
    view.ClickRow(0, {}, false);
    view.SetSelectedPlaylistNotes("capo 2");
    EXPECT_EQ(mController->GetPlaylist(0).notes, "capo 2");
    EXPECT_EQ(mController->GetPlaylist(1).notes, "");
    EXPECT_TRUE(view.GetSelection().Contains(0));

    view.CommitRename(4, "opening");
    EXPECT_EQ(view.GetLastMessage(), "This playlist name is already used.");
    view.CommitRename(4, "a/b");
    EXPECT_EQ(view.GetLastMessage(), "This playlist name is not allowed.");
    view.CommitRename(4, "Encore");
    EXPECT_EQ(mController->GetPlaylist(1).name, "Encore");
}

TEST_F(PlaylistViewsTest, LivePanelStepsThroughSongsAndLightsTheShownOne)
{
    PlaylistLivePanel panel("Live", nullptr, mController.get());
    panel.setBounds(0, 0, 700, 400);
    ASSERT_EQ(panel.GetSongButtons().size(), 2u);

    // Next with nothing current: the first preset of the first song.
    panel.NextPreset();
    EXPECT_EQ(NameOfCurrent(), "Piano");
    EXPECT_TRUE(panel.GetSongButtons()[0]->GetToggleState());
    panel.NextPreset();
    panel.NextPreset();
    panel.NextPreset();
    Pump();
    EXPECT_EQ(NameOfCurrent(), "Pad");
    // A panel outside an interface has no viewport to follow the row with:
    // the shown song stays.
    EXPECT_EQ(panel.GetShownSong(), 0);
    // Back over the second song's header to the last preset of the first.
    panel.PreviousPreset();
    EXPECT_EQ(NameOfCurrent(), "Brass");
    // Songs: the first preset of another song starts; ends do nothing.
    panel.NextSong();
    EXPECT_EQ(NameOfCurrent(), "Pad");
    EXPECT_TRUE(panel.GetSongButtons()[1]->GetToggleState());
    EXPECT_FALSE(panel.GetSongButtons()[0]->GetToggleState());
    panel.NextSong();
    EXPECT_EQ(panel.GetShownSong(), 1);
    panel.PreviousSong();
    EXPECT_EQ(NameOfCurrent(), "Piano");
    panel.PreviousSong();
    EXPECT_EQ(panel.GetShownSong(), 0);
    // Before the first preset: the current row rests on the first header.
    panel.PreviousPreset();
    EXPECT_EQ(mController->GetCurrentRow(), 0);
    EXPECT_EQ(NameOfCurrent(), "");
}

TEST_F(PlaylistViewsTest, ScreenshotShowsNumberedRows)
{
    juce::Component root;
    root.setBounds(0, 0, 300, 400);
    PlaylistComponent view("Playlists", nullptr, mController.get());
    root.addAndMakeVisible(view);
    view.setBounds(0, 0, 300, 400);
    view.ClickRow(2, {}, false);
    Pump();
    const juce::Image shot = root.createComponentSnapshot(root.getLocalBounds());
    // Written beside the test program for a look.
    const juce::File picture =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile("playlists.png");
    picture.deleteFile();
    {
        juce::FileOutputStream out(picture);
        juce::PNGImageFormat().writeImageToStream(shot, out);
    }
    // The editor's selected row uses the hover colour.
    const juce::Rectangle<int> row = view.GetRow(2)->getBounds();
    EXPECT_EQ(shot.getPixelAt(row.getRight() - 3, row.getCentreY()), view.mColours.mItemHover);
}

TEST(PlaylistViewsWithoutPlaylists, WaitQuietlyForThem)
{
    PlaylistComponent view("Playlists", nullptr, nullptr);
    PlaylistLivePanel panel("Live", nullptr);
    view.setBounds(0, 0, 300, 400);
    panel.setBounds(0, 0, 600, 400);
    EXPECT_EQ(view.GetNumberOfRows(), 0);
    EXPECT_FALSE(view.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    view.CreateNewPlaylist();
    view.ClickRow(0, {}, false);
    panel.NextPreset();
    panel.NextSong();
    EXPECT_TRUE(panel.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_TRUE(panel.GetSongButtons().empty());
    // The notice is painted where the rows would be.
    const juce::Image shot = view.createComponentSnapshot(view.getLocalBounds());
    EXPECT_EQ(view.GetController(), nullptr);
    (void)shot;
}

// Preferences kept in memory.
using DeclarativeUI::SmartComponent;

// A save popup that remembers what it was given.
class FakeSavePopup : public SmartComponent, public Loaders::IPresetSavePopup
{
public:
    FakeSavePopup() : SmartComponent("PresetSavePopup") {}
    void Prepare(const PresetDataId& id, Loaders::SavePopupListener* listener, int part) override
    {
        mId = id;
        mListener = listener;
        mPart = part;
    }
    PresetDataId mId;
    Loaders::SavePopupListener* mListener = nullptr;
    int mPart = -1;
};

// What the editor needs beside it once the interface is loaded; each one
// only when the root does not hold one of that name yet, and not the one
// named by except.
void AddRequiredComponents(SmartComponent& root, const std::string& except = {})
{
    const auto wanted = [&](const char* name) { return except != name && root.FindChild(name, true) == nullptr; };
    if (wanted("MessagePopup"))
        root.AddRelativeChild(new MessagePopup("MessagePopup"));
    if (wanted("PresetSavePopup"))
        root.AddRelativeChild(new FakeSavePopup());
    if (wanted("Playlists Zoomable"))
        root.AddRelativeChild(new Controls::ZoomableComponent("Playlists Zoomable", "Playlists", "", false, false, false,
                                                    false, false));
}

// The message popup with a title, one button (given back in button) and the message.
MessagePopup* AddMessagePopup(SmartComponent& root, Button** button = nullptr)
{
    auto* popup = new MessagePopup("MessagePopup");
    root.AddRelativeChild(popup);
    for (const char* name : {"MessagePopup Title", "MessagePopup Buttons 1"})
    {
        auto* made = new Button(name, true);
        popup->addChildComponent(made);
        popup->AddRelativeChild(made);
        if (button != nullptr)
            *button = made;
    }
    popup->AddRelativeChild(new SmartComponent("MessagePopup Message"));
    popup->UpdateAfterChildrenLoading();
    return popup;
}

class PreferenceManager : public IPresetManager
{
public:
    bool GetPreferenceInt(const std::string& name, int32_t& value) override
    {
        const auto found = mValues.find(name);
        if (found == mValues.end())
            return false;
        value = found->second;
        return true;
    }
    void SetPreferenceValue(const std::string& name, bool, float value) override
    {
        mValues[name] = static_cast<int32_t>(value);
    }
    std::map<std::string, int32_t> mValues;
};

TEST_F(PlaylistViewsTest, TheCopyNoticeShowsUntilTheUserDeclinesIt)
{
    PreferenceManager manager;
    SmartComponent root("root");
    auto* popup = new MessagePopup("MessagePopup");
    root.AddRelativeChild(popup);
    Button* ok = nullptr;
    Button* box = nullptr;
    for (const char* name : {"MessagePopup Title", "MessagePopup Buttons 1", "MessagePopup Checkbox"})
    {
        auto* button = new Button(name, true);
        popup->addChildComponent(button);
        button->setBounds(0, 0, 80, 20);
        popup->AddRelativeChild(button);
        (std::string(name) == "MessagePopup Checkbox" ? box : ok) = button;
    }
    for (const char* name : {"MessagePopup Message", "MessagePopup Checkbox Text"})
        popup->AddRelativeChild(new SmartComponent(name));
    popup->UpdateAfterChildrenLoading();
    AddRequiredComponents(root);
    PlaylistComponent view("Playlists", &manager, mController.get());
    view.InitAfterAllGUILoaded(&root);

    view.OpenPopupPresetDuplication();
    EXPECT_EQ(view.GetLastMessage(), "Adding a preset to a Playlist will make a copy.\nAny change you make in the "
                                     "Playlist won't affect the original preset.");
    ASSERT_TRUE(box->isVisible());
    // Ok with the box ticked: never again.
    box->SetToggleState(true);
    ok->mouseDown(WidgetTests::MouseAt(*ok, {5, 5}));
    ok->mouseUp(WidgetTests::MouseAt(*ok, {5, 5}));
    EXPECT_EQ(manager.mValues[PlaylistComponent::kWarnDuplicationPreference], 0);
    view.ShowMessage("Other", "other");
    view.OpenPopupPresetDuplication();
    EXPECT_EQ(view.GetLastMessage(), "other");
}


// A large archive imports in slices between which the messages run: the
// popup counts the playlists made, and the end shows the result, a failure
// with its reasons.
TEST_F(PlaylistViewsTest, ALargeArchiveImportsInStepsShowingItsProgressAndItsEnd)
{
    DeclarativeUI::SmartComponent root("root");
    Button* ok = nullptr;
    MessagePopup* popup = AddMessagePopup(root, &ok);
    AddRequiredComponents(root);
    PlaylistComponent view("Playlists", nullptr, mController.get());
    view.InitAfterAllGUILoaded(&root);

    constexpr int kPlaylists = 600;
    const std::string archive = WriteArchive("Many.tqplaylist", kPlaylists, false);
    ASSERT_TRUE(view.ImportFileInPlaylists(archive));
    ASSERT_TRUE(view.IsImporting());
    bool ranDuringTheImport = false;
    juce::MessageManager::callAsync([&] { ranDuringTheImport = view.IsImporting(); });
    const std::string waiting = std::string(PlaylistComponent::kImportWaitText) + "\n";
    const std::string counted = " of " + std::to_string(kPlaylists) + " playlists";
    bool countShown = false;
    // A job posted when a slice has ended runs before the next slice.
    const auto posted = std::make_shared<bool>(false);
    std::string lastCount;
    int slices = 0;
    int slicesWithoutGap = 0;
    WaitForImport(view, [&] {
        const std::string& text = view.GetLastMessage();
        EXPECT_EQ(text.rfind(PlaylistComponent::kImportWaitText, 0), 0u) << text;
        EXPECT_TRUE(popup->isVisible());
        EXPECT_FALSE(ok->isVisible()) << "nothing to click while it runs";
        const bool isCount = text.rfind(waiting, 0) == 0 && text.size() > counted.size() &&
                             text.compare(text.size() - counted.size(), counted.size(), counted) == 0;
        countShown = countShown || isCount;
        if (isCount && text != lastCount)
        {
            if (!lastCount.empty() && !*posted)
                ++slicesWithoutGap;
            ++slices;
            lastCount = text;
            *posted = false;
            juce::MessageManager::callAsync([posted] { *posted = true; });
        }
    });
    EXPECT_TRUE(ranDuringTheImport) << "the import held the message thread";
    EXPECT_TRUE(countShown);
    EXPECT_GT(slices, 1);
    EXPECT_EQ(slicesWithoutGap, 0) << "the next slice came at once";
    EXPECT_EQ(view.GetLastMessage(), PlaylistComponent::kImportDoneText);
    EXPECT_TRUE(ok->isVisible());
    ASSERT_EQ(mController->GetPlaylists().size(), static_cast<size_t>(2 + kPlaylists));
    EXPECT_EQ(mController->GetPlaylist(2 + kPlaylists - 1).presets.size(), 1u);

    // A failure found after the unpacking is shown once the import ended.
    const std::string damaged = WriteArchive("Damaged.tqplaylist", 3, true);
    ASSERT_TRUE(view.ImportFileInPlaylists(damaged));
    WaitForImport(view);
    const std::string& failure = view.GetLastMessage();
    EXPECT_EQ(failure.rfind("An error occured while importing " + damaged + "\nFailed to import playlist Set 0", 0),
              0u)
        << failure;
    EXPECT_EQ(mController->GetPlaylists().size(), static_cast<size_t>(2 + kPlaylists + 3));
}

// The presets' samples come back in steps with their count too. Another
// message that takes the popup meanwhile (a second import, refused) is left
// alone; once it is closed, the import's progress and then its end show.
TEST_F(PlaylistViewsTest, AnImportLeavesAnotherMessageInThePopupAndEndsOnceItCloses)
{
    DeclarativeUI::SmartComponent root("root");
    MessagePopup* popup = AddMessagePopup(root);
    AddRequiredComponents(root);
    PlaylistComponent view("Playlists", nullptr, mController.get());
    view.InitAfterAllGUILoaded(&root);

    constexpr int kPlaylists = 400;
    const std::string archive = WriteArchive("Many.tqplaylist", kPlaylists, false, true);
    const auto ends = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    ASSERT_TRUE(view.ImportFileInPlaylists(archive));
    bool samplesCounted = false;
    PumpUntil([&] { return !view.IsImporting() || ends(view.GetLastMessage(), " of 400 playlists"); },
              [&] { samplesCounted = samplesCounted || ends(view.GetLastMessage(), " of 400 presets' samples"); });
    EXPECT_TRUE(samplesCounted);
    ASSERT_TRUE(view.IsImporting()) << "the import ended before the test could show another message";

    EXPECT_FALSE(view.ImportFileInPlaylists(archive));
    const std::string other = view.GetLastMessage();
    ASSERT_EQ(other, "An error occured while importing " + archive + "\nAnother playlist import is running");
    const uint32_t resets = popup->mResetCount;
    // The lists are reloaded when the import's work ends; its view then
    // waits for the other message to close, however many turns pass.
    int turns = 0;
    PumpUntil([&] { return mController->GetPlaylists().size() == 2 + kPlaylists && ++turns > 50; },
              [&] {
                  EXPECT_EQ(view.GetLastMessage(), other);
                  EXPECT_EQ(popup->mResetCount, resets);
              });
    EXPECT_TRUE(view.IsImporting()) << "its end would replace the other message";
    EXPECT_EQ(view.GetLastMessage(), other);
    EXPECT_TRUE(popup->isVisible());
    // Its work is over, so an import from elsewhere (the console's) is let in
    // while the window still waits to tell its end.
    EXPECT_FALSE(mController->IsImportRunning());
    {
        PlaylistArchiveImporter elsewhere(*mController, archive, std::vector<std::string>{"6"});
        elsewhere.Step(std::chrono::milliseconds(1));
        EXPECT_EQ(elsewhere.GetRefusals(), std::vector<std::string>{});
        EXPECT_TRUE(mController->IsImportRunning());
    }
    // So is the window's own next import; the end it waits to tell is told
    // first, each end once the message before it closed.
    const std::string missing = (mFolder.Path() / "Missing.tqplaylist").string();
    EXPECT_TRUE(view.ImportFileInPlaylists(missing));
    EXPECT_EQ(view.GetLastMessage(), other);

    popup->CloseComponent("");
    PumpUntil([&] { return view.GetLastMessage() != other; });
    EXPECT_EQ(view.GetLastMessage(), PlaylistComponent::kImportDoneText);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(mController->GetPlaylists().size(), static_cast<size_t>(2 + kPlaylists));
    turns = 0;
    PumpUntil([&] { return ++turns > 50; },
              [&] { EXPECT_EQ(view.GetLastMessage(), PlaylistComponent::kImportDoneText); });
    popup->CloseComponent("");
    WaitForImport(view);
    EXPECT_EQ(view.GetLastMessage(),
              "An error occured while importing " + missing + "\nCannot read " + missing);
    EXPECT_TRUE(popup->isVisible());
}

// A view bound through the instrument's browser, whose import's end waited
// behind another message while its next import was refused, tells that end
// and rests: its rows are not built again once all is told.
TEST_F(PlaylistViewsTest, AViewTellingTheLastEndOfItsImportsIsNotBoundAgain)
{
    struct Browser : IPresetBrowser
    {
        std::string GetDatabaseFolder() override { return {}; }
        std::string FindPresetFile(const PresetDataId&, bool) override { return {}; }
        bool PackExists(const std::string&) override { return false; }
        bool PresetNameExists(const std::string&) override { return false; }
        void RegisterPreset(const PresetDataId&, const std::string&) override {}
        void UpdateSmartFilledControllers(bool) override {}
        void RefreshView(int32_t) override {}
        std::string GetCurrentPlaylistPresetPath() override { return {}; }
        PlaylistController* GetPlaylistController() override { return playlists; }
        ProjectController* GetProjectController() override { return nullptr; }
        PlaylistController* playlists = nullptr;
    } browser;
    browser.playlists = mController.get();
    IPresetManager manager;
    manager.SetPresetBrowser(&browser);

    DeclarativeUI::SmartComponent root("root");
    MessagePopup* popup = AddMessagePopup(root);
    AddRequiredComponents(root);
    PlaylistComponent view("Playlists", &manager, nullptr);
    view.InitAfterAllGUILoaded(&root);
    PumpUntil([&] { return view.GetNumberOfRows() > 0; });

    const std::string archive = WriteArchive("Few.tqplaylist", 3, false);
    ASSERT_TRUE(view.ImportFileInPlaylists(archive));
    view.ShowMessage("Note", "Another message");
    PumpUntil([&] { return !mController->IsImportRunning(); });
    ASSERT_TRUE(view.IsImporting()) << "its end would replace the other message";
    {
        PlaylistArchiveImporter elsewhere(*mController, archive, std::vector<std::string>{"6"});
        elsewhere.Step(std::chrono::milliseconds(1));
        EXPECT_FALSE(view.ImportFileInPlaylists(archive));
    }
    // The other import's first step may have taken a playlist in by itself.
    const size_t afterElsewhere = mController->GetPlaylists().size();
    EXPECT_GE(afterElsewhere, static_cast<size_t>(2 + 3));
    const juce::Component::SafePointer<juce::Component> row(view.GetRow(0));
    ASSERT_NE(row.getComponent(), nullptr);
    PumpUntil([&] { return !view.IsImporting(); }, [&] {
        if (popup->isVisible())
            popup->CloseComponent("");
    });
    const auto bound = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(PlaylistComponent::kImportTickMs * 20 + PlaylistComponent::kBindRetryMs);
    PumpUntil([&] { return row.getComponent() == nullptr || std::chrono::steady_clock::now() > bound; });
    EXPECT_NE(row.getComponent(), nullptr) << "the view was bound again and its rows built anew";
    EXPECT_EQ(mController->GetPlaylists().size(), afterElsewhere);
}

// An import running elsewhere (the console's, the toolbar's) holds the
// playlists: the window's is refused at once, before it unpacks anything.
TEST_F(PlaylistViewsTest, AnImportRunningElsewhereRefusesTheWindowsAtOnce)
{
    PlaylistComponent view("Playlists", nullptr, mController.get());
    const std::string archive = WriteArchive("Many.tqplaylist", 50, false);
    auto elsewhere = std::make_unique<PlaylistArchiveImporter>(*mController, archive, std::vector<std::string>{"6"});
    ASSERT_TRUE(elsewhere->Step(std::chrono::milliseconds(1)));
    EXPECT_FALSE(view.ImportFileInPlaylists(archive));
    EXPECT_FALSE(view.IsImporting());
    EXPECT_EQ(view.GetLastMessage(), "An error occured while importing " + archive + "\nAnother playlist import is running");
    while (elsewhere->Step(std::chrono::milliseconds(1)))
    {
    }
    elsewhere.reset();
    EXPECT_EQ(mController->GetPlaylists().size(), 2u + 50u);
    // Once it ended, the window imports again.
    ASSERT_TRUE(view.ImportFileInPlaylists(archive));
    WaitForImport(view);
    EXPECT_EQ(view.GetLastMessage(), PlaylistComponent::kImportDoneText);
    EXPECT_EQ(mController->GetPlaylists().size(), 2u + 100u);
}

// Rows: 0 Opening, 1 Piano, 2 Strings, 3 Brass, 4 Ballad, 5 Pad.
struct DeleteCase
{
    std::set<int> rows;
    const char* question;
};

class PlaylistDeleteTest : public PlaylistViewsTest, public ::testing::WithParamInterface<DeleteCase>
{
};

TEST_P(PlaylistDeleteTest, TheQuestionCountsSongsAndTheirOtherPresets)
{
    PlaylistComponent view("Playlists", nullptr, mController.get());
    view.setBounds(0, 0, 300, 400);
    bool first = true;
    for (int row : GetParam().rows)
    {
        view.ClickRow(row, {false, !first, false}, true);
        first = false;
    }
    view.DeleteCurrentSelection();
    EXPECT_EQ(view.GetLastMessage(), GetParam().question);
    EXPECT_TRUE(AnswerQuestion("Cancel"));
}

INSTANTIATE_TEST_SUITE_P(
    Selections, PlaylistDeleteTest,
    ::testing::Values(DeleteCase{{0, 1}, "Are you sure you want to delete 1 Song ?"},
                      DeleteCase{{1, 2}, "Are you sure you want to delete 2 Presets ?"},
                      DeleteCase{{0, 5}, "Are you sure you want to delete 1 Song and 1 Preset ?"},
                      DeleteCase{{0, 4}, "Are you sure you want to delete 2 Songs ?"}));

TEST_F(PlaylistViewsTest, RowsRenameInPlaceThroughTheirTextBox)
{
    juce::Component root;
    root.setBounds(0, 0, 300, 800);
    PlaylistComponent view("Playlists", nullptr, mController.get());
    root.addAndMakeVisible(view);
    view.setBounds(0, 0, 300, 800);
    auto* header = dynamic_cast<PlaylistDetailComponent*>(view.GetRow(4));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->mName, "Ballad");
    EXPECT_NE(dynamic_cast<PresetsDetailComponent*>(view.GetRow(5)), nullptr);

    // A double click opens the text box on the name, all of it selected.
    view.onSmartComponentDoubleClicked(header, WidgetTests::MouseAt(*header, {5, 5}));
    Pump();
    ASSERT_TRUE(header->IsEditing());
    juce::TextEditor& box = *header->GetEditor();
    EXPECT_EQ(box.getText(), "Ballad");
    EXPECT_EQ(box.getHighlightedText(), "Ballad");
    // Only name characters, at most 30.
    box.setText({}, false);
    box.insertTextAtCaret("Encore/2:" + juce::String::repeatedString("x", 40));
    EXPECT_EQ(box.getText().length(), 30);
    EXPECT_TRUE(box.getText().startsWith("Encore2x"));
    // Escape changes nothing.
    header->textEditorEscapeKeyPressed(box);
    Pump();
    EXPECT_FALSE(header->IsEditing());
    EXPECT_EQ(mController->GetPlaylist(1).name, "Ballad");

    // Return renames the playlist once the rows are rebuilt.
    view.StartRename(4);
    header->GetEditor()->setText("Encore", false);
    header->textEditorReturnKeyPressed(*header->GetEditor());
    Pump();
    EXPECT_EQ(mController->GetPlaylist(1).name, "Encore");
    EXPECT_EQ(view.GetRowText(4), "Encore");

    // A preset row renames the preset's file; leaving the box validates too.
    auto* preset = dynamic_cast<PresetsDetailComponent*>(view.GetRow(1));
    ASSERT_NE(preset, nullptr);
    const std::string oldFile = preset->mFilePath;
    view.StartRename(1);
    EXPECT_EQ(preset->GetEditor()->getText(), "Piano");
    preset->GetEditor()->setText("Grand", false);
    preset->textEditorFocusLost(*preset->GetEditor());
    Pump();
    mController->WaitForRenameTask();
    EXPECT_EQ(mController->GetPlaylist(0).presets[0].name, "Grand");
    EXPECT_EQ(view.GetRowText(1), "1    Grand");
    EXPECT_FALSE(std::filesystem::exists(oldFile));

    // An empty text is no rename; a name the preset cannot take is refused.
    auto* second = dynamic_cast<PresetsDetailComponent*>(view.GetRow(2));
    view.StartRename(2);
    second->GetEditor()->setText({}, false);
    second->textEditorReturnKeyPressed(*second->GetEditor());
    Pump();
    EXPECT_EQ(view.GetRowText(2), "2    Strings");
    view.PresetButtonTextValidated(0, 1, ".hidden");
    Pump();
    EXPECT_EQ(view.GetLastMessage(), "This preset name is not allowed.");
}

TEST_F(PlaylistViewsTest, SaveAsPresetOffersTheRowsPresetAndSavesAUserCopy)
{
    PreferenceManager manager;
    manager.SetPresetsRoot((mFolder.Path() / "Presets").string());
    SmartComponent root("root");
    auto* popup = new FakeSavePopup();
    root.AddRelativeChild(popup);
    AddRequiredComponents(root);
    PlaylistComponent view("Playlists", &manager, mController.get());
    view.InitAfterAllGUILoaded(&root);

    // Two rows, or a playlist row: nothing to save.
    view.ClickRow(1, {}, true);
    view.ClickRow(2, {false, true, false}, true);
    view.SavePresetAs();
    view.ClickRow(0, {}, true);
    view.SavePresetAs();
    Pump();
    EXPECT_EQ(popup->mListener, nullptr);

    view.ClickRow(2, {}, true);
    view.SavePresetAs();
    Pump();
    ASSERT_EQ(popup->mListener, &view);
    EXPECT_EQ(popup->mId.mName, "Strings");
    EXPECT_EQ(popup->mPart, 0);

    PresetDataId id = popup->mId;
    id.mName = "Strings Live";
    id.mPackName = "Stage";
    view.PopupSaveOk(id);
    PresetData saved;
    std::vector<std::filesystem::path> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(mFolder.Path() / "Presets"))
        if (item.is_regular_file())
            files.push_back(item.path());
    ASSERT_EQ(files.size(), 1u);
    ASSERT_TRUE(ReadPresetFile(files.front().string(), saved, 0));
    EXPECT_EQ(saved.mId.mName, "Strings Live");
    EXPECT_EQ(saved.mId.mPlaylistPreset, 0);
    EXPECT_FALSE(saved.mId.mIsFactory);
    // The playlist keeps its own copy.
    EXPECT_EQ(mController->GetPlaylist(0).presets[1].name, "Strings");

    // A preset file that went away cannot be offered.
    std::filesystem::remove(mController->GetPlaylist(0).presets[2].filePath);
    view.ClickRow(3, {}, true);
    view.SavePresetAs();
    Pump();
    EXPECT_EQ(view.GetLastMessage(), "An error occured while reading preset file.");
}

// A controller that resets rather than deletes.
class ResetController : public PlaylistController
{
public:
    using PlaylistController::PlaylistController;
    bool IsResetMode() const override { return true; }
    std::vector<int> CollectResetItems(const std::vector<int>& playlists) override
    {
        mCollected = playlists;
        return {42};
    }
    void ResetItems(const std::vector<std::string>& paths, const std::vector<int>& items) override
    {
        mResetPaths = paths;
        mResetItems = items;
    }
    std::vector<int> mCollected;
    std::vector<std::string> mResetPaths;
    std::vector<int> mResetItems;
};

TEST_F(PlaylistViewsTest, InResetModeDeleteResetsAndPasteReplacesInPlace)
{
    mController.reset();
    PlaylistController::Services services;
    services.mLoadPreset = [](const std::string&) { return true; };
    ResetController controller(mFolder.DatabasePath(), (mFolder.Path() / "Playlist").string(), services);
    controller.LoadPlaylists();
    ASSERT_EQ(controller.GetRows().size(), 6u);
    PlaylistComponent view("Playlists", nullptr, &controller);
    view.setBounds(0, 0, 300, 400);

    // Delete: the items are reset, nothing is removed.
    view.ClickRow(4, {}, true);
    view.ClickRow(1, {false, true, false}, true);
    const std::string piano = controller.GetRows()[1].preset.filePath;
    view.DeleteCurrentSelection();
    ASSERT_TRUE(AnswerQuestion("Reset"));
    EXPECT_EQ(controller.mCollected, std::vector<int>{1});
    EXPECT_EQ(controller.mResetPaths, std::vector<std::string>{piano});
    EXPECT_EQ(controller.mResetItems, std::vector<int>{42});
    EXPECT_EQ(controller.GetRows().size(), 6u);

    // Paste Piano and Strings onto Ballad's header: they replace Pad (and
    // stop there, the playlist holding one preset).
    view.ClickRow(1, {}, true);
    view.ClickRow(2, {false, true, false}, true);
    view.CopySelection();
    view.PasteAfter(4);
    Pump();
    ASSERT_EQ(controller.GetPlaylist(1).presets.size(), 1u);
    EXPECT_EQ(controller.GetPlaylist(1).presets[0].name, "Piano");
    EXPECT_EQ(controller.GetPlaylist(0).presets.size(), 3u);
}

TEST_F(PlaylistViewsTest, TheEditorScrollsToARowAndShowsWhereDraggedRowsLand)
{
    juce::Viewport viewport;
    viewport.setScrollBarsShown(false, false);
    viewport.setBounds(0, 0, 300, 200);
    PlaylistComponent view("Playlists", nullptr, mController.get());
    view.setBounds(0, 0, 300, 10);
    viewport.setViewedComponent(&view, false);
    ASSERT_GT(view.getHeight(), 600);

    // A row out of sight comes to the middle; one in sight does not move it.
    view.AutoScrollToIndex(5);
    const juce::Rectangle<int> pad = view.GetRow(5)->getBounds();
    EXPECT_EQ(viewport.getViewPositionY(), std::min(pad.getCentreY() - 100, view.getHeight() - 200));
    const int position = viewport.getViewPositionY();
    view.AutoScrollToIndex(5);
    EXPECT_EQ(viewport.getViewPositionY(), position);

    // Dragging over the lower half of Strings: the line under it, the row lit.
    view.ClickRow(1, {}, true);
    juce::DragAndDropTarget::SourceDetails over(kPlaylistPresetDrag, &view,
                                                {10, view.GetRow(2)->getBottom() - 5});
    view.itemDragMove(over);
    EXPECT_EQ(view.GetDropTargetRow(), 2);
    EXPECT_TRUE(view.GetDraggingLine().isVisible());
    EXPECT_EQ(view.GetDraggingLine().getBounds(), juce::Rectangle<int>(0, view.GetRow(2)->getBottom() - 2, 300, 5));
    EXPECT_EQ(juce::Colour(view.GetRow(2)->GetLook().mBackground), view.mItemHoverColour);
    view.itemDragExit(over);
    EXPECT_EQ(view.GetDropTargetRow(), -1);
    EXPECT_FALSE(view.GetDraggingLine().isVisible());
    EXPECT_NE(juce::Colour(view.GetRow(2)->GetLook().mBackground), view.mItemHoverColour);

    // What a drag out of the editor carries: the selected presets' files.
    EXPECT_EQ(view.GetSingleDraggedPresetPath(), mController->GetPlaylist(0).presets[0].filePath);
    view.ClickRow(0, {false, true, false}, true);
    view.ClickRow(3, {false, true, false}, true);
    EXPECT_EQ(view.GetNumberOfDraggedPresets(), 2);
    EXPECT_EQ(view.GetSingleDraggedPresetPath(), "");
    const std::vector<PresetData> dragged = view.GetDraggedPresets();
    ASSERT_EQ(dragged.size(), 2u);
    EXPECT_EQ(dragged[0].mId.mName, "Piano");
    EXPECT_EQ(dragged[1].mId.mName, "Brass");
    viewport.setViewedComponent(nullptr, false);
}

// The context menu's items as "text" or "(text)" when disabled.
std::vector<std::string> MenuItems(const juce::PopupMenu& menu)
{
    std::vector<std::string> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.isSeparator)
            items.push_back("-");
        else
            items.push_back(item.isEnabled ? item.text.toStdString() : "(" + item.text.toStdString() + ")");
    }
    return items;
}

TEST_F(PlaylistViewsTest, TheContextMenuOffersSaveAsPresetForOnePresetRow)
{
    PlaylistComponent view("Playlists", nullptr, mController.get());
    view.setBounds(0, 0, 300, 400);
    using Items = std::vector<std::string>;
    EXPECT_EQ(MenuItems(view.BuildContextMenu(1)), (Items{"(Copy)", "(Paste)", "(Delete)", "(Duplicate)"}));
    view.ClickRow(2, {}, true);
    EXPECT_EQ(MenuItems(view.BuildContextMenu(2)),
              (Items{"Copy", "(Paste)", "Delete", "Duplicate", "-", "Save As Preset"}));
    view.CopySelection();
    view.ClickRow(0, {}, true);
    EXPECT_EQ(MenuItems(view.BuildContextMenu(0)), (Items{"Copy", "Paste", "Delete", "Duplicate"}));
    view.ClickRow(3, {false, true, false}, true);
    EXPECT_EQ(MenuItems(view.BuildContextMenu(3)), (Items{"Copy", "Paste", "Delete", "Duplicate"}));
}

// Each required component missing, or under its name but of another class:
// the load fails with that component's error.
struct RequiredCase
{
    const char* missing;
    bool otherClass;
    const char* error;
};

class PlaylistRequiredTest : public PlaylistViewsTest, public ::testing::WithParamInterface<RequiredCase>
{
};

TEST_P(PlaylistRequiredTest, LoadFailsWithTheMissingComponentsError)
{
    SmartComponent root("root");
    if (GetParam().otherClass)
        root.AddRelativeChild(new SmartComponent(GetParam().missing));
    AddRequiredComponents(root, GetParam().otherClass ? "" : GetParam().missing);
    PlaylistComponent view("Playlists", nullptr, mController.get());
    try
    {
        view.InitAfterAllGUILoaded(&root);
        ADD_FAILURE() << "no error without " << GetParam().missing;
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), GetParam().error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Components, PlaylistRequiredTest,
    ::testing::Values(RequiredCase{"MessagePopup", false, "Mandatory component MessagePopup not found"},
                      RequiredCase{"MessagePopup", true, "Mandatory component MessagePopup not found"},
                      RequiredCase{"PresetSavePopup", false, "Mandatory component preset save popup not found"},
                      RequiredCase{"PresetSavePopup", true, "Mandatory component preset save popup not found"},
                      RequiredCase{"Playlists Zoomable", false, "Mandatory component Playlist Zoomable not found"},
                      RequiredCase{"Playlists Zoomable", true, "Mandatory component Playlist Zoomable not found"}));

TEST_F(PlaylistViewsTest, APreviewNeedsNothingAndShowsNoRowsUntilThePlaylistsChange)
{
    SmartComponent root("root");
    PlaylistComponent view("Playlists", nullptr, mController.get(), 1);
    view.setVisible(false);
    EXPECT_NO_THROW(view.InitAfterAllGUILoaded(&root));
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(view.GetNumberOfRows(), 0);
    // Still a view of the playlists.
    Add(1, {"Choir"});
    EXPECT_EQ(view.GetNumberOfRows(), 7);

    // A working view shows itself and builds its rows at load.
    AddRequiredComponents(root);
    PlaylistComponent working("Working", nullptr, mController.get());
    working.setVisible(false);
    working.InitAfterAllGUILoaded(&root);
    EXPECT_TRUE(working.isVisible());
    EXPECT_EQ(working.GetNumberOfRows(), 7);
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib::Playlists
