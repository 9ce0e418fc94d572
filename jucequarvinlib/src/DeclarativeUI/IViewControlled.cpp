#include "DeclarativeUI/IViewControlled.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>
#include <charconv>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

IViewControlled::IViewControlled(IParameterControllerGenerator* generator, const std::vector<uint32_t>& paramIds,
                                 SmartComponent* component)
    : mGenerator(generator), mComponent(component)
{
    Init(paramIds);
    if (mComponent)
        mComponent->SetSignalSlotExtension(this);
}

IViewControlled::IViewControlled(IParameterControllerGenerator* generator, uint32_t paramId, SmartComponent* component)
    : IViewControlled(generator, std::vector<uint32_t>{paramId}, component)
{
}

IViewControlled::~IViewControlled()
{
    if (mComponent && mComponent->GetSignalSlotExtension() == this)
        mComponent->SetSignalSlotExtension(nullptr);
}

void IViewControlled::Init(const std::vector<uint32_t>& paramIds)
{
    const std::string name = mComponent ? mComponent->getName().toStdString() : std::string();
    if (!mGenerator)
        throw CException("Init failed, ParameterController Generator is null for component " + name, __FILE__,
                         __LINE__);
    if (paramIds.empty())
        throw CException("Init failed, no param id defined for component" + name, __FILE__, __LINE__);
    for (uint32_t id : paramIds)
    {
        SParamBinding binding;
        binding.enabled = mBindings.empty();
        binding.controller.reset(mGenerator->CreateParameterController(id, mComponent, this));
        binding.paramId = id;
        mBindings.push_back(std::move(binding));
    }
}

uint32_t IViewControlled::GetParamIdFromIdx(int32_t index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= mBindings.size())
    {
        CLog::Log("gui", CLog::kError, " [ GetParamIdFromIdx ] Cannot find index ", index,
                  " on the parameter controller list (size:", mBindings.size(), ")");
        return kNoParam;
    }
    return mBindings[static_cast<std::size_t>(index)].paramId;
}

int32_t IViewControlled::GetParamIdxFromId(uint32_t paramId) const
{
    for (std::size_t i = 0; i < mBindings.size(); ++i)
        if (mBindings[i].paramId == paramId)
            return static_cast<int32_t>(i);
    CLog::Log("gui", CLog::kError, " [ GetParamIdxFromId ] Cannot find param id ", paramId,
              " on the parameter controller list (size:", mBindings.size(), ")");
    return -1;
}

bool IViewControlled::IsParamEnabled(int32_t index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < mBindings.size() &&
           mBindings[static_cast<std::size_t>(index)].enabled;
}

IParameterController* IViewControlled::GetParameterController(uint32_t paramId)
{
    if (mCurrentIndex != -1)
        paramId = GetParamIdFromIdx(mCurrentIndex);
    auto it = std::find_if(mBindings.begin(), mBindings.end(),
                           [paramId](const SParamBinding& b) { return b.paramId == paramId; });
    if (it == mBindings.end())
        it = mBindings.begin();
    if (it == mBindings.end() || !it->controller)
        throw CException("An IViewControlled does not have its IParameterController param_id " +
                             std::to_string(paramId),
                         __FILE__, __LINE__);
    return it->controller.get();
}

std::string IViewControlled::GetParamName(uint32_t paramId)
{
    return GetParameterController(paramId)->GetName();
}

std::string IViewControlled::GetParamDisplayName(uint32_t paramId)
{
    return GetParameterController(paramId)->GetDisplayName();
}

std::string IViewControlled::GetParamValueText(uint32_t paramId)
{
    return GetParameterController(paramId)->GetValueText();
}

