/*
 * Loads libsndfile at run time and reads sample files through the function pointers found in it.
 * SampleFile gets the shared binding from LibSndFileBinding::Get, which loads the library on first
 * use, and owns one open handle at a time. ReadSampleFrames works on a file that is already open:
 * it takes the limits from the file's info, then pulls blocks through ReadFrames and splits them
 * into the caller's vectors. A library that cannot be loaded throws, while a file that cannot be
 * opened only returns false.
 */
#include "Samples/SampleFile.h"

#include "CLog.h"
#include "PathUtils.h"
#include "Resources.h"

#include <dlfcn.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace Quarvin::WrapperLib
{
namespace
{
constexpr int64_t kReadBlockFrames = 512;

// Gives null when the library lacks the symbol, so a pointer must be tested before it is called.
template <class Fn>
Fn Lookup(void* handle, const char* name)
{
    return reinterpret_cast<Fn>(dlsym(handle, name));
}

// Guards the creation of gBinding, so two threads that open their first file together load the
// library once.
std::mutex gBindingMutex;
std::unique_ptr<LibSndFileBinding> gBinding;
} // namespace

LibSndFileBinding::LibSndFileBinding(const std::string& libraryPath) : mLibraryPath(libraryPath)
{
    mHandle = dlopen(libraryPath.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (mHandle == nullptr)
    {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* error = dlerror();
        const std::string text =
            "ERROR : unable to load libsndfile at " + libraryPath + ": " + (error ? error : "unknown error");
        CLog::Log("audio_engine", CLog::kError, text);
        throw std::runtime_error(text);
    }
    mOpen = Lookup<OpenFn>(mHandle, "sf_open");
    mClose = Lookup<CloseFn>(mHandle, "sf_close");
    mReadfFloat = Lookup<ReadfFloatFn>(mHandle, "sf_readf_float");
    mSeek = Lookup<SeekFn>(mHandle, "sf_seek");
    mStrError = Lookup<StrErrorFn>(mHandle, "sf_strerror");
}

LibSndFileBinding::~LibSndFileBinding()
{
    if (mHandle)
        dlclose(mHandle);
}

std::optional<std::string> LibSndFileBinding::FindLibraryFolder(const std::string& resourcesFolder)
{
    if (resourcesFolder.empty())
        return std::nullopt;
    const std::string folder = RemoveTrailingSeparators(resourcesFolder) + "/../Shared";
    // With an error code, an unreadable folder counts as "not there" instead of throwing.
    std::error_code error;
    if (std::filesystem::is_regular_file(folder + "/" + kLibraryName, error))
        return folder;
    return std::nullopt;
}

std::string LibSndFileBinding::DefaultLibraryPath()
{
    const auto folder = FindLibraryFolder(Resources::GetInstance()->GetResourcesFolder());
    return folder ? *folder + "/" + kLibraryName : std::string(kLibraryName);
}

LibSndFileBinding& LibSndFileBinding::Get()
{
    std::lock_guard<std::mutex> lock(gBindingMutex);
    if (!gBinding)
        gBinding = std::make_unique<LibSndFileBinding>(DefaultLibraryPath());
    return *gBinding;
}

SampleFile::~SampleFile()
{
    Close();
}

bool SampleFile::Open(const std::string& path, int mode, SF_INFO* callerInfo)
{
    LibSndFileBinding& binding = LibSndFileBinding::Get();
    // The previous file is closed first, even when the new path is empty or fails to open.
    Close();
    if (path.empty())
        return true;
    if (binding.mOpen == nullptr)
        throw std::bad_function_call();
    if (callerInfo)
    {
        mHandle = binding.mOpen(path.c_str(), mode, callerInfo);
        mInfo = *callerInfo;
    }
    else
    {
        // libsndfile wants a cleared record when opening for reading; values of the previous file
        // must not stay in it.
        mInfo = SF_INFO{};
        mHandle = binding.mOpen(path.c_str(), mode, &mInfo);
    }
    if (mHandle == nullptr)
        return false;
    CLog::Log("audio_engine", CLog::kNotice, "libsndfile: Opened sample file ", path);
    return true;
}

void SampleFile::Close()
{
    if (mHandle == nullptr)
        return;
    LibSndFileBinding& binding = LibSndFileBinding::Get();
    if (binding.mClose == nullptr || binding.mClose(mHandle) != 0)
        CLog::Log("audio_engine", CLog::kError, "libsndfile: error while closing sample file");
    // Dropped even when closing reported an error, so the destructor does not close the same
    // handle again.
    mHandle = nullptr;
}

// Counts frames, not floats: 512 stereo frames need room for 1024 floats.
int64_t SampleFile::ReadFrames(float* buffer, int64_t frames)
{
    LibSndFileBinding& binding = LibSndFileBinding::Get();
    if (binding.mReadfFloat == nullptr)
        throw std::bad_function_call();
    if (mHandle == nullptr || buffer == nullptr || frames <= 0)
        return 0;
    return binding.mReadfFloat(mHandle, buffer, frames);
}

std::string SampleFile::LastErrorText()
{
    LibSndFileBinding& binding = LibSndFileBinding::Get();
    if (binding.mStrError == nullptr)
        throw std::bad_function_call();
    // A failed open leaves no handle to ask, and for a null handle libsndfile reports its last
    // general error.
    const char* text = binding.mStrError(nullptr);
    return text ? text : std::string();
}

bool ReadSampleFrames(SampleFile& file, std::vector<float>& first, std::vector<float>& second, uint64_t maxMs)
{
    const SF_INFO& info = file.GetInfo();
    if (info.channels != 1 && info.channels != 2)
        return false;
    if (info.samplerate < kMinSampleRate || info.samplerate > kMaxSampleRate)
        return false;
    uint64_t wanted = info.frames > 0 ? static_cast<uint64_t>(info.frames) : 0;
    // When both arguments are the same vector, a stereo file leaves only its second channel there,
    // so the byte limit below counts one channel.
    const bool same = &first == &second;
    const uint64_t keptChannels = same ? 1 : static_cast<uint64_t>(info.channels);
    // The limit is 64 MiB of floats: 8388608 frames for two kept channels, 16777216 for one.
    wanted = std::min<uint64_t>(wanted, kMaxDecodedSampleBytes / (keptChannels * sizeof(float)));
    if (maxMs != 0 && info.samplerate > 0)
    {
        // For example, 500 ms at 44100 Hz gives 22050 frames.
        const uint64_t rate = static_cast<uint64_t>(info.samplerate);
        // maxMs * rate cannot overflow for any duration a caller asks for below 2^32 ms.
        const uint64_t limit = maxMs <= (UINT64_MAX / rate) ? maxMs * rate / 1000 : UINT64_MAX;
        wanted = std::min(wanted, limit);
    }
    const size_t channels = static_cast<size_t>(info.channels);
    first.clear();
    if (!same && channels == 2)
        second.clear();

    // Two floats per frame are enough because other channel counts were refused above.
    float block[kReadBlockFrames * 2];
    uint64_t total = 0;
    while (total < wanted)
    {
        const int64_t request = static_cast<int64_t>(std::min<uint64_t>(wanted - total, kReadBlockFrames));
        const int64_t got = file.ReadFrames(block, request);
        if (got <= 0)
            break;
        for (int64_t i = 0; i < got; ++i)
        {
            if (channels == 1)
                first.push_back(block[i]);
            else if (same)
                first.push_back(block[2 * i + 1]);
            else
            {
                first.push_back(block[2 * i]);
                second.push_back(block[2 * i + 1]);
            }
        }
        total += static_cast<uint64_t>(got);
    }
    // False when the data ends before the wanted count, though the frames read so far stay in the
    // vectors. A read shortened by maxMs or by the byte limit still succeeds, as does a file of
    // zero frames.
    return total == wanted;
}

} // namespace Quarvin::WrapperLib
