/*
 * Works out how many voices a slot's instrument may use and keeps the result beside the user's
 * setting. Create stores limits by instrument index, and SelectInstrument must then bind the
 * parameters of the chosen one before any capping happens. Later changes of those parameters reach
 * UpdateLimitedValue, which stores the allowed setting in mLimitedValue. If no polyphony parameter
 * is bound, the limit goes to a reserved parameter of the slot instead. Edits made here carry
 * mOrigin so that OnParamChanged can ignore them.
 */
#include "actions/PolyLimiter.h"

#include "actions/ActionXml.h"
#include "CException.h"
#include "CLog.h"
#include "Params/ParameterDescriptors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quarvin::WrapperLib
{
namespace
{
constexpr const char* kPolyLimiterLocation = "wrapperlib/src/actions/PolyLimiter";
// A limit of 64 voices is written as 0.125.
constexpr float kVoicesPerUnit = 1.f / 512.f;
constexpr float kBudgetScale = 0.001f;
}

std::unique_ptr<PolyLimiter> PolyLimiter::Create(const xml_tools::Node* element, uint32_t slot, IActionHost* host,
                                                 const JuceQuarvinLib::SShared& shared)
{
    std::unique_ptr<PolyLimiter> limiter(new PolyLimiter());
    limiter->mHost = host;
    limiter->mSlot = ActionXml::GetIntAttributeWithMax<unsigned>("slot_id", element, nullptr, slot, shared,
                                                                 std::numeric_limits<unsigned>::max());
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    for (const xml_tools::Node* child = element->first_node("instrument"); child;
         child = child->next_sibling("instrument"))
    {
        const std::string name = ActionXml::RequiredText(child, "name", shared, "poly_limiter");
        const int32_t index = host->GetInstrumentIndexFromDisplayName(name);
        // Index 0 means "no instrument" in SelectInstrument, so it is refused here along with
        // negative results.
        if (index <= 0)
            throw CException("poly_limiter: Unknown instrument \"" + name + "\".", kPolyLimiterLocation, __LINE__);
        // A repeated instrument shares one record: the numbers already there are passed in as
        // defaults, and the names change only when the attribute is present.
        Limits& limits = limiter->mLimits[static_cast<uint32_t>(index)];
        limits.mMaxVoices =
            ActionXml::GetIntAttributeWithMax<int>("max_voices", child, nullptr, limits.mMaxVoices, shared, kMax);
        limits.mBudget = ActionXml::GetIntAttributeWithMax<int>("budget", child, nullptr, limits.mBudget, shared, kMax);
        if (auto text = ActionXml::Text(child, "poly_param", shared))
            limits.mPolyParam = *text;
        if (auto text = ActionXml::Text(child, "unison_param", shared))
            limits.mUnisonParam = *text;
        if (auto text = ActionXml::Text(child, "unison_on_param", shared))
            limits.mUnisonOnParam = *text;
    }
    limiter->mOrigin = host->GetNewOrigin();
    return limiter;
}

// Builds a table with one voice count per item of the parameter, so that an item index can later
// be compared with the limit. An empty or unknown name leaves the parameter invalid without an
// error.
void PolyLimiter::BindCountParam(CountParam& param, const std::string& name, bool isPoly)
{
    param.mValid = false;
    param.mCounts.clear();
    if (name.empty())
        return;
    const uint32_t id = mHost->FindParamId(mSlot, name);
    if (id == kInvalidParamId)
        return;
    param.mId = id;
    param.mValid = true;
    if (isPoly && mSlot == 0 && !IsInternalParamId(id))
        throw CException("PolyLimiter must be used with internal parameters only param:" + name, kPolyLimiterLocation,
                         __LINE__);
    mHost->GetParamOrThrow(id).AddListener(this);
    const ParamDescriptor& descriptor = mHost->GetDescriptor(id);
    if (!IsDiscreteDescriptor(descriptor))
    {
        CLog::Log("parameters", CLog::kError, "Polyphony parameter ", name, " in slot ", mSlot,
                  " should be discrete");
        param.mValid = false;
        return;
    }
    const auto& items = descriptor.GetItems();
    for (size_t i = 0; i < items.size(); ++i)
    {
        bool digits = false;
        const long long leading = ActionXml::LeadingInteger(items[i], &digits);
        int32_t value = static_cast<int32_t>(i);
        if (descriptor.mItemList && i < descriptor.mItemList->mProcessorValues.size())
            value = descriptor.mItemList->mProcessorValues[i];
        // A number at the start of the item text wins. Otherwise the count is the processor value
        // plus one, or the item index plus one where there is no such value, so "Mono" at index 0
        // counts as 1.
        const long long count = digits ? leading : static_cast<long long>(value) + 1;
        // Clamping before the cast keeps an oversized number from wrapping into a wrong count.
        param.mCounts.push_back(static_cast<int32_t>(std::clamp<long long>(count, -2147483647, 2147483647)));
    }
}

void PolyLimiter::WriteReserved(const char* name, float value)
{
    if (mSlot >= kNbProcessorSlots)
        return;
    const uint32_t id = mHost->GetReservedParamId(mSlot, name);
    if (id != kInvalidParamId)
        mHost->PerformEdit(mOrigin, id, ParamValue(value));
}

void PolyLimiter::SelectInstrument(uint32_t instrumentIndex)
{
    // The flags are cleared first so that parameters bound for the previous instrument no longer
    // enter the calculation.
    mSelected = instrumentIndex;
    mPoly.mValid = false;
    mUnison.mValid = false;
    mUnisonOnValid = false;
    if (instrumentIndex == 0)
        return;
    if (const auto it = mLimits.find(instrumentIndex); it != mLimits.end())
    {
        const Limits& limits = it->second;
        BindCountParam(mPoly, limits.mPolyParam, true);
        BindCountParam(mUnison, limits.mUnisonParam, false);
        if (!limits.mUnisonOnParam.empty())
        {
            const uint32_t id = mHost->FindParamId(mSlot, limits.mUnisonOnParam);
            if (id != kInvalidParamId)
            {
                mUnisonOnId = id;
                mUnisonOnValid = true;
                mHost->GetParamOrThrow(id).AddListener(this);
            }
        }
        mMaxVoices = limits.mMaxVoices;
        if (limits.mBudget > 0)
            WriteReserved("PolyBudget", static_cast<float>(limits.mBudget) * kBudgetScale);
    }
    if (mPoly.mValid)
    {
        // No normalised value equals -1, so the update below sees a change and sends an edit even
        // if the setting is the same as before.
        mLimitedValue = -1.f;
        UpdateLimitedValue();
    }
    else
    {
        WriteReserved("PolyLimiter", static_cast<float>(mMaxVoices) * kVoicesPerUnit);
        mLimitedValue = static_cast<float>(mMaxVoices);
    }
}

// The voice limit is divided by the unison count. With 16 voices and unison 4 the limit is 4; if
// the items count 1, 2, 4, 8 and the user picked 8, item 2 is used instead.
void PolyLimiter::UpdateLimitedValue()
{
    if (!mPoly.mValid)
        return;
    int32_t factor = 1;
    // An instrument without a unison switch counts as having unison on.
    const bool unisonOn = !mUnisonOnValid || mHost->GetFloatOr(mUnisonOnId, 0.f) >= 0.5f;
    if (unisonOn && mUnison.mValid && !mUnison.mCounts.empty())
    {
        const float x = mHost->GetFloatOr(mUnison.mId, 0.f);
        factor = mUnison.mCounts[ItemIndexOf(x, static_cast<uint32_t>(mUnison.mCounts.size()))];
    }
    // A unison count of 0 (or less) would divide by zero: count it as one voice.
    if (factor < 1)
        factor = 1;
    const float d = mHost->GetFloatOr(mPoly.mId, 0.f);
    const auto m = static_cast<uint32_t>(mPoly.mCounts.size());
    float newValue = d;
    if (m > 0)
    {
        const uint32_t j = ItemIndexOf(d, m);
        const int32_t limit = mMaxVoices / factor;
        // A voice limit of 0 means no cap, and a setting within the limit is kept as it is.
        if (mMaxVoices > 0 && mPoly.mCounts[j] > limit)
        {
            // The last item that fits is taken, which is the largest one when counts ascend. If
            // none fits, item 0 remains.
            uint32_t best = 0;
            for (uint32_t k = 0; k < m; ++k)
                if (mPoly.mCounts[k] <= limit)
                    best = k;
            newValue = NormalizedOfItem(best, m);
        }
    }
    const float previous = mLimitedValue;
    // Stored before the edit, so code that asks for GetLimitedValue during the notification gets
    // the new result. The edit itself carries the user's value d, not the lowered one.
    mLimitedValue = newValue;
    if (newValue != previous)
        mHost->PerformEdit(mOrigin, mPoly.mId, ParamValue(d));
}

void PolyLimiter::OnParamChanged(uint32_t /*paramId*/, const ParamValue& /*value*/, ParamChangeOrigin origin)
{
    if (origin == mOrigin)
        return;
    UpdateLimitedValue();
}

} // namespace Quarvin::WrapperLib
