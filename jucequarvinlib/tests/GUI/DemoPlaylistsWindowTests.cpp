// The demo's playlists window as a musician meets it: the rows after COPY,
// what its line says after each button, and CONCERT... with no concert.

#include "DemoEditorSupport.h"

#include "TestSupport.h"
#include "Playlists/PlaylistComponent.h"
#include "Playlists/PlaylistLivePanel.h"
#include "Preset/IPresetBrowser.h"
#include "Preset/IPresetManager.h"
#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetBrowserModel.h"
#include "Projects/ProjectController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quarvin::WrapperLib::Testing
{
// The file's own names: its unity batch holds other test files.
namespace DemoPlaylistsWindowTestsLocal
{

namespace J = Quarvin::JuceQuarvinLib;
using J::Playlists::PlaylistComponent;
using J::Playlists::PlaylistLivePanel;

// Shared setup for both suites below. A test calls OpenWithPlaylists first, since that is where
// view is set; then Press works a button and Line reads the resulting text. The helpers that
// assert return void and are wrapped in ASSERT_NO_FATAL_FAILURE by their callers, because a fatal
// gtest assertion leaves only the function it stands in.
class DemoPlaylistsWindowFixture : public DemoMainEditorFixture
{
protected:
    // The window open over the demo, its playlists those given, each with
    // that many presets.
    void OpenWithPlaylists(const std::vector<std::pair<std::string, int>>& playlists)
    {
        ASSERT_NO_FATAL_FAILURE(OpenMainEditor());
        // The browser's setup has to end, and its database changes be processed, before the
        // playlists are touched.
        ASSERT_NO_THROW(c->CheckPresetBrowser().WaitForSetup());
        c->GetPresetBrowser()->ProcessDatabaseChanges();
        view = dynamic_cast<PlaylistComponent*>(&Widget("Playlist Editor"));
        ASSERT_NE(view, nullptr);
        // The controller may reach the view only through posted messages, so they are pumped until
        // it is there; the reference taken next would otherwise come from a null pointer.
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return view->GetController() != nullptr; }, 4000));
        J::PlaylistController& controller = *view->GetController();
        std::vector<int> old;
        // Collects the index of each playlist already there, so that one call deletes them
        // together and no index shifts between deletions.
        for (int i = 0; i < static_cast<int>(controller.GetPlaylists().size()); ++i)
            old.push_back(i);
        if (!old.empty())
            controller.DeletePlaylists(old);
        for (const auto& [name, presets] : playlists)
        {
            // The name is streamed so that a failure tells which of the given playlists it was.
            ASSERT_TRUE(controller.CreatePlaylist(name, -1, false)) << name;
            std::vector<J::PresetData> added(static_cast<size_t>(presets));
            for (int p = 0; p < presets; ++p)
            {
                // The number in the name keeps the ids of one playlist distinct: two presets
                // become "Pad 0" and "Pad 1".
                J::PresetDataId& id = added[static_cast<size_t>(p)].mId;
                id.mName = "Pad " + std::to_string(p);
                id.mPackName = "Tests";
                id.mType = "Pad";
                id.mInstrumentId = J::kOwnInstrumentId;
            }
            // A count of 0 leaves the playlist with its header alone.
            if (presets > 0)
            {
                ASSERT_EQ(controller.AddPresetsToPlaylist(added, -1, -1), presets) << name;
            }
        }
        // No concert saved: CONCERT... has nothing to list.
        namespace fs = std::filesystem;
        std::error_code error;
        // With the error code passed, a folder that can't be opened gives an end iterator, so the
        // loop runs zero times instead of throwing.
        for (const auto& entry : fs::directory_iterator(Projects().GetProjectsFolder(), error))
            if (entry.path().extension() == J::kProjectExtension)
                fs::remove(entry.path(), error);
        // The error codes above are not read; this is the check that no concert is left.
        ASSERT_TRUE(Projects().GetProjectNames().empty());
        ASSERT_NO_FATAL_FAILURE(Click(Widget("Playlists Button")));
        ASSERT_TRUE(Widget("Playlists Window").isVisible());
        ASSERT_NO_FATAL_FAILURE(HandleWhatIsPosted());
    }
    // A button of the window clicked, and what it posted run.
    void Press(const char* button)
    {
        // Click first, then the posted work: a test that reads the line straight after Press sees
        // the finished result.
        ASSERT_NO_FATAL_FAILURE(Click(Widget(button)));
        ASSERT_NO_FATAL_FAILURE(HandleWhatIsPosted());
    }
    std::string Line() { return Widget("Playlists Help").GetText(); }
    J::ProjectController& Projects()
    {
        J::IPresetBrowser* browser = static_cast<J::IPresetManager*>(c->GetPluginPresetManager())->GetPresetBrowser();
        // Throws because a gtest ASSERT can't be used in a function that returns a reference; the
        // exception fails the running test.
        if (browser == nullptr || browser->GetProjectController() == nullptr)
            throw std::runtime_error("no concerts");
        return *browser->GetProjectController();
    }
    int HeaderRowOf(const std::string& name)
    {
        for (int row = 0; row < view->GetNumberOfRows(); ++row)
            if (view->IsHeaderRow(row) && view->GetRow(row)->GetText() == name)
                return row;
        return -1;
    }

    PlaylistComponent* view = nullptr;
};

