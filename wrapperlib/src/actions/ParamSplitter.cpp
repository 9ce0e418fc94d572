/*
 * Maps the bits of a source's item index to target parameters, and back again for merge cases.
 * Create reads the cases from XML, has ParseBitPattern turn their patterns into masks and bit
 * ranges, then listens to the source and to the merge targets. OnParamChanged sends a source
 * change to Split, which uses the first case that fits, and other changes to Merge, which writes a
 * new source value. The mBusy flag marks that write so that its own notification is ignored.
 */
#include "actions/ParamSplitter.h"

#include "actions/ActionXml.h"
#include "CException.h"
#include "CLog.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "math/ExpressionEvaluator.h"
#include "Params/ParameterDescriptors.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::WrapperLib
{
namespace ParamSplitterUtils = JuceQuarvinLib::UIBuilderUtils;

// The leftmost character is the highest bit. For "1?aa0", the 1 sets bit 4 in both mFixedBits and
// mMask, the ? leaves bit 3 unchecked, and the 0 sets only mask bit 0. That gives mask 17, fixed
// bits 16 and the range [1, 3) for a.
void ParamSplitter::ParseBitPattern(const std::string& pattern, Case& result)
{
    // The masks are 32 bits wide, and shifting 1u by 32 or more is undefined.
    if (pattern.size() > 32)
        throw CException("[param_splitter] bit_pattern is too long: " + pattern, "ParseBitPattern", __LINE__);
    const auto n = static_cast<uint32_t>(pattern.size());
    for (uint32_t k = 0; k < n; ++k)
    {
        const uint32_t bit = n - 1 - k;
        const char c = pattern[k];
        if (c == '?')
            continue;
        if (c == '1')
        {
            result.mFixedBits |= 1u << bit;
            result.mMask |= 1u << bit;
        }
        else if (c == '0')
            result.mMask |= 1u << bit;
        else
        {
            // Bits are visited from high to low, so a repeated letter must sit directly below its
            // range's low end, which then moves down by one. "a0a" throws because bit 0 does not
            // touch a range starting at bit 2.
            auto it = result.mVariables.find(c);
            if (it == result.mVariables.end())
                result.mVariables.emplace(c, std::make_pair(bit, bit + 1));
            else if (it->second.first == bit + 1)
                it->second.first = bit;
            else
                throw CException(std::string("[param_splitter] pattern for variable ") + c +
                                     " is not continguous: " + pattern,
                                 "ParseBitPattern", __LINE__);
        }
    }
}

std::unique_ptr<ParamSplitter> ParamSplitter::Create(const xml_tools::Node* element, const NameToIdFunction& nameToId,
                                                     IActionHost* host, const JuceQuarvinLib::SShared& shared)
{
    std::unique_ptr<ParamSplitter> splitter(new ParamSplitter());
    splitter->mHost = host;
    splitter->mSourceId = nameToId(ParamSplitterUtils::GetMandatoryAttributeString("param_splitter", "param", element, nullptr, shared));
    const ParamDescriptor& source = host->GetDescriptor(splitter->mSourceId);
    if (!IsDiscreteDescriptor(source))
        throw CException("[param_splitter] source param must be discrete: " + source.mName, "Create", __LINE__);

    auto& mutableShared = const_cast<JuceQuarvinLib::SShared&>(shared);
    ParamSplitterUtils::ForEachChildNode(const_cast<xml_tools::Node*>(element), mutableShared, [&](xml_tools::Node* child) {
        const std::string name = ActionXml::NodeName(child);
        if (name != "case")
            throw CException("[param_splitter] unknown node '" + name + "'", "operator()", __LINE__);
        Case entry;
        const std::string pattern = ParamSplitterUtils::GetMandatoryAttributeString("case", "bit_pattern", child, nullptr, shared);
        entry.mTargetId = nameToId(ParamSplitterUtils::GetMandatoryAttributeString("case", "param", child, nullptr, shared));
        entry.mValue = ParamSplitterUtils::GetMandatoryAttributeString("case", "value", child, nullptr, shared);
        entry.mMerge = ActionXml::Bool(child, "merge", shared, false);
        ParseBitPattern(pattern, entry);
        splitter->mCases.push_back(entry);
        if (!entry.mMerge)
            return;
        // Merge spreads one target item index over the bits of one variable, so a second variable
        // would have no value of its own.
        if (entry.mVariables.size() != 1)
            throw CException("Only 1 variable is allowed when using the `merge` attribute ", "operator()", __LINE__);
        const ParamDescriptor& target = host->GetDescriptor(entry.mTargetId);
        if (!IsDiscreteDescriptor(target))
            throw CException("Parameter declared with attribute `merge` are required to be discrete: `" +
                                 target.mName + "`",
                             "operator()", __LINE__);
        // A range of n bits holds 2^n indices: two bits fit four items, and a fifth makes this
        // throw. The 64-bit shift keeps a 32-bit range valid.
        const auto& [low, high] = entry.mVariables.begin()->second;
        if ((1ull << (high - low)) < target.GetItems().size())
            throw CException("The value does not fit in the bit pattern", "operator()", __LINE__);
    }, ParamSplitterUtils::NumericConstants);

    // Listening starts after the cases have been read, so an error in the XML throws before a
    // pointer to this object is handed out.
    host->GetParamOrThrow(splitter->mSourceId).AddListener(splitter.get());
    for (const Case& entry : splitter->mCases)
        if (entry.mMerge)
            host->GetParamOrThrow(entry.mTargetId).AddListener(splitter.get());
    return splitter;
}

void ParamSplitter::OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin)
{
    // Drops what arrives while Merge is writing the source, which would otherwise run Split on a
    // value that came from a target.
    if (mBusy)
        return;
    if (paramId == mSourceId)
    {
        // A bad expression is a fault of the file: log it, never let it reach the caller.
        try
        {
            Split(value.GetFloat(), origin);
        }
        catch (const std::exception& e)
        {
            CLog::Log("description", CLog::kError, " [ ParamChangedNotification ] ", e.what());
        }
        return;
    }
    // Merge targets changed with one of these origins leave the source as it is. Source changes
    // are split whatever their origin.
    if (origin == kOriginPreset || origin == kOriginMidiAssignment || origin == kOriginGhost)
        return;
    Merge(paramId, value.GetFloat(), origin);
}

