/*
 * Creates, exports and imports tutorial XML files, handing outcomes back through return values and
 * message strings. Typed names pass IsPlainFileName before they become part of a path. The import
 * is the longest route: present tutorials move into a dated backup, the parser runs through a
 * ProcessRunner the caller supplies, and folder listings from before and after decide whether it
 * produced something. RunChildProcess fits that runner type. No state is kept between calls; what
 * one step leaves for the next lies in locals and on disk.
 */
#include "Tutorials/TutoEditorFiles.h"
#include "Tutorials/TutorialModel.h"

#include "CLog.h"
#include "SafePath.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace Quarvin::JuceQuarvinLib::TutoEditor
{
namespace
{
// The parser may take its time with a long document; a hung one is ended.
constexpr int kParserTimeoutMs = 120000;

// Gives names without their folder, so two listings of a folder can be compared. A missing folder
// gives an empty set.
std::set<std::string> RegularFiles(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return names;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec))
            names.insert(entry.path().filename().string());
    return names;
}

// A name the player lists as a tutorial (see ListTutorialFiles).
bool IsTutorialFileName(const std::string& name)
{
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0;
}

// An empty folder stays empty, since a slash added there would turn a relative path into one from
// the root.
std::string WithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}
}  // namespace

// A backslash is an ordinary character in a POSIX file name, so it is refused here on top of the
// shared check.
bool IsPlainFileName(const std::string& name)
{
    return Quarvin::IsSafePathComponent(name) && name.find('\\') == std::string::npos;
}

// Folder, name and target are checked in that order before anything is written. path is filled
// before the last check, so kExists also tells the caller which file is in the way, while error
// stays untouched.
CreateResult CreateTutorialFile(const std::string& folder, const std::string& name, const std::string& copyFrom,
                                std::string& path, std::string& error)
{
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec))
        return CreateResult::kNoFolder;
    if (!IsPlainFileName(name))
    {
        error = "A tutorial name cannot hold a folder: " + name;
        return CreateResult::kRefused;
    }
    path = WithSlash(folder) + name + ".xml";
    // symlink_status looks at the link itself, so a dangling link counts as existing. Following it
    // would report nothing there, and the stream below would then create the link's target.
    if (fs::exists(fs::symlink_status(path, ec)))
        return CreateResult::kExists;
    if (!copyFrom.empty())
    {
        if (!fs::copy_file(copyFrom, path, fs::copy_options::none, ec))
        {
            error = "Cannot copy " + copyFrom + " to " + path + ": " + ec.message();
            return CreateResult::kRefused;
        }
        return CreateResult::kCreated;
    }
    std::ofstream out(path, std::ios::binary);
    out << kTutorialTemplate;
    // Closing flushes the buffer, so a write that fails late, as on a full disk, shows in the
    // state tested next.
    out.close();
    if (!out)
    {
        error = "Cannot write " + path;
        return CreateResult::kRefused;
    }
    return CreateResult::kCreated;
}

bool ExportTutorial(const std::string& file, const std::string& dir, const std::string& name, std::string& error)
{
    if (!IsPlainFileName(name))
    {
        error = "No tutorial to export";
        return false;
    }
    std::error_code ec;
    // dir is not created here: a missing one comes back through ec, as does an unreadable source.
    fs::copy_file(file, WithSlash(dir) + name + ".xml", fs::copy_options::overwrite_existing, ec);
    if (ec)
        error = "Cannot export " + file + ": " + ec.message();
    return !ec;
}

