/*
 * Writes preset reset values to other parameters when a discrete source parameter changes. Create
 * resolves the whole node up front: ReadParams and ReadParam turn each param element into ids, and
 * FloatResetValue or DataResetBlock computes the value for each id. At run time OnParamChanged
 * therefore only compares the source's value with the last one, finds the record of the selected
 * item by name, and has Apply send its resets followed by those of the "all" nodes. Changes made
 * while state or presets are applied update the remembered value but reset nothing.
 */
#include "actions/ParamReseter.h"

#include "actions/ActionXml.h"
#include "CException.h"
#include "Params/ParameterDescriptors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace Quarvin::WrapperLib
{
namespace
{

constexpr const char* kParamReseterLocation = "wrapperlib/src/actions/ParamReseter";
// Parameters one "first"/"nb" range may name.
constexpr long long kMaxResetCount = 100000;

// Picks the one source of the value that the element gives and falls back to the parameter's own
// default, or to 0 if that default is not a float. A defaultvalnorm is used as written, without a
// clamp.
float FloatResetValue(const xml_tools::Node* param, const ParamDescriptor& descriptor,
                      const JuceQuarvinLib::SShared& shared)
{
    const auto norm = ActionXml::Number(param, "defaultvalnorm", shared);
    const auto mapped = ActionXml::Number(param, "defaultvalmapped", shared);
    const auto item = ActionXml::Number(param, "default_item", shared);
    if (int(norm.has_value()) + int(mapped.has_value()) + int(item.has_value()) > 1)
        throw CException("[ParamReseter] param " + descriptor.mName +
                             ": \"defaultvalnorm\", \"defaultvalmapped\", and \"default_item\" are exclusive.",
                         kParamReseterLocation, __LINE__);
    if (norm)
        return static_cast<float>(*norm);
    if (mapped)
    {
        // The value is in the parameter's own units, so the result depends on its mapping; NaN
        // becomes 0 and positions beyond the ends are cut to 0..1.
        const float position = descriptor.mMapping.ValueToPosition(static_cast<float>(*mapped));
        return std::isnan(position) ? 0.f : std::clamp(position, 0.f, 1.f);
    }
    if (item)
    {
        const auto count = static_cast<int64_t>(descriptor.GetItems().size());
        // Items count from 0 and fractions are dropped: with 4 items, 2.7 selects item 2, while 4
        // is refused.
        const double truncated = std::trunc(*item);
        const bool inRange = std::isfinite(truncated) && truncated >= 0 && truncated < static_cast<double>(count);
        // Converting a double that doesn't fit into int64_t is undefined, so such numbers become
        // -1, which then only appears in the error text.
        const int64_t index = std::isfinite(truncated) && std::fabs(truncated) < 9e18 ? static_cast<int64_t>(truncated)
                                                                                       : -1;
        if (!inRange)
            throw CException("[ParamReseter] " + descriptor.mName + ": default_item " + std::to_string(index) +
                                 " invalid. Parameter has " + std::to_string(count) + " discrete values.",
                             kParamReseterLocation, __LINE__);
        return NormalizedOfItem(static_cast<uint32_t>(index), static_cast<uint32_t>(count));
    }
    return descriptor.mDefaultValue.IsFloat() ? descriptor.mDefaultValue.GetFloat() : 0.f;
}

// Builds a block as large as the parameter's default data, filled with one repeated value.
std::vector<uint8_t> DataResetBlock(const xml_tools::Node* param, const ParamDescriptor& descriptor)
{
    const auto text = ActionXml::RawText(param, "datainitval");
    if (!text)
        throw CException("[ParamReseter] When using data, you must provide a data reset value.", kParamReseterLocation, __LINE__);
    const std::string type = ActionXml::RawText(param, "datainitype").value_or("float");
    const auto size = static_cast<size_t>(descriptor.mDefaultValue.GetSize());
    // The zeros remain if the type is neither float nor byte.
    std::vector<uint8_t> block(size, 0);
    if (type == "float")
    {
        if (size % 4 != 0)
            throw CException("When using datainitval, the datasize should be a multiple of 4", kParamReseterLocation, __LINE__);
        float value = 0.f;
        // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over
        // by hand. If no number follows, value keeps its 0.
        const char* first = text->data();
        while (first < text->data() + text->size() && (*first == ' ' || *first == '\t'))
            ++first;
        if (first < text->data() + text->size() && *first == '+')
            ++first;
        std::from_chars(first, text->data() + text->size(), value);
        // The float's bytes are repeated over the block: a size of 12 with "1.5" gives three
        // copies of 1.5.
        for (size_t offset = 0; offset < size; offset += 4)
            std::memcpy(block.data() + offset, &value, 4);
    }
    else if (type == "byte")
    {
        const long long byte = ActionXml::LeadingInteger(*text);
        if (byte < 0 || byte > 255)
            throw CException("byte datainitval must be between 0 and 255.", kParamReseterLocation, __LINE__);
        std::fill(block.begin(), block.end(), static_cast<uint8_t>(byte));
    }
    return block;
}

void ReadParam(const xml_tools::Node* param, const NameToIdFunction& nameToId, IActionHost* host,
               const JuceQuarvinLib::SShared& shared, ParamReseter::Resets& resets)
{
    const auto name = ActionXml::Text(param, "name", shared);
    const auto first = ActionXml::Text(param, "first", shared);
    const auto nb = ActionXml::RawText(param, "nb");
    // Exactly two forms pass: a name alone, or first together with nb. Any mixture or half of a
    // range is refused.
    if (!((name && !first && !nb) || (!name && first && nb)))
        throw CException("[ParamReseter] param must either have a \"name\" attribute, or have the \"first\" and "
                         "\"nb\" attributes.",
                         kParamReseterLocation, __LINE__);
    std::vector<uint32_t> ids;
    if (name)
        ids.push_back(nameToId(*name));
    else
    {
        const uint32_t firstId = nameToId(*first);
        const long long count = ActionXml::LeadingInteger(*nb);
        // A bad count was cut at 100,000 and each missing parameter logged
        // its own error: refuse it once, with the text it came from.
        if (count < 0 || count > kMaxResetCount)
            throw CException("[ParamReseter] nb out of range (0 to " + std::to_string(kMaxResetCount) + ") for " +
                                 *first + ": " + std::string(*nb),
                             kParamReseterLocation, __LINE__);
        // The range runs over consecutive ids: if first resolves to 40 and nb is 3, it names 40,
        // 41 and 42. With nb 0 the element resets nothing.
        for (long long k = 0; k < count; ++k)
        {
            const uint32_t id = firstId + static_cast<uint32_t>(k);
            // Every parameter has a name; the fallback of an unknown id has none.
            if (host && host->GetDescriptor(id).mName.empty())
                throw CException("[ParamReseter] nb " + std::string(*nb) + " from " + *first +
                                     " reaches past the last parameter",
                                 kParamReseterLocation, __LINE__);
            ids.push_back(id);
        }
    }
    // The value is worked out again for each id, because the same attribute can give different
    // results: mappings, item counts, defaults and data sizes belong to the single parameter.
    for (const uint32_t id : ids)
    {
        static const ParamDescriptor kNone;
        const ParamDescriptor& descriptor = host ? host->GetDescriptor(id) : kNone;
        if (IsFloatDescriptor(descriptor))
            resets.mFloats.push_back({id, FloatResetValue(param, descriptor, shared)});
        else
            resets.mData.push_back({id, DataResetBlock(param, descriptor)});
    }
}

void ReadParams(const xml_tools::Node* parent, const NameToIdFunction& nameToId, IActionHost* host,
                const JuceQuarvinLib::SShared& shared, ParamReseter::Resets& resets)
{
    ActionXml::ForEachChild(parent, shared, [&](xml_tools::Node* child) {
        // Children with another name are passed over here, unlike in Create, where an unknown node
        // throws.
        if (ActionXml::NodeName(child) == "param")
            ReadParam(child, nameToId, host, shared, resets);
    });
}

} // namespace

// Checks the element against the source's items and reads all resets before it registers, so a
// malformed node throws without leaving a pointer with the source.
std::unique_ptr<ParamReseter> ParamReseter::Create(const xml_tools::Node* element, const std::string& elementName,
                                                   const NameToIdFunction& nameToId, IActionHost* host,
                                                   const JuceQuarvinLib::SShared& shared)
{
    std::unique_ptr<ParamReseter> reseter(new ParamReseter());
    reseter->mHost = host;
    reseter->mSourceId = nameToId(ActionXml::RequiredText(element, "src", shared, "param_reseter"));
    const ParamDescriptor& source = host->GetDescriptor(reseter->mSourceId);
    if (!IsDiscreteDescriptor(source))
        throw CException("[ParamReseter] SrcParam must be discrete: " + source.mName + " [" + elementName + "]",
                         kParamReseterLocation, __LINE__);
    reseter->mSourceItems = source.GetItems();

    size_t childCount = 0;
    ActionXml::ForEachChild(element, shared, [&](xml_tools::Node* child) {
        const std::string name = ActionXml::NodeName(child);
        if (name == "child")
        {
            const std::string item = ActionXml::RequiredText(child, "name", ActionXml::EmptyContext(), "child");
            // The name must match an item exactly, since OnParamChanged later finds the record by
            // this text. The order of the children is therefore free.
            if (std::find(reseter->mSourceItems.begin(), reseter->mSourceItems.end(), item) ==
                reseter->mSourceItems.end())
                throw CException("[ParamReseter] Child name:  " + item + " not in params names.", kParamReseterLocation,
                                 __LINE__);
            ItemRecord record{item, {}};
            ReadParams(child, nameToId, host, shared, record.mResets);
            reseter->mRecords.push_back(std::move(record));
            ++childCount;
        }
        else if (name == "all")
            ReadParams(child, nameToId, host, shared, reseter->mEveryChange);
        else
            throw CException("[ParamReseter] Unknown node " + name, kParamReseterLocation, __LINE__);
    });
    // An item without resets still needs its child node, which may be empty; "all" nodes don't
    // count.
    if (childCount != reseter->mSourceItems.size())
        throw CException("[ParamReseter] Number of child:  " + std::to_string(childCount) +
                             " != Numbers of param values: " + std::to_string(reseter->mSourceItems.size()),
                         kParamReseterLocation, __LINE__);
    reseter->mBypassOnUndoRedo = ActionXml::Bool(element, "bypass-on-undo-redo", shared, false);
    // No value in 0..1 equals -1, so the first change that arrives counts as new.
    reseter->mLastValue = -1.f;
    host->GetParamOrThrow(reseter->mSourceId).AddListener(reseter.get());
    return reseter;
}

ParamReseter::~ParamReseter() = default;

// During a preset load or a state restore, resets would overwrite values that are being set, so
// they are held back, as they are while an interface is being built. Undo and redo hold them back
// only if the element asks for it.
bool ParamReseter::IsSuppressed(ParamChangeOrigin origin) const
{
    return mHost->IsPresetLoading() || mHost->IsApplyingState() || origin == kOriginState ||
           origin == kOriginPreset || mHost->IsBuildingAnyGui() || (mBypassOnUndoRedo && mHost->IsUndoApplying());
}

void ParamReseter::OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin)
{
    if (paramId != mSourceId)
        return;
    const float x = value.GetFloat();
    if (IsSuppressed(origin))
    {
        // The value is remembered even though nothing is reset. If a preset puts the source at
        // 0.5, a later notification with 0.5 is a repeat and leaves the preset's values alone.
        mLastValue = x;
        return;
    }
    if (!(x != mLastValue) || std::isnan(x) || std::isnan(mLastValue))
        return;
    // Stored before the edits go out, so a notification with the same value that arrives during
    // them stops at the check above.
    mLastValue = x;
    // Values outside 0..1 land on the first or the last item.
    const auto count = static_cast<uint32_t>(mSourceItems.size());
    if (count > 0)
    {
        const float clamped = std::clamp(x, 0.f, 1.f);
        // The position is cut to a whole index: with 5 items, 0.5 gives 2, 0.74 gives 2.96 and so
        // also 2, and only 1 reaches item 4.
        const auto index = static_cast<uint32_t>(std::trunc(static_cast<double>(count - 1) * clamped));
        const std::string& item = mSourceItems[std::min(index, count - 1)];
        const auto record = std::find_if(mRecords.begin(), mRecords.end(),
                                         [&](const ItemRecord& r) { return r.mItemName == item; });
        if (record != mRecords.end())
            Apply(record->mResets, origin);
    }
    // These come after the item's own resets, so a parameter named in both ends up with the value
    // from "all".
    Apply(mEveryChange, origin);
}

// Sends floats first and data blocks second, whatever their order in the node. The origin of the
// source's change is passed on, so listeners of the reset parameters see the same cause.
void ParamReseter::Apply(const Resets& resets, ParamChangeOrigin origin)
{
    for (const auto& reset : resets.mFloats)
        mHost->PerformEdit(origin, reset.mId, ParamValue(reset.mValue));
    for (const auto& reset : resets.mData)
        mHost->PerformEdit(origin, reset.mId, ParamValue(reset.mBytes.data(), reset.mBytes.size()));
}

} // namespace Quarvin::WrapperLib
