/*
 * Answers a console's lookups of presets, banks and instruments from the preset database and runs
 * the imports it asks for. Each lookup gathers its conditions and bound values in a Lookup,
 * narrows them to the instruments the browser shows and runs one SELECT. Playlist imports start in
 * MakeImporter and then advance in short slices: ImportPlaylist loops on the caller's thread and
 * returns the result, while StartPlaylistImport leaves the work to a timer and reports through a
 * callback. Playlist and project imports are refused until the browser's set-up has settled.
 */
#include "PresetDB/BrowserConsoleAccess.h"

#include "Projects/ProjectController.h"
#include "PresetDB/PlaylistArchiveImport.h"

#include "Preset/IPresetManager.h"
#include "PresetDB/InstrumentCatalogue.h"
#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetBrowserModel.h"
#include "VST3/MessageThread.h"

#include "CLog.h"
#include "SlicePacer.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <utility>

namespace Quarvin::JuceQuarvinLib
{
namespace
{
// The restrictions of a console lookup as conditions with bound values; the
// texts stay values, never statement text.
struct Lookup
{
    // The fixed first condition keeps hidden presets out of every lookup and lets each later one
    // simply append " AND ...".
    std::string mWhere = " WHERE pi.hide_in_browser = 0";
    std::vector<std::string> mTexts;
    std::vector<int64_t> mNumbers;
    // One flag per placeholder, in the order the conditions were added. Texts and numbers sit in
    // separate lists, so this is the only record of how they interleave.
    std::vector<bool> mIsText;

