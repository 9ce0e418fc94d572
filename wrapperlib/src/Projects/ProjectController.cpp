/*
 * Keeps each project as an archive in one folder, beside an XML information file that holds the
 * project order, the dates, the current name and its changed flag. Saving gathers the modules'
 * data in a temporary folder, packs it and renames the result over the old archive. Loading
 * unpacks into a folder of its own, checks the copies and only then swaps the live data. Export
 * and import unpack an archive, let the modules adjust the copy and pack it again. Where the panel
 * has to ask about unsaved changes, the work moves into a callback, and true then means only that
 * the question was put.
 */
#include "Projects/ProjectController.h"

#include "Projects/CopyDirectory.h"
#include "Projects/ProjectZip.h"

#include "CLog.h"
#include "PresetDB/NameValidation.h"
#include "PresetDB/PlaylistController.h"
#include "Preset/UserDataFolder.h"
#include "Resources.h"
#include "SafePath.h"
#include "xml_tools.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <locale>
#include <stdexcept>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib
{

namespace
{

constexpr const char* kInternal = "internal";
constexpr int kTempFolderAttempts = 3;

std::string Now()
{
    using namespace std::chrono;
    // Whole seconds since the clock's epoch as decimal text; this is the form of the dates in the
    // information file.
    return std::to_string(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

std::string LowerCase(const std::string& text)
{
    // Folds byte by byte with the global locale. The result serves only to compare names and is
    // neither stored nor shown.
    const auto& facet = std::use_facet<std::ctype<char>>(std::locale());
    std::string out = text;
    for (char& c : out)
        c = facet.tolower(c);
    return out;
}

std::string Attribute(const xml_tools::Node* node, const char* name)
{
    // A missing attribute and an empty one both give an empty string, so callers need a single
    // test. The length is passed along, so the value need not end with a NUL.
    const xml_tools::Attribute* attribute = node->first_attribute(name);
    return attribute == nullptr ? std::string() : std::string(attribute->value(), attribute->value_size());
}

// A stored project's name names one file of the projects folder, nothing
// else.
bool IsPlainName(const std::string& name)
{
    // The extension is added afterwards, so a name such as "a/b" would point into a subfolder, and
    // a NUL would cut the path short at the system call. Save, load, delete and export all test
    // this before they touch a file.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

} // namespace

ProjectController::ProjectController(const std::string& label, const std::string& projectsFolder)
    : mLabel(label)
    , mProjectsFolder(projectsFolder)
{
    // A folder given by the caller wins over the one in the user's data folder. When neither is
    // known the path stays empty, and Init then creates nothing.
    if (mProjectsFolder.empty())
    {
        const std::string data = GetUserDataFolder();
        if (!data.empty())
            mProjectsFolder = (fs::path(data) / "projects").string();
    }
    const std::string resources = Resources::GetInstance()->GetResourcesFolder();
    if (!resources.empty())
        mFactoryDemoFile = (fs::path(resources) / "projects" / (std::string(kDemoProjectName) + kProjectExtension)).string();
}

ProjectController::~ProjectController() = default;

void ProjectController::AddModule(std::unique_ptr<IProjectModule> module)
{
    // Ownership passes to the controller. The order of adding is the order in which modules are
    // saved, restored and notified.
    if (module)
        mModules.push_back(std::move(module));
}

std::string ProjectController::InfoFilePath() const
{
    return (fs::path(mProjectsFolder) / kProjectInfoFileName).string();
}

std::string ProjectController::ReservedFolder() const
{
    return (fs::path(mProjectsFolder) / "reserved").string();
}

// Only joins the parts and does not check the name; callers that take a name from outside test
// IsPlainName before using the path.
std::string ProjectController::GetProjectFilePath(const std::string& name) const
{
    return (fs::path(mProjectsFolder) / (name + kProjectExtension)).string();
}

// ---- store and information file

void ProjectController::Init()
{
    std::error_code ec;
    if (!mProjectsFolder.empty() && !fs::exists(mProjectsFolder, ec))
    {
        fs::create_directories(mProjectsFolder, ec);
        if (ec)
            CLog::Log(kInternal, CLog::kError, "Cannot create project folder ", mProjectsFolder, ": ", ec.message());
    }
    // Read before mReady is set, so that a list attached by then is told to refresh with the
    // current name already known.
    ReadProjectInfo();
    // Init and SetProjectList may come in either order: both take the lock, and whichever is
    // second finds the other's mark (mReady or mList) and shows the list.
    std::lock_guard<std::mutex> lock(mMutex);
    mReady = true;
    if (mList != nullptr)
    {
        mList->ShowReady();
        mList->Refresh();
    }
}

void ProjectController::SetProjectList(IProjectListView* list)
{
    // The list is called with the lock held, and the mutex is not recursive, so ShowReady and
    // Refresh must not call SetProjectList or Init. A null list detaches the present one.
    std::lock_guard<std::mutex> lock(mMutex);
    mList = list;
    if (mReady && mList != nullptr)
    {
        mList->ShowReady();
        mList->Refresh();
    }
}

bool ProjectController::IsActiveProjectShown() const
{
    return mList != nullptr && mList->IsActiveItemShown();
}

void ProjectController::NotifyObservers()
{
    // Either observer may be absent. Both are given the name from memory, so mCurrentName has to
    // be set before this is called.
    if (mPanel != nullptr)
        mPanel->ShowProjectName(mCurrentName);
    if (mList != nullptr)
        mList->SetCurrentProject(mCurrentName);
}

void ProjectController::RefreshList()
{
    if (mList != nullptr)
        mList->Refresh();
}

// Takes the current name and the changed flag from the information file into memory. True means
// that the file could be read, even when it names no current project; a missing or damaged file
// gives false.
bool ProjectController::ReadProjectInfo()
{
    try
    {
        auto document = std::make_unique<xml_tools::Document>();
        std::string buffer;
        if (!fs::exists(InfoFilePath()))
            return false;
        xml_tools::Node* root = xml_tools::LoadXmlFileRootNode(InfoFilePath(), document, buffer);
        if (root == nullptr)
            return false;
        const xml_tools::Node* current = root->first_node("current");
        if (current == nullptr)
            return true;
        // An empty name in the file does not replace the one in memory.
        if (const std::string name = Attribute(current, "name"); !name.empty())
        {
            mCurrentName = name;
            NotifyObservers();
        }
        const xml_tools::Attribute* changed = current->first_attribute("set-as-changed");
        // Only the exact text "0" means unchanged. A missing attribute counts as changed, so that
        // possible unsaved work is asked about rather than dropped silently.
        SetProjectChanged(changed == nullptr || std::string_view(changed->value(), changed->value_size()) != "0");
        return true;
    }
    catch (const std::exception&)
    {
        CLog::Log(kInternal, CLog::kError, "Cannot parse project_info.xml file. File is corrupted.");
        return false;
    }
}

// Gives the stored entries in file order, which GetProjectNames uses as the display order. An
// entry without a name or a date is left out.
std::vector<ProjectEntry> ProjectController::ReadProjectEntries() const
{
    std::vector<ProjectEntry> entries;
    try
    {
        auto document = std::make_unique<xml_tools::Document>();
        std::string buffer;
        if (!fs::exists(InfoFilePath()))
            return entries;
        const xml_tools::Node* root = xml_tools::LoadXmlFileRootNode(InfoFilePath(), document, buffer);
        if (root == nullptr)
            return entries;
        for (const xml_tools::Node* node = root->first_node("project"); node != nullptr;
             node = node->next_sibling("project"))
        {
            ProjectEntry entry{Attribute(node, "name"), Attribute(node, "date")};
            if (!entry.name.empty() && !entry.date.empty())
                entries.push_back(std::move(entry));
        }
    }
    catch (const std::exception&)
    {
        CLog::Log(kInternal, CLog::kError, "Cannot parse project_info.xml file. File is corrupted.");
        // Entries read before the failure are dropped too, so callers get the whole list or none
        // of it.
        entries.clear();
    }
    return entries;
}

// Builds the document from nothing, so only the entries passed in and the current project survive.
// A caller that means to change one entry must read the others first and hand them back. The
// current name and flag come from memory, not from the old file.
void ProjectController::WriteProjectInfo(const std::vector<ProjectEntry>& entries)
{
    auto document = std::make_unique<xml_tools::Document>();
    xml_tools::Node* root = xml_tools::CreateXmlDocument(document);
    if (root == nullptr)
        return;
    for (const ProjectEntry& entry : entries)
    {
        xml_tools::Node* node = xml_tools::AppendNode(*document, "project", root);
        xml_tools::AppendAttribute(*document, node, "name", entry.name);
        xml_tools::AppendAttribute(*document, node, "date", entry.date);
    }
    xml_tools::Node* current = xml_tools::AppendNode(*document, "current", root);
    xml_tools::AppendAttribute(*document, current, "name", mCurrentName);
    xml_tools::AppendAttribute(*document, current, "set-as-changed", mModified ? "1" : "0");
    std::string error;
    if (!xml_tools::SaveXmlFileReplacing(InfoFilePath(), document.get(), error))
        CLog::Log(kInternal, CLog::kError, "Cannot write project_info.xml file: ", error);
}

// Makes sure that the current project is listed and rewrites the file with the name and flag in
// memory. With touch, its date becomes the present time, as after a save; without it, a listed
// project keeps its date, as after a load.
void ProjectController::UpdateProjectInfo(bool touch)
{
    std::vector<ProjectEntry> entries;
    bool listed = false;
    try
    {
        auto document = std::make_unique<xml_tools::Document>();
        std::string buffer;
        const xml_tools::Node* root =
            fs::exists(InfoFilePath()) ? xml_tools::LoadXmlFileRootNode(InfoFilePath(), document, buffer) : nullptr;
        for (const xml_tools::Node* node = root == nullptr ? nullptr : root->first_node("project"); node != nullptr;
             node = node->next_sibling("project"))
        {
            ProjectEntry entry{Attribute(node, "name"), Attribute(node, "date")};
            // The date is set before the check for empty fields, so with touch a current entry
            // that had no date is kept.
            if (entry.name == mCurrentName)
            {
                listed = true;
                if (touch)
                    entry.date = Now();
            }
            if (!entry.name.empty() && !entry.date.empty())
                entries.push_back(std::move(entry));
        }
    }
    catch (const std::exception&)
    {
        CLog::Log(kInternal, CLog::kError, "Cannot parse project_info.xml file. File is corrupted.");
        // After a parse failure the list starts again with the current project alone.
        entries.clear();
        listed = false;
    }
    // A project new to the list goes to the end and gets the present time, whatever touch says.
    if (!listed)
        entries.push_back({mCurrentName, Now()});
    WriteProjectInfo(entries);
}

// Changes the flag in memory and in the file. An unchanged flag returns at once, without writing
// or notifying, so callers that need the observers told in that case call NotifyObservers
// themselves, as SaveProject does.
void ProjectController::SetProjectChanged(bool changed)
{
    if (changed == mModified)
        return;
    mModified = changed;
    try
    {
        // The loaded document is edited and saved again, not rebuilt, so the project entries in it
        // stay as they are. Without a file nothing is written, and the flag lives in memory until
        // the next full write.
        auto document = std::make_unique<xml_tools::Document>();
        std::string buffer;
        xml_tools::Node* root =
            fs::exists(InfoFilePath()) ? xml_tools::LoadXmlFileRootNode(InfoFilePath(), document, buffer) : nullptr;
        if (root != nullptr)
        {
            const char* flag = changed ? "1" : "0";
            if (xml_tools::Node* current = root->first_node("current"))
            {
                // The old attribute goes first, since appending alone would leave two of the same
                // name.
                if (xml_tools::Attribute* old = current->first_attribute("set-as-changed"))
                    current->remove_attribute(old);
                xml_tools::AppendAttribute(*document, current, "set-as-changed", flag);
            }
            else
            {
                xml_tools::Node* node = xml_tools::AppendNode(*document, "current", root);
                xml_tools::AppendAttribute(*document, node, "name", mCurrentName);
                xml_tools::AppendAttribute(*document, node, "set-as-changed", flag);
            }
            std::string error;
            if (!xml_tools::SaveXmlFileReplacing(InfoFilePath(), document.get(), error))
                CLog::Log(kInternal, CLog::kError, "Cannot write project_info.xml file: ", error);
        }
    }
    catch (const std::exception&)
    {
        CLog::Log(kInternal, CLog::kError, "Cannot parse project_info.xml file. File is corupted.");
    }
    // Reached whether or not the file could be written: the flag in memory is what the other
    // methods go by.
    NotifyObservers();
}

// Reads the name from the file, not from mCurrentName. A missing file, root or element, or a parse
// failure, gives an empty name, which matches no stored project.
std::string ProjectController::ReadCurrentProjectName() const
{
    try
    {
        auto document = std::make_unique<xml_tools::Document>();
        std::string buffer;
        if (!fs::exists(InfoFilePath()))
            return {};
        const xml_tools::Node* root = xml_tools::LoadXmlFileRootNode(InfoFilePath(), document, buffer);
        const xml_tools::Node* current = root == nullptr ? nullptr : root->first_node("current");
        return current == nullptr ? std::string() : Attribute(current, "name");
    }
    catch (const std::exception&)
    {
        return {};
    }
}

// The date comes from the file at each call. It is empty when the current project is not listed
// with a date.
std::string ProjectController::GetCurrentProjectDate() const
{
    for (const ProjectEntry& entry : ReadProjectEntries())
        if (entry.name == mCurrentName)
            return entry.date;
    return {};
}

// The folder decides which projects exist; the information file only decides their order. Files
// the list does not know are put at the end and added to it, so this call can write the
// information file.
std::vector<std::string> ProjectController::GetProjectNames()
{
    std::vector<std::string> names;
    try
    {
        if (!fs::exists(mProjectsFolder))
        {
            CLog::Log(kInternal, CLog::kWarning, "Project folder does not exist, a new one will be created : ",
                      mProjectsFolder);
            fs::create_directories(mProjectsFolder);
            return names;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(mProjectsFolder))
            if (entry.path().extension() == kProjectExtension)
                names.push_back(entry.path().stem().string());
    }
    catch (const fs::filesystem_error& e)
    {
        CLog::Log(kInternal, CLog::kError, "Failed to find/create project directory: ", e.what());
        return names;
    }

    std::vector<ProjectEntry> entries = ReadProjectEntries();
    // The first p names are already in place. With names B, C, A and entries A, B, the first step
    // swaps A to the front (A, C, B) and the second brings B to index 1 (A, B, C).
    std::size_t p = 0;
    for (const ProjectEntry& entry : entries)
    {
        // Once all names are placed, begin() + p is the end and nothing is left to swap.
        if (p >= names.size())
            break;
        // The search starts at p, so an entry listed twice cannot move a name that is already
        // placed. An entry whose file is gone is not found and takes up no position.
        const auto found = std::find(names.begin() + static_cast<std::ptrdiff_t>(p), names.end(), entry.name);
        if (found != names.end())
            std::iter_swap(found, names.begin() + static_cast<std::ptrdiff_t>(p++));
    }
    bool appended = false;
    for (const std::string& name : names)
    {
        const bool carried = std::any_of(entries.begin(), entries.end(),
                                         [&](const ProjectEntry& entry) { return entry.name == name; });
        if (!carried)
        {
            entries.push_back({name, {}});
            appended = true;
        }
    }
    // Written only when something was added, and with the old entries first, so their order is
    // kept.
    if (appended)
        WriteProjectInfo(entries);
    return names;
}

// Returns the first rule the name breaks, in the order general validity, characters, then a clash
// with a stored project. ImportProject relies on this: a name reported as taken has passed the
// other two tests and needs only a suffix.
unsigned ProjectController::CheckProjectName(const std::string& name)
{
    if (const unsigned code = ValidateName(name); code != kNameValid)
        return code;
    // Characters that file systems or archive paths give a meaning to.
    if (name.find_first_of(",;:!?=<>#/\\\"") != std::string::npos)
        return kNameNotAllowed;
    // Names that differ only in case count as the same, so that two projects cannot collide on a
    // file system that ignores case. The current project's own stored file counts as well.
    const std::string lower = LowerCase(name);
    for (const std::string& stored : GetProjectNames())
        if (LowerCase(stored) == lower)
            return kNameExists;
    return kNameValid;
}

bool ProjectController::ValidateProjectName(const std::string& name, const std::string& label, std::string& message)
{
    // Cleared first, so that a valid name leaves no earlier message behind.
    message.clear();
    const unsigned code = CheckProjectName(name);
    if (code == kNameValid)
        return true;
    message = GetNameErrorMessage(label, code);
    return false;
}

// ---- operations

bool ProjectController::ShouldAskSaveFirst(bool skip)
{
    // Without a panel there is nobody to ask, and without a current name there is nothing to save.
    if (skip || mPanel == nullptr || mCurrentName.empty())
        return false;
    // With fewer than two stored projects no question is put, whatever the changed flag says.
    if (GetProjectNames().size() < 2 || !mModified)
        return false;
    std::string message;
    // The test looks inverted but is meant so: a stored project's name is already taken and
    // therefore fails validation. A current name that passes belongs to no stored file, and then
    // no question is put.
    return !ValidateProjectName(mCurrentName, mLabel, message);
}

bool ProjectController::CreateNewProject(const std::string& name, bool force, bool withDefaultPlaylist)
{
    std::string message;
    if (!ValidateProjectName(name, mLabel, message))
        return false;
    // The callback may run after this method has returned, so it holds the name by value. It also
    // holds this, so the controller has to live until the question is answered.
    if (ShouldAskSaveFirst(force))
        mPanel->PromptSaveBeforeAction("Do you want to save changes on " + mLabel + " " + mCurrentName
                                           + " before creating a new one ?",
                                       [this, name, withDefaultPlaylist] { return RunCreate(name, withDefaultPlaylist); });
    else
        RunCreate(name, withDefaultPlaylist);
    RefreshList();
    // True says that the name was accepted, not that the project has been created: the prompt may
    // still be open, and the result of RunCreate is not passed on.
    return true;
}

bool ProjectController::RunCreate(const std::string& name, bool withDefaultPlaylist)
{
    // The name comes first, because UpdateProjectInfo and SaveProject both take it from
    // mCurrentName.
    mCurrentName = name;
    UpdateProjectInfo(false);
    // The modules are asked whether to stay empty, the opposite of withDefaultPlaylist. They are
    // reset before the save, so that the new archive holds the fresh data and not the previous
    // project's.
    for (const auto& module : mModules)
        module->ResetForNewProject(!withDefaultPlaylist);
    NotifyObservers();
    const bool saved = SaveProject();
    if (mList != nullptr)
        mList->OpenPlaylistView();
    return saved;
}

bool ProjectController::SaveProjectAs(const std::string& name)
{
    std::string message;
    if (!ValidateProjectName(name, mLabel, message))
        return false;
    // Validation has already refused the name of a stored project, so this cannot overwrite one.
    // SaveProject takes the file name from mCurrentName, which therefore changes first.
    mCurrentName = name;
    NotifyObservers();
    return SaveProject();
}

// Saving, exporting and importing share this one folder, so only one of them may be at work at a
// time. An empty result means failure, already logged, and the caller has to stop.
std::string ProjectController::CreateTempFolder()
{
    const fs::path folder = fs::path(mProjectsFolder) / "tmp";
    std::error_code ec;
    // Clearing a leftover folder uses up a round: with one in the way, the first round removes it
    // and the second creates the new one. If it cannot be removed, the loop ends after three
    // rounds.
    for (int attempt = 0; attempt < kTempFolderAttempts; ++attempt)
    {
        if (fs::exists(folder, ec))
        {
            CleanTempFolder();
            continue;
        }
        if (fs::create_directory(folder, ec) && !ec)
            return folder.string();
        // A failed creation is not tried again; ec keeps its reason for the log.
        break;
    }
    CLog::Log(kInternal, CLog::kError, "Cannot create temporary directory to save project files: ",
              ec ? ec.message() : std::string("the folder cannot be removed"));
    return {};
}

// Does nothing when the folder is absent, so it may run after any outcome. A failure is only
// logged, and CreateTempFolder tries again next time.
void ProjectController::CleanTempFolder()
{
    const fs::path folder = fs::path(mProjectsFolder) / "tmp";
    std::error_code ec;
    if (fs::exists(folder, ec))
    {
        fs::remove_all(folder, ec);
        if (ec)
            CLog::Log(kInternal, CLog::kError, "Cannot clean temporary project folder: ", ec.message());
    }
}

// Packs a folder into destination. SaveProject gives the project's file name as rootName, because
// its temporary folder holds the modules' data directly; export and import give an empty one,
// because theirs already holds the project folder.
bool ProjectController::WriteArchive(const std::string& folder, const std::string& rootName,
                                     const std::string& destination, std::string& error)
{
    // The old file stays whole until the new one is complete.
    const std::string part = destination + ".part";
    if (!WriteFolderToZip(folder, rootName, part, error))
        return false;
    std::error_code ec;
    try
    {
        // Runs when the new archive is complete but not yet in place. A standard exception from it
        // ends like a failed rename: the part file is removed and the old archive stays.
        BeforeArchiveCommit(part);
        // The part file lies in the same folder as the destination, so this is a plain rename on
        // one file system that replaces the old archive in one step.
        fs::rename(part, destination);
        return true;
    }
    catch (const std::exception& e)
    {
        error = e.what();
    }
    // Reached only after a failure; the error_code form keeps the clean-up from throwing.
    fs::remove(part, ec);
    return false;
}

// Writes the current project's archive from the modules' live data. The information file, the
// changed flag and the list are touched only after the archive is in place, so a failed save
// leaves the project marked as it was.
bool ProjectController::SaveProject()
{
    if (mCurrentName.empty())
        return false;
    // The name comes from the information file: it never leaves the folder.
    if (!IsPlainName(mCurrentName))
    {
        CLog::Log(kInternal, CLog::kError, "Cannot save a concert named ", mCurrentName);
        return false;
    }
    const std::string temp = CreateTempFolder();
    if (temp.empty())
        return false;
    const std::string fileName = mCurrentName + kProjectExtension;
    std::string error;
    try
    {
        for (const auto& module : mModules)
            SaveModuleData(*module, temp);
    }
    catch (const std::exception& e)
    {
        error = e.what();
    }
    // An exception from any module has set error, and then the stored archive is not replaced.
    if (error.empty())
        WriteArchive(temp, fileName, (fs::path(mProjectsFolder) / fileName).string(), error);
    // Runs before the error is looked at, so the temporary folder goes after success and failure
    // alike.
    CleanTempFolder();
    if (!error.empty())
    {
        CLog::Log(kInternal, CLog::kError, "Cannot save project ", mCurrentName, ": ", error);
        return false;
    }
    // Writes the new date with the flag still as it was; SetProjectChanged below then clears the
    // flag in memory and in the file.
    UpdateProjectInfo(true);
    CLog::Log(kInternal, CLog::kNotice, "Project ", mCurrentName, " successfully saved");
    RefreshList();
    SetProjectChanged(false);
    // The date of the last save changed even when the flag did not.
    NotifyObservers();
    return true;
}

bool ProjectController::LoadProject(const std::string& name, bool reloadCurrent, bool noPrompt, bool openPlaylistView)
{
    // A load can call out to modules and views; mLoading turns away a second load started from
    // there while the first is still replacing data.
    if (name.empty() || mLoading)
        return false;
    // Choosing the project that is already open does nothing; reading it again has to be asked
    // for, as RevertProject does.
    if (name == mCurrentName && !reloadCurrent)
        return false;
    if (ShouldAskSaveFirst(noPrompt))
    {
        mPanel->PromptSaveBeforeAction("Do you want to save changes on " + mLabel + " " + mCurrentName
                                           + " before closing it ?",
                                       [this, name, openPlaylistView] {
                                           // Nobody waits for this answer: the list tells the failure.
                                           const bool loaded = RunLoad(name, openPlaylistView);
                                           if (!loaded && mList != nullptr)
                                               mList->ShowLoadFailure(name);
                                           return loaded;
                                       });
        // The question is open and the outcome not yet known; a later failure reaches the user
        // through ShowLoadFailure.
        return true;
    }
    return RunLoad(name, openPlaylistView);
}

// Wraps the load steps so that mLoading is cleared after a standard exception too; left set, it
// would make LoadProject refuse every later load.
bool ProjectController::RunLoad(const std::string& name, bool openPlaylistView)
{
    mLoading = true;
    bool loaded = false;
    try
    {
        loaded = LoadSteps(name, openPlaylistView);
    }
    catch (const std::exception& e)
    {
        CLog::Log(kInternal, CLog::kError, "Impossible to load project ", name, ": ", e.what());
    }
    mLoading = false;
    // Reading the new data may itself report edits, so the flag is cleared only once all the steps
    // are done.
    if (loaded)
        SetProjectChanged(false);
    // Presets dropped during the load are added last, so they count as unsaved changes.
    if (mList != nullptr)
        mList->FlushPendingPresets(loaded);
    return loaded;
}

// Unpacks the archive, checks it, swaps the modules' data and then tells everyone. Up to the check
// of the copies a failure leaves the live data and the current name as they were.
bool ProjectController::LoadSteps(const std::string& name, bool openPlaylistView)
{
    const fs::path file = GetProjectFilePath(name);
    if (!IsPlainName(name) || !fs::exists(file))
    {
        CLog::Log(kInternal, CLog::kError, "Impossible to load project ", name, ". File not found: ", file.string());
        return false;
    }
    // Kept apart from the "tmp" folder, which a save, an export or an import clears for itself.
    const fs::path loadFolder = file.parent_path() / "tmp_loadproject";
    // The extracted copy goes however the load ends.
    struct RemoveWhenDone
    {
        fs::path mFolder;
        ~RemoveWhenDone()
        {
            // A destructor must not throw, so the error is taken as a code and logged.
            std::error_code ec;
            fs::remove_all(mFolder, ec);
            if (ec)
                CLog::Log(kInternal, CLog::kWarning, "Cannot remove folder ", mFolder.string(), ": Unknown Error");
        }
    };
    const RemoveWhenDone removal{loadFolder};
    try
    {
        // Leftovers of an earlier load would mix with the new files. Trouble here is only logged,
        // and the extraction below settles whether the load goes on.
        if (fs::exists(loadFolder))
            fs::remove_all(loadFolder);
        fs::create_directories(loadFolder);
    }
    catch (const fs::filesystem_error& e)
    {
        CLog::Log(kInternal, CLog::kWarning, "Cannot remove folder ", loadFolder.string(), ": ", e.what());
    }
    catch (const std::exception&)
    {
        CLog::Log(kInternal, CLog::kWarning, "Cannot remove folder ", loadFolder.string(), ": Unknown Error");
    }
    std::string error;
    if (!ExtractZip(file, loadFolder, error))
    {
        CLog::Log(kInternal, CLog::kError, "Impossible to load project ", name, ": ", error);
        return false;
    }
    // The folder inside must bear the project's present name. An archive "Set" imported as "Set
    // (1)" still holds a folder named after "Set", and the loop below renames it.
    const fs::path projectFolder = loadFolder / (name + kProjectExtension);
    try
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(loadFolder))
        {
            const fs::path extension = entry.path().extension();
            if ((extension == kProjectExtension || extension == kProjectArchiveExtension) && entry.path() != projectFolder)
                fs::rename(entry.path(), projectFolder);
        }
    }
    catch (const fs::filesystem_error& e)
    {
        CLog::Log(kInternal, CLog::kWarning, "Cannot rename imported project folder: ", e.what());
        return false;
    }
    // A file without a project folder, or without a module's folder,
    // restores nothing: the live data stays.
    if (!fs::is_directory(projectFolder))
    {
        CLog::Log(kInternal, CLog::kError, "Impossible to load project ", name, ": no project folder in ", file.string());
        return false;
    }
    // All modules are checked before the first is restored, so that a missing folder does not
    // leave some modules on the new project and others on the old one.
    const std::string damage = CheckModuleCopies(projectFolder.string(), false);
    if (!damage.empty())
    {
        CLog::Log(kInternal, CLog::kError, "Impossible to load project ", name, ": ", damage);
        return false;
    }
    for (const auto& module : mModules)
    {
        // The copy is looked up by the last part of the module's data path: data in /x/Lists is
        // restored from the folder Lists in the project. A data path must therefore not end with a
        // slash, which would leave that part empty.
        const fs::path copy = projectFolder / fs::path(module->GetDataPath()).filename();
        try
        {
            RestoreModuleData(*module, copy.string());
        }
        catch (const std::out_of_range&)
        {
            CLog::Log(kInternal, CLog::kWarning, "Error in project openning: ", module->GetDataFileName(),
                      " not found in archive.");
        }
    }
    std::error_code ec;
    // Removed now, before the modules read their data; the guard above then finds nothing, which
    // is no error for remove_all.
    fs::remove_all(loadFolder, ec);
    if (ec)
        CLog::Log(kInternal, CLog::kWarning, "Cannot remove folder ", loadFolder.string(), ": Unknown Error");
    // The name changes only after the restore, and before the modules are told, so whatever they
    // trigger already sees the new project.
    mCurrentName = name;
    NotifyObservers();
    // No touch here: opening a project is not a save, so a listed date stays.
    UpdateProjectInfo(false);
    // A second loop, so that no module reads its data before the data of all of them has been
    // dealt with.
    for (const auto& module : mModules)
        module->OnProjectLoaded();
    CLog::Log(kInternal, CLog::kNotice, "Project ", name, " successfully loaded");
    if (mList != nullptr)
    {
        mList->Refresh();
        if (openPlaylistView)
            mList->OpenPlaylistView();
    }
    return true;
}

bool ProjectController::RevertProject()
{
    // Reads the stored archive again without asking, so changes since the last save are lost.
    return LoadProject(mCurrentName, true, true, true);
}

bool ProjectController::DeleteProject(const std::string& name)
{
    const fs::path file = GetProjectFilePath(name);
    std::error_code ec;
    // Looks at the entry itself and not at a link's target, so a dangling link can be deleted too.
    if (!IsPlainName(name) || !fs::exists(fs::symlink_status(file, ec)))
        return false;
    fs::remove_all(file, ec);
    if (ec)
    {
        CLog::Log(kInternal, CLog::kError, "Cannot delete project ", name, ": ", ec.message());
        return false;
    }
    // Without a current name SaveProject refuses to work, so a later save cannot bring the deleted
    // project back. The live data of the modules is not touched.
    if (name == mCurrentName)
        mCurrentName.clear();
    // The demonstration copy is gone: a project saved later under its name is
    // the user's own.
    if (name == kDemoProjectName)
        fs::remove(DemoInstalledMarker(), ec);
    std::vector<ProjectEntry> entries = ReadProjectEntries();
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&](const ProjectEntry& entry) { return entry.name == name; });
    // The rewrite also stores the current name, by now empty if the open project was deleted.
    if (found != entries.end())
    {
        entries.erase(found);
        WriteProjectInfo(entries);
    }
    RefreshList();
    return true;
}

