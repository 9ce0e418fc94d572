/*
 * Answers a widget's questions about one parameter and carries the widget's edits to the manager.
 * Fixed facts come from the descriptor and live ones from the parameter, looked up by id on each
 * call; either may be absent, and the getters then turn to the other source or to a neutral value.
 * An edit runs through PerformEdit and, if the caller asks for it, RefreshAfterOwnEdit. Changes
 * made elsewhere come in through OnParamChanged. Setting a value opens no gesture by itself:
 * BeginEdit and EndEdit are separate calls.
 */
#include "GUI/JucedGuiParamController.h"

#include "DeclarativeUI/IViewControlled.h"

#include "CLog.h"

#include <cmath>

namespace Quarvin::WrapperLib
{
namespace
{
// The getters below return references, so their fallbacks must outlive the call; a temporary
// string or list would dangle.
const std::string kEmpty;
const std::vector<std::string> kNoItems;
}  // namespace

int32_t DiscreteIndexOf(float value, int32_t count)
{
    // An empty list would give std::clamp the bounds 0 and -1, which is undefined.
    if (count < 1)
        return 0;
    // With 4 items, 0.5 gives 2 and 0.99 gives 3. Full scale, 1.0, gives 4 and relies on the clamp
    // to come back to 3, the last item.
    const double product = std::trunc(static_cast<double>(value) * count);
    // NaN and values outside the int range count as the lowest int.
    int32_t index = (std::isfinite(product) && product >= -2147483648.0 && product <= 2147483647.0)
                        ? static_cast<int32_t>(product)
                        : std::numeric_limits<int32_t>::lowest();
    // The lowest int ends up at 0, so NaN and even positive infinity choose the first item.
    return std::clamp(index, 0, count - 1);
}

JucedGuiParamController::JucedGuiParamController(IParamManager* manager, uint32_t paramId,
                                                 JuceQuarvinLib::DeclarativeUI::SmartComponent* context,
                                                 JuceQuarvinLib::DeclarativeUI::IViewControlled* view,
                                                 const ParamDescriptor* descriptor)
    : GuiParamController(manager, paramId, context), mView(view), mDescriptor(descriptor)
{
}

void JucedGuiParamController::Rebind(uint32_t paramId, const ParamDescriptor* descriptor)
{
    // The descriptor changes before the id, so whatever the id change sets off already finds the
    // new one. A null descriptor is allowed: the getters then ask the parameter.
    mDescriptor = descriptor;
    ChangeParamId(paramId);
}

// The widget's parameters are edited with kOriginInternal, an origin that does not meet the macro
// test here. Bindings that are not enabled keep their value.
void JucedGuiParamController::OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin)
{
    // A learned controller moving the widget's macro moves the widget's own
    // parameters with it.
    if (origin == kOriginMidiAssignment && mView != nullptr && mManager != nullptr &&
        mView->GetMacroParamId() == paramId)
        for (std::size_t i = 0; i < mView->GetBindingCount(); ++i)
            if (mView->IsParamEnabled(static_cast<int32_t>(i)))
                mManager->performEdit(kOriginInternal, mView->GetParamIdFromIdx(static_cast<int32_t>(i)), value);
    // The base class gets the change in every case, after the edits above when the macro moved.
    GuiParamController::OnParamChanged(paramId, value, origin);
}

void JucedGuiParamController::UpdateViewFromModel(const ParamValue&)
{
    // The view gets the id alone, not the value.
    if (mView)
        mView->UpdateViewFromModel(mParamId);
}

void JucedGuiParamController::SetGhostValue(const ParamValue& value)
{
    // A data value has no position to show.
    if (mView && value.IsFloat())
        mView->SetGhostValue(mParamId, value.GetFloat());
}

float JucedGuiParamController::GetValue() const
{
    // Nothing is cached: the parameter is looked up again on each call. Without a manager, or for
    // an id it does not know, the value reads as 0.
    BaseParameter* param = mManager ? mManager->GetParamInterface(mParamId) : nullptr;
    if (!param)
        return 0.0f;
    return param->GetValue().GetFloat();
}