    // The condition must hold exactly one "?", since exactly one value is stored for it; otherwise
    // the later values shift to the wrong placeholders.
    void Text(const std::string& condition, const std::string& value)
    {
        mWhere += " AND " + condition;
        mTexts.push_back(value);
        mIsText.push_back(true);
    }
    void Number(const std::string& condition, int64_t value)
    {
        mWhere += " AND " + condition;
        mNumbers.push_back(value);
        mIsText.push_back(false);
    }
    // Names beginning with the prefix in either case (ASCII letters); the
    // prefix is a LIKE pattern, so "%" and "_" in it match anything.
    void Prefix(const std::string& column, const std::string& prefix)
    {
        Text(column + " LIKE ?", prefix + "%");
    }
    // Merges the two lists back into placeholder order. With bank "A", instrument 3 and prefix
    // "Ba" the flags are true, false, true, which gives "A", 3, "Ba%".
    std::vector<SqlValue> Values() const
    {
        std::vector<SqlValue> values;
        size_t text = 0, number = 0;
        for (bool isText : mIsText)
            values.push_back(isText ? SqlValue(mTexts[text++]) : SqlValue(mNumbers[number++]));
        return values;
    }
};

// An instrument id the browser does not show finds nothing.
bool IsShownInstrument(const PresetBrowserModel& model, int32_t instrument)
{
    // The scope holds its keys as decimal text, so id 12 is sought as "12". Id 0 stands for any
    // shown instrument and passes without a search.
    const auto& keys = model.GetScope().mInstrumentKeys;
    return instrument == 0 || std::find(keys.begin(), keys.end(), std::to_string(instrument)) != keys.end();
}

// For 0 the condition covers all instruments in the scope and goes straight into the text. No
// value is stored for it, so the built condition must not bring a placeholder of its own.
void RestrictInstrument(Lookup& lookup, const PresetBrowserModel& model, int32_t instrument)
{
    if (instrument != 0)
        lookup.Number("pi.instrument_key = ?", instrument);
    else
        lookup.mWhere += " AND (" + BuildInstrumentCondition(model.GetScope().mInstrumentKeys, true) + ")";
}

// The aliases pi, p and i are what the conditions and selected columns refer to. The joins are
// inner ones: a preset without a matching pack or instrument row is not found.
const char* const kFrom = " FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack INNER JOIN Instruments i ON "
                          "i.key_id = pi.instrument_key";

// Select and orderBy become statement text unescaped, so pass only column names fixed in the code,
// never console input. DISTINCT folds a name shared by several presets into one entry.
std::vector<std::string> Names(Database& db, const std::string& select, const Lookup& lookup,
                               const std::string& orderBy)
{
    std::vector<std::string> names;
    db.Execute("SELECT DISTINCT " + select + kFrom + lookup.mWhere + " ORDER BY " + orderBy, lookup.Values(),
               [&](const SqlRow& row) {
                   if (!row.IsNull(0))
                       names.push_back(row.String(0));
               });
    return names;
}
} // namespace

// Compares exactly, case included, and returns the first match. 0 means no match, but the lookups
// below read 0 as any shown instrument, so an unknown name passed on unchecked widens the search
// instead of emptying it.
int32_t BrowserConsoleAccess::GetInstrumentIndexFromName(const std::string& name)
{
    if (name.empty())
        return 0;
    for (int32_t id = 1; id < kInstrumentCount; ++id)
        if (GetInstrumentInfo(id).mName == name)
            return id;
    return 0;
}

int32_t BrowserConsoleAccess::GetInstrumentIndexFromDisplayName(const std::string& name)
{
    // The catalogue's names are its display names.
    return GetInstrumentIndexFromName(name);
}

bool BrowserConsoleAccess::BankExists(const std::string& bank) { return mModel.PackExists(bank); }

bool BrowserConsoleAccess::PresetNameExists(const std::string& name) { return mModel.PresetNameExists(name); }

// Name and bank must match whole, unlike the prefix lists below. An empty bank leaves the bank
// open, so one name can yield several files, each with its own instrument id, sorted by path.
std::vector<std::pair<std::string, int32_t>> BrowserConsoleAccess::FindPresetFiles(const std::string& name,
                                                                                  const std::string& bank,
                                                                                  int32_t instrument)
{
    if (!IsShownInstrument(mModel, instrument))
        return {};
    Lookup lookup;
    lookup.Text("pi.name = ?", name);
    if (!bank.empty())
        lookup.Text("p.name = ?", bank);
    RestrictInstrument(lookup, mModel, instrument);
    std::vector<std::pair<std::string, int32_t>> found;
    mModel.GetDatabase().Execute("SELECT pi.file_path, pi.instrument_key" + std::string(kFrom) + lookup.mWhere +
                                     " ORDER BY pi.file_path",
                                 lookup.Values(), [&](const SqlRow& row) {
                                     found.emplace_back(row.String(0), static_cast<int32_t>(row.Integer(1)));
                                 });
    return found;
}

std::vector<std::string> BrowserConsoleAccess::ListPresetNames(const std::string& prefix, const std::string& bank,
                                                               int32_t instrument)
{
    if (!IsShownInstrument(mModel, instrument))
        return {};
    Lookup lookup;
    if (!bank.empty())
        lookup.Text("p.name = ?", bank);
    RestrictInstrument(lookup, mModel, instrument);
    // An empty prefix becomes the pattern "%", which lists every name the other conditions let
    // through.
    lookup.Prefix("pi.name", prefix);
    return Names(mModel.GetDatabase(), "pi.name", lookup, "pi.name");
}

std::vector<std::string> BrowserConsoleAccess::ListBankNames(const std::string& prefix, const std::string& preset,
                                                             int32_t instrument)
{
    if (!IsShownInstrument(mModel, instrument))
        return {};
    Lookup lookup;
    if (!preset.empty())
        lookup.Text("pi.name = ?", preset);
    RestrictInstrument(lookup, mModel, instrument);
    lookup.Prefix("p.name", prefix);
    return Names(mModel.GetDatabase(), "p.name", lookup, "p.name");
}

std::vector<std::string> BrowserConsoleAccess::ListInstrumentNames(const std::string& prefix,
                                                                   const std::string& preset, const std::string& bank)
{
    Lookup lookup;
    if (!preset.empty())
        lookup.Text("pi.name = ?", preset);
    if (!bank.empty())
        lookup.Text("p.name = ?", bank);
    // No instrument is asked for here, so 0 restricts the list to the shown ones and the
    // IsShownInstrument check is not needed.
    RestrictInstrument(lookup, mModel, 0);
    lookup.Prefix("i.name", prefix);
    return Names(mModel.GetDatabase(), "i.name", lookup, "i.name");
}

std::string BrowserConsoleAccess::GetBrowserNotice()
{
    return mModel.GetNotice();
}

// Any result other than kLoaded reads as false; the reason is not passed on.
bool BrowserConsoleAccess::LoadPresetFromPath(uint32_t part, const std::string& path, int32_t /*flags*/)
{
    return mModel.LoadPresetFromPath(path, part) == PresetLoadResult::kLoaded;
}

namespace
{

// Until the start-up set-up of the browser is taken in, neither playlists
// nor projects can be opened; an import then says so rather than fail
// without a word.
// A console import's slices and the pauses between them, in which the
// message thread runs what waited: the import takes at most half its time.
constexpr int kImportSliceMs = 40;
constexpr int kImportPauseMs = kImportSliceMs;
// How often a resting import looks at the clock.
constexpr int kImportTickMs = 10;

// True means refused, and the caller must stop. The message is added only when the caller passed a
// list.
bool RefuseWhileSettling(const PresetBrowserModel& model, std::vector<std::string>* refusals)
{
    if (model.IsSetupSettled())
        return false;
    if (refusals != nullptr)
        refusals->push_back("The preset browser is still reading the presets: import again in a moment.");
    return true;
}

} // namespace

bool BrowserConsoleAccess::ImportProject(const std::string& path, std::vector<std::string>* refusals)
{
    std::error_code error;
    // A relative path is turned down because it would depend on the process's working directory.
    // With the error code, a missing file gives false instead of an exception.
    if (path.empty() || !std::filesystem::path(path).is_absolute() || !std::filesystem::is_regular_file(path, error))
        return false;
    // Taken after the file check, so a bad path never waits for the message thread, and held until
    // the return because the browser and its project controller are used below.
    Quarvin::WrapperLib::ScopedMessageThreadAccess access;
    if (RefuseWhileSettling(mModel, refusals))
        return false;
    IPresetBrowser* browser = mManager.GetPresetBrowser();
    ProjectController* projects = browser != nullptr ? browser->GetProjectController() : nullptr;
    std::string reason;
    if (projects != nullptr && projects->ImportProject(path, &reason))
        return true;
    // A missing browser or project controller leaves the reason empty, so the caller then gets
    // false with no text.
    if (refusals != nullptr && !reason.empty())
        refusals->push_back(reason);
    return false;
}

// Takes no message thread access itself: ImportPlaylist holds it around the call, and
// StartPlaylistImport counts on its caller for it. Null means no import; only the refusal during
// set-up adds a text, a bad path or missing controller does not.
std::unique_ptr<PlaylistArchiveImporter> BrowserConsoleAccess::MakeImporter(const std::string& path,
                                                                           std::vector<std::string>* refusals)
{
    std::error_code error;
    if (path.empty() || !std::filesystem::path(path).is_absolute() || !std::filesystem::is_regular_file(path, error))
        return nullptr;
    if (RefuseWhileSettling(mModel, refusals))
        return nullptr;
    IPresetBrowser* browser = mManager.GetPresetBrowser();
    PlaylistController* playlists = browser != nullptr ? browser->GetPlaylistController() : nullptr;
    if (playlists == nullptr)
        return nullptr;
    // Before the browser registered its instruments, its own instrument's presets are taken.
    std::vector<std::string> keys = mModel.GetScope().mInstrumentKeys;
    // With no keys registered and an instrument id of 5 in the scope, the importer gets the single
    // key "5". The list is a copy, so the scope itself stays unchanged.
    if (keys.empty())
        keys.push_back(std::to_string(mModel.GetScope().mInstrumentId));
    return std::make_unique<PlaylistArchiveImporter>(*playlists, path, std::move(keys));
}

// Blocks until the import has ended and sleeps on the calling thread between slices. Called on the
// message thread it would therefore hold up the interface even during the pauses.
bool BrowserConsoleAccess::ImportPlaylist(const std::string& path, std::vector<std::string>* refusals)
{
    std::unique_ptr<PlaylistArchiveImporter> importer;
    {
        Quarvin::WrapperLib::ScopedMessageThreadAccess access;
        importer = MakeImporter(path, refusals);
        if (importer == nullptr)
            return false;
    }
    // Each slice runs with the message thread's access and lets go of it
    // between slices, so the interface keeps drawing through a long import.
    for (;;)
    {
        {
            Quarvin::WrapperLib::ScopedMessageThreadAccess access;
            // Step returns true while work is left. False only says that the import ended;
            // Succeeded tells how.
            if (!importer->Step(std::chrono::milliseconds(kImportSliceMs)))
            {
                if (refusals != nullptr)
                    refusals->insert(refusals->end(), importer->GetRefusals().begin(), importer->GetRefusals().end());
                const bool imported = importer->Succeeded();
                // Destroyed here, while the access is still held, and after the refusals and the
                // result were read from it.
                importer.reset();
                return imported;
            }
        }
        // Outside the inner block on purpose: sleeping with the access held would keep the message
        // thread waiting through the pause as well.
        std::this_thread::sleep_for(std::chrono::milliseconds(kImportPauseMs));
    }
}

// One import run a slice per timer tick on the message thread; its answer
// goes when the last slice ends.
class BrowserConsoleAccess::SteppedImport final : private juce::Timer
{
public:
    SteppedImport(std::unique_ptr<PlaylistArchiveImporter> importer, ImportDone done)
        : mImporter(std::move(importer)), mDone(std::move(done))
    {
        startTimer(kImportTickMs);
    }
    // An importer still present means the import never ended, so the console is told now. Without
    // this its callback would never be called.
    ~SteppedImport() override
    {
        stopTimer();
        if (mImporter == nullptr)
            return;
        try
        {
            mImporter.reset();
            Answer(false, {"The import stopped before its end: the instrument was closed."});
        }
        catch (...)
        {
            CLog::Log("playlist", CLog::kError, "Ending a console import failed");
        }
    }
    SteppedImport(const SteppedImport&) = delete;
    SteppedImport& operator=(const SteppedImport&) = delete;

