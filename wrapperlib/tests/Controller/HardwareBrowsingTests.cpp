// A hardware controller's browse knobs and buttons reaching the preset
// browser's browse tree through the controller's parameters: browsing
// without loading, validating, the category tree, speech settings and the
// long press that likes a preset; and the part selection that brings the
// browser in line.

#include "ControllerFixture.h"
#include "../JuceTimerThread.h"

#include "../PresetDB/PresetDbFixture.h"

#include "Interfaces/ISpeechOutput.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetFiles.h"
#include "PresetDB/BrowseTree.h"
#include "PresetDB/FilterControllers.h"
#include "PresetDB/IBrowserPanel.h"
#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetBrowserModel.h"
#include "VST3/ControllerTables.h"
#include "VST3/HardwareDisplayText.h"
#include "VST3/PresetManager.h"
#include "Projects/ProjectController.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <thread>

// The file's own names: its unity batch holds other test files.
namespace HardwareBrowsingTestsLocal
{

using namespace Steinberg;
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;

namespace
{

class HardwareController : public TestController
{
public:
    void ShowHardwareDisplayText(const std::string& text) override
    {
        TestController::ShowHardwareDisplayText(text);
        shown.push_back(text);
    }
    std::chrono::steady_clock::time_point Now() const override { return now; }
    std::vector<std::string> shown;
    std::chrono::steady_clock::time_point now{};
};

struct HardwareDeleter
{
    void operator()(HardwareController* c) const
    {
        if (c != nullptr)
            c->release();
    }
};

// Speech is on; what is said and when speech is switched, in order.
struct LoggingSpeaker : ISpeechOutput
{
    void SetEnabled(bool on) override { sLog.push_back(on ? "(on)" : "(off)"); }
    bool IsEnabled() const override { return true; }
    void Speak(const std::string& text) override { sLog.push_back(text); }
    void SpeakDelayed(const std::string& text, int32_t) override { sLog.push_back(text); }
    void SetPrefix(const std::string& prefix) override { sLog.push_back("prefix " + prefix); }
    static inline std::vector<std::string> sLog;
};

// One notch of a relative encoder either way.
constexpr float kUp = 65.f / 127.f;
constexpr float kDown = 63.f / 127.f;

class HardwareBrowsing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestRoot();
        SetSpeechOutputFactory([]() -> std::unique_ptr<ISpeechOutput> { return std::make_unique<LoggingSpeaker>(); });
        LoggingSpeaker::sLog.clear();
        c.reset(new HardwareController());
        ASSERT_EQ(c->initialize(nullptr), kResultOk);
        mParam = FindPresetFloatParam(*c);
        ASSERT_NE(mParam, kInvalidParamId);
        const std::string name = c->GetParamDescProxy().GetDescriptor(0, mParam).mName;
        const struct
        {
            const char* mName;
            const char* mBank;
            float mValue;
        } presets[] = {{"Bright Keys", "Bank A", 0.9f},
                       {"Dark Keys", "Bank A", 0.1f},
                       {"Soft Pad", "Bank B", 0.3f},
                       {"Wide Pad", "Bank B", 0.7f}};
        for (const auto& p : presets)
        {
            const auto folder = mFolder.Path() / "Solvane X3" / "Factory" / p.mBank;
            std::filesystem::create_directories(folder);
            J::PresetData preset;
            preset.mId = J::TestSupport::MakeId(p.mName, p.mBank, true, "Keys", "", "Ada");
            preset.mValues[name] = p.mValue;
            std::ofstream(folder / (std::string(p.mName) + ".preset")) << J::WritePresetDataToString(preset);
            mValues[p.mName] = p.mValue;
        }
        // The browser's pump runs on the message thread from here on.
        ScopedMessageThreadAccess access;
        c->GetPresetManager()->SetPresetsRoot(mFolder.Path().string());
        ASSERT_TRUE(c->CreatePresetBrowser(mFolder.DatabasePath()));
        Model().WaitForSetup();
        Model().ProcessDatabaseChanges();
        ASSERT_EQ(Model().GetRows().size(), 4u);
        ASSERT_NE(c->GetHardwareBrowser(), nullptr);
        // The message thread of the tests runs apart: pending loads wait for the test.
        Hardware().SetManualPendingTimer(true);
    }
    void TearDown() override
    {
        if (c)
        {
            // A load's notification, posted to the message thread, is
            // delivered while the browser goes unless this holds it off.
            ScopedMessageThreadAccess access;
            c->DestroyPresetBrowser();
            c->terminate();
        }
        c.reset();
        SetSpeechOutputFactory(nullptr);
    }

