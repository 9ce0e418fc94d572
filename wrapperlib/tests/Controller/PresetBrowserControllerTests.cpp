// The preset browser inside the controller: a search picks a preset and its
// values reach the parameters; bank select and program change step through
// the result list; the console finds and loads presets through it.

#include "ControllerFixture.h"

#include "../PresetDB/PresetDbFixture.h"
#include "../Support/ErrorLogCapture.h"

#include "Console/ConsolePresetAccess.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetFiles.h"
#include "PresetDB/PresetBrowserFactory.h"
#include "PresetDB/PresetBrowserModel.h"
#include "VST3/UndoSystem.h"
#include "VST3/ControllerTables.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace PresetBrowserControllerTestsLocal
{

using namespace Steinberg;
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;

namespace
{
class PresetBrowserControllerTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        c = MakeController();
        mParam = FindPresetFloatParam(*c);
        ASSERT_NE(mParam, kInvalidParamId);
        const std::string name = c->GetParamDescProxy().GetDescriptor(0, mParam).mName;
        // Banks in list order: "Bank A" (factory) then "Bank B".
        const struct
        {
            const char* mName;
            const char* mBank;
            bool mFactory;
            float mValue;
        } presets[] = {{"Bright Keys", "Bank A", true, 0.9f},
                       {"Dark Keys", "Bank A", true, 0.1f},
                       {"Soft Pad", "Bank B", false, 0.3f},
                       {"Wide Pad", "Bank B", false, 0.7f}};
        for (const auto& p : presets)
        {
            J::PresetDataId id = J::TestSupport::MakeId(p.mName, p.mBank, p.mFactory, "Keys", "", "Ada");
            const auto folder = mFolder.Path() / "Solvane X3" / (p.mFactory ? "Factory" : "User") / p.mBank;
            std::filesystem::create_directories(folder);
            J::PresetData preset;
            preset.mId = id;
            preset.mValues[name] = p.mValue;
            std::ofstream(folder / (std::string(p.mName) + ".preset")) << J::WritePresetDataToString(preset);
        }
    }

    J::PresetBrowserModel& Browser()
    {
        c->GetPresetManager()->SetPresetsRoot(mFolder.Path().string());
        EXPECT_TRUE(c->CreatePresetBrowser(mFolder.DatabasePath()));
        J::PresetBrowserModel* browser = c->GetPresetBrowser();
        browser->WaitForSetup();
        browser->ProcessDatabaseChanges();
        return *browser;
    }

    float Value() { return static_cast<float>(c->getParamNormalized(mParam)); }

    J::TestSupport::ScopedFolder mFolder{"controller"};
    ControllerPtr c;
    uint32_t mParam = kInvalidParamId;
};
} // namespace

TEST_F(PresetBrowserControllerTests, ASearchPicksAPresetAndItsValuesReachTheParameters)
{
    ScopedMessageThreadAccess access;
    J::PresetBrowserModel& browser = Browser();
    ASSERT_EQ(browser.GetRows().size(), 4u);
    browser.SetSearchText("bright");
    ASSERT_EQ(browser.GetRows().size(), 1u);
    ASSERT_EQ(browser.LoadPresetFromIndex(0), J::PresetLoadResult::kLoaded);
    EXPECT_NEAR(Value(), 0.9f, 1e-6);
    EXPECT_EQ(c->GetPresetManager()->GetState().mPresetData.mId.mName, "Bright Keys");
}

// The hardware display after a load from the real browser: a step shows the
// bank and the preset on two lines; a load asked for elsewhere only the label.
TEST_F(PresetBrowserControllerTests, LoadFeedbackComesFromTheBrowser)
{
    ScopedMessageThreadAccess access;
    J::PresetBrowserModel& browser = Browser();
    const auto display = c->GetReservedInternalParamIdEntry(kReservedHardwareDisplay, 0);
    ASSERT_TRUE(display.has_value());
    const auto shown = [&] {
        uint32_t size = 0;
        const uint8_t* data = nullptr;
        EXPECT_TRUE(c->GetInternalParamData(*display, size, data));
        const std::string held(reinterpret_cast<const char*>(data), size);
        return held.substr(0, held.find('\0'));
    };
    ASSERT_EQ(browser.StepAndLoad(1), 0);
    EXPECT_NE(shown().find("Bank A"), std::string::npos) << shown();
    EXPECT_NE(shown().find("Bright Keys"), std::string::npos) << shown();
    EXPECT_FALSE(c->GetPresetManager()->GetPresetBrowser()->GetBrowseMarks().mNextStep) << "marks last one load";

    ASSERT_EQ(browser.LoadPresetFromPath(browser.GetRows()[1].mFilePath), J::PresetLoadResult::kLoaded);
    EXPECT_EQ(shown(), "Preset:\nDark Keys");
}