// ---- the window's line

struct LineCase
{
    // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    const char* first;
    const char* notice;
    // The next action: a button, or null for a click on the playlist's preset
    // (its header would show its own hover help).
    const char* next;
};

class DemoPlaylistsLine : public DemoPlaylistsWindowFixture, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P(DemoPlaylistsLine, ANoticeGoesWithTheWindowsNextAction)
{
    const LineCase& step = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenWithPlaylists({{"Walk Set", 1}}));
    // COPY and DELETE have their "nothing to" notices to give only while no row is selected.
    ASSERT_TRUE(view->GetSelection().Rows().empty());
    ASSERT_NO_FATAL_FAILURE(Press(step.first));
    ASSERT_EQ(Line(), step.notice);
    // Whole: the line clips what is wider than it.
    auto& line = Widget("Playlists Help");
    // Measured in the line's own font against the width it has for text, so a longer notice or a
    // narrower line fails here.
    EXPECT_LE(line.GetCurrentFont().getStringWidthFloat(step.notice), static_cast<float>(line.GetTextWidth()));
    if (step.next != nullptr)
    {
        ASSERT_NO_FATAL_FAILURE(Press(step.next));
    }
    else
    {
        // Row 0 is the header of "Walk Set" and row 1 its single preset.
        ASSERT_NO_FATAL_FAILURE(Click(*view->GetRow(1)));
    }
    // Press has already run what its button posted; the direct click on a row has not.
    ASSERT_NO_FATAL_FAILURE(HandleWhatIsPosted());
    EXPECT_EQ(Line(), "") << "after " << (step.next != nullptr ? step.next : "a click on a preset");
}

// Pairs each notice with a following action; the null entries take the preset click instead of a
// button.
INSTANTIATE_TEST_SUITE_P(
    Notices, DemoPlaylistsLine,
    ::testing::Values(LineCase{"CopyThenNew", "Playlists Duplicate", PlaylistComponent::kNothingToCopy, "Playlists New"},
                      LineCase{"DeleteThenNew", "Playlists Delete", PlaylistComponent::kNothingToDelete, "Playlists New"},
                      LineCase{"CopyThenPreset", "Playlists Duplicate", PlaylistComponent::kNothingToCopy, nullptr},
                      LineCase{"CopyThenNextSong", "Playlists Duplicate", PlaylistComponent::kNothingToCopy,
                               "Live Next Song"},
                      LineCase{"ConcertThenNew", "Stage Choose Concert Menu Button", PlaylistLivePanel::kNoConcerts,
                               "Playlists New"},
                      LineCase{"ConcertThenPreset", "Stage Choose Concert Menu Button", PlaylistLivePanel::kNoConcerts,
                               nullptr},
                      LineCase{"ConcertThenNextSong", "Stage Choose Concert Menu Button",
                               PlaylistLivePanel::kNoConcerts, "Live Next Song"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- CONCERT...

using DemoPlaylistsConcert = DemoPlaylistsWindowFixture;

// Runs the same button twice, before and after a concert is saved, so the second press also has to
// clear the notice left by the first.
TEST_F(DemoPlaylistsConcert, WithNoConcertSavedTheLineSaysSoAndWithOneTheMenuOpens)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithPlaylists({{"Walk Set", 1}}));
    ASSERT_NO_FATAL_FAILURE(Press("Stage Choose Concert Menu Button"));
    EXPECT_EQ(Line(), PlaylistLivePanel::kNoConcerts);
    // The call returns whether it had a menu to dismiss, so false proves that none was open.
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus()) << "no menu opens";

    ASSERT_TRUE(Projects().SaveProjectAs("Walk Concert"));
    ASSERT_FALSE(Projects().GetProjectNames().empty());
    ASSERT_NO_FATAL_FAILURE(Press("Stage Choose Concert Menu Button"));
    EXPECT_EQ(Line(), "") << "with a concert to list, the menu speaks for itself";
    // Here the same call does two jobs: it proves the menu was open and closes it, so that it
    // doesn't outlive the test.
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus()) << "the concerts' menu opens";
    ASSERT_NO_FATAL_FAILURE(HandleWhatIsPosted());
    // The next tests find no concert of this one.
    std::error_code error;
    // The error code overload keeps a failed removal from throwing at the end of the test.
    std::filesystem::remove(std::filesystem::path(Projects().GetProjectsFolder()) /
                                (std::string("Walk Concert") + J::kProjectExtension),
                            error);
}

} // namespace DemoPlaylistsWindowTestsLocal
} // namespace Quarvin::WrapperLib::Testing
