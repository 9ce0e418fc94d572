/*
 * Create turns role-tagged ids into the list of parameters to compare, and the constructor gives
 * each one entries in either the float maps or the byte maps. Parameter changes arrive through
 * UpdateViewFromModel and Record keeps the live snapshot up to date with them, except while
 * RunSwitch writes, because that function rotates the snapshots itself. RunSwitch goes through the
 * parameters, whereas RunDuplicate touches only the kept maps. Undo steps hold a weak pointer to
 * the object and do nothing once it is gone. onAllGUILoaded has to run before the snapshots mean
 * anything.
 */
#include "UIActions/States/ABComparison.h"

#include "UIActions/ActionSupport.h"
#include "UIActions/Blocks/EditGroup.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "Interfaces/IUndoSystem.h"

#include <algorithm>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;

namespace
{

const char* const kMissing =
    "[AB Comparison] last VST, last Internal, AB View, and preset loading params must be defined.";

// A state's bytes into a buffer that is never shorter than them.
void Store(std::vector<uint8_t>& buffer, const uint8_t* bytes, std::size_t length)
{
    // The buffer grows but never shrinks, so a shorter state leaves old bytes behind it: 5 bytes
    // stored into a buffer of 8 keep bytes 5 to 7 from before. Readers therefore cut the length
    // with LiveLength.
    if (buffer.size() < length)
        buffer.resize(length);
    std::copy(bytes, bytes + length, buffer.begin());
}

}  // namespace

std::vector<uint32_t> ABComparison::Candidates(uint32_t lastPlugin, uint32_t lastInternal, uint32_t firstPlugin,
                                               uint32_t firstInternal)
{
    std::vector<uint32_t> ids;
    // Plug-in ids are below the internal range; a last id inside it names no plug-in parameter.
    if (lastPlugin < kFirstInternalId)
        for (uint64_t id = firstPlugin; id <= lastPlugin; ++id)
            ids.push_back(static_cast<uint32_t>(id));
    // The 64-bit counter lets the loop end when lastInternal is 0xFFFFFFFF, where a 32-bit one
    // would wrap to 0 and never pass the bound. Last ids 2 and 0x80000001 with the default first
    // ids give 0, 1, 2, 0x80000000, 0x80000001.
    if (lastInternal >= kFirstInternalId)
        for (uint64_t id = std::max(firstInternal, kFirstInternalId); id <= lastInternal; ++id)
            ids.push_back(static_cast<uint32_t>(id));
    return ids;
}

ABComparison::ABComparison(const std::string& name, IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& ids)
    : IViewControlled(generator, ids, nullptr), ISmartComponentListener(name)
{
    const std::string where = "ABComparison " + name;
    RegisterSlot<void()>("SwitchStates", e_void_void, Actions::Guarded<void()>(where, [this] { SwitchStates(); }));
    RegisterSlot<void()>("DuplicateState", e_void_void,
                         Actions::Guarded<void()>(where, [this] { DuplicateCurrentState(); }));
    RegisterSignal("StartSwitchingStates", e_void_int, &mStartSwitching);
    if (ids.empty())
        return;
    // The last id is the view parameter. The loop below stops one short of it, so it is never
    // stored or exchanged.
    mViewParam = ids.back();
    for (std::size_t i = 0; i + 1 < ids.size(); ++i)
    {
        auto* controller = GetParameterController(ids[i]);
        if (controller->IsDataParameter())
        {
            const std::vector<uint8_t> zeros(controller->GetDataSize(), 0);
            mCurrentData[ids[i]] = zeros;
            mShadowData[ids[i]] = zeros;
            mOtherData[ids[i]] = zeros;
        }
        else
        {
            // Placeholder values: onAllGUILoaded reads the real ones and then copies them over
            // mOther as well.
            mCurrent[ids[i]] = 0.0f;
            mOther[ids[i]] = controller->GetDefaultValue();
        }
    }
}

ABComparison::~ABComparison()
{
    // The slots capture this, so incoming connections go before the members they use.
    DisconnectAllIncoming();
}

