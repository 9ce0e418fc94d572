/*
 * Ties a widget to one or more parameters through a list of bindings, each holding an id, a
 * controller made by the generator, a MIDI overlay and an enabled flag. Two selections work side
 * by side: the enabled flags decide which parameters the group reads and writes reach, while
 * mCurrentIndex, once it is not -1, decides which single parameter a lookup returns. Edits go out
 * through the controllers. Switching or rebinding a parameter brings its state to the screen
 * through UpdateViewFromModel. A component can also drive all this by named slots, and hear of new
 * values by signals that are created when it asks for them.
 */
#include "DeclarativeUI/IViewControlled.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeUI/UIBuilder.h"
#include "Preset/IPresetManager.h"
#include "DeclarativeXml/SShared.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"
#include "math/ExpressionEvaluator.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{
namespace
{
// The defaults below return it by reference, so it has to outlive every call.
const std::string kEmptyText;
// The tooltip display draws no colour of its own for these entries.
const juce::Colour kNoTooltipColour(0x00FFFFFFu);

// Fixed notation that does not depend on the locale: 0.5 gives "0.500000". The largest float needs
// 39 digits before the point, so with sign, point and decimals it takes 47 characters and fits the
// buffer.
std::string SixDecimals(float value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}
}  // namespace

std::string IParameterController::GetValueDataString() const
{
    // Held in a local because GetValueData returns a new vector on each call: both iterators must
    // come from the same one. With no zero byte the whole block becomes the text, and an empty
    // block gives an empty string.
    const std::vector<uint8_t> bytes = GetValueData();
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    return std::string(bytes.begin(), end);
}

const std::string& IParameterController::GetTextDesc() const
{
    return kEmptyText;
}

const std::string& IParameterController::GetUnit() const
{
    return kEmptyText;
}

const MappingTools::PotardMappingVariant& IParameterController::GetMapping() const
{
    // Linear over 0..1: the position is the value.
    static const MappingTools::PotardMappingVariant kLinear;
    return kLinear;
}

// The controllers are created with a pointer to this view while its derived part does not exist
// yet, so a virtual call made on it during creation does not reach a derived override.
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
    // Another view may have become the component's extension since; that one must stay in place.
    if (mComponent && mComponent->GetSignalSlotExtension() == this)
        mComponent->SetSignalSlotExtension(nullptr);
}

// Appends to the bindings, so a caller that wants to replace them clears the list first. Throws
// without a generator or without ids.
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
        // True for the first binding alone: of the ids 12, 13 and 14, group writes reach 12 until
        // the flags are changed.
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
        CLog::Log("gui", CLog::kError, "IViewControlled:", __LINE__, " [ GetParamIdFromIdx ] Cannot find index ", index,
                  " on the parameter controller list (size:", mBindings.size(), ")");
        return kNoParam;
    }
    return mBindings[static_cast<std::size_t>(index)].paramId;
}

// With the same id bound twice, the first binding wins. A miss is logged and gives -1, which
// callers must handle before using it as an index.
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

// The lookup behind nearly all the single-parameter calls here. It throws when there are no
// bindings or the one found has no controller, so callers use the result without a null check.
IParameterController* IViewControlled::GetParameterController(uint32_t paramId)
{
    // Once a parameter has been switched to, the id passed in is ignored: with 10, 11 and 12 bound
    // and index 2 current, asking for 10 gives the controller of 12.
    if (mCurrentIndex != -1)
        paramId = GetParamIdFromIdx(mCurrentIndex);
    auto it = std::find_if(mBindings.begin(), mBindings.end(),
                           [paramId](const SParamBinding& b) { return b.paramId == paramId; });
    // An id that is not bound falls back to the first binding. This is what lets callers pass
    // kNoParam to mean the current parameter, or the first one when none is current.
    if (it == mBindings.end())
        it = mBindings.begin();
    if (it == mBindings.end() || !it->controller)
        throw CException("An IViewControlled does not have its IParameterController param_id " +
                             std::to_string(paramId),
                         __FILE__, __LINE__);
    return it->controller.get();
}