// A copy in the reserved folder takes precedence over the one in the resources. The path is empty
// when there is neither a reserved copy nor a resources folder, so callers test for that.
fs::path ProjectController::DemoFactoryFile() const
{
    const fs::path reserved = fs::path(ReservedFolder()) / (std::string(kDemoProjectName) + kProjectExtension);
    std::error_code ec;
    return fs::exists(reserved, ec) ? reserved : fs::path(mFactoryDemoFile);
}

// Both signs are needed. The marker alone would also cover a copy the user has since saved over,
// and equal bytes alone would cover a file this controller did not install.
bool ProjectController::IsUntouchedDemoCopy(const fs::path& user) const
{
    std::error_code ec;
    if (!fs::exists(DemoInstalledMarker(), ec))
        return false;
    const fs::path factory = DemoFactoryFile();
    return !factory.empty() && SameFileBytes(user, factory);
}

bool ProjectController::LoadDemoProject()
{
    const fs::path factory = DemoFactoryFile();
    std::error_code ec;
    if (factory.empty() || !fs::is_regular_file(factory, ec))
        return false;
    const fs::path user = GetProjectFilePath(kDemoProjectName);
    const fs::path backup = fs::path(ReservedFolder()) / (std::string(kDemoProjectName) + "_tmp" + kProjectExtension);
    const fs::path installed = DemoInstalledMarker();
    // A repeated load keeps the project to go back to.
    if (mCurrentName != kDemoProjectName)
        mPreviousName = mCurrentName;
    // The place for the demonstration has to be free before the copy, since copy_file without
    // options refuses an existing target. A file system error ends the method before any project
    // is loaded.
    try
    {
        fs::create_directories(ReservedFolder());
        if (fs::exists(fs::symlink_status(user)))
        {
            // Only the copy an earlier load installed, unchanged, may go; a
            // project of that name saved since (over the copy too) is the
            // user's and is set aside, never over an earlier set-aside one.
            if (IsUntouchedDemoCopy(user))
            {
                fs::remove_all(user);
            }
            else if (fs::exists(fs::symlink_status(backup)))
            {
                CLog::Log(kInternal, CLog::kError, "Cannot install the demonstration project: a ", kDemoProjectName,
                          " project of the user is already set aside");
                return false;
            }
            else
            {
                fs::rename(user, backup);
            }
        }
        fs::copy_file(factory, user);
        // Written after the copy, so a copy that failed gets no marker. The check later looks only
        // at whether the marker exists, not at its text.
        std::ofstream(installed.string()) << kDemoProjectName << '\n';
    }
    catch (const fs::filesystem_error& e)
    {
        CLog::Log(kInternal, CLog::kError, "Cannot install the demonstration project: ", e.what());
        return false;
    }
    const bool result = LoadProject(kDemoProjectName, true, true, true);
    if (mPanel != nullptr)
    {
        if (mPlaylistController != nullptr)
        {
            // A repeated load reads the demonstration's preset again.
            mPlaylistController->SelectPreset(-1, true, true);
            mPlaylistController->SelectPreset(1, false, false);
        }
        else
            CLog::Log(kInternal, CLog::kError, "The preset Browser Controller hasn't been created yet");
    }
    // Called for its side effect: a demonstration that was installed but could not be loaded still
    // gets into the information file.
    GetProjectNames();
    return result;
}