// Cases are tried in file order, so a narrow pattern has to come before a wider one that also
// fits. With pattern "1aa" and index 6 (binary 110), the masked bits match and a is 2. The
// expression "_a_" then gives 2, which a four-item target receives as 2/3.
void ParamSplitter::Split(float value, ParamChangeOrigin origin)
{
    const auto count = static_cast<uint32_t>(mHost->GetDescriptor(mSourceId).GetItems().size());
    const uint32_t index = ItemIndexOf(value, count);
    const auto match = std::find_if(mCases.begin(), mCases.end(),
                                    [&](const Case& c) { return (index & c.mMask) == c.mFixedBits; });
    if (match == mCases.end())
        return;
    std::map<std::string, double> variables;
    for (const auto& [letter, range] : match->mVariables)
    {
        const uint32_t width = range.second - range.first;
        const uint64_t mask = (1ull << width) - 1;
        variables[std::string("_") + letter + "_"] = static_cast<double>((index >> range.first) & mask);
    }
    float result = static_cast<float>(ExpressionEvaluator::evaluate(match->mValue, variables));
    const ParamDescriptor& target = mHost->GetDescriptor(match->mTargetId);
    if (IsDiscreteDescriptor(target))
    {
        const auto items = target.GetItems().size();
        // For a discrete target the result is an item index: its fraction is dropped and it is
        // scaled to 0 to 1. A single-item list would divide by zero, so it gets 0. Other targets
        // take the result unscaled.
        result = items > 1 ? std::trunc(result) / static_cast<float>(items - 1) : 0.f;
    }
    // Must come before the clamp, because comparisons with NaN are false and std::clamp would pass
    // it through.
    if (std::isnan(result))
        result = 0.f;
    mHost->PerformEdit(origin, match->mTargetId, ParamValue(std::clamp(result, 0.f, 1.f)));
}

// Starts from the pattern's fixed bits and copies the target's item index into the variable's
// range; ? bits come out as 0. With "1?aa" and target item 2, the fixed 8 becomes 10, so a 16-item
// source is set to 10/15.
void ParamSplitter::Merge(uint32_t paramId, float value, ParamChangeOrigin origin)
{
    const auto match = std::find_if(mCases.begin(), mCases.end(),
                                    [&](const Case& c) { return c.mTargetId == paramId; });
    if (match == mCases.end())
        return;
    const auto targetCount = static_cast<uint32_t>(mHost->GetDescriptor(paramId).GetItems().size());
    const uint32_t index = ItemIndexOf(value, targetCount);
    uint32_t bits = match->mFixedBits;
    for (const auto& [letter, range] : match->mVariables)
        for (uint32_t i = 0; i < range.second - range.first; ++i)
            if ((index >> i) & 1u)
                bits |= 1u << (range.first + i);
            else
                bits &= ~(1u << (range.first + i));
    const auto sourceCount = static_cast<uint32_t>(mHost->GetDescriptor(mSourceId).GetItems().size());
    // Bits beyond the source's items would give a value above 1.
    const float merged = sourceCount > 1 ? static_cast<float>(bits) / static_cast<float>(sourceCount - 1) : 0.f;
    mBusy = true;
    mHost->PerformEdit(origin, mSourceId, ParamValue(std::clamp(merged, 0.f, 1.f)));
    mBusy = false;
}

} // namespace Quarvin::WrapperLib
