#pragma once
// The mapping tables as the audio thread reads them: an immutable copy that
// the message thread builds after every change and publishes atomically.
// Readers never lock or allocate; the publisher frees a replaced copy once
// no reader holds it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Quarvin::WrapperLib
{

struct MappingSnapshot
{
    struct Row
    {
        int32_t mSource = -1;
        int32_t mDestination = -1;
        int32_t mAmount = -1;
        int32_t mSelector = -1;
        bool mTwoStateDestination = false;
        std::vector<int32_t> mXIds;
        std::vector<int32_t> mYIds;
    };
    struct Source
    {
        uint32_t mId = 0;
        // Destination of each mapping of the source, -1 for none.
        std::vector<int32_t> mDestinations;
    };

    std::vector<Row> mRows;
    std::vector<Source> mSources; // sorted by id
    std::vector<std::pair<uint32_t, float>> mBaseValues;

    const Source* FindSource(uint32_t id) const;
};

// Reads the float a parameter holds for the audio thread; false when unknown.
using AudioValueReader = std::function<bool(uint32_t id, float& value)>;

// Work space of the prediction, reserved once (audio thread only).
struct PredictionScratch
{
    PredictionScratch();
    std::vector<std::pair<uint32_t, float>> mBaseValues;
    std::vector<const MappingSnapshot::Row*> mRows;
};

inline constexpr uint32_t kMaxPredictionDepth = 8;

// What the destinations driven by source become when it takes value; pairs
// (id, value) are appended to out while it has room (it never grows).
void PredictDestinationValues(const MappingSnapshot& snapshot, uint32_t source, float value,
                              const AudioValueReader& read, std::vector<std::pair<int32_t, float>>& out,
                              PredictionScratch& scratch) noexcept;

// The contribution of one row to its destination, the source holding
// sourceValue.
float RowContribution(float amount, float sourceValue, float selector, const float* xs, const float* ys,
                      size_t points, bool twoState) noexcept;

class MappingSnapshotPublisher
{
public:
    MappingSnapshotPublisher();
    ~MappingSnapshotPublisher();
    MappingSnapshotPublisher(const MappingSnapshotPublisher&) = delete;
    MappingSnapshotPublisher& operator=(const MappingSnapshotPublisher&) = delete;

    // Message thread: replaces the current copy; waits for readers of the old one.
    void Publish(std::unique_ptr<MappingSnapshot> snapshot);

    // Audio thread: holds the current copy for its lifetime.
    class Reader
    {
    public:
        explicit Reader(const MappingSnapshotPublisher& publisher) noexcept;
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        const MappingSnapshot& operator*() const noexcept { return *mSnapshot; }
        const MappingSnapshot* operator->() const noexcept { return mSnapshot; }

    private:
        const MappingSnapshotPublisher& mPublisher;
        const MappingSnapshot* mSnapshot;
    };

private:
    std::atomic<MappingSnapshot*> mCurrent;
    mutable std::atomic<int32_t> mReaders{0};
};

} // namespace Quarvin::WrapperLib
