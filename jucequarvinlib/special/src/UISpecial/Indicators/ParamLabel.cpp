/*
 * Shows a parameter's value as a whole number with a unit. Create reads the unit and the two
 * bounds from the node or its style, builds the label and fills its text at once. Later updates go
 * through UpdateViewFromModel, which fetches the controller's value and passes it to TextFor; that
 * function works from its arguments alone. The unit and bounds stay as constructed.
 */
#include "UISpecial/Indicators/ParamLabel.h"

#include "DeclarativeUI/IParamTooltipRegistrar.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "math/ExpressionEvaluator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Special
{

namespace Utils = UIBuilderUtils;
using namespace DeclarativeUI;

namespace
{
// The leading decimal integer of the text (0 without one), saturating.
int LeadingInteger(const std::string& text)
{
    // Reading stops at the first character that is not a digit: "12.7" gives 12, "-5 dB" gives -5
    // and "abc" gives 0.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    // Capping after each digit keeps value * 10 far inside 64 bits however long the text is. The
    // sign is applied afterwards, so the lowest result is -2147483647.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), std::numeric_limits<int>::max());
    return static_cast<int>(negative ? -value : value);
}
}  // namespace

ParamLabel::ParamLabel(const std::string& name, IParameterControllerGenerator* generator, uint32_t paramId,
                       std::string unit, int minValue, int maxValue)
    : SmartComponent(name), IViewControlled(generator, paramId, this), mUnit(std::move(unit)), mMin(minValue),
      mMax(maxValue)
{
}

ParamLabel::~ParamLabel() = default;

ParamLabel* ParamLabel::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    std::string unit;
    if (const auto* attribute = Utils::GetAttribute("unit", node, style))
        unit = ReplaceConstants(Utils::AttributeText(attribute), shared.stringConstants);
    int bounds[2] = {0, 0};
    const char* names[2] = {"min-val", "max-val"};
    for (int i = 0; i < 2; ++i)
    {
        const auto* attribute = Utils::GetAttribute(names[i], node, style);
        if (attribute == nullptr)
            throw CException(std::string("Attribute (") + names[i] + ") required not defined", "Create", __LINE__);
        bounds[i] = LeadingInteger(Utils::AttributeText(attribute));
    }
    // The single id wins; the first of the list is used when that id is kNoParam and the list has
    // entries.
    const uint32_t id = record.paramId != kNoParam || record.paramIds.empty() ? record.paramId : record.paramIds.front();
    // The unique_ptr frees the label if a later step throws; release() at the end hands ownership
    // to the caller.
    auto label = std::make_unique<ParamLabel>(name, shared.generator, id, unit, bounds[0], bounds[1]);
    label->UpdateViewFromModel(id);
    // A value of 2 leaves the component's popup setting untouched; 0 turns it off and other values
    // turn it on.
    if (record.tooltipPopup != 2)
        label->SetTooltipPopup(record.tooltipPopup != 0);
    if (shared.paramTooltipRegistrar != nullptr && record.showTooltip)
        shared.paramTooltipRegistrar->RegisterParamTooltip(label.get(), label.get(), node, shared);
    return label.release();
}

std::string ParamLabel::TextFor(float value, int minValue, int maxValue, const std::string& unit)
{
    // NaN and infinity read as 0 and so show the lower bound.
    const float v = std::isfinite(value) ? value : 0.0f;
    // The span of two ints does not fit an int; take it in 64 bits before going to float.
    const auto span = static_cast<long long>(maxValue) - static_cast<long long>(minValue);
    // A value of 0.999 on 0 to 127 gives 126.87 and shows 126: the fraction is dropped towards
    // zero, not rounded.
    const float scaled = v * static_cast<float>(span) + static_cast<float>(minValue);
    // 2147483520 is the largest float below 2^31; casting anything from 2^31 up to int would be
    // undefined.
    const float limited = std::clamp(std::trunc(scaled), -2147483520.0f, 2147483520.0f);
    return std::to_string(static_cast<int>(limited)) + " " + unit;
}

void ParamLabel::UpdateViewFromModel(uint32_t)
{
    IParameterController* controller = GetParameterController(kNoParam);
    // Without a controller the last text stays.
    if (controller == nullptr)
        return;
    SetText(TextFor(controller->GetValue(), mMin, mMax, mUnit));
    repaint();
}

}  // namespace Quarvin::JuceQuarvinLib::Special