TEST_F(PresetBrowserControllerTests, APresetSavedThroughTheManagerIsInTheResultsAtOnce)
{
    ScopedMessageThreadAccess access;
    J::PresetBrowserModel& browser = Browser();
    J::IPresetManager& manager = *c->GetPresetManager();
    J::IPresetBrowser* link = manager.GetPresetBrowser();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetDatabaseFolder(), mFolder.Path().string());
    J::PresetData live = manager.GetLivePresetData(0);
    live.mId = J::TestSupport::MakeId("Warm Keys", "Bank C", false, "Keys", "", "Ada");
    ASSERT_TRUE(manager.SavePresetFileAndUpdatePresetList(live, 0, false, 0));
    EXPECT_EQ(browser.GetRows().size(), 5u);
    browser.SetSearchText("warm");
    ASSERT_EQ(browser.GetRows().size(), 1u);
    EXPECT_EQ(link->FindPresetFile(live.mId, true), browser.GetRows()[0].mFilePath);
    EXPECT_TRUE(link->PackExists("Bank C"));
    EXPECT_TRUE(link->PresetNameExists("Warm Keys"));
    EXPECT_FALSE(link->PresetNameExists("Cold Keys"));

    c->DestroyPresetBrowser();
    EXPECT_EQ(manager.GetPresetBrowser(), nullptr);
}

TEST_F(PresetBrowserControllerTests, UndoAfterABrowserLoadBringsThePreviousSoundBack)
{
    ScopedMessageThreadAccess access;
    J::PresetBrowserModel& browser = Browser();
    ASSERT_EQ(browser.LoadPresetFromIndex(0), J::PresetLoadResult::kLoaded);
    ASSERT_NEAR(Value(), 0.9f, 1e-6);
    // A file that is no preset changes nothing and leaves the history working.
    const std::string broken = (mFolder.Path() / "broken.preset").string();
    std::ofstream(broken) << "not a preset";
    EXPECT_EQ(browser.LoadPresetFromPath(broken), J::PresetLoadResult::kNotAPreset);
    EXPECT_TRUE(c->GetUndoSystem().IsEnabled());
    // Changes close together make one undo step: the second pick comes later.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(browser.LoadPresetFromIndex(2), J::PresetLoadResult::kLoaded);
    ASSERT_NEAR(Value(), 0.3f, 1e-6);

    ASSERT_TRUE(c->GetUndoSystem().CanUndo());
    c->GetUndoSystem().Undo();
    EXPECT_NEAR(Value(), 0.9f, 1e-6);
    EXPECT_EQ(c->GetPresetManager()->GetState().mPresetData.mId.mName, "Bright Keys");
}