    J::PresetBrowserModel& Model() { return *c->GetPresetBrowser(); }
    J::BrowseTree& Hardware() { return *c->GetHardwareBrowser(); }
    int32_t IdOf(uint32_t control) { return c->mSpecialParamIds.mReservedVst[0][control]; }
    // A hardware control moved; its value comes through the host's MIDI controller path.
    void Send(uint32_t control, float value, ParamChangeOrigin origin = kOriginMidiAssignment)
    {
        const int32_t id = IdOf(control);
        ASSERT_NE(id, -1) << "control " << control;
        c->OnParamChanged(static_cast<uint32_t>(id), ParamValue(value), origin);
    }
    void Click(uint32_t control)
    {
        Send(control, 1.f);
        Send(control, 0.f);
    }
    std::string RowName(int index)
    {
        const auto& rows = Model().GetRows();
        const auto at = static_cast<std::size_t>(index);
        return at < rows.size() ? rows[at].mId.mName : std::string();
    }
    float Value() { return static_cast<float>(c->getParamNormalized(mParam)); }
    std::string Shown() { return c->shown.empty() ? std::string() : c->shown.back(); }
    // What the hardware's lcd action reads: the "Hardware Display" parameter.
    std::string OnDisplayParameter()
    {
        uint32_t size = 0;
        const uint8_t* data = nullptr;
        const int32_t id = c->mSpecialParamIds.mReservedInternal[0][kReservedHardwareDisplay];
        if (id == -1 || !c->GetInternalParamData(static_cast<uint32_t>(id), size, data) || data == nullptr)
            return "(no display)";
        const std::string held(reinterpret_cast<const char*>(data), size);
        return held.substr(0, held.find('\0'));
    }

    J::TestSupport::ScopedFolder mFolder{"hardware"};
    std::unique_ptr<HardwareController, HardwareDeleter> c;
    uint32_t mParam = kInvalidParamId;
    std::map<std::string, float> mValues;
};

} // namespace

TEST_F(HardwareBrowsing, KnobBrowsesWithoutLoadingAndValidateLoadsTheBrowsedPreset)
{
    ScopedMessageThreadAccess access;
    const float before = Value();
    Send(kReservedVstBrowsePreset, kUp);
    const std::string browsed = RowName(1);
    EXPECT_EQ(Shown(), "Preset:\n " + browsed);
    EXPECT_EQ(OnDisplayParameter(), Shown().substr(0, 32));
    ASSERT_GE(LoggingSpeaker::sLog.size(), 2u);
    EXPECT_EQ(LoggingSpeaker::sLog.back(), browsed);
    EXPECT_EQ(LoggingSpeaker::sLog[LoggingSpeaker::sLog.size() - 2], "prefix Browsing presets, ");
    EXPECT_FLOAT_EQ(Value(), before) << "browsing loads nothing";

    // The same knob moved by the plug-in itself is no hardware action.
    c->shown.clear();
    Send(kReservedVstBrowsePreset, kUp, kOriginInternal);
    EXPECT_TRUE(c->shown.empty());
    EXPECT_EQ(Hardware().GetPendingIndex(), 1);

    // Validate starts the short pending load; what its timer does when it fires.
    Send(kReservedVstValidatePreset, 1.f);
    EXPECT_TRUE(Hardware().IsPendingLoadWaiting());
    Hardware().LoadPending();
    EXPECT_EQ(Model().GetCurrentIndex(), 1);
    EXPECT_FLOAT_EQ(Value(), mValues[browsed]);
    EXPECT_TRUE(Hardware().GetState().mValidateHeld);
    Send(kReservedVstValidatePreset, 0.f);
    EXPECT_EQ(Shown(), "Preset:\n*" + browsed);
    EXPECT_FALSE(Hardware().GetState().mValidateHeld);
}

TEST_F(HardwareBrowsing, SelectTimeoutIsARelativeEncoderThatLoadsAfterAPause)
{
    ScopedMessageThreadAccess access;
    const int32_t timeout = IdOf(kReservedVstSelectPresetTimeout);
    for (float still : {0.f, 64.f / 127.f})
    {
        Send(kReservedVstSelectPresetTimeout, still);
        EXPECT_FALSE(Hardware().IsPendingLoadWaiting()) << still;
    }
    Send(kReservedVstSelectPresetTimeout, 70.f / 127.f);
    EXPECT_EQ(Hardware().GetPendingIndex(), 1);
    EXPECT_TRUE(Hardware().IsPendingLoadWaiting());
    EXPECT_NEAR(c->GetParamValue(static_cast<uint32_t>(timeout)), 64.f / 127.f, 1e-6f);
    EXPECT_EQ(Model().GetCurrentIndex(), -1);
    // A second step within the pause cancels the load; the pending row still moves.
    Send(kReservedVstSelectPresetTimeout, 70.f / 127.f);
    EXPECT_FALSE(Hardware().IsPendingLoadWaiting());
    EXPECT_EQ(Hardware().GetPendingIndex(), 2);

    // Selecting a part stops the pending load and follows the loaded preset.
    Send(kReservedVstSelectPresetTimeout, 58.f / 127.f);
    ASSERT_TRUE(Hardware().IsPendingLoadWaiting());
    c->GetPluginPresetManager()->SetCurrentPart(1);
    c->SelectPart(1);
    EXPECT_FALSE(Hardware().IsPendingLoadWaiting());
    EXPECT_EQ(Hardware().GetPendingIndex(), -1) << "the next step starts from the loaded row";

    Send(kReservedVstSelectPresetTimeout, 1.f);
    // What the timer does when it fires.
    Hardware().LoadPending();
    EXPECT_EQ(Model().GetCurrentIndex(), 1);
    EXPECT_FLOAT_EQ(Value(), mValues[RowName(1)]);
}

