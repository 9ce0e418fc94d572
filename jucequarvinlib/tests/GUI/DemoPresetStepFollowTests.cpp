// The header's preset arrows of the demo's editor step from the sound that is
// loaded, whatever loaded it (the console, the host's or DEMO's load through
// the preset manager), in the browser list's order, and the list shows the
// loaded sound selected. Clicks are pointer events sent to the editor's window.

#include "DemoEditorSupport.h"

#include "Browser/PresetBrowser.h"
#include "Browser/SmartFilledComponent.h"
#include "Browser/SimplePresetToolbar.h"
#include "Console/RemoteController.h"
#include "Preset/PresetFiles.h"
#include "PresetDB/PresetBrowserModel.h"
#include "TestSupport.h"
#include "VST3/MessageThread.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

// The file's own names: its unity batch holds other test files.
namespace DemoPresetStepFollowTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;
namespace fs = std::filesystem;

const char* const kStepNames[] = {"Follow Amber", "Follow Birch", "Follow Cedar", "Follow Dune", "Follow Elm"};

void WriteStepPresets()
{
    const fs::path bank = TestRoot() / "data" / "Quarvin" / "Solvane X3" / "preset" / "Solvane X3" / "User" / "Follow";
    fs::create_directories(bank);
    for (const char* name : kStepNames)
    {
        J::PresetData data;
        data.mId.mInstrumentId = J::kOwnInstrumentId;
        data.mId.mName = name;
        data.mId.mPackName = "Follow";
        data.mId.mType = "Pad";
        ASSERT_TRUE(J::WritePresetFile((bank / name).string(), data)) << name;
    }
}

class DemoPresetStepFollow : public DemoMainEditorFixture
{
protected:
    void SetUp() override
    {
        MakeDemoController();
        ASSERT_NO_FATAL_FAILURE(WriteStepPresets());
        ASSERT_NO_FATAL_FAILURE(SettlePresetBrowser());
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
        ASSERT_NO_FATAL_FAILURE(ShowMainEditor());
        Click(Widget("Browser Button"));
        ASSERT_TRUE(Widget("Browser Window").isShowing());
        list = dynamic_cast<J::Browser::PresetBrowser*>(&Widget("Preset Browser"));
        ASSERT_NE(list, nullptr);
    }

    J::PresetBrowserModel& Model() { return *c->GetPresetBrowser(); }
    int RowOf(const std::string& name)
    {
        const auto& rows = Model().GetRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].mId.mName == name)
                return static_cast<int>(i);
        return -1;
    }
    std::string Loaded() { return c->GetPluginPresetManager()->GetState().mPresetData.mId.mName; }
    std::string PathOf(const std::string& name)
    {
        const int row = RowOf(name);
        return row < 0 ? std::string() : Model().GetRows()[static_cast<size_t>(row)].mFilePath;
    }
    // One arrow of the header, and the load its timer makes.
    void Arrow(const char* button, const std::string& expected)
    {
        Click(Widget(button));
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return Loaded() == expected; }, 4000))
            << button << " gave " << Loaded() << ", not " << expected;
    }

    J::Browser::PresetBrowser* list = nullptr;
};

enum class FollowLoader
{
    kConsole,        // solvane-console's load
    kPresetManager,  // a host's state, DEMO, the store: the preset manager's load
};

class DemoPresetStepFollowEach : public DemoPresetStepFollow, public ::testing::WithParamInterface<FollowLoader>
{
protected:
    void LoadElsewhere(const std::string& name)
    {
        if (GetParam() == FollowLoader::kConsole)
        {
            RemoteController console(c.get(), "follow-console." + std::to_string(::getpid()));
            EXPECT_EQ(console.ExecuteCommand("load \"" + name + "\""), "");
            return;
        }
        J::PresetData preset;
        ASSERT_TRUE(J::ReadPresetFile(PathOf(name), preset, 0)) << name;
        ASSERT_TRUE(c->GetPluginPresetManager()->Load(preset, 0));
    }
};

