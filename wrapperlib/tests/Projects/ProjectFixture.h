/*
 * Builds a ProjectController on a scratch folder with one fake module and gives tests the means to
 * write, damage and compare project files. Project files and the information file go under
 * user/projects, the module's live data under live/Playlist, so a test can change one side and see
 * what a save or load does to the other. The module, panel and list fakes record calls or do the
 * bare file work, and tests read their public fields afterwards. The log capture hooks the
 * process-wide log and must exist before the controller so that lines from Init are caught.
 */
#pragma once
// Projects on temporary folders: a module whose data is a small folder tree,
// a panel and a list that record what they are told, and the log lines of
// the "internal" category.

#include "Projects/ProjectController.h"

#include "../PresetDB/PresetDbFixture.h"
#include "CLog.h"
#include "ZipFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace Quarvin::JuceQuarvinLib::ProjectTesting
{

namespace fs = std::filesystem;
using TestSupport::FileBytes;
using TestSupport::ScopedFolder;

inline void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete when
    // this returns; existing content is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

// Every file below a folder with its content, by relative path.
inline std::map<std::string, std::string> Tree(const fs::path& folder)
{
    std::map<std::string, std::string> tree;
    if (!fs::exists(folder))
        return tree;
    // Folders get an entry of their own, so trees that differ just in an empty folder compare
    // unequal.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        tree[fs::relative(entry.path(), folder).string()] = entry.is_directory() ? "<dir>" : FileBytes(entry.path());
    return tree;
}

// A ZIP file with exactly these entries (names taken as they are).
inline void WriteRawZip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    Quarvin::ZipFile zip;
    for (const auto& [name, bytes] : entries)
    {
        std::istringstream in(bytes);
        zip.AddFile(name, in);
    }
    std::ofstream out(path, std::ios::binary);
    zip.Write(out);
}

// A ZIP file built byte by byte, for archives no writer would make: sizes
// that lie, records that point anywhere. Entries are deflated unless stored.
struct RawZipEntry
{
    std::string name;
    std::string data;
    uint32_t listedSize;  // what the headers claim the data unpacks to
    bool stored = false;
};