TEST_F(PresetBrowserControllerTests, BankSelectAndProgramChangeLoadTheNthPresetOfTheBank)
{
    ScopedMessageThreadAccess access;
    Browser();
    const uint32_t first = c->GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0);
    const int32_t program0 = c->mSpecialParamIds.mReservedVst[0][kReservedVstProgramChange];
    ASSERT_NE(first, kInvalidParamId);
    ASSERT_NE(program0, -1);
    // Bank 1 on channel 0, then its second program.
    EXPECT_EQ(c->setParamNormalized(first + 0, 1. / 127.), kResultOk);
    EXPECT_EQ(c->setParamNormalized(static_cast<Vst::ParamID>(program0), 1. / 127.), kResultOk);
    EXPECT_NEAR(Value(), 0.7f, 1e-6);
    // Bank 0, first program; a bank beyond the list keeps the bank.
    EXPECT_EQ(c->setParamNormalized(first + 0, 0.), kResultOk);
    EXPECT_EQ(c->setParamNormalized(first + 0, 9. / 127.), kResultOk);
    EXPECT_EQ(c->setParamNormalized(static_cast<Vst::ParamID>(program0), 0.), kResultOk);
    EXPECT_NEAR(Value(), 0.9f, 1e-6);
    // A program beyond the list loads nothing; a value that is no number is refused.
    EXPECT_EQ(c->setParamNormalized(static_cast<Vst::ParamID>(program0), 100. / 127.), kResultOk);
    EXPECT_EQ(c->setParamNormalized(static_cast<Vst::ParamID>(program0), std::nan("")), kResultFalse);
    EXPECT_NEAR(Value(), 0.9f, 1e-6);
}

// Creating an instance opens no database: its browser is made after the
// first processed block once no instance of the process has started or
// reached its first block for a moment (a host loading a project makes many
// in a row), or at its first use.
TEST_F(PresetBrowserControllerTests, TheBrowserWaitsForTheFirstBlockAndQuietOrItsFirstUse)
{
    ScopedMessageThreadAccess access;
    EXPECT_EQ(c->GetPresetBrowser(), nullptr) << "made by initialize";
    c->DestroyPresetBrowser();
    c->GetPresetManager()->SetPresetsRoot(mFolder.Path().string());
    c->DeferPresetBrowser(mFolder.DatabasePath());
    c->ResetProcessCalled();
    c->RunDeferredWork();
    EXPECT_EQ(c->GetPresetBrowser(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(mFolder.DatabasePath()));

    StereoOutputBlock block(64);
    ASSERT_EQ(c->process(block.data), kResultOk);
    c->RunDeferredWork();
    EXPECT_EQ(c->GetPresetBrowser(), nullptr) << "the drain after the first block only starts the wait";
    // Another instance starts: the wait goes on.
    BaseController::NoteInstanceStarting();
    c->OnDeferredBrowserTimer();
    EXPECT_EQ(c->GetPresetBrowser(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(mFolder.DatabasePath()));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // An instance whose making ended only now (its first block) keeps the
    // wait going as well.
    c->ResetProcessCalled();
    ASSERT_EQ(c->process(block.data), kResultOk);
    c->OnDeferredBrowserTimer();
    EXPECT_EQ(c->GetPresetBrowser(), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    c->OnDeferredBrowserTimer();
    ASSERT_NE(c->GetPresetBrowser(), nullptr);
    c->GetPresetBrowser()->WaitForSetup();
    c->GetPresetBrowser()->ProcessDatabaseChanges();
    EXPECT_EQ(c->GetPresetBrowser()->GetRows().size(), 4u);

    // Before any block, the first use makes it.
    c->DestroyPresetBrowser();
    c->ResetProcessCalled();
    c->DeferPresetBrowser(mFolder.DatabasePath());
    EXPECT_NO_THROW(c->CheckPresetBrowser());
}

TEST_F(PresetBrowserControllerTests, WithoutABrowserBankSelectIsRefused)
{
    ScopedMessageThreadAccess access;
    c->DestroyPresetBrowser();
    ASSERT_EQ(c->GetPresetBrowser(), nullptr);
    EXPECT_EQ(c->GetConsolePresetAccess(), nullptr);
    const uint32_t first = c->GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0);
    EXPECT_EQ(c->setParamNormalized(first + 0, 1. / 127.), kResultFalse);
}

TEST_F(PresetBrowserControllerTests, TheConsoleFindsAndLoadsPresetsThroughTheBrowser)
{
    ScopedMessageThreadAccess access;
    Browser();
    IConsolePresetAccess* console = c->GetConsolePresetAccess();
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(console->BankExists("Bank B"));
    EXPECT_FALSE(console->BankExists("Bank' OR 1=1 --"));
    EXPECT_EQ(console->ListPresetNames("Wi", "", 0), std::vector<std::string>{"Wide Pad"});
    EXPECT_EQ(console->ListBankNames("", "Soft Pad", 0), std::vector<std::string>{"Bank B"});
    EXPECT_EQ(console->ListInstrumentNames("Sol", "", ""), std::vector<std::string>{"Solvane X3"});
    // Completion ignores the case of ASCII letters; the prefix is a pattern
    // whose "%" and "_" match anything, and a value: a quote stays text.
    EXPECT_EQ(console->ListPresetNames("wI", "", 0), std::vector<std::string>{"Wide Pad"});
    EXPECT_EQ(console->ListPresetNames("%Pad", "", 0), (std::vector<std::string>{"Soft Pad", "Wide Pad"}));
    EXPECT_EQ(console->ListBankNames("bank _", "", 0), (std::vector<std::string>{"Bank A", "Bank B"}));
    EXPECT_TRUE(console->ListPresetNames("' OR 1=1 --", "", 0).empty());
    // An instrument the browser does not show finds nothing.
    EXPECT_TRUE(console->ListPresetNames("", "", 99).empty());
    EXPECT_TRUE(console->ListBankNames("", "", 99).empty());
    EXPECT_TRUE(console->FindPresetFiles("Soft Pad", "Bank B", 99).empty());
    const auto found = console->FindPresetFiles("Soft Pad", "Bank B", 6);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].second, 6);
    EXPECT_TRUE(console->LoadPresetFromPath(0, found[0].first, 3));
    EXPECT_NEAR(Value(), 0.3f, 1e-6);
    EXPECT_FALSE(console->ImportPresets(found[0].first));
}