fs::path ProjectController::DemoInstalledMarker() const
{
    return fs::path(ReservedFolder()) / (std::string(kDemoProjectName) + ".installed");
}

void ProjectController::RestoreUserDemoProject()
{
    if (mList != nullptr)
        mList->ClosePlaylistView();
    // Only the copy this controller installed goes: a second BACK, or one
    // without DEMO, would otherwise delete the user's own project of that name.
    // The marker goes with the copy (DeleteProject), so a project the user
    // saved under that name after deleting the copy is never taken.
    std::error_code ec;
    const fs::path installed = DemoInstalledMarker();
    const fs::path user = GetProjectFilePath(kDemoProjectName);
    const fs::path backup = fs::path(ReservedFolder()) / (std::string(kDemoProjectName) + "_tmp" + kProjectExtension);
    // Settled before anything is removed, because the test needs both the marker and the copy.
    const bool ours = IsUntouchedDemoCopy(user);
    // A copy the user saved into is the user's: it stays, its marker goes.
    if (!ours)
        fs::remove(installed, ec);
    // With neither an installed copy nor a project set aside there is nothing to undo, and the
    // current project stays open.
    if (!ours && !fs::exists(fs::symlink_status(backup, ec)))
    {
        CLog::Log(kInternal, CLog::kNotice, "No demonstration project to take back");
        return;
    }
    if (ours)
    {
        DeleteProject(kDemoProjectName);
        // DeleteProject removes the marker when it succeeds; this covers the case where it does
        // not. An absent file is no error here.
        fs::remove(installed, ec);
    }
    if (fs::exists(fs::symlink_status(backup, ec)))
    {
        // rename() replaces a file: the user's later project of that name wins.
        if (fs::exists(fs::symlink_status(user, ec)))
            CLog::Log(kInternal, CLog::kError, "Cannot restore the user's ", kDemoProjectName,
                      " project: a project of that name exists; the copy stays in ", backup.string());
        else
        {
            fs::rename(backup, user, ec);
            if (ec)
                CLog::Log(kInternal, CLog::kError, "Cannot restore the user's ", kDemoProjectName, " project: ",
                          ec.message());
        }
    }
    // Read after the rename above, so that a project brought back is among the names.
    const std::vector<std::string> names = GetProjectNames();
    // An empty mPreviousName, when no project was open before the demonstration, matches no name
    // and leads to the empty state below.
    if (std::find(names.begin(), names.end(), mPreviousName) != names.end())
    {
        LoadProject(mPreviousName, true, true, true);
        return;
    }
    // The concert left for the demonstration was never saved: an empty one
    // takes the demonstration's place, as at the first start, rather than
    // its playlists staying under no concert.
    mCurrentName = mPreviousName;
    // True leaves the modules empty, without an untitled playlist. Nothing is saved here.
    for (const auto& module : mModules)
        module->ResetForNewProject(true);
    NotifyObservers();
    RefreshList();
}