// Without an editor the pause before the load runs on the message thread's
// own timer: JUCE's timer thread, once started, would wake ten times a second
// for good.
TEST_F(HardwareBrowsing, ThePauseBeforeTheLoadStartsNoJuceTimerThread)
{
    if (JuceTimerThreadRuns())
        GTEST_SKIP() << "an earlier test in this process started it";
    {
        ScopedMessageThreadAccess access;
        Hardware().SetManualPendingTimer(false);
        Send(kReservedVstSelectPresetTimeout, 70.f / 127.f);
        EXPECT_TRUE(Hardware().IsPendingLoadWaiting());
    }
    int index = -1;
    for (int i = 0; i < 1000 && index != 1; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ScopedMessageThreadAccess access;
        index = Model().GetCurrentIndex();
    }
    EXPECT_EQ(index, 1) << "loaded when the pause ended";
    ScopedMessageThreadAccess access;
    EXPECT_FALSE(Hardware().IsPendingLoadWaiting());
    EXPECT_FLOAT_EQ(Value(), mValues[RowName(1)]);
    EXPECT_FALSE(JuceTimerThreadRuns());
}

TEST_F(HardwareBrowsing, CategoryButtonBrowsesTheTreeAndValidateEntersAType)
{
    ScopedMessageThreadAccess access;
    // The category button starts on the first category's list (the demo's instruments).
    Click(kReservedVstActiveFilterCategory);
    EXPECT_TRUE(Hardware().IsHardwareBrowsing());
    ASSERT_NE(Hardware().GetCurrentNode(), nullptr);
    EXPECT_EQ(Hardware().GetCurrentNode(), Hardware().GetRoot().mChildren.front().get());
    const J::SBrowseDisplay first = Hardware().GetBrowseDisplay();
    EXPECT_EQ(first.mLine2, Hardware().GetRoot().mChildren.front()->mName);
    EXPECT_EQ(Shown(), FormatTwoLineDisplayText({first.mLine1, first.mLine2, false}, true));
    ASSERT_FALSE(LoggingSpeaker::sLog.empty());
    EXPECT_EQ(LoggingSpeaker::sLog.back(), "Browsing " + first.mLine2 + ", " + first.mLine1);
    Click(kReservedVstActiveFilterPreset);
    EXPECT_EQ(Hardware().GetCurrentNode(), nullptr);

    // Outside the tree, the filter knob enters the types list, its first type highlighted.
    Send(kReservedVstBrowseFilter, kUp);
    ASSERT_NE(Hardware().GetCurrentNode(), nullptr);
    EXPECT_EQ(Hardware().GetCurrentNode()->mKind, J::kTypesNode);
    EXPECT_EQ(Shown(), FormatTwoLineDisplayText({"Keys", "Types", false}, true));
    Send(kReservedVstBrowseFilter, kUp);
    EXPECT_EQ(Shown(), FormatTwoLineDisplayText({"Keys", "Types", false}, true)) << "one type: the highlight stays";

    // Validate chooses the type; its single subtype level is passed through to the presets.
    // Letting the button go shows where browsing now stands.
    Click(kReservedVstValidateFilter);
    const J::SBrowseDisplay entered = Hardware().GetBrowseDisplay();
    EXPECT_EQ(Shown(), FormatTwoLineDisplayText({entered.mLine1, entered.mLine2, entered.mIsCurrent}, true));
    EXPECT_EQ(Model().GetFilterSelection().mTypes, std::set<std::string>{"Keys"});
    EXPECT_EQ(Hardware().GetCurrentNode()->mKind, J::kPresetListNode);
    EXPECT_TRUE(Hardware().IsBrowsingPresetList());
    // On the preset list the knob steps the pending row; speech tells how many presets it holds.
    LoggingSpeaker::sLog.clear();
    Send(kReservedVstBrowseFilter, kUp);
    EXPECT_EQ(Hardware().GetPendingIndex(), 1);
    EXPECT_EQ(Hardware().GetBrowseDisplay().mLine1, RowName(1));
    const std::string list = Hardware().GetCurrentNode()->mName;
    EXPECT_EQ(LoggingSpeaker::sLog,
              (std::vector<std::string>{"prefix Browsing " + list + ", 4presets, ", RowName(1)}));

    // Back skips the subtype level too and clears the filters; letting the
    // button go does not go up another level.
    Click(kReservedVstBrowseBack);
    EXPECT_EQ(Hardware().GetCurrentNode()->mKind, J::kTypesNode);
    EXPECT_TRUE(Model().GetFilterSelection().Empty());
    Model().GetTypesFilter().SetSelectedItems({"Keys"}, true);
    Send(kReservedVstClearFilters, 1.f);
    EXPECT_TRUE(Model().GetFilterSelection().Empty());

    // The preset button leaves the tree and shows the pending preset.
    Click(kReservedVstActiveFilterPreset);
    EXPECT_FALSE(Hardware().IsHardwareBrowsing());
    EXPECT_EQ(Hardware().GetCurrentNode(), nullptr);
    EXPECT_EQ(Shown(), "Preset:\n " + RowName(Hardware().GetPendingIndex()));
}

