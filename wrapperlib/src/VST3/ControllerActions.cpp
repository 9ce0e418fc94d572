/*
 * Holds the parameter actions of the processor slots and stands between them and the controller. A
 * builder hands in finished actions: general ones join the slot's list inside the controller,
 * while the samples manager, polyphony limiter and engine cache are kept in mRecords here. The
 * actions then use this object as their host, and most of those calls pass straight on to the
 * controller. In the other direction the controller selects instruments, applies locks and clears
 * slots. Clearing a slot drops its list and samples manager but leaves its limiter and cache in
 * place.
 */
#include "VST3/ControllerActions.h"

#include "actions/ActionXml.h"
#include "actions/CustomablePresetParam.h"
#include "actions/EngineCache.h"
#include "actions/ModMatrixManager.h"
#include "actions/OutputHWDisplay.h"
#include "actions/ParamInfoModifier.h"
#include "actions/ParamLinked.h"
#include "actions/ParamReseter.h"
#include "actions/ParamSplitter.h"
#include "actions/PolyLimiter.h"
#include "actions/PresetParametersLock.h"
#include "actions/XMLDataLoader.h"
#include "CException.h"
#include "CLog.h"
#include "Params/ParameterDescriptors.h"
#include "Preset/PresetTables.h"
#include "QuarvinProcessor/ContentLoader.h"
#include "QuarvinProcessor/ProcessorDescriptors.h"
#include "VST3/BaseController.h"
#include "VST3/ControllerTables.h"
#include "VST3/PluginFactory.h"
#include "VST3/UndoSystem.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace Quarvin::WrapperLib
{
namespace
{

// Gives the creators a context reference even when the builder passed none: a null shared pointer
// is replaced by the empty context, so the Create calls need no null case.
const JuceQuarvinLib::SShared& ContextOf(const ParamActionCreators::Args& args)
{
    return args.shared ? *args.shared : ActionXml::EmptyContext();
}

// Fails when the action is created rather than at its first edit: a target without a host throws
// here, so the Create calls below receive a non-null host.
IActionHost* HostOf(const ParamActionCreators::Args& args)
{
    IActionHost* host = args.controller.GetActionHost();
    if (!host)
        THROW_CEXCEPTION("parameter actions need a controller");
    return host;
}

} // namespace

// Each entry adapts the common Args to the parameter list of one class's Create. The lambdas
// capture nothing; what differs between controllers arrives in Args, so one table can serve
// several controllers.
void RegisterBuiltInParamActions(ParamActionCreators& creators)
{
    using Args = ParamActionCreators::Args;
    creators.mParamReseter = [](const Args& a) -> std::unique_ptr<IParamAction> {
        return ParamReseter::Create(a.element, a.elementName, a.nameToId, HostOf(a), ContextOf(a));
    };
    creators.mParamInfoModifier = [](const Args& a) -> std::unique_ptr<IParamAction> {
        // The cast goes sideways to a sibling interface. It succeeds for ControllerActions, which
        // implements both; a target without IParamInfoTarget gives null here instead of throwing.
        return ParamInfoModifier::Create(a.element, a.nameToId, HostOf(a), dynamic_cast<IParamInfoTarget*>(&a.controller),
                                         ContextOf(a));
    };
    creators.mParamLinked = [](const Args& a) -> std::unique_ptr<IParamAction> {
        return ParamLinked::Create(a.element, a.elementName, a.nameToId, HostOf(a), ContextOf(a));
    };
    creators.mPresetParametersLock = [](const Args& a) -> std::unique_ptr<IParamAction> {
        // This Create takes the element by reference, so the element must not be null; the other
        // entries pass the pointer on.
        return PresetParametersLock::Create(*a.element, a.elementName, a.nameToId, HostOf(a), ContextOf(a));
    };
    creators.mModMatrixManager = [](const Args& a) -> std::unique_ptr<IParamAction> {
        return ModMatrixManager::Create(a.element, a.elementName, a.nameToId, HostOf(a), ContextOf(a));
    };
    creators.mXmlDataLoader = [](const Args& a) -> std::unique_ptr<IParamAction> {
        return XMLDataLoader::Create(a.element, a.elementName, a.nameToId, HostOf(a), ContextOf(a));
    };
    creators.mPolyLimiter = [](const Args& a, uint32_t& limitedSlot) -> std::unique_ptr<IParamAction> {
        auto limiter = PolyLimiter::Create(a.element, a.slot, HostOf(a), ContextOf(a));
        // Read back from the limiter instead of copied from a.slot, so the caller learns the slot
        // the limiter itself reports. It has to happen before the pointer is handed over by the
        // return.
        limitedSlot = limiter->GetSlotId();
        return limiter;
    };
    creators.mEngineCache = [](const Args& a) -> std::unique_ptr<IParamAction> {
        return EngineCache::Create(a.element, HostOf(a), ContextOf(a));
    };
    creators.mParamSplitter = [](const Args& a) -> std::unique_ptr<IParamAction> {
        return ParamSplitter::Create(a.element, a.nameToId, HostOf(a), ContextOf(a));
    };
    creators.mCustomablePresetParam = [](const Args& a) -> std::unique_ptr<IParamAction> {
        return CustomablePresetParam::Create(a.element, a.elementName, a.nameToId, HostOf(a), ContextOf(a));
    };
}

ControllerActions::ControllerActions(BaseController& controller) : mController(controller)
{
    // The creator table is shared between controllers, so only the first one constructed fills it.
    // A second constructor running at the same time waits until the table is complete.
    static std::once_flag registered;
    std::call_once(registered, [] { RegisterBuiltInParamActions(GetParamActionCreators()); });
    // Made here, on the message thread: a hardware move may arrive on the audio thread.
    OutputHWDisplay::Services services;
    // These services capture this, so the display must not outlive this object; the destructor
    // resets it first for that reason. The mapping flags are a bit set, and just the kMappingParam
    // bit is tested.
    services.isMappedParam = [this](uint32_t paramId) {
        return (GetDescriptor(paramId).mMappingFlags & kMappingParam) != 0;
    };
    // The macro manager's name: a macro the user named shows that name.
    services.mappedParamName = [this](uint32_t paramId) {
        return mController.GetParamMappingMgr().GetMappedParamDisplayName(static_cast<int32_t>(paramId), true);
    };
    services.uniqueDestination = [this](uint32_t paramId, uint32_t& destination) {
        return mController.GetParamMappingMgr().GetUniqueMappedDestination(paramId, destination);
    };
    services.showInInterface = [this](const std::string& text) { mController.ShowInterfaceStatusText(text); };
    services.showOnHardware = [this](const std::string& text) { mController.ShowParameterName(text); };
    // Looked up at each call rather than stored, so a speech output that changes after
    // construction is picked up.
    services.speech = [this] { return mController.GetSpeechOutput(); };
    // The display receives this object as its host while the constructor is still running. The
    // members are already initialised at this point, since this is the constructor's body.
    mHardwareDisplay = std::make_unique<OutputHWDisplay>(*this, std::move(services));
}

ControllerActions::~ControllerActions()
{
    // The display goes first because its services call back into this object. The slots follow
    // because their action lists belong to the controller and would otherwise outlive the host
    // they were created with. Limiters and caches go last, together with mRecords.
    mHardwareDisplay.reset();
    for (uint32_t slot = 0; slot < mRecords.size(); ++slot)
        ClearSlot(slot);
}

// ---- IActionsTarget

NameToIdFunction ControllerActions::GetFunParamNameToId(uint32_t slot)
{
    return mController.GetFunParamNameToId(slot);
}

void ControllerActions::AppendParamAction(uint32_t slot, std::unique_ptr<IParamAction> action)
{
    // For a slot out of range the action is destroyed on return, since it was passed by value. The
    // order of appending matters later: ClearSlot destroys from the back.
    if (slot < kNbProcessorSlots)
        mController.GetSlot(slot).mParamActions.push_back(std::move(action));
}

void ControllerActions::SetSamplesManager(uint32_t slot, std::unique_ptr<IParamAction> manager)
{
    if (slot >= mRecords.size())
        return;
    IControllerEditor* editor = mController.GetEditor();
    // The popup of an interface already built lets the replaced manager go first.
    if (editor != nullptr && mRecords[slot].mSamplesManager)
        editor->ForgetSamplesManager(slot);
    // The assignment destroys the previous manager, which is why the editor has to forget it
    // beforehand. The adopt call receives only the slot number, so the new manager must be stored
    // before it is made.
    mRecords[slot].mSamplesManager = std::move(manager);
    // and lists this manager's missing samples.
    if (editor != nullptr)
        editor->AdoptSamplesManager(slot);
}

bool ControllerActions::HasPolyLimiter(uint32_t slot)
{
    return slot < mRecords.size() && mRecords[slot].mPolyLimiter != nullptr;
}

void ControllerActions::SetPolyLimiter(uint32_t slot, std::unique_ptr<IParamAction> limiter)
{
    // The first limiter wins: a second one for the same slot is destroyed and the existing one
    // stays. HasPolyLimiter lets a caller ask beforehand. As ClearSlot keeps the limiter, it also
    // survives a rebuild of the slot's actions.
    if (slot < mRecords.size() && !mRecords[slot].mPolyLimiter)
        mRecords[slot].mPolyLimiter = std::move(limiter);
}

void ControllerActions::SetEngineCache(uint32_t slot, std::unique_ptr<IParamAction> cache)
{
    // Unlike the limiter, a new cache replaces the one already stored.
    if (slot < mRecords.size())
        mRecords[slot].mEngineCache = std::move(cache);
}

int32_t ControllerActions::GetSlotInstrumentId(uint32_t slot)
{
    // A slot out of range answers 0, which SelectInstrument treats as no instrument.
    return slot < kNbProcessorSlots ? mController.GetSlot(slot).mInstrumentId : 0;
}

std::unique_ptr<IParamAction> ControllerActions::CreateCustomParamAction(uint32_t slot, xml_tools::Node* element,
                                                                         JuceQuarvinLib::SShared* shared,
                                                                         const NameToIdFunction& nameToId)
{
    return mController.CreateCustomAction(slot, element, shared, nameToId);
}

void ControllerActions::BuildActionsNode(uint32_t slot, xml_tools::Node* node, JuceQuarvinLib::SShared* shared)
{
    mController.BuildActionsNode(slot, node, shared);
}

// ---- IActionHost

void ControllerActions::PerformEdit(ParamChangeOrigin origin, uint32_t id, const ParamValue& value)
{
    mController.PerformEdit(origin, id, value);
}

void ControllerActions::BeginEdit(int32_t origin, uint32_t id)
{
    mController.BeginEdit(origin, id);
}

void ControllerActions::EndEdit(int32_t origin, uint32_t id)
{
    mController.EndEdit(origin, id);
}

BaseParameter* ControllerActions::GetParam(uint32_t id)
{
    // The invalid id is answered without a lookup, so a result of GetReservedParamId can be passed
    // in unchecked.
    return id == kInvalidParamId ? nullptr : mController.FindParameter(id);
}

const ParamDescriptor& ControllerActions::GetDescriptor(uint32_t id)
{
    return mController.GetParamDescriptor(id);
}

uint32_t ControllerActions::FindParamId(uint32_t slot, const std::string& name)
{
    // The controller returns a lookup function bound to the slot, which is called at once with the
    // name.
    return mController.GetFunParamNameToId(slot)(name);
}

uint32_t ControllerActions::GetReservedParamId(uint32_t slot, const std::string& name)
{
    // The position in the name table is the index the controller expects: "PolyLimiter" stands at
    // 15, so index 15 is looked up for the slot. The null test must come first, because comparing
    // a std::string with a null pointer is undefined. A known name without an id in this slot
    // gives kInvalidParamId, just like an unknown name.
    for (uint32_t index = 0; index < kReservedInternalParamNames.size(); ++index)
        if (kReservedInternalParamNames[index] != nullptr && name == kReservedInternalParamNames[index])
            return mController.GetReservedInternalParamIdEntry(index, slot).value_or(kInvalidParamId);
    return kInvalidParamId;
}

bool ControllerActions::IsPresetLoading()
{
    // A state load brings in a whole preset: the actions treat it as one.
    auto* presets = mController.GetPresetManager();
    // Without a preset manager the state-load flag alone decides.
    return (presets && presets->IsPresetLoading()) || mController.mApplyingPresetData.load();
}

bool ControllerActions::IsApplyingState()
{
    return mController.IsApplyingState();
}

bool ControllerActions::IsBuildingAnyGui()
{
    // Looks at the whole slot list, not just the slot of the asking action: one slot building its
    // interface is enough for true.
    return std::any_of(mController.mSlots.begin(), mController.mSlots.end(),
                       [](const ControllerSlot& s) { return s.mBuildingGui.load(); });
}

bool ControllerActions::IsSettingUpSlots()
{
    // Two phases count as set-up: the one bracketed by SetSlotSetUp and the one in which the
    // controller sends the slot values.
    return mSettingUpSlots || mController.mSendingSlotValues.load();
}

bool ControllerActions::IsUndoApplying()
{
    // A controller without an undo system counts as not applying; the pointer is tested before it
    // is used.
    return mController.mUndoSystem && mController.mUndoSystem->IsBusy();
}

int32_t ControllerActions::GetNewOrigin()
{
    return mController.NewSourceId();
}

void ControllerActions::SetPresetModified(uint32_t id, uint32_t slot, int32_t part)
{
    auto* presets = mController.GetPresetManager();
    if (!presets)
        return;
    CLog::Log("preset", CLog::kDebug, " [ SetPresetModified ] ", "locked parameter ", id, " slot ", slot, " part ",
              part);
    // The cast wraps a negative part: -1 arrives as 4294967295, while the log line above shows it
    // as -1.
    presets->MarkPartModified(id, slot, static_cast<uint32_t>(part));
}

int32_t ControllerActions::GetInstrumentIndexFromDisplayName(const std::string& name)
{
    return JuceQuarvinLib::GetInstrumentIndexFromDisplayName(name);
}

int32_t ControllerActions::FindProcessorIdByFullName(const std::string& name)
{
    return ProcessorDescriptors::GetInstance()->FindByFullName(name).mProcessorId;
}

// ---- IParamInfoTarget

void ControllerActions::SetParamName(uint32_t id, const std::string& name)
{
    mController.SetParamDisplayName(id, name);
}

void ControllerActions::SetParamMapping(uint32_t id, const MappingTools::PotardMappingVariant& mapping)
{
    mController.SetParamMapping(id, mapping);
}

void ControllerActions::SetParamUnit(uint32_t id, const std::string& unit)
{
    mController.SetParamUnits(id, unit);
}

void ControllerActions::SetParamDefaultNormalized(uint32_t id, float value)
{
    mController.SetParamDefaultValue(id, value);
}

std::optional<MappingTools::PotardMappingVariant> ControllerActions::ReadMappingAttributes(xml_tools::Node* element,
                                                                                           const std::string& name)
{
    ContentLoader* loader = mController.GetContentLoader();
    // Attributes are read against the loader's contents, so without a loader the answer is
    // nullopt, which a caller can tell apart from a mapping that was read.
    if (loader == nullptr)
        return std::nullopt;
    return ContentLoader::ReadMappingAttributes(element, name, loader->GetContents());
}

// ---- Controller side

void ControllerActions::ClearSlot(uint32_t slot)
{
    if (slot >= kNbProcessorSlots)
        return;
    // Calling this twice does no harm: the second pass resets a null pointer and finds an empty
    // list. The destructor relies on that after Terminate has already cleared the slots.
    mRecords[slot].mSamplesManager.reset();
    auto& actions = mController.GetSlot(slot).mParamActions;
    // Popping one by one fixes the destruction order, so an action goes before those appended
    // ahead of it; a plain clear() would not promise that.
    while (!actions.empty())
        actions.pop_back();
}

void ControllerActions::Terminate()
{
    // Instrument 0 is passed to the limiter directly, because SelectInstrument of this class
    // returns early for ids of 0 or less. The limiters are deselected but stay in mRecords, so
    // GetPolyLimiter still finds them afterwards.
    for (auto& records : mRecords)
        if (auto* limiter = static_cast<PolyLimiter*>(records.mPolyLimiter.get()))
            limiter->SelectInstrument(0);
    for (uint32_t slot = 0; slot < mRecords.size(); ++slot)
        ClearSlot(slot);
}

PolyLimiter* ControllerActions::GetPolyLimiter(uint32_t slot) const
{
    // The cast is unchecked: the record is typed as IParamAction, so SetPolyLimiter must be given
    // nothing but a PolyLimiter. The same rule binds SetEngineCache and the cast in
    // GetEngineCache.
    return slot < mRecords.size() ? static_cast<PolyLimiter*>(mRecords[slot].mPolyLimiter.get()) : nullptr;
}

EngineCache* ControllerActions::GetEngineCache(uint32_t slot) const
{
    return slot < mRecords.size() ? static_cast<EngineCache*>(mRecords[slot].mEngineCache.get()) : nullptr;
}

IParamAction* ControllerActions::GetSamplesManager(uint32_t slot) const
{
    return slot < mRecords.size() ? mRecords[slot].mSamplesManager.get() : nullptr;
}

ParamValue ControllerActions::LimitedValue(uint32_t id, const ParamValue& value) const
{
    // The slot is derived from the id; if it lies outside mRecords there is no limiter and the
    // value passes through unchanged. For a polyphony parameter the given value is not clamped
    // here but replaced by the limiter's own result, so the answer reflects what the limiter holds
    // at that moment.
    const uint32_t slot = GetSlotFromParamId(id);
    if (const PolyLimiter* limiter = GetPolyLimiter(slot); limiter && limiter->IsPolyParam(id))
        return ParamValue(limiter->GetLimitedValue());
    return value;
}

void ControllerActions::SelectInstruments()
{
    for (uint32_t slot = 0; slot < mRecords.size(); ++slot)
        SelectInstrument(slot);
}

void ControllerActions::SelectInstrument(uint32_t slot)
{
    PolyLimiter* limiter = GetPolyLimiter(slot);
    const int32_t instrument = slot < kNbProcessorSlots ? mController.GetSlot(slot).mInstrumentId : 0;
    // An id of 0 or less means that the slot has no instrument, and the limiter then keeps its
    // present selection. The test also makes the cast to unsigned below valid.
    if (!limiter || instrument <= 0)
        return;
    // A failure is logged and ends here, so SelectInstruments still reaches the remaining slots.
    try
    {
        limiter->SelectInstrument(static_cast<uint32_t>(instrument));
    }
    catch (const std::exception& e)
    {
        CLog::Log("description", CLog::kError, " [ SelectInstrument ] ", e.what());
    }
}

void ControllerActions::ShowParameterValue(uint32_t id, float value)
{
    // Needs no null test: the display exists from the end of construction until the destructor
    // begins.
    mHardwareDisplay->ShowParameterValue(id, value);
}

void ControllerActions::ApplyLockedValues(uint32_t slot)
{
    // A closed lock writes its held values over those of the new preset. An open one takes up the
    // new values instead, so what it remembers keeps following the loaded preset.
    ForEachLock(slot, [](PresetParametersLock& lock) {
        if (lock.IsLocked())
            lock.ApplyLockedValues();
        else
            lock.RememberCurrentValues();
    });
}

void ControllerActions::RememberLockedValues(uint32_t slot)
{
    // Whether a lock is closed is not asked here: the values of the host's state win over held
    // ones, unlike in ApplyLockedValues.
    ForEachLock(slot, [](PresetParametersLock& lock) { lock.RememberCurrentValues(); });
}

void ControllerActions::ForEachLock(uint32_t slot, const std::function<void(PresetParametersLock&)>& visit)
{
    if (slot >= kNbProcessorSlots)
        return;
    // The slot's list mixes action classes, and the cast picks out the locks. The visitor must not
    // add or remove actions of this slot, as that could invalidate the running loop.
    for (auto& action : mController.GetSlot(slot).mParamActions)
        if (auto* lock = dynamic_cast<PresetParametersLock*>(action.get()))
            visit(*lock);
}

} // namespace Quarvin::WrapperLib