bool JucedGuiParamController::IsDataParameter() const
{
    // The type of the default value decides, not that of the current value, so the answer holds
    // even while no parameter can be found. Without a descriptor it is false.
    return mDescriptor && mDescriptor->mDefaultValue.IsData();
}

std::size_t JucedGuiParamController::GetDataSize() const
{
    if (!IsDataParameter())
        return 0;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    // This is the size of the default value; the current data, as GetValueData returns it, may
    // have another length.
    mDescriptor->mDefaultValue.GetDataAndSize(data, size);
    return size;
}

std::vector<uint8_t> JucedGuiParamController::GetValueData() const
{
    BaseParameter* param = mManager ? mManager->GetParamInterface(mParamId) : nullptr;
    if (!param || !param->GetValue().IsData())
        return {};
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    param->GetValue().GetDataAndSize(data, size);
    // A data value may come with a null pointer; it gives an empty vector like a missing parameter
    // does. The bytes are copied, so the result stays valid when the parameter changes.
    return data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
}

float JucedGuiParamController::GetDefaultValue() const
{
    // A data default has no float to give, so it falls through to the parameter's own default.
    if (mDescriptor && mDescriptor->mDefaultValue.IsFloat())
        return mDescriptor->mDefaultValue.GetFloat();
    BaseParameter* param = mManager ? mManager->GetParamInterface(mParamId) : nullptr;
    return param ? param->GetDefaultValue() : 0.0f;
}

const std::string& JucedGuiParamController::GetName() const
{
    // The descriptor comes first here, the reverse of GetDisplayName, so this name does not follow
    // a renaming at run time.
    if (mDescriptor)
        return mDescriptor->mName;
    BaseParameter* param = mManager ? mManager->GetParamInterface(mParamId) : nullptr;
    return param ? param->GetName() : kEmpty;
}

const std::string& JucedGuiParamController::GetDisplayName() const
{
    // The parameter keeps the name shown: renamed at run time (macro titles,
    // parameter info modifiers), it is no longer the descriptor's.
    if (BaseParameter* param = mManager ? mManager->GetParamInterface(mParamId) : nullptr)
        return param->GetName();
    if (mDescriptor && !mDescriptor->mDisplayName.empty())
        return mDescriptor->mDisplayName;
    // Reached without a parameter, so this gives the descriptor's plain name, or an empty string
    // when there is no descriptor either.
    return GetName();
}

const std::vector<std::string>& JucedGuiParamController::Items() const
{
    // A descriptor settles the matter even when its list is empty: the parameter's list is asked
    // only when there is no descriptor.
    if (mDescriptor)
        return mDescriptor->GetItems();
    BaseParameter* param = mManager ? mManager->GetParamInterface(mParamId) : nullptr;
    return param ? param->GetItems() : kNoItems;
}

bool JucedGuiParamController::IsItemList() const
{
    return !Items().empty();
}

int32_t JucedGuiParamController::GetNbDiscreteValues() const
{
    // Counts the item names, so it is 0 for a parameter marked as a list that has no items;
    // IsDiscrete reads the mark instead.
    return static_cast<int32_t>(Items().size());
}

bool JucedGuiParamController::IsDiscrete() const
{
    if (mDescriptor)
        return mDescriptor->mIsList;
    BaseParameter* param = mManager ? mManager->GetParamInterface(mParamId) : nullptr;
    return param != nullptr && param->IsList();
}

int32_t JucedGuiParamController::GetDiscreteIndex() const
{
    return DiscreteIndexOf(GetValue(), GetNbDiscreteValues());
}

uint32_t JucedGuiParamController::GetEngineParamId() const
{
    return mDescriptor ? mDescriptor->mEngineParamId : kUnsetIndex;
}

