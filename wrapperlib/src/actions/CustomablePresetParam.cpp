/*
 * Builds a preset selector from an actions node and keeps it in step with its targets. Create
 * reads the selector, the targets and one row of values per preset, then listens to the selector
 * and every target. A selector change writes a row, or the stored custom values for the last item;
 * a target change stores all targets and puts the selector on that last item. The edits made here
 * can come back through OnParamChanged, which is why mBusy and the order of storing before moving
 * matter.
 */
#include "actions/CustomablePresetParam.h"

#include "actions/ActionXml.h"
#include "CException.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Params/ParameterDescriptors.h"
#include "ReadBudget.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>

namespace Quarvin::WrapperLib
{
namespace
{
namespace CustomablePresetParamUtils = JuceQuarvinLib::UIBuilderUtils;
constexpr const char* kCustomablePresetParamLocation = "wrapperlib/src/actions/CustomablePresetParam";

// The longest number at the start of the text (leading blanks allowed); 0 when none.
float LeadingFloat(std::string_view text)
{
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand: "
    // +0.25 dB" gives 0.25 and the rest is ignored.
    size_t pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    if (pos < text.size() && text[pos] == '+')
        ++pos;
    float value = 0.f;
    const auto result = std::from_chars(text.data() + pos, text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0.f;
}

} // namespace

std::unique_ptr<CustomablePresetParam> CustomablePresetParam::Create(const xml_tools::Node* element,
                                                                     const std::string& /*elementName*/,
                                                                     const NameToIdFunction& nameToId,
                                                                     IActionHost* host,
                                                                     const JuceQuarvinLib::SShared& shared)
{
    std::unique_ptr<CustomablePresetParam> action(new CustomablePresetParam());
    action->mNoRecall = ActionXml::Bool(element, "no-recall", shared, false);
    auto& mutableShared = const_cast<JuceQuarvinLib::SShared&>(shared);
    auto* node = const_cast<xml_tools::Node*>(element);
    uint32_t selector = kInvalidParamId;
    CustomablePresetParamUtils::ProcessChildNodes(node, mutableShared, "preset_param", [&](xml_tools::Node* child) {
        selector = nameToId(CustomablePresetParamUtils::GetMandatoryAttributeString("preset_param", "name", child, nullptr, shared));
    });
    if (selector == kInvalidParamId)
        throw CException("[CustomablePresetParam] should declare one preset_param node", kCustomablePresetParamLocation, __LINE__);
    // Targets are read before the presets because each row is checked against their number.
    CustomablePresetParamUtils::ProcessChildNodes(node, mutableShared, "param", [&](xml_tools::Node* child) {
        action->mTargets.push_back(
            nameToId(CustomablePresetParamUtils::GetMandatoryAttributeString("param", "name", child, nullptr, shared)));
    });
    CustomablePresetParamUtils::ProcessChildNodes(node, mutableShared, "preset", [&](xml_tools::Node* child) {
        const std::string values = CustomablePresetParamUtils::GetAttributeString("values", child, nullptr, "", shared);
        std::vector<float> row;
        size_t start = 0;
        // The limit is inclusive so that the text after the last comma is read too. Empty pieces
        // are dropped: "0.1,,0.2" gives two values, and an empty attribute gives an empty row,
        // which passes only when there are no targets.
        while (start <= values.size())
        {
            const size_t comma = std::min(values.find(',', start), values.size());
            if (comma > start)
            {
                const std::string_view text = std::string_view(values).substr(start, comma - start);
                const float value = LeadingFloat(text);
                // A selected preset writes these into parameters: NaN or infinity would stay there.
                if (!std::isfinite(value))
                    throw CException("[CustomablePresetParam] value is not a finite number: \"" +
                                         CutForMessage(text) + "\"",
                                     kCustomablePresetParamLocation, __LINE__);
                row.push_back(value);
            }
            start = comma + 1;
        }
        if (row.size() != action->mTargets.size())
            throw CException("[CustomablePresetParam] not enough or too many values given in preset node according "
                             "to the number of affected parameter given",
                             kCustomablePresetParamLocation, __LINE__);
        action->mPresets.push_back(std::move(row));
    });
    action->mSelectorId = selector;
    action->mHost = host;
    // Without a host the node is still parsed and checked, but nothing is listened to and
    // OnParamChanged returns at once.
    if (host)
    {
        for (const uint32_t target : action->mTargets)
            host->GetParamOrThrow(target).AddListener(action.get());
        BaseParameter& selectorParam = host->GetParamOrThrow(selector);
        selectorParam.AddListener(action.get());
        if (!selectorParam.IsList())
            throw CException("[CustomablePresetParam] preset param must be discrete", kCustomablePresetParamLocation, __LINE__);
        action->mItemCount = selectorParam.GetItemCount();
        // The last item is the custom one and needs no row: 4 items need at least 3 presets. Rows
        // beyond that are accepted but cannot be selected.
        if (action->mPresets.size() + 1 < action->mItemCount)
            throw CException("[CustomablePresetParam] not enough preset nodes were given", kCustomablePresetParamLocation, __LINE__);
    }
    // One slot per target, as OnParamChanged writes them by index. They stay 0 until a target is
    // first edited.
    action->mCustomValues.assign(action->mTargets.size(), 0.f);
    return action;
}

// Splits 0..1 into mItemCount equal bands: with 4 items 0.5 gives 2, and 1.0 is held at 3, the
// custom item.
uint64_t CustomablePresetParam::SelectorIndex()
{
    const float v = mHost->GetFloatOr(mSelectorId, 0.f);
    return ItemIndexOf(v, static_cast<uint32_t>(std::min<uint64_t>(mItemCount, 0xFFFFFFFFu)));
}

void CustomablePresetParam::WriteTargets(const std::vector<float>& values)
{
    for (size_t k = 0; k < mTargets.size() && k < values.size(); ++k)
        mHost->PerformEdit(kOriginInternal, mTargets[k], ParamValue(values[k]));
}

void CustomablePresetParam::OnParamChanged(uint32_t paramId, const ParamValue& /*value*/, ParamChangeOrigin origin)
{
    // Loads and set-up bring selector and targets as stored values; reacting would overwrite
    // targets or record them as a custom setting.
    if (!mHost || origin == kOriginState || origin == kOriginPreset || mHost->IsSettingUpSlots() ||
        mHost->IsApplyingState() || mHost->IsBuildingAnyGui())
        return;
    if (paramId == mSelectorId)
    {
        const uint64_t index = SelectorIndex();
        // The target edits below carry kOriginInternal, which passes the test above. Without this
        // flag a preset's own writes would be stored as custom values and move the selector.
        mBusy = true;
        if (index + 1 >= mItemCount)
        {
            if (!mNoRecall)
                WriteTargets(mCustomValues);
        }
        else if (index < mPresets.size())
            WriteTargets(mPresets[index]);
        mBusy = false;
    }
    if (!mBusy && std::find(mTargets.begin(), mTargets.end(), paramId) != mTargets.end())
    {
        // All targets are stored, not just the edited one, and before the selector moves: that
        // move recalls mCustomValues, so older values would replace the edit just made.
        for (size_t k = 0; k < mTargets.size(); ++k)
            mCustomValues[k] = mHost->GetFloatOr(mTargets[k], 0.f);
        if (SelectorIndex() + 1 < mItemCount)
            mHost->PerformEdit(kOriginInternal, mSelectorId, ParamValue(1.f));
    }
}

} // namespace Quarvin::WrapperLib
