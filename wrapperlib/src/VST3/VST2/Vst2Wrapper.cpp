/*
 * Presents a VST3 component, its processor and its controller to a host as one VST 2.4 effect.
 * Host calls enter through C thunks that find the wrapper from the effect structure, and the
 * plug-in's own calls come back through the component handler methods. Parameter values cross
 * threads in two transfers: one is drained at the start of an audio block, the other on the UI
 * thread before the controller is used. MIDI input is collected ahead of a block and dropped after
 * it. Processing runs between resume and suspend, and a setup change while active goes through
 * both.
 */
#include "VST3/VST2/Vst2Wrapper.h"

#include "Params/VstParam.h"
#include "VST3/HostDetection.h"
#include "VST3/HostParameterIds.h"
#include "VST3/VST2/Vst2Editor.h"

#include <public.sdk/source/common/memorystream.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace Quarvin::WrapperLib::Vst2
{
using namespace Steinberg;
using namespace Steinberg::Vst;
using ParamValue = Steinberg::Vst::ParamValue;
using ParamID = Steinberg::Vst::ParamID;

namespace
{

// Ascending runs of parameter ids merged one by one before a full sort pays.
constexpr std::size_t kMergedRuns = 8;
// VST3 numbers channel pressure and pitch bend 128 and 129, directly after the 0 to 127 control
// changes, so both fit into the same row of the controller table.
constexpr int32 kMidiCcAfterTouch = ControllerNumbers::kAfterTouch;
constexpr int32 kMidiCcPitchBend = ControllerNumbers::kPitchBend;

// Widens byte by byte through unsigned char, so 0xE9 becomes 0x00E9 and is not sign-extended. The
// capacity includes the terminating zero (128 leaves 127 characters) and must be at least 1,
// because the zero is written in any case.
void AsciiToUtf16(const char* text, char16* out, std::size_t capacity)
{
    std::size_t i = 0;
    for (; i + 1 < capacity && text[i] != 0; ++i)
        out[i] = static_cast<char16>(static_cast<unsigned char>(text[i]));
    out[i] = 0;
}

// Copies into a buffer of bufferSize bytes, the terminating zero included,
// never cutting a UTF-8 sequence in two.
void CopyText(char* destination, const std::string& text, std::size_t bufferSize)
{
    if (destination == nullptr || bufferSize == 0)
        return;
    std::size_t length = std::min(text.size(), bufferSize - 1);
    if (length < text.size())
    {
        // Steps back while the first byte left out is a continuation byte. For the bytes 61 C3 A9
        // and a buffer of 3, length starts at 2, sees A9 and drops to 1, so just the "a" is
        // copied.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(destination, text.data(), length);
    destination[length] = 0;
}

// Writes byte by byte, lowest first, so the chunk layout does not depend on the machine's byte
// order.
void WriteInt64LE(char* out, int64 value)
{
    const auto bits = static_cast<uint64>(value);
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

int64 ReadInt64LE(const char* in)
{
    uint64 bits = 0;
    // The cast to unsigned char matters: a negative char would be sign-extended and set the bits
    // of the bytes above it.
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<uint64>(static_cast<unsigned char>(in[i])) << (8 * i);
    return static_cast<int64>(bits);
}

// Version text "a.b.c.d" as the VST 2.4 number a*1000 + b*100 + c*10.
int32 VersionNumber(const char* text)
{
    int parts[3] = {0, 0, 0};
    int part = 0;
    for (const char* c = text; *c != 0 && part < 3; ++c)
    {
        if (*c == '.')
            ++part;
        else if (*c >= '0' && *c <= '9')
            parts[part] = parts[part] * 10 + (*c - '0');
    }
    return parts[0] * 1000 + parts[1] * 100 + parts[2] * 10;
}

// The pointer returned carries the reference taken by queryInterface, and the caller has to
// release it. A null object or an unsupported interface gives null.
template <typename Interface>
Interface* QueryInterfaceOf(FUnknown* object)
{
    if (object == nullptr)
        return nullptr;
    void* result = nullptr;
    if (object->queryInterface(Interface::iid, &result) != kResultOk)
        return nullptr;
    return static_cast<Interface*>(result);
}

// No exception may cross into the host.
VstIntPtr DispatcherThunk(AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    try
    {
        // On effClose the wrapper deletes itself inside Dispatch, so nothing here may use it once
        // that call has returned.
        Vst2Wrapper* wrapper = Vst2Wrapper::FromEffect(effect);
        return wrapper != nullptr ? wrapper->Dispatch(opcode, index, value, ptr, opt) : 0;
    }
    catch (...)
    {
        return 0;
    }
}

void ProcessReplacingThunk(AEffect* effect, float** inputs, float** outputs, int frames)
{
    try
    {
        if (Vst2Wrapper* wrapper = Vst2Wrapper::FromEffect(effect))
            wrapper->ProcessReplacing(inputs, outputs, frames);
    }
    catch (...)
    {
    }
}

void SetParameterThunk(AEffect* effect, int index, float value)
{
    try
    {
        if (Vst2Wrapper* wrapper = Vst2Wrapper::FromEffect(effect))
            wrapper->SetParameter(index, value);
    }
    catch (...)
    {
    }
}

float GetParameterThunk(AEffect* effect, int index)
{
    try
    {
        Vst2Wrapper* wrapper = Vst2Wrapper::FromEffect(effect);
        return wrapper != nullptr ? wrapper->GetParameter(index) : 0.0f;
    }
    catch (...)
    {
        return 0.0f;
    }
}
} // namespace

// The constructing thread is recorded as the UI thread. That decides later whether a call may go
// to the controller directly or has to be queued.
Vst2Wrapper::Vst2Wrapper(IPluginFactory* factory, int32 uniqueId, audioMasterCallback hostCallback)
    : mHostCallback(hostCallback), mFactory(factory), mUiThread(std::this_thread::get_id())
{
    mEffect.magic = kEffectMagic;
    mEffect.dispatcher = DispatcherThunk;
    mEffect.process = ProcessReplacingThunk;
    mEffect.setParameter = SetParameterThunk;
    mEffect.getParameter = GetParameterThunk;
    mEffect.processReplacing = ProcessReplacingThunk;
    // InitComponents asks the processor for 32-bit samples alone, so no double precision entry is
    // offered. Dispatch answers effSetProcessPrecision to match.
    mEffect.processDoubleReplacing = nullptr;
    // There is a single program, index 0, which Dispatch names "Default". The plug-in's state
    // travels in chunks instead.
    mEffect.numPrograms = 1;
    mEffect.flags = effFlagsCanReplacing | effFlagsProgramChunks;
    mEffect.uniqueID = uniqueId;
    // FromEffect finds the way back from the C structure to the wrapper through this pointer.
    mEffect.object = this;
}

Vst2Wrapper::~Vst2Wrapper()
{
    // The plug-in objects go first and the factory that made them last. The factory reference was
    // taken over in Create.
    Terminate();
    if (mFactory != nullptr)
        mFactory->release();
}

Vst2Wrapper* Vst2Wrapper::FromEffect(AEffect* effect)
{
    // The magic number is compared before the object pointer is cast, so a null or foreign
    // structure yields null and the thunks fall back to their neutral answers.
    if (effect == nullptr || effect->magic != kEffectMagic)
        return nullptr;
    return static_cast<Vst2Wrapper*>(effect->object);
}

// Takes over the caller's factory reference, on failure too: it is released here when the callback
// is missing, and otherwise by the wrapper's destructor.
Vst2Wrapper* Vst2Wrapper::Create(IPluginFactory* factory, const TUID classId, int32 uniqueId,
                                 audioMasterCallback hostCallback)
{
    if (factory == nullptr || hostCallback == nullptr)
    {
        if (factory != nullptr)
            factory->release();
        return nullptr;
    }
    auto* wrapper = new Vst2Wrapper(factory, uniqueId, hostCallback);
    bool ready = false;
    try
    {
        // The notifier needs the effect and the callback before Init runs, because Init links it
        // to the controller.
        wrapper->mNotifier.Attach(&wrapper->mEffect, hostCallback);
        ready = wrapper->Init(classId);
    }
    catch (...)
    {
    }
    // An exception during Init counts as a failure like any other. The destructor then takes down
    // whatever had been created up to that point.
    if (!ready)
    {
        delete wrapper;
        return nullptr;
    }
    return wrapper;
}

// The order matters: components come first, then buses and parameters read from them, then the
// controller table, and last the editor and the host's name, which need a controller. A plug-in
// without a controller still loads, just without an editor.
bool Vst2Wrapper::Init(const TUID classId)
{
    std::memcpy(mClassId, classId, sizeof(TUID));
    InitClassInfo(classId);
    if (!InitComponents(classId))
        return false;
    InitBusesAndParameters();
    RefreshControllerAssignments();
    LinkNotifierToController(mController, &mNotifier);

    if (mController != nullptr)
    {
        bool installEditor = true;
        // NKS hosts are told about an editor only when the class has one.
        if (CallHost(audioMasterCanDo, 0, 0, const_cast<char*>(Quarvin::NKSHostNotifier::kHostCapability)) != 0)
        {
            // The trial view exists only to learn whether the class has an editor and is released
            // at once. Other hosts get the editor flag for any plug-in with a controller, without
            // this trial.
            IPlugView* probe = mController->createView(ViewType::kEditor);
            installEditor = probe != nullptr;
            if (probe != nullptr)
                probe->release();
        }
        if (installEditor)
        {
            mEditor = std::make_unique<Vst2Editor>(mController, [this](int width, int height) {
                return CallHost(audioMasterSizeWindow, width, height) != 0;
            });
            mEffect.flags |= effFlagsHasEditor;
        }
    }

    char product[kVstMaxProductStrLen] = {};
    if (CallHost(audioMasterGetProductString, 0, 0, product) != 0)
    {
        // Ends the text even if the host filled the whole buffer without a terminating zero.
        product[sizeof(product) - 1] = 0;
        mHostProductString = product;
    }
    TellControllerTheHostProduct(mController, mHostProductString);
    return true;
}

// The factory's vendor is the fallback, and a class with its own vendor text replaces it. The
// synth flag and the version come from the version 2 class info, so a factory without that
// interface supplies just the effect name.
void Vst2Wrapper::InitClassInfo(const TUID classId)
{
    PFactoryInfo factoryInfo;
    if (mFactory->getFactoryInfo(&factoryInfo) == kResultOk)
        mVendorName = factoryInfo.vendor;

    const FUID wanted = FUID::fromTUID(classId);
    if (IPluginFactory2* factory2 = QueryInterfaceOf<IPluginFactory2>(mFactory))
    {
        for (int32 i = 0; i < factory2->countClasses(); ++i)
        {
            PClassInfo2 info;
            if (factory2->getClassInfo2(i, &info) != kResultOk || FUID::fromTUID(info.cid) != wanted)
                continue;
            mEffectName = info.name;
            if (info.vendor[0] != 0)
                mVendorName = info.vendor;
            if (std::strstr(info.subCategories, "Instrument") != nullptr)
                mEffect.flags |= effFlagsIsSynth;
            mEffect.version = VersionNumber(info.version);
        }
        factory2->release();
        return;
    }
    for (int32 i = 0; i < mFactory->countClasses(); ++i)
    {
        PClassInfo info;
        if (mFactory->getClassInfo(i, &info) == kResultOk && FUID::fromTUID(info.cid) == wanted)
            mEffectName = info.name;
    }
}

// Fails only without a component or without a processor for 32-bit samples. A missing controller
// is accepted, which is why other methods test mController for null.
bool Vst2Wrapper::InitComponents(const TUID classId)
{
    void* object = nullptr;
    if (mFactory->createInstance(classId, IComponent::iid, &object) != kResultOk || object == nullptr)
        return false;
    mComponent = static_cast<IComponent*>(object);
    if (mComponent->initialize(static_cast<IHostApplication*>(this)) != kResultOk)
    {
        // A component that did not initialize is released here and the pointer cleared. Terminate
        // then returns at once and does not call terminate() on it.
        mComponent->release();
        mComponent = nullptr;
        return false;
    }

    mProcessor = QueryInterfaceOf<IAudioProcessor>(mComponent);
    if (mProcessor == nullptr || mProcessor->canProcessSampleSize(kSample32) != kResultTrue)
        return false;

    mController = QueryInterfaceOf<IEditController>(mComponent);
    // Component and controller may be one object. It is then initialized and terminated once, and
    // needs neither a connection nor a copy of its own state.
    mSingleComponent = mController != nullptr;
    if (mController == nullptr)
    {
        TUID controllerId;
        if (mComponent->getControllerClassId(controllerId) == kResultOk
            && mFactory->createInstance(controllerId, IEditController::iid, &object) == kResultOk && object != nullptr)
        {
            mController = static_cast<IEditController*>(object);
            if (mController->initialize(static_cast<IHostApplication*>(this)) != kResultOk)
            {
                // A controller that fails to initialize is dropped, and the plug-in carries on as
                // one without a controller.
                mController->release();
                mController = nullptr;
            }
        }
    }
    if (mController == nullptr)
        return true;

    mController->setComponentHandler(this);
    if (!mSingleComponent)
    {
        mComponentConnection = QueryInterfaceOf<IConnectionPoint>(mComponent);
        mControllerConnection = QueryInterfaceOf<IConnectionPoint>(mController);
        if (mComponentConnection != nullptr && mControllerConnection != nullptr)
        {
            // Connected in both directions, so that either side can send messages to the other.
            // Terminate undoes both.
            mComponentConnection->connect(mControllerConnection);
            mControllerConnection->connect(mComponentConnection);
        }
        MemoryStream state;
        if (mComponent->getState(&state) == kResultOk)
        {
            // getState leaves the stream position at its end. Without the seek the controller
            // would read nothing and keep its defaults instead of the component's values.
            state.seek(0, IBStream::kIBSeekSet, nullptr);
            mController->setComponentState(&state);
        }
    }
    mMidiMapping = QueryInterfaceOf<IMidiMapping>(mController);
    if (mController != nullptr)
    {
        // Optional interface that gives the whole MIDI controller table in one call.
        // RefreshControllerAssignments tries it before the one-by-one IMidiMapping lookup.
        void* table = nullptr;
        if (mController->queryInterface(Quarvin::IMidiControllerTable_iid, &table) == kResultOk)
            mMidiTable = static_cast<Quarvin::IMidiControllerTable*>(table);
    }
    return true;
}

void Vst2Wrapper::InitBusesAndParameters()
{
    // Numbers the channels of the buses in one flat row, as VST 2.4 has no buses. A stereo bus
    // followed by a mono one is stored as {2, 0} and {1, 2}, three channels in total.
    auto collect = [this](BusDirection direction, std::vector<BusLayout>& layouts) {
        int32 total = 0;
        const int32 count = mComponent->getBusCount(kAudio, direction);
        for (int32 i = 0; i < count; ++i)
        {
            BusInfo info{};
            if (mComponent->getBusInfo(kAudio, direction, i, info) != kResultOk)
                continue;
            mComponent->activateBus(kAudio, direction, i, true);
            layouts.push_back({info.channelCount, total});
            total += info.channelCount;
        }
        return total;
    };
    // Confirm the plug-in's own arrangements, as VST3 hosts do before use.
    std::vector<SpeakerArrangement> arrangements[2];
    for (BusDirection direction : {kInput, kOutput})
    {
        for (int32 i = 0; i < mComponent->getBusCount(kAudio, direction); ++i)
        {
            // Stereo is the starting value in case the processor does not fill in an arrangement.
            // The two lists are indexed by direction, kInput being 0 and kOutput 1.
            SpeakerArrangement arrangement = SpeakerArr::kStereo;
            mProcessor->getBusArrangement(direction, i, arrangement);
            arrangements[direction].push_back(arrangement);
        }
    }
    mProcessor->setBusArrangements(arrangements[kInput].data(), static_cast<int32>(arrangements[kInput].size()),
                                   arrangements[kOutput].data(), static_cast<int32>(arrangements[kOutput].size()));
    // Channel counts are read after the arrangements are set, so they are the ones the processor
    // settled on.
    mEffect.numInputs = collect(kInput, mInputBuses);
    mEffect.numOutputs = collect(kOutput, mOutputBuses);
    // Sized once here, so ProcessBlock just fills in entries and does not allocate on the audio
    // thread.
    mInputBuffers.resize(mInputBuses.size());
    mOutputBuffers.resize(mOutputBuses.size());
    mInputChannels.resize(static_cast<std::size_t>(mEffect.numInputs));
    mOutputChannels.resize(static_cast<std::size_t>(mEffect.numOutputs));

    if (mComponent->getBusCount(kEvent, kInput) > 0)
    {
        // Event bus 0 is the one switched on, matching the busIndex 0 that ProcessEvents writes.
        // CanDo answers the host's MIDI questions from these two flags.
        mHasEventInput = true;
        mComponent->activateBus(kEvent, kInput, 0, true);
    }
    if (mComponent->getBusCount(kEvent, kOutput) > 0)
    {
        mHasEventOutput = true;
        mComponent->activateBus(kEvent, kOutput, 0, true);
    }

    if (mController != nullptr)
    {
        // The plug-in's own controller lists its ids directly; any other
        // gives them through full parameter infos.
        if (auto* list = dynamic_cast<IHostParameterIds*>(mController))
            list->GetHostParameterIds(mParamIds);
        else
        {
            const int32 count = mController->getParameterCount();
            mParamIds.reserve(static_cast<std::size_t>(std::max(count, 0)));
            for (int32 i = 0; i < count; ++i)
            {
                ParameterInfo info; // filled by the controller; only read on success
                if (mController->getParameterInfo(i, info) == kResultOk)
                    mParamIds.push_back(info.id);
            }
        }
    }
    // From here on the host addresses parameters by their position in mParamIds.
    // FindParameterIndex does the reverse step from id to position.
    mEffect.numParams = static_cast<int32>(mParamIds.size());
    mEffect.initialDelay = static_cast<int32>(mProcessor->getLatencySamples());
}

// Runs from the destructor. The order keeps objects alive while others still point to them: audio
// stops first, then the editor goes because it holds the controller, then the connections, the
// controller and the component. With no component there is nothing to do.
void Vst2Wrapper::Terminate()
{
    if (mComponent == nullptr)
        return;
    Suspend();
    mEditor.reset();
    if (mMidiMapping != nullptr)
        mMidiMapping->release();
    mMidiMapping = nullptr;
    if (mMidiTable != nullptr)
        mMidiTable->release();
    mMidiTable = nullptr;
    if (mComponentConnection != nullptr && mControllerConnection != nullptr)
    {
        mComponentConnection->disconnect(mControllerConnection);
        mControllerConnection->disconnect(mComponentConnection);
    }
    if (mComponentConnection != nullptr)
        mComponentConnection->release();
    if (mControllerConnection != nullptr)
        mControllerConnection->release();
    mComponentConnection = mControllerConnection = nullptr;
    if (mController != nullptr)
    {
        // Taken back before the release, so a controller that someone else still references cannot
        // call into a wrapper being destroyed.
        mController->setComponentHandler(nullptr);
        // In a single component plug-in the component's terminate() below covers the controller
        // too, and calling it here as well would terminate the same object twice.
        if (!mSingleComponent)
            mController->terminate();
        mController->release();
        mController = nullptr;
    }
    if (mProcessor != nullptr)
        mProcessor->release();
    mProcessor = nullptr;
    mComponent->terminate();
    mComponent->release();
    mComponent = nullptr;
}

VstIntPtr Vst2Wrapper::CallHost(int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    return mHostCallback != nullptr ? mHostCallback(&mEffect, opcode, index, value, ptr, opt) : 0;
}

// Builds the id-to-index list, sorted by id for the binary search in FindParameterIndex. It runs
// once, under call_once.
void Vst2Wrapper::BuildParameterIndex() const
{
    mParamIndexById.reserve(mParamIds.size());
    for (std::size_t i = 0; i < mParamIds.size(); ++i)
        mParamIndexById.emplace_back(mParamIds[i], static_cast<int>(i));
    // Of two entries with one id, the later index is kept (a stable order).
    // The plug-in's list is a few ascending runs (the main slot, the parts,
    // the settings): merging each into the sorted front costs far less
    // than sorting the whole list; many runs are sorted.
    const auto byId = [](const auto& a, const auto& b) { return a.first < b.first; };
    const auto begin = mParamIndexById.begin(), end = mParamIndexById.end();
    // Counts ascending runs and gives up as soon as there are more than kMergedRuns. The ids 0 1 2
    // 10 11 5 6 form two runs.
    std::size_t runs = 0;
    for (auto run = begin; run != end && runs <= kMergedRuns; run = std::is_sorted_until(run, end, byId))
        ++runs;
    if (runs > kMergedRuns)
        std::stable_sort(begin, end, byId);
    else
        for (auto run = std::is_sorted_until(begin, end, byId); run != end;)
        {
            const auto next = std::is_sorted_until(run, end, byId);
            // Everything before run is sorted already and the next run is merged into it: 0 1 2 10
            // 11 and 5 6 become 0 1 2 5 6 10 11. The merge is stable, so of two equal ids the one
            // with the lower index stays in front.
            std::inplace_merge(begin, run, next, byId);
            run = next;
        }
    // Compacts in place. The write position never passes the read position, so no unread entry is
    // lost. For (7, 2) followed by (7, 9) the second overwrites the first, and id 7 leads to index
    // 9.
    std::size_t kept = 0;
    for (const auto& entry : mParamIndexById)
    {
        if (kept > 0 && mParamIndexById[kept - 1].first == entry.first)
            mParamIndexById[kept - 1] = entry;
        else
            mParamIndexById[kept++] = entry;
    }
    mParamIndexById.resize(kept);
}

int Vst2Wrapper::FindParameterIndex(ParamID id) const
{
    // The first caller on whichever thread builds the list, and others wait for it. Afterwards the
    // list is just read, so lookups need no lock. An unknown id gives -1.
    std::call_once(mParamIndexBuilt, [this] { BuildParameterIndex(); });
    const auto found = std::lower_bound(mParamIndexById.begin(), mParamIndexById.end(), id,
                                        [](const auto& entry, ParamID wanted) { return entry.first < wanted; });
    return found == mParamIndexById.end() || found->first != id ? -1 : found->second;
}

void Vst2Wrapper::RefreshControllerAssignments()
{
    // Cleared before the table is read: a change reported during the refresh sets the flag again
    // and leads to another refresh, instead of being lost.
    mControllerParamsStale.store(false);
    if (mMidiTable != nullptr)
    {
        std::array<ParamID, kMidiChannels * kMappedControllers> ids;
        if (mMidiTable->getMidiControllerTable(0, kMidiChannels, kNoParamId, ids.data()) == kResultOk)
        {
            // The entries are independent atomics, so relaxed order is enough. The audio thread
            // may see a mix of old and new assignments for a moment, but never half an id.
            for (std::size_t i = 0; i < ids.size(); ++i)
                mControllerParams[i].store(ids[i], std::memory_order_relaxed);
            return;
        }
    }
    for (int channel = 0; channel < kMidiChannels; ++channel)
    {
        for (int controller = 0; controller < kMappedControllers; ++controller)
        {
            ParamID id = kNoParamId;
            if (mMidiMapping == nullptr
                || mMidiMapping->getMidiControllerAssignment(0, static_cast<int16>(channel),
                                                             static_cast<CtrlNumber>(controller), id)
                       != kResultTrue)
                id = kNoParamId;
            // One row per channel: controller 7 on channel 1 is at kMappedControllers + 7, the
            // same formula ProcessEvents uses. A failed lookup stores kNoParamId, even if the call
            // wrote something into id.
            mControllerParams[static_cast<std::size_t>(channel * kMappedControllers + controller)].store(
                id, std::memory_order_relaxed);
        }
    }
}

// Hands the controller the values queued on other threads. The callers check for the UI thread
// first, so the audio thread makes no controller calls here.
void Vst2Wrapper::FlushToController()
{
    if (mController == nullptr)
        return;
    ParamID id;
    ParamValue value;
    while (mToController.Pop(id, value))
        mController->setParamNormalized(id, value);
}

VstIntPtr Vst2Wrapper::Dispatch(int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    if (IsUiThread())
    {
        // Done before the opcode is handled, so that texts, states and editor calls see the values
        // the audio thread has reported since the last call.
        FlushToController();
        if (mControllerParamsStale.load())
            RefreshControllerAssignments();
    }

    switch (opcode)
    {
    case effOpen:
        return 0;
    case effClose:
        // The wrapper is gone after this line, so the case must return without touching a member.
        delete this;
        return 1;
    case effSetProgram:
    case effSetProgramName:
        return 0;
    case effGetProgram:
        return 0;
    case effGetProgramName:
        CopyText(static_cast<char*>(ptr), "Default", kMaxProgNameLength);
        return 0;
    case effGetProgramNameIndexed:
        if (index != 0)
            return 0;
        CopyText(static_cast<char*>(ptr), "Default", kMaxProgNameLength);
        return 1;
    case effGetParamLabel:
        GetParameterLabel(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamDisplay:
    case effGetParamName:
    {
        char* text = static_cast<char*>(ptr);
        if (text == nullptr)
            return 0;
        // Emptied first, so the host reads an empty text whenever one of the steps below fails.
        text[0] = 0;
        if (mController == nullptr || index < 0 || index >= static_cast<int>(mParamIds.size()))
            return 0;
        const ParamID id = mParamIds[static_cast<std::size_t>(index)];
        if (opcode == effGetParamDisplay)
        {
            String128 display{};
            if (mController->getParamStringByValue(id, mController->getParamNormalized(id), display) == kResultOk)
                CopyText(text, Utf16ToUtf8(display, 128), kMaxLabelLength);
        }
        else
        {
            ParameterInfo info{};
            if (mController->getParameterInfo(index, info) == kResultOk)
                CopyText(text, Utf16ToUtf8(info.title, 128), kMaxLabelLength);
        }
        return 0;
    }
    case effSetSampleRate:
        // Hosts may send the same rate repeatedly. Only a new one stops and restarts an active
        // processor.
        if (opt > 0.0f && opt != mSampleRate)
        {
            mSampleRate = opt;
            SetupProcessing();
        }
        return 0;
    case effSetBlockSize:
        // Longer host blocks are processed in pieces of this size.
        if (value > 0 && std::min<VstIntPtr>(value, kMaxSubBlock) != mBlockSize)
        {
            // The size is compared after the cap, so going from one size above kMaxSubBlock to
            // another changes nothing and causes no restart.
            mBlockSize = static_cast<int32>(std::min<VstIntPtr>(value, kMaxSubBlock));
            SetupProcessing();
        }
        return 0;
    case effMainsChanged:
        if (value != 0)
            Resume();
        else
            Suspend();
        return 0;
    case effEditGetRect:
        if (mEditor == nullptr)
            return 0;
        return mEditor->GetRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        if (mEditor == nullptr)
            return 0;
        return mEditor->Open(ptr) ? 1 : 0;
    case effEditClose:
        if (mEditor != nullptr)
            mEditor->Close();
        return 0;
    case effEditIdle:
        if (mEditor != nullptr)
            mEditor->Idle();
        return 0;
    case effGetChunk:
        // The index tells a single program from the whole bank. With one program both are the
        // same, and GetChunk and SetChunk ignore the difference.
        return GetChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        return SetChunk(ptr, value, index != 0) ? 1 : 0;
    case effProcessEvents:
        ProcessEvents(static_cast<const VstEvents*>(ptr));
        return 1;
    case effCanBeAutomated:
    {
        if (mController == nullptr || index < 0 || index >= static_cast<int>(mParamIds.size()))
            return 0;
        ParameterInfo info{};
        return mController->getParameterInfo(index, info) == kResultOk
                       && (info.flags & ParameterInfo::kCanAutomate) != 0
                   ? 1
                   : 0;
    }
    case effString2Parameter:
    {
        if (mController == nullptr || ptr == nullptr || index < 0 || index >= static_cast<int>(mParamIds.size()))
            return 0;
        const ParamID id = mParamIds[static_cast<std::size_t>(index)];
        String128 text{};
        AsciiToUtf16(static_cast<const char*>(ptr), text, 128);
        ParamValue normalized = 0.0;
        if (mController->getParamValueByString(id, text, normalized) != kResultOk)
            return 0;
        // Goes through SetParameter so that the processor and the controller both receive the
        // parsed value.
        SetParameter(index, static_cast<float>(normalized));
        return 1;
    }
    case effGetInputProperties:
    case effGetOutputProperties:
    {
        const bool input = opcode == effGetInputProperties;
        if (ptr == nullptr || index < 0 || index >= (input ? mEffect.numInputs : mEffect.numOutputs))
            return 0;
        auto* properties = static_cast<VstPinProperties*>(ptr);
        std::memset(properties, 0, sizeof(VstPinProperties));
        // The host counts pins from 0 and the label from 1, so index 0 of the inputs reads "In 1".
        // The index runs over the flat channel row, across bus borders.
        std::string label = (input ? "In " : "Out ") + std::to_string(index + 1);
        CopyText(properties->label, label, sizeof(properties->label));
        CopyText(properties->shortLabel, label, sizeof(properties->shortLabel));
        return 1;
    }
    case effGetPlugCategory:
        return (mEffect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategEffect;
    case effGetEffectName:
    case effGetProductString:
        CopyText(static_cast<char*>(ptr), mEffectName, kMaxNameLength);
        return 1;
    case effGetVendorString:
        CopyText(static_cast<char*>(ptr), mVendorName, kMaxNameLength);
        return 1;
    case effGetVendorVersion:
        return mEffect.version;
    case effVendorSpecific:
        return VendorSpecific(index, value, ptr, opt);
    case effCanDo:
        return CanDo(static_cast<const char*>(ptr));
    case effGetVstVersion:
        return kVstVersion;
    case effSetProcessPrecision:
        return value == kVstProcessPrecision32 ? 1 : 0;
    default:
        return 0;
    }
}

void Vst2Wrapper::GetParameterLabel(int index, char* label)
{
    if (label == nullptr)
        return;
    label[0] = 0;
    if (mController == nullptr || index < 0 || index >= static_cast<int>(mParamIds.size()))
        return;
    ParameterInfo info{};
    if (mController->getParameterInfo(index, info) != kResultOk)
        return;
    std::string text = Utf16ToUtf8(info.units, 128);
    // A host with the vendor callbacks gets "semi" for a unit containing "semitone". Other hosts
    // get the controller's own text, cut to the label length.
    if (mNotifier.HostSupportsVendorCallbacks() && ContainsNoCase(text, "semitone"))
        text = "semi";
    CopyText(label, text, kMaxLabelLength);
}

// Follows the VST 2.4 convention: 1 means yes, -1 means no and 0 means not known. The MIDI answers
// depend on the event buses found during initialization.
VstIntPtr Vst2Wrapper::CanDo(const char* text)
{
    if (text == nullptr)
        return 0;
    if (::strcasecmp(text, "sendVstEvents") == 0 || ::strcasecmp(text, "sendVstMidiEvent") == 0
        || ::strcasecmp(text, "sendVstMidiEvents") == 0)
        return mHasEventOutput ? 1 : -1;
    if (::strcasecmp(text, "receiveVstEvents") == 0 || ::strcasecmp(text, "receiveVstMidiEvent") == 0
        || ::strcasecmp(text, "receiveVstMidiEvents") == 0)
        return mHasEventInput ? 1 : -1;
    if (::strcasecmp(text, "receiveVstTimeInfo") == 0)
        return 1;
    if (Quarvin::NKSHostNotifier::IsNKSCallbacksQuery(text))
        return 1;
    if (std::strcmp(text, "hasCockosViewAsConfig") == 0)
        return static_cast<VstIntPtr>(0xBEEF0000);
    return 0;
}

VstIntPtr Vst2Wrapper::VendorSpecific(int index, VstIntPtr value, void* ptr, float opt)
{
    constexpr int32 kQueryFamilyUpper = FourCC('s', 't', 'C', 'A');
    constexpr int32 kQueryFamilyLower = FourCC('s', 't', 'C', 'a');
    if (index == kQueryFamilyUpper || index == kQueryFamilyLower)
    {
        // For the mouse wheel the distance arrives in opt. The answer is 1 only if an editor
        // exists and took the movement.
        if (value == FourCC('W', 'h', 'e', 'e'))
            return mEditor != nullptr && mEditor->OnWheel(opt) ? 1 : 0;
        if (value == FourCC('F', 'U', 'I', 'D') && ptr != nullptr)
        {
            // The host's buffer must have room for the 16 bytes of the class id. With a null
            // pointer the query goes on to the notifier below, like other unknown ones.
            std::memcpy(ptr, mClassId, sizeof(TUID));
            return 1;
        }
    }
    return mNotifier.HandleHostVendorSpecific(index, value, ptr);
}

void Vst2Wrapper::UpdateDisplay()
{
    if (mController != nullptr && mHostProductString.find("Live") != std::string::npos)
    {
        // Live refreshes its parameter display only on a value change.
        const ParamID id = 0;
        // The value is moved and put back, for example 0.25, 0.75, 0.25, so the parameter ends
        // where it began. performEdit sends both steps to the processor too. If no parameter has
        // id 0, the edit calls return without reaching the host.
        const ParamValue current = mController->getParamNormalized(id);
        beginEdit(id);
        performEdit(id, 1.0 - current);
        performEdit(id, current);
        endEdit(id);
    }
    CallHost(kAudioMasterUpdateDisplay);
}

// The chunk is an 8-byte size and the component state, then an 8-byte size and the controller
// state. With 100 and 20 bytes the total is 136: the second size is at 108 and the controller
// state at 116. SetChunk reads the same layout, so the two must change together.
Steinberg::int32 Vst2Wrapper::GetChunk(void** data, bool)
{
    if (data == nullptr || mComponent == nullptr)
        return 0;
    *data = nullptr;
    MemoryStream componentState;
    // If getState fails, whatever it wrote so far is discarded, and that part is stored with size
    // 0.
    if (mComponent->getState(&componentState) != kResultOk)
        componentState.setSize(0);
    MemoryStream controllerState;
    if (mController != nullptr && mController->getState(&controllerState) != kResultOk)
        controllerState.setSize(0);

    const int64 componentSize = componentState.getSize();
    const int64 controllerSize = controllerState.getSize();
    const int64 total = 16 + componentSize + controllerSize;
    // Two empty states give no chunk at all, and SetChunk refuses such a one as well. The upper
    // limit keeps the total within the int32 that is returned.
    if (componentSize + controllerSize == 0 || total > 0x7FFFFFFF)
        return 0;

    // The host reads the bytes after this call has returned, so they live in a member. They stay
    // valid until the next GetChunk or the end of the wrapper.
    mChunk.assign(static_cast<std::size_t>(total), 0);
    char* out = mChunk.data();
    WriteInt64LE(out, componentSize);
    if (componentSize > 0)
        std::memcpy(out + 8, componentState.getData(), static_cast<std::size_t>(componentSize));
    WriteInt64LE(out + 8 + componentSize, controllerSize);
    if (controllerSize > 0)
        std::memcpy(out + 16 + componentSize, controllerState.getData(), static_cast<std::size_t>(controllerSize));
    *data = out;
    return static_cast<int32>(total);
}

bool Vst2Wrapper::SetChunk(const void* data, int64 size, bool)
{
    // Every size is checked against the data before any state is touched.
    if (data == nullptr || mComponent == nullptr || size < 16)
        return false;
    const char* bytes = static_cast<const char*>(data);
    // The 16 bytes are the two size fields. Bounding componentSize by size - 16 also guarantees
    // that the second size field read below lies inside the data.
    const int64 componentSize = ReadInt64LE(bytes);
    if (componentSize < 0 || componentSize > size - 16)
        return false;
    const int64 controllerSize = ReadInt64LE(bytes + 8 + componentSize);
    // The controller part has to fill the rest exactly. In a 136-byte chunk with 100 component
    // bytes only 20 is accepted, so cut or extended data is refused.
    if (controllerSize < 0 || controllerSize != size - 16 - componentSize)
        return false;
    if (componentSize + controllerSize == 0)
        return false;

    char* componentBytes = const_cast<char*>(bytes + 8);
    char* controllerBytes = const_cast<char*>(bytes + 16 + componentSize);
    // Both states are checked before either is applied.
    const StateCheck componentCheck =
        componentSize > 0 ? CheckState(mComponent, componentBytes, componentSize) : StateCheck::kReadable;
    // An empty part counts as readable, and so does a controller part when there is no controller,
    // since neither is going to be applied.
    const StateCheck controllerCheck = controllerSize > 0 && mController != nullptr
                                           ? CheckState(mComponent, controllerBytes, controllerSize)
                                           : StateCheck::kReadable;
    if (componentCheck == StateCheck::kUnreadable || controllerCheck == StateCheck::kUnreadable)
        return false;

    // A controller state that could not be checked and is refused undoes
    // the component state applied before it.
    MemoryStream previous;
    // The old state is saved only when it may be needed: both parts will be applied and at least
    // one of them could not be checked beforehand.
    const bool hasPrevious = componentSize > 0 && controllerSize > 0 && mController != nullptr
                             && (componentCheck == StateCheck::kUnchecked || controllerCheck == StateCheck::kUnchecked)
                             && mComponent->getState(&previous) == kResultOk;
    if (componentSize > 0 && !ApplyComponentState(componentBytes, componentSize))
        return false;
    if (controllerSize > 0 && mController != nullptr)
    {
        MemoryStream controllerState(controllerBytes, controllerSize);
        if (mController->setState(&controllerState) != kResultOk)
        {
            if (hasPrevious && previous.getSize() > 0)
                ApplyComponentState(previous.getData(), previous.getSize());
            return false;
        }
    }
    // New state can map MIDI controllers differently. The table is reloaded at the next Dispatch
    // on the UI thread.
    mControllerParamsStale.store(true);
    return true;
}

bool Vst2Wrapper::ApplyComponentState(char* bytes, int64 size)
{
    MemoryStream componentState(bytes, size);
    if (mComponent->setState(&componentState) != kResultOk)
        return false;
    if (mController != nullptr && !mSingleComponent)
    {
        // A separate controller has to follow the component's state, and setState has already
        // moved the first stream's position, so it gets a fresh stream over the same bytes.
        MemoryStream again(bytes, size);
        mController->setComponentState(&again);
    }
    return true;
}

void Vst2Wrapper::SetParameter(int index, float value)
{
    if (index < 0 || index >= static_cast<int>(mParamIds.size()))
        return;
    const ParamID id = mParamIds[static_cast<std::size_t>(index)];
    // The processor gets the value by the queue from any thread, and it takes effect at the start
    // of the next processed block.
    mToProcessor.Push(id, value);
    if (mController == nullptr)
        return;
    if (IsUiThread())
    {
        // Older queued values go first. Flushed later, they would overwrite the newer value set on
        // the next line.
        FlushToController();
        mController->setParamNormalized(id, value);
    }
    else
    {
        mToController.Push(id, value);
    }
}

float Vst2Wrapper::GetParameter(int index)
{
    if (mController == nullptr || index < 0 || index >= static_cast<int>(mParamIds.size()))
        return 0.0f;
    // Brings in values reported by the audio thread before reading. On other threads the
    // controller's present value is returned and the queue is left alone.
    if (IsUiThread())
        FlushToController();
    return static_cast<float>(mController->getParamNormalized(mParamIds[static_cast<std::size_t>(index)]));
}

// Resume hands the processor the current setup: while suspended (a host
// sets the rate and the block size before it resumes) nothing more is due,
// and an active processor gets it once, between suspend and resume.
void Vst2Wrapper::SetupProcessing()
{
    if (mProcessor == nullptr || !mActive)
        return;
    // VST3 allows setupProcessing only on an inactive component, hence the full stop. Suspend also
    // clears the input events and changes collected for the next block.
    Suspend();
    Resume();
}

void Vst2Wrapper::Resume()
{
    // Returns when already active, so a host repeating its resume call does not set up a running
    // processor again.
    if (mActive || mComponent == nullptr)
        return;
    ProcessSetup setup{kRealtime, kSample32, mBlockSize, mSampleRate};
    mProcessor->setupProcessing(setup);
    mSilentInput.assign(static_cast<std::size_t>(mBlockSize), 0.0f);
    mDiscardedOutput.assign(static_cast<std::size_t>(mBlockSize), 0.0f);
    MakeBuffersResident();
    // The component becomes active before processing starts, and Suspend goes the opposite way.
    // Until mProcessing is set, ProcessReplacing outputs silence.
    mComponent->setActive(true);
    mActive = true;
    mProcessor->setProcessing(true);
    mProcessing = true;
    // The latency can depend on the rate and block size just set, so it is read again.
    mEffect.initialDelay = static_cast<int32>(mProcessor->getLatencySamples());
}

// Once, on the host's main thread: the pages the audio thread writes take
// their first-touch faults here rather than in a block.
void Vst2Wrapper::MakeBuffersResident()
{
    if (mBuffersResident)
        return;
    mToProcessor.MakeResident();
    mToController.MakeResident();
    // The change lists stay on fresh zero pages (see HostParameterChanges).
    mInputEvents.MakeResident();
    mBlockEvents.MakeResident();
    mOutputEvents.MakeResident();
    mBuffersResident = true;
}

void Vst2Wrapper::Suspend()
{
    if (!mActive || mComponent == nullptr)
        return;
    mProcessor->setProcessing(false);
    mProcessing = false;
    mComponent->setActive(false);
    mActive = false;
    // Events waiting for a block that will not come are dropped, so they do not sound after the
    // next resume. Values queued in mToProcessor are kept and reach the first block after it.
    mInputEvents.Clear();
    mInputChanges.Clear();
}

// Runs ahead of the block the events belong to, and the lists it fills are read and then cleared
// by ProcessReplacing. Null entries and types other than MIDI and SysEx are skipped.
void Vst2Wrapper::ProcessEvents(const VstEvents* events)
{
    if (events == nullptr)
        return;
    for (int i = 0; i < events->numEvents; ++i)
    {
        const VstEvent* event = events->events[i];
        if (event == nullptr)
            continue;
        if (event->type == kVstSysExType)
        {
            const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*>(event);
            Event e{};
            e.busIndex = 0;
            e.sampleOffset = sysex->deltaFrames;
            e.type = Event::kDataEvent;
            e.data.type = DataEvent::kMidiSysEx;
            e.data.size = static_cast<uint32>(sysex->dumpBytes);
            // The event keeps the host's pointer and no copy is made, so the dump has to stay
            // valid until the block has been processed.
            e.data.bytes = reinterpret_cast<const uint8*>(sysex->sysexDump);
            mInputEvents.addEvent(e);
            continue;
        }
        if (event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        // The upper four bits are the message and the lower four the channel: 0x93 is a note-on on
        // channel 3, counted from 0.
        const uint8 status = static_cast<uint8>(midi->midiData[0]) & 0xF0;
        const int16 channel = static_cast<int16>(static_cast<uint8>(midi->midiData[0]) & 0x0F);
        const uint8 data1 = static_cast<uint8>(midi->midiData[1]) & 0x7F;
        const uint8 data2 = static_cast<uint8>(midi->midiData[2]) & 0x7F;

        Event e{};
        e.busIndex = 0;
        e.sampleOffset = midi->deltaFrames;
        switch (status)
        {
        case 0x90:
        case 0x80:
            // By MIDI convention a note-on with velocity 0 is a note-off. It gets release velocity
            // 0, while a real note-off passes on its own. A velocity of 100 becomes 100 / 127,
            // about 0.787. The note id -1 means that the note is identified by channel and pitch.
            if (status == 0x90 && data2 != 0)
            {
                e.type = Event::kNoteOnEvent;
                e.noteOn = {channel, data1, 0.0f, data2 / 127.0f, 0, -1};
            }
            else
            {
                e.type = Event::kNoteOffEvent;
                e.noteOff = {channel, data1, status == 0x80 ? data2 / 127.0f : 0.0f, -1, 0.0f};
            }
            mInputEvents.addEvent(e);
            break;
        case 0xA0:
            e.type = Event::kPolyPressureEvent;
            e.polyPressure = {channel, data1, data2 / 127.0f, -1};
            mInputEvents.addEvent(e);
            break;
        case 0xB0:
        case 0xD0:
        case 0xE0:
        {
            // Controllers reach the plug-in as the parameters it maps them to,
            // from the table the UI thread keeps (the controller's own lookup
            // is no audio-thread work).
            CtrlNumber controller = data1;
            ParamValue normalized = data2 / 127.0;
            if (status == 0xD0)
            {
                controller = kMidiCcAfterTouch;
                // Channel pressure has a single data byte, so its value is in data1 and not in
                // data2.
                normalized = data1 / 127.0;
            }
            else if (status == 0xE0)
            {
                controller = kMidiCcPitchBend;
                // Pitch bend has 14 bits, low seven first. The centre, data2 64 and data1 0, is
                // 8192 / 16383, just over 0.5, and the two ends give exactly 0 and 1.
                normalized = ((data2 << 7) | data1) / 16383.0;
            }
            const ParamID id =
                mControllerParams[static_cast<std::size_t>(channel * kMappedControllers + controller)].load(
                    std::memory_order_relaxed);
            if (id != kNoParamId)
            {
                // The processor gets the change at the event's own sample offset. The controller
                // gets just the value, by the queue, so that its display follows.
                mInputChanges.Add(id, midi->deltaFrames, normalized);
                mToController.Push(id, normalized);
            }
            break;
        }
        // Other messages, such as program change (0xC0) and system messages (0xF0), are dropped.
        default:
            break;
        }
    }
}

void Vst2Wrapper::FillProcessContext()
{
    ProcessContext& context = mProcessContext;
    // Starts from an empty context, so a field the host does not supply this time cannot keep its
    // value from the last block.
    context = ProcessContext{};
    context.sampleRate = mSampleRate;
    // The flags are just a request. The host marks in its answer what it really filled in, so the
    // fields below are copied only when their own bit is set.
    const VstIntPtr answer =
        CallHost(audioMasterGetTime, 0,
                 kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstCyclePosValid
                     | kVstTimeSigValid);
    const auto* time = reinterpret_cast<const VstTimeInfo*>(answer);
    // Without an answer from the host, ProcessBlock passes the processor a null context instead of
    // one full of zeros.
    mHasProcessContext = time != nullptr;
    if (time == nullptr)
        return;
    context.projectTimeSamples = static_cast<TSamples>(time->samplePos);
    if (time->flags & kVstTransportPlaying)
        context.state |= ProcessContext::kPlaying;
    if (time->flags & kVstTransportRecording)
        context.state |= ProcessContext::kRecording;
    if (time->flags & kVstTransportCycleActive)
        context.state |= ProcessContext::kCycleActive;
    if (time->flags & kVstNanosValid)
    {
        context.state |= ProcessContext::kSystemTimeValid;
        context.systemTime = static_cast<int64>(time->nanoSeconds);
    }
    if (time->flags & kVstPpqPosValid)
    {
        context.state |= ProcessContext::kProjectTimeMusicValid;
        context.projectTimeMusic = time->ppqPos;
    }
    if (time->flags & kVstTempoValid)
    {
        context.state |= ProcessContext::kTempoValid;
        context.tempo = time->tempo;
    }
    if (time->flags & kVstBarsValid)
    {
        context.state |= ProcessContext::kBarPositionValid;
        context.barPositionMusic = time->barStartPos;
    }
    if (time->flags & kVstCyclePosValid)
    {
        context.state |= ProcessContext::kCycleValid;
        context.cycleStartMusic = time->cycleStartPos;
        context.cycleEndMusic = time->cycleEndPos;
    }
    if (time->flags & kVstTimeSigValid)
    {
        context.state |= ProcessContext::kTimeSigValid;
        context.timeSigNumerator = time->timeSigNumerator;
        context.timeSigDenominator = time->timeSigDenominator;
    }
}

void Vst2Wrapper::ProcessReplacing(float** inputs, float** outputs, int frames)
{
    // While suspended the outputs are zeroed, because a host may play whatever its buffers held.
    // Pending input is dropped, since its offsets refer to this block.
    if (!mProcessing || frames <= 0)
    {
        for (int32 c = 0; c < mEffect.numOutputs && frames > 0; ++c)
            if (outputs != nullptr && outputs[c] != nullptr)
                std::memset(outputs[c], 0, sizeof(float) * static_cast<std::size_t>(frames));
        mInputEvents.Clear();
        mInputChanges.Clear();
        return;
    }

    ParamID id;
    ParamValue value;
    // Queued values have no time of their own and apply from sample 0. They are added after the
    // MIDI changes, so at offset 0 they replace a MIDI value for the same parameter, while later
    // MIDI points remain.
    while (mToProcessor.Pop(id, value))
        mInputChanges.Add(id, 0, value);
    FillProcessContext();

    // Blocks longer than the announced size are cut to it.
    for (int start = 0; start < frames; start += mBlockSize)
    {
        // With mBlockSize 512 and 1000 frames there are two calls: start 0 with 512 frames, then
        // start 512 with 488.
        ProcessBlock(inputs, outputs, start, std::min(mBlockSize, frames - start), frames);
        mProcessContext.projectTimeSamples += std::min(mBlockSize, frames - start);
    }
    // Cleared only after the last piece, because mBlockEvents reads the events in place from
    // mInputEvents.
    mInputEvents.Clear();
    mInputChanges.Clear();
}

// Requires frames to be at most mBlockSize, because a missing channel points to a substitute
// buffer of that length. Missing inputs share the silent buffer and missing outputs share the
// discarded one.
void Vst2Wrapper::ProcessBlock(float** inputs, float** outputs, int start, int frames, int totalFrames)
{
    // Channel pointers advance with the sub-block.
    for (std::size_t c = 0; c < mInputChannels.size(); ++c)
        mInputChannels[c] = inputs != nullptr && inputs[c] != nullptr ? inputs[c] + start : mSilentInput.data();
    for (std::size_t c = 0; c < mOutputChannels.size(); ++c)
        mOutputChannels[c] =
            outputs != nullptr && outputs[c] != nullptr ? outputs[c] + start : mDiscardedOutput.data();
    for (std::size_t b = 0; b < mInputBuses.size(); ++b)
    {
        mInputBuffers[b].numChannels = mInputBuses[b].channels;
        mInputBuffers[b].silenceFlags = 0;
        // A bus sees a slice of the flat pointer row: one with firstChannel 2 starts at the third
        // pointer. It relies on the numbering made in InitBusesAndParameters.
        mInputBuffers[b].channelBuffers32 = mInputChannels.data() + mInputBuses[b].firstChannel;
    }
    for (std::size_t b = 0; b < mOutputBuses.size(); ++b)
    {
        mOutputBuffers[b].numChannels = mOutputBuses[b].channels;
        mOutputBuffers[b].silenceFlags = 0;
        mOutputBuffers[b].channelBuffers32 = mOutputChannels.data() + mOutputBuses[b].firstChannel;
    }

    // Events outside the host block go to its first or last sample.
    mBlockEvents.Select(start, frames, totalFrames);
    // Emptied before the call, so the loop after it sees just what the processor reports for this
    // piece.
    mOutputChanges.Clear();
    mOutputEvents.Clear();

    ProcessData data;
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = static_cast<int32>(mInputBuffers.size());
    data.numOutputs = static_cast<int32>(mOutputBuffers.size());
    data.inputs = mInputBuffers.empty() ? nullptr : mInputBuffers.data();
    data.outputs = mOutputBuffers.empty() ? nullptr : mOutputBuffers.data();
    data.inputParameterChanges = start == 0 ? &mInputChanges : nullptr;
    data.outputParameterChanges = &mOutputChanges;
    data.inputEvents = &mBlockEvents;
    data.outputEvents = &mOutputEvents;
    data.processContext = mHasProcessContext ? &mProcessContext : nullptr;
    mProcessor->process(data);

    // Forwarded per sub-block: the next one clears the reported values.
    for (int32 i = 0; i < mOutputChanges.getParameterCount(); ++i)
    {
        IParamValueQueue* queue = mOutputChanges.getParameterData(i);
        int32 offset = 0;
        ParamValue value = 0.;
        // The controller holds one value per parameter, so the last point, the latest in time, is
        // enough. It goes through the queue because this is the audio thread.
        if (queue != nullptr && queue->getPointCount() > 0
            && queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
            mToController.Push(queue->getParameterId(), value);
    }
}

tresult PLUGIN_API Vst2Wrapper::getName(String128 name)
{
    AsciiToUtf16(kWrapperName, name, 128);
    return kResultOk;
}

// Offers no host objects. The pointer is nulled so that a caller ignoring the result does not use
// an old one.
tresult PLUGIN_API Vst2Wrapper::createInstance(TUID, TUID, void** obj)
{
    if (obj != nullptr)
        *obj = nullptr;
    return kResultFalse;
}

tresult PLUGIN_API Vst2Wrapper::beginEdit(ParamID id)
{
    // The controller speaks in parameter ids and the host in indices. An id that is not in the
    // list is refused before the host hears of it.
    const int index = FindParameterIndex(id);
    if (index < 0)
        return kInvalidArgument;
    CallHost(audioMasterBeginEdit, index);
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::performEdit(ParamID id, ParamValue valueNormalized)
{
    const int index = FindParameterIndex(id);
    if (index < 0)
        return kInvalidArgument;
    // The wrapper is the VST3 host here, so passing an edit on to the processor is its job. The
    // controller is not updated, since the edit comes from its side.
    mToProcessor.Push(id, valueNormalized);
    CallHost(audioMasterAutomate, index, 0, nullptr, static_cast<float>(valueNormalized));
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::endEdit(ParamID id)
{
    const int index = FindParameterIndex(id);
    if (index < 0)
        return kInvalidArgument;
    CallHost(audioMasterEndEdit, index);
    return kResultOk;
}

tresult PLUGIN_API Vst2Wrapper::restartComponent(int32 flags)
{
    if ((flags & kLatencyChanged) != 0 && mProcessor != nullptr)
        mEffect.initialDelay = static_cast<int32>(mProcessor->getLatencySamples());
    if ((flags & (kParamValuesChanged | kParamTitlesChanged)) != 0)
        UpdateDisplay();
    // A new state can bring other channel or MPE settings as well.
    if ((flags & (kMidiCCAssignmentChanged | kParamValuesChanged)) != 0)
    {
        // The flag is set on whichever thread this is called. Off the UI thread the reload waits
        // for the next Dispatch there.
        mControllerParamsStale.store(true);
        if (IsUiThread())
            RefreshControllerAssignments();
    }
    return kResultOk;
}

// The wrapper has several interface bases, so FUnknown resolves to one fixed base and gives the
// same pointer each time. No reference is added, as effClose ends the wrapper's life and not a
// reference count.
tresult PLUGIN_API Vst2Wrapper::queryInterface(const TUID iid, void** obj)
{
    if (FUnknownPrivate::iidEqual(iid, IHostApplication::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
        *obj = static_cast<IHostApplication*>(this);
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(iid, IComponentHandler::iid))
    {
        *obj = static_cast<IComponentHandler*>(this);
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(iid, IVst3ToVst2Wrapper::iid))
    {
        *obj = static_cast<IVst3ToVst2Wrapper*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// Returns null on any failure, exceptions included, since the caller is the host. The effect
// returned belongs to the wrapper and stays valid until the host sends effClose.
AEffect* CreateVst2Effect(audioMasterCallback hostCallback, IPluginFactory* (*getFactory)(), const TUID classId,
                          int32 uniqueId)
{
    if (hostCallback == nullptr || getFactory == nullptr)
        return nullptr;
    // Asked with a null effect, since none exists yet. A host that answers 0 is turned away before
    // the factory is fetched.
    if (hostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    try
    {
        Vst2Wrapper* wrapper = Vst2Wrapper::Create(getFactory(), classId, uniqueId, hostCallback);
        return wrapper != nullptr ? wrapper->GetEffect() : nullptr;
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace Quarvin::WrapperLib::Vst2