TEST_P(DemoPresetStepFollowEach, TheArrowsStepFromTheLoadedSoundAndTheListShowsIt)
{
    const int middle = RowOf("Follow Cedar");
    ASSERT_GT(middle, 0) << "the test's presets are listed";
    const auto& rows = Model().GetRows();
    ASSERT_LT(static_cast<size_t>(middle) + 1, rows.size());
    const std::string after = rows[static_cast<size_t>(middle) + 1].mId.mName;
    const std::string before = rows[static_cast<size_t>(middle) - 1].mId.mName;

    ASSERT_NO_FATAL_FAILURE(LoadElsewhere("Follow Cedar"));
    ASSERT_EQ(Loaded(), "Follow Cedar");
    ASSERT_NO_FATAL_FAILURE(HandleWhatIsPosted());
    EXPECT_EQ(list->GetSelectedIndex(), middle) << "the list shows the loaded sound selected";

    // The browser's own arrows, over the list.
    ASSERT_NO_FATAL_FAILURE(Arrow("Toolbar_Preset_Next", after));
    EXPECT_EQ(list->GetSelectedIndex(), middle + 1);
    ASSERT_NO_FATAL_FAILURE(Arrow("Toolbar_Preset_Previous", "Follow Cedar"));
    ASSERT_NO_FATAL_FAILURE(Arrow("Toolbar_Preset_Previous", before));
    EXPECT_EQ(list->GetSelectedIndex(), middle - 1);

    // The header's arrows, the browser closed.
    Click(Widget("Browser Button"));
    ASSERT_FALSE(Widget("Browser Window").isShowing());
    ASSERT_NO_FATAL_FAILURE(LoadElsewhere("Follow Cedar"));
    ASSERT_NO_FATAL_FAILURE(Arrow("Quick Toolbar_Preset_Next", after));
    ASSERT_NO_FATAL_FAILURE(LoadElsewhere("Follow Cedar"));
    ASSERT_NO_FATAL_FAILURE(Arrow("Quick Toolbar_Preset_Previous", before));
}

INSTANTIATE_TEST_SUITE_P(Loaders, DemoPresetStepFollowEach,
                         ::testing::Values(FollowLoader::kConsole, FollowLoader::kPresetManager),
                         [](const ::testing::TestParamInfo<FollowLoader>& info) {
                             return std::string(info.param == FollowLoader::kConsole ? "Console" : "PresetManager");
                         });

// The header's name menu offers "Delete current" for a user preset only: a
// factory sound is not deleted from the bundle's folder, and the item chosen
// anyway is refused; a user preset is deleted once the question is answered.
TEST_F(DemoPresetStepFollow, DeleteCurrentIsOfferedForAUserPresetOnly)
{
    if (c->GetPluginPresetManager()->IsSoundDesignMode())
        GTEST_SKIP() << "sound-design mode may delete factory sounds";
    auto* toolbar = dynamic_cast<J::Browser::SimplePresetToolbar*>(&Widget("ToolbarPreset"));
    ASSERT_NE(toolbar, nullptr);
    auto* popup = dynamic_cast<J::MessagePopup*>(editor->GetRootView()->FindChild("MessagePopup", true));
    ASSERT_NE(popup, nullptr);
    const auto deleteEnabled = [&]() -> int {
        juce::PopupMenu menu = toolbar->BuildListMenu();
        for (juce::PopupMenu::MenuItemIterator item(menu); item.next();)
            if (item.getItem().text == "Delete current")
                return item.getItem().isEnabled ? 1 : 0;
        return -1;
    };
    const std::string path = PathOf("Follow Birch");
    ASSERT_FALSE(path.empty());
    for (const bool factory : {true, false})
    {
        SCOPED_TRACE(factory ? "factory" : "user");
        J::PresetData preset;
        ASSERT_TRUE(J::ReadPresetFile(path, preset, 0));
        preset.mId.mIsFactory = factory;
        ASSERT_TRUE(c->GetPluginPresetManager()->Load(preset, 0));
        EXPECT_EQ(deleteEnabled(), factory ? 0 : 1);
        // The menu's answer as a chosen item brings it.
        toolbar->OnListMenuResult(J::Browser::SimplePresetToolbar::kDeleteItem);
        ASSERT_TRUE(popup->isVisible());
        ASSERT_NE(popup->GetButton(0), nullptr);
        Click(*popup->GetButton(0));
        ASSERT_NO_FATAL_FAILURE(HandleWhatIsPosted());
        EXPECT_EQ(fs::exists(path), factory);
    }
}

