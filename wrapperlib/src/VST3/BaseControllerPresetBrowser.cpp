// The preset browser of one plug-in instance: its model over the preset
// database, the timer that takes in the set-up's changes, and the console's
// preset access.

#include "VST3/BaseController.h"

#include "CException.h"
#include "CLog.h"
#include "Interfaces/ISpeechOutput.h"
#include "Preset/PresetTables.h"
#include "Preset/UserDataFolder.h"
#include "VST3/PresetManager.h"
#include "PresetDB/BrowserConsoleAccess.h"
#include "PresetDB/BrowseTree.h"
#include "PresetDB/IBrowserPanel.h"
#include "PresetDB/IPresetLoadTarget.h"
#include "PresetDB/PresetBrowserFactory.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetBrowserPump.h"
#include "PresetDB/PresetManagerBrowser.h"
#include "Projects/ProjectController.h"
#include "SharedXmlFile.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Quarvin::WrapperLib
{
namespace
{

// How long no instance of the process must have started before a deferred
// browser opens its database.
constexpr int kBrowserQuietMs = 400;

// Shared by the whole process: a start noted by one instance also holds back the deferred browsers
// of the others. It is atomic, so it can be stored and read without a lock.
std::atomic<int64_t> gLastInstanceStartMs{0};

// The steady clock never jumps with the system time, so the difference of two readings is a true
// elapsed time. A single reading is not a date and means nothing outside this comparison.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The browser's loads tell the plug-in's manager what they are about to apply.
class PluginLoadTarget final : public JuceQuarvinLib::PresetManagerLoadTarget
{
public:
    PluginLoadTarget(JuceQuarvinLib::IPresetManager& manager, PresetManager* plugin)
        : PresetManagerLoadTarget(manager), mPlugin(plugin)
    {
    }
    // Passes the preset and slot on to the plug-in's manager before they are applied. Without such
    // a manager the call does nothing.
    void PrepareLoad(const JuceQuarvinLib::PresetData& preset, uint32_t slot) override
    {
        if (mPlugin != nullptr)
            mPlugin->NoteLoadRequest(preset, slot);
    }

private:
    // Not owned and may be null; it has to outlive this target, which DestroyPresetBrowser
    // releases last.
    PresetManager* mPlugin;
};

// The instrument's name in the shared table ("Solvane"), the browser's
// default instrument.
std::string OwnInstrumentName()
{
    const JuceQuarvinLib::InstrumentEntry* own = JuceQuarvinLib::FindInstrument(JuceQuarvinLib::kOwnInstrumentId);
    return own != nullptr ? own->mName : std::string();
}

// What a GUI file says of the browser: its "database" element and that
// element's instrument list, when it has them.
struct SBrowserSection
{
    // False when the path is empty, the file could not be loaded or it has no "rootnode".
    // ReadBrowserInstruments relies on this to tell an unreadable file from one that merely lacks
    // a "database" element.
    bool mRead = false;
    bool mHasDatabase = false;
    // Unset means the attribute is absent, which selects the default instrument. An attribute that
    // is present counts as a list, whatever its text.
    std::optional<std::string> mInstruments;
};

// Read once per version of the file for the whole process, as the editor's
// build reads it too: a host loading a project makes many instances of one
// GUI file.
SBrowserSection ReadBrowserSection(const std::string& path)
{
    SBrowserSection section;
    // The shared pointer keeps the parsed tree alive while the node pointers below point into it.
    // What is returned is copied out, so the section does not depend on the document.
    const std::shared_ptr<const xml_tools::XmlFileDocument> document =
        path.empty() ? nullptr : xml_tools::LoadSharedXmlFile(path);
    const xml_tools::Node* root = document ? document->document.first_node("rootnode") : nullptr;
    if (root == nullptr)
        return section;
    section.mRead = true;
    const xml_tools::Node* database = root->first_node("database");
    section.mHasDatabase = database != nullptr;
    if (database != nullptr)
        if (const xml_tools::Attribute* listed = database->first_attribute("instruments"))
            section.mInstruments = std::string(listed->value(), listed->value_size());
    return section;
}

} // namespace

// Each call restarts the quiet period that OnDeferredBrowserTimer waits for, in every instance
// that still has a browser pending.
void BaseController::NoteInstanceStarting()
{
    gLastInstanceStartMs.store(NowMs());
}

// Falls back to the own instrument when no list was set. The result is false when there is no
// preset manager or the model could not be made.
bool BaseController::CreatePresetBrowser(const std::string& databasePath)
{
    std::vector<std::string> names = mBrowserInstruments;
    if (names.empty())
        names.push_back(OwnInstrumentName());
    return CreatePresetBrowserController(databasePath, names, IsSoundStoreEnabled());
}

// Gives an empty list when the GUI file can't be read, the own instrument when the file names
// none, and otherwise the names in their listed order. An unknown name throws rather than being
// skipped, so one bad entry rejects the whole list.
std::vector<std::string> BaseController::ReadBrowserInstruments() const
{
    namespace J = JuceQuarvinLib;
    std::vector<std::string> result;
    const SBrowserSection section = ReadBrowserSection(mGUIXML);
    if (!section.mRead)
    {
        CLog::Log("init", CLog::kError, "GUI XML file not found for database initialization ", mGUIXML);
        return result;
    }
    const std::string ownName = OwnInstrumentName();
    if (!section.mHasDatabase)
    {
        if (!ownName.empty())
            result.push_back(ownName);
        return result;
    }
    if (section.mInstruments)
    {
        const std::string& value = *section.mInstruments;
        // Splits at commas without trimming. For "A,B" the first pass finds the comma at 1, takes
        // "A" and moves start to 2; the second finds no comma, takes "B" and ends. A space after a
        // comma stays part of the name and takes part in the lookup.
        for (size_t start = 0;;)
        {
            const size_t comma = value.find(',', start);
            std::string name = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            // Both lookups answer 0 for a name they don't know. Either form of the name is
            // accepted, and it goes into the result as written, not converted to the other form.
            if (J::GetInstrumentIndexFromName(name) == 0 && J::GetInstrumentIndexFromDisplayName(name) == 0)
                throw CException("Error: Unknown instrument name '" + name + "' in gui xml. ", __FILE__, __LINE__);
            result.push_back(std::move(name));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        return result;
    }
    if (J::GetInstrumentIndexFromName(ownName) == 0)
        throw CException("Error: Unknown default instrument name '" + ownName + "' for browser config. ", __FILE__,
                         __LINE__);
    result.push_back(ownName);
    return result;
}

// Replaces any existing browser with a new one, built from the bottom up: load target, model,
// manager browser, browse tree, pump. Each takes a pointer or reference to earlier ones, so
// DestroyPresetBrowser has to release the users before what they use.
bool BaseController::CreatePresetBrowserController(const std::string& databasePath,
                                                   const std::vector<std::string>& instrumentNames,
                                                   bool withSoundStore)
{
    // This also clears the deferred path and stops its timer, so a browser made directly is not
    // made a second time by a later tick.
    DestroyPresetBrowser();
    if (!mPresetManager)
        return false;
    // As initialize found it, before any browser opened (and so made) the
    // file; a browser made again later looks now.
    const bool existed = std::exchange(mNotedPresetDatabase, {}) == databasePath
                             ? mNotedPresetDatabaseExisted
                             : JuceQuarvinLib::SomethingExistsAt(databasePath);
    try
    {
        // Made before the model, which receives it as a plain pointer; the member owns it.
        mPresetLoadTarget = std::make_unique<PluginLoadTarget>(*mPresetManager, GetPluginPresetManager());
        if (withSoundStore && !JuceQuarvinLib::HasPresetBrowserFactory())
            CLog::Log("database", CLog::kWarning, "No sound store in this bundle: the plain preset browser is made");
        mPresetBrowser = JuceQuarvinLib::MakePresetBrowserModel(databasePath, mPresetLoadTarget.get(),
                                                              mPresetManager.get(), withSoundStore);
        mPresetBrowser->SetDatabaseExisted(existed);
        // The browser lists exactly these instruments' presets.
        mPresetBrowser->AddInstruments(instrumentNames, true);
        for (const std::string& folder : mExtraPresetsFolders)
            mPresetBrowser->AddPresetsFolder(folder);
    }
    catch (const std::exception& e)
    {
        CLog::Log("database", CLog::kError, "preset browser not created: ", e.what());
        // Takes down whatever the failed attempt left behind, so a null mPresetBrowser reliably
        // means that there is no browser.
        DestroyPresetBrowser();
        return false;
    }
    mConsolePresetAccess = std::make_unique<JuceQuarvinLib::BrowserConsoleAccess>(*mPresetBrowser, *mPresetManager);
    mManagerBrowser = std::make_unique<JuceQuarvinLib::PresetManagerBrowser>(*mPresetBrowser);
    mManagerBrowser->SetPresetManager(mPresetManager.get());
    // A failure here is only logged: the browser is still set up and the function still returns
    // true.
    try
    {
        mManagerBrowser->CreatePlaylistController();
    }
    catch (const std::exception& e)
    {
        CLog::Log("database", CLog::kError, "Playlists not created: ", e.what());
    }
    // Both registrations hand out the same object as a plain pointer, so it must be withdrawn from
    // the manager before it is destroyed.
    mPresetManager->SetPresetBrowser(mManagerBrowser.get());
    mPresetManager->SetPlaylistSelection(mManagerBrowser.get());
    // The callbacks capture this and look the members up at each call instead of keeping pointers
    // to them. During teardown the manager browser goes before the tree, so a late call finds null
    // and does nothing.
    JuceQuarvinLib::BrowseTree::Services services;
    services.mSendHardwareDisplay = [this](const std::string& text) { ShowOnHardwareDisplay(text); };
    services.mSpeak = [this](const std::string& text) {
        if (ISpeechOutput* speech = GetSpeechOutput(); speech != nullptr && !text.empty())
            speech->Speak(text);
    };
    services.mSetSpeechPrefix = [this](const std::string& prefix) {
        if (ISpeechOutput* speech = GetSpeechOutput())
            speech->SetPrefix(prefix);
    };
    // The browser panel of the open editor, when there is one.
    services.mResultListChanged = [this] {
        if (JuceQuarvinLib::IBrowserPanel* panel = mPresetBrowser ? mPresetBrowser->GetBrowserPanel() : nullptr)
            panel->OnResultsChanged();
    };
    services.mCloseAllPanels = [this] {
        if (JuceQuarvinLib::IBrowserPanel* panel = mPresetBrowser ? mPresetBrowser->GetBrowserPanel() : nullptr)
            panel->CloseAllPanels();
    };
    services.mSetHardwareBrowsingValue = [this](int value) {
        if (mPresetManager)
            mPresetManager->SetHardwareFilterMode(static_cast<float>(value));
    };
    services.mSetHardwareCategoryValue = [this](int category) {
        if (mPresetManager)
            mPresetManager->SetHardwareFilterDisplay(static_cast<float>(category));
    };
    services.mCurrentPresetName = [this]() -> std::string {
        return mPluginPresetManager != nullptr ? mPluginPresetManager->GetState().mPresetData.mId.mName : std::string();
    };
    services.mPlaylists = [this]() -> JuceQuarvinLib::PlaylistController* {
        return mManagerBrowser ? mManagerBrowser->GetPlaylistController() : nullptr;
    };
    // Playlist mode: the project list marks a current project.
    services.mPlaylistListShown = [this] {
        JuceQuarvinLib::ProjectController* projects =
            mManagerBrowser ? mManagerBrowser->GetProjectController() : nullptr;
        return projects != nullptr && projects->IsActiveProjectShown();
    };
    // The panel's buttons stand for the tree's nodes while an editor shows it.
    services.mPanelView = [this](const std::string& name) -> JuceQuarvinLib::IBrowseNodeView* {
        JuceQuarvinLib::IBrowserPanel* panel = mPresetBrowser ? mPresetBrowser->GetBrowserPanel() : nullptr;
        return panel != nullptr ? panel->GetBrowseNodeView(name) : nullptr;
    };
    services.mEnterLibraryMode = [this](int kind) {
        if (mPresetBrowser)
            mPresetBrowser->EnterLibraryMode(kind);
    };
    services.mLeaveLibraryModes = [this] {
        if (mPresetBrowser)
            mPresetBrowser->LeaveLibraryModes();
    };
    // The playlists section of the tree: the projects of the playlists,
    // highlighted in and opened through the project list.
    const auto projects = [this]() -> JuceQuarvinLib::ProjectController* {
        return mManagerBrowser ? mManagerBrowser->GetProjectController() : nullptr;
    };
    // The helper is captured by value because the callbacks outlive this function; a reference to
    // the local would dangle.
    services.mProjectNames = [projects]() -> std::vector<std::string> {
        JuceQuarvinLib::ProjectController* controller = projects();
        return controller != nullptr ? controller->GetProjectNames() : std::vector<std::string>();
    };
    services.mHighlightProject = [projects](int index) {
        JuceQuarvinLib::ProjectController* controller = projects();
        if (controller == nullptr || controller->GetProjectList() == nullptr)
            return;
        controller->GetProjectList()->HighlightItem(index);
    };
    services.mOpenProject = [projects](int index, const std::string& name) {
        JuceQuarvinLib::ProjectController* controller = projects();
        if (controller == nullptr || name.empty())
            return;
        // With a project list, opening goes through it. Without one the project is loaded
        // directly, and only when it is not already the current one.
        if (controller->GetProjectList() != nullptr)
            controller->GetProjectList()->OpenProject(index, name);
        else if (name != controller->GetCurrentProjectName())
            controller->LoadProject(name, false, false, true);
    };
    mHardwareBrowser = std::make_unique<JuceQuarvinLib::BrowseTree>(*mPresetBrowser, std::move(services));
    // The model outlives the tree during teardown, so the listener checks that the tree still
    // exists.
    mPresetBrowser->SetBrowserPanelListener([this] {
        if (mHardwareBrowser)
            mHardwareBrowser->BuildBrowseTree();
    });
    // A turn at a preset list steps through the result rows.
    mHardwareBrowser->SetBrowseTreeFlag(true);
    mHardwareBrowser->BuildBrowseTree();
    // The pump starts the set-up, or waits while another process runs one.
    mPresetBrowserPump = std::make_unique<PresetBrowserPump>(*mPresetBrowser);
    // The playlist section is filled from the project names as they stand after the import, so the
    // import has to come first.
    mPresetBrowserPump->SetSettledHook([this] {
        if (!mManagerBrowser)
            return;
        mManagerBrowser->ImportPlaylistLegacy();
        if (JuceQuarvinLib::ProjectController* projects = mManagerBrowser->GetProjectController();
            projects != nullptr && mHardwareBrowser)
            mHardwareBrowser->AddPlaylistSection(projects->GetProjectNames());
    });
    return true;
}

bool BaseController::CreateDeferredPresetBrowser()
{
    if (mDeferredPresetDatabase.empty())
        return false;
    // The path is moved out before the call because creation takes it by reference and
    // DestroyPresetBrowser clears the member on the way. It also makes this a single attempt:
    // after a failure no path is left to try again.
    const std::string path = std::exchange(mDeferredPresetDatabase, {});
    return CreatePresetBrowser(path);
}

// Starts the wait only when a path is pending and processing has begun. Further calls leave a
// running timer alone, as restarting it each time would keep putting the browser off.
void BaseController::CreatePresetBrowserAfterFirstBlock()
{
    if (!mDeferredPresetDatabase.empty() && mProcessCalled.load() && !mDeferredBrowserTimer.IsRunning())
        mDeferredBrowserTimer.Start(kBrowserQuietMs);
}

void BaseController::OnDeferredBrowserTimer()
{
    try
    {
        // With an instance started at 1000 ms, a tick at 1300 sees 300 < 400 and waits, while one
        // at 1700 sees 700 and goes on. When no path is pending any more there is nothing to wait
        // for, and the timer is stopped.
        if (NowMs() - gLastInstanceStartMs.load() < kBrowserQuietMs && !mDeferredPresetDatabase.empty())
            return; // instances are still arriving: the next tick
        // Stopped before the attempt, so an exception from it can't leave the timer ticking.
        mDeferredBrowserTimer.Stop();
        CreateDeferredPresetBrowser();
    }
    catch (const std::exception& e)
    {
        CLog::Log("preset", CLog::kError, "Deferred preset browser not made: ", e.what());
    }
    catch (...)
    {
        CLog::Log("preset", CLog::kError, "Deferred preset browser not made");
    }
}

// Makes a pending browser at once, without waiting for the quiet period, for callers that need it
// now. The reference holds until the browser is destroyed or made again.
JuceQuarvinLib::PresetBrowserModel& BaseController::CheckPresetBrowser()
{
    if (!mPresetBrowser)
        CreateDeferredPresetBrowser();
    if (!mPresetBrowser)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *mPresetBrowser;
}

// Works on a partly built browser as well as on none, which the failure path of the creation and
// its opening call both need.
void BaseController::DestroyPresetBrowser()
{
    // A console import still running uses the playlists: it ends first.
    mConsolePresetAccess.reset();
    mDeferredBrowserTimer.Stop();
    mDeferredPresetDatabase.clear();
    if (mPresetManager)
        mPresetManager->SetBrowserMaker({});
    // The pump works on the model and its settled hook uses the manager browser and the tree, so
    // it goes before all three.
    mPresetBrowserPump.reset();
    if (mPresetManager && mManagerBrowser)
    {
        // Withdrawn only if the manager still points to this object, so a browser registered by
        // someone else stays in place.
        if (mPresetManager->GetPresetBrowser() == mManagerBrowser.get())
            mPresetManager->SetPresetBrowser(nullptr);
        // Whether a selection exists is asked first, because GetPlaylistSelection returns a
        // reference and has no null to compare.
        if (mPresetManager->IsPresetBrowserControllerCreated() &&
            &mPresetManager->GetPlaylistSelection() == mManagerBrowser.get())
            mPresetManager->SetPlaylistSelection(nullptr);
    }
    mManagerBrowser.reset();
    mHardwareBrowser.reset();
    mPresetBrowser.reset();
    mPresetLoadTarget.reset();
}

} // namespace Quarvin::WrapperLib
