// Assigning destinations to macros and mapped controls, recomputing a macro
// from its destinations, and the macro queries.
#include "Macros/ParamMappingMgr.h"
#include "Macros/MacroNameWriter.h"

#include "CLog.h"
#include "Interfaces/IParamManager.h"
#include "Params/BaseParameter.h"
#include "Params/ParameterDescriptors.h"
#include "math/SaturatingCast.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Quarvin::WrapperLib
{

namespace
{
const char* const kDefaultMacroNames[] = {"Brightness", "Timbre", "Time", "Movement"};

std::string DefaultMacroName(uint64_t index)
{
    return index < 4 ? std::string(kDefaultMacroNames[index]) : "Macro " + std::to_string(index + 1);
}
} // namespace

// True when source would end up driving itself through destination.
bool ParamMappingMgr::WouldMakeCycle(uint32_t source, int32_t destination)
{
    // The walk goes depth first from destination through whatever it drives in turn, so a loop is
    // found however many steps long it is. A destination equal to source is reported on the first
    // pass, before a mapping is looked up.
    std::vector<int32_t> pending{destination};
    std::set<int32_t> seen;
    while (!pending.empty())
    {
        const int32_t id = pending.back();
        pending.pop_back();
        if (id == static_cast<int32_t>(source))
            return true;
        // The seen set keeps a loop that already exists, or two paths meeting at one id, from
        // being expanded twice. Past 4096 distinct ids nothing more is expanded, but the ids still
        // pending are compared with source before the walk ends.
        if (id == -1 || !seen.insert(id).second || seen.size() > 4096)
            continue;
        const SMappableParam* entry = FindMappable(static_cast<uint32_t>(id));
        if (entry == nullptr)
            continue;
        for (uint64_t n = 0; n < entry->mNbMapping && n < 256; ++n)
        {
            int32_t next = -1;
            if (GetMappedDestination(static_cast<uint32_t>(id), next, static_cast<int64_t>(n)))
                pending.push_back(next);
        }
    }
    return false;
}

// Puts one row's settings back to neutral: amount 1, range 0 to 1, and an envelope that is the
// straight line from (0,0) to (1,1). The row's destination is not touched here, so callers write
// that separately through SetMapping.
void ParamMappingMgr::ResetMappingRecord(const SMappingRecord& record)
{
    if (record.mAmountId == -1)
        return;
    SetFloat(kOriginMappingUpdate, record.mAmountId, 1.f);
    SetFloat(kOriginMappingUpdate, record.mBaseValueId, 0.f);
    SetFloat(kOriginMappingUpdate, record.mTotalValueId, 0.f);
    SetFloat(kOriginMappingUpdate, record.mMinValueId, 0.f);
    SetFloat(kOriginMappingUpdate, record.mMaxValueId, 1.f);
    const SMappingEnvelope& e = record.mEnvelope;
    if (e.mXIds.size() < 2 || e.mYIds.size() < 2)
        return;
    SetFloat(kOriginMappingUpdate, e.mXIds[0], 0.f);
    SetFloat(kOriginMappingUpdate, e.mYIds[0], 0.f);
    SetFloat(kOriginMappingUpdate, e.mXIds[1], 1.f);
    SetFloat(kOriginMappingUpdate, e.mYIds[1], 1.f);
    // The selector holds the index of the last point in use divided by the number of points. With
    // 4 points 1/4 is stored, which reads back as 0.25 * 4 = 1, so points 0 and 1 form a single
    // segment and later points are ignored.
    SetFloat(kOriginMappingUpdate, e.mSelectorId, 1.f / static_cast<float>(e.mXIds.size()));
}

// Empties the macro rows, in every slot, that hold destination. The exception needs both the
// source and the row to match, so a second row of the same macro that holds the destination is
// emptied too. Macro group names count from 1, hence the loop bounds.
void ParamMappingMgr::ClearMacroMappingsOnto(int32_t destination, uint32_t exceptSource, int64_t exceptIndex)
{
    BaseParameter* edited = Internal(kRoleMacroEdited);
    const uint32_t macros = ItemCountOf(edited);
    if (edited == nullptr)
        return;
    for (SSlotMappings& record : mSlots)
        for (uint32_t i = 1; i <= macros; ++i)
        {
            // The group is copied, so the lists walked below stay as they were while AssignQuietly
            // changes mappings in the middle of the loop.
            const SMappingGroup group = record.mGroups[MacroGroupName(i)];
            const SMappingFamily* family = mConfig->FindFamily(MacroGroupName(i));
            for (size_t p = 0; p < group.mMappingParamIds.size(); ++p)
            {
                const int32_t source = p < group.mSourceIds.size() ? group.mSourceIds[p] : -1;
                if (source == static_cast<int32_t>(exceptSource) && static_cast<int64_t>(p) == exceptIndex)
                    continue;
                const int32_t held = DestinationOf(IntOf(group.mMappingParamIds[p]),
                                                   family ? family->mSlot : kFamilySlotCurrent, record.mSlot);
                if (held == -1 || held != destination || source == -1)
                    continue;
                const auto taken = static_cast<uint32_t>(source);
                const auto row = static_cast<int32_t>(p);
                // The snapshot has to come before the row is emptied, because that assignment
                // resets the row's amount, range and envelope, and the undo step has nothing else
                // to restore them from.
                const SMovedRow moved = SnapshotRow(taken, row, destination);
                AssignQuietly(taken, -1, row);
                // AssignQuietly has put mQuietAssign back by now, so this test sees the state of
                // the outer assignment. A quiet outer call therefore empties the other rows
                // without adding history steps of its own.
                if (mHost != nullptr && !mQuietAssign && mHost->CanRecordUndo())
                    mHost->AddUndoChange(
                        [this, taken, row] {
                            AssignQuietly(taken, -1, row);
                            return true;
                        },
                        [this, moved] {
                            RestoreMovedRow(moved);
                            return true;
                        },
                        AssignmentUndoName(taken, destination, -1));
            }
        }
}

// Runs an assignment without recording undo steps. The earlier flag value is kept and put back,
// rather than simply cleared, so that quiet calls can nest, and the catch block does the same when
// the assignment throws.
void ParamMappingMgr::AssignQuietly(uint32_t source, int32_t destination, int32_t row)
{
    const bool before = std::exchange(mQuietAssign, true);
    try
    {
        SetMappedParameterModel(source, destination, row);
    }
    catch (...)
    {
        mQuietAssign = before;
        throw;
    }
    mQuietAssign = before;
}

// Records what RestoreMovedRow needs to rebuild a row: its settings by parameter id, the values of
// both ends and the destination's base value. If the row cannot be resolved, the settings stay
// empty and the rest is still filled in.
ParamMappingMgr::SMovedRow ParamMappingMgr::SnapshotRow(uint32_t source, int32_t row, int32_t destination)
{
    SMovedRow moved;
    moved.source = source;
    moved.row = row;
    moved.destination = destination;
    SRowHolder holder;
    if (FindRowHolder(source, row, holder))
    {
        const SMappingRecord& r = holder.record;
        std::vector<int32_t> ids = {r.mAmountId, r.mBaseValueId, r.mTotalValueId, r.mMinValueId, r.mMaxValueId,
                                    r.mEnvelope.mSelectorId};
        ids.insert(ids.end(), r.mEnvelope.mXIds.begin(), r.mEnvelope.mXIds.end());
        ids.insert(ids.end(), r.mEnvelope.mYIds.begin(), r.mEnvelope.mYIds.end());
        for (const int32_t id : ids)
            if (id != -1)
                moved.settings.emplace_back(id, FloatOf(id));
    }
    moved.sourceValue = FloatOf(static_cast<int32_t>(source));
    moved.destinationValue = FloatOf(destination);
    // hadBase tells a stored base of 0 from no stored base at all. Without an entry the restore
    // leaves the base value alone.
    for (const auto& [id, value] : mBaseValues)
        if (id == destination)
        {
            moved.hadBase = true;
            moved.base = value;
        }
    return moved;
}

// Order matters here. The assignment resets the settings of a row in a multi-row source, sets the
// destination's base to 0 and may move the macro, so the saved values must be written after it or
// they would be lost.
void ParamMappingMgr::RestoreMovedRow(const SMovedRow& moved)
{
    // This goes through the full assignment path, so for a source with several rows it also takes
    // the destination away from whichever macro row holds it by then.
    AssignQuietly(moved.source, moved.destination, moved.row);
    for (const auto& [id, value] : moved.settings)
        SetFloat(kOriginMappingUpdate, id, value);
    if (moved.hadBase)
        SetBaseValue(moved.destination, mBaseValues, moved.base);
    SetFloat(kOriginMappingUpdate, static_cast<int32_t>(moved.source), moved.sourceValue);
    SetFloat(kOriginMappingUpdate, moved.destination, moved.destinationValue);
    RefreshMappedParamWidgets(static_cast<int32_t>(moved.source), moved.destination, moved.row);
    if (mPanel != nullptr)
        mPanel->UpdateContent();
}

// Resolves a source and row number to the parameter that holds the destination, its settings
// record, the slot and the present destination. A false result can leave out partly filled, so
// callers use it only after true.
bool ParamMappingMgr::FindRowHolder(uint32_t source, int32_t index, SRowHolder& out)
{
    const int32_t slot = SlotOf(static_cast<int32_t>(source));
    if (slot < 0)
        return false;
    auto entryIt = mSlots[static_cast<size_t>(slot)].mMappables.find(source);
    if (entryIt == mSlots[static_cast<size_t>(slot)].mMappables.end() || entryIt->second.mFamily == nullptr)
        return false;
    out.entry = entryIt->second;
    out.count = out.entry.mNbMapping;
    // An index of -1 means the sole row and is accepted only when the source has at most one; it
    // then becomes row 0. Other negative numbers and rows past the count are refused.
    if ((index >= 0 && static_cast<uint64_t>(index) >= out.count) || (index < 0 && (index != -1 || out.count > 1)))
        return false;
    out.row = index == -1 ? 0 : index;
    // The family's own slot wins, then the slot of the entry, and when both say current the
    // manager's current slot is used. The result for a such a family therefore depends on
    // mCurrentSlot at the time of the call.
    out.slot = out.entry.mFamily->mSlot != kFamilySlotCurrent ? out.entry.mFamily->mSlot : out.entry.mSlot;
    if (out.slot == kFamilySlotCurrent)
        out.slot = static_cast<int32_t>(mCurrentSlot);
    if (!GetMappingRecord(source, out.row, out.holder, out.record))
        return false;
    out.destination = IntOf(out.holder);
    // The holder stores the id relative to a slot, and the slot's offset makes it absolute: a
    // stored 7 in slot 2 becomes 7 + 2 * kParamIdsPerSlot. The value -1 must stay as it is, since
    // adding an offset would turn an empty row into a real id. The sum is unsigned so that it
    // wraps instead of overflowing.
    if (out.destination != -1 && out.slot != kFamilySlotAny)
        out.destination = static_cast<int32_t>(static_cast<uint32_t>(out.destination) +
                                               static_cast<uint32_t>(out.slot) * kParamIdsPerSlot);
    return true;
}

std::string ParamMappingMgr::AssignmentUndoName(uint32_t source, int32_t from, int32_t to)
{
    const ParamDescriptor* d = Descriptor(static_cast<int32_t>(source));
    return (d ? d->mDisplayName : std::string()) + " : " + GetMappedParamDisplayName(from, true) + " --> " +
           GetMappedParamDisplayName(to, true);
}

// The central assignment, which the other routes end in. It resolves the row, refuses loops, frees
// the destination from other macros, records undo, writes the holder, settles the old destination
// and then the new one, and refreshes the display last. A destination of -1 empties the row.
void ParamMappingMgr::SetMappedParameterModel(uint32_t source, int32_t destination, int32_t index)
{
    SRowHolder row;
    if (!FindRowHolder(source, index, row))
        return;
    // The row count h decides the behaviour below: under 2 the source is a plain control that acts
    // on its destination directly, from 2 up it is treated as a macro with a settings record per
    // row. The previous destination is kept in w, and -1 there means the row was empty.
    const uint64_t h = row.count;
    const int32_t l = row.row;
    const int32_t t = row.slot;
    const int32_t u = row.holder;
    const SMappingRecord& record = row.record;
    mMappingModified = true;
    const int32_t w = row.destination;
    if (destination != -1 && WouldMakeCycle(source, destination))
    {
        CLog::Log("macro", CLog::kError, "Refused mapping of ", source, " onto ", destination,
                  ": the destination drives its source");
        return;
    }

    // A destination belongs to one macro: the macro that had it gives it up
    // first, so that an undo gives it back after taking it from this one.
    if (destination != -1 && h >= 2)
        ClearMacroMappingsOnto(destination, source, l);
    // Assigning the destination the row already has records no step. The label is built before
    // SetMapping runs, and the lambdas hold the resolved row l instead of the index passed in,
    // which may have been -1.
    if (mHost && !mQuietAssign && mHost->CanRecordUndo() && w != destination)
    {
        const std::string label = AssignmentUndoName(source, w, destination);
        mHost->AddUndoChange(
            [this, source, destination, l] {
                SetMappedParameterModel(source, destination, l);
                SetCurrentMappedParam(static_cast<int32_t>(source));
                return true;
            },
            [this, source, w, l] {
                SetMappedParameterModel(source, w, l);
                SetCurrentMappedParam(static_cast<int32_t>(source));
                return true;
            },
            label);
    }
    SetMapping(static_cast<uint32_t>(u), t, destination);

    if (w != -1)
    {
        if (h < 2)
            ApplyModulation(2, w, ParamValue(GetOrAddBaseValue(w, mBaseValues, FloatOf(w))), 0);
        else
        {
            // The value is read before the reset, because putting amount, total and envelope back
            // to neutral may move the parameter. What the old destination showed under the macro
            // is thus what it is given as its base.
            const float v = FloatOf(w);
            ResetMappingRecord(record);
            UpdateDestinationBaseValue(2, w, ParamValue(v));
        }
    }
    if (destination != -1)
    {
        ListenToDestination(destination);
        if (h < 2)
            ApplyModulation(2, destination,
                            ParamValue(GetOrAddBaseValue(destination, mBaseValues, FloatOf(destination))), 0);
        else
        {
            // For a destination at 0.7 the total becomes 0.7 in the range 0 to 1 with base 0.
            // UpdateMacroFromDestination then finds position 0.7, and if this is the macro's first
            // used row with the fresh straight envelope, the macro itself moves to 0.7. The
            // destination keeps its value and the macro adapts to it.
            const float v = FloatOf(destination);
            ResetMappingRecord(record);
            // These writes must follow the reset, which sets the total to 0, and come before
            // UpdateMacroFromDestination, which reads the total and the range back from the
            // parameters.
            SetFloat(kOriginMappingUpdate, record.mTotalValueId, v);
            SetFloat(kOriginMappingUpdate, record.mAmountId, 1.f);
            SetFloat(kOriginMappingUpdate, record.mBaseValueId, 0.f);
            SetFloat(kOriginMappingUpdate, record.mMinValueId, 0.f);
            SetFloat(kOriginMappingUpdate, record.mMaxValueId, 1.f);
            SetBaseValue(destination, mBaseValues, 0.f);
            // The macro being assigned, whichever macro the panel shows.
            const auto& macros = mSlots[mCurrentSlot].mMacroParamIds;
            auto it = std::find(macros.begin(), macros.end(), static_cast<int32_t>(source));
            // A source that is not among the current slot's macros gives -1, which
            // UpdateMacroFromDestination replaces with the edited macro. This is why
            // AssignParamToEditedMacro switches mCurrentSlot before it assigns.
            UpdateMacroFromDestination(it != macros.end() ? static_cast<int32_t>(it - macros.begin()) : -1, l);
        }
    }

    RefreshMappedParamWidgets(static_cast<int32_t>(source), destination, l);
    RefreshMappedDisplayName(static_cast<int32_t>(source));
    // The source can itself be a destination, as when a hardware control drives a macro. The
    // widgets of the first link found onto it are refreshed as well, and the search stops there.
    for (const SMappingLink& link : CollectSlotAssignments())
        if (link.mDestinationId == static_cast<int32_t>(source))
        {
            RefreshMappedParamWidgets(link.mSourceId, static_cast<int32_t>(source), l);
            break;
        }
    MarkChanged();
    PublishIfDirty();
    RefreshMacroPanel();
}

// Bends the envelope so that it passes through (x, y) by moving its second point. It returns
// false, with nothing written, when a segment in use already goes through that point or when there
// are too few points to do it.
bool ParamMappingMgr::FitEnvelopeThroughPoint(const SMappingEnvelope& envelope, float x, float y)
{
    const size_t n = envelope.mXIds.size();
    if (n == 0 || envelope.mYIds.size() < n)
        return false;
    // k is the index of the last point in use, so k segments are active. With 4 points a selector
    // of 0.5 gives 2, and a selector of 1 gives 4, which the clamp brings down to 3, the last
    // valid index.
    const int32_t k = std::clamp(
        SaturatingCast<int32_t>(FloatOf(envelope.mSelectorId) * static_cast<float>(n)), 0, static_cast<int32_t>(n) - 1);
    const auto X = [&](size_t i) { return FloatOf(envelope.mXIds[i]); };
    const auto Y = [&](size_t i) { return FloatOf(envelope.mYIds[i]); };
    for (int32_t m = 0; m < k; ++m)
    {
        const float x0 = X(m), x1 = X(m + 1), y0 = Y(m), y1 = Y(m + 1);
        if (x < x0 || x > x1)
            continue;
        if (y0 == y && y1 == y0)
            return false;
        // Solves the segment for the x at which it reaches height y and compares it exactly. On
        // the line from (0,0) to (1,1) the point (0.5, 0.5) gives 0 + 0.5 * 1 / 1 = 0.5, so the
        // envelope stays unchanged.
        if (y1 != y0 && x0 + (y - y0) * (x1 - x0) / (y1 - y0) == x)
            return false;
    }
    if (k == 1 && X(1) != x)
    {
        // Opening a second segment needs a third point.
        if (n < 3)
            return false;
        // The old end point moves to index 2 so that the new point can take index 1 without losing
        // the end of the curve. With 4 points, fitting (0.5, 0.2) into (0,0) to (1,1) sets the
        // selector to 0.5 and leaves (0,0), (0.5,0.2), (1,1). The old values must be read before
        // the writes below.
        const float oldX = X(1), oldY = Y(1);
        SetFloat(kOriginMappingUpdate, envelope.mSelectorId, 2.f / static_cast<float>(n));
        SetFloat(kOriginMappingUpdate, envelope.mXIds[2], oldX);
        SetFloat(kOriginMappingUpdate, envelope.mYIds[2], oldY);
    }
    if (n < 2)
        return false;
    SetFloat(kOriginMappingUpdate, envelope.mXIds[1], x);
    SetFloat(kOriginMappingUpdate, envelope.mYIds[1], y);
    return true;
}

// Works backwards from the value a destination has to a macro position or an envelope that yields
// it. If the macro's destinations are all two-way switches, it looks for a position that suits
// them together; otherwise the first used row moves the macro, and later rows bend their own
// envelope instead. macro counts from 0, with -1 for the edited one.
void ParamMappingMgr::UpdateMacroFromDestination(int32_t macro, int64_t index)
{
    if (macro == -1 && Internal(kRoleMacroEdited) != nullptr)
        macro = EditedMacroNumber() - 1;
    if (index < 0 || mCurrentSlot > 2)
        return;
    auto groupIt = mSlots[mCurrentSlot].mGroups.find(MacroGroupName(macro + 1));
    if (groupIt == mSlots[mCurrentSlot].mGroups.end())
        return;
    const SMappingGroup& g = groupIt->second;
    const SMappingFamily* family = mConfig->FindFamily(groupIt->first);
    const size_t i = static_cast<size_t>(index);
    if (i >= g.mMappingParamIds.size())
        return;
    const auto destinationAt = [&](size_t j) {
        return DestinationOf(IntOf(g.mMappingParamIds[j]), family ? family->mSlot : kFamilySlotCurrent,
                             static_cast<int32_t>(mCurrentSlot));
    };
    const int32_t dest = destinationAt(i);
    if (dest == -1)
        return;
    // The group's lists can differ in length, so a missing entry reads as -1 instead of running
    // past the end.
    const auto at = [](const std::vector<int32_t>& list, size_t j) { return j < list.size() ? list[j] : -1; };
    const int32_t macroParam = at(g.mSourceIds, i);

    const auto isSwitch = [&](int32_t id) {
        BaseParameter* p = Param(id);
        return p && p->IsList() && ItemCountOf(p) == 2;
    };
    // Empty rows do not count against this. One destination that is not a list of exactly two
    // items is enough to choose the continuous branch further down.
    bool allSwitches = true;
    for (size_t j = 0; j < g.mTotalValueIds.size() && j < g.mMappingParamIds.size(); ++j)
    {
        const int32_t d = destinationAt(j);
        if (d != -1 && !isSwitch(d))
            allSwitches = false;
    }

    if (allSwitches)
    {
        SetFloat(kOriginMappingUpdate, at(g.mMinValueIds, i), 0.f);
        SetFloat(kOriginMappingUpdate, at(g.mMaxValueIds, i), 1.f);
        SetFloat(kOriginMappingUpdate, at(g.mAmountIds, i), 1.f);
        // Holds the macro ranges that satisfy the switches handled so far. It starts as the whole
        // travel from 0 to 1 and is narrowed by one switch after another.
        std::vector<std::pair<float, float>> free{{0.f, 1.f}};
        for (size_t j = 0; j < g.mTotalValueIds.size() && j < g.mMappingParamIds.size(); ++j)
        {
            const int32_t d = destinationAt(j);
            if (d == -1 || !isSwitch(d) || j >= g.mEnvelopes.size())
                continue;
            const float v = FloatOf(d);
            const SMappingEnvelope& e = g.mEnvelopes[j];
            const size_t n = std::min(e.mXIds.size(), e.mYIds.size());
            const int32_t k = n == 0 ? 0
                                     : std::clamp(SaturatingCast<int32_t>(FloatOf(e.mSelectorId) * float(n)), 0,
                                                  static_cast<int32_t>(n) - 1);
            std::vector<std::pair<float, float>> collected;
            // A segment counts for a switch when its starting height equals the present switch
            // value, so the envelope is read as steps. If no segment matches, collected stays
            // empty and so does free from then on.
            for (int32_t m = 0; m < k; ++m)
                if (FloatOf(e.mYIds[m]) == v)
                    collected.emplace_back(FloatOf(e.mXIds[m]), FloatOf(e.mXIds[m + 1]));
            std::vector<std::pair<float, float>> next;
            for (const auto& [a0, a1] : free)
                for (const auto& [b0, b1] : collected)
                {
                    // Suppose one switch needs 0.5 to 1 and the next 0 to 0.75. The overlap runs
                    // from max(0.5, 0) to min(1, 0.75), that is 0.5 to 0.75, and the macro would
                    // be set to 0.5. Ranges that merely touch have no width and are dropped.
                    const float lo = std::max(a0, b0), hi = std::min(a1, b1);
                    if (lo < hi)
                        next.emplace_back(lo, hi);
                }
            free = std::move(next);
        }
        if (!free.empty())
            SetFloat(kOriginMappingUpdate, macroParam, free.front().first);
        else
        {
            // No position suits the switches together, so the macro goes to 1 and the last
            // envelope point in use takes the present value of its switch. This covers the rows up
            // to the one being assigned, not those after it.
            SetFloat(kOriginMappingUpdate, macroParam, 1.f);
            for (size_t j = 0; j <= i && j < g.mEnvelopes.size(); ++j)
            {
                const int32_t d = destinationAt(j);
                if (d == -1 || !isSwitch(d))
                    continue;
                const SMappingEnvelope& e = g.mEnvelopes[j];
                const size_t n = e.mXIds.size();
                const int32_t k = n == 0 ? 0
                                         : std::clamp(SaturatingCast<int32_t>(FloatOf(e.mSelectorId) * float(n)), 0,
                                                      static_cast<int32_t>(n) - 1);
                if (static_cast<size_t>(k) < e.mYIds.size())
                    SetFloat(kOriginMappingUpdate, e.mYIds[static_cast<size_t>(k)], FloatOf(d));
            }
        }
        return;
    }

    const float T = FloatOf(at(g.mTotalValueIds, i));
    const float L = FloatOf(at(g.mMinValueIds, i));
    const float H = FloatOf(at(g.mMaxValueIds, i));
    // Maps the signed width of the range onto 0 to 1: a full range 0 to 1 gives 1, equal ends give
    // 0.5, and a reversed range 1 to 0 gives 0.
    SetFloat(kOriginMappingUpdate, at(g.mAmountIds, i), (H - L) * 0.5f + 0.5f);
    // P is where the total lies within the range. With L = 0.2, H = 0.6 and T = 0.5 it is 0.3 /
    // 0.4 = 0.75. Equal ends would divide by zero, so they count as 1.
    const float P = H == L ? 1.f : (T - L) / (H - L);
    // Only a row with no used row before it may move the macro. Moving it for a later row would
    // also shift the destinations that the earlier rows already drive.
    bool first = true;
    for (size_t j = 0; j < i; ++j)
        if (destinationAt(j) != -1)
            first = false;
    if (i >= g.mEnvelopes.size())
        return;
    const SMappingEnvelope& e = g.mEnvelopes[i];
    const size_t n = std::min(e.mXIds.size(), e.mYIds.size());
    if (first)
    {
        const int32_t k = n == 0 ? 0
                                 : std::clamp(SaturatingCast<int32_t>(FloatOf(e.mSelectorId) * float(n)), 0,
                                              static_cast<int32_t>(n) - 1);
        float value = -1.f;
        // Searches for the macro position at which the envelope gives P and stops at the first
        // segment that reaches it. On a segment from (0,0) to (0.5,1), P = 0.75 gives 0 + 0.75 *
        // 0.5 / 1 = 0.375. A flat segment at P has no single answer, so its start is taken.
        for (int32_t m = 0; m < k && value == -1.f; ++m)
        {
            const float x0 = FloatOf(e.mXIds[m]), x1 = FloatOf(e.mXIds[m + 1]);
            const float y0 = FloatOf(e.mYIds[m]), y1 = FloatOf(e.mYIds[m + 1]);
            if (y0 == P && y1 == y0)
                value = x0;
            else if (y1 != y0 && P >= std::min(y0, y1) && P <= std::max(y0, y1))
                value = x0 + (P - y0) * (x1 - x0) / (y1 - y0);
        }
        SetFloat(kOriginMappingUpdate, macroParam, value);
    }
    else if (n >= 2)
    {
        // From here the macro stays at M and the row's envelope is changed so that M yields P.
        const float M = FloatOf(macroParam);
        const float y0 = FloatOf(e.mYIds[0]), y1 = FloatOf(e.mYIds[1]);
        if (M == 1.f)
        {
            // With the macro at the top, the end of a single segment can carry the value: the
            // second point becomes (1, P) and the selector goes back to one segment.
            SetFloat(kOriginMappingUpdate, e.mSelectorId, 1.f / static_cast<float>(e.mXIds.size()));
            SetFloat(kOriginMappingUpdate, e.mYIds[1], P);
            SetFloat(kOriginMappingUpdate, e.mXIds[1], 1.f);
        }
        else if (FitEnvelopeThroughPoint(e, M, P) && y0 == y1)
        {
            // y0 and y1 were read before the fit, so the condition concerns the shape the row had.
            // A flat start is kept flat by lifting point 0 to P as well, and it reaches at least
            // to 0.5: with M = 0.2 the second point ends up at 0.5.
            SetFloat(kOriginMappingUpdate, e.mYIds[0], P);
            SetFloat(kOriginMappingUpdate, e.mXIds[1], std::max(M, 0.5f));
        }
    }
    ApplyModulation(2, dest, ParamValue(L), 0);
}

// ---------------------------------------------------------------------------
// Macro queries

bool ParamMappingMgr::MacroHasDestination(uint64_t n)
{
    // The clamp keeps the index within the slots 0 to 2, so a larger selection is answered from
    // slot 2. n counts from 0 whereas the group names count from 1.
    const SSlotMappings& record = mSlots[std::min<uint32_t>(mSelectedSlot, 2)];
    if (n >= record.mMacroParamIds.size())
        return false;
    auto it = record.mGroups.find(MacroGroupName(static_cast<int64_t>(n + 1)));
    if (it == record.mGroups.end())
        return false;
    for (int32_t holder : it->second.mMappingParamIds)
        if (IntOf(holder) != -1)
            return true;
    return false;
}

bool ParamMappingMgr::MacroHasReservedDestination(uint64_t n)
{
    const SSlotMappings& record = mSlots[std::min<uint32_t>(mSelectedSlot, 2)];
    if (n >= record.mMacroParamIds.size())
        return false;
    auto it = record.mGroups.find(MacroGroupName(static_cast<int64_t>(n + 1)));
    if (it == record.mGroups.end())
        return false;
    // Values below -1 are neither empty nor an ordinary id. MacroHasDestination tests against -1
    // alone, so a row found here makes that query true as well.
    for (int32_t holder : it->second.mMappingParamIds)
        if (IntOf(holder) < -1)
            return true;
    return false;
}

bool ParamMappingMgr::AnyMacroHasDestination()
{
    const uint32_t count = ItemCountOf(Internal(kRoleMacroEdited));
    for (uint32_t i = 0; i < count; ++i)
        if (MacroHasDestination(i))
            return true;
    return false;
}

bool ParamMappingMgr::AnyMacroHasReservedDestination()
{
    const uint32_t count = ItemCountOf(Internal(kRoleMacroEdited));
    for (uint32_t i = 0; i < count; ++i)
        if (MacroHasReservedDestination(i))
            return true;
    return false;
}

// Copies the group out, so later changes to the mappings do not show in the caller's copy. On
// false, out is left as it was.
bool ParamMappingMgr::GetEditedMacroGroup(SMappingGroup& out)
{
    if (mSelectedSlot > 2)
        return false;
    auto it = mSlots[mSelectedSlot].mGroups.find(MacroGroupName(EditedMacroNumber()));
    if (it == mSlots[mSelectedSlot].mGroups.end())
        return false;
    out = it->second;
    return true;
}

// Looks in slot 0 whatever slot is selected, but with the same edited macro number as
// GetEditedMacroGroup.
bool ParamMappingMgr::GetMainSlotEditedMacroGroup(SMappingGroup& out)
{
    auto it = mSlots[0].mGroups.find(MacroGroupName(EditedMacroNumber()));
    if (it == mSlots[0].mGroups.end())
        return false;
    out = it->second;
    return true;
}

void ParamMappingMgr::SelectEditedMacro(uint64_t index)
{
    BaseParameter* p = Internal(kRoleMacroEdited);
    if (p == nullptr || mParamManager == nullptr)
        return;
    const uint32_t n = ItemCountOf(p);
    // The edited macro is a normalised parameter: index 2 of 4 becomes 2 / 3. With one item or
    // none the divisor would be zero or wrap around, so 0 is used.
    const float value = n <= 1 ? 0.f : static_cast<float>(index) / static_cast<float>(n - 1);
    mParamManager->performEdit(static_cast<ParamChangeOrigin>(10), p->GetId(), ParamValue(value));
}

// Finds which hardware row drives the macro in slot 0, takes the control on the same row in the
// current slot, and follows it two steps: to what it drives, and to what that drives in turn.
// Callers must set mCurrentSlot to the part they want first; -1 means the chain breaks somewhere.
int32_t ParamMappingMgr::FindDefaultMacroDestination(uint64_t index)
{
    auto hw0 = mSlots[0].mGroups.find(kHardwareMappedGroup);
    if (hw0 == mSlots[0].mGroups.end() || hw0->second.mMappingParamIds.empty() ||
        index >= mSlots[0].mMacroParamIds.size())
        return -1;
    const int32_t macro = mSlots[0].mMacroParamIds[index];
    const SMappingFamily* family = mConfig->FindFamily(kHardwareMappedGroup);
    size_t position = 0;
    bool found = false;
    for (; position < hw0->second.mMappingParamIds.size(); ++position)
        if (DestinationOf(IntOf(hw0->second.mMappingParamIds[position]), family ? family->mSlot : kFamilySlotCurrent,
                          0) == macro)
        {
            found = true;
            break;
        }
    if (!found || mCurrentSlot > 2)
        return -1;
    auto hw = mSlots[mCurrentSlot].mGroups.find(kHardwareMappedGroup);
    if (hw == mSlots[mCurrentSlot].mGroups.end() || position >= hw->second.mSourceIds.size())
        return -1;
    int32_t first = -1, second = -1;
    if (!GetUniqueMappedDestination(static_cast<uint32_t>(hw->second.mSourceIds[position]), first) ||
        !GetUniqueMappedDestination(static_cast<uint32_t>(first), second))
        return -1;
    return second;
}

// A destination another macro drove is this one's now: the line says so, as
// the other macro's row went without a word.
void ParamMappingMgr::ShowDestinationsTaken(int32_t destination, const std::vector<uint32_t>& driversBefore)
{
    if (mHost == nullptr || destination == -1)
        return;
    // The sources that drove the destination before and no longer do are the ones that lost it.
    // The earlier list must therefore be gathered before the assignment, as
    // AssignParamToEditedMacro does.
    const std::vector<uint32_t> driversAfter = GetMappedParamsForDestination(static_cast<uint32_t>(destination));
    for (const uint32_t source : driversBefore)
    {
        if (std::find(driversAfter.begin(), driversAfter.end(), source) != driversAfter.end())
            continue;
        // The macro as its knob and the editor's column are labelled, and
        // by its number when a name stands in for it.
        const BaseParameter* macro = Param(static_cast<int32_t>(source));
        const ParamDescriptor* d = Descriptor(static_cast<int32_t>(source));
        const std::string label = macro != nullptr ? macro->GetName() : std::string();
        const std::string number = d != nullptr ? d->mDisplayName : std::string();
        // A macro labelled Brightness whose descriptor says Macro 1 is shown as "Brightness (Macro
        // 1)". When the two are equal, or one is empty, a single name is enough.
        std::string from = !label.empty() ? label : number;
        if (!label.empty() && !number.empty() && label != number)
            from += " (" + number + ")";
        const std::string name = GetMappedParamDisplayName(destination, true);
        if (!from.empty() && !name.empty())
            mHost->ShowMappingNotice(name + " moved from " + from);
    }
}

// Adds a destination to the edited macro of the selected slot. An id already on one of its rows is
// just selected, so the macro does not get it twice; a new one goes on the row after the last used
// one.
void ParamMappingMgr::AssignParamToEditedMacro(int32_t id)
{
    if (id == -1 || mSelectedSlot > 2)
        return;
    auto it = mSlots[mSelectedSlot].mGroups.find(MacroGroupName(EditedMacroNumber()));
    if (it == mSlots[mSelectedSlot].mGroups.end())
        return;
    if (mSelectedSlot != 0 && SlotOf(id) == 0)
    {
        CLog::Log("macro", CLog::kWarning, "Cannot assign main parameter on a macro of a part.");
        return;
    }
    const SMappingGroup group = it->second;
    if (group.mMappingParamIds.empty())
        return;
    const SMappingFamily* family = mConfig->FindFamily(it->first);
    const int32_t familySlot = family ? family->mSlot : kFamilySlotCurrent;
    int32_t lastUsed = -1;
    for (size_t row = 0; row < group.mMappingParamIds.size(); ++row)
    {
        const int32_t held = DestinationOf(IntOf(group.mMappingParamIds[row]), familySlot,
                                           static_cast<int32_t>(mSelectedSlot));
        if (held == id)
        {
            SelectDestination(id);
            if (mPanel != nullptr)
                mPanel->UpdateContent();
            return;
        }
        if (held != -1)
            lastUsed = static_cast<int32_t>(row);
    }
    // Gaps are not filled: with rows 0 and 2 in use, lastUsed is 2 and the new destination goes to
    // row 3. When the last row is taken nothing is assigned.
    const size_t row = static_cast<size_t>(lastUsed + 1);
    if (row >= group.mMappingParamIds.size() || group.mSourceIds.empty() || group.mSourceIds[0] == -1)
        return;
    const uint32_t previousSlot = mCurrentSlot;
    const std::vector<uint32_t> driversBefore = GetMappedParamsForDestination(static_cast<uint32_t>(id));
    // SetMappedParameterModel and UpdateMacroFromDestination look macros up in mCurrentSlot, so it
    // must equal the selected slot during the assignment. The previous slot is put back straight
    // afterwards.
    mCurrentSlot = mSelectedSlot;
    SetCurrentMappedParamId(group.mSourceIds[0]);
    SetMappedParameterModel(static_cast<uint32_t>(group.mSourceIds[0]), id, static_cast<int32_t>(row));
    mCurrentSlot = previousSlot;
    ShowDestinationsTaken(id, driversBefore);
    SelectDestination(id);
    // One assignment, one destination: the panel leaves its assign mode.
    if (mPanel != nullptr)
        mPanel->QuitAssignMode();
}

// ---------------------------------------------------------------------------
// Macro panel

namespace
{
template <typename T>
T At(const std::vector<T>& list, size_t i, T missing)
{
    return i < list.size() ? list[i] : missing;
}
} // namespace

void ParamMappingMgr::BindPanelRows(const SMappingGroup& group, size_t rows)
{
    static const SMappingEnvelope kNoEnvelope;
    // Rows beyond the end of a list are bound with -1 or the shared empty envelope, so a short
    // list cannot leave a panel row with an earlier binding.
    for (size_t r = 0; r < rows; ++r)
        mPanel->BindRow(r, At(group.mMinValueIds, r, -1), At(group.mMaxValueIds, r, -1), At(group.mSourceIds, r, -1),
                        r < group.mEnvelopes.size() ? group.mEnvelopes[r] : kNoEnvelope);
}

void ParamMappingMgr::BindPanelMacros(const SSlotMappings& record)
{
    const size_t count = std::min({mPanel->GetMacroCount(), record.mMacroParamIds.size(),
                                   record.mMacroNameParamIds.size()});
    for (size_t i = 0; i < count; ++i)
        mPanel->BindMacro(i, record.mMacroParamIds[i], record.mMacroNameParamIds[i]);
}

// Rebuilds the panel from the mappings of the edited macro: bindings, row labels, highlights and
// the buttons of that macro. Without such a group the row labels are closed and nothing further is
// bound.
void ParamMappingMgr::RefreshMacroPanel()
{
    if (!PanelOpen())
        return;
    const bool bothParts = mHost && mHost->IsMultiPreset() &&
                           (mHost->GetPresetInstrument(0) == 1 || mHost->GetPresetInstrument(0) == 60) &&
                           mHost->GetPresetInstrument(1) != 0 && mHost->GetPresetInstrument(2) != 0;
    HighlightDestination(-1, false);
    SMappingGroup group;
    if (!GetEditedMacroGroup(group))
    {
        for (size_t r = 0; r < mPanel->GetRowCount(); ++r)
            mPanel->CloseRowLabel(r);
        return;
    }
    if (mSelectedSlot != 0 && mPartMappingEnabled == 0)
        SetMappingInProgress(false);
    const BaseParameter* published = Internal(kRoleCurrentMapAssignTarget);
    // The id travels as a float parameter and is converted back here, before SetCurrentMappedParam
    // is called below. Without that parameter the target is -1 and no row is marked as current.
    const int32_t target = published ? SaturatingCast<int32_t>(FloatOf(static_cast<int32_t>(published->GetId()))) : -1;
    const size_t rows = std::min(group.mSourceIds.size(), mPanel->GetRowCount());
    if (rows > 0)
        SetCurrentMappedParam(group.mSourceIds[0]);
    BindPanelRows(group, rows);
    bool anyNamed = false;
    for (size_t r = 0; r < rows; ++r)
    {
        int32_t destination = -1;
        if (group.mSourceIds[r] == -1 ||
            !GetMappedDestination(static_cast<uint32_t>(group.mSourceIds[r]), destination, static_cast<int64_t>(r)) ||
            destination == -1)
        {
            mPanel->SetRowLabel(r, {}, false);
            continue;
        }
        std::string name = GetMappedParamDisplayName(destination, false);
        const int32_t slot = SlotOf(destination);
        const bool partSlot = slot == 1 || slot == 2;
        if (partSlot)
        {
            const SSlotMappings& part = mSlots[static_cast<size_t>(slot)];
            // A destination that is itself a macro of a part appears under the name given to that
            // macro, when there is one, instead of its parameter name.
            const auto it = std::find(part.mMacroParamIds.begin(), part.mMacroParamIds.end(), destination);
            const size_t index = static_cast<size_t>(it - part.mMacroParamIds.begin());
            if (it != part.mMacroParamIds.end() && index < part.mMacroNames.size() && !part.mMacroNames[index].empty())
                name = part.mMacroNames[index];
        }
        if (!name.empty())
        {
            anyNamed = true;
            // With both parts in play equal names could be confused, so the part number goes in
            // front: Timbre in slot 2 reads "P2 Timbre".
            if (bothParts && partSlot)
                name = "P" + std::to_string(slot) + " " + name;
        }
        mPanel->SetRowLabel(r, name, target != -1 && destination == target);
        HighlightDestination(destination, true);
    }
    if (mSelectedSlot > 2)
        return;
    BindPanelMacros(mSlots[mSelectedSlot]);
    const int32_t edited = EditedMacroNumber() - 1;
    if (edited >= 0 && static_cast<size_t>(edited) < mPanel->GetMacroCount())
        mPanel->EnableMacroButtons(static_cast<size_t>(edited), anyNamed);
}

void ParamMappingMgr::RefreshMacroPanelButtons()
{
    if (!PanelOpen() || mSelectedSlot > 2)
        return;
    const BaseParameter* assign = Controller(kControllerMidiAssign);
    const bool assigning = assign && FloatOf(static_cast<int32_t>(assign->GetId())) > 0.f;
    // While assignment is on, macros without a destination get their buttons enabled too, since
    // they can then receive one.
    for (size_t i = 0; i < mPanel->GetMacroCount(); ++i)
        mPanel->EnableMacroButtons(i, assigning || MacroHasDestination(i));
    if (mPanel->IsShowing())
        RefreshMacroPanel();
}

void ParamMappingMgr::AssignToCurrentMappedParam(int32_t id)
{
    if (mMapAssignTargetId != -1)
        SetMappedParameterModel(static_cast<uint32_t>(mMapAssignTargetId), id, 0);
    SelectDestination(id);
}

bool ParamMappingMgr::AssignDestinationByName(const std::string& sourceName, const std::string& destinationName,
                                              int64_t row, int32_t depth)
{
    return ChooseDestinationByName(sourceName, destinationName, row, depth) == EDestinationChoice::kAssigned;
}

// Assigns by name. An unknown source returns early and leaves the mappings alone, but an unknown
// destination name leaves destination at -1 and goes on, which empties the row and still reports
// kNotFound.
ParamMappingMgr::EDestinationChoice ParamMappingMgr::ChooseDestinationByName(const std::string& sourceName,
                                                                             const std::string& destinationName,
                                                                             int64_t row, int32_t depth)
{
    SetMappingInProgress(false);
    uint32_t source = 0;
    if (!mDescProxy->FindParamId(0, sourceName, source))
        return EDestinationChoice::kNotFound;
    const SMappableParam* entry = FindMappable(source);
    if (entry == nullptr || entry->mFamily == nullptr)
        return EDestinationChoice::kNotFound;
    int32_t slot = entry->mFamily->mSlot;
    if (slot < 0)
        slot = entry->mSlot < 0 ? static_cast<int32_t>(mCurrentSlot) : entry->mSlot;
    uint32_t found = 0;
    int32_t destination = -1;
    const bool named = slot <= 2 && mDescProxy->FindParamId(static_cast<uint32_t>(slot), destinationName, found);
    if (named)
    {
        destination = static_cast<int32_t>(found);
        // Follows up to depth mappings on from the named parameter: with depth 1, naming a control
        // that drives X selects X. The walk ends early at a parameter that is not a source, and a
        // step without a unique destination gives -1.
        for (int32_t step = 0; step < depth && destination != -1 && IsSource(destination); ++step)
        {
            int32_t next = -1;
            destination = GetUniqueMappedDestination(static_cast<uint32_t>(destination), next) ? next : -1;
        }
    }
    // A choice that would close a loop is refused below: it raises no flag
    // and names no step, so no empty step and no name left for the next edit.
    if (destination != -1 && WouldMakeCycle(source, destination))
    {
        CLog::Log("macro", CLog::kError, "Refused mapping of ", sourceName, " onto ", destinationName,
                  ": the destination drives its source");
        return EDestinationChoice::kRefused;
    }
    if (BaseParameter* changed =
            mHost ? mHost->GetControllerParameter(kControllerHardwareMappingChanged, mSelectedSlot) : nullptr)
    {
        // The flag is no setting of the musician's: it joins the assignment's
        // history step, under the assignment's name, and makes no step of its
        // own when the row keeps its destination.
        SRowHolder held;
        // The row must be read before the assignment below, as afterwards it would hold the new
        // destination and no change could be seen.
        const bool changes = FindRowHolder(source, static_cast<int32_t>(row), held) && held.destination != destination;
        if (changes && mHost->CanRecordUndo())
            mHost->NameNextUndoStep(AssignmentUndoName(source, held.destination, destination));
        SetFloat(changes ? 10 : kOriginInternal, static_cast<int32_t>(changed->GetId()), 1.f);
    }
    SetMappedParameterModel(source, destination, static_cast<int32_t>(row));
    if (mHost)
        mHost->MarkPresetModified();
    return named ? EDestinationChoice::kAssigned : EDestinationChoice::kNotFound;
}

void ParamMappingMgr::SetPartMappingFlag(int32_t on)
{
    mPartMappingEnabled = on;
    if (on == 0 && mSelectedSlot != 0)
        SetMappingInProgress(false);
}

// Gives macros of slot 0 their default destinations and names. A parts value of 0 covers both
// parts, 1 or 2 a single one. Both slot members are set to 0 for the duration, because the methods
// called here read them, and they are put back on both ways out.
bool ParamMappingMgr::ResetMacros(int32_t parts, uint64_t index, bool thisMacroOnly)
{
    const uint32_t selected = mSelectedSlot, current = mCurrentSlot;
    mSelectedSlot = mCurrentSlot = 0;
    const uint64_t count = mSlots[0].mMacroParamIds.size();
    const auto restore = [&] {
        mSelectedSlot = selected;
        mCurrentSlot = current;
    };
    uint64_t first = 0, last = count;
    if (thisMacroOnly)
    {
        if (index >= count)
        {
            CLog::Log("common", CLog::kError, "Trying to generate macro at ", index);
            restore();
            return false;
        }
        first = index;
        last = index + 1;
    }
    for (uint64_t b = first; b < last; ++b)
    {
        // AssignParamToEditedMacro works on the edited macro, so the selection has to move before
        // the assignments of this round.
        SelectEditedMacro(b);
        const std::string name = DefaultMacroName(b);
        if (parts == 0 || parts == 1)
        {
            // The current slot is 1 only while the default is looked up, since
            // FindDefaultMacroDestination reads the part from it. A lookup that gives -1 is
            // ignored by the assignment, and the name is written regardless.
            mCurrentSlot = 1;
            const int32_t destination = FindDefaultMacroDestination(b);
            mCurrentSlot = 0;
            AssignParamToEditedMacro(destination);
            if (b < mSlots[0].mMacroNameParamIds.size() && mSlots[0].mMacroNameParamIds[b] != -1 && mParamManager)
                WriteMacroName(*mParamManager, *mDescProxy, static_cast<uint32_t>(mSlots[0].mMacroNameParamIds[b]),
                               name);
        }
        // When both parts are handled, this destination goes on a row after the one part 1
        // received. The name is not written here, so resetting part 2 alone keeps the macro's
        // present name.
        if (parts == 0 || parts == 2)
        {
            mCurrentSlot = 2;
            const int32_t destination = FindDefaultMacroDestination(b);
            mCurrentSlot = 0;
            AssignParamToEditedMacro(destination);
        }
    }
    restore();
    return true;
}

} // namespace Quarvin::WrapperLib