// ---- archives

bool ProjectController::ExportProject(const std::string& name, const std::string& destination, bool noPrompt)
{
    // An export packs the stored archive, not the live data, so unsaved changes of the current
    // project would be missing from it; hence the question. Without a panel the stored state is
    // exported as it is.
    if (!noPrompt && mPanel != nullptr && name == ReadCurrentProjectName() && mModified)
    {
        mPanel->PromptSaveBeforeAction("Do you want to save the current " + mLabel + " before exporting ?",
                                       [this, name, destination] { return RunExport(name, destination); });
        return true;
    }
    return RunExport(name, destination);
}

// Takes the first entry the iterator gives, and that order is unspecified, so the result is
// certain only when the folder holds a single entry. An empty folder or a plain file in first
// place throws, and export and import turn that into their error text.
std::string ProjectController::FindExtractedProjectFolder(const std::string& tempFolder)
{
    fs::directory_iterator it(tempFolder);
    if (it == fs::directory_iterator())
        throw fs::filesystem_error("Directory is empty !", fs::path(tempFolder), std::error_code());
    if (!it->is_directory())
        throw fs::filesystem_error("Path doesn't exsists or is not a directory", it->path(), std::error_code());
    return it->path().string();
}

// Unpacks the stored archive, lets the modules complete the copy and packs it to destination. The
// project in the store is only read.
bool ProjectController::RunExport(const std::string& name, const std::string& destination)
{
    const fs::path file = GetProjectFilePath(name);
    std::error_code ec;
    if (!IsPlainName(name) || !fs::exists(file, ec))
        return false;
    // Made absolute first, because a bare file name such as "out.zip" has an empty parent path.
    // The folder must exist already; it is not created.
    const fs::path destinationFolder = fs::absolute(destination, ec).parent_path();
    if (!fs::is_directory(destinationFolder, ec))
        return false;
    std::string error;
    // What the modules could not carry: shown, and no archive is written.
    std::string reason;
    // The unpacked copy goes however the export ends.
    const std::unique_ptr<ProjectController, void (*)(ProjectController*)> cleanUp(
        this, [](ProjectController* projects) { projects->CleanTempFolder(); });
    // The deleter of cleanUp only clears the temporary folder and does not free the controller. It
    // runs on every way out from here, the early return included.
    try
    {
        const std::string temp = CreateTempFolder();
        if (temp.empty())
            return false;
        if (ExtractZip(file, temp, error))
        {
            const std::string projectFolder = FindExtractedProjectFolder(temp);
            std::vector<std::string> problems;
            // All modules are asked before the problems are looked at, so that the user sees the
            // complete list at once.
            for (const auto& module : mModules)
                module->PrepareForExport(projectFolder, problems);
            for (const std::string& problem : problems)
                reason += (reason.empty() ? "" : "\n") + problem;
            error = reason;
            // An empty root name, since the temporary folder already holds the project folder.
            if (problems.empty())
                WriteArchive(temp, {}, destination, error);
        }
    }
    catch (const std::exception& e)
    {
        error = e.what();
    }
    if (!error.empty())
    {
        CLog::Log(kInternal, CLog::kWarning, "Cannot prepare and export project ", name, " to ", destination, ": ",
                  error);
        // The reason is filled only by the modules' problems. After any other failure it is empty,
        // and the details are in the log.
        if (mList != nullptr)
            mList->ShowExportFailure(name, reason);
        return false;
    }
    return true;
}

