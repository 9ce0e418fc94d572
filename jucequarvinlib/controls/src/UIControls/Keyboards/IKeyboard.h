#pragma once
// What the keyboard widgets share: the velocity of a click from its height.

namespace Quarvin::JuceQuarvinLib
{

class IKeyboard
{
public:
    virtual ~IKeyboard() = default;
    // 1..127 from y in a key of the given height; black keys (unless plain)
    // reach full velocity sooner, each keyboard by its own rule.
    virtual int ComputeVelocity(bool& isBlackKey, bool& plain, int& y, int& height) = 0;
};

}  // namespace Quarvin::JuceQuarvinLib
