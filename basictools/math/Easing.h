#pragma once
// The easing curves of every timed movement of the interface (sliding tabs,
// animators, animated layouts). Pure maths: no state, no allocation, callable
// from any thread.

#include <cstdint>
#include <string_view>

namespace Quarvin::Easing
{

enum EasingType : int32_t
{
    Linear = 0,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    SineEaseIn,
    SineEaseOut,
    SineEaseInOut,
    CircularEaseIn,
    CircularEaseOut,
    CircularEaseInOut,
    ExponentialEaseIn,
    ExponentialEaseOut,
    ExponentialEaseInOut,
    ElasticEaseIn,
    ElasticEaseOut,
    ElasticEaseInOut,
    BackEaseIn,
    BackEaseOut,
    BackEaseInOut,
    BounceEaseIn,
    BounceEaseOut,
    BounceEaseInOut,
};

constexpr int32_t kEasingCount = 31;

// The XML name of a curve ("Linear" ... "BounceEaseInOut"); "Linear" outside the table.
std::string_view EasingName(EasingType type);
// Whole, case-sensitive match against the names; anything else is Linear.
EasingType EasingTypeFromString(std::string_view name);
// The curve at progress t. t is neither clamped nor checked; a type outside
// the table returns t.
float Ease(EasingType type, float t);

}  // namespace Quarvin::Easing
