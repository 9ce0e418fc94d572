#pragma once
// The moving part shared by the component animator and the animated layout:
// running item moves stepped by a timer on an injectable clock, and a
// container shrink held back until a move ends.

#include "UIActions/Animation/AnimationClock.h"
#include "UIActions/Layout/Layout.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class MovingLayout : public Layout, public juce::Timer
{
public:
    struct MoveAnimation
    {
        int32_t startX = -1;
        int32_t startY = -1;
        int32_t endX = -1;
        int32_t endY = -1;
        int32_t counter = 0;
        int32_t itemIndex = -1;
        bool ticked = false;
        int64_t lastTick = 0;
        double elapsed = 0.0;
        bool IsSpent() const { return startX == -1 && startY == -1 && endX == -1 && endY == -1; }
    };

    MovingLayout(const std::string& name, const LayoutAttribute& record);
    ~MovingLayout() override;

    // A shrink waits for the end of a move; an enlargement is applied at once.
    void SetLayoutSize(int w, int h) override;
    bool onSmartComponentVisibilityChanging(SmartComponent* component, bool visible) override;
    void timerCallback() override;

    void SetClock(AnimationClock clock) { mClock = std::move(clock); }
    const std::vector<MoveAnimation>& GetMoves() const { return mMoves; }
    int32_t GetTimeMs() const { return mTimeMs; }
    int32_t GetNbStep() const { return mNbStep; }
    int32_t GetPendingWidth() const { return mPendingWidth; }
    int32_t GetPendingHeight() const { return mPendingHeight; }

    // Reads "time-ms" and "nb-step" of a child; both must be positive (the
    // timer period divides by them).
    static void ReadTiming(xml_tools::Node* child, const std::string& name, int32_t& timeMs, int32_t& nbStep);

protected:
    using Placer = std::function<void(SmartComponent*, int, int, int, int)>;
    // Packs the items end to end at length (along the axis) through place.
    void PackWithMoves(int length, const char* method, const Placer& place);
    void AppendMove(int32_t itemIndex, juce::Point<int> start, juce::Point<int> end);
    void RestartFast();

    int32_t mPendingWidth = -1;
    int32_t mPendingHeight = -1;
    int32_t mTimeMs = 500;
    int32_t mNbStep = 10;
    std::vector<MoveAnimation> mMoves;
    AnimationClock mClock = SteadyAnimationClock();
};

}  // namespace Quarvin::JuceQuarvinLib
