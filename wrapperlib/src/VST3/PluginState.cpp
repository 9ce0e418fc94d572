/*
 * Moves the plug-in's state between host streams, PresetData and the preset manager. On loading,
 * SetComponentState and SetState both parse their stream through ReadState; the first only parks
 * its result, and the next SetState that reads successfully merges it in and uses it up, so
 * component state has to arrive first to count. SetState then stores a pending copy and hands the
 * state to its callback, while ApplyState is the step that loads a state into the manager.
 * GetState goes the other way, from the manager to the stream. mMutex guards the parked and
 * pending states here and is not held during stream or manager calls.
 */
#include "VST3/PluginState.h"

#include "CLog.h"
#include "LogAssert.h"
#include "LogLines.h"
#include "Preset/PresetArchive.h"
#include "Preset/PresetConversions.h"
#include "Preset/UserDataFolder.h"

#include <fstream>
#include <utility>

using namespace Steinberg;
using Quarvin::JuceQuarvinLib::PresetData;

namespace Quarvin::WrapperLib
{
namespace
{

constexpr int32 kStateReadChunk = 1 << 16;

bool StateDebugEnabled()
{
    return CLog::IsEnabled("state", CLog::kDebug);
}

// Beside the settings: the resources may be read-only.
std::string StateDebugPath(const std::string& fileName)
{
    // With no settings folder the bare file name is used, so the file lands in the process's
    // working directory.
    const std::string settings = JuceQuarvinLib::GetUserSettingsFolder();
    return settings.empty() ? fileName : settings + "/" + fileName;
}

// For streams that cannot seek: reads to the end, one byte over the limit at most.
bool ReadByChunks(IBStream* stream, std::string& bytes)
{
    char buffer[kStateReadChunk];
    // A short read does not end the loop; only a failed read or one of zero bytes does. The size
    // is tested between chunks, so the last append may pass the limit, and the return value tells
    // the caller so. Bytes already in the string are kept and count towards the limit.
    while (bytes.size() <= JuceQuarvinLib::kMaxArchiveSize)
    {
        int32 got = 0;
        if (stream->read(buffer, kStateReadChunk, &got) != kResultOk || got <= 0)
            break;
        // The clamp keeps a stream that reports more bytes than were asked for from making append
        // read past the buffer.
        bytes.append(buffer, static_cast<std::size_t>(std::min(got, kStateReadChunk)));
    }
    return bytes.size() <= JuceQuarvinLib::kMaxArchiveSize;
}

// Must leave the stream where it found it, because SetState parses the same stream right
// afterwards. A stream that cannot tell its position is therefore not read at all.
void CopyStreamToDebugFile(IBStream* stream, const std::string& fileName)
{
    int64 start = 0;
    if (stream->tell(&start) != kResultOk)
        return;
    int64 end = 0;
    if (stream->seek(0, IBStream::kIBSeekEnd, &end) != kResultOk || end == 0)
    {
        CLog::Log("state", CLog::kError, "Error when writing file to stream");
        stream->seek(start, IBStream::kIBSeekSet, nullptr);
        return;
    }
    stream->seek(start, IBStream::kIBSeekSet, nullptr);
    std::string bytes;
    ReadByChunks(stream, bytes);
    stream->seek(start, IBStream::kIBSeekSet, nullptr);
    std::ofstream file(StateDebugPath(fileName), std::ios::binary);
    if (file)
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

PluginState::ReadResult PluginState::ReadState(IBStream* stream, PresetData& target)
{
    CLog::Log("state", CLog::kInfo, " [ readState ] ");
    if (stream == nullptr)
    {
        CLog::Log("state", CLog::kNotice, "Empty component state");
        return kEmpty;
    }
    try
    {
        int64 position = 0;
        const bool canTell = stream->tell(&position) == kResultOk;
        char probe = 0;
        int32 probed = 0;
        // Reading one byte detects an empty stream even when it cannot seek. The byte is now
        // consumed: the seekable path goes back to before it, the other path puts it at the front
        // of the result.
        if (stream->read(&probe, 1, &probed) != kResultOk || probed <= 0)
        {
            CLog::Log("state", CLog::kNotice, "Size null");
            return kEmpty;
        }

        std::string bytes;
        int64 start = 0, end = 0;
        // The last seek returns to the start after measuring the end. The state runs from the
        // position at entry, not from the beginning of the stream: entered at 100 with the end at
        // 1100, it is 1000 bytes.
        const bool seekable = canTell && stream->seek(position, IBStream::kIBSeekSet, &start) == kResultOk &&
                              stream->seek(0, IBStream::kIBSeekEnd, &end) == kResultOk &&
                              stream->seek(start, IBStream::kIBSeekSet, nullptr) == kResultOk && end >= start;
        if (seekable)
        {
            const int64 size = end - start;
            // Checked before the buffer is allocated, so an oversized stream costs no memory.
            if (size > static_cast<int64>(JuceQuarvinLib::kMaxArchiveSize))
            {
                CLog::Log("state", CLog::kError, " [ readState ] ", "state of ", size, " bytes refused");
                return kError;
            }
            bytes.assign(static_cast<std::size_t>(size), '\0');
            int32 got = 0;
            if (size > 0)
                stream->read(bytes.data(), static_cast<int32>(size), &got);
            // The count decides, not the read's result code. What did arrive is kept and still
            // goes to the parser.
            if (got < size)
            {
                CLog::Log("preset", CLog::kError, "error while reading in IBstream");
                bytes.resize(static_cast<std::size_t>(std::max<int32>(got, 0)));
            }
        }
        else
        {
            bytes.assign(1, probe);
            if (!ReadByChunks(stream, bytes))
            {
                CLog::Log("state", CLog::kError, " [ readState ] ", "state larger than the limit refused");
                return kError;
            }
        }

        // Parsed into a local and moved out last, so the target stays unchanged if anything here
        // throws.
        PresetData state;
        JuceQuarvinLib::ReadPresetDataFromString(bytes, state);
        state.mId.mTransientFlag = true;
        // Taken before the conversion below, so it holds the version found in the stream even if
        // the conversion changes mInstrumentVersion.
        state.mId.mTransientText = state.mId.mInstrumentVersion;
        JuceQuarvinLib::BringPresetUpToDate(state);
        target = std::move(state);
        return kRead;
    }
    catch (const std::exception& e)
    {
        LOG_ASSERT("state", false, e.what());
    }
    catch (...)
    {
        LOG_ASSERT("state", false, "unknown failure");
    }
    return kError;
}

void PluginState::WriteStateToStream(IBStream* stream, PresetData& data)
{
    const std::string text = JuceQuarvinLib::WritePresetDataToString(data);
    int32 written = 0;
    if (stream == nullptr || stream->write(const_cast<char*>(text.data()), static_cast<int32>(text.size()), &written) !=
                                 kResultOk ||
        written != static_cast<int32>(text.size()))
        CLog::Log("preset", CLog::kError, "error while writing in IBstream");
}

tresult PluginState::SetState(IBStream* stream, bool isAAXWrapper, const ApplyFunction& apply)
{
    LOG_STATE_CALLBACK("setState");
    if (stream == nullptr)
    {
        CLog::Log("state", CLog::kNotice, "Empty state");
        return kResultOk;
    }
    try
    {
        const int32_t count = ++mSetStateCount;
        if (StateDebugEnabled())
            CopyStreamToDebugFile(stream, "debug_setStateControllerIBStream" + std::to_string(count) + ".bin");
        // Counting starts at 1 and includes each non-null call, so calls 1, 3 and 5 are skipped
        // and 2, 4 and 6 are processed. The debug copy above is made for skipped calls too.
        if (isAAXWrapper && count % 2 == 1)
        {
            CLog::Log("state", CLog::kNotice, "[PROTOOLS] Do not process this state (aax send states in double)");
            return kResultOk;
        }

        PresetData state;
        switch (ReadState(stream, state))
        {
            case kEmpty:
                CLog::Log("state", CLog::kError, " [ setState ] ", "empty state refused");
                return kResultFalse;
            case kError:
                return kResultFalse;
            case kRead:
                break;
        }
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mHasComponentState)
            {
                // Component values win over the controller's for the same name, and names only the
                // component has are added. Clearing the parked state afterwards keeps it from
                // overriding a later SetState.
                for (const auto& [name, value] : mComponentState.mValues)
                    state.mValues[name] = value;
                mComponentState = PresetData();
                mHasComponentState = false;
            }
            mPendingState = state;
        }
        mHasPendingState = true;
        // Has to come before the move below, which empties the state. Both run after the lock is
        // released, so the callback may call GetPendingState without deadlocking.
        DumpStateToDebugFile(state, "debug_setStateController" + std::to_string(count) + ".bin");
        // The message thread gets its own copy: the host may call again meanwhile.
        if (apply)
            apply(std::move(state));
        return kResultOk;
    }
    catch (const std::exception& e)
    {
        LOG_ASSERT("state", false, e.what());
    }
    catch (...)
    {
        LOG_ASSERT("state", false, "unknown failure");
    }
    return kResultFalse;
}

tresult PluginState::SetComponentState(IBStream* stream, bool readIt)
{
    if (!readIt)
        return kResultOk;
    PresetData state;
    const ReadResult result = ReadState(stream, state);
    // A failed or empty read leaves an earlier parked state in place.
    if (result == kRead)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mComponentState = std::move(state);
        mHasComponentState = true;
    }
    // The enumerator's number is returned as the result code, so changing ReadResult's values
    // changes what callers see.
    return static_cast<tresult>(result);
}