std::string JucedGuiParamController::GetValueText() const
{
    const std::string& unit = mDescriptor ? mDescriptor->mUnit : kEmpty;
    const auto& items = Items();
    if (!items.empty())
    {
        // The list is not empty here, and the index comes from the same list's size, so it is in
        // range. With three items, a value of 0.5 gives 1.5, hence index 1, the second item.
        std::string text = items[static_cast<std::size_t>(GetDiscreteIndex())];
        if (!unit.empty())
            text += " " + unit;
        return text;
    }
    // The widget writes the value as it shows it (a slider in its display
    // mapping); the unit only completes that text.
    if (mView == nullptr)
        return {};
    const std::string value = mView->GetValueString(mParamId);
    std::string timed;
    if (FormatTimeUnit(unit, value, timed))
        return timed;
    // FormatTimeUnit has the first say and its text replaces both value and unit. When it
    // declines, the unit follows after a space, and an empty unit leaves no trailing space.
    return unit.empty() ? value : value + " " + unit;
}

std::string JucedGuiParamController::GetMidiPrefixName() const
{
    return mDescriptor ? mDescriptor->mMidiPrefixName : std::string();
}

const std::string& JucedGuiParamController::GetTextDesc() const
{
    return mDescriptor ? mDescriptor->mTextDescription : kEmpty;
}

const std::string& JucedGuiParamController::GetUnit() const
{
    return mDescriptor ? mDescriptor->mUnit : kEmpty;
}

const MappingTools::PotardMappingVariant& JucedGuiParamController::GetMapping() const
{
    return mDescriptor ? mDescriptor->mMapping : IParameterController::GetMapping();
}

bool JucedGuiParamController::AffectsPresetState() const
{
    if (mDescriptor == nullptr)
        return true;
    // False in one case only: the parameter is flagged kNotSetModified and neither saved flag is
    // set. Either saved flag outweighs kNotSetModified, and a parameter without a descriptor
    // counts as affecting the preset.
    return !mDescriptor->HasFlag(kNotSetModified) || mDescriptor->HasFlag(kSavedInState) ||
           mDescriptor->HasFlag(kSavedInPreset);
}

bool JucedGuiParamController::IsBypass() const
{
    return mDescriptor != nullptr && (mDescriptor->mVstFlags & kVstIsBypass) != 0;
}

bool JucedGuiParamController::IsAudioSamplePath() const
{
    return mDescriptor != nullptr && mDescriptor->HasFlag(kAudioSamplePath);
}

bool JucedGuiParamController::IsAudioSampleObject() const
{
    return mDescriptor != nullptr && mDescriptor->HasFlag(kAudioSampleObject);
}

bool JucedGuiParamController::BeginEdit()
{
    GuiParamController::BeginEdit();
    // The manager is told after the base class has opened the gesture, with the widget's context
    // as the source. EndEdit keeps the same order, and both return true even without a manager.
    if (mManager)
        mManager->NotifyEditBegun(mParamId, GetContext());
    return true;
}

bool JucedGuiParamController::EndEdit()
{
    GuiParamController::EndEdit();
    if (mManager)
        mManager->NotifyEditEnded(mParamId, GetContext());
    return true;
}

void JucedGuiParamController::SetValueFromGui(bool refresh, float value)
{
    // Testing the level first spares the name lookup on each step of a drag when logging is off.
    if (CLog::IsEnabled("gui", CLog::kInfo))
        CLog::Log("gui", CLog::kInfo, "Gui change to ", value, " - update value for parameter ", GetName(),
                  " id:", mParamId);
    PerformEdit(ParamValue(value));
    if (refresh)
        RefreshAfterOwnEdit();
}

// The widget does not hear its own edit: it is told once the value is set.
void JucedGuiParamController::RefreshAfterOwnEdit()
{
    // The manager is told before the view redraws. A caller passing refresh as false skips both
    // steps, not just the redraw.
    if (mManager)
        mManager->NotifyValueSetFromGui(mParamId, GetContext());
    if (mView)
        mView->UpdateViewFromModel(mParamId);
}

void JucedGuiParamController::SetValueData(const uint8_t* bytes, std::size_t length, bool refresh)
{
    ParamValue value;
    // The length is narrowed to 32 bits, so it must fit in them. From here the edit takes the same
    // path as a float one.
    value.SetData(bytes, static_cast<uint32_t>(length));
    PerformEdit(value);
    if (refresh)
        RefreshAfterOwnEdit();
}

}  // namespace Quarvin::WrapperLib
