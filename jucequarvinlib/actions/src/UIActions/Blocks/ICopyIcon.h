#pragma once
// What the copy selector needs of a copy icon widget.

#include <cstdint>

namespace Quarvin::JuceQuarvinLib
{

class ICopyIcon
{
public:
    static constexpr int32_t kAlwaysShownState = 3;
    virtual ~ICopyIcon() = default;
    virtual int32_t GetSlotNumber() const = 0;
    virtual int32_t GetDisplayState() const = 0;
    // Flashes a few times, then stops.
    virtual void Blink() = 0;
    // 0: copy phase, 1: paste phase (tooltip and colours).
    virtual void SetCopyPasteMode(int32_t mode) = 0;
};

}  // namespace Quarvin::JuceQuarvinLib
