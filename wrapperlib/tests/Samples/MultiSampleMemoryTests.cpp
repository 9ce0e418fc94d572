/*
 * Checks how sample files named by path parameters are loaded into numbered slots and how
 * listeners hear of it. The fixture stands in for the parameter model: its binding answers from a
 * map of texts, and SetPath changes the map and then tells the memory to read it. Files are
 * written as real WAV files into a folder of the test's own, and a recorder notes the calls that
 * listeners receive.
 */
#include "Samples/MultiSampleMemory.h"
#include "SndFileWriter.h"

#include "CException.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Quarvin::JuceQuarvinLib::MultiSampleMemory;

// Keeps the slots in the order of the calls, so the tests can compare the sequence as well as the
// number of notices.
struct Recorder final : MultiSampleMemory::Listener
{
    void OnSampleChanged(uint64_t slot) override { mChanged.push_back(slot); }
    void OnMemoryDeleted() override { ++mDeleted; }
    std::vector<uint64_t> mChanged;
    int mDeleted = 0;
};

class MultiSampleMemoryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test name keep runs side by side out of each other's files.
        mFolder = fs::temp_directory_path() /
                  ("solvane-memory-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        // The number in the name gives the slot, counted from 0: ids 11, 13 and 14 serve slots 0,
        // 1 and 2, and "gain" between them takes none.
        mBinding.mParameters = {{"sample-path-1", 11}, {"gain", 12}, {"sample-path-2", 13}, {"sample-path-3", 14}};
        mBinding.mIsData = [](int32_t id) { return id != 12; };
        // A parameter never set reads as an empty text, because the map makes the missing entry.
        mBinding.mValueText = [this](int32_t id) { return mValues[id]; };
        mBinding.mShowMessage = [this](const std::string& title, const std::string& message) {
            mMessages.push_back(title + ": " + message);
        };
    }
    void TearDown() override { fs::remove_all(mFolder); }

    std::string Write(const std::string& name, int channels, int rate, int frames)
    {
        const std::string path = (mFolder / name).string();
        // The samples of all channels lie in one vector: 2000 stereo frames need 4000 floats.
        std::vector<float> data(size_t(frames * channels), 0.25f);
        EXPECT_TRUE(mWriter.Write(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, rate, data));
        return path;
    }
    void SetPath(MultiSampleMemory& memory, int32_t id, const std::string& path)
    {
        // The text has to be in the map before the update, which tells the memory only the id.
        mValues[id] = path;
        memory.UpdateViewFromModel(id);
    }

    fs::path mFolder;
    SamplesTest::Writer mWriter;
    MultiSampleMemory::Binding mBinding;
    std::map<int32_t, std::string> mValues;
    std::vector<std::string> mMessages;
};

TEST_F(MultiSampleMemoryFixture, LoadsEachSlotAndTellsItsListeners)
{
    MultiSampleMemory memory("memory", mBinding, 3, 500);
    ASSERT_EQ(memory.GetSlotCount(), 3u);
    Recorder all;
    Recorder second;
    second.mSlotIndex = 1;
    memory.AddListener(&all, MultiSampleMemory::kAllSlots);
    memory.AddListener(&second, 1);

    SetPath(memory, 13, Write("stereo.wav", 2, 1000, 2000));
    EXPECT_EQ(memory.GetSample(1).mChannels, 2);
    // 2000 frames at 1000 Hz last two seconds; the limit of 500 ms leaves 500 frames.
    EXPECT_EQ(memory.GetSample(1).mFrames, 500u) << "cut at the longest duration";
    EXPECT_EQ(memory.GetSample(1).mSecond.size(), 500u);
    SetPath(memory, 11, Write("mono.wav", 1, 1000, 100));
    EXPECT_EQ(memory.GetSample(0).mChannels, 1);
    EXPECT_TRUE(memory.GetSample(0).mSecond.empty());
    // Slot 1 was loaded first, so it comes first here.
    EXPECT_EQ(all.mChanged, (std::vector<uint64_t>{1, 0}));
    EXPECT_EQ(second.mChanged, (std::vector<uint64_t>{1}));

    // Clearing a loaded slot empties it and tells; clearing an empty one does not.
    SetPath(memory, 13, "");
    EXPECT_EQ(memory.GetSample(1).mChannels, 0);
    SetPath(memory, 14, "");
    EXPECT_EQ(all.mChanged, (std::vector<uint64_t>{1, 0, 1}));
    // The recorders are declared after the memory and are destroyed before it, so they are taken
    // off while they still exist.
    memory.RemoveListener(&all, MultiSampleMemory::kAllSlots);
    memory.RemoveListener(&second, 1);
}

TEST_F(MultiSampleMemoryFixture, RefusedFilesKeepThePreviousAudio)
{
    MultiSampleMemory memory("memory", mBinding, 0);
    SetPath(memory, 11, Write("good.wav", 1, 1000, 50));
    ASSERT_EQ(memory.GetSample(0).mFrames, 50u);

    // Half a millisecond at 2 kHz: too short, and said so.
    SetPath(memory, 11, Write("short.wav", 1, 2000, 1));
    ASSERT_EQ(mMessages.size(), 1u);
    EXPECT_EQ(mMessages[0], "Error: " + (mFolder / "short.wav").string() + " length is less than 1ms.");
    EXPECT_EQ(memory.GetSample(0).mFrames, 50u);

    // Unreadable: nothing shown, nothing changed.
    SetPath(memory, 11, (mFolder / "missing.wav").string());
    // Still the one message from the short file.
    EXPECT_EQ(mMessages.size(), 1u);
    EXPECT_EQ(memory.GetSample(0).mFrames, 50u);
}

TEST_F(MultiSampleMemoryFixture, PathParametersMustBeDataAndInOrder)
{
    // Works on a copy, whose callbacks still refer to this fixture; ids 21 and 22 count as data
    // since only 12 does not.
    auto binding = mBinding;
    binding.mParameters = {{"sample-path-2", 21}, {"sample-path-1", 22}};
    EXPECT_EQ(MultiSampleMemory("m", binding, 0).GetSlotCount(), 1u) << "2 before 1 leaves only slot 0";
    // The name is right, but 12 is the id the binding reports as not data, which leaves no usable
    // path parameter.
    binding.mParameters = {{"sample-path-1", 12}};
    EXPECT_THROW(MultiSampleMemory("m", binding, 0), Quarvin::CException);
}

TEST_F(MultiSampleMemoryFixture, DestroyedBeforeItsListeners)
{
    Recorder view;
    {
        MultiSampleMemory memory("memory", mBinding, 0);
        memory.AddListener(&view, MultiSampleMemory::kAllSlots);
        view.mMemory = &memory;
    }
    // One call of AddListener with kAllSlots, yet three notices: the binding has three path
    // parameters and so three slots.
    EXPECT_EQ(view.mDeleted, 3) << "told once per registration";
    EXPECT_EQ(view.mMemory, nullptr);
}

} // namespace
