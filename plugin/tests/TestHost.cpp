/*
 * Loads the built plug-in bundle once per process and drives it through its VST3 interfaces, as a
 * host would. An Instance creates the first class of the shared factory, brings it up step by step
 * and takes it down in reverse. Process hands the plug-in one block with silent input, and Render
 * strings such blocks together, giving queued events and parameter changes to the first one only.
 * State travels as plain bytes through a memory stream. The signal helpers at the end turn
 * rendered audio into a pitch or a level that tests can compare.
 */
#include "TestHost.h"

#include <pluginterfaces/base/ustring.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <stdexcept>

namespace TestHost
{

std::string BundleBinary()
{
    std::string bundle = SOLVANE_TEST_BUNDLE;
#ifdef SOLVANE_BENCH_BUILD
    // SOLVANE_BENCH_BUNDLE names another bundle, so that the benchmarks can
    // measure two builds in turns; the tests always load their own.
    if (const char* chosen = std::getenv("SOLVANE_BENCH_BUNDLE"); chosen != nullptr && *chosen != 0)
        bundle = chosen;
#endif
    return bundle + "/Contents/x86_64-linux/Solvane X3.so";
}

// The static is built on the first call and shared by later ones. If loading throws, it stays
// unbuilt and the next call tries again. Callers borrow mFactory and do not release it.
Bundle& GetBundle()
{
    static Bundle bundle = [] {
        Bundle b;
        // RTLD_NOW makes an unresolved symbol fail here, with a dlerror text, instead of at some
        // later call. RTLD_LOCAL keeps the bundle's symbols from serving libraries loaded
        // afterwards.
        b.mHandle = dlopen(BundleBinary().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!b.mHandle)
            throw std::runtime_error(std::string("dlopen: ") + dlerror());
        b.mEntry = reinterpret_cast<bool (*)(void*)>(dlsym(b.mHandle, "ModuleEntry"));
        b.mExit = reinterpret_cast<bool (*)()>(dlsym(b.mHandle, "ModuleExit"));
        b.mGetFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(b.mHandle, "GetPluginFactory"));
        // The entry runs only after all three symbols are found, and before the factory is asked
        // for, as VST3 modules on Linux require. An entry that returns false ends in the same
        // exception as a missing symbol.
        if (!b.mEntry || !b.mExit || !b.mGetFactory || !b.mEntry(b.mHandle))
            throw std::runtime_error("bundle entry points missing");
        b.mFactory = b.mGetFactory();
        return b;
    }();
    return bundle;
}

tresult PLUGIN_API HostApplication::getName(String128 name)
{
    UString(name, 128).fromAscii("Solvane Test Host");
    return kResultOk;
}

// Offers no host-made objects such as messages: every request gets null and kResultFalse.
tresult PLUGIN_API HostApplication::createInstance(TUID, TUID, void** obj)
{
    *obj = nullptr;
    return kResultFalse;
}

