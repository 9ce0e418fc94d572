/*
 * Builds controllers for tests and plays the host's part around them. The first call of TestRoot
 * prepares a scratch folder, the data folder's environment variable and the resource search paths;
 * MakeController goes through it before constructing anything. StateOf and SetStateFrom carry a
 * state between controllers as plain bytes, and RenderNote takes a controller through one whole
 * processing cycle, using StereoOutputBlock for the output. The host-side objects count references
 * at most and never delete themselves, so the test that creates one must keep it alive while a
 * controller may use it.
 */
#pragma once
// A controller over a private copy of the demo instrument's resources and a
// data folder of its own (nothing lands in the source tree or the user's
// home), with the demo engine found in the build folder when it has been built.

#include "VST3/BaseController.h"
#include "VST3/MessageThread.h"

#include "PathUtils.h"
#include "Resources.h"

#include <gtest/gtest.h>

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <public.sdk/source/common/memorystream.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::WrapperLib::Testing
{

// A host that gives its name through its context, as the host's application
// interface does.
struct NamedHost : Steinberg::Vst::IHostApplication
{
    explicit NamedHost(std::string text) : name(std::move(text)) {}
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 out) override
    {
        // The bound includes name.size(), so the terminating zero is written by the loop itself:
        // "Live" writes four characters and a zero. A name of 127 characters or more stops after
        // index 126 and is ended by the zero at index 127. Characters are widened one at a time,
        // which suits ASCII names only.
        for (size_t i = 0; i <= name.size() && i < 127; ++i)
            out[i] = static_cast<Steinberg::Vst::TChar>(i < name.size() ? name[i] : 0);
        out[127] = 0;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Vst::IHostApplication::iid) ||
            Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))
        {
            // The caller receives a reference of its own and has to release it.
            addRef();
            *obj = this;
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return ++refs; }
    // Reaching zero deletes nothing. The count starts at 1 for the owner, so after balanced calls
    // it reads 1 again.
    Steinberg::uint32 PLUGIN_API release() override { return --refs; }
    std::string name;
    std::atomic<Steinberg::uint32> refs{1};
};

// The controller with its protected members reachable from the tests.
class TestController : public BaseController
{
public:
    // SettingsFolder spells the same name in its path. The using declarations below open the
    // members only through a TestController; a BaseController reference still cannot reach them.
    TestController() : BaseController("Solvane X3") {}
    using BaseController::mControllersMidiXML;
    using BaseController::mOutputMidiManager;
    using BaseController::mPlugView;
    using BaseController::mResourcesVersion;
    using BaseController::mHostName;
    using BaseController::mSpecialParamIds;
    using BaseController::mSwitch;
    using BaseController::mSwitchStates;
    using BaseController::FindParameterQuiet;
    using BaseController::SendSlotValuesToEngines;
};

// The state a host saves of the controller.
inline std::string StateOf(BaseController& c)
{
    Steinberg::MemoryStream stream;
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void. On
    // failure the bytes written so far are still returned.
    EXPECT_EQ(c.getState(&stream), Steinberg::kResultOk);
    // The length is passed explicitly so that zero bytes inside the state do not cut it short.
    return std::string(stream.getData(), static_cast<size_t>(stream.getSize()));
}

// A host gives the controller a saved state back.
inline Steinberg::tresult SetStateFrom(BaseController& c, const std::string& bytes)
{
    Steinberg::MemoryStream stream;
    Steinberg::int32 written = 0;
    // Empty input skips the write, so setState is handed a stream of size zero.
    if (!bytes.empty())
        stream.write(const_cast<char*>(bytes.data()), static_cast<Steinberg::int32>(bytes.size()), &written);
    // Writing leaves the position at the end; without going back to the start, setState would find
    // nothing to read.
    stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    return c.setState(&stream);
}