std::string IViewControlled::GetValueString(uint32_t paramId)
{
    char buffer[64];
    const float value = GetParameterController(paramId)->GetValue();
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

float IViewControlled::GetParamDefaultValue(uint32_t paramId)
{
    return GetParameterController(paramId)->GetDefaultValue();
}

int32_t IViewControlled::GetParamNbDiscreteValues(uint32_t paramId)
{
    return GetParameterController(paramId)->GetNbDiscreteValues();
}

float IViewControlled::GetParamValue(uint32_t paramId)
{
    return GetParameterController(paramId)->GetValue();
}

void IViewControlled::SetValueOnAll(bool refresh, float value)
{
    for (auto& binding : mBindings)
        if (binding.enabled && binding.controller)
            binding.controller->SetValueFromGui(refresh, value);
}

void IViewControlled::SetValue(uint32_t paramId, bool refresh, float value)
{
    GetParameterController(paramId)->SetValueFromGui(refresh, value);
}

void IViewControlled::SetDiscreteValue(uint32_t paramId, int32_t index, bool refresh)
{
    const int32_t n = GetParamNbDiscreteValues(paramId);
    const float value = n <= 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(n - 1);
    SetValue(paramId, refresh, value);
}

void IViewControlled::ResetAllToDefault(bool refresh)
{
    for (auto& binding : mBindings)
        if (binding.controller)
            binding.controller->SetValueFromGui(refresh, binding.controller->GetDefaultValue());
}

void IViewControlled::NotifyParamIdx(int32_t index, int32_t enable)
{
    if (index >= 0 && static_cast<std::size_t>(index) < mBindings.size())
        mBindings[static_cast<std::size_t>(index)].enabled = enable > 0;
    if (mCurrentIndex == -1)
        return;
    const auto it = std::find_if(mBindings.begin(), mBindings.end(), [](const SParamBinding& b) { return b.enabled; });
    if (it == mBindings.end())
        return;
    mCurrentIndex = GetParamIdxFromId(it->paramId);
    UpdateViewFromModel(it->paramId);
}

void IViewControlled::SwitchParam(int32_t index)
{
    for (auto& binding : mBindings)
        binding.enabled = false;
    NotifyParamIdx(index, 1);
    mCurrentIndex = std::clamp(index, 0, static_cast<int32_t>(mBindings.size()));
    UpdateViewFromModel(GetParamIdFromIdx(mCurrentIndex));
}

void IViewControlled::RebindAt(std::size_t index, uint32_t paramId)
{
    auto& binding = mBindings[index];
    binding.paramId = paramId;
    if (mGenerator && binding.controller)
        mGenerator->SetParameterControllerId(binding.controller.get(), paramId);
    binding.overlay->AttachControl(binding.controller.get());
}

void IViewControlled::InitMidiOverlays(IMidiAssignmentManager* manager)
{
    for (auto& binding : mBindings)
        binding.overlay->Init(manager, mComponent, binding.controller.get());
}

MidiAssignable* IViewControlled::GetMidiOverlay()
{
    if (mBindings.empty())
        return nullptr;
    const bool current = mCurrentIndex >= 0 && static_cast<std::size_t>(mCurrentIndex) < mBindings.size();
    return mBindings[current ? static_cast<std::size_t>(mCurrentIndex) : 0].overlay.get();
}

bool IViewControlled::IsMidiLearnGuardActive()
{
    const MidiAssignable* overlay = GetMidiOverlay();
    return overlay != nullptr && overlay->IsAssignModeActive();
}

void IViewControlled::SetParamIdForIndex(int32_t index, uint32_t paramId, bool notify)
{
    if (index >= 0 && static_cast<std::size_t>(index) < mBindings.size())
        RebindAt(static_cast<std::size_t>(index), paramId);
    if (notify)
    {
        OnParamIdChanged(index, paramId);
        UpdateViewFromModel(paramId);
    }
}

void IViewControlled::OffsetParamIds(int32_t delta)
{
    for (std::size_t i = 0; i < mBindings.size(); ++i)
        RebindAt(i, mBindings[i].paramId + static_cast<uint32_t>(delta));
    RefreshAllParameters();
}

void IViewControlled::RefreshAllParameters()
{
    std::vector<uint32_t> ids;
    for (std::size_t i = 0; i < mBindings.size(); ++i)
    {
        OnParamIdChanged(static_cast<int32_t>(i), mBindings[i].paramId);
        ids.push_back(mBindings[i].paramId);
    }
    std::sort(ids.begin(), ids.end());
    for (uint32_t id : ids)
        UpdateViewFromModel(id);
}

void IViewControlled::EmitValueSignals(uint32_t paramId, float value, int32_t discreteIndex)
{
    if (mValueChanged)
        (*mValueChanged)(static_cast<double>(value));
    if (mValueChangedWithId)
        (*mValueChangedWithId)(static_cast<int>(paramId), value);
    if (mDiscreteValueChanged)
        (*mDiscreteValueChanged)(discreteIndex);
}

bool IViewControlled::onSmartComponentSignalRegistered(SmartComponent* component, const std::string& name)
{
    if (!component)
        return false;
    if (name == "ParameterValueChanged")
    {
        mValueChanged = std::make_unique<boost::signals2::signal<void(double)>>();
        component->RegisterSignal<void(double)>(name, e_void_double, mValueChanged.get());
        return true;
    }
    if (name == "ParameterValueChangedWithParamId")
    {
        mValueChangedWithId = std::make_unique<boost::signals2::signal<void(int, float)>>();
        component->RegisterSignal<void(int, float)>(name, e_void_int_float, mValueChangedWithId.get());
        return true;
    }
    if (name == "DiscreteParameterValueChanged")
    {
        mDiscreteValueChanged = std::make_unique<boost::signals2::signal<void(int)>>();
        component->RegisterSignal<void(int)>(name, e_void_int, mDiscreteValueChanged.get());
        return true;
    }
    return false;
}

bool IViewControlled::onSmartComponentSlotRegistered(SmartComponent* component, const std::string& name)
{
    if (!component)
        return false;
    if (name == "SwitchParam")
        component->RegisterSlot<void(int)>(name, e_void_int, [this](int index) { SwitchParam(index); });
    else if (name == "ResetParam")
        component->RegisterSlot<void(const std::string&)>(
            name, e_void_string, [this](const std::string&) { SetValueOnAll(true, GetParamDefaultValue(kNoParam)); });
    else if (name == "SetParamValue")
        component->RegisterSlot<void(double)>(name, e_void_double,
                                              [this](double value) { SetValueOnAll(true, static_cast<float>(value)); });
    else if (name == "Parameter_NotifyAll")
        component->RegisterSlot<void()>(name, e_void_void, [this] {
            for (auto& binding : mBindings)
                binding.enabled = true;
        });
    else if (name == "Parameter_NotifyFirst")
        component->RegisterSlot<void()>(name, e_void_void, [this] {
            for (auto& binding : mBindings)
                binding.enabled = false;
            if (!mBindings.empty())
                mBindings.front().enabled = true;
        });
    else if (name == "Parameter_NotifyIdx")
        component->RegisterSlot<void(int, int)>(name, e_void_int_int,
                                                [this](int index, int enable) { NotifyParamIdx(index, enable); });
    else if (name == "SetParamIdForIndex")
        component->RegisterSlot<void(int, int)>(name, e_void_int_int, [this](int index, int id) {
            SetParamIdForIndex(index, static_cast<uint32_t>(id), true);
        });
    else
        return false;
    return true;
}

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
