/*
 * Predicts, from an immutable snapshot of the mapping tables, what the destinations of a source
 * become when it takes a new value, and hands such snapshots from one thread to another.
 * PredictDestinationValues seeds the base values in the scratch, then PredictInto and
 * PredictDestination call each other along the chain of sources and append results to the caller's
 * list. MappingSnapshotPublisher swaps the current copy atomically and counts readers to know when
 * the old one can be deleted.
 */
#include "Macros/MappingSnapshot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <thread>

namespace Quarvin::WrapperLib
{

// Binary search, so mSources must be sorted by id. The returned pointer lies inside the snapshot
// and lives no longer than it.
const MappingSnapshot::Source* MappingSnapshot::FindSource(uint32_t id) const
{
    auto it = std::lower_bound(mSources.begin(), mSources.end(), id,
                               [](const Source& s, uint32_t value) { return s.mId < value; });
    return it != mSources.end() && it->mId == id ? &*it : nullptr;
}

// The reserved capacities act as limits: rows and base values that do not fit are dropped rather
// than growing the vectors.
PredictionScratch::PredictionScratch()
{
    mBaseValues.reserve(512);
    mRows.reserve(256);
}

float RowContribution(float amount, float sourceValue, float selector, const float* xs, const float* ys,
                      size_t points, bool twoState) noexcept
{
    const float s = sourceValue;
    float e = s;
    if (points > 0)
    {
        const float scaled = selector * static_cast<float>(points);
        int64_t active = std::numeric_limits<int32_t>::min();
        // The cast truncates: selector 0.5 with 4 points gives 2 active segments; 1.0 gives 4, cut
        // to 3 below because 4 points bound 3 segments. NaN or an out-of-range product leaves
        // active negative, so the source value passes unbent.
        if (std::isfinite(scaled) && scaled > -2147483648.f && scaled < 2147483648.f)
            active = static_cast<int64_t>(scaled);
        active = std::min<int64_t>(active, static_cast<int64_t>(points) - 1);
        for (int64_t i = 0; i < active; ++i)
        {
            const float u = xs[i], v = xs[i + 1], h = ys[i], w = ys[i + 1];
            // A segment without width would divide by zero.
            if (u == v)
                continue;
            // Segments include their left end but not their right, so a source at exactly 1 would
            // miss a segment ending there; it takes that segment's end value instead.
            if (s != 1.f)
            {
                // From (0, 0) to (0.5, 1), source 0.25 gives 0.25 * 1 / 0.5 + 0 = 0.5; a two-state
                // destination keeps the left value 0.
                if (u <= s && s < v)
                    e = twoState ? h : (s - u) * (w - h) / (v - u) + h;
            }
            else if (v == 1.f)
                e = w;
            else if (u <= 1.f && 1.f < v)
                e = twoState ? h : (1.f - u) * (w - h) / (v - u) + h;
        }
    }
    return (2.f * amount - 1.f) * e;
}

namespace
{

constexpr size_t kMaxEnvelopePoints = 64;

float ClampTotal(float total)
{
    // The negated test also turns NaN into 0.
    if (!(total >= 0.f))
        return 0.f;
    return total > 1.f ? 1.f : total;
}

float ReadOr(const AudioValueReader& read, int32_t id, float fallback)
{
    float value = fallback;
    if (id == -1)
        return fallback;
    if (!read(static_cast<uint32_t>(id), value))
        return fallback;
    return value;
}

// A miss stores the fallback while there is room, so later visits to the destination within one
// prediction start from the same base.
float FindBase(std::vector<std::pair<uint32_t, float>>& bases, uint32_t id, float fallback)
{
    for (const auto& [key, value] : bases)
        if (key == id)
            return value;
    if (bases.size() < bases.capacity())
        bases.emplace_back(id, fallback);
    return fallback;
}

void SetBase(std::vector<std::pair<uint32_t, float>>& bases, uint32_t id, float value)
{
    for (auto& [key, stored] : bases)
        if (key == id)
        {
            stored = value;
            return;
        }
    if (bases.size() < bases.capacity())
        bases.emplace_back(id, value);
}

void Append(std::vector<std::pair<int32_t, float>>& out, int32_t id, float value)
{
    if (out.size() < out.capacity())
        out.emplace_back(id, value);
}

void PredictInto(const MappingSnapshot& snapshot, uint32_t source, float value, const AudioValueReader& read,
                 std::vector<std::pair<int32_t, float>>& out, PredictionScratch& scratch, uint32_t depth) noexcept;

void PredictDestination(const MappingSnapshot& snapshot, uint32_t source, float value, int32_t destination,
                        const AudioValueReader& read, std::vector<std::pair<int32_t, float>>& out,
                        PredictionScratch& scratch, uint32_t depth) noexcept
{
    // Rows onto the destination; the list is rebuilt at each level.
    scratch.mRows.clear();
    for (const MappingSnapshot::Row& row : snapshot.mRows)
        if (row.mDestination == destination && scratch.mRows.size() < scratch.mRows.capacity())
            scratch.mRows.push_back(&row);

    const MappingSnapshot::Row* own = nullptr;
    for (const MappingSnapshot::Row* row : scratch.mRows)
        if (row->mSource == static_cast<int32_t>(source))
        {
            own = row;
            break;
        }
    const float current = ReadOr(read, destination, 0.f);
    float base = 0.f;
    // A row from this source without an amount parameter sets the base directly; otherwise the
    // base is the remembered one, or the destination's current value.
    if (own == nullptr || own->mAmount != -1)
        base = FindBase(scratch.mBaseValues, static_cast<uint32_t>(destination), current);
    else
    {
        SetBase(scratch.mBaseValues, static_cast<uint32_t>(destination), value);
        base = value;
    }

    float sum = 0.f;
    std::array<float, kMaxEnvelopePoints> xs{}, ys{};
    for (const MappingSnapshot::Row* row : scratch.mRows)
    {
        if (row->mSource == -1 || row->mAmount == -1 || row->mSelector == -1)
            continue;
        // The driving source counts with its predicted value, the others as they read now.
        const float sourceValue =
            row->mSource == static_cast<int32_t>(source) ? value : ReadOr(read, row->mSource, 0.f);
        const size_t points = std::min({row->mXIds.size(), row->mYIds.size(), kMaxEnvelopePoints});
        for (size_t i = 0; i < points; ++i)
        {
            xs[i] = ReadOr(read, row->mXIds[i], 0.f);
            ys[i] = ReadOr(read, row->mYIds[i], 0.f);
        }
        sum += RowContribution(ReadOr(read, row->mAmount, 0.5f), sourceValue, ReadOr(read, row->mSelector, 0.f),
                               xs.data(), ys.data(), points, row->mTwoStateDestination);
    }
    // Base 0.3 with contributions 0.4 and 0.5 sums to 1.2 and is clamped to 1.
    const float total = ClampTotal(base + sum);
    Append(out, destination, total);
    // Sources of rows without an amount follow the base, not the total.
    for (const MappingSnapshot::Row* row : scratch.mRows)
        if (row->mSource != -1 && row->mAmount == -1)
            Append(out, row->mSource, base);
    // This must stay last: the recursion clears and refills scratch.mRows, which the loops above
    // iterate.
    if (snapshot.FindSource(static_cast<uint32_t>(destination)) != nullptr)
        PredictInto(snapshot, static_cast<uint32_t>(destination), total, read, out, scratch, depth + 1);
}

void PredictInto(const MappingSnapshot& snapshot, uint32_t source, float value, const AudioValueReader& read,
                 std::vector<std::pair<int32_t, float>>& out, PredictionScratch& scratch, uint32_t depth) noexcept
{
    // Chains of sources are refused when they would loop; the depth cap
    // guards against any that slipped through.
    if (depth >= kMaxPredictionDepth)
        return;
    const MappingSnapshot::Source* entry = snapshot.FindSource(source);
    if (entry == nullptr)
        return;
    for (int32_t destination : entry->mDestinations)
        if (destination != -1)
            PredictDestination(snapshot, source, value, destination, read, out, scratch, depth);
}

} // namespace

// Results are added after whatever out already holds. An exception from read would end the
// program, as this is noexcept.
void PredictDestinationValues(const MappingSnapshot& snapshot, uint32_t source, float value,
                              const AudioValueReader& read, std::vector<std::pair<int32_t, float>>& out,
                              PredictionScratch& scratch) noexcept
{
    scratch.mBaseValues.clear();
    // Capping at the capacity keeps the insert from reallocating.
    const size_t count = std::min(snapshot.mBaseValues.size(), scratch.mBaseValues.capacity());
    scratch.mBaseValues.insert(scratch.mBaseValues.end(), snapshot.mBaseValues.begin(),
                               snapshot.mBaseValues.begin() + static_cast<std::ptrdiff_t>(count));
    PredictInto(snapshot, source, value, read, out, scratch, 0);
}

MappingSnapshotPublisher::MappingSnapshotPublisher() : mCurrent(new MappingSnapshot) {}

// Does not wait for readers, so every Reader must be gone first.
MappingSnapshotPublisher::~MappingSnapshotPublisher()
{
    delete mCurrent.exchange(nullptr);
}

// Takes ownership of snapshot, which must not be null because Reader dereferences it unchecked.
// The wait covers readers of the new copy too, so a thread holding a Reader would wait here
// forever.
void MappingSnapshotPublisher::Publish(std::unique_ptr<MappingSnapshot> snapshot)
{
    MappingSnapshot* old = mCurrent.exchange(snapshot.release(), std::memory_order_seq_cst);
    // A reader that started before the exchange may still hold the old copy;
    // one that starts after it sees the new one.
    while (mReaders.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
    delete old;
}

MappingSnapshotPublisher::Reader::Reader(const MappingSnapshotPublisher& publisher) noexcept
    : mPublisher(publisher)
{
    // Count first, then load: in the reverse order Publish could see no readers and delete the
    // copy between the two steps.
    mPublisher.mReaders.fetch_add(1, std::memory_order_seq_cst);
    mSnapshot = mPublisher.mCurrent.load(std::memory_order_seq_cst);
}

MappingSnapshotPublisher::Reader::~Reader()
{
    mPublisher.mReaders.fetch_sub(1, std::memory_order_seq_cst);
}

} // namespace Quarvin::WrapperLib
