#pragma once
// What the window-resizer buttons share: switched on, the interface's root
// view grows by the button's amounts (times the global scale); switched off,
// it shrinks back. The root's children keep their bounds, so a shrink folds
// away what lies beyond the new edge. While the root view does not exist yet the resize waits
// and a 50 ms timer retries it.

#include "DeclarativeUI/UIBuilder.h"
#include "DeclarativeXml/ResizerAttributes.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quarvin::JuceQuarvinLib
{
class Button;
}

namespace Quarvin::JuceQuarvinLib::Special
{

class IWindowResizer : public juce::Timer, public ResizerAttributes, public DeclarativeUI::IWindowResizer
{
public:
    static constexpr int kRetryMs = 50;

    IWindowResizer(Button& owner, ResizerAttributes amounts);
    ~IWindowResizer() override = default;

    // The root's new size: width from its current one, height from its last
    // requested one, each moved by its amount times sign × scale.
    static juce::Point<int> ResizedSize(int width, int requestedHeight, ResizerAttributes amounts, float scale,
                                        int sign);

    // Grows the root at the next tick when the button is on: after a build
    // the editor sets the root to its zoom size, which would undo (and
    // squash) a grow made during it.
    void GrowIfOnAfterLayout();
    // The builder sets the root to the new resolution's size: a button that
    // is on grows it again.
    void OnResolutionChanged() override { GrowIfOnAfterLayout(); }
    void timerCallback() override;
    // sign +1 grows, -1 shrinks; false, and a retry at the next tick, while
    // there is no root view.
    bool Resize(int sign);
    // Brings the root to the button's state: grown while on, once for each
    // change of state however the change is reported.
    void Follow();
    void FollowLater();
    bool IsPending() const { return mPending; }

private:
    Button& mOwner;
    bool mPending = false;
    bool mGrown = false;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
