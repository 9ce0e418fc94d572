// The demo's preset browser opening with the list toggles the user left in
// the preferences file.

#include "DemoEditorSupport.h"

#include "Browser/PresetBrowserResultListHeader.h"
#include "Widgets/Button.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{

struct BrowserHeaderPreferenceCase
{
    const char* name;
    // The preference lines written before the instance starts.
    const char* stored;
    bool favorites;
    bool featured;
};

void PrintTo(const BrowserHeaderPreferenceCase& c, std::ostream* os)
{
    *os << c.name;
}

class BrowserHeaderPreference : public DemoMainEditorFixture,
                                public ::testing::WithParamInterface<BrowserHeaderPreferenceCase>
{
protected:
    void TearDown() override
    {
        DemoMainEditorFixture::TearDown();
        if (c)
            c->terminate();
        c.reset();
        std::error_code ignored;
        std::filesystem::remove(SettingsFolder() / "plugin.pref.xml", ignored);
    }
};

// The favourites and featured toggles of the result list come back as they
// were stored; a missing featured value shows the featured presets.
TEST_P(BrowserHeaderPreference, TogglesComeBackFromThePreferencesFile)
{
    CopyResourceFolders();
    const auto file = SettingsFolder() / "plugin.pref.xml";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "<?xml version=\"1.0\"?><rootnode>" << GetParam().stored << "</rootnode>";
    c = MakeStoreController();
    ASSERT_TRUE(c->IsInitialized());
    ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
    ASSERT_NO_FATAL_FAILURE(ShowMainEditor());
    auto* header = dynamic_cast<Quarvin::JuceQuarvinLib::Browser::PresetBrowserResultListHeader*>(
        editor->GetBuilder()->FindWidget("PRL Header"));
    ASSERT_NE(header, nullptr) << "the demo's browser page has the result list's header";
    ASSERT_NE(header->GetFavoritesButton(), nullptr);
    ASSERT_NE(header->GetFeaturedButton(), nullptr);
    EXPECT_EQ(header->GetFavoritesButton()->GetToggleState(), GetParam().favorites);
    EXPECT_EQ(header->GetFeaturedButton()->GetToggleState(), GetParam().featured);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, BrowserHeaderPreference,
    ::testing::Values(
        BrowserHeaderPreferenceCase{"FavoritesOnly",
                                    "<gui name=\"Pref_presetbrowserresultlist_favorites\" value=\"1\"/>"
                                    "<gui name=\"Pref_presetbrowserresultlist_featured\" value=\"0\"/>",
                                    true, false},
        BrowserHeaderPreferenceCase{"FeaturedNotStored",
                                    "<gui name=\"Pref_presetbrowserresultlist_favorites\" value=\"0\"/>", false,
                                    true}),
    [](const ::testing::TestParamInfo<BrowserHeaderPreferenceCase>& info) { return std::string(info.param.name); });

} // namespace
