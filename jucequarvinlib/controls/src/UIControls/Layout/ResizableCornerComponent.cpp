/*
 * Resizes the parent component while the user drags this handle. A press records the parent's
 * starting state, and each drag event works from that state and the total offset, so rounding does
 * not pile up. With snap sizes set, the drag is measured on the screen and merely emits a size
 * name; without them it sets the parent's bounds directly. The handle also listens to its parent,
 * which keeps it in the corner and tells it when the parent goes away.
 */
#include "UIControls/Layout/ResizableCornerComponent.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/ALookAndFeel.h"

#include "CTiming.h"
#include "CLog.h"
#include "xml_tools.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

ResizableCornerComponent::ResizableCornerComponent(const std::string& name, CornerModel::EMode mode, int minWidth,
                                                   int minHeight, int maxHeight)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mMode(mode),
      mMinWidth(minWidth),
      mMinHeight(minHeight),
      mMaxHeight(maxHeight)
{
    // Provisional limits without scale or maximum; mouseDown replaces them with scaled ones, and
    // mMaxHeight comes into play there.
    mLimits = {minWidth, CornerModel::kNoLimit, minHeight, CornerModel::kNoLimit, 0.0};
    setMouseCursor(juce::MouseCursor::BottomRightCornerResizeCursor);
}

ResizableCornerComponent::~ResizableCornerComponent()
{
    // A parent that is deleted first clears mWatched, so a non-null pointer still needs its
    // listener removed.
    if (mWatched)
        mWatched->RemoveListener(this);
}

SmartComponent* ResizableCornerComponent::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    // Looks an integer up on the node and its predefined style, and evaluates it with the numeric
    // constants; an absent attribute yields the default.
    const auto integer = [&](const char* attributeName, int defaultValue) {
        const auto* attribute = Utils::GetAttribute(attributeName, node, style);
        if (!attribute)
            return defaultValue;
        return Utils::ConvertEvaluated<int>(Utils::EvaluateAttribute(attribute, shared.numericConstants),
                                            attributeName);
    };
    const std::string mode = Utils::GetAttributeString("mode", node, style, "", shared);
    auto corner = std::make_unique<ResizableCornerComponent>(name, CornerModel::ModeFromText(mode.c_str()),
                                                             integer("min-width", 0), integer("min-height", 0),
                                                             integer("max-height", CornerModel::kNoLimit));
    if (integer("snap-to-resolutions", 0) > 0)
    {
        // The sizes named as percentages: "125%" is 1.25 of the width at 100 %.
        std::vector<std::string> names;
        std::vector<double> scales;
        int unitWidth = 0;
        for (const auto& resolution : shared.resolutions)
        {
            // An entry counts when it ends in "%", has a positive number before it and a positive
            // width; others are skipped, so the two lists stay parallel.
            const std::string& text = resolution.name;
            int percent = 0;
            if (text.size() < 2 || text.back() != '%' ||
                std::from_chars(text.data(), text.data() + text.size() - 1, percent).ec != std::errc() ||
                percent <= 0 || resolution.width <= 0)
                continue;
            names.push_back(text);
            scales.push_back(percent / 100.0);
            // The first accepted entry fixes the width at 100 %: a width of 1250 named "125%"
            // gives 1250 * 100 / 125 = 1000.
            if (unitWidth == 0)
                unitWidth = static_cast<int>(std::lround(resolution.width * 100.0 / percent));
        }
        corner->SetSnapSizes(std::move(names), std::move(scales), unitWidth);
    }
    return corner.release();
}

void ResizableCornerComponent::SetSnapSizes(std::vector<std::string> names, std::vector<double> scales, int unitWidth)
{
    // mouseDown divides by the unit width and mouseDrag indexes names by scale index. Lists of
    // unequal length or a unit width of zero or less therefore empty both lists, which selects
    // free resizing.
    if (names.size() != scales.size() || unitWidth <= 0)
    {
        names.clear();
        scales.clear();
    }
    mSnapNames = std::move(names);
    mSnapScales = std::move(scales);
    mUnitWidth = unitWidth;
}

bool ResizableCornerComponent::RegisterSignalImpl(const std::string& name)
{
    // The signal object is created on registration, so mouseDrag has to test the pointer before
    // emitting.
    if (name == "ResolutionAsked")
        return CreateSignal(mResolutionAsked, name, e_void_string);
    return SmartComponent::RegisterSignalImpl(name);
}

SmartComponent* ResizableCornerComponent::SmartParent() const
{
    // Null without a parent or when the parent is no SmartComponent; the mouse handlers then do
    // nothing.
    return dynamic_cast<SmartComponent*>(getParentComponent());
}

void ResizableCornerComponent::UpdateAfterChildrenLoading()
{
    // Calling this again with the same parent adds no second listener, and a changed parent takes
    // over the registration from the old one.
    if (SmartComponent* parent = SmartParent(); parent && parent != mWatched)
    {
        if (mWatched)
            mWatched->RemoveListener(this);
        parent->AddListener(this);
        mWatched = parent;
    }
}