// A hardware controller's buttons and knob mapped to the reserved
// parameters: the host sends their controller messages to the parameter the
// plug-in names for each, and the tree is browsed as from the controller.
TEST_F(HardwareBrowsing, MappedControllersReachTheTreeThroughTheHostsParameters)
{
    ScopedMessageThreadAccess access;
    const std::map<uint32_t, int32_t> controllers = {{kReservedVstActiveFilterCategory, 102},
                                                     {kReservedVstActiveFilterPreset, 103},
                                                     {kReservedVstBrowseFilter, 104},
                                                     {kReservedVstValidateFilter, 105}};
    for (const auto& [control, cc] : controllers)
        ASSERT_TRUE(c->SetMIDICCAssigned(IdOf(control), cc, 0, true, false)) << control;
    const auto fromHost = [&](uint32_t control, int value) {
        Vst::ParamID id = 0;
        ASSERT_EQ(c->getMidiControllerAssignment(0, 0, static_cast<Vst::CtrlNumber>(controllers.at(control)), id),
                  kResultOk);
        EXPECT_EQ(c->setParamNormalized(id, value / 127.), kResultOk) << control;
    };

    fromHost(kReservedVstActiveFilterCategory, 127);
    fromHost(kReservedVstActiveFilterCategory, 0);
    EXPECT_TRUE(Hardware().IsHardwareBrowsing());
    ASSERT_NE(Hardware().GetCurrentNode(), nullptr);
    EXPECT_EQ(Hardware().GetCurrentNode(), Hardware().GetRoot().mChildren.front().get());
    const J::SBrowseDisplay first = Hardware().GetBrowseDisplay();
    EXPECT_EQ(Shown(), FormatTwoLineDisplayText({first.mLine1, first.mLine2, false}, true));
    fromHost(kReservedVstActiveFilterPreset, 127);
    fromHost(kReservedVstActiveFilterPreset, 0);
    EXPECT_EQ(Hardware().GetCurrentNode(), nullptr);

    fromHost(kReservedVstBrowseFilter, 65);
    ASSERT_NE(Hardware().GetCurrentNode(), nullptr);
    EXPECT_EQ(Hardware().GetCurrentNode()->mKind, J::kTypesNode);
    EXPECT_EQ(Shown(), FormatTwoLineDisplayText({"Keys", "Types", false}, true));
    fromHost(kReservedVstValidateFilter, 127);
    fromHost(kReservedVstValidateFilter, 0);
    EXPECT_EQ(Model().GetFilterSelection().mTypes, std::set<std::string>{"Keys"});
    EXPECT_EQ(Hardware().GetCurrentNode()->mKind, J::kPresetListNode);

    // The configuration outlives the instance: later tests find it as it was.
    for (const auto& [control, cc] : controllers)
        c->SetMIDICCAssigned(IdOf(control), -1, 0, true, false);
}

namespace
{
struct CountingPanel : J::IBrowserPanel
{
    void CloseAllPanels() override { ++closed; }
    void OnResultsChanged() override { ++changed; }
    int closed = 0;
    int changed = 0;
};
} // namespace

// The open editor's browser panel hears the tree: a changed result list, and
// its side panels close when browsing reaches a list of presets.
TEST_F(HardwareBrowsing, TheBrowserPanelHearsResultChangesAndClosesItsSidePanelsOnAPresetList)
{
    ScopedMessageThreadAccess access;
    CountingPanel panel;
    Model().SetBrowserPanel(&panel);
    const int changed = panel.changed;
    Hardware().NotifyResultListChanged();
    EXPECT_EQ(panel.changed, changed + 1);
    Send(kReservedVstBrowseFilter, kUp);
    EXPECT_EQ(panel.closed, 0);
    Click(kReservedVstValidateFilter);
    ASSERT_EQ(Hardware().GetCurrentNode()->mKind, J::kPresetListNode);
    EXPECT_GE(panel.closed, 1);
    Model().SetBrowserPanel(nullptr);
}

