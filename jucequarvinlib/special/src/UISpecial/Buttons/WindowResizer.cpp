#include "UISpecial/Buttons/WindowResizer.h"
#include "UISpecial/Support/Guarded.h"

#include "Widgets/Button.h"

#include "DeclarativeUI/RootViews.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Special
{

namespace
{
int ClampToInt(float value)
{
    if (!std::isfinite(value))
        return 0;
    // Float limits: the int maximum is not exactly representable.
    constexpr float kMax = 2147483520.0f;
    return static_cast<int>(std::clamp(std::trunc(value), -kMax, kMax));
}
}  // namespace

IWindowResizer::IWindowResizer(Button& owner, ResizerAttributes amounts) : ResizerAttributes(amounts), mOwner(owner) {}

juce::Point<int> IWindowResizer::ResizedSize(int width, int requestedHeight, ResizerAttributes amounts, float scale,
                                             int sign)
{
    const float s = static_cast<float>(sign) * scale;
    const float w = static_cast<float>(width) + static_cast<float>(amounts.mWidthChange) * s;
    const float h = static_cast<float>(std::max(0, requestedHeight)) + static_cast<float>(amounts.mHeightChange) * s;
    // A shrink below nothing leaves an empty root rather than a negative size.
    return {std::max(0, ClampToInt(w)), std::max(0, ClampToInt(h))};
}

void IWindowResizer::GrowIfOnAfterLayout()
{
    if (mOwner.GetToggleState())
        FollowLater();
}

void IWindowResizer::Follow()
{
    const bool on = mOwner.GetToggleState();
    if (on == mGrown)
    {
        mPending = false;
        return;
    }
    if (Resize(on ? +1 : -1))
        mGrown = on;
}

void IWindowResizer::FollowLater()
{
    mPending = true;
    if (!isTimerRunning())
        startTimer(kRetryMs);
}

void IWindowResizer::timerCallback()
{
    Guarded("WindowResizer", mOwner.getName().toStdString(), "timer", [this] {
        if (mPending)
            Follow();
        // Followed: no tick until the next change asks for one.
        if (!mPending)
            stopTimer();
    });
}

bool IWindowResizer::Resize(int sign)
{
    DeclarativeUI::RenderContext* context = mOwner.FindRenderContext();
    auto* root = context != nullptr ? dynamic_cast<DeclarativeUI::ViewComp*>(context->GetRoot()) : nullptr;
    if (root == nullptr)
    {
        FollowLater();
        return false;
    }
    const auto size =
        ResizedSize(root->getWidth(), root->GetRequestedHeight(), *this, mOwner.GetGlobalScale(), sign);
    // The root shows more or less of the interface: its children keep their
    // place and size instead of stretching with it.
    std::vector<std::pair<DeclarativeUI::SmartComponent*, juce::Rectangle<int>>> kept;
    for (const auto& record : root->GetRelativeChildren())
        if (record.child != nullptr && record.child->GetScaleMode() == DeclarativeUI::kScaleResizing)
            kept.emplace_back(record.child.get(), record.child->getBounds());
    root->SetSize(size.x, size.y);
    for (const auto& [child, bounds] : kept)
    {
        root->SetRelativeChildBounds(child, bounds);
        child->setBounds(bounds);
    }
    mPending = false;
    return true;
}

}  // namespace Quarvin::JuceQuarvinLib::Special