void ResizableCornerComponent::onSmartComponentResized(SmartComponent* component)
{
    if (component == nullptr || component != mWatched)
        return;
    // Keeps the handle's own size: a 16 by 16 handle in a 400 by 300 parent moves to 384, 284.
    setBounds(component->getWidth() - getWidth(), component->getHeight() - getHeight(), getWidth(), getHeight());
}

void ResizableCornerComponent::onSmartComponentBeingDeleted(SmartComponent* component)
{
    if (component == mWatched)
        mWatched = nullptr;
}

int ResizableCornerComponent::RoomBelowParentTop(SmartComponent& parent) const
{
    // A negative override means that none is set, and the room is measured from the displays.
    if (mRoomOverride >= 0)
        return mRoomOverride;
    const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
    if (displays.isEmpty())
        return CornerModel::kNoLimit;
    // The union of the user areas lets a parent reach over several screens. With the lowest edge
    // at 1040 and the parent's top at 200, the room is 840.
    juce::Rectangle<int> all = displays.getReference(0).userArea;
    for (const auto& display : displays)
        all = all.getUnion(display.userArea);
    return all.getBottom() - parent.getScreenY();
}

void ResizableCornerComponent::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent* parent = SmartParent();
    if (!parent)
        return;
    if (!mSnapScales.empty())
    {
        // On the screen: the parent is shown zoomed, and the zoom changes during the drag.
        const auto shown = parent->getScreenBounds();
        mStartScreen = event.getScreenPosition();
        mStartScreenSize = {shown.getWidth(), shown.getHeight()};
        // A parent shown 1250 wide with a unit width of 1000 starts at scale 1.25.
        mStartScale = static_cast<double>(shown.getWidth()) / mUnitWidth;
        // A zero offset finds the size that counts as current, so small movements that stay
        // nearest to it ask for nothing.
        mAsked = CornerModel::NearestScaleForDrag(mSnapScales, mStartScale, mStartScreenSize, 0, 0);
        return;
    }
    mStartBounds = parent->getBounds();
    // Uniform mode takes the ratio afresh from the parent at each press, 800 by 400 giving 2.0; a
    // parent without height gives 0.0 instead of a division by zero.
    double ratio = mLimits.ratio;
    if (mMode == CornerModel::EMode::kUniform)
        ratio = mStartBounds.getHeight() > 0
                    ? std::max(0.0, static_cast<double>(mStartBounds.getWidth()) / mStartBounds.getHeight())
                    : 0.0;
    mLimits = CornerModel::LimitsForDrag(mMinWidth, mMinHeight, mMaxHeight, GetGlobalScale(),
                                         RoomBelowParentTop(*parent), ratio, mLimits);
}

void ResizableCornerComponent::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent* parent = SmartParent();
    if (!parent)
        return;
    if (!mSnapScales.empty())
    {
        const auto offset = event.getScreenPosition() - mStartScreen;
        const int nearest =
            CornerModel::NearestScaleForDrag(mSnapScales, mStartScale, mStartScreenSize, offset.x, offset.y);
        if (nearest < 0 || nearest == mAsked)
            return;
        // Recorded before the signal runs, so a slot that throws is not asked for the same size
        // again by the next small movement.
        mAsked = nearest;
        // A mouse handler: whatever the size change throws stays here.
        try
        {
            if (mResolutionAsked)
                (*mResolutionAsked)(mSnapNames[static_cast<std::size_t>(nearest)]);
        }
        catch (const std::exception& error)
        {
            CLog::Log("gui", CLog::kError, "Resizing to ", mSnapNames[static_cast<std::size_t>(nearest)],
                      " failed: ", error.what());
        }
        return;
    }
    const auto offset = event.getOffsetFromDragStart();
    const CornerModel::SSize size =
        CornerModel::SizeForDrag(mMode, mLimits, {mStartBounds.getWidth(), mStartBounds.getHeight()},
                                 {parent->getWidth(), parent->getHeight()}, offset.x, offset.y);
    // Position comes from the press and size from the limits, so the top-left corner stays fixed
    // during the drag.
    parent->setBounds(mStartBounds.getX(), mStartBounds.getY(), size.width, size.height);
}

void ResizableCornerComponent::mouseUp(const juce::MouseEvent&)
{
    if (SmartParent())
        CTiming timing("Reload Cache after ResizableCornerComponent change", CLog::kNotice, true);
}

void ResizableCornerComponent::PaintSmartComponent(juce::Graphics& g)
{
    getLookAndFeel().drawCornerResizer(g, getWidth(), getHeight(), isMouseOver(), isMouseButtonDown());
}

}  // namespace Quarvin::JuceQuarvinLib