TEST_F(HardwareBrowsing, BothFilterButtonsEnterSpeechSettingsWhereTheKnobSwitchesSpeech)
{
    ScopedMessageThreadAccess access;
    const int32_t speech = c->mSpecialParamIds.mSpecial[0][kSpecialTextToSpeech];
    ASSERT_NE(speech, -1);
    c->PerformEdit(kOriginInternal, static_cast<uint32_t>(speech), ParamValue(1.f));
    Send(kReservedVstActiveFilterPreset, 1.f);
    Send(kReservedVstActiveFilterCategory, 1.f);
    EXPECT_TRUE(c->IsInSpeechSettings());
    EXPECT_EQ(Shown(), "TQ Settings\nSpeech");
    Send(kReservedVstActiveFilterPreset, 0.f);
    Send(kReservedVstActiveFilterCategory, 0.f);

    // The knob does nothing until validate arms the switch; nothing loads.
    Send(kReservedVstBrowsePreset, kDown);
    EXPECT_FLOAT_EQ(c->GetParamValue(static_cast<uint32_t>(speech)), 1.f);
    Click(kReservedVstValidatePreset);
    EXPECT_EQ(Model().GetCurrentIndex(), -1);
    EXPECT_TRUE(c->IsSpeechToggleArmed());
    EXPECT_EQ(Shown(), "TQ Settings\nSpeech: On");

    // Turned left, "Off" is said while speech is still on.
    LoggingSpeaker::sLog.clear();
    Send(kReservedVstBrowsePreset, kDown);
    EXPECT_FLOAT_EQ(c->GetParamValue(static_cast<uint32_t>(speech)), 0.f);
    ASSERT_GE(LoggingSpeaker::sLog.size(), 2u);
    EXPECT_EQ(LoggingSpeaker::sLog[0], "TQ Settings\nSpeech: Off");
    EXPECT_EQ(LoggingSpeaker::sLog[1], "(off)");
    EXPECT_EQ(Shown(), "TQ Settings\nSpeech: Off");
    Send(kReservedVstBrowsePreset, kUp);
    EXPECT_FLOAT_EQ(c->GetParamValue(static_cast<uint32_t>(speech)), 1.f);

    // Validate again leaves the settings.
    Click(kReservedVstValidatePreset);
    EXPECT_FALSE(c->IsInSpeechSettings());
    EXPECT_FALSE(c->IsSpeechToggleArmed());
}

struct LikeCase
{
    const char* name;
    int heldMs;
    bool liked;
};

class LongPress : public HardwareBrowsing, public ::testing::WithParamInterface<LikeCase>
{
};

TEST_P(LongPress, OverASecondTogglesTheLike)
{
    ScopedMessageThreadAccess access;
    ASSERT_EQ(Model().LoadPresetFromIndex(2), J::PresetLoadResult::kLoaded);
    LoggingSpeaker::sLog.clear();
    c->now = std::chrono::steady_clock::time_point(std::chrono::seconds(100));
    Send(kReservedVstValidatePreset, 1.f);
    c->now += std::chrono::milliseconds(GetParam().heldMs);
    Send(kReservedVstValidatePreset, 0.f);
    EXPECT_EQ(Model().GetRows()[2].mId.mIsFavorite, GetParam().liked);
    EXPECT_EQ(c->GetPluginPresetManager()->GetState().mPresetData.mId.mIsFavorite, GetParam().liked);
    const bool said = std::find(LoggingSpeaker::sLog.begin(), LoggingSpeaker::sLog.end(),
                                "Preset " + RowName(2) + " liked") != LoggingSpeaker::sLog.end();
    EXPECT_EQ(said, GetParam().liked);
}

