#pragma once
// The tutorial editor's work on whole files: new tutorials from the template
// or as copies, exports (one file, or every tutorial with the step presets as
// a folder and a ZIP archive) and the import through the external parser.
// Nothing here throws: every failure comes back as a message. Message thread.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib::TutoEditor
{

// A new tutorial: one screen without text.
inline constexpr const char* kTutorialTemplate =
    "<rootnode>\n\t<screen cond=\"next\" title=\"Empty Title\">\n\t</screen>\n</rootnode>";

// A typed name becomes a file name only when it is one plain path component.
bool IsPlainFileName(const std::string& name);

enum class CreateResult
{
    kCreated,
    kExists,
    kNoFolder,
    kRefused,
};

// Writes folder/name.xml: a byte copy of copyFrom when it is not empty, the
// template otherwise. path receives the new file's path.
CreateResult CreateTutorialFile(const std::string& folder, const std::string& name, const std::string& copyFrom,
                                std::string& path, std::string& error);

// Copies the tutorial file to dir/name.xml, replacing a file of that name.
bool ExportTutorial(const std::string& file, const std::string& dir, const std::string& name, std::string& error);

// dir/export_tutorials_<date>/ gets every tutorial as <name>.xml and the
// presets folder's files under "presets"; the archive beside it holds the
// same entries without the folder's own name. zipPath receives its path.
bool ExportAllTutorials(const std::vector<std::pair<std::string, std::string>>& pathsAndNames,
                        const std::string& presetsFolder, const std::string& dir, const std::string& date,
                        std::string& zipPath, std::string& error);

// Runs a program with its arguments (no shell), waits for it and gives its
// exit status and output; -1 when it could not run or did not end in time.
using ProcessRunner = std::function<int(const std::vector<std::string>& command, std::string& output)>;
int RunChildProcess(const std::vector<std::string>& command, std::string& output);
// The child's exit status, -1 when it cannot start or is still running at the
// deadline (then it is killed). RunChildProcess waits 120 s.
int RunChildProcessUntil(const std::vector<std::string>& command, std::string& output, int timeoutMs);

struct ImportPaths
{
    std::string parserFolder;     // ends with "/"
    std::string outputFolder;     // ends with "/"
    std::string tokenFile;
    std::string tutorialsFolder;  // the folder the tutorial action reads
};

// The parser's folder, its output folder and token file as the editor uses them.
ImportPaths DefaultImportPaths(const std::string& programData, const std::string& resourcesFolder,
                               const std::string& tutorialsFolder);

// Backs the tutorials up into tutorials_backup_<date>/ beside them, runs the
// parser with "-id", id, "-o", output, "-token", token, and succeeds when it
// exits with 0 and left at least one file in the output folder. On failure
// what the run wrote into the tutorials folder goes and the backup comes back.
// message receives the text the dialog shows.
bool ImportTutorials(const ImportPaths& paths, const std::string& id, const std::string& date,
                     const ProcessRunner& run, std::string& message);

}  // namespace Quarvin::JuceQuarvinLib::TutoEditor
