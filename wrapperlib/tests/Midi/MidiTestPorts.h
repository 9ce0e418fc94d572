/*
 * Replaces the system's MIDI outputs: RecordingPortSystem makes one RecordingPort per device name
 * up front, and OpenOutput hands out the port at the same index, where a test can read what was
 * sent. A mutex guards the recorded messages, since a sender thread may write while the test
 * thread reads.
 */
#pragma once
// A MIDI port system of recording ports, for tests without a sound card.

#include "Midi/MidiPort.h"

#include <mutex>
#include <utility>

namespace Quarvin::WrapperLib::Testing
{

class RecordingPort : public IMidiOutputPort
{
public:
    void SendMessageNow(const MidiBytes& message) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mMessages.push_back(message);
    }
    void SendBlockNow(const std::vector<MidiBytes>& messages) override
    {
        // The whole block goes in under one lock, so no other message can land inside it.
        std::lock_guard<std::mutex> lock(mMutex);
        mMessages.insert(mMessages.end(), messages.begin(), messages.end());
        ++mBlocks;
    }
    std::vector<MidiBytes> Take()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Leaves the record empty, so the next Take or Count sees later messages alone.
        return std::exchange(mMessages, {});
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mMessages.size();
    }
    int mBlocks = 0;

private:
    std::mutex mMutex;
    std::vector<MidiBytes> mMessages;
};

// Devices by name; each opened device records into its port.
class RecordingPortSystem : public IMidiPortSystem
{
public:
    explicit RecordingPortSystem(std::vector<std::string> names) : mNames(std::move(names))
    {
        for (size_t i = 0; i < mNames.size(); ++i)
            mPorts.push_back(std::make_shared<RecordingPort>());
    }
    std::vector<std::string> GetOutputDeviceNames() override { return mNames; }
    std::shared_ptr<IMidiOutputPort> OpenOutput(int32_t index) override
    {
        if (index < 0 || static_cast<size_t>(index) >= mPorts.size())
            return nullptr;
        mOpened.push_back(index);
        // Opening an index twice gives the same port, with its record kept.
        return mPorts[static_cast<size_t>(index)];
    }
    std::vector<std::string> mNames;
    std::vector<std::shared_ptr<RecordingPort>> mPorts;
    std::vector<int32_t> mOpened;
};

} // namespace Quarvin::WrapperLib::Testing