tresult PluginState::GetState(IBStream* stream, JuceQuarvinLib::IPresetManager& presetManager,
                              const std::function<void(const PresetData&)>& written)
{
    LOG_STATE_CALLBACK("getState");
    if (stream == nullptr)
        return kResultFalse;
    try
    {
        JuceQuarvinLib::IPresetParamWrapper& wrapper = presetManager.CheckPresetParamWrapper();
        wrapper.SelectStateFilter();
        PresetData data = wrapper.GetPresetData(0);
        const auto& current = presetManager.GetState();
        data.mId = current.mPresetData.mId;
        // One missing name replaces both: "Lead" with no pack name is saved as "STATE" in "STATE".
        if (data.mId.mName.empty() || data.mId.mPackName.empty())
            data.mId.mName = data.mId.mPackName = "STATE";
        data.mChildren = current.mPresetData.mChildren;
        data.mChildrenOfChildren = current.mPresetData.mChildrenOfChildren;
        // ApplyState looks for this marker to restore the modified mark.
        data.mStringValues[kStateModifiedKey] = current.mModified ? "1" : "0";
        WriteStateToStream(stream, data);
        if (written)
            written(data);
        DumpStateToDebugFile(data, "debug_getStateController.bin");
        return kResultOk;
    }
    catch (const std::exception& e)
    {
        LOG_ASSERT("state", false, e.what());
    }
    catch (...)
    {
        LOG_ASSERT("state", false, "unknown failure");
    }
    return kResultFalse;
}