// The browser's window closed while the editor opens: its filter views are
// bound to the model from the start but make their items only when the
// window first shows. What the model knows and does is the same before and
// after that show, and the shown browser lists as an open one does: every
// filter's names, the sound loaded meanwhile selected.
class DemoBrowserFirstShown : public DemoMainEditorFixture
{
protected:
    void SetUp() override
    {
        MakeDemoController();
        ASSERT_NO_FATAL_FAILURE(WriteStepPresets());
        ASSERT_NO_FATAL_FAILURE(SettlePresetBrowser());
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
        ASSERT_NO_FATAL_FAILURE(ShowMainEditor());
        list = dynamic_cast<J::Browser::PresetBrowser*>(&Widget("Preset Browser"));
        ASSERT_NE(list, nullptr);
    }

    // What the model holds of its panel, filters and list.
    struct ModelState
    {
        const J::IBrowserPanel* panel;
        std::vector<std::vector<std::string>> items;
        std::vector<std::set<std::string>> matching;
        std::vector<bool> matchingEnabled;
        std::vector<std::string> rows;
        int current;
        bool operator==(const ModelState&) const = default;
    };
    ModelState StateOf(J::PresetBrowserModel& model)
    {
        ModelState state{model.GetBrowserPanel(), {}, {}, {}, {}, model.GetCurrentIndex()};
        for (const J::FilterKind kind : {J::FilterKind::kPacks, J::FilterKind::kTypes, J::FilterKind::kSubtypes,
                                         J::FilterKind::kCharacteristics, J::FilterKind::kVariations,
                                         J::FilterKind::kDesigners, J::FilterKind::kTags})
        {
            const J::SmartFilledController& filter = model.GetFilter(kind);
            state.items.push_back(filter.GetItems());
            state.matching.push_back(filter.GetMatchingNames());
            state.matchingEnabled.push_back(filter.IsMatchingEnabled());
        }
        for (const J::PresetResultRow& row : model.GetRows())
            state.rows.push_back(row.mFilePath);
        return state;
    }

    J::Browser::PresetBrowser* list = nullptr;
};

TEST_F(DemoBrowserFirstShown, TheViewsAreFilledWhenTheWindowFirstShowsAndTheModelIsUnchanged)
{
    J::PresetBrowserModel& model = *c->GetPresetBrowser();
    ASSERT_FALSE(Widget("Browser Window").isShowing());
    EXPECT_EQ(model.GetBrowserPanel(), list) << "the closed browser's panel is the model's";
    EXPECT_EQ(list->GetModel(), &model);
    ASSERT_FALSE(list->GetFilterViews().empty());
    for (const J::Browser::SmartFilledComponent* view : list->GetFilterViews())
    {
        EXPECT_NE(view->GetController(), nullptr) << view->getName();
        EXPECT_EQ(view->GetShownCount(), 0u) << view->getName() << " made its items in the closed window";
    }
    // A sound loaded while the window is closed.
    int cedar = -1;
    for (size_t i = 0; i < model.GetRows().size(); ++i)
        if (model.GetRows()[i].mId.mName == "Follow Cedar")
            cedar = static_cast<int>(i);
    ASSERT_GT(cedar, 0) << "the test's presets are listed";
    J::PresetData preset;
    ASSERT_TRUE(J::ReadPresetFile(model.GetRows()[static_cast<size_t>(cedar)].mFilePath, preset, 0));
    ASSERT_TRUE(c->GetPluginPresetManager()->Load(preset, 0));
    ASSERT_NO_FATAL_FAILURE(HandleWhatIsPosted());
    const ModelState before = StateOf(model);

    Click(Widget("Browser Button"));
    ASSERT_TRUE(Widget("Browser Window").isShowing());
    ASSERT_NO_FATAL_FAILURE(HandleWhatIsPosted());
    EXPECT_TRUE(StateOf(model) == before) << "the first show changed what the model holds";
    size_t filled = 0;
    for (const J::Browser::SmartFilledComponent* view : list->GetFilterViews())
    {
        if (view->GetFilterKind() == J::FilterKind::kSubtypes)
            continue;
        const std::vector<std::string> names = view->GetNames();
        ASSERT_GE(view->GetShownCount(), names.size()) << view->getName();
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(view->GetItem(i).GetFullText(), names[i]) << view->getName() << " item " << i;
        filled += names.empty() ? 0 : 1;
    }
    EXPECT_GT(filled, 0u);
    EXPECT_EQ(list->GetSelectedIndex(), cedar) << "the sound loaded while it was closed is selected";
    EXPECT_EQ(list->GetCountText(), J::Browser::ResultCountText(1, model.GetRows().size()));
}

} // namespace DemoPresetStepFollowTestsLocal