TEST_F(PresetBrowserControllerTests, TheConsoleImportsABundleAndKnownPresetsComeInAsANewBank)
{
    ScopedMessageThreadAccess access;
    Browser();
    IConsolePresetAccess* console = c->GetConsolePresetAccess();
    ASSERT_NE(console, nullptr);
    const auto found = console->FindPresetFiles("Soft Pad", "Bank B", 0);
    ASSERT_EQ(found.size(), 1u);
    J::PresetData soft;
    ASSERT_TRUE(J::ReadPresetFile(found[0].first, soft, J::kReadConvert));
    const std::filesystem::path bundle = mFolder.Path() / "export" / "Pads.tonx";
    std::filesystem::create_directories(bundle.parent_path());
    ASSERT_TRUE(c->GetPresetManager()->Export(bundle.string(), {soft}));

    EXPECT_FALSE(console->ImportPresets("export/Pads.tonx"));
    EXPECT_FALSE(console->ImportPresets(bundle.parent_path().string()));
    EXPECT_FALSE(console->BankExists("Bank B_1"));
    // The database knows the exported preset, so its import takes a new bank.
    J::IPresetManager& manager = *c->GetPresetManager();
    J::PresetDataId inNewBank = soft.mId;
    inNewBank.mPackName = "Bank B_1";
    inNewBank.mIsFactory = false;
    EXPECT_TRUE(manager.IsPresetInDatabase(soft.mId, false));
    EXPECT_FALSE(manager.IsPresetInDatabase(inNewBank, false));
    EXPECT_TRUE(console->ImportPresets(bundle.string()));
    EXPECT_TRUE(console->BankExists("Bank B_1"));
    EXPECT_TRUE(manager.IsPresetInDatabase(inNewBank, true)) << "imported as a user preset";
    inNewBank.mIsFactory = true;
    EXPECT_FALSE(manager.IsPresetInDatabase(inNewBank, true));
    EXPECT_TRUE(manager.IsPresetInDatabase(inNewBank, false));
    const auto imported = console->FindPresetFiles("Soft Pad", "Bank B_1", 0);
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_TRUE(console->LoadPresetFromPath(0, imported[0].first, 3));
    EXPECT_NEAR(Value(), 0.3f, 1e-6);
}