ISmartComponentListener* ABComparison::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const auto record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> bound = record.paramIds;
    if (bound.empty() && record.paramId != kNoParam)
        bound.push_back(record.paramId);
    uint32_t lastPlugin = kNoParam, lastInternal = kNoParam, view = kNoParam;
    uint32_t firstPlugin = 0, firstInternal = kFirstInternalId;
    for (std::size_t i = 0; i < bound.size(); ++i)
    {
        // The role of a parameter: its entry's title, else its own name.
        std::string role;
        // Titles count only when there is exactly one per id; otherwise a temporary controller is
        // asked for the parameter's own name.
        if (record.paramNames.size() == bound.size())
            role = record.paramNames[i];
        else if (shared.generator)
        {
            std::unique_ptr<IParameterController> controller(
                shared.generator->CreateParameterController(bound[i], nullptr, nullptr));
            if (controller)
                role = controller->GetName();
        }
        if (role == "LastVSTParam")
            lastPlugin = bound[i];
        else if (role == "LastInternalParam")
            lastInternal = bound[i];
        else if (role == "ABView")
            view = bound[i];
        // A part of a multi-part instrument compares its own range of ids.
        else if (role == "FirstVSTParam")
            firstPlugin = bound[i];
        else if (role == "FirstInternalParam")
            firstInternal = bound[i];
    }
    if (lastPlugin == kNoParam || lastInternal == kNoParam || view == kNoParam || !shared.generator)
        throw CException(kMissing, "Create", __LINE__);

    std::vector<uint32_t> ids;
    // The range is checked before any list is built. With firstPlugin 0, a lastPlugin of 99999
    // gives 100000 candidates and passes, while 100000 throws.
    if (lastPlugin != kNoParam && lastPlugin < kFirstInternalId && lastPlugin >= firstPlugin &&
        lastPlugin - firstPlugin >= kMaxCandidates)
        throw CException("[AB Comparison] too many parameters to compare from " + std::to_string(firstPlugin) + " to " +
                             std::to_string(lastPlugin),
                         "Create", __LINE__);
    if (lastInternal != kNoParam && lastInternal >= std::max(firstInternal, kFirstInternalId) &&
        lastInternal - std::max(firstInternal, kFirstInternalId) >= kMaxCandidates)
        throw CException("[AB Comparison] too many internal parameters to compare", "Create", __LINE__);
    for (const uint32_t id : Candidates(lastPlugin, lastInternal, firstPlugin, firstInternal))
    {
        // The view parameter may lie inside the compared range. It is left out here and appended
        // after the loop, because the constructor expects it last and only there.
        if (id == view)
            continue;
        std::unique_ptr<IParameterController> controller(shared.generator->CreateParameterController(id, nullptr, nullptr));
        if (controller && controller->IsValid() && controller->AffectsPresetState() &&
            !controller->IsBypass())
            ids.push_back(id);
    }
    ids.push_back(view);
    return new ABComparison(name, shared.generator, ids);
}

std::size_t ABComparison::LiveLength(uint32_t id)
{
    return GetParameterController(id)->GetValueData().size();
}

void ABComparison::Record(uint32_t paramId)
{
    // If a write of RunSwitch reports back here, recording it would replace mShadowData with the
    // incoming bytes before the outgoing ones have moved to mOtherData, and the state being left
    // would be lost.
    if (mSwitching)
        return;
    if (const auto it = mCurrent.find(paramId); it != mCurrent.end())
        it->second = GetParameterController(paramId)->GetValue();
    else if (const auto data = mCurrentData.find(paramId); data != mCurrentData.end())
    {
        const auto bytes = GetParameterController(paramId)->GetValueData();
        Store(data->second, bytes.data(), bytes.size());
        Store(mShadowData[paramId], bytes.data(), bytes.size());
    }
}

void ABComparison::UpdateViewFromModel(uint32_t paramId)
{
    Record(paramId);
}

// Null without an undo system or while it is busy; both callers then do their work without adding
// a step.
IUndoSystem* ABComparison::UsableUndo()
{
    auto* undo = GetUndoSystem();
    return undo && !undo->IsBusy() ? undo : nullptr;
}