INSTANTIATE_TEST_SUITE_P(HardwareBrowsing, LongPress,
                         ::testing::Values(LikeCase{"Short", 999, false}, LikeCase{"Long", 1001, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HardwareBrowsing, EditorOpeningRefreshesTheBrowserOutsideItsListModes)
{
    ScopedMessageThreadAccess access;
    // A bank chosen without a refilter: the result list still shows every preset.
    Model().GetFilter(J::FilterKind::kPacks).SetSelectedItems({"Bank B"}, false);
    Hardware().GetState().mListModes[1] = true;
    c->OnEditorOpened();
    EXPECT_EQ(Model().GetRows().size(), 4u);
    Hardware().GetState().mListModes[1] = false;
    c->OnEditorOpened();
    EXPECT_EQ(Model().GetRows().size(), 2u);
}

TEST_F(HardwareBrowsing, WithoutABrowserTheHardwareControlsThrow)
{
    ScopedMessageThreadAccess access;
    c->DestroyPresetBrowser();
    EXPECT_THROW(Send(kReservedVstBrowsePreset, kUp), std::runtime_error);
    // Other origins are no hardware action and need no browser.
    EXPECT_NO_THROW(Send(kReservedVstBrowsePreset, kUp, kOriginInternal));
}

TEST_F(HardwareBrowsing, SnapshotButtonsChooseATypeAndMultiFilterSpringsBack)
{
    ScopedMessageThreadAccess access;
    // The lit button, "Off" and "Btn1".."Btn9": the display starts on "Off".
    const auto lit = [this] {
        const int32_t id = c->mSpecialParamIds.mReservedInternal[0][kReservedListSelect];
        return id == -1 ? -1L : std::lround(c->GetParamValue(static_cast<uint32_t>(id)) * 9.f);
    };
    EXPECT_EQ(lit(), 0);
    // Odd positions are the nine buttons; button 2 stands for the second type.
    LoggingSpeaker::sLog.clear();
    Send(kReservedVstSelectTastrelFilter, 3.5f / 128.f);
    EXPECT_EQ(Model().GetFilterSelection().mTypes, std::set<std::string>{"Electric Piano"});
    EXPECT_EQ(lit(), 2);
    ASSERT_FALSE(LoggingSpeaker::sLog.empty());
    EXPECT_EQ(LoggingSpeaker::sLog.back(), "Select Electric Piano");
    // The first preset of the list loads shortly after.
    EXPECT_TRUE(Hardware().IsPendingLoadWaiting());
    Hardware().StopPendingLoad();
    // Even positions are releases.
    Send(kReservedVstSelectTastrelFilter, 4.5f / 128.f);
    EXPECT_EQ(Model().GetFilterSelection().mTypes, std::set<std::string>{"Electric Piano"});
    // The lit button pressed again selects no type.
    Send(kReservedVstSelectTastrelFilter, 3.5f / 128.f);
    EXPECT_TRUE(Model().GetFilterSelection().mTypes.empty());
    EXPECT_EQ(lit(), 0);
    Hardware().StopPendingLoad();
    // Button 9 is the "Multi" variation; the types are cleared first.
    Send(kReservedVstSelectTastrelFilter, 17.5f / 128.f);
    EXPECT_TRUE(Model().GetFilterSelection().mTypes.empty());
    Hardware().StopPendingLoad();

    const int32_t multi = IdOf(kReservedVstSelectMultiFilter);
    c->PerformEdit(kOriginInternal, static_cast<uint32_t>(multi), ParamValue(1.f));
    Send(kReservedVstSelectMultiFilter, 1.f);
    EXPECT_FLOAT_EQ(c->GetParamValue(static_cast<uint32_t>(multi)), 0.f);
}

TEST_F(HardwareBrowsing, TabButtonsSpeakAndMarkTheirPart)
{
    ScopedMessageThreadAccess access;
    // The demo declares no tab buttons: a plain parameter lends its id to the first.
    c->mSpecialParamIds.mSpecial[0][kSpecialControllerTabSelect1] = static_cast<int32_t>(mParam);
    ASSERT_NE(c->GetSpeechOutput(), nullptr);
    LoggingSpeaker::sLog.clear();
    c->OnParamChanged(mParam + 1, ParamValue(1.f), kOriginMidiAssignment);
    EXPECT_TRUE(Hardware().GetState().mPartSelect[1]);
    EXPECT_EQ(LoggingSpeaker::sLog, std::vector<std::string>{"Select Part 1"});
    c->OnParamChanged(mParam + 1, ParamValue(0.f), kOriginMidiAssignment);
    EXPECT_FALSE(Hardware().GetState().mPartSelect[1]);
    // Only the hardware's buttons act.
    c->OnParamChanged(mParam + 2, ParamValue(1.f), kOriginInternal);
    EXPECT_FALSE(Hardware().GetState().mPartSelect[2]);
}

// Holding a part's select button, the main pedal toggles whether the part
// hears it, once per hold; the display and speech say so.
TEST_F(HardwareBrowsing, AHeldPartSelectTurnsThePedalIntoThePartsTransferSwitch)
{
    ScopedMessageThreadAccess access;
    if (c->GetSlot(1).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    uint32_t select = 0, pedal = 0, transfer = 0;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "ControllerTabSelect2", select));
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "VST3_CtrlSustainOnOff", pedal));
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "SlotTransfer1_VST3_CtrlSustainOnOff", transfer));
    const auto press = [&](float v) { c->PerformEdit(kOriginMidiAssignment, select, ParamValue(v)); };
    const auto step = [&](double v) { ASSERT_EQ(c->setParamNormalized(pedal, v), kResultOk); };
    ASSERT_FLOAT_EQ(c->GetParamValue(transfer), 1.f);

    for (const char* const state : {"Off", "On"})
    {
        press(1.f);
        c->shown.clear();
        LoggingSpeaker::sLog.clear();
        step(1.);
        step(0.);
        EXPECT_FLOAT_EQ(c->GetParamValue(transfer), std::string(state) == "On" ? 1.f : 0.f)
            << "toggled once while the button is held";
        EXPECT_EQ(c->shown, std::vector<std::string>{std::string("Sustain:\nPart 1 ") + state});
        EXPECT_EQ(LoggingSpeaker::sLog, std::vector<std::string>{std::string("SustainPart 1 ") + state});
        press(0.f);
    }
    // Released, the pedal plays again and leaves the switch alone.
    c->shown.clear();
    step(1.);
    step(0.);
    EXPECT_FLOAT_EQ(c->GetParamValue(transfer), 1.f);
    EXPECT_TRUE(c->shown.empty());
}

