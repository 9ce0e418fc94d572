// Program changes reach the playlists on the message thread: from the host's
// thread they are posted, on the message thread they run at once.

#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetManagerBrowser.h"
#include "Preset/IPresetManager.h"

#include "PresetDbFixture.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <optional>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace Quarvin::JuceQuarvinLib
{
namespace
{

class ScopedDataFolder
{
public:
    explicit ScopedDataFolder(const std::filesystem::path& folder)
    {
        if (const char* previous = std::getenv("XDG_DATA_HOME"))
            mPrevious = previous;
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~ScopedDataFolder()
    {
        if (mPrevious)
            ::setenv("XDG_DATA_HOME", mPrevious->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

private:
    std::optional<std::string> mPrevious;
};

TEST(PresetManagerBrowserTest, AProgramChangeFromTheHostsThreadSelectsThePlaylistEntryOnTheMessageThread)
{
    const bool ownManager = juce::MessageManager::getInstanceWithoutCreating() == nullptr;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    {
        TestSupport::ScopedFolder folder("program-change");
        ScopedDataFolder home(folder.Path() / "data");
        PresetBrowserModel model(folder.DatabasePath(), nullptr);
        IPresetManager manager;
        PresetManagerBrowser browser(model);
        browser.SetPresetManager(&manager);
        manager.SetPresetBrowser(&browser);
        PlaylistController* playlists = browser.GetPlaylistController();
        ASSERT_NE(playlists, nullptr);
        ASSERT_TRUE(playlists->CreatePlaylist("Gig", -1, false));
        PresetData preset;
        preset.mId = TestSupport::MakeId("Lead", "Bank", false, "Lead", "", "Ada");
        ASSERT_EQ(playlists->AddPresetsToPlaylist({preset, preset}, 0, -1), 2);

        std::thread host([&] { browser.SelectProgram(1); });
        host.join();
        EXPECT_EQ(playlists->GetCurrentRow(), -1) << "nothing runs on the host's thread";
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
        EXPECT_EQ(playlists->GetCurrentRow(), 2) << "entry 1 of Gig, on the message thread";

        browser.SelectProgram(0);
        EXPECT_EQ(playlists->GetCurrentRow(), 1) << "on the message thread at once";
        manager.SetPresetBrowser(nullptr);
    }
    if (ownManager)
        juce::MessageManager::deleteInstance();
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib
