// Destination values under their mappings, base values, display names,
// macro names and the widgets that show mappings.
#include "Macros/ParamMappingMgr.h"

#include "CLog.h"
#include "Interfaces/IParamManager.h"
#include "Params/ParameterDescriptors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace Quarvin::WrapperLib
{

namespace
{
// Bounds the recursion through mappings that lead to further mappings, so a loop of assignments
// ends instead of exhausting the stack.
constexpr uint32_t kMaxChainDepth = kMaxPredictionDepth;

float ClampUnit(float value)
{
    // The negated comparison also catches NaN, for which every ordered comparison is false, so NaN
    // becomes 0 rather than passing through both tests.
    if (!(value >= 0.f))
        return 0.f;
    return value > 1.f ? 1.f : value;
}
} // namespace

// Keeps one entry per id: an existing entry is overwritten, and only an unknown id is appended.
// Lookups stop at the first match, so a second entry for the same id would never be read.
void ParamMappingMgr::SetBaseValue(int32_t id, std::vector<std::pair<int32_t, float>>& bases, float value)
{
    for (auto& [key, stored] : bases)
        if (key == id)
        {
            stored = value;
            return;
        }
    bases.emplace_back(id, value);
}

// The passed value is only a seed for an id that has no base yet. Callers pass the destination's
// current value, which after a modulation already holds base plus contributions; taking it again
// would count the contributions twice.
float ParamMappingMgr::GetOrAddBaseValue(int32_t id, std::vector<std::pair<int32_t, float>>& bases, float value)
{
    for (const auto& [key, stored] : bases)
        if (key == id)
            return stored;
    bases.emplace_back(id, value);
    return value;
}

// Returns the signed shift that one row adds to its destination. ApplyModulation and
// UpdateDestinationBaseValue both sum these shifts, so the two stay inverse to each other only
// while they share this method.
float ParamMappingMgr::GetMappingContribution(const SMappingRecord& record, int32_t destination)
{
    // A mapping without amount, or without envelope selector, moves nothing.
    if (destination == -1 || record.mSourceId == -1 || record.mAmountId == -1 || record.mEnvelope.mSelectorId == -1)
        return 0.f;
    const float amount = FloatOf(record.mAmountId);
    // A source value of -1 means the record carries none, and the source parameter is read
    // instead.
    const float source = record.mSourceValue != -1.f ? record.mSourceValue : FloatOf(record.mSourceId);
    BaseParameter* d = Param(destination);
    // A list of exactly two items is flagged, so RowContribution can treat it apart from a
    // continuous destination.
    const bool twoState = d && d->IsList() && ItemCountOf(d) == 2;
    const SMappingEnvelope& e = record.mEnvelope;
    // The shorter list decides the number of points, so unequal X and Y lists are never read past
    // their end.
    const size_t points = std::min(e.mXIds.size(), e.mYIds.size());
    std::vector<float> xs(points), ys(points);
    for (size_t i = 0; i < points; ++i)
    {
        xs[i] = FloatOf(e.mXIds[i]);
        ys[i] = FloatOf(e.mYIds[i]);
    }
    return RowContribution(amount, source, FloatOf(e.mSelectorId), xs.data(), ys.data(), points, twoState);
}

void ParamMappingMgr::ApplyDestinationBaseValue(int32_t origin, int32_t destination, const ParamValue& base)
{
    // ApplyModulation calls itself for chained macros and publishes nothing, so publishing here
    // happens once, after the whole chain is written.
    ApplyModulation(origin, destination, base, 0);
    PublishIfDirty();
}

void ParamMappingMgr::ApplyDestinationValue(int32_t origin, int32_t destination, const ParamValue& value)
{
    ApplyModulation(origin, destination, value, 0);
    PublishIfDirty();
}

// Recomputes a destination from its base plus the contributions of its rows, writes the result to
// the parameters that show it, then repeats this for what the destination drives in turn. With
// base 0.5 and contributions 0.3 and 0.4 the sum is 1.2, so the total becomes 1 while the stored
// base stays 0.5.
void ParamMappingMgr::ApplyModulation(int32_t origin, int32_t destination, const ParamValue& baseValue,
                                      uint32_t depth)
{
    if (destination == -1 || depth >= kMaxChainDepth)
        return;
    mMappingModified = true;
    std::vector<SMappingRecord> records;
    GetAllMappablesAndAmountsForMapped(static_cast<uint32_t>(destination), records);
    float sum = 0.f;
    for (const SMappingRecord& record : records)
        sum += GetMappingContribution(record, destination);
    // A value that is not a float counts as base 0.
    const float base = baseValue.IsFloat() ? baseValue.GetFloat() : 0.f;
    float total = ClampUnit(base + sum);
    // Rounding alone moves nothing.
    if (const float current = FloatOf(destination); std::fabs(total - current) < 1e-6f)
        total = current;
    // The base is stored, not the total, so the next recalculation starts from the unmodulated
    // value.
    SetBaseValue(destination, mBaseValues, base);
    MarkChanged();
    UpdateDirectSources(records, destination, base, total);
    UpdateRowDisplayParams(records, destination, base, total);
    // Origin 0 and origins above 9 get a further write of the total under the macro origin. For
    // origins 1 to 9 the writes under the mapping update origin are the only ones here.
    if (origin == 0 || origin > 9)
        SetFloat(kOriginMacro, destination, total);

    const int32_t slot = SlotOf(destination);
    const ParamDescriptor* d = Descriptor(destination);
    // A part's macro moved on passes the move to what it drives, which then
    // reaches the part's engine as its own edits do.
    const int32_t onward = origin == 0 || origin > 9 ? origin : 2;
    // Only a parameter of slot 1 or 2 with at least two mappings passes its move on. By now its
    // own total is written, and the rows it feeds read that new value as their source.
    if ((slot == 1 || slot == 2) && d && d->mNbMapping >= 2)
        for (uint32_t n = 0; n < d->mNbMapping; ++n)
        {
            // Each driven destination is recalculated from its stored base; its current value
            // serves only when no base is known yet.
            int32_t m = -1;
            if (GetMappedDestination(static_cast<uint32_t>(destination), m, n))
                ApplyModulation(onward, m, ParamValue(GetOrAddBaseValue(m, mBaseValues, FloatOf(m))), depth + 1);
        }
}

// A record with a source but no amount is a direct assignment: the source stands for the
// destination itself. Such sources show the base, and so do the parameters mapped onto them, while
// rows fed by those parameters show the total.
void ParamMappingMgr::UpdateDirectSources(const std::vector<SMappingRecord>& records, int32_t destination,
                                          float base, float total)
{
    for (const SMappingRecord& record : records)
    {
        if (record.mSourceId == -1 || record.mAmountId != -1)
            continue;
        SetFloat(kOriginMappingUpdate, record.mSourceId, base);
        for (uint32_t q : GetMappedParamsForDestination(static_cast<uint32_t>(record.mSourceId)))
        {
            SetFloat(kOriginMappingUpdate, static_cast<int32_t>(q), base);
            // Slot numbers above 2 do not index a slot record here, so the row lookup is left out;
            // the base has already been written.
            if (mCurrentSlot > 2)
                continue;
            uint32_t qSlot = 0;
            const SMappableParam* entry = FindMappable(q, &qSlot);
            if (entry == nullptr || entry->mFamily == nullptr)
                continue;
            // An entry with a negative slot belongs to no particular slot, and the current one is
            // used for it.
            const int32_t rowSlot = entry->mSlot < 0 ? static_cast<int32_t>(mCurrentSlot) : entry->mSlot;
            if (rowSlot < 0 || rowSlot > 2)
                continue;
            const auto& groups = mSlots[static_cast<size_t>(rowSlot)].mGroups;
            auto it = groups.find(entry->mFamily->mName);
            if (it == groups.end())
                continue;
            const SMappingGroup& group = it->second;
            for (size_t i = 0; i < group.mSourceIds.size(); ++i)
                if (group.mSourceIds[i] == static_cast<int32_t>(q))
                {
                    // The total list may be shorter than the source list, so the index is checked
                    // before use.
                    if (i < group.mTotalValueIds.size())
                        SetFloat(kOriginMappingUpdate, group.mTotalValueIds[i], total);
                    break;
                }
        }
        RefreshMappedParamWidgets(record.mSourceId, destination, -1);
        RefreshMappedDisplayName(record.mSourceId);
    }
    // Written after the sources and also when there are no records, so the destination ends on the
    // total in every case.
    SetFloat(kOriginMappingUpdate, destination, total);
}

// Brings the helper parameters of each row with an amount in line with the new base and total.
// Direct assignments have no such row and are skipped.
void ParamMappingMgr::UpdateRowDisplayParams(const std::vector<SMappingRecord>& records, int32_t destination,
                                             float base, float total)
{
    for (const SMappingRecord& record : records)
    {
        if (record.mSourceId == -1 || record.mAmountId == -1)
            continue;
        SetFloat(kOriginMappingUpdate, record.mBaseValueId, base);
        SetFloat(kOriginMappingUpdate, record.mTotalValueId, total);
        SetFloat(kOriginMappingUpdate, destination, total);
        SetFloat(kOriginMappingUpdate, record.mMinValueId, base);
        // An amount of 0 to 1 stands for a shift of -1 to 1, with 0.5 as no shift. Base 0.25 and
        // amount 0.75 give 0.25 + 0.5 = 0.75. The result is not clamped here: base 0.75 with the
        // same amount gives 1.25. OnRangeParamChanged holds the inverse formula, so both must
        // change together.
        SetFloat(kOriginMappingUpdate, record.mMaxValueId, base + (2.f * FloatOf(record.mAmountId) - 1.f));
    }
}

// Works the other way round from ApplyModulation: the final value is given and the base is derived
// from it. A value of 0.75 with contributions of 0.25 yields base 0.5.
void ParamMappingMgr::UpdateDestinationBaseValue(int32_t origin, int32_t destination, const ParamValue& value)
{
    if (destination == -1)
        return;
    mMappingModified = true;
    std::vector<SMappingRecord> records;
    GetAllMappablesAndAmountsForMapped(static_cast<uint32_t>(destination), records);
    float sum = 0.f;
    for (const SMappingRecord& record : records)
        sum += GetMappingContribution(record, destination);
    const float x = value.IsFloat() ? value.GetFloat() : 0.f;
    const float base = x - sum;
    const float clamped = ClampUnit(base);
    // The unclamped base is stored so that base plus contributions still gives the requested
    // value. Value 0.25 with contributions of 0.5 stores -0.25, while the direct sources receive
    // the clamped 0.
    SetBaseValue(destination, mBaseValues, base);
    MarkChanged();
    // The destination keeps the value it was given: the sources follow it.
    for (const SMappingRecord& record : records)
        if (record.mSourceId != -1 && record.mAmountId == -1)
        {
            SetFloat(kOriginMappingUpdate, record.mSourceId, clamped);
            for (uint32_t q : GetMappedParamsForDestination(static_cast<uint32_t>(record.mSourceId)))
                SetFloat(kOriginMappingUpdate, static_cast<int32_t>(q), clamped);
            RefreshMappedParamWidgets(record.mSourceId, destination, -1);
            RefreshMappedDisplayName(record.mSourceId);
        }
    // The destination is written with the requested value, not with the clamped base that its
    // sources received.
    SetFloat(kOriginMappingUpdate, destination, x);
    for (const SMappingRecord& record : records)
        if (record.mSourceId != -1 && record.mAmountId != -1)
        {
            SetFloat(kOriginMappingUpdate, record.mBaseValueId, base);
            SetFloat(kOriginMappingUpdate, record.mTotalValueId, x);
            SetFloat(kOriginMappingUpdate, destination, x);
            SetFloat(kOriginMappingUpdate, record.mMinValueId, base);
            SetFloat(kOriginMappingUpdate, record.mMaxValueId, base + (2.f * FloatOf(record.mAmountId) - 1.f));
        }
    if (!records.empty())
    {
        // The direct sources are written again under the macro origin, only for origin 0 or above
        // 9, and after every value of the first pass is in place.
        if (origin == 0 || origin > 9)
            for (const SMappingRecord& record : records)
                if (record.mSourceId != -1 && record.mAmountId == -1)
                    SetFloat(kOriginMacro, record.mSourceId, clamped);
        for (const SMappingRecord& record : records)
        {
            // This pass is for rows with an amount, and only when the edit came with origin 10 or
            // higher.
            if (record.mSourceId == -1 || record.mAmountId == -1 || origin < 10)
                continue;
            const int32_t sourceSlot = SlotOf(record.mSourceId);
            if (sourceSlot != 1 && sourceSlot != 2)
                continue;
            const ParamDescriptor* d = Descriptor(destination);
            // For a destination with list items the first two envelope points are set to zero
            // before the value is written again. Envelopes with fewer than two points are left
            // alone.
            if (d && !d->GetItems().empty())
            {
                const SMappingEnvelope& e = record.mEnvelope;
                if (e.mXIds.size() >= 2 && e.mYIds.size() >= 2)
                {
                    SetFloat(kOriginMappingUpdate, e.mXIds[0], 0.f);
                    SetFloat(kOriginMappingUpdate, e.mYIds[0], 0.f);
                    SetFloat(kOriginMappingUpdate, e.mXIds[1], 0.f);
                    SetFloat(kOriginMappingUpdate, e.mYIds[1], 0.f);
                    // The selector is a fraction of the number of points: with four points it
                    // becomes 0.25.
                    SetFloat(kOriginMappingUpdate, e.mSelectorId, 1.f / static_cast<float>(e.mXIds.size()));
                }
            }
            SetFloat(kOriginMacro, destination, x);
        }
    }
}

// True as soon as one row with an amount is fed from slot 1 or 2. Direct assignments, which have
// no amount, do not count.
bool ParamMappingMgr::SendsWidgetValueOn(int32_t destination)
{
    if (destination == -1)
        return false;
    std::vector<SMappingRecord> records;
    GetAllMappablesAndAmountsForMapped(static_cast<uint32_t>(destination), records);
    for (const SMappingRecord& record : records)
        if (record.mSourceId != -1 && record.mAmountId != -1)
            if (const int32_t slot = SlotOf(record.mSourceId); slot == 1 || slot == 2)
                return true;
    return false;
}

void ParamMappingMgr::ApplyMacroValue(uint32_t macro, const ParamValue& value)
{
    ApplyMacroValueAt(macro, value, 0);
    PublishIfDirty();
}

// Writes a macro's value and recalculates everything it drives. The depth counts on into
// ApplyModulation, so both methods share one recursion limit. It does not publish; the outermost
// caller does.
void ParamMappingMgr::ApplyMacroValueAt(uint32_t macro, const ParamValue& value, uint32_t depth, int32_t origin)
{
    // A macro moved from the interface: its destinations are written once
    // more as edits that reach the engine and the host.
    const int32_t destinationOrigin = origin >= kFirstSourceId ? origin : 2;
    const ParamDescriptor* d = Descriptor(static_cast<int32_t>(macro));
    // A parameter with exactly one mapping is not handled as a macro; its edits run through
    // OnMappedParamEditedAt.
    if (d == nullptr || d->mNbMapping == 1 || depth >= kMaxChainDepth)
        return;
    // Must come before the loop: a record without its own source value reads the source parameter,
    // and the contributions would otherwise use the macro's old position.
    SetFloat(kOriginMappingUpdate, static_cast<int32_t>(macro), value.IsFloat() ? value.GetFloat() : 0.f);
    for (uint32_t n = 0; n < d->mNbMapping; ++n)
    {
        int32_t destination = -1;
        if (GetMappedDestination(macro, destination, n))
            ApplyModulation(destinationOrigin, destination,
                            ParamValue(GetOrAddBaseValue(destination, mBaseValues, FloatOf(destination))), depth + 1);
    }
}

void ParamMappingMgr::OnMappedParamEdited(int32_t origin, uint32_t source, const ParamValue& value)
{
    OnMappedParamEditedAt(origin, source, value, 0);
    PublishIfDirty();
}

// Follows an edited source to its first destination. If that is an ordinary parameter, the value
// becomes its base and its links are applied. If it is itself a source, the edit either moves on
// through a single mapping or is treated as the move of a macro. Publishing is left to the caller.
void ParamMappingMgr::OnMappedParamEditedAt(int32_t origin, uint32_t p, const ParamValue& value, uint32_t depth)
{
    if (depth >= kMaxChainDepth)
        return;
    // Driven means that some other parameter is mapped onto this one. Undo on the final
    // destination, edit brackets and the preset mark are left out in that case.
    const bool driven = !GetMappedParamsForDestination(p).empty();
    int32_t d = -1;
    if (!GetMappedDestination(p, d, 0))
        return;
    const float v = value.IsFloat() ? value.GetFloat() : 0.f;
    const ParamDescriptor* dd = Descriptor(d);
    if (!IsSource(d))
    {
        int32_t linkOrigin = 2;
        if (!driven)
        {
            // Undo is recorded before the value changes, and only for origins above 9 when there
            // is a host.
            if (origin > 9 && mHost)
                mHost->RecordParamUndo(static_cast<uint32_t>(d), value);
            // Any origin but 0 turns into 10, which makes ApplyModulation write the total under
            // the macro origin too. Origin 0 turns into 2, which leaves that write out.
            ApplyModulation(origin != 0 ? 10 : 2, d, value, depth);
        }
        else
        {
            // A driven source also keeps its own base, so its next modulation starts from the
            // edited value.
            SetBaseValue(static_cast<int32_t>(p), mBaseValues, v);
            ApplyModulation(8, d, value, depth);
            linkOrigin = 8;
        }
        ApplyDestinationLinks(linkOrigin, d);
        return;
    }
    // With a single mapping the destination is just another link in the chain, so the same value
    // is handed on one level deeper.
    if (dd && dd->mNbMapping == 1)
    {
        if (origin > 9 && mHost)
            mHost->RecordParamUndo(static_cast<uint32_t>(d), value);
        OnMappedParamEditedAt(origin, static_cast<uint32_t>(d), value, depth + 1);
    }
    else
    {
        if (origin > 9 && mHost)
            mHost->RecordParamUndo(p, value);
        // Here the destination is a macro. The edited value becomes its base, ApplyModulation adds
        // the contributions, and the resulting total, read back from the parameter, is what its
        // own destinations receive.
        SetBaseValue(d, mBaseValues, v);
        ApplyModulation(8, d, value, depth);
        ApplyMacroValueAt(static_cast<uint32_t>(d), ParamValue(FloatOf(d)), depth + 1);
    }
    if (origin > 9 || origin == 5)
    {
        // BeginEdit and EndEdit enclose the write below as one gesture. Both depend on the same
        // condition and must stay paired.
        if (!driven && mParamManager)
            mParamManager->BeginEdit(10, static_cast<uint32_t>(d));
        if (!driven && mHost)
            mHost->MarkPresetModified();
        // A single mapping passes the edited value through unchanged; a macro may have been
        // modulated, so its current value is written instead.
        SetFloat(kOriginMacro, d, dd && dd->mNbMapping == 1 ? v : FloatOf(d));
        if (!driven && mParamManager)
            mParamManager->EndEdit(10, static_cast<uint32_t>(d));
    }
}

// Turns an edit of a row's range or amount into a new amount or base and recalculates the
// destination. The edited parameter leads to its source by name, and its mapping index selects
// which of that source's destinations is meant.
void ParamMappingMgr::OnRangeParamChanged(int32_t origin, uint32_t p)
{
    const ParamDescriptor* pd = Descriptor(static_cast<int32_t>(p));
    if (pd == nullptr)
        return;
    uint32_t source = 0;
    int32_t d = -1;
    if (!FindMappableIdByName(pd->mMappableParamName, source, SlotOf(static_cast<int32_t>(p))) ||
        !GetMappedDestination(source, d, pd->mMappingIndex))
        return;
    std::vector<SMappingRecord> records;
    GetAllMappablesAndAmountsForMapped(static_cast<uint32_t>(d), records);
    BaseParameter* dp = Param(d);
    for (const SMappingRecord& record : records)
    {
        if (record.mMinValueId == -1 || record.mMaxValueId == -1)
            return;
        // A two-item destination has no partial range. Setting it to 0 and 1 before the limits are
        // read makes the amount below come out as 1.
        if (dp && ItemCountOf(dp) == 2)
        {
            SetFloat(kOriginMappingUpdate, record.mMinValueId, 0.f);
            SetFloat(kOriginMappingUpdate, record.mMaxValueId, 1.f);
        }
        const float lo = FloatOf(record.mMinValueId);
        const float hi = FloatOf(record.mMaxValueId);
        // Converts the distance between the limits back to an amount, the reverse of the maximum
        // written by UpdateRowDisplayParams. Limits 0.25 and 0.75 give 0.5 * 0.5 + 0.5 = 0.75, and
        // equal limits give 0.5, no shift.
        const float k = (hi - lo) * 0.5f + 0.5f;
        if ((pd->mMappingFlags & kMappingMinValueParam) && record.mMinValueId == static_cast<int32_t>(p))
        {
            // The minimum doubles as the base. Moving it also changes the amount, so the maximum
            // stays where it was: going from 0.25 to 0.5 with maximum 0.75 changes the amount from
            // 0.75 to 0.625, and 0.5 + 0.25 is again 0.75.
            SetFloat(kOriginMappingUpdate, record.mBaseValueId, lo);
            SetFloat(kOriginMappingUpdate, record.mAmountId, k);
            ApplyModulation(origin, d, ParamValue(lo), 0);
            PublishIfDirty();
            return;
        }
        // Moving the maximum changes only the amount; the base is kept and the recalculation after
        // the loop applies the new amount.
        if ((pd->mMappingFlags & kMappingMaxValueParam) && record.mMaxValueId == static_cast<int32_t>(p))
            SetFloat(kOriginMappingUpdate, record.mAmountId, k);
    }
    ApplyModulation(origin, d, ParamValue(GetOrAddBaseValue(d, mBaseValues, FloatOf(d))), 0);
    PublishIfDirty();
}

// Sets parameters that the instrument's configuration ties to this destination. A link can name
// two parameters, each with its own condition and value.
void ParamMappingMgr::ApplyDestinationLinks(int32_t origin, int32_t destination)
{
    // Origins 0, 1 and 4 do not trigger links.
    if (origin == 0 || origin == 1 || origin == 4 || mCurrentSlot > 2)
        return;
    const int32_t instrument = mSlots[mCurrentSlot].mInstrument;
    if (instrument < 0 || instrument >= kNbInstruments)
        return;
    // An empty or unknown name counts as not found, so links may leave out the second parameter.
    const auto find = [&](const std::string& name, int32_t& id) {
        uint32_t found = 0;
        if (name.empty() || !mDescProxy->FindParamId(mCurrentSlot, name, found))
            return false;
        id = static_cast<int32_t>(found);
        return true;
    };
    for (const SParamLink& link : mConfig->mInstrumentData[static_cast<size_t>(instrument)].mLinks)
    {
        int32_t trigger = -1;
        if (!find(link.mName, trigger) || trigger != destination)
            continue;
        int32_t first = -1;
        if (!find(link.mLinkedParam, first))
            continue;
        // A condition value of -1 means unconditional. Otherwise the parameter must currently hold
        // exactly the configured value; no tolerance is applied.
        if (link.mLinkedIfValue != -1.f && FloatOf(first) != link.mLinkedIfValue)
            continue;
        SetFloat(2, first, link.mLinkedValue);
        int32_t second = -1;
        // The second parameter is reached only when the first was found and its condition held.
        if (!find(link.mLinkedParam2, second))
            continue;
        if (link.mLinkedIfValue2 != -1.f && FloatOf(second) != link.mLinkedIfValue2)
            continue;
        SetFloat(2, second, link.mLinkedValue2);
    }
}

// Sends an edit to the handler for the parameter's role in a mapping. The flags are tested one
// after another, not as alternatives, so a parameter with several roles gets each treatment.
void ParamMappingMgr::OnMappingRoleEdited(int32_t origin, uint32_t id, const ParamValue& value)
{
    const ParamDescriptor* d = Descriptor(static_cast<int32_t>(id));
    if (d == nullptr)
        return;
    if (d->mMappingFlags & kMappable)
    {
        // One mapping means a plain assignment, any other count a macro. Both calls leave
        // publishing to the end of this method.
        if (d->mNbMapping == 1)
            OnMappedParamEditedAt(origin, id, value, 0);
        else
            ApplyMacroValueAt(id, value, 0, origin);
    }
    if (d->mMappingFlags & (kMappingAmountParam | kMappingAmountEnvParam | kMappingMinValueParam |
                            kMappingMaxValueParam))
        OnRangeParamChanged(origin, id);
    if (d->mMappingFlags & (kMappingBaseValueParam | kMappingTotalValueParam))
    {
        uint32_t source = 0;
        int32_t destination = -1;
        if (FindMappableIdByName(d->mMappableParamName, source, 0) &&
            GetMappedDestination(source, destination, d->mMappingIndex))
        {
            // An edited base is fed into the modulation as the new base, while an edited total
            // goes to the destination as an ordinary edit.
            if (d->mMappingFlags & kMappingBaseValueParam)
                ApplyModulation(origin, destination, value, 0);
            else if (mParamManager)
                mParamManager->performEdit(static_cast<ParamChangeOrigin>(origin),
                                           static_cast<uint32_t>(destination), value);
        }
    }
    if (d->mMappingFlags & kMacroNameParam)
        OnMacroNameChanged(id);
    PublishIfDirty();
}

// ---------------------------------------------------------------------------
// Display names

void ParamMappingMgr::BuildDisplayName(uint32_t id, std::string& name, std::string& prefix, uint32_t depth)
{
    // Candidates are tried in order: a name held by another parameter, a configured rule, then the
    // name given by the mapping. The prefix is only appended to, so it collects one part per level
    // of the chain.
    const ParamDescriptor* d = Descriptor(static_cast<int32_t>(id));
    if (d == nullptr)
        return;
    name = d->mDisplayName;
    const int32_t slot = SlotOf(static_cast<int32_t>(id));
    const int32_t instrument = mSlots[static_cast<size_t>(slot)].mInstrument;
    if (instrument >= 0 && instrument < kNbInstruments)
    {
        const SInstrumentMappingData& data = mConfig->mInstrumentData[static_cast<size_t>(instrument)];
        const SConditionalDisplayName* rule = nullptr;
        // The first matching rule wins. One without a condition matches at once, so conditional
        // rules for the same parameter only work if they stand before it.
        for (const SConditionalDisplayName& candidate : data.mDisplayNames)
        {
            if (candidate.mParam != d->mName)
                continue;
            if (candidate.mCondParam.empty())
            {
                rule = &candidate;
                break;
            }
            uint32_t cond = 0;
            if (mDescProxy->FindParamId(static_cast<uint32_t>(slot), candidate.mCondParam, cond))
            {
                BaseParameter* p = Param(static_cast<int32_t>(cond));
                if (p && p->IsList() && DiscreteIndex(static_cast<int32_t>(cond)) == candidate.mCondDiscreteValue)
                {
                    rule = &candidate;
                    break;
                }
            }
        }
        bool skipRules = false;
        // A name source outranks the rules. If the holder exists, the search ends there, and the
        // parameter's own display name remains when the holder has no data. If the holder is
        // unknown, the rule is dropped and the mapping decides.
        for (const SParamNameSource& source : data.mNameSources)
        {
            uint32_t named = 0;
            if (!mDescProxy->FindParamId(static_cast<uint32_t>(slot), source.mName, named) || named != id)
                continue;
            uint32_t holder = 0;
            if (mDescProxy->FindParamId(static_cast<uint32_t>(slot), source.mDisplayParamName, holder))
            {
                if (BaseParameter* p = Param(static_cast<int32_t>(holder)); p && p->GetValue().IsData())
                {
                    const ParamValue& v = p->GetValue();
                    // The stored size sets the length, so the data needs no terminating zero.
                    name.assign(reinterpret_cast<const char*>(v.GetData()), v.GetSize());
                }
                return;
            }
            skipRules = true;
            break;
        }
        if (!skipRules && rule != nullptr)
        {
            name = rule->mDisplayName;
            return;
        }
    }
    if ((d->mMappingFlags & kMappable) == 0)
        return;
    auto it = mSlots[static_cast<size_t>(slot)].mMappables.find(id);
    if (it == mSlots[static_cast<size_t>(slot)].mMappables.end())
        return;
    // A source with fewer than two mappings takes the name of what it is assigned to, following
    // the chain. Without a destination, or at the depth limit, the name is cleared, which callers
    // read as not assigned.
    if (it->second.mNbMapping < 2)
    {
        int32_t destination = -1;
        if (depth < kMaxChainDepth && GetMappedDestination(id, destination, 0))
        {
            const int32_t destinationSlot = SlotOf(destination);
            if (destinationSlot >= 0 && it->second.mFamily)
                prefix += it->second.mFamily->mSlotPrefixes[static_cast<size_t>(destinationSlot)];
            BuildDisplayName(static_cast<uint32_t>(destination), name, prefix, depth + 1);
        }
        else
            name.clear();
        return;
    }
    // A macro shows the name stored at its position in the current slot's macro list.
    if (mCurrentSlot <= 2)
    {
        const auto& macros = mSlots[mCurrentSlot].mMacroParamIds;
        auto m = std::find(macros.begin(), macros.end(), static_cast<int32_t>(id));
        if (m != macros.end())
        {
            const size_t index = static_cast<size_t>(m - macros.begin());
            if (index < mSlots[mCurrentSlot].mMacroNames.size())
                name = mSlots[mCurrentSlot].mMacroNames[index];
        }
    }
    // A macro whose stored name is empty falls back to its own display name.
    if (name.empty())
        name = d->mDisplayName;
}

std::string ParamMappingMgr::GetMappedParamDisplayName(int32_t id, bool withPrefix)
{
    if (id == -1)
        return {};
    std::string name, prefix;
    BuildDisplayName(static_cast<uint32_t>(id), name, prefix);
    if (!withPrefix)
        return name;
    // Without a name the prefix is dropped too, so an unassigned parameter does not show a lone
    // prefix.
    return name.empty() ? std::string() : prefix + name;
}

void ParamMappingMgr::GetDestinationDisplayText(int32_t destination, std::string& text, std::string& prefix)
{
    std::string ownPrefix;
    text.clear();
    BuildDisplayName(static_cast<uint32_t>(destination), text, ownPrefix);
    (void)prefix;
}

// Sends the title to the host, then repeats this for the direct sources, because their names are
// taken from this parameter.
void ParamMappingMgr::RefreshMappedDisplayName(int32_t id, uint32_t depth)
{
    if (id == -1 || depth >= kMaxChainDepth)
        return;
    // While a batch is open, ids are only collected, each once, so a parameter touched by many
    // mappings is refreshed a single time when the batch ends.
    if (mNameBatchDepth > 0 && depth == 0)
    {
        if (std::find(mBatchedNames.begin(), mBatchedNames.end(), id) == mBatchedNames.end())
            mBatchedNames.push_back(id);
        return;
    }
    if (mHost)
        mHost->SetParamTitle(static_cast<uint32_t>(id), GetMappedParamDisplayName(id, true));
    std::vector<SMappingRecord> records;
    GetAllMappablesAndAmountsForMapped(static_cast<uint32_t>(id), records);
    for (const SMappingRecord& record : records)
        if (record.mSourceId != -1 && record.mAmountId == -1)
            RefreshMappedDisplayName(record.mSourceId, depth + 1);
}

void ParamMappingMgr::EndDisplayNameBatch()
{
    // Batches may nest: only closing the outermost one refreshes, and a call with no open batch
    // does nothing. The counter is already 0 in the loop below, so those refreshes run instead of
    // being collected again.
    if (mNameBatchDepth == 0 || --mNameBatchDepth > 0)
        return;
    // The list is emptied before the loop, so a batch opened during the refresh starts without old
    // ids.
    const std::vector<int32_t> ids = std::move(mBatchedNames);
    mBatchedNames.clear();
    for (int32_t id : ids)
        RefreshMappedDisplayName(id);
}

ParamMappingMgr::DisplayNameBatch::~DisplayNameBatch()
{
    // An exception leaving a destructor would end the process, so failures are logged and the
    // names stay as they were.
    try
    {
        mManager.EndDisplayNameBatch();
    }
    catch (const std::exception& e)
    {
        CLog::Log("internal", CLog::kError, "display names not refreshed: ", e.what());
    }
    catch (...)
    {
        CLog::Log("internal", CLog::kError, "display names not refreshed");
    }
}

void ParamMappingMgr::DumpMapping(uint32_t id)
{
    // Tested first so that no lookups or strings are made while debug logging is off.
    if (!CLog::IsEnabled("mapping", CLog::kDebug))
        return;
    // To the log, not standard output: nothing of the plug-in goes to the host's output.
    const auto line = [](const std::string& text) { CLog::Log("mapping", CLog::kDebug, text); };
    const ParamDescriptor* d = Descriptor(static_cast<int32_t>(id));
    const std::string name = d ? d->mName : std::string();
    line("ParamName: " + name + " mappable : " + (IsSource(static_cast<int32_t>(id)) ? "1" : "0"));
    int32_t f = -1;
    if (!GetUniqueMappedDestination(id, f) || f == -1)
        return;
    const ParamDescriptor* fd = Descriptor(f);
    line("Mapped: " + (fd ? fd->mName : std::string()));
    line("Mapped - NbMapping: " + std::to_string(fd ? fd->mNbMapping : 0));
    line(std::string("Mapped - Mappable:") + (IsSource(f) ? "1" : "0"));
    // The chain is followed for one more level only, which shows a source assigned to another
    // source.
    if (IsSource(f))
    {
        int32_t g = -1;
        const ParamDescriptor* gd = GetUniqueMappedDestination(static_cast<uint32_t>(f), g) ? Descriptor(g) : nullptr;
        line("MappedMapped: " + (gd ? gd->mName : std::string("NONE")));
    }
}

// ---------------------------------------------------------------------------
// Widgets and macro names

bool ParamMappingMgr::RegisterWidget(uint32_t id, IMappedWidget* widget, uint32_t slot)
{
    if (slot >= kNbProcessorSlots || widget == nullptr)
        return false;
    // Lists exist only for the slot's mappable parameters.
    auto it = mSlots[slot].mMappableWidgets.find(id);
    if (it == mSlots[slot].mMappableWidgets.end())
        return false;
    // The bare pointer is kept and called on later refreshes, so the widget must be unregistered
    // before it is destroyed.
    it->second.push_back(widget);
    return true;
}

void ParamMappingMgr::UnregisterWidget(IMappedWidget* widget)
{
    // Searches all slots, since a widget may be listed under several ids. Emptied lists stay in
    // the map, which lets RegisterWidget find them again.
    for (SSlotMappings& record : mSlots)
        for (auto& [id, widgets] : record.mMappableWidgets)
            widgets.erase(std::remove(widgets.begin(), widgets.end(), widget), widgets.end());
}

// Updates the selectors registered for a source. Without a destination the text stays empty, and
// the row's widgets are then marked as undefined.
void ParamMappingMgr::RefreshMappedParamWidgets(int32_t source, int32_t destination, int32_t position)
{
    const int32_t c = SlotOf(source);
    if (source == -1 || c < 0)
        return;
    auto entryIt = mSlots[static_cast<size_t>(c)].mMappables.find(static_cast<uint32_t>(source));
    if (entryIt == mSlots[static_cast<size_t>(c)].mMappables.end())
        return;
    const SMappableParam& entry = entryIt->second;
    std::string text, prefix;
    const int32_t destinationSlot = SlotOf(destination);
    if (destination != -1 && destinationSlot >= 0)
    {
        GetDestinationDisplayText(destination, text, prefix);
        if (entry.mFamily)
            prefix = entry.mFamily->mSlotPrefixes[static_cast<size_t>(destinationSlot)];
    }
    auto widgetsIt = mSlots[static_cast<size_t>(c)].mMappableWidgets.find(static_cast<uint32_t>(source));
    if (widgetsIt == mSlots[static_cast<size_t>(c)].mMappableWidgets.end())
        return;
    const ParamDescriptor* w = Descriptor(destination != -1 ? destination : source);
    for (IMappedWidget* widget : widgetsIt->second)
    {
        // Position -1 (a macro's name changed) names no row: a macro's own
        // selector shows the name, its rows' selectors keep their text.
        if ((position != -1 && widget->mMappingIndex == position) ||
            (widget->mMappingIndex == -1 && entry.mNbMapping == 1))
        {
            // The prefix is shown only next to a text, and only by widgets that ask for it.
            widget->SetMappingText(widget->mShowSlotPrefix && !text.empty() ? prefix + text : text);
            widget->RepaintMapping();
            widget->mDefined = !text.empty();
            widget->EmitBool("SetParamDefined", widget->mDefined);
        }
        else if (widget->mMappingIndex == -1 && entry.mNbMapping >= 2)
        {
            std::string name;
            if (mCurrentSlot <= 2)
            {
                const auto& macros = mSlots[mCurrentSlot].mMacroParamIds;
                auto it = std::find(macros.begin(), macros.end(), source);
                if (it != macros.end())
                    name = mSlots[mCurrentSlot].mMacroNames.at(static_cast<size_t>(it - macros.begin()));
            }
            if (name.empty())
                if (const ParamDescriptor* sd = Descriptor(source))
                    name = sd->mDisplayName;
            widget->SetMappingText(name);
            widget->RepaintMapping();
        }
        // The descriptor is that of the destination, or of the source when none is given. If it
        // has several mappings, the widget is also told whether at least one of them is in use.
        if (w && w->mNbMapping >= 2)
        {
            uint32_t first = 0;
            if (mDescProxy->FindParamIndex(0, w->mMappingParamName, first))
            {
                // The mapping parameters follow each other from the first index, and one holding
                // -1 is unassigned. With values -1, 12, -1 the result is true.
                bool any = false;
                for (uint32_t k = 0; k < w->mNbMapping; ++k)
                    any = any || IntOf(static_cast<int32_t>(first + k)) != -1;
                widget->EmitBool("SetAssociatedMacroDefined", any);
            }
        }
    }
}

void ParamMappingMgr::RefreshMappedParams(bool pending)
{
    // Set before the loops because OnMacroNameChanged returns at once while a refresh is pending;
    // with true, only the assignment widgets are updated.
    mGuiRefreshPending = pending;
    for (const SMappingLink& link : CollectSlotAssignments())
        RefreshMappedParamWidgets(link.mSourceId, link.mDestinationId, link.mPosition);
    if (mSelectedSlot <= 2)
        for (int32_t id : std::vector<int32_t>(mSlots[mSelectedSlot].mMacroNameParamIds))
            if (id != -1)
                OnMacroNameChanged(static_cast<uint32_t>(id));
}

void ParamMappingMgr::OnMacroNameChanged(uint32_t id)
{
    int32_t c = SlotOf(static_cast<int32_t>(id));
    // A name parameter without a slot of its own is looked up in slot 0.
    if (c < 0)
        c = 0;
    const ParamDescriptor* d = Descriptor(static_cast<int32_t>(id));
    if (mGuiRefreshPending || d == nullptr || (d->mMappingFlags & kMacroNameParam) == 0)
        return;
    SSlotMappings& record = mSlots[static_cast<size_t>(c)];
    auto it = std::find(record.mMacroNameParamIds.begin(), record.mMacroNameParamIds.end(), static_cast<int32_t>(id));
    if (it == record.mMacroNameParamIds.end())
        return;
    // The lists of name parameters, names and macros run in parallel: this position selects the
    // matching entry in each, and the shorter lists are checked separately.
    const size_t i = static_cast<size_t>(it - record.mMacroNameParamIds.begin());
    mMappingModified = true;
    std::string name;
    if (BaseParameter* p = Param(static_cast<int32_t>(id)))
    {
        const ParamValue& v = p->GetValue();
        const char* bytes = reinterpret_cast<const char*>(v.GetData());
        // The name ends at the first zero byte or at the stored size, whichever comes first, so
        // padding does not become part of it.
        name.assign(bytes, strnlen(bytes, v.GetSize()));
    }
    // Stored before the refreshes below, which read the name from this list.
    if (i < record.mMacroNames.size())
        record.mMacroNames[i] = name;
    if (i >= record.mMacroParamIds.size())
        return;
    const int32_t macro = record.mMacroParamIds[i];
    RefreshMappedParamWidgets(macro, -1, -1);
    RefreshMappedDisplayName(macro);
    std::vector<SMappingRecord> records;
    GetAllMappablesAndAmountsForMapped(static_cast<uint32_t>(macro), records);
    // Sources assigned to this macro show its name in their own widgets, so they are refreshed as
    // well.
    for (const SMappingRecord& r : records)
        RefreshMappedParamWidgets(r.mSourceId, macro, -1);
}

void ParamMappingMgr::HighlightDestination(int32_t id, bool assigned)
{
    BaseParameter* p = Internal(kRoleMacroAssignedParamIdChanged);
    if (p == nullptr || mParamManager == nullptr)
        return;
    // The id and the state travel together in one data value: assigning id 42 sends 42 and 1,
    // releasing it sends 42 and 0.
    int32_t data[2] = {id, assigned ? 1 : 0};
    mParamManager->performEdit(kOriginInternal, p->GetId(), ParamValue(data, sizeof(data)));
}

// The result tells whether the id was already held: true leaves the list unchanged, false means
// the id has just been added.
bool ParamMappingMgr::AddUniqueId(int32_t id)
{
    if (std::find(mHeldSelectIds.begin(), mHeldSelectIds.end(), id) != mHeldSelectIds.end())
        return true;
    mHeldSelectIds.push_back(id);
    return false;
}

} // namespace Quarvin::WrapperLib