bool PluginState::ApplyState(const PresetData& data, bool honourModified, JuceQuarvinLib::IPresetManager& presetManager,
                             bool initialized, std::atomic<bool>& applyingFlag,
                             const std::function<void(const std::string&)>& showDisplayText)
{
    CLog::Log("state", CLog::kInfo, "In : ", SourceBaseName(__FILE__), ":", __LINE__, " [ setStateFromPresetData ] ");
    // The destructor lowers the flag on each way out, including an exception from Load.
    struct FlagGuard
    {
        std::atomic<bool>& flag;
        explicit FlagGuard(std::atomic<bool>& f) : flag(f) { flag = true; }
        ~FlagGuard() { flag = false; }
    } guard(applyingFlag);

    const bool result = presetManager.Load(data, 0);
    auto& current = presetManager.GetState().mPresetData;
    // The caller may pass the manager's own current data, which then needs no copying onto itself.
    if (&current != &data)
    {
        current.mChildren = data.mChildren;
        current.mChildrenOfChildren = data.mChildrenOfChildren;
    }
    if (showDisplayText)
        showDisplayText("Preset:\n" + data.mId.mName);
    const auto marker = data.mStringValues.find(kStateModifiedKey);
    // Comes after Load, so the mark applies to the preset just loaded. A state without the marker
    // is left unmarked.
    if (honourModified && marker != data.mStringValues.end() && marker->second == "1" && initialized)
        presetManager.MarkCurrentPresetModified();
    CLog::Log("state", CLog::kInfo, "Out : ", SourceBaseName(__FILE__), ":", __LINE__, " [ setStateFromPresetData ] ");
    return result;
}

void PluginState::DumpStateToDebugFile(const PresetData& data, const std::string& fileName)
{
    if (!StateDebugEnabled())
        return;
    // The writer works on a copy, so nothing it does can reach the state SetState is about to pass
    // on.
    PresetData copy = data;
    std::ofstream file(StateDebugPath(fileName), std::ios::binary);
    if (file)
        JuceQuarvinLib::WritePresetDataToStream(file, copy);
}

PresetData PluginState::GetPendingState() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPendingState;
}

}  // namespace Quarvin::WrapperLib