void ABComparison::RunSwitch()
{
    mStartSwitching(1);
    {
        // This inner block closes the edit and ends the switching state before listeners receive
        // the final 0.
        Actions::UpdatingScope switching(mSwitching);
        // One open edit over every parameter written: the host keeps one step.
        Blocks::EditGroup edit;
        // The write loop below repeats this test and must find the same parameters, so mCurrent
        // may not change until both loops are done.
        for (const auto& [id, value] : mOther)
            if (mCurrent[id] != value)
                edit.Begin(GetParameterController(id));
        for (const auto& entry : mOtherData)
            edit.Begin(GetParameterController(entry.first));

        // With 0.2 live and 0.7 kept, the parameter is set to 0.7, mCurrent becomes 0.7 and mOther
        // 0.2.
        const auto previous = mCurrent;
        for (const auto& [id, value] : mOther)
            if (mCurrent[id] != value)
                SetValue(id, false, value);
        mCurrent = mOther;
        mOther = previous;

        for (auto& [id, other] : mOtherData)
        {
            // Kept bytes beyond the parameter's present length are leftovers of a longer value and
            // are not written.
            const std::size_t length = std::min(LiveLength(id), other.size());
            SetValueData(id, other.data(), length, false);
            Store(mCurrentData[id], other.data(), length);
            // The shadow still holds the outgoing live bytes, so it supplies the new kept state
            // and only then takes over the bytes just written. With X live and Y kept, this ends
            // with Y in the parameter, mCurrentData and the shadow, and X kept.
            other = mShadowData[id];
            mShadowData[id] = mCurrentData[id];
        }
    }
    mStartSwitching(0);
}

void ABComparison::SwitchStates()
{
    IUndoSystem* undo = UsableUndo();
    const bool pauseRecording = undo && undo->IsEnabled();
    if (pauseRecording)
    {
        // One function serves both directions, since exchanging twice restores the start. Only
        // this replay flips the view parameter, for example from 1 to 0; the direct call below
        // leaves it alone.
        auto switchBack = [alive = std::weak_ptr<ABComparison*>(mAlive)] {
            const auto self = alive.lock();
            if (!self)
                return true;
            ABComparison& comparison = **self;
            comparison.RunSwitch();
            if (comparison.GetParamIdxFromId(comparison.mViewParam) >= 0)
                comparison.SetValue(comparison.mViewParam, false,
                                    1.0f - comparison.GetParameterController(comparison.mViewParam)->GetValue());
            return true;
        };
        undo->AddLambdaChange(switchBack, switchBack, "Switch A / B");
        // Recording stops only after the step is added, so the step itself is kept while the
        // single parameter writes of RunSwitch add none of their own.
        undo->SetEnabled(false);
    }
    try
    {
        RunSwitch();
    }
    catch (...)
    {
        // Without this, a failed switch would leave undo recording off for good.
        if (pauseRecording)
            undo->SetEnabled(true);
        throw;
    }
    if (pauseRecording)
        undo->SetEnabled(true);
}

// Writes no parameter, so the sound stays as it is; only the kept side changes.
void ABComparison::RunDuplicate()
{
    mOther = mCurrent;
    for (auto& [id, other] : mOtherData)
    {
        const auto& shadow = mShadowData[id];
        const std::size_t length = std::min(LiveLength(id), shadow.size());
        Store(other, shadow.data(), length);
    }
}

void ABComparison::DuplicateCurrentState()
{
    if (IUndoSystem* undo = UsableUndo())
    {
        // The kept state is copied before RunDuplicate overwrites it. The first function below
        // copies again from whatever is live at that moment, and the second puts these saved
        // values back.
        auto values = mOther;
        std::map<uint32_t, std::vector<uint8_t>> data;
        for (const auto& [id, other] : mOtherData)
            data[id].assign(other.begin(), other.begin() + static_cast<std::ptrdiff_t>(std::min(LiveLength(id), other.size())));
        const std::weak_ptr<ABComparison*> alive = mAlive;
        undo->AddLambdaChange(
            [alive] {
                if (const auto self = alive.lock())
                    (*self)->RunDuplicate();
                return true;
            },
            [alive, values, data] {
                const auto self = alive.lock();
                if (!self)
                    return true;
                ABComparison& comparison = **self;
                comparison.mOther = values;
                for (const auto& [id, bytes] : data)
                    Store(comparison.mOtherData[id], bytes.data(), std::min(comparison.LiveLength(id), bytes.size()));
                return true;
            },
            "Duplicate A / B");
    }
    RunDuplicate();
}

void ABComparison::onAllGUILoaded()
{
    // Replaces the constructor's placeholders with the real values. As RunDuplicate then makes
    // both sides equal, a switch before any edit finds no float value to write.
    for (const auto& entry : mCurrent)
        Record(entry.first);
    for (const auto& entry : mCurrentData)
        Record(entry.first);
    // Opening the editor is no edit of the user's: no undo step for it.
    RunDuplicate();
}

}  // namespace Quarvin::JuceQuarvinLib