bool ExportAllTutorials(const std::vector<std::pair<std::string, std::string>>& pathsAndNames,
                        const std::string& presetsFolder, const std::string& dir, const std::string& date,
                        std::string& zipPath, std::string& error)
{
    const std::string exportDir = WithSlash(dir) + "export_tutorials_" + date;
    std::error_code ec;
    // create_directory returns false without setting ec when the directory is already there, which
    // is how the message tells the two cases apart. It makes one level only, so dir must exist.
    if (!fs::create_directory(exportDir, ec) || !fs::create_directory(exportDir + "/presets", ec))
    {
        error = "Cannot create " + exportDir + (ec ? ": " + ec.message() : std::string(": it exists"));
        return false;
    }
    juce::ZipFile::Builder zip;
    for (const auto& [path, name] : pathsAndNames)
    {
        // A name that cannot be a file name is skipped and the other tutorials are still exported.
        if (!IsPlainFileName(name))
            continue;
        const std::string target = exportDir + "/" + name + ".xml";
        if (!fs::copy_file(path, target, fs::copy_options::overwrite_existing, ec))
        {
            error = "Cannot copy " + path + ": " + ec.message();
            return false;
        }
        // The builder only records the file and reads it in writeToStream, so the copy must stay
        // in place until then. 9 is the strongest compression level.
        zip.addFile(juce::File(target), 9, juce::String::fromUTF8((name + ".xml").c_str()));
    }
    if (fs::is_directory(presetsFolder, ec))
        for (const auto& entry : fs::directory_iterator(presetsFolder, ec))
        {
            if (!entry.is_regular_file(ec))
                continue;
            const std::string fileName = entry.path().filename().string();
            const std::string target = exportDir + "/presets/" + fileName;
            if (!fs::copy_file(entry.path(), target, fs::copy_options::none, ec))
            {
                error = "Cannot copy " + entry.path().string() + ": " + ec.message();
                return false;
            }
            zip.addFile(juce::File(target), 9, juce::String::fromUTF8(("presets/" + fileName).c_str()));
        }
    zipPath = exportDir + ".zip";
    juce::File zipFile(zipPath);
    // juce::FileOutputStream appends to an existing file, so an old archive of that name has to go
    // first.
    zipFile.deleteFile();
    {
        juce::FileOutputStream out(zipFile);
        if (!out.openedOk() || !zip.writeToStream(out, nullptr))
        {
            error = "Cannot write " + zipPath;
            return false;
        }
    }
    return true;
}

int RunChildProcess(const std::vector<std::string>& command, std::string& output)
{
    return RunChildProcessUntil(command, output, kParserTimeoutMs);
}