tresult PLUGIN_API HostApplication::queryInterface(const TUID iid, void** obj)
{
    if (FUnknownPrivate::iidEqual(iid, IHostApplication::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
        *obj = this;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API ParamQueue::getPoint(int32 index, int32& offset, ParamValue& value)
{
    if (index < 0 || index >= getPointCount())
        return kResultFalse;
    offset = mPoints[static_cast<size_t>(index)].first;
    value = mPoints[static_cast<size_t>(index)].second;
    return kResultOk;
}

// Points stay in call order and are not sorted, so callers add them by rising offset. index
// returns the new point's position.
tresult PLUGIN_API ParamQueue::addPoint(int32 offset, ParamValue value, int32& index)
{
    index = getPointCount();
    mPoints.emplace_back(offset, value);
    return kResultOk;
}

// Setting the same id twice adds a second point to its one queue. index receives the queue's
// position first, then the point's; neither is needed here.
void ParamChanges::Set(ParamID id, ParamValue value, int32 offset)
{
    int32 index = 0;
    auto* queue = addParameterData(id, index);
    queue->addPoint(offset, value, index);
}

IParamValueQueue* PLUGIN_API ParamChanges::getParameterData(int32 index)
{
    if (index < 0 || index >= getParameterCount())
        return nullptr;
    return &mQueues[static_cast<size_t>(index)];
}

// Keeps one queue per id: a known id gets its existing queue back, a new one is appended.
IParamValueQueue* PLUGIN_API ParamChanges::addParameterData(const ParamID& id, int32& index)
{
    for (size_t i = 0; i < mQueues.size(); ++i)
        if (mQueues[i].mId == id)
        {
            index = static_cast<int32>(i);
            return &mQueues[i];
        }
    mQueues.emplace_back();
    mQueues.back().mId = id;
    index = getParameterCount() - 1;
    return &mQueues.back();
}

void Events::NoteOn(int16 pitch, float velocity, int32 offset)
{
    Event e{};
    e.type = Event::kNoteOnEvent;
    e.sampleOffset = offset;
    e.noteOn.pitch = pitch;
    e.noteOn.velocity = velocity;
    // -1 is VST3's value for a note without an id, so a note-off is matched by pitch and channel.
    // The zeroed event leaves the channel at 0.
    e.noteOn.noteId = -1;
    mEvents.push_back(e);
}

void Events::NoteOff(int16 pitch, int32 offset)
{
    Event e{};
    e.type = Event::kNoteOffEvent;
    e.sampleOffset = offset;
    e.noteOff.pitch = pitch;
    e.noteOff.noteId = -1;
    mEvents.push_back(e);
}

tresult PLUGIN_API Events::getEvent(int32 index, Event& e)
{
    if (index < 0 || index >= getEventCount())
        return kResultFalse;
    e = mEvents[static_cast<size_t>(index)];
    return kResultOk;
}

tresult PLUGIN_API Events::addEvent(Event& e)
{
    mEvents.push_back(e);
    return kResultOk;
}

// Each failure returns early and leaves the later steps undone; the destructor checks how far this
// got. With activate false the plug-in is initialized but not active, which is enough for state
// and parameter calls.
Instance::Instance(int maxBlock, bool activate, double sampleRate)
    : mMaxBlock(maxBlock), mSampleRate(sampleRate)
{
    IPluginFactory* factory = GetBundle().mFactory;
    PClassInfo info;
    if (factory->getClassInfo(0, &info) != kResultOk)
        return;
    void* obj = nullptr;
    if (factory->createInstance(info.cid, IComponent::iid, &obj) != kResultOk || !obj)
        return;
    mComponent = static_cast<IComponent*>(obj);
    mComponent->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&mProcessor));
    // The controller is asked of the component itself, so the plug-in must implement both in one
    // object. Each successful query adds a reference that the destructor releases.
    mComponent->queryInterface(IEditController::iid, reinterpret_cast<void**>(&mController));
    if (!mProcessor || !mController)
        return;
    mInitialized = mComponent->initialize(&mHost) == kResultOk;
    if (!mInitialized || !activate)
        return;
    // Setup and bus arrangements come before setActive, since VST3 allows them only while the
    // component is inactive.
    ProcessSetup setup{kOffline, kSample32, mMaxBlock, mSampleRate};
    mProcessor->setupProcessing(setup);
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    const int32 ins = mComponent->getBusCount(kAudio, kInput);
    std::vector<SpeakerArrangement> inputs(static_cast<size_t>(ins), SpeakerArr::kStereo);
    mProcessor->setBusArrangements(inputs.data(), ins, &stereo, 1);
    for (int32 i = 0; i < mComponent->getBusCount(kAudio, kOutput); ++i)
        mComponent->activateBus(kAudio, kOutput, i, true);
    for (int32 i = 0; i < mComponent->getBusCount(kEvent, kInput); ++i)
        mComponent->activateBus(kEvent, kInput, i, true);
    mActive = mComponent->setActive(true) == kResultOk;
    mProcessor->setProcessing(true);
}

// Undoes the constructor in reverse: processing stops before deactivation, and terminate comes
// before the last references go.
Instance::~Instance()
{
    if (mActive)
    {
        mProcessor->setProcessing(false);
        mComponent->setActive(false);
    }
    if (mInitialized)
        mComponent->terminate();
    if (mController)
        mController->release();
    if (mProcessor)
        mProcessor->release();
    if (mComponent)
        mComponent->release();
}

// Output is appended to left and right, whatever the result, so repeated calls build one
// continuous signal. Zero frames gives empty buffers but still delivers events and changes.
tresult Instance::Process(int32 frames, Events* events, ParamChanges* changes, std::vector<float>* left,
                          std::vector<float>* right)
{
    const auto size = static_cast<size_t>(std::max(frames, 0));
    // Cleared on each call, so input is silent and no output of the previous block remains.
    for (auto* buffer : {&mOutL, &mOutR, &mInL, &mInR})
        buffer->assign(size, 0.f);
    std::vector<float>& l = mOutL;
    std::vector<float>& r = mOutR;
    float* outs[2] = {l.data(), r.data()};
    float* ins[2] = {mInL.data(), mInR.data()};
    AudioBusBuffers out{};
    out.numChannels = 2;
    out.channelBuffers32 = outs;
    std::vector<AudioBusBuffers>& inBuses = mInBuses;
    inBuses.resize(static_cast<size_t>(mComponent->getBusCount(kAudio, kInput)));
    for (auto& bus : inBuses)
    {
        bus.numChannels = 2;
        // All input buses share the same two silent channels.
        bus.channelBuffers32 = ins;
    }
    ProcessData data{};
    data.processMode = kOffline;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = static_cast<int32>(inBuses.size());
    data.inputs = inBuses.empty() ? nullptr : inBuses.data();
    data.numOutputs = 1;
    data.outputs = &out;
    data.inputEvents = events;
    data.inputParameterChanges = changes;
    tresult result = mProcessor->process(data);
    if (left)
        left->insert(left->end(), l.begin(), l.end());
    if (right)
        right->insert(right->end(), r.begin(), r.end());
    return result;
}

// Returns the left channel in whole blocks, so it can be longer than asked: 0.5 s at 48000 Hz is
// 24000 samples, which takes 47 blocks of 512 and returns 24064. block must be above zero, or the
// loop never reaches total.
std::vector<float> Instance::Render(double seconds, Events* first, ParamChanges* firstChanges, int32 block)
{
    std::vector<float> out;
    const auto total = static_cast<int64>(seconds * mSampleRate);
    for (int64 done = 0; done < total; done += block)
        Process(block, done == 0 ? first : nullptr, done == 0 ? firstChanges : nullptr, &out);
    return out;
}

// Returns no bytes if the plug-in refuses. The stream is reference counted, hence created with new
// and ended by release.
std::vector<char> Instance::GetState()
{
    auto* stream = new MemoryStream();
    std::vector<char> bytes;
    if (mComponent->getState(stream) == kResultOk)
        bytes.assign(stream->getData(), stream->getData() + stream->getSize());
    stream->release();
    return bytes;
}

tresult Instance::SetState(const std::vector<char>& bytes)
{
    auto* stream = new MemoryStream();
    int32 written = 0;
    if (!bytes.empty())
        stream->write(const_cast<char*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
    // Writing leaves the position at the end; without the seek the plug-in would read nothing.
    stream->seek(0, IBStream::kIBSeekSet, nullptr);
    tresult result = mComponent->setState(stream);
    stream->release();
    return result;
}

// Reads the titles anew on each call, because a state can rename parameters. The first exact match
// wins.
ParamID Instance::FindParam(const std::string& title)
{
    for (int32 i = 0; i < mController->getParameterCount(); ++i)
    {
        ParameterInfo info{};
        mController->getParameterInfo(i, info);
        char text[256] = {};
        UString(info.title, 128).toAscii(text, 256);
        if (title == text)
            return info.id;
    }
    return kNoParamId;
}

// Autocorrelation over at most the first 8192 samples, so callers cut off the attack first.
// Returns 0 for a short or very quiet signal, or when no peak is found.
double EstimatePitch(const std::vector<float>& signal, double sampleRate)
{
    const size_t window = std::min<size_t>(signal.size(), 8192);
    if (window < 1024 || Rms(signal) < 1e-5)
        return 0;
    // The lags span 2000 Hz down to 50 Hz: 24 to 960 samples at 48000 Hz. Each sum below covers
    // window - maxLag products, so the lags compare on equal terms.
    const size_t minLag = static_cast<size_t>(sampleRate / 2000.0);
    const size_t maxLag = static_cast<size_t>(sampleRate / 50.0);
    double energy = 0;
    for (size_t i = 0; i < window - maxLag; ++i)
        energy += double(signal[i]) * signal[i];
    // the first lag whose correlation comes close to the best one: avoids
    // picking a multiple of the period
    std::vector<double> corr(maxLag + 1, 0.0);
    double best = 0;
    for (size_t lag = minLag; lag <= maxLag; ++lag)
    {
        double sum = 0;
        for (size_t i = 0; i < window - maxLag; ++i)
            sum += double(signal[i]) * signal[i + lag];
        corr[lag] = sum / energy;
        best = std::max(best, corr[lag]);
    }
    for (size_t lag = minLag + 1; lag < maxLag; ++lag)
        if (corr[lag] >= 0.9 * best && corr[lag] >= corr[lag - 1] && corr[lag] >= corr[lag + 1])
        {
            // parabolic refinement
            const double a = corr[lag - 1], b = corr[lag], c = corr[lag + 1];
            // Places the peak between whole lags. At 48000 Hz a 261.63 Hz tone has a period of
            // about 183.47 samples: lag 183 alone would give 262.3 Hz, and a shift near 0.47
            // corrects it. Three equal values give 0/0, which counts as no shift.
            const double shift = (a - c) / (2 * (a - 2 * b + c));
            return sampleRate / (double(lag) + (std::isfinite(shift) ? shift : 0.0));
        }
    return 0;
}

// A start at or past the end gives 0, which also avoids dividing by zero for an empty signal.
double Rms(const std::vector<float>& signal, size_t from)
{
    if (from >= signal.size())
        return 0;
    double sum = 0;
    for (size_t i = from; i < signal.size(); ++i)
        sum += double(signal[i]) * signal[i];
    return std::sqrt(sum / double(signal.size() - from));
}

} // namespace TestHost