// Lowest byte first: 300 in 2 bytes gives 0x2C 0x01. Bits beyond the given width are dropped
// without notice.
inline std::string LittleEndian(uint64_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

inline std::string Deflated(const std::string& data)
{
    z_stream stream{};
    // Negative window bits make zlib write a bare deflate stream, which is what a ZIP entry holds,
    // without the zlib header and checksum.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case, so one deflate call with Z_FINISH completes the stream; the string
    // is cut to the real length afterwards.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// beforeEnd goes between the directory and its end record; count, when
// set, replaces the entry count the end record gives.
inline std::string RawZipBytes(const std::vector<RawZipEntry>& entries, const std::string& beforeEnd = {},
                               int count = -1)
{
    std::string locals;
    std::string directory;
    for (const RawZipEntry& e : entries)
    {
        const std::string data = e.stored ? e.data : Deflated(e.data);
        // Taken over the unpacked data, so the checksum stays right even when listedSize lies.
        const uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
        // The run of fields that the local header and the directory record have in common. The
        // packed size is the true one; the unpacked size is the caller's claim.
        const std::string common = LittleEndian(20, 2) + LittleEndian(0, 2) + LittleEndian(e.stored ? 0 : 8, 2) +
                                   LittleEndian(0, 4) + LittleEndian(crc, 4) + LittleEndian(data.size(), 4) +
                                   LittleEndian(e.listedSize, 4) + LittleEndian(e.name.size(), 2) +
                                   LittleEndian(0, 2);
        // Must come before the local record is appended: locals.size() is still the offset at
        // which that record will start, 0 for the first entry.
        directory += LittleEndian(0x02014b50, 4) + LittleEndian(20, 2) + common + LittleEndian(0, 6) +
                     LittleEndian(0, 4) + LittleEndian(locals.size(), 4) + e.name;
        locals += LittleEndian(0x04034b50, 4) + common + e.name + data;
    }
    // A count of 0 is honoured; only negative values fall back to the real number of entries. The
    // field is 2 bytes wide, so 65536 would be written as 0.
    const uint64_t n = count >= 0 ? static_cast<uint64_t>(count) : entries.size();
    return locals + directory + beforeEnd + LittleEndian(0x06054b50, 4) + LittleEndian(0, 4) + LittleEndian(n, 2) +
           LittleEndian(n, 2) + LittleEndian(directory.size(), 4) + LittleEndian(locals.size(), 4) +
           LittleEndian(0, 2);
}

class LogCapture : public CLog::Output
{
public:
    explicit LogCapture(const fs::path& folder)
    {
        const fs::path conf = folder / "log.conf";
        std::ofstream(conf) << "OutputFile " << (folder / "log.txt").string() << "\nExtendedFilename 0\ninternal debug\n";
        CLog::LoadConf(conf.string(), false, false);
        CLog::GetInstance()->mOutput = this;
    }
    ~LogCapture() override
    {
        // The log is process-wide and would keep pointing at this object, so it is detached before
        // the instance and the object go.
        CLog::GetInstance()->mOutput = nullptr;
        CLog::DestroyInstance();
    }
    void Print(const std::string& line) override { mText += line; }
    bool Logged(const std::string& part) const { return mText.find(part) != std::string::npos; }
    std::string mText;
};

class FakeModule : public IProjectModule
{
public:
    explicit FakeModule(fs::path data) : mData(std::move(data)) {}
    void OnProjectLoaded() override { ++mLoaded; }
    bool ResetForNewProject(bool leaveEmpty) override
    {
        fs::remove_all(mData);
        fs::create_directories(mData);
        if (!leaveEmpty)
            WriteText(mData / "Untitled" / "list.xml", "untitled");
        return true;
    }
    bool SaveData() override
    {
        ++mSaved;
        return true;
    }
    std::string GetDataPath() override { return mData.string(); }
    std::string GetDataFileName() override { return {}; }
    void PrepareForExport(const std::string& folder, std::vector<std::string>&) override
    {
        mExported.push_back(folder);
    }
    void PrepareForImport(const std::string& folder) override { mImported.push_back(folder); }

    fs::path mData;
    int mLoaded = 0;
    int mSaved = 0;
    std::vector<std::string> mExported;
    std::vector<std::string> mImported;
};

class FakePanel : public IProjectPanel
{
public:
    void ShowProjectName(const std::string& name) override { mShown.push_back(name); }
    void PromptSaveBeforeAction(const std::string& question, std::function<bool()> continuation) override
    {
        mQuestions.push_back(question);
        // Kept and not run: the test plays the user's answer by calling it, and can check the
        // state before and after.
        mContinuation = std::move(continuation);
    }
    std::vector<std::string> mShown;
    std::vector<std::string> mQuestions;
    std::function<bool()> mContinuation;
};

class FakeList : public IProjectListView
{
public:
    void ShowReady() override { ++mReady; }
    void Refresh() override { ++mRefreshed; }
    void SetCurrentProject(const std::string& name) override { mCurrent = name; }
    void SelectProject(const std::string& name) override { mSelected = name; }
    bool IsActiveItemShown() const override { return true; }
    void OpenPlaylistView() override { ++mOpened; }
    void ClosePlaylistView() override { ++mClosed; }
    void FlushPendingPresets(bool loaded) override { mFlushed.push_back(loaded); }
    void HighlightItem(int index) override { mHighlighted = index; }
    void OpenProject(int index, const std::string& name) override { mOpenedRows.emplace_back(index, name); }
    int mHighlighted = -1;
    std::vector<std::pair<int, std::string>> mOpenedRows;
    int mReady = 0;
    int mRefreshed = 0;
    int mOpened = 0;
    int mClosed = 0;
    std::string mCurrent;
    std::string mSelected;
    std::vector<bool> mFlushed;
};

class ProjectTest : public ::testing::Test
{
protected:
    // The log member is declared after the folder and before the controller: it writes its files
    // into the folder, and on destruction the controller goes first, while both are still there.
    ProjectTest() : mFolder("projects"), mLog(mFolder.Path()) { mController = MakeController(ProjectsFolder()); }
    void TearDown() override
    {
        if (HasFailure())
            std::cout << "Log:\n" << mLog.mText;
    }

    std::unique_ptr<ProjectController> MakeController(const fs::path& projects, const std::string& live = "live")
    {
        auto controller = std::make_unique<ProjectController>("Playlist", projects.string());
        auto module = std::make_unique<FakeModule>(mFolder.Path() / live / "Playlist");
        fs::create_directories(module->mData);
        // Taken before the move, as the controller owns the module from the next line on; M()
        // follows the newest controller made here and is valid while that one lives.
        mModule = module.get();
        controller->AddModule(std::move(module));
        controller->Init();
        return controller;
    }

    fs::path ProjectsFolder() const { return mFolder.Path() / "user" / "projects"; }
    fs::path InfoFile() const { return ProjectsFolder() / "project_info.xml"; }
    ProjectController& C() { return *mController; }
    FakeModule& M() { return *mModule; }

    // Saves a project holding one playlist file with that text.
    void SaveProjectWith(const std::string& name, const std::string& text)
    {
        fs::remove_all(M().mData);
        WriteText(M().mData / "Set" / "list.xml", text);
        // SaveProjectAs refuses a name that is already stored, so saving again under the current
        // name goes through SaveProject. A failed assertion ends this helper, not the calling
        // test.
        ASSERT_TRUE(C().SaveProjectAs(name) || (C().GetCurrentProjectName() == name && C().SaveProject()));
    }
    std::string LiveText() { return FileBytes(M().mData / "Set" / "list.xml"); }

    ScopedFolder mFolder;
    LogCapture mLog;
    FakeModule* mModule = nullptr;
    std::unique_ptr<ProjectController> mController;
};

} // namespace Quarvin::JuceQuarvinLib::ProjectTesting