// On a timeout the output read up to the kill is still handed over with the -1. When the start
// fails, output keeps what it held.
int RunChildProcessUntil(const std::vector<std::string>& command, std::string& output, int timeoutMs)
{
    juce::StringArray arguments;
    for (const auto& argument : command)
        arguments.add(juce::String::fromUTF8(argument.c_str()));
    juce::ChildProcess process;
    if (!process.start(arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return -1;
    // Reading blocks until the output ends: it runs beside the wait, so the
    // deadline holds and a full pipe never stalls the child.
    std::string collected;
    std::thread reader([&process, &collected] { collected = process.readAllProcessOutput().toStdString(); });
    const bool finished = process.waitForProcessToFinish(timeoutMs);
    if (!finished)
        process.kill();
    // The reader writes to collected and uses process, so it must have ended before collected is
    // read or either goes out of scope. Killing a late child is what lets its read come to an end.
    reader.join();
    output = collected;
    return finished ? static_cast<int>(process.getExitCode()) : -1;
}

// "/data" and "/res" give the parser folder "/data/Quarvin/parse_tuto/" and the output folder
// "/res/gui_xml/tutorials/".
ImportPaths DefaultImportPaths(const std::string& programData, const std::string& resourcesFolder,
                               const std::string& tutorialsFolder)
{
    ImportPaths paths;
    paths.parserFolder = WithSlash(programData) + "Quarvin/parse_tuto/";
    paths.outputFolder = WithSlash(resourcesFolder) + "gui_xml/tutorials/";
    paths.tokenFile = paths.parserFolder + "token.json";
    paths.tutorialsFolder = tutorialsFolder;
    return paths;
}

// The backup folder stays on disk after a success as well as after a failure.
bool ImportTutorials(const ImportPaths& paths, const std::string& id, const std::string& date,
                     const ProcessRunner& run, std::string& message)
{
    if (id.empty())
    {
        message = "Error parsing the tutorial (internal).";
        return false;
    }
    std::error_code ec;
    if (!fs::is_directory(paths.parserFolder, ec))
    {
        message = "The parser hasn't been found in : " + paths.parserFolder;
        return false;
    }
    const std::string folder = WithSlash(paths.tutorialsFolder);
    std::string backup;
    std::set<std::string> movedAway;
    try
    {
        if (fs::is_directory(folder, ec))
        {
            const auto files = RegularFiles(folder);
            const bool anyTutorial = std::any_of(files.begin(), files.end(), [](const std::string& name) {
                return fs::path(name).extension() == ".xml";
            });
            // A single .xml file makes the other files move too, whatever their extension. Without
            // one they stay where they are and no backup folder is made.
            if (anyTutorial)
            {
                // folder ends in a slash, so the first parent_path only drops that and the second
                // climbs one level: "/a/tutorials/" gives "/a/tutorials", then "/a".
                backup = fs::path(folder).parent_path().parent_path().string() + "/tutorials_backup_" + date + "/";
                fs::create_directory(backup);
                for (const auto& entry : fs::directory_iterator(folder))
                {
                    if (entry.is_directory())
                        continue;
                    // Copying before removing means a failed copy leaves the original in place. A
                    // name already in the backup makes copy_file throw.
                    fs::copy_file(entry.path(), backup + entry.path().filename().string(), fs::copy_options::none);
                    movedAway.insert(entry.path().filename().string());
                    fs::remove(entry.path());
                }
            }
        }
        else
            fs::create_directory(folder);
    }
    catch (const fs::filesystem_error& e)
    {
        message = std::string("Error parsing the tutorial: ") + e.what();
        return false;
    }
    // Taken after the move, so it names only what stayed in the folder; the clean-up after a
    // failed run spares these.
    const auto before = RegularFiles(folder);
    // Only what the run wrote counts: the output folder may hold other files already.
    const auto stamps = [](const std::string& dir) {
        std::map<std::string, fs::file_time_type> times;
        std::error_code error;
        for (const auto& name : RegularFiles(dir))
            times[name] = fs::last_write_time(fs::path(dir) / name, error);
        return times;
    };
    const auto outputBefore = stamps(paths.outputFolder);

    std::string output;
    const int status = run({paths.parserFolder + "parse_tuto", "-id", id, "-o", paths.outputFolder, "-token",
                            paths.tokenFile},
                           output);
    const auto outputAfter = stamps(paths.outputFolder);
    // Only a tutorial file counts, and the player must find one where it looks.
    const bool wrote = std::any_of(outputAfter.begin(), outputAfter.end(), [&outputBefore](const auto& file) {
        // A new name or a changed write time counts. If a.xml was there before, a rewritten a.xml
        // counts, but an untouched one or a new log.txt does not.
        const auto found = outputBefore.find(file.first);
        return IsTutorialFileName(file.first) && (found == outputBefore.end() || found->second != file.second);
    });
    std::vector<Tutorials::TutorialFile> listed;
    Tutorials::ListTutorialFiles(folder, listed);
    if (status == 0 && wrote && !listed.empty())
    {
        message = "Tutorials successfully parsed";
        return true;
    }
    CLog::Log("TutoEditor", CLog::kError, "[Parse] parse_tuto ended with ", status, ": ", output);
    // What the failed run left in the tutorials folder goes; the backup returns.
    for (const auto& name : RegularFiles(folder))
        if (before.count(name) == 0)
            fs::remove(folder + name, ec);
    // movedAway is empty when no backup was made, so the empty backup path is not used then.
    for (const auto& name : movedAway)
        fs::copy_file(backup + name, folder + name, fs::copy_options::overwrite_existing, ec);
    message = status == 0 ? "Error parsing the tutorial, no file were generated. Check the Tuto ID."
                          : "Error parsing the tutorial: the parser failed (" + std::to_string(status) +
                                "). The tutorials were restored.";
    return false;
}

}  // namespace Quarvin::JuceQuarvinLib::TutoEditor