inline std::filesystem::path TestRoot()
{
    // The initializer runs once per process, on the first call; later calls only return the path.
    static const std::filesystem::path root = [] {
        namespace fs = std::filesystem;
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        const fs::path dir = fs::temp_directory_path() / ("solvane-controller-" + std::to_string(::getpid()));
        fs::create_directories(dir / "resources");
        // The user's data folder (database, presets, settings) of this process.
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        // This iteration does not descend into subfolders, so only top-level files are copied
        // here; the controllers folder needs the recursive copy below.
        for (const auto& entry : fs::directory_iterator(fs::path(SOLVANE_RESOURCES_DIR)))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), dir / "resources" / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
        // The hardware controllers' definitions, as the installed instrument has them.
        fs::copy(fs::path(SOLVANE_RESOURCES_DIR) / "controllers", dir / "resources" / "controllers",
                 fs::copy_options::overwrite_existing | fs::copy_options::recursive);
        // The engine folder is registered whether or not it exists. EngineBuilt works out the same
        // location separately, so the two must change together.
        const fs::path engineDir = fs::path(GetParentFolder(GetDyLibFullPath())).parent_path() / "engine";
        Resources::GetInstance()->AddNewResourcesPath(engineDir.string() + "/");
        Resources::GetInstance()->AddNewResourcesPath((dir / "resources").string() + "/");
        return dir;
    }();
    // Constructed after root and therefore destroyed before it, so the path is still valid when
    // the destructor uses it.
    static const struct Cleanup
    {
        ~Cleanup()
        {
            // With an error code, a failed removal does not throw out of a destructor at process
            // exit.
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
    } cleanup;
    return root;
}

// Where the controller keeps its preferences and MIDI configurations.
inline std::filesystem::path SettingsFolder()
{
    // Follows the XDG_DATA_HOME value set in TestRoot. The path is only composed here; the folder
    // itself is not created.
    return TestRoot() / "data" / "Quarvin" / "Solvane X3" / "tmp";
}

inline bool EngineBuilt()
{
    return std::filesystem::exists(std::filesystem::path(GetParentFolder(GetDyLibFullPath())).parent_path() /
                                   "engine" / "libsolvanex3engine.so");
}

struct ControllerDeleter
{
    // Gives up the owner's reference instead of deleting, as the object is reference counted. It
    // does not call terminate; a test that needs that calls it itself.
    void operator()(BaseController* c) const
    {
        if (c != nullptr)
            c->release();
    }
};
using ControllerPtr = std::unique_ptr<TestController, ControllerDeleter>;

inline ControllerPtr MakeController(bool initialize = true)
{
    // Must precede the constructor, so that the environment and resource paths are in place before
    // any controller code runs.
    TestRoot();
    ControllerPtr c(new TestController());
    // Passing false leaves the controller constructed but not initialized, for tests that act
    // before that step. The null argument means no host context is given.
    if (initialize)
        c->initialize(nullptr);
    return c;
}

// The first host parameter whose descriptor is a plain float saved in presets.
inline uint32_t FindPresetFloatParam(BaseController& c)
{
    const auto& proxy = c.GetParamDescProxy();
    const uint32_t count = proxy.GetNbVstParams(0);
    // The index of the first match doubles as the parameter id that callers pass on. Lists and
    // descriptors with mapping flags are passed over; with no match the result is kInvalidParamId,
    // which callers should check.
    for (uint32_t i = 0; i < count; ++i)
    {
        const ParamDescriptor& d = proxy.GetDescriptor(0, i);
        if (d.mDefaultValue.IsFloat() && d.HasFlag(kSavedInPreset) && d.HasFlag(kSavedInState) &&
            !d.HasFlag(kHistoryIgnoreFromUI) && !d.HasFlag(kFileIndexer) && !d.mIsList && d.mMappingFlags == 0)
            return i;
    }
    return kInvalidParamId;
}

