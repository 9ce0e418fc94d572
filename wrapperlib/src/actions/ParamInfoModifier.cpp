/*
 * Turns a node into a list of entries and rewrites how a destination parameter is presented when a
 * discrete source parameter moves. Create checks the node, stores the entries in document order
 * and registers the object with the source as its last step. A change of the source then reaches
 * OnParamChanged, which picks an entry by its position and hands the name, mapping, unit and
 * default to the target. The host must outlive the object, because the destructor goes back to it
 * to unregister.
 */
#include "actions/ParamInfoModifier.h"

#include "actions/ActionXml.h"
#include "CException.h"
#include "CLog.h"
#include "NumberText.h"
#include "Params/ParameterDescriptors.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace Quarvin::WrapperLib
{
namespace
{
constexpr const char* kLocation = "wrapperlib/src/actions/ParamInfoModifier";

// Refuses text from which no number was read, and infinities and NaN too, so the defaults stored
// in the entries are finite.
float ToFloat(const std::string& text, const std::string& name)
{
    size_t used = 0;
    const float value = ReadFloat(text, &used);
    if (used == 0 || !std::isfinite(value))
        throw CException("Param " + name + ": bad number " + text, kLocation, __LINE__);
    return value;
}
} // namespace

float ParamInfoModifier::DefaultFromMapped(float value, const MappingTools::PotardMappingVariant& mapping)
{
    float u = value;
    const bool nonLinear = mapping.mMappingPtr != nullptr && mapping.mMappingPtr->IsNonLinearScale();
    if (!nonLinear)
    {
        const float a = mapping.mMin, b = mapping.mMax;
        // std::clamp needs ascending bounds, while the division keeps the sign, so a falling range
        // works: from 10 to 0, the value 2.5 gives -7.5 / -10 = 0.75. Equal ends give 0 instead of
        // a division by zero.
        u = b - a == 0.f ? 0.f : (std::clamp(value, std::min(a, b), std::max(a, b)) - a) / (b - a);
    }
    float p = mapping.mMappingPtr != nullptr ? mapping.mMappingPtr->Unmap(u) : u;
    // Flipping comes after the unmapping, on the position: with a linear range of 20 to 120 and no
    // mapping object, 45 gives 0.25, or 0.75 when flipped.
    if (mapping.mFlipped)
        p = 1.f - p;
    // The negated test also catches NaN, for which p >= 0 is false.
    if (!(p >= 0.f))
        return 0.f;
    return std::min(p, 1.f);
}

std::unique_ptr<ParamInfoModifier> ParamInfoModifier::Create(xml_tools::Node* element, const NameToIdFunction& nameToId,
                                                             IActionHost* host, IParamInfoTarget* target,
                                                             const JuceQuarvinLib::SShared& shared)
{
    std::unique_ptr<ParamInfoModifier> action(new ParamInfoModifier());
    action->mHost = host;
    action->mTarget = target;
    const std::string source = ActionXml::RequiredText(element, "src", shared, "param_info_modifier");
    // The source goes in first and the destination second; the listener code and the destructor
    // address them by index.
    action->mIds.push_back(nameToId(source));
    const std::string destination = ActionXml::RequiredText(element, "dest", shared, "param_info_modifier");
    action->mIds.push_back(nameToId(destination));

    for (xml_tools::Node* child = element->first_node(); child; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string childName = ActionXml::NodeName(child);
        if (childName != "child")
            throw CException("[DISCRETE PARAM CONVERTER] Unknown node " + childName, "Create", 150);
        Entry entry;
        const auto name = ActionXml::Text(child, "name", shared);
        if (!name)
            ThrowAttributeMissing(kLocation, 114, "name");
        entry.mName = *name;
        // Only the presence of the attribute counts, not its value.
        entry.mResetOnChange = child->first_attribute("reset_on_change") != nullptr;
        // Without a target no mapping is read, so a node with defaultvalmapped is then refused
        // below.
        if (target != nullptr)
            if (auto mapping = target->ReadMappingAttributes(child, entry.mName))
            {
                entry.mMapping = std::move(*mapping);
                entry.mHasMapping = true;
            }
        const auto normalized = ActionXml::RawText(child, "defaultvalnorm");
        const auto mapped = ActionXml::RawText(child, "defaultvalmapped");
        if (normalized && mapped)
            throw CException("Param " + entry.mName + ": can't have both defaultvalnorm and defaultvalmapped.",
                             kLocation, 130);
        if (mapped)
        {
            if (!entry.mHasMapping)
                throw CException("Param " + entry.mName + ": can't defaultvalmapped without a mapping.", kLocation,
                                 134);
            entry.mDefault = DefaultFromMapped(ToFloat(*mapped, entry.mName), entry.mMapping);
            entry.mHasDefault = true;
        }
        if (normalized)
        {
            entry.mDefault = ToFloat(*normalized, entry.mName);
            entry.mHasDefault = true;
        }
        if (const auto unit = ActionXml::RawText(child, "unit"))
        {
            entry.mUnit = *unit;
            entry.mHasUnit = true;
        }
        action->mEntries.push_back(std::move(entry));
    }
    // Registering after the loop means that a malformed child throws before the source holds a
    // pointer to this object.
    if (host != nullptr)
        host->GetParamOrThrow(action->mIds[0]).AddListener(action.get());
    return action;
}

ParamInfoModifier::~ParamInfoModifier()
{
    // The source is looked up again instead of being kept as a pointer, so one that no longer
    // exists is skipped.
    if (mHost != nullptr && !mIds.empty())
        if (BaseParameter* source = mHost->GetParam(mIds[0]))
            source->RemoveListener(this);
}

void ParamInfoModifier::OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin /*origin*/)
{
    if (mHost == nullptr || mTarget == nullptr || mIds.size() != 2 || paramId != mIds[0] || mEntries.empty())
        return;
    const size_t count = mHost->GetDescriptor(mIds[0]).GetItems().size();
    const float s = value.GetFloat();
    // Sources with more values than entries, or values outside [0, 1],
    // use the nearest entry.
    const float scaled = (static_cast<float>(count) - 1.f) * s;
    // The position is cut, not rounded: with 3 items, 0.5 gives 1 and 0.9 gives 1.8, so both pick
    // entry 1. NaN and negative positions stay at entry 0, and the cap at 1.0e6 keeps the
    // conversion to an integer defined.
    size_t k = 0;
    if (std::isfinite(scaled) && scaled > 0.f)
        k = std::min(static_cast<size_t>(std::min(scaled, 1.0e6f)), mEntries.size() - 1);
    const Entry& entry = mEntries[k];
    const uint32_t destination = mIds[1];
    mTarget->SetParamName(destination, entry.mName);
    if (entry.mHasMapping)
        mTarget->SetParamMapping(destination, entry.mMapping);
    if (entry.mHasUnit)
        mTarget->SetParamUnit(destination, entry.mUnit);
    if (entry.mHasDefault)
    {
        // A default given outside [0, 1] is kept as written but never applied as such.
        const float applied = std::clamp(entry.mDefault, 0.f, 1.f);
        // The default is handed over even without a reset; the edit that moves the destination to
        // it comes last, after the new name, mapping and unit.
        mTarget->SetParamDefaultNormalized(destination, applied);
        if (entry.mResetOnChange)
            mHost->PerformEdit(kOriginInternal, destination, ParamValue(applied));
    }
}

} // namespace Quarvin::WrapperLib