// Before the first block and with no editor open the browser is not made
// yet: a held part select makes it, or, when none can be made, still holds
// its part; either way the pedal toggles the part's switch once, and the
// display and speech say so.
TEST(HardwareBrowsingWithoutBrowser, AHeldPartSelectStillTogglesTheTransferSwitch)
{
    TestRoot();
    SetSpeechOutputFactory([]() -> std::unique_ptr<ISpeechOutput> { return std::make_unique<LoggingSpeaker>(); });
    struct NoSpeechAtEnd
    {
        ~NoSpeechAtEnd() { SetSpeechOutputFactory(nullptr); }
    } noSpeechAtEnd;
    for (const bool canBeMade : {true, false})
    {
        SCOPED_TRACE(canBeMade ? "made on demand" : "none to be made");
        std::unique_ptr<HardwareController, HardwareDeleter> c(new HardwareController());
        ASSERT_EQ(c->initialize(nullptr), kResultOk);
        ScopedMessageThreadAccess access;
        if (c->GetSlot(1).mInstrumentName.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
        if (!canBeMade)
            c->DestroyPresetBrowser();
        ASSERT_EQ(c->GetHardwareBrowser(), nullptr);
        uint32_t select = 0, pedal = 0, transfer = 0;
        ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "ControllerTabSelect2", select));
        ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "VST3_CtrlSustainOnOff", pedal));
        ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "SlotTransfer1_VST3_CtrlSustainOnOff", transfer));
        ASSERT_NE(c->GetSpeechOutput(), nullptr);
        LoggingSpeaker::sLog.clear();

        EXPECT_NO_THROW(c->PerformEdit(kOriginMidiAssignment, select, ParamValue(1.f)));
        EXPECT_EQ(c->GetHardwareBrowser() != nullptr, canBeMade);
        if (canBeMade)
            EXPECT_TRUE(c->GetHardwareBrowser()->GetState().mPartSelect[1]);
        ASSERT_EQ(c->setParamNormalized(pedal, 1.), kResultOk);
        ASSERT_EQ(c->setParamNormalized(pedal, 0.), kResultOk);
        EXPECT_FLOAT_EQ(c->GetParamValue(transfer), 0.f);
        EXPECT_EQ(c->shown, std::vector<std::string>{"Sustain:\nPart 1 Off"});
        EXPECT_EQ(LoggingSpeaker::sLog, (std::vector<std::string>{"Select Part 1", "SustainPart 1 Off"}));
        EXPECT_NO_THROW(c->PerformEdit(kOriginMidiAssignment, select, ParamValue(0.f)));
        c->DestroyPresetBrowser();
        c->terminate();
    }
}

namespace
{
struct RecordingView : J::IHardwareBrowserView
{
    void OnSpeechSettingsEntered() override { events.push_back("entered"); }
    void OnSpeechSettingsLeft() override { events.push_back("left"); }
    bool ShowsOverlay() const override { return overlay; }
    std::vector<std::string> events;
    bool overlay = false;
};
} // namespace

TEST_F(HardwareBrowsing, TheViewHearsSpeechSettingsAndItsOverlayHoldsTheControls)
{
    ScopedMessageThreadAccess access;
    RecordingView view;
    Hardware().AttachView(&view);
    view.overlay = true;
    Send(kReservedVstBrowsePreset, kUp);
    EXPECT_EQ(Hardware().GetPendingIndex(), -1) << "an overlay panel holds hardware browsing";
    view.overlay = false;

    Send(kReservedVstActiveFilterCategory, 1.f);
    Send(kReservedVstActiveFilterPreset, 1.f);
    Send(kReservedVstActiveFilterPreset, 0.f);
    Send(kReservedVstActiveFilterCategory, 0.f);
    // A filter button pressed in speech settings leaves them.
    Click(kReservedVstActiveFilterPreset);
    EXPECT_EQ(view.events, (std::vector<std::string>{"entered", "left"}));
    EXPECT_FALSE(c->IsInSpeechSettings());
    Hardware().AttachView(nullptr);
}

struct FractionCase
{
    const char* name;
    int start;
    std::vector<float> fractions;
    int browsed;
};

class KnobFractions : public HardwareBrowsing, public ::testing::WithParamInterface<FractionCase>
{
};

TEST_P(KnobFractions, AddUpToAStepAtFiftyFiveHundredths)
{
    ScopedMessageThreadAccess access;
    Hardware().MoveSelection(GetParam().start, 0.f);
    for (float fraction : GetParam().fractions)
        Hardware().MoveSelection(0, fraction);
    EXPECT_EQ(Hardware().GetPendingIndex(), GetParam().browsed);
}