// The toolbar asks the manager what kind of load starts (when the browser
// reports it) and ends (when the current preset changes): both answers
// belong to the preset being applied, not to the one before it.
TEST_F(PresetBrowserControllerTests, TheManagerTellsAMultiLoadAndAPreviewFromTheStartOfTheLoad)
{
    ScopedMessageThreadAccess access;
    J::PresetBrowserModel& browser = Browser();
    J::IPresetManager& manager = *c->GetPresetManager();
    J::PresetData multi;
    multi.mId = J::TestSupport::MakeId("Layered", "Bank B", false, "Keys", "", "Ada");
    multi.mId.mMode = 1;
    const auto multiPath = mFolder.Path() / "Layered.preset";
    std::ofstream(multiPath) << J::WritePresetDataToString(multi);
    const auto preview = c->GetParamDescProxy().GetParamId(0, "Preview Mode");
    ASSERT_TRUE(preview.has_value());

    struct Seen
    {
        bool mMulti;
        bool mPreview;
        bool operator==(const Seen& other) const { return mMulti == other.mMulti && mPreview == other.mPreview; }
    };
    std::vector<Seen> starts;
    browser.SetLoadResultListener([&](J::PresetLoadResult result) {
        if (result == J::PresetLoadResult::kLoaded)
            starts.push_back({manager.IsMultiPartLoad(), manager.IsCurrentPresetPreview()});
    });
    const auto load = [&](const std::string& path, float previewValue) {
        c->PerformEdit(kOriginInternal, *preview, ParamValue(previewValue));
        EXPECT_EQ(browser.LoadPresetFromPath(path), J::PresetLoadResult::kLoaded) << path;
        return Seen{manager.IsMultiPartLoad(), manager.IsCurrentPresetPreview()};
    };
    const std::string single = browser.GetRows()[0].mFilePath;
    EXPECT_EQ(load(multiPath.string(), 0.f), (Seen{true, false}));
    EXPECT_EQ(load(single, 1.f), (Seen{false, true}));
    EXPECT_EQ(load(single, 0.f), (Seen{false, false}));
    EXPECT_EQ(starts, (std::vector<Seen>{{true, false}, {false, true}, {false, false}}));
}

// The bundle's store module registers its browser; an instance makes that
// browser only while it answers that the store is enabled (the product's
// controller does, the base controller does not), and without the module
// even a store instance gets the plain browser.
struct StoreBrowser : J::PresetBrowserModel
{
    using J::PresetBrowserModel::PresetBrowserModel;
};
struct StoreController : TestController
{
    bool IsSoundStoreEnabled() const override { return true; }
};

TEST_F(PresetBrowserControllerTests, TheStoreAnswerOfTheInstanceChoosesItsBrowser)
{
    ScopedMessageThreadAccess access;
    // The kind of browser made, and "+warned" when the instance was told
    // that its bundle has no store.
    const auto kindOf = [this](BaseController& controller) -> std::string {
        controller.DestroyPresetBrowser();
        controller.GetPresetManager()->SetPresetsRoot(mFolder.Path().string());
        controller.DeferPresetBrowser(mFolder.DatabasePath());
        ErrorLogCapture log({"database"}, "warning");
        J::PresetBrowserModel& browser = controller.CheckPresetBrowser();
        browser.WaitForSetup();
        EXPECT_NE(controller.GetPresetManager()->GetPresetBrowser(), nullptr) << "the manager has it";
        std::string kind = dynamic_cast<StoreBrowser*>(&browser) != nullptr ? "store" : "plain";
        if (log.Logged("No sound store in this bundle: the plain preset browser is made"))
            kind += "+warned";
        controller.DestroyPresetBrowser();
        return kind;
    };
    std::unique_ptr<StoreController, ControllerDeleter> store(new StoreController());
    store->initialize(nullptr);
    EXPECT_FALSE(c->IsSoundStoreEnabled());
    EXPECT_TRUE(store->IsSoundStoreEnabled());
    EXPECT_EQ(kindOf(*store), "plain+warned") << "no store module registered";
    EXPECT_EQ(kindOf(*c), "plain") << "an instance without the store asks for none";

    struct Registered
    {
        Registered()
        {
            J::SetPresetBrowserFactory([](const std::string& path, J::IPresetLoadTarget* target,
                                          J::IPresetManager*) -> std::unique_ptr<J::PresetBrowserModel> {
                return std::make_unique<StoreBrowser>(path, target);
            });
        }
        ~Registered() { J::SetPresetBrowserFactory({}); }
    } registered;
    EXPECT_EQ(kindOf(*store), "store");
    EXPECT_EQ(kindOf(*c), "plain");
    store->terminate();
}

