// The console's set and get commands and their completions.

#include "Console/RemoteController.h"

#include "VST3/BaseController.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::WrapperLib
{

namespace
{
// Reads and writes parameters by name, converting between the stored 0 to 1 position and the value
// a user sees. Set hands each name and value pair to SetPair, which converts towards the position
// and performs the edit; Get and the value completion of set go the other way, through CurrentItem
// for lists and CurrentDisplay for the rest. The two directions have to stay inverse to each
// other, or a value read back would differ from the one typed. Parameters whose default isn't a
// float are refused.
std::string UsageError(const std::string& command)
{
    return "Error: incorrect number of arguments in command '" + command +
           "'.\nusage: " + RemoteController::GetHelpTable().at(command).usage;
}

float MapPosition(const MappingTools::PotardMappingVariant& mapping, float position)
{
    return mapping.mMappingPtr != nullptr ? mapping.mMappingPtr->Map(position) : position;
}

float UnmapValue(const MappingTools::PotardMappingVariant& mapping, float value)
{
    return mapping.mMappingPtr != nullptr ? mapping.mMappingPtr->Unmap(value) : value;
}

// A non-linear mapping works in display units itself; any other, or none, works on a 0 to 1
// fraction that the callers scale with mMin and mMax.
bool IsNonLinear(const MappingTools::PotardMappingVariant& mapping)
{
    return mapping.mMappingPtr != nullptr && mapping.mMappingPtr->IsNonLinearScale();
}

bool IsDiscrete(const ParamDescriptor& d)
{
    return d.mIsList;
}
} // namespace

bool RemoteController::FindParam(uint32_t slot, const std::string& name, uint32_t& id) const
{
    const InstrumentParamDescProxy* proxy = mController->GetDescriptorProxy();
    try
    {
        return slot == 0 ? proxy->GetParamIdFromName(name, id) : proxy->FindParamId(slot, name, id);
    }
    catch (const std::exception&)
    {
        return false; // a part without an instrument
    }
}

float RemoteController::CurrentValue(uint32_t id) const
{
    BaseParameter* parameter = mController->GetParamInterface(id);
    return parameter == nullptr ? -1.f : parameter->GetValue().GetFloat();
}

int64_t RemoteController::CurrentItem(const ParamDescriptor& d, float v) const
{
    const auto n = static_cast<int64_t>(d.GetItems().size());
    if (n < 1 || !std::isfinite(v))
        return 0;
    // With 4 items, 0.5 gives item 2, and 1.0 gives 4, which the last clamp brings down to 3.
    // Clamping v first keeps the product small enough to convert to an integer.
    const double item = std::trunc(static_cast<double>(n) * std::clamp(static_cast<double>(v), -1.0, 2.0));
    return std::clamp<int64_t>(static_cast<int64_t>(item), 0, n - 1);
}

float RemoteController::CurrentDisplay(const ParamDescriptor& d, float v) const
{
    const auto& mapping = d.mMapping;
    // The flip is undone before mapping, the reverse of the order in SetPair. With limits -12 and
    // 12, a linear scale and no mapping object, 0.75 shows as 6, or as -6 when flipped.
    float position = mapping.mFlipped ? 1.f - v : v;
    // std::clamp lets NaN through, so it is caught first.
    position = std::isnan(position) ? 0.f : std::clamp(position, 0.f, 1.f);
    const float mapped = MapPosition(mapping, position);
    return IsNonLinear(mapping) ? mapped : mapping.mMin + (mapping.mMax - mapping.mMin) * mapped;
}

std::string RemoteController::SetPair(uint32_t slot, const std::string& name, const std::string& value)
{
    if (name.empty() || value.empty())
        return "Error: empty argument.\n";
    float number = 0.f;
    if (!ReadLeadingFloat(value, number))
        return "Error: incorrect value for param " + name + ": " + value + "\n";
    // A trailing n means the number is already a position, so "0.5n" skips the list and mapping
    // conversions. The word "nan" ends in n too; the negated test below rejects it because NaN
    // fails both comparisons.
    const bool normalized = value.back() == 'n';
    if (normalized && !(number >= 0.f && number <= 1.f))
        return "Error: bad normalized value for param " + name + ": " + value + "\n";
    uint32_t id = 0;
    if (!FindParam(slot, name, id))
        return "Error: invalid parameter name: " + name + "\n";
    const ParamDescriptor& d = mController->GetDescriptorProxy()->GetDescriptor(id);
    if (!d.mDefaultValue.IsFloat())
        return "Error: " + name + " is a data parameter." + "\n";

    float position = number;
    if (!normalized && IsDiscrete(d))
    {
        const auto n = static_cast<int64_t>(d.GetItems().size());
        // The range is tested before the cast because converting a float that doesn't fit int64_t
        // is undefined. Fractions are cut: 2.7 picks item 2 and -0.5 item 0. With an empty list,
        // -0.5 gets past this test and is stopped by item >= n.
        const bool inRange = std::isfinite(number) && number > -1.f && number < static_cast<float>(n);
        const int64_t item = inRange ? static_cast<int64_t>(std::trunc(number)) : -1;
        if (item < 0 || item >= n)
            return "Error: bad discrete value for param " + name + ": " + value + ".\nParam has " +
                   std::to_string(n) + " values.\n";
        // Item 2 of 4 becomes 2 / 3, which CurrentItem turns back into 2. A single item would mean
        // dividing by zero, hence the fixed 0.
        position = n == 1 ? 0.f : static_cast<float>(item) / static_cast<float>(n - 1);
    }
    else if (!normalized)
    {
        const auto& mapping = d.mMapping;
        const float lower = mapping.mMin, upper = mapping.mMax;
        // mMin may be the larger limit, so the two are sorted for the test; the negated form also
        // turns away NaN.
        if (!(number >= std::min(lower, upper) && number <= std::max(lower, upper)))
            return "Error: bad mapped value for param " + name + ": " + value + ".\nShould be between " +
                   FloatText(lower) + " and " + FloatText(upper) + ".\n";
        // Between -12 and 12, a linear 6 becomes 18 / 24 = 0.75. Equal limits give 0 in place of a
        // division by zero.
        const float x = IsNonLinear(mapping) ? number : upper == lower ? 0.f : (number - lower) / (upper - lower);
        position = UnmapValue(mapping, x);
        if (mapping.mFlipped)
            position = 1.f - position;
        position = std::isnan(position) ? 0.f : std::clamp(position, 0.f, 1.f);
    }
    mController->PerformEdit(kOriginInternal, id, ParamValue(position));
    if (normalized)
        return "\"" + name + "\" -> " + FloatText(position) + "n\n";
    return "\"" + name + "\" -> " + FloatText(number) + " (" + FloatText(position) + "n)\n";
}

std::string RemoteController::Set(uint32_t slot, const std::vector<std::string>& words, bool completion,
                                  size_t index)
{
    if (completion)
    {
        // Odd positions hold names and even ones values, so a value's name is the word before it.
        // index has to be at least 1.
        if (index % 2 == 1)
            return CompleteParamNames(slot, words[index]);
        uint32_t id = 0;
        if (!FindParam(slot, words[index - 1], id))
            return {};
        const ParamDescriptor& d = mController->GetDescriptorProxy()->GetDescriptor(id);
        if (!d.mDefaultValue.IsFloat())
            return {};
        const float v = CurrentValue(id);
        if (IsDiscrete(d))
            return "Range:0..." + std::to_string(static_cast<int64_t>(d.GetItems().size()) - 1) + "\nCurrent:" +
                   std::to_string(CurrentItem(d, v));
        return "Range:" + FloatText(d.mMapping.mMin) + "..." + FloatText(d.mMapping.mMax) + "\nCurrent:" +
               FloatText(CurrentDisplay(d, v));
    }
    if (words.size() < 3 || words.size() % 2 == 0)
        return UsageError(words[0]);
    std::string reply;
    // A failed pair doesn't stop the rest: each adds its own text to the reply, and edits already
    // made stay.
    for (size_t i = 1; i + 1 < words.size(); i += 2)
        reply += SetPair(slot, words[i], words[i + 1]);
    return reply;
}

std::string RemoteController::Get(uint32_t slot, const std::vector<std::string>& words, bool completion,
                                  size_t index)
{
    if (completion)
        return CompleteParamNames(slot, words[index]);
    if (words.size() < 2)
        return UsageError(words[0]);
    std::string reply;
    for (size_t i = 1; i < words.size(); ++i)
    {
        const std::string& name = words[i];
        uint32_t id = 0;
        if (name.empty())
        {
            reply += "Error: empty argument.\n";
            continue;
        }
        if (!FindParam(slot, name, id))
        {
            reply += "Error: invalid parameter name: " + name + "\n";
            continue;
        }
        const ParamDescriptor& d = mController->GetDescriptorProxy()->GetDescriptor(id);
        if (!d.mDefaultValue.IsFloat())
        {
            reply += "Error: " + name + " is a data parameter." + "\n";
            continue;
        }
        const float v = CurrentValue(id);
        // A list shows its item number, other parameters their display value; the stored position
        // follows in brackets, as in "6.000000(0.750000)".
        const float mapped = IsDiscrete(d) ? static_cast<float>(CurrentItem(d, v)) : CurrentDisplay(d, v);
        reply += name + ": " + FloatText(mapped) + "(" + FloatText(v) + ")\n";
    }
    return reply;
}

} // namespace Quarvin::WrapperLib