INSTANTIATE_TEST_SUITE_P(
    HardwareBrowsing, KnobFractions,
    ::testing::Values(FractionCase{"BelowAStep", 1, {0.5f}, 1}, FractionCase{"TwoHalvesMakeAStep", 1, {0.3f, 0.3f}, 2},
                      FractionCase{"AtTheThreshold", 1, {0.55f}, 2},
                      FractionCase{"TheRemainderCountsAgainst", 1, {0.6f, 0.6f}, 2},
                      FractionCase{"Backwards", 2, {-0.3f, -0.3f}, 1},
                      FractionCase{"NotANumberIsNothing", 1, {std::numeric_limits<float>::quiet_NaN(), 0.5f}, 1},
                      FractionCase{"WrapsPastTheLastRow", 3, {0.9f}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

namespace
{

// The browser's project list with its current project in view: the browser
// is in playlist mode while it is set.
class ShownProjectList : public J::IProjectListView
{
public:
    explicit ShownProjectList(J::ProjectController& projects) : mProjects(projects) { mProjects.SetProjectList(this); }
    ~ShownProjectList() override { mProjects.SetProjectList(nullptr); }
    ShownProjectList(const ShownProjectList&) = delete;
    ShownProjectList& operator=(const ShownProjectList&) = delete;
    void ShowReady() override {}
    void Refresh() override {}
    void SetCurrentProject(const std::string&) override {}
    void SelectProject(const std::string&) override {}
    bool IsActiveItemShown() const override { return true; }
    void OpenPlaylistView() override {}
    void ClosePlaylistView() override {}
    void FlushPendingPresets(bool) override {}
    void HighlightItem(int) override {}
    void OpenProject(int, const std::string&) override {}

private:
    J::ProjectController& mProjects;
};

} // namespace

// In playlist mode the release of the validate button shows the playlist's
// name above and the current row's numbered name below, without brackets.
TEST_F(HardwareBrowsing, ValidateReleasedInPlaylistModeShowsThePlaylistAndItsRow)
{
    ScopedMessageThreadAccess access;
    J::IPresetBrowser* browser = c->GetPresetManager()->GetPresetBrowser();
    ASSERT_NE(browser, nullptr);
    J::PlaylistController* playlists = browser->GetPlaylistController();
    J::ProjectController* projects = browser->GetProjectController();
    ASSERT_NE(playlists, nullptr);
    ASSERT_NE(projects, nullptr);
    ASSERT_TRUE(playlists->CreatePlaylist("Gig", 0, true));
    // The playlists are kept in the user's folder: later tests of the
    // process must not find this one current.
    struct GigRemoval
    {
        J::PlaylistController& playlists;
        ~GigRemoval()
        {
            std::vector<int> gigs;
            for (const J::PlaylistEntry& playlist : playlists.GetPlaylists())
                if (playlist.name.rfind("Gig", 0) == 0)
                    gigs.push_back(playlist.idx);
            playlists.SelectPreset(-1, true, true);
            playlists.DeletePlaylists(gigs);
        }
    } removal{*playlists};
    std::vector<J::PresetData> rows;
    for (const char* name : {"Soft Pad", "Dark Keys"})
    {
        J::PresetData preset;
        preset.mId = J::TestSupport::MakeId(name, name[0] == 'S' ? "Bank B" : "Bank A", true, "Keys", "", "Ada");
        rows.push_back(preset);
    }
    ASSERT_EQ(playlists->AddPresetsToPlaylist(rows, 0, -1), 2);
    int row = -1;
    const auto& listed = playlists->GetRows();
    bool inGig = false;
    for (std::size_t i = 0; i < listed.size() && row == -1; ++i)
        if (listed[i].isPlaylist)
            inGig = listed[i].playlist.name.rfind("Gig", 0) == 0;
        else if (inGig && listed[i].preset.name == "Dark Keys")
            row = static_cast<int>(i);
    ASSERT_NE(row, -1);
    ASSERT_TRUE(playlists->SelectPreset(row, true, true));
    const std::string playlist = playlists->GetCurrentPlaylist();
    ASSERT_EQ(playlist.rfind("Gig", 0), 0u) << playlist;

    // Not in playlist mode: the loaded preset's text.
    Send(kReservedVstValidatePreset, 0.f);
    EXPECT_EQ(Shown().find(playlist), std::string::npos) << Shown();

    ShownProjectList list(*projects);
    ASSERT_TRUE(Hardware().IsPlaylistMode());
    c->shown.clear();
    Send(kReservedVstValidatePreset, 0.f);
    const std::string shown = Shown();
    const auto lineBreak = shown.find('\n');
    ASSERT_NE(lineBreak, std::string::npos) << shown;
    const auto trimmed = [](std::string text) {
        text.erase(0, text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    };
    EXPECT_EQ(trimmed(shown.substr(0, lineBreak)), playlist) << shown;
    EXPECT_EQ(trimmed(shown.substr(lineBreak + 1)), "2 Dark Keys") << shown;
    EXPECT_EQ(shown.find('<'), std::string::npos) << "no brackets";
    EXPECT_EQ(OnDisplayParameter(), shown.substr(0, 32));
}

} // namespace HardwareBrowsingTestsLocal