    // The importer is the end mark: timerCallback moves it out after the last slice and Fail
    // resets it.
    bool IsDone() const { return mImporter == nullptr; }

private:
    // Answers once; nothing the answer throws leaves the timer.
    void Answer(bool imported, const std::vector<std::string>& refusals) noexcept
    {
        try
        {
            // The callback is taken out of mDone before it runs, so a second Answer finds nothing
            // to call, even when the first call threw.
            if (ImportDone done = std::exchange(mDone, nullptr))
                done(imported, refusals);
        }
        catch (const std::exception& e)
        {
            CLog::Log("playlist", CLog::kError, "Answering a console import failed: ", e.what());
        }
        catch (...)
        {
            CLog::Log("playlist", CLog::kError, "Answering a console import failed");
        }
    }

    void timerCallback() override
    {
        // Ticks come every 10 ms, more often than slices are due; those that fall into the pause
        // do nothing.
        if (mPacer.Resting())
            return;
        try
        {
            if (mImporter->Step(std::chrono::milliseconds(kImportSliceMs)))
            {
                mPacer.SliceEnded();
                return;
            }
            // Stopped before the importer is moved out, because a further tick would call Step on
            // a null pointer.
            stopTimer();
            // Moving it to a local marks the import done yet keeps it alive through Answer, which
            // receives a reference to its refusals.
            const std::unique_ptr<PlaylistArchiveImporter> ended = std::move(mImporter);
            Answer(ended->Succeeded(), ended->GetRefusals());
        }
        catch (const std::exception& e)
        {
            Fail(e.what());
        }
        catch (...)
        {
            Fail(nullptr);
        }
    }