// Looks for the folder that RestoreModuleData will need for each module and describes the first
// one that is wrong; empty means that none was found wanting. Import allows a missing folder, a
// load does not.
std::string ProjectController::CheckModuleCopies(const std::string& projectFolder, bool allowMissing)
{
    for (const auto& module : mModules)
    {
        std::error_code ec;
        const fs::path data = module->GetDataPath();
        // A module whose live data is not a folder at present is not checked.
        if (!fs::is_directory(data, ec))
            continue;
        const fs::path copy = fs::path(projectFolder) / data.filename();
        // Links are not followed, so a link in place of the folder is refused, as is a plain file,
        // even where a missing folder is allowed.
        const fs::file_status status = fs::symlink_status(copy, ec);
        if (!fs::exists(status) && allowMissing)
            continue;
        if (!fs::is_directory(status))
            return "the project holds no folder " + data.filename().string();
    }
    return {};
}

// Stores a foreign archive under a free name without opening it. The stored file is packed anew
// from the unpacked copy, after the checks and the modules' own preparation, so a refused archive
// leaves the store as it was.
bool ProjectController::ImportProject(const std::string& archivePath, std::string* reason)
{
    const fs::path archive(archivePath);
    const fs::path extension = archive.extension();
    if (extension != kProjectExtension && extension != kProjectArchiveExtension)
    {
        if (reason != nullptr)
            *reason = "a project archive ends with " + std::string(kProjectArchiveExtension) + " or " +
                      kProjectExtension;
        return false;
    }
    if (archive.filename().empty())
        return false;
    // Kept to find the new project by comparison at the end.
    const std::vector<std::string> before = GetProjectNames();

    // With "Set" and "Set (1)" both taken, the tries are "Set", "Set (1)" and "Set (2)". The
    // suffix is always added to base, so suffixes do not pile up.
    const std::string base = archive.stem().string();
    std::string candidate = base;
    for (int k = 1;; ++k)
    {
        const unsigned code = CheckProjectName(candidate);
        if (code == kNameValid)
            break;
        // Only a taken name can be mended by a suffix.
        if (code != kNameExists)
        {
            CLog::Log(kInternal, CLog::kWarning, "Cannot import project ", archivePath, ": ",
                      GetNameErrorMessage(mLabel, code));
            if (reason != nullptr)
                *reason = GetNameErrorMessage(mLabel, code);
            return false;
        }
        candidate = base + " (" + std::to_string(k) + ")";
    }
    const std::string destination = GetProjectFilePath(candidate);
    std::string error;
    try
    {
        const std::string temp = CreateTempFolder();
        if (temp.empty())
            return false;
        if (ExtractZip(archive, temp, error))
        {
            const std::string projectFolder = FindExtractedProjectFolder(temp);
            // What a load could never restore is refused now, not stored.
            int folders = 0;
            // FindExtractedProjectFolder took only the first folder, so a second one would make
            // the choice arbitrary.
            for (const fs::directory_entry& entry : fs::directory_iterator(temp))
                folders += entry.is_directory() ? 1 : 0;
            if (folders > 1)
                error = "the archive holds more than one project folder";
            else
                error = CheckModuleCopies(projectFolder, true);
            if (error.empty())
            {
                // The modules work on the unpacked copy before it is packed, so what they change
                // becomes part of the stored project.
                for (const auto& module : mModules)
                    module->PrepareForImport(projectFolder);
                WriteArchive(temp, {}, destination, error);
            }
        }
    }
    catch (const std::exception& e)
    {
        error = e.what();
    }
    if (!error.empty())
    {
        CLog::Log(kInternal, CLog::kWarning, "Cannot prepare and import project ", archivePath, " to ", destination,
                  ": ", error);
        if (reason != nullptr)
            *reason = error;
        CleanTempFolder();
        return false;
    }
    CleanTempFolder();

    // The new entry is written with a date before the names are read again, so it takes its place
    // at the end of the stored order.
    std::vector<ProjectEntry> entries = ReadProjectEntries();
    entries.push_back({candidate, Now()});
    WriteProjectInfo(entries);

    const std::vector<std::string> after = GetProjectNames();
    // Exactly one more name than before means that the difference is the imported project. If
    // other files came or went meanwhile, nothing is selected.
    if (mList != nullptr && after.size() == before.size() + 1)
    {
        std::size_t i = 0;
        // Both lists agree up to the new name. With A, B before and A, B, C after, i stops at 2;
        // it never passes before.size(), which is still a valid index in after.
        while (i < before.size() && before[i] == after[i])
            ++i;
        if (!after[i].empty())
        {
            mList->Refresh();
            mList->SelectProject(after[i]);
        }
    }
    return true;
}