uint32_t IViewControlled::GetEngineParamId(uint32_t paramId)
{
    const IParameterController* controller = GetParameterController(paramId);
    return controller ? controller->GetEngineParamId() : 0xFFFFFFFFu;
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
    // A widget with no display of its own writes the value in the
    // parameter's mapping: the unit added after it names that value, and a
    // position there would read as a wrong one ("0.5 Hz" for 200 Hz).
    IParameterController* controller = GetParameterController(paramId);
    const float value = controller->GetValue();
    const auto& mapping = controller->GetMapping();
    // Without a mapping there is no plain value to convert to, and NaN or infinity has no position
    // in one: the controller's own value is written instead.
    if (!mapping.mMappingPtr || !std::isfinite(value))
        return SixDecimals(value);
    return UIBuilderUtils::FloatToString(mapping.mPrecision, mapping.PositionToValue(value));
}

const std::string& IViewControlled::GetParamTextDesc(uint32_t paramId)
{
    return GetParameterController(paramId)->GetTextDesc();
}

bool IViewControlled::IsParamItemList(uint32_t paramId)
{
    return GetParameterController(paramId)->IsItemList();
}

// This list and the two after it use the same filter and the same order, so entries at one index
// belong to the same parameter as long as no flag changes between the calls.
std::vector<std::string> IViewControlled::GetEnabledParamNames()
{
    std::vector<std::string> names;
    for (const auto& binding : mBindings)
        if (binding.enabled && binding.controller)
            names.push_back(binding.controller->GetName());
    return names;
}

std::vector<std::string> IViewControlled::GetEnabledValueTexts()
{
    std::vector<std::string> texts;
    for (const auto& binding : mBindings)
        if (binding.enabled && binding.controller)
            texts.push_back(binding.controller->GetValueText());
    return texts;
}

std::vector<float> IViewControlled::GetEnabledValues()
{
    std::vector<float> values;
    for (const auto& binding : mBindings)
        if (binding.enabled && binding.controller)
            values.push_back(binding.controller->GetValue());
    return values;
}

// A name set by the "param-tooltip-name" attribute replaces the display name whatever the id, so
// it also stays when the view switches to another parameter.
std::string IViewControlled::GetTooltipName(uint32_t paramId)
{
    return mTooltipName.empty() ? GetParamDisplayName(paramId) : mTooltipName;
}

void IViewControlled::GetDisplayedParamInfo(std::vector<STooltipEntry>& entries)
{
    IParameterController* controller = GetParameterController(kNoParam);
    STooltipEntry entry;
    entry.paramId = controller->GetParamId();
    entry.name = GetTooltipName(kNoParam);
    entry.valueText = GetParamValueText(GetDisplayedParamId());
    entry.colour = kNoTooltipColour;
    // The controller's raw value, beside valueText which holds the formatted one.
    entry.value = SixDecimals(controller->GetValue());
    entry.paramName = GetParamName(kNoParam);
    // Replaces whatever the caller's list held, leaving a single entry.
    entries.assign(1, std::move(entry));
}