// The GUI file's "database" element names the instruments whose presets the
// browser lists; an unknown name fails the instance's initialize, and a GUI
// file without "rootnode" leaves it without a browser.
struct DatabaseElementCase
{
    const char* mHow;
    const char* mGui;
    tresult mInitialized;
    std::vector<std::string> mKeys; // empty: no browser
    const char* mLogged;
};

class BrowserInstrumentsOfTheGuiFile : public ::testing::TestWithParam<DatabaseElementCase>
{
protected:
    void SetUp() override
    {
        TestRoot();
        mKept = ReadWhole(mGui);
    }
    void TearDown() override { std::ofstream(mGui, std::ios::binary | std::ios::trunc) << mKept; }
    static std::string ReadWhole(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    const std::filesystem::path mGui = TestRoot() / "resources" / "Solvane X3_gui.xml";
    std::string mKept;
};

TEST_P(BrowserInstrumentsOfTheGuiFile, ListsTheNamedInstrumentsOrFailsOnAnUnknownOne)
{
    const DatabaseElementCase& t = GetParam();
    std::ofstream(mGui, std::ios::binary | std::ios::trunc) << t.mGui;
    ScopedMessageThreadAccess access;
    ControllerPtr c = MakeController(false);
    tresult result = kResultFalse;
    std::string thrown;
    {
        // With an output on, the failure's report goes on to the caller.
        ErrorLogCapture log({"init"});
        try
        {
            result = c->initialize(nullptr);
        }
        catch (const std::logic_error& e)
        {
            thrown = e.what();
        }
        EXPECT_TRUE(log.Logged(t.mLogged) || thrown.rfind(t.mLogged, 0) == 0) << log.Text() << thrown;
    }
    EXPECT_EQ(!thrown.empty(), t.mInitialized != kResultOk) << thrown;
    if (t.mInitialized != kResultOk)
    {
        c->terminate();
        // As shipped, without a log configuration, the host gets the failure result.
        ControllerPtr shipped = MakeController(false);
        EXPECT_EQ(shipped->initialize(nullptr), kResultFalse);
        shipped->terminate();
        return;
    }
    EXPECT_EQ(result, kResultOk);
    if (t.mKeys.empty())
    {
        EXPECT_EQ(c->GetConsolePresetAccess(), nullptr);
        EXPECT_EQ(c->GetPresetBrowser(), nullptr);
    }
    else
    {
        ASSERT_NE(c->GetConsolePresetAccess(), nullptr);
        ASSERT_NE(c->GetPresetBrowser(), nullptr);
        EXPECT_EQ(c->GetPresetBrowser()->GetScope().mInstrumentKeys, t.mKeys);
    }
    c->terminate();
}

INSTANTIATE_TEST_SUITE_P(
    PresetBrowserControllerTests, BrowserInstrumentsOfTheGuiFile,
    ::testing::Values(
        DatabaseElementCase{"display names", "<rootnode><database instruments=\"Solvane X3,Tonehall\"/></rootnode>",
                            kResultOk, {"6", "60"}, ""},
        DatabaseElementCase{"names", "<rootnode><database instruments=\"SolvO,Solvane\"/></rootnode>", kResultOk,
                            {"11", "6"}, ""},
        DatabaseElementCase{"no list", "<rootnode><database/></rootnode>", kResultOk, {"6"}, ""},
        DatabaseElementCase{"no element", "<rootnode><other/></rootnode>", kResultOk, {"6"}, ""},
        DatabaseElementCase{"an unknown name", "<rootnode><database instruments=\"Solvane X3,Nope\"/></rootnode>",
                            kResultFalse, {}, "Error: Unknown instrument name 'Nope' in gui xml. "},
        DatabaseElementCase{"no rootnode", "<other/>", kResultOk, {},
                            "GUI XML file not found for database initialization "}),
    [](const ::testing::TestParamInfo<DatabaseElementCase>& info) {
        std::string name;
        for (const char* c = info.param.mHow; *c != '\0'; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

} // namespace PresetBrowserControllerTestsLocal