    // The import ends and its console hears why; nothing leaves the timer.
    void Fail(const char* what) noexcept
    {
        stopTimer();
        try
        {
            mImporter.reset();
            CLog::Log("playlist", CLog::kError, "A console import failed: ", what != nullptr ? what : "unknown error");
            Answer(false, {what != nullptr ? std::string(what) : std::string("The import failed.")});
        }
        catch (...)
        {
            // Reached when building the message or logging throws; the console still gets its
            // false, just without a text.
            Answer(false, {});
        }
    }

    std::unique_ptr<PlaylistArchiveImporter> mImporter;
    ImportDone mDone;
    SlicePacer mPacer{std::chrono::milliseconds(kImportPauseMs)};
};

// Only references are kept, so the model and the manager must outlive this object.
BrowserConsoleAccess::BrowserConsoleAccess(PresetBrowserModel& model, IPresetManager& manager)
    : mModel(model), mManager(manager)
{
}

// Defined here, where SteppedImport is a complete type, as destroying the list of imports
// requires. Imports still running answer from their destructors.
BrowserConsoleAccess::~BrowserConsoleAccess() = default;

// Returns without waiting for the import. A refusal calls done before returning; otherwise done
// comes from a later timer tick, or from the destructor if this object goes first.
void BrowserConsoleAccess::StartPlaylistImport(const std::string& path, ImportDone done)
{
    // Finished imports are dropped only here, so the last ones stay in the list until the next
    // start or the end of this object.
    mImports.erase(std::remove_if(mImports.begin(), mImports.end(),
                                  [](const std::unique_ptr<SteppedImport>& import) { return import->IsDone(); }),
                   mImports.end());
    std::vector<std::string> refusals;
    std::unique_ptr<PlaylistArchiveImporter> importer = MakeImporter(path, &refusals);
    if (importer == nullptr)
    {
        done(false, refusals);
        return;
    }
    mImports.push_back(std::make_unique<SteppedImport>(std::move(importer), std::move(done)));
}

// Returns how many presets the manager put into the list. After an exception the answer is 0, even
// if some had been added by then.
size_t BrowserConsoleAccess::ConvertSysExFile(const std::string& path, const std::string& destination)
{
    std::vector<PresetData> presets;
    Quarvin::WrapperLib::ScopedMessageThreadAccess access;
    // The preset manager converts through the controller's converter and
    // stores what it made; a converter that fails converted nothing.
    try
    {
        mManager.ImportSysEx(path, presets, destination);
    }
    catch (const std::exception& e)
    {
        CLog::Log("preset", CLog::kError, "sysex import: ", e.what());
        return 0;
    }
    return presets.size();
}

bool BrowserConsoleAccess::ImportPresets(const std::string& path, std::vector<std::string>* refusals)
{
    std::error_code error;
    if (path.empty() || !std::filesystem::path(path).is_absolute() || !std::filesystem::is_regular_file(path, error))
        return false;
    std::vector<PresetData> presets;
    const ImportReport report = mManager.Import(path, presets);
    // Replaces what the list held, whereas the project and playlist imports append to it.
    if (refusals != nullptr)
        *refusals = report.mRefused;
    // A file that holds no preset (not a bundle at all) imported nothing.
    return static_cast<bool>(report) && !presets.empty();
}

} // namespace Quarvin::JuceQuarvinLib