// A block of stereo output for process calls.
struct StereoOutputBlock
{
    explicit StereoOutputBlock(Steinberg::int32 frames) : left(static_cast<size_t>(frames)), right(left.size())
    {
        out.numChannels = 2;
        out.channelBuffers32 = channels;
        data.numSamples = frames;
        data.numOutputs = 1;
        data.outputs = &out;
    }
    // The channel pointers and the process data point into this very object, so a copy would refer
    // to the original's buffers.
    StereoOutputBlock(const StereoOutputBlock&) = delete;
    StereoOutputBlock& operator=(const StereoOutputBlock&) = delete;

    std::vector<float> left, right;
    // Must stay declared after the vectors: members are initialized in declaration order, and
    // these pointers are taken from the finished buffers. Resizing a vector later would leave them
    // dangling.
    float* channels[2] = {left.data(), right.data()};
    Steinberg::Vst::AudioBusBuffers out{};
    Steinberg::Vst::ProcessData data{};
};

// One note (on the given MIDI channel) rendered for 20 blocks of 256 samples,
// left channel.
inline std::vector<float> RenderNote(BaseController& c, Steinberg::int16 midiChannel = 0)
{
    // The maximum block size of 256 has to match the frames of the block below. Setup comes before
    // activation and activation before processing; the end of the function undoes the last two in
    // reverse.
    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kOffline, Steinberg::Vst::kSample32, 256, 48000.};
    EXPECT_EQ(c.setupProcessing(setup), Steinberg::kResultOk);
    EXPECT_EQ(c.setActive(true), Steinberg::kResultOk);
    c.setProcessing(true);
    struct OneNote : Steinberg::Vst::IEventList
    {
        bool sent = false;
        Steinberg::int16 channel = 0;
        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
        {
            *obj = nullptr;
            return Steinberg::kNoInterface;
        }
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }
        // One event until the flag is set, none afterwards. No note-off follows, so the note is
        // held through all 20 blocks.
        Steinberg::int32 PLUGIN_API getEventCount() override { return sent ? 0 : 1; }
        Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32, Steinberg::Vst::Event& e) override
        {
            // Clearing the event first puts the note at sample offset 0 of the block. The note id
            // of -1 means that the host assigns none.
            e = {};
            e.type = Steinberg::Vst::Event::kNoteOnEvent;
            e.noteOn.channel = channel;
            e.noteOn.pitch = 60;
            e.noteOn.velocity = 1.f;
            e.noteOn.noteId = -1;
            return Steinberg::kResultOk;
        }
        Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event&) override { return Steinberg::kResultFalse; }
    } events;
    events.channel = midiChannel;
    StereoOutputBlock block(256);
    block.data.inputEvents = &events;
    std::vector<float> all;
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ(c.process(block.data), Steinberg::kResultOk);
        // Set after the first process call, so only that block sees the note-on.
        events.sent = true;
        // The block is reused without being cleared, so this appends whatever the last process
        // call left there. The result has 20 × 256 = 5120 samples, about 107 ms at 48 kHz.
        all.insert(all.end(), block.left.begin(), block.left.end());
    }
    c.setProcessing(false);
    c.setActive(false);
    return all;
}

// A host's component handler that takes every edit and records the edits and
// the restart flags it is asked for.
struct RecordingComponentHandler : Steinberg::Vst::IComponentHandler
{
    using tresult = Steinberg::tresult;
    tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override
    {
        // Gestures and edits go to separate lists, so the order of an edit relative to its begin
        // and end is not recorded.
        gestures.emplace_back('b', id);
        return Steinberg::kResultOk;
    }
    tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override
    {
        edits.emplace_back(id, value);
        return Steinberg::kResultOk;
    }
    tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override
    {
        gestures.emplace_back('e', id);
        return Steinberg::kResultOk;
    }
    tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override
    {
        // One entry for each call, with the flags as received, so repeated requests stay
        // countable.
        restarts.push_back(flags);
        return Steinberg::kResultOk;
    }
    tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    std::vector<std::pair<Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue>> edits;
    std::vector<Steinberg::int32> restarts;
    // Begins ('b') and ends ('e') of gestures, in order.
    std::vector<std::pair<char, Steinberg::Vst::ParamID>> gestures;
};

} // namespace Quarvin::WrapperLib::Testing