// ---- per-module copy

void ProjectController::SaveModuleData(IProjectModule& module, const std::string& projectFolder)
{
    // Pending changes have to reach the disk first, because the copy below is taken from there.
    module.SaveData();
    const fs::path data = module.GetDataPath();
    std::error_code ec;
    if (!fs::exists(data, ec) || !fs::exists(projectFolder, ec))
    {
        CLog::Log(kInternal, CLog::kWarning, "Cannot save project: Cannot copy ", data.string());
        return;
    }
    try
    {
        // A folder keeps its own name in the project, and CopyDirectory refuses an existing
        // target, so two modules must not share a folder name. A file is stored under
        // GetDataFileName, while a load looks for the last part of GetDataPath; for such a module
        // the two have to agree.
        if (fs::is_directory(data))
            CopyDirectory(data, fs::path(projectFolder) / data.filename(), false);
        else
            fs::copy_file(data, fs::path(projectFolder) / module.GetDataFileName(),
                          fs::copy_options::overwrite_existing);
    }
    catch (const fs::filesystem_error& e)
    {
        CLog::Log(kInternal, CLog::kWarning, "Cannot save project: Cannot copy ", data.string(), " - ", e.what());
    }
}

// Puts a module's copy in place of its live data. A live folder is swapped, a folder not there yet
// is simply copied, and anything else is treated as a single file and overwritten. File system
// errors are logged here; the plain std::runtime_error of CopyDirectory goes on to RunLoad.
void ProjectController::RestoreModuleData(IProjectModule& module, const std::string& projectCopy)
{
    const fs::path data = module.GetDataPath();
    const fs::path copy = projectCopy;
    try
    {
        if (fs::is_directory(data))
        {
            // Checked before anything goes: a project without the copy
            // leaves the live data as it is.
            if (!fs::exists(copy))
            {
                CLog::Log(kInternal, CLog::kWarning, "Error while restoring project file. The project is corupted.");
                return;
            }
            // Restored beside the live folder, then swapped, so that a
            // failed copy loses nothing.
            fs::path incoming = data;
            // The suffix is appended to the name, so /x/Lists gives /x/Lists.restoring beside it,
            // and the swap needs only renames within one folder.
            incoming += ".restoring";
            fs::path outgoing = data;
            outgoing += ".replaced";
            // Leftovers of an interrupted restore would make CopyDirectory refuse its destination
            // or the rename below fail.
            fs::remove_all(incoming);
            fs::remove_all(outgoing);
            try
            {
                CopyDirectory(copy, incoming, false);
            }
            catch (...)
            {
                // The error_code form keeps a failed clean-up from replacing the exception being
                // passed on. The live folder has not been touched yet.
                std::error_code ignored;
                fs::remove_all(incoming, ignored);
                throw;
            }
            // From here to the next rename there is no folder at the live path, so nothing else
            // belongs between the two.
            fs::rename(data, outgoing);
            try
            {
                fs::rename(incoming, data);
            }
            catch (...)
            {
                // Put the live data back rather than leave it under the set-aside name.
                std::error_code ignored;
                fs::rename(outgoing, data, ignored);
                fs::remove_all(incoming, ignored);
                throw;
            }
            std::error_code ignored;
            // The new data is already in place, so a failure does not matter; the next restore
            // clears the folder before it starts.
            fs::remove_all(outgoing, ignored);
        }
        else if (!fs::exists(data) && fs::is_directory(copy))
        {
            // There is no live data to protect, so the copy goes straight to its place.
            CopyDirectory(copy, data, false);
        }
        else
        {
            fs::copy_file(copy, data, fs::copy_options::overwrite_existing);
        }
    }
    catch (const fs::filesystem_error& e)
    {
        CLog::Log(kInternal, CLog::kWarning, "Error while restoring project file: ", e.what());
    }
}

} // namespace Quarvin::JuceQuarvinLib
