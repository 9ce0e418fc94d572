#pragma once
// A part of the program whose data a project carries (the playlists). The
// project controller copies the module's data path into and out of project
// files without knowing what it holds.

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class IProjectModule
{
public:
    virtual ~IProjectModule() = default;
    // After a load has put the project's copy in place of the live data.
    virtual void OnProjectLoaded() = 0;
    virtual bool ResetForNewProject(bool leaveEmpty) = 0;
    // Writes pending changes to the data path.
    virtual bool SaveData() = 0;
    // The folder (or file) holding the live data.
    virtual std::string GetDataPath() = 0;
    // The name a data file (not a folder) is stored under in a project.
    virtual std::string GetDataFileName() = 0;
    // On the project folder extracted from an archive, before it is stored.
    virtual void PrepareForImport(const std::string& projectFolder) { (void)projectFolder; }
    // On the project folder extracted from a project, before it is archived;
    // what stops the export goes to problems, and no archive is written.
    virtual void PrepareForExport(const std::string& projectFolder, std::vector<std::string>& problems)
    {
        (void)projectFolder;
        (void)problems;
    }
};

} // namespace Quarvin::JuceQuarvinLib