void IViewControlled::GetDisplayedParamDescription(std::vector<STooltipEntry>& entries)
{
    STooltipEntry entry;
    // Set before the text below, which is looked up by it.
    entry.paramId = GetDisplayedParamId();
    entry.name = GetTooltipName(kNoParam);
    entry.valueText = GetParamTextDesc(entry.paramId);
    entry.colour = kNoTooltipColour;
    entries.assign(1, std::move(entry));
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

// Gives the same value to each enabled binding. Disabled ones keep theirs, so with the flags as
// Init leaves them this writes to the first parameter alone.
void IViewControlled::SetValueOnAll(bool refresh, float value)
{
    for (auto& binding : mBindings)
        if (binding.enabled && binding.controller)
            binding.controller->SetValueFromGui(refresh, value);
}

void IViewControlled::SetValueDataOnAll(const uint8_t* bytes, std::size_t length, bool refresh)
{
    for (auto& binding : mBindings)
        if (binding.enabled && binding.controller)
            binding.controller->SetValueData(bytes, length, refresh);
}

// Writes to the one parameter the lookup finds, whether or not its binding is enabled.
void IViewControlled::SetValue(uint32_t paramId, bool refresh, float value)
{
    GetParameterController(paramId)->SetValueFromGui(refresh, value);
}

void IViewControlled::SetValueData(uint32_t paramId, const uint8_t* bytes, std::size_t length, bool refresh)
{
    GetParameterController(paramId)->SetValueData(bytes, length, refresh);
}

void IViewControlled::SetDiscreteValue(uint32_t paramId, int32_t index, bool refresh)
{
    const int32_t n = GetParamNbDiscreteValues(paramId);
    // Spreads the indices evenly over 0..1: with 5 values, index 2 becomes 2 / 4 = 0.5 and index 4
    // becomes 1. A single value would divide by zero, hence the 0. The index is not clamped here,
    // so callers keep it within 0..n-1.
    const float value = n <= 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(n - 1);
    SetValue(paramId, refresh, value);
}

// Disabled bindings are reset too, each to its own default. The "ResetParam" slot differs: it
// writes one default, that of the current or first parameter, to the enabled bindings.
void IViewControlled::ResetAllToDefault(bool refresh)
{
    for (auto& binding : mBindings)
        if (binding.controller)
            binding.controller->SetValueFromGui(refresh, binding.controller->GetDefaultValue());
}

// Sets one flag, then lets the flags choose the current parameter. An index out of range changes
// no flag, but the choice is still made again.
void IViewControlled::NotifyParamIdx(int32_t index, int32_t enable)
{
    if (index >= 0 && static_cast<std::size_t>(index) < mBindings.size())
        mBindings[static_cast<std::size_t>(index)].enabled = enable > 0;
    // No parameter has been switched to yet, so lookups still go by id and there is no current one
    // to move.
    if (mCurrentIndex == -1)
        return;
    // The first enabled binding becomes current: with index 2 current and index 1 newly enabled,
    // the view moves to 1. With none enabled the current one stays.
    const auto it = std::find_if(mBindings.begin(), mBindings.end(), [](const SParamBinding& b) { return b.enabled; });
    if (it == mBindings.end())
        return;
    mCurrentIndex = GetParamIdxFromId(it->paramId);
    UpdateViewFromModel(it->paramId);
}

// Makes one parameter both the sole enabled one and the current one. With three bindings, index 2
// leaves the flags off, off, on and the view showing the third.
void IViewControlled::SwitchParam(int32_t index)
{
    // Cleared first, because NotifyParamIdx picks the first enabled binding and would otherwise
    // settle on an earlier one.
    for (auto& binding : mBindings)
        binding.enabled = false;
    NotifyParamIdx(index, 1);
    // Set here as well, because NotifyParamIdx leaves the index alone while it is -1, as on the
    // first switch.
    mCurrentIndex = std::clamp(index, 0, static_cast<int32_t>(mBindings.size()));
    UpdateViewFromModel(GetParamIdFromIdx(mCurrentIndex));
}

// Points an existing binding at another parameter. The controller object is kept and given the new
// id, so pointers to it stay valid. The index is not checked here: callers pass one within the
// list.
void IViewControlled::RebindAt(std::size_t index, uint32_t paramId)
{
    auto& binding = mBindings[index];
    binding.paramId = paramId;
    if (mGenerator && binding.controller)
        mGenerator->SetParameterControllerId(binding.controller.get(), paramId);
    // Comes after the id change, so that the overlay attaches to a controller that already stands
    // for the new parameter.
    binding.overlay->AttachControl(binding.controller.get());
}

// The overlays receive plain pointers to the controllers, which the bindings own. A rebind in
// ReadAttributes makes new bindings that this call has not touched, so it has to run after that.
void IViewControlled::InitMidiAssignables(IMidiAssignmentManager* manager, SmartComponent* component)
{
    for (auto& binding : mBindings)
        binding.overlay->Init(manager, component, binding.controller.get());
}

// Unlike GetParameterController this honours the id even when another parameter is current. An
// unknown id gives the first binding's overlay.
MidiAssignable* IViewControlled::GetMidiAssignable(uint32_t paramId)
{
    if (mBindings.empty())
        return nullptr;
    for (auto& binding : mBindings)
        if (binding.paramId == paramId)
            return binding.overlay.get();
    return mBindings.front().overlay.get();
}

MidiAssignable* IViewControlled::GetMidiOverlay()
{
    if (mBindings.empty())
        return nullptr;
    // The current index is used when it lies within the list, otherwise the first binding stands
    // in.
    const bool current = mCurrentIndex >= 0 && static_cast<std::size_t>(mCurrentIndex) < mBindings.size();
    return GetMidiAssignable(mBindings[current ? static_cast<std::size_t>(mCurrentIndex) : 0].paramId);
}

bool IViewControlled::IsMidiLearnGuardActive()
{
    const MidiAssignable* overlay = GetMidiOverlay();
    return overlay != nullptr && overlay->IsAssignModeActive();
}

void IViewControlled::SetParamIdForIndex(int32_t index, uint32_t paramId, bool notify)
{
    // Rebound before the notifications, so that OnParamIdChanged and the view update find the new
    // id in place. With notify false nothing is redrawn from here, and the caller has to refresh
    // the view.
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
    OffsetParamIdsBy([delta](std::size_t) { return delta; });
}

void IViewControlled::OffsetParamIdsBy(const std::function<int32_t(std::size_t index)>& deltaOf)
{
    // A negative offset works through unsigned wrap-around: 120 plus -8 gives 112. All bindings
    // move before the refresh below, so no update sees a mix of old and new ids.
    for (std::size_t i = 0; i < mBindings.size(); ++i)
        RebindAt(i, mBindings[i].paramId + static_cast<uint32_t>(deltaOf(i)));
    RefreshAllParameters();
}

uint32_t IViewControlled::GetMacroParamId() const
{
    return mMacroController ? mMacroController->GetParamId() : kNoParam;
}

// Reaches disabled bindings as well, unlike the group writes.
void IViewControlled::SelectAllForAssignment(bool removeAssignment)
{
    for (auto& binding : mBindings)
        if (binding.controller)
            binding.controller->SelectForAssignment(removeAssignment, true);
}

// For widgets that make sense only with an item list: returns the number of values, or throws with
// the names of the parameter and the component so that the faulty element can be found.
int32_t IViewControlled::CheckDiscreteParameter(uint32_t paramId)
{
    IParameterController* controller = GetParameterController(paramId);
    const int32_t count = controller->GetNbDiscreteValues();
    if (count == 0)
        throw CException("IViewControlled - The parameter " + controller->GetName() + "(attached to " +
                             (mComponent ? mComponent->getName().toStdString() : std::string("None")) +
                             ") should be discrete but isn't, maybe you forgot to assign an item list for this parameter.",
                         __FILE__, __LINE__);
    return count;
}

// For widgets with a fixed number of positions: one with 3 positions bound to a parameter of 4
// values throws.
void IViewControlled::CheckDiscreteParameterCount(uint32_t paramId, int32_t expected)
{
    IParameterController* controller = GetParameterController(paramId);
    const int32_t count = controller->GetNbDiscreteValues();
    if (count != expected)
        throw CException("IViewControlled - The parameter " + controller->GetName() + "(attached to " +
                             (mComponent ? mComponent->getName().toStdString() : std::string("None")) + ") have " +
                             std::to_string(count) + " discrete values but this not match to the component nb values (" +
                             std::to_string(expected) + ")",
                         __FILE__, __LINE__);
}

IUndoSystem* IViewControlled::GetUndoSystem()
{
    // The undo system is reached through the builder, which is known here only as a controller
    // generator. Any other generator, or a builder with no preset manager, gives null, so callers
    // must check the result.
    auto* builder = dynamic_cast<UIBuilder*>(mGenerator);
    IPresetManager* presets = builder ? builder->GetPresetManager() : nullptr;
    return presets ? presets->GetUndoSystem() : nullptr;
}

void IViewControlled::ReadAttributes(xml_tools::Node* node, const std::string& title, SShared& shared,
                                     const SParameterAttribute& record, bool rebind)
{
    // Init throws on an empty list, so a record without ids leaves the present bindings as they
    // are.
    if (rebind && !record.paramIds.empty())
    {
        // Remembered so that the same parameter can be shown again after the list is rebuilt.
        const uint32_t kept = mBindings.empty() ? 0 : mBindings.front().paramId;
        // Destroys the old controllers: pointers obtained from GetParameterController before this
        // are no longer valid.
        mBindings.clear();
        // The old index refers to the list just dropped. At -1 it also keeps NotifyParamIdx from
        // updating the view ahead of the switch below.
        mCurrentIndex = -1;
        Init(record.paramIds);
        // If 11 came first and the new ids are 10, 11 and 12, index 1 is selected. If 11 is gone,
        // the miss is logged and -1 is raised to 0. From here on a parameter is current, so
        // lookups no longer follow the id they are given.
        SwitchParam(std::max(GetParamIdxFromId(kept), 0));
    }
    xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    if (const auto* macro = node->first_attribute("macro-param-id"))
    {
        if (!shared.paramIdLookup)
            throw CException("No parameter name resolver for node " + title, __FILE__, __LINE__);
        bool internal = false;
        const uint32_t id = shared.paramIdLookup(title, UIBuilderUtils::AttributeText(macro), internal);
        // Kept apart from the bindings, so group writes, resets and id offsets do not touch the
        // macro's controller.
        mMacroController.reset(mGenerator->CreateParameterController(id, mComponent, this));
    }
    if (const auto* tooltip = UIBuilderUtils::GetAttribute("param-tooltip-name", node, style))
        mTooltipName = ReplaceConstants(UIBuilderUtils::AttributeText(tooltip), shared.stringConstants);
}

// Runs in two passes: the id changes are announced for all bindings first, then the view is
// updated, so an update can rely on the whole set of ids.
void IViewControlled::RefreshAllParameters()
{
    std::vector<uint32_t> ids;
    for (std::size_t i = 0; i < mBindings.size(); ++i)
    {
        OnParamIdChanged(static_cast<int32_t>(i), mBindings[i].paramId);
        ids.push_back(mBindings[i].paramId);
    }
    // Updates go in ascending id order whatever the binding order: 30, 10, 20 is updated as 10,
    // 20, 30. An id bound twice is updated twice.
    std::sort(ids.begin(), ids.end());
    for (uint32_t id : ids)
        UpdateViewFromModel(id);
}

// Sends one change in three forms: the value, the id with the value, and the discrete index. A
// signal that no component has registered does not exist and is skipped.
void IViewControlled::EmitValueSignals(uint32_t paramId, float value, int32_t discreteIndex)
{
    if (mValueChanged)
        (*mValueChanged)(static_cast<double>(value));
    if (mValueChangedWithId)
        (*mValueChangedWithId)(static_cast<int>(paramId), value);
    if (mDiscreteValueChanged)
        (*mDiscreteValueChanged)(discreteIndex);
}

// Creates a signal the first time its name is asked for. The component receives a plain pointer
// while this view keeps ownership, so the signal must not be used once the view is gone. False
// means the name is not one of these.
bool IViewControlled::onSmartComponentSignalRegistered(SmartComponent* component, const std::string& name)
{
    if (!component)
        return false;
    if (name == "ParameterValueChanged")
    {
        // A repeated registration reuses the signal, so connections already made to it are kept.
        if (!mValueChanged)
            mValueChanged = std::make_unique<boost::signals2::signal<void(double)>>();
        component->RegisterSignal<void(double)>(name, e_void_double, mValueChanged.get());
        return true;
    }
    if (name == "ParameterValueChangedWithParamId")
    {
        if (!mValueChangedWithId)
            mValueChangedWithId = std::make_unique<boost::signals2::signal<void(int, float)>>();
        component->RegisterSignal<void(int, float)>(name, e_void_int_float, mValueChangedWithId.get());
        return true;
    }
    if (name == "DiscreteParameterValueChanged")
    {
        if (!mDiscreteValueChanged)
            mDiscreteValueChanged = std::make_unique<boost::signals2::signal<void(int)>>();
        component->RegisterSignal<void(int)>(name, e_void_int, mDiscreteValueChanged.get());
        return true;
    }
    return false;
}

// The slots capture this view by pointer and must not be called after it is destroyed. False means
// the name is not handled here.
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
            // Changes the flags alone: the current parameter and the picture stay as they are, and
            // the next group write reaches all bindings.
            for (auto& binding : mBindings)
                binding.enabled = true;
        });
    else if (name == "Parameter_NotifyFirst")
        component->RegisterSlot<void()>(name, e_void_void, [this] {
            // Restores the state Init sets up, with the first binding alone enabled; the current
            // index is not changed.
            for (auto& binding : mBindings)
                binding.enabled = false;
            if (!mBindings.empty())
                mBindings.front().enabled = true;
        });
    else if (name == "Parameter_NotifyIdx")
        component->RegisterSlot<void(int, int)>(name, e_void_int_int,
                                                [this](int index, int enable) { NotifyParamIdx(index, enable); });
    else if (name == "SelectControllerForAssignment")
        component->RegisterSlot<void()>(name, e_void_void, [this] { SelectAllForAssignment(false); });
    else if (name == "UnselectControllerForAssignment")
        component->RegisterSlot<void()>(name, e_void_void, [this] { SelectAllForAssignment(true); });
    else if (name == "SetParamIdForIndex")
        component->RegisterSlot<void(int, int)>(name, e_void_int_int, [this](int index, int id) {
            // Notifies, so the view shows the new parameter at once. Signals carry ids as int,
            // hence the conversion back to unsigned.
            SetParamIdForIndex(index, static_cast<uint32_t>(id), true);
        });
    else
        return false;
    return true;
}

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
