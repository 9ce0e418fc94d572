// The demo browser page's result list under the mouse: a release dragged out
// above or below the rows loads the first row, and a drag carries the row
// under the pointer, not the one pressed.

#include "BrowserPageSupport.h"
#include "BrowserTestSupport.h"

#include "Browser/PresetBrowserResultList.h"
#include "DeclarativeUI/Signals.h"
#include "JuceTestEnvironment.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace BrowserPageListMouseTestsLocal
{

using namespace BrowserTests;
using namespace Quarvin::JuceQuarvinLib::Browser;

namespace
{

// The page's root in a window that can carry a drag, as the editor's is.
struct DragHost : juce::Component, juce::DragAndDropContainer
{
};

juce::MouseEvent Mouse(PresetBrowserResultList& list, int downY, int nowY)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, {40.0f, static_cast<float>(nowY)}, juce::ModifierKeys::leftButtonModifier, 1.0f,
                            0.0f, 0.0f, 0.0f, 0.0f, &list, &list, now, {40.0f, static_cast<float>(downY)}, now, 1,
                            false);
}

bool SameIdentity(const Quarvin::JuceQuarvinLib::PresetData& preset, const Quarvin::JuceQuarvinLib::PresetDataId& id)
{
    return preset.mId.mName == id.mName && preset.mId.mPackName == id.mPackName;
}

class BrowserPageListMouse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteGeneratedPresets(folder.Path(), 12);
        model.Initialize(false);
        model.WaitForSetup();
        model.ProcessDatabaseChanges();
        ASSERT_TRUE(page.IsBuilt()) << page.GetError();
        page.Bind(model);
        list = page.Find<PresetBrowserResultList>("PRL Body");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetNumRows(), 12);
        rowH = list->GetRowHeight();
        ASSERT_GT(rowH, 0);
        // A second apart: no two releases make a double click.
        list->SetClock([this] { return now += std::chrono::seconds(1); });
        host.setBounds(0, 0, 1200, 800);
        host.addAndMakeVisible(page.Root());
    }
    void TearDown() override { host.removeAllChildren(); }

    int Middle(int row) const { return row * rowH + rowH / 2; }
    // A press at one height and its release at another, then the click's pause.
    void PressAndRelease(int downY, int upY)
    {
        list->mouseDown(Mouse(*list, downY, downY));
        list->mouseUp(Mouse(*list, downY, upY));
        list->timerCallback(PresetBrowserResultList::kClickTimer);
    }

    ScopedFolder folder{"page-mouse"};
    RecordingLoadTarget target;
    Quarvin::JuceQuarvinLib::PresetBrowserModel model{folder.DatabasePath(), &target};
    BrowserPage page{SOLVANE_RESOURCES_DIR, SOLVANE_PACKAGED_FONTS_DIR, model};
    DragHost host;
    PresetBrowserResultList* list = nullptr;
    int rowH = 0;
    std::chrono::system_clock::time_point now{std::chrono::seconds(1000)};
};

} // namespace

TEST_F(BrowserPageListMouse, AReleaseAboveOrBelowTheRowsLoadsTheFirstRow)
{
    struct Release
    {
        const char* where;
        int y;
    };
    for (const Release& release : {Release{"below", 40 * rowH}, Release{"above", -40}})
    {
        SCOPED_TRACE(release.where);
        PressAndRelease(Middle(3), Middle(3));
        ASSERT_EQ(model.GetCurrentIndex(), 3) << "a plain click loads its row";
        const std::size_t loads = target.mLoaded.size();
        PressAndRelease(Middle(3), release.y);
        EXPECT_EQ(model.GetCurrentIndex(), 0);
        EXPECT_EQ(list->GetSelection(), std::vector<int>{0});
        ASSERT_EQ(target.mLoaded.size(), loads + 1);
        EXPECT_TRUE(SameIdentity(target.mLoaded.back(), model.GetRows()[0].mId)) << "the first row's preset";
    }
}

TEST_F(BrowserPageListMouse, ADragCarriesTheRowUnderThePointer)
{
    int started = 0;
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(list->GetSignal("StartDraggingPreset", entry));
    auto* signal = boost::any_cast<boost::signals2::signal<void()>*>(entry.value);
    ASSERT_NE(signal, nullptr);
    boost::signals2::scoped_connection probe = signal->connect([&] { ++started; });

    PressAndRelease(Middle(2), Middle(2));
    ASSERT_EQ(model.GetCurrentIndex(), 2);
    const std::size_t loads = target.mLoaded.size();
    list->mouseDown(Mouse(*list, Middle(1), Middle(1)));
    list->mouseDrag(Mouse(*list, Middle(1), Middle(4)));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(list->GetDraggedRows(), std::vector<int>{4});
    const auto dragged = list->GetDraggedPresets();
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_TRUE(SameIdentity(dragged[0], model.GetRows()[4].mId)) << "the row under the pointer, not the pressed one";
    // The release that ends the drag is no click.
    list->mouseUp(Mouse(*list, Middle(1), Middle(4)));
    list->timerCallback(PresetBrowserResultList::kClickTimer);
    EXPECT_EQ(target.mLoaded.size(), loads);
    EXPECT_EQ(model.GetCurrentIndex(), 2);
    JuceTests::DispatchPendingMessages();
}

} // namespace BrowserPageListMouseTestsLocal
