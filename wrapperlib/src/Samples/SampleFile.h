#pragma once
// Sample files read through libsndfile, which is opened at run time by its
// versioned name (or from the bundle's own "Shared" folder), never from the
// current folder or a user-writable one.

#include <sndfile.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quarvin::WrapperLib
{

class LibSndFileBinding
{
public:
    static constexpr const char* kLibraryName = "libsndfile.so.1";

    // Loads the library at that path (a bare name goes through the system's
    // library search); throws std::runtime_error when it cannot be loaded.
    explicit LibSndFileBinding(const std::string& libraryPath);
    ~LibSndFileBinding();
    LibSndFileBinding(const LibSndFileBinding&) = delete;
    LibSndFileBinding& operator=(const LibSndFileBinding&) = delete;

    // The process-wide binding, created on first use; a failed creation
    // throws and is tried again by the next call.
    static LibSndFileBinding& Get();
    // The bundle's "Shared" folder beside the resources folder when it holds
    // the library; none means the system's copy.
    static std::optional<std::string> FindLibraryFolder(const std::string& resourcesFolder);
    static std::string DefaultLibraryPath();

    using OpenFn = SNDFILE* (*)(const char*, int, SF_INFO*);
    using CloseFn = int (*)(SNDFILE*);
    using ReadfFloatFn = sf_count_t (*)(SNDFILE*, float*, sf_count_t);
    using StrErrorFn = const char* (*)(SNDFILE*);
    using SeekFn = sf_count_t (*)(SNDFILE*, sf_count_t, int);

    OpenFn mOpen = nullptr;
    CloseFn mClose = nullptr;
    ReadfFloatFn mReadfFloat = nullptr;
    StrErrorFn mStrError = nullptr;
    SeekFn mSeek = nullptr;

    const std::string& GetLibraryPath() const { return mLibraryPath; }

private:
    void* mHandle = nullptr;
    std::string mLibraryPath;
};

// An open sample file; closed when destroyed. One owner at a time.
class SampleFile
{
public:
    static constexpr int kReadMode = SFM_READ;

    SampleFile() = default;
    ~SampleFile();
    SampleFile(const SampleFile&) = delete;
    SampleFile& operator=(const SampleFile&) = delete;

    // True when opened, or when the path is empty (nothing opened, the info
    // keeps the previous file's values).
    bool Open(const std::string& path, int mode = kReadMode, SF_INFO* callerInfo = nullptr);
    void Close();
    int64_t ReadFrames(float* buffer, int64_t frames);
    // Why the last open failed.
    static std::string LastErrorText();

    bool IsOpen() const { return mHandle != nullptr; }
    const SF_INFO& GetInfo() const { return mInfo; }

private:
    SNDFILE* mHandle = nullptr;
    SF_INFO mInfo{};
};

// Reads up to maxMs of the open file (0: all of it) into one vector per
// channel; the two may be the same vector. Mono and stereo only. The
// vectors grow with what is read, so a header that promises more frames than
// the file holds allocates nothing beyond the data.
// Whatever a file's header says, no more than kMaxDecodedSampleBytes of
// samples are kept, and a rate outside kMinSampleRate..kMaxSampleRate makes
// the read fail.
bool ReadSampleFrames(SampleFile& file, std::vector<float>& first, std::vector<float>& second, uint64_t maxMs);
inline constexpr uint64_t kMaxDecodedSampleBytes = 64ull << 20;
inline constexpr int kMinSampleRate = 1000;
inline constexpr int kMaxSampleRate = 768000;

} // namespace Quarvin::WrapperLib
