/*
 * Arranges child components with a JUCE FlexBox and, when asked, makes the container as long as
 * its content, at once or step by step on a timer. Create reads the XML attributes into a new
 * Flex; later events such as a child's resize, a visibility change or new screen bounds lead to
 * PerformLayout, which rebuilds the box's items from the child records and places them. Nothing is
 * laid out until InitAfterAllGUILoaded has run. An adapting container then measures its content,
 * and ApplyLength hands the new length to the parent component and to itself. The flags for a
 * running pass and a running animation are shared by these steps and keep the resizes they cause
 * from starting another pass.
 */
#include "UIControls/Layout/Flex.h"

#include "DeclarativeUI/AttributesMap.h"
#include "DeclarativeUI/RootViews.h"
#include "DeclarativeXml/SShared.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string_view>

namespace Quarvin::JuceQuarvinLib::Controls
{

using DeclarativeUI::SmartComponent;

// Tells which axis lengthens with the content and whether the item furthest along it is the last
// one (forward order) or the first. A plain row grows in width and ends with its last item; a
// wrapping row grows in height, because new lines are added below. The indices are the numeric
// values of JUCE's Direction and Wrap, so the rows and columns of the table must keep that order.
SFlexGrowthRule FlexGrowthRule(int direction, int wrap)
{
    // Rows: [direction][wrap] -> vertical growth, forward order.
    static constexpr std::array<std::array<SFlexGrowthRule, 3>, 4> kTable = {{
        {{{false, true}, {true, true}, {true, false}}},    // row
        {{{false, false}, {false, true}, {true, false}}},  // row-reverse
        {{{true, true}, {false, true}, {false, false}}},   // column
        {{{true, false}, {false, true}, {false, false}}},  // column-reverse
    }};
    // Out-of-range input gets the rule of a plain row that doesn't wrap, the same as the table's
    // first entry.
    if (direction < 0 || direction > 3 || wrap < 0 || wrap > 2)
        return {false, true};
    return kTable[static_cast<std::size_t>(direction)][static_cast<std::size_t>(wrap)];
}

// Sets up a run without moving anything; Step gives the lengths. From 100 to 300 over 200 ms gives
// a delta of 200 and a step of 0.005 progress per millisecond.
bool SFlexResizeAnimation::Start(int from, int to, int durationMs, int64_t nowMs)
{
    // A duration of 0 or less has nothing to animate: the caller jumps.
    if (durationMs <= 0)
        return false;
    animating = true;
    progress = 0.0;
    target = to;
    start = from;
    delta = to - from;
    growing = from < to;
    lastTick = nowMs;
    step = 1.0 / durationMs;
    return true;
}

// Advances by the time really passed, so late or uneven ticks don't stretch the run. With the run
// from 100 to 300 in 200 ms, a tick after 50 ms brings progress to 0.25; if the easing also yields
// 0.25, the length is 100 + 50 = 150.
int SFlexResizeAnimation::Step(int64_t nowMs, Easing::EasingType easing)
{
    // A clock reading before the last tick counts as no time passed, so progress can't run
    // backwards.
    const double elapsed = static_cast<double>(std::max<int64_t>(0, nowMs - lastTick));
    progress = std::min(1.0, progress + elapsed * step);
    if (!std::isfinite(progress))
        progress = 1.0;
    lastTick = nowMs;
    const double eased = Easing::Ease(easing, static_cast<float>(progress));
    // An easing result that isn't finite is taken as the whole distance, which ends the run at the
    // target.
    const double moved = std::isfinite(eased) ? std::trunc(delta * eased) : delta;
    // The clamp keeps the cast from double to int within the range where it is defined.
    const int value = start + static_cast<int>(std::clamp(moved, -2147483648.0 / 2, 2147483647.0 / 2));
    if (!((growing && value < target) || (!growing && value > target)))
        animating = false;
    return value;
}

namespace
{
// Gives the position of the exact, case-sensitive match, or -1. Callers cast the position straight
// to a JUCE enum, so the order of each name list is part of its meaning.
int IndexOf(const std::string& text, std::initializer_list<std::string_view> names)
{
    int index = 0;
    for (const auto name : names)
    {
        if (text == name)
            return index;
        ++index;
    }
    return -1;
}

// A steady clock isn't moved by changes to the system time, so an animation can't jump because of
// one.
int64_t SteadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Rounds a size to whole pixels, 12.5 becoming 13. A value that isn't finite gives 0, and the
// limit of 100 million either way keeps the cast to int defined.
int RoundedSize(double value)
{
    const double rounded = std::trunc(value + 0.5);
    if (!std::isfinite(rounded))
        return 0;
    return static_cast<int>(std::clamp(rounded, -1.0e8, 1.0e8));
}
}  // namespace

int ParseJustifyContent(const std::string& text)
{
    return IndexOf(text, {"flex-start", "flex-end", "center", "space-between", "space-around", "space-evenly"});
}

int ParseAlignContent(const std::string& text)
{
    // The first four names stand in the same places as in ParseAlignItems, where the same text is
    // looked up too.
    return IndexOf(text, {"stretch", "flex-start", "flex-end", "center", "space-between", "space-around"});
}

int ParseAlignItems(const std::string& text)
{
    return IndexOf(text, {"stretch", "flex-start", "flex-end", "center"});
}

int ParseFlexWrap(const std::string& text)
{
    return IndexOf(text, {"no-wrap", "wrap", "wrapReverse"});
}

// The box starts as an unwrapped row packed to the start on both axes. Time is read through
// mClock, which both the start and the steps of an animation use, so their readings can be
// compared.
Flex::Flex(const std::string& name) : SmartComponent(name), mClock(SteadyNowMs)
{
    mBox.flexDirection = juce::FlexBox::Direction::row;
    mBox.flexWrap = juce::FlexBox::Wrap::noWrap;
    mBox.alignContent = juce::FlexBox::AlignContent::flexStart;
    mBox.alignItems = juce::FlexBox::AlignItems::flexStart;
    mBox.justifyContent = juce::FlexBox::JustifyContent::flexStart;
}

// The children may outlive this container, so it takes itself off their listener lists; otherwise
// they would notify a destroyed object.
Flex::~Flex()
{
    stopTimer();
    for (const auto& record : GetRelativeChildren())
        if (record.child)
            record.child->RemoveListener(this);
}

// Reads and checks the alignment and wrap texts before the object is made, so an unknown word
// throws with nothing built yet. The caller receives a raw pointer and owns the component.
Flex* Flex::Create(xml_tools::Node* node, const std::string& name, SShared& shared, bool horizontal)
{
    using namespace UIBuilderUtils;
    const Node* style = GetPredefinedStyle(node, shared);
    // The main axis follows the orientation: in a horizontal container "horizontal-align" spreads
    // the items along the row and "vertical-align" sets the cross axis; in a vertical one the two
    // swap.
    const char* mainName = horizontal ? "horizontal-align" : "vertical-align";
    const char* crossName = horizontal ? "vertical-align" : "horizontal-align";
    const auto check = [](const char* attrName, const std::string& value, int index) {
        if (index < 0)
            throw CException(std::string(attrName) + ": '" + value + "' doesn't exist.", __FILE__, __LINE__);
        return index;
    };
    const std::string mainText = GetAttributeString(mainName, node, style, "flex-start", shared);
    const int justify = check(mainName, mainText, ParseJustifyContent(mainText));
    // One text sets both the placing of the lines and of the items within a line, so it must be in
    // both vocabularies: stretch, flex-start, flex-end or center.
    const std::string crossText = GetAttributeString(crossName, node, style, "flex-start", shared);
    const int alignContent = check(crossName, crossText, ParseAlignContent(crossText));
    const int alignItems = check(crossName, crossText, ParseAlignItems(crossText));
    const std::string wrapText = GetAttributeString("wrap", node, style, "no-wrap", shared);
    const int wrap = check("wrap", wrapText, ParseFlexWrap(wrapText));

    const auto boolAttr = [&](const char* attrName, bool defaultValue) {
        const auto* attribute = GetAttribute(attrName, node, style);
        return attribute ? xml_tools::GetBoolAttributeWithConstants(attribute, NodeName(node), shared.numericConstants)
                         : defaultValue;
    };
    const bool reverse = boolAttr("reverse", false);
    const bool ignoreVisible = boolAttr("ignore-visible-state", false);
    const bool ignoreOwnVisible = boolAttr("ignore-own-visible-state", false);
    const bool forceScale = boolAttr("force-scale-resize", true);
    bool adapt = false;
    // This one is evaluated as a numeric expression, and a result other than 0 turns it on.
    if (const auto* attribute = GetAttribute("adapt-to-children-length", node, style))
        adapt = EvaluateAttribute(attribute, shared.numericConstants) != 0.0;
    const bool animate = boolAttr("animate-resize", false);
    const int duration = DeclarativeUI::GetBoundedAttribute<int32_t>("animation-duration", node, style, 200,
                                                                     shared.numericConstants, 2147483647);
    const std::string easing = GetAttributeString("easing-type", node, style, "OutCubic", shared);
    const int fps = DeclarativeUI::GetBoundedAttribute<int32_t>("animation-frames-per-second", node, style, 1000,
                                                                shared.numericConstants, 2147483647);

    auto flex = std::make_unique<Flex>(name);
    // Composes JUCE's direction number: 0 row, 1 reversed row, 2 column, 3 reversed column. A
    // vertical reversed container gives 1 + 2 = 3.
    flex->SetDirection(static_cast<juce::FlexBox::Direction>((reverse ? 1 : 0) + (horizontal ? 0 : 2)));
    flex->SetWrap(static_cast<juce::FlexBox::Wrap>(wrap));
    flex->SetAlignContent(static_cast<juce::FlexBox::AlignContent>(alignContent));
    flex->SetAlignItems(static_cast<juce::FlexBox::AlignItems>(alignItems));
    flex->SetJustifyContent(static_cast<juce::FlexBox::JustifyContent>(justify));
    flex->SetIgnoreVisibleState(ignoreVisible);
    flex->SetIgnoreOwnVisibleState(ignoreOwnVisible);
    flex->SetForceScaleResize(forceScale);
    flex->SetAdaptToChildrenLength(adapt);
    flex->SetAnimateResize(animate);
    flex->SetAnimationDuration(duration);
    flex->SetFramesPerSecond(fps);
    flex->SetEasingType(Easing::EasingTypeFromString(easing));
    return flex.release();
}

const DeclarativeUI::AttributesMap& Flex::GetAttributesMap() const
{
    using C = Flex;
    using Box = juce::FlexBox;
    static const DeclarativeUI::AttributesMap map = [this] {
        const bool row =
            mBox.flexDirection == Box::Direction::row || mBox.flexDirection == Box::Direction::rowReverse;
        DeclarativeUI::AttributesMap m(row ? "flex-horizontal" : "flex-vertical", SmartComponent::GetAttributesMap());
        // Values outside a vocabulary are ignored: they come from outside.
        m.DefAccessors<C>("direction", [](const C& c) { return static_cast<int>(c.mBox.flexDirection); },
                          [](C& c, int v) {
                              if (v >= 0 && v <= 3)
                                  c.SetDirection(static_cast<Box::Direction>(v));
                          },
                          0);
        m.DefAccessors<C>("wrap", [](const C& c) { return static_cast<int>(c.mBox.flexWrap); },
                          [](C& c, int v) {
                              if (v >= 0 && v <= 2)
                                  c.SetWrap(static_cast<Box::Wrap>(v));
                          },
                          0);
        m.DefAccessors<C>("vertical-align", [](const C& c) { return static_cast<int>(c.mBox.alignContent); },
                          [](C& c, int v) {
                              if (v >= 0 && v <= 5)
                                  c.mBox.alignContent = static_cast<Box::AlignContent>(v);
                          },
                          1);
        m.DefAccessors<C>("align-items", [](const C& c) { return static_cast<int>(c.mBox.alignItems); },
                          [](C& c, int v) {
                              if (v >= 0 && v <= 3)
                                  c.mBox.alignItems = static_cast<Box::AlignItems>(v);
                          },
                          1);
        m.DefAccessors<C>("horizontal-align", [](const C& c) { return static_cast<int>(c.mBox.justifyContent); },
                          [](C& c, int v) {
                              if (v >= 0 && v <= 5)
                                  c.mBox.justifyContent = static_cast<Box::JustifyContent>(v);
                          },
                          0);
        m.DefReadWrite<C>("ignore-visible-state", &C::mIgnoreVisibleState, false);
        m.DefReadWrite<C>("ignore-own-visible-state", &C::mIgnoreOwnVisibleState, false);
        m.DefReadWrite<C>("force-scale-resize", &C::mForceScaleResize, true);
        m.DefReadWrite<C>("adapt-to-children-length", &C::mAdaptToChildrenLength, false);
        m.DefReadWrite<C>("animate-resize", &C::mAnimateResize, false);
        m.DefReadWrite<C>("animation-duration", &C::mDuration, 500);
        m.DefAccessors<C>("easing-type", [](const C& c) { return static_cast<int>(c.mEasingType); },
                          [](C& c, int v) {
                              if (v >= 0 && v < Easing::kEasingCount)
                                  c.mEasingType = static_cast<Easing::EasingType>(v);
                          },
                          static_cast<int>(Easing::OutQuad));
        m.DefReadWrite<C>("animation-frames-per-second", &C::mFramesPerSecond, 1000);
        return m;
    }();
    return map;
}

// The growth rule is derived from direction and wrap together, so both setters recompute it;
// writing to the box directly would leave it stale. No layout is started here: the change shows at
// the next pass.
void Flex::SetDirection(juce::FlexBox::Direction direction)
{
    mBox.flexDirection = direction;
    mGrowth = FlexGrowthRule(static_cast<int>(direction), static_cast<int>(mBox.flexWrap));
}

void Flex::SetWrap(juce::FlexBox::Wrap wrap)
{
    mBox.flexWrap = wrap;
    mGrowth = FlexGrowthRule(static_cast<int>(mBox.flexDirection), static_cast<int>(wrap));
}

// Lays out only on a real change. On becoming visible this catches up on passes that were skipped
// while hidden.
void Flex::setVisible(bool shouldBeVisible)
{
    const bool was = isVisible();
    SmartComponent::setVisible(shouldBeVisible);
    if (was != isVisible())
        PerformLayout();
}

void Flex::UpdateAfterChildrenLoading()
{
    PerformLayout();
}

// Opens the gate for layouts: mReady must be set before the call below, or that first pass would
// return at once. A root that isn't a ViewComp leaves mRootView null, which means a display scale
// of 1 and no animated resizing.
void Flex::InitAfterAllGUILoaded(SmartComponent* root)
{
    mGrowth = FlexGrowthRule(static_cast<int>(mBox.flexDirection), static_cast<int>(mBox.flexWrap));
    mReady = true;
    mRootView = dynamic_cast<DeclarativeUI::ViewComp*>(root);
    PerformLayout();
}

void Flex::BuildDynamicChildren()
{
    PerformLayout();
}

void Flex::UpdateLayout()
{
    PerformLayout();
}

// The own pass comes first, so the children are told once they have their new bounds.
void Flex::OnScreenBoundsChanged()
{
    PerformLayout();
    for (const auto& record : GetRelativeChildren())
        if (record.child)
            record.child->OnScreenBoundsChanged();
}

// Compares the reported state with the one noted at the previous call, so a repeated notice
// doesn't cause another pass. The note is updated before the base class runs, so that a nested
// call compares with the current state.
void Flex::OnShowingChanged(bool showing)
{
    const bool noted = mNotedShowing;
    mNotedShowing = isShowing();
    SmartComponent::OnShowingChanged(showing);
    if (showing != noted)
        PerformLayout();
}

void Flex::AddRelativeChild(SmartComponent* child)
{
    if (!child)
        return;
    child->AddListener(this);
    SmartComponent::AddRelativeChild(child);
    // Records the starting state, so that a first notice which only repeats it is dropped in
    // onSmartComponentShowingChanged.
    mChildVisibility[child] = child->isShowing();
}

// The child is used only before the base class removes its record, so nothing here depends on it
// still existing afterwards.
void Flex::RemoveRelativeChild(SmartComponent* child)
{
    if (!child)
        return;
    child->RemoveListener(this);
    mChildVisibility.erase(child);
    SmartComponent::RemoveRelativeChild(child);
}

void Flex::ClearRelativeChildren()
{
    while (!GetRelativeChildren().empty())
    {
        const std::size_t before = GetRelativeChildren().size();
        RemoveRelativeChild(GetRelativeChildren().front().child.get());
        // A front record whose child is null removes nothing, because RemoveRelativeChild returns
        // early on null. Without this check the loop would never end.
        if (GetRelativeChildren().size() == before)
            break;
    }
    mChildVisibility.clear();
}

void Flex::onSmartComponentResized(SmartComponent*)
{
    StopAnimationAndLayout();
}

// The pointer serves only as a key here. Dropping the entry keeps a later component at the same
// address from inheriting the old state.
void Flex::onSmartComponentBeingDeleted(SmartComponent* child)
{
    mChildVisibility.erase(child);
    StopAnimationAndLayout();
}

// Passes on changes only: a notice matching the recorded state is ignored. The new state is
// recorded even when visibility doesn't affect the layout, so the record stays right if that
// setting is switched later.
void Flex::onSmartComponentShowingChanged(SmartComponent* child, bool showing)
{
    const auto it = mChildVisibility.find(child);
    if (it != mChildVisibility.end() && it->second == showing)
        return;
    mChildVisibility[child] = showing;
    if (!mIgnoreVisibleState)
        StopAnimationAndLayout();
}

void Flex::timerCallback()
{
    // Keeps standard exceptions from leaving through JUCE's timer dispatch. The timer isn't
    // stopped here, so the next tick tries again.
    try
    {
        StepResizeAnimation();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "Flex animation: ", e.what());
    }
}

// PerformLayout refuses to run during an animation, so the flag has to be cleared first. The new
// pass measures again and, if needed, starts a fresh animation from the length reached so far.
void Flex::StopAnimationAndLayout()
{
    if (mAnimation.animating)
    {
        mAnimation.animating = false;
        stopTimer();
    }
    PerformLayout();
}

// Asks for the child's own visible flag and not whether it is on screen, so a hidden ancestor
// doesn't drop the child from the layout.
bool Flex::IsLaidOut(const SmartComponent& child) const
{
    return mIgnoreVisibleState || child.isVisible();
}

// One full pass: turn the children into flex items, let JUCE place them, then fit the own length
// to the result if the container adapts. Calls that come too early, from within a pass, during an
// animation or while hidden return without effect and aren't queued; the visible state is
// disregarded when mIgnoreOwnVisibleState is set.
void Flex::PerformLayout()
{
    if (!mReady || mInLayout || mAnimation.animating || (!isVisible() && !mIgnoreOwnVisibleState))
        return;
    // Placing children resizes them, and their resize notices lead back here; the flag makes those
    // calls return.
    mInLayout = true;
    // Items hold plain pointers to components, so the list is rebuilt from the current records on
    // each pass.
    mBox.items.clearQuick();
    const bool row = mBox.flexDirection == juce::FlexBox::Direction::row ||
                     mBox.flexDirection == juce::FlexBox::Direction::rowReverse;
    const float globalScale = GetGlobalScale();
    const auto* context = mRootView ? mRootView->FindRenderContext() : nullptr;
    const double displayScale = context ? static_cast<double>(context->displayScale.load()) : 1.0;
    const int width = getWidth();
    const int height = getHeight();
    for (const auto& record : GetRelativeChildren())
    {
        SmartComponent* child = record.child.get();
        if (!child || !IsLaidOut(*child))
            continue;
        const auto& item = child->GetFlexItem();
        const bool forced = mForceScaleResize && item.forceScaleResize;
        const int mode = child->GetScaleMode();
        // Picks the pixel size for one axis. A relative size of exactly 1, or the width when
        // mFullWidth is set, takes the container's own size; otherwise a forced or global scale
        // multiplies the design size. Desktop mode uses half the display scale, so a design size
        // of 100 at display scale 2 stays 100. In other modes the size is a share of the
        // container: 0.25 of 400 gives 100.
        const auto fixed = [&](double relative, double design, int own, bool isWidth) {
            if (relative == 1.0 || (isWidth && mFullWidth))
                return own;
            if (forced)
                return RoundedSize(design * globalScale);
            if (mode == DeclarativeUI::kScaleDesktop)
                return RoundedSize(design * 0.5 * displayScale);
            if (mode == DeclarativeUI::kScaleGlobal)
                return RoundedSize(design * globalScale);
            return RoundedSize(relative * own);
        };
        const int w = fixed(record.relativeWidth, record.unscaledWidth, width, true);
        const int h = fixed(record.relativeHeight, record.unscaledHeight, height, false);
        juce::FlexItem flexItem(*child);
        flexItem.order = 0;
        flexItem.flexShrink = 1.0f;
        flexItem.flexBasis = 0.0f;
        // The clamp keeps the cast within the five values of JUCE's AlignSelf.
        flexItem.alignSelf = static_cast<juce::FlexItem::AlignSelf>(std::clamp(item.alignSelf, 0, 4));
        // A negative flex means a fixed size on both axes. From 0 upwards only the cross size is
        // set and the main size comes from sharing free room: flex 1 and 2 in a row 300 wide get
        // 100 and 200, margins and limits aside.
        if (item.flex < 0)
        {
            flexItem.flexGrow = 0.0f;
            flexItem.width = static_cast<float>(w);
            flexItem.height = static_cast<float>(h);
        }
        else
        {
            flexItem.flexGrow = static_cast<float>(item.flex);
            if (row)
                flexItem.height = static_cast<float>(h);
            else
                flexItem.width = static_cast<float>(w);
        }
        double s = 1.0;
        if (forced || mode == DeclarativeUI::kScaleGlobal)
            s = globalScale;
        else if (mode == DeclarativeUI::kScaleDesktop)
            s = child->getDesktopScaleFactor();
        // JUCE uses -1 for a limit that isn't assigned, so -1 passes through unscaled; multiplied
        // by 1.5 it would no longer be that marker.
        const auto scaled = [s](int value) { return value == -1 ? -1.0f : static_cast<float>(value * s); };
        flexItem.minWidth = scaled(item.minWidth);
        flexItem.maxWidth = scaled(item.maxWidth);
        flexItem.minHeight = scaled(item.minHeight);
        flexItem.maxHeight = scaled(item.maxHeight);
        // A negative margin pulls the item into its neighbour's room.
        flexItem.margin = juce::FlexItem::Margin(scaled(item.marginTop), scaled(item.marginRight),
                                                 scaled(item.marginBottom), scaled(item.marginLeft));
        mBox.items.add(flexItem);
    }
    juce::Rectangle<float> area(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    // Items may shrink, so within the present length they would be squeezed to fit. Practically
    // endless room along the growing axis lets them take their natural length, which is measured
    // afterwards.
    if (mAdaptToChildrenLength)
    {
        if (mGrowth.verticalGrowth)
            area.setHeight(static_cast<float>(kUnlimitedLength));
        else
            area.setWidth(static_cast<float>(kUnlimitedLength));
    }
    mBox.performLayout(area);

    if (mAdaptToChildrenLength)
    {
        const int content = MeasureContentLength();
        const int current = mGrowth.verticalGrowth ? height : width;
        // An equal length changes nothing, which also lets repeated passes settle.
        if (content != current)
        {
            // A rescale of the whole interface is no growth to show.
            const auto* view = dynamic_cast<const DeclarativeUI::ViewComp*>(mRootView);
            const bool animate = mAnimateResize && mRootView != nullptr && !(view && view->IsResolutionChanging());
            // Start is reached only if animation is wanted, and it refuses a duration of 0 or
            // less; in both cases the length jumps. Otherwise the timer interval is 1000 divided
            // by the frame rate, 16 ms for 60 frames, and at least 1 ms.
            if (!animate || !mAnimation.Start(current, content, mDuration, mClock()))
                ApplyLength(content);
            else if (mFramesPerSecond > 0)
                startTimer(std::max(1, 1000 / mFramesPerSecond));
            else
                stopTimer();
        }
    }
    ResizeDrawables();
    // The turn is about the centre, which the pass may have moved.
    SetRotation(GetRotation());
    // Sent while the pass is still marked as running, so a slot that asks this container for a
    // layout doesn't start a nested one.
    EmitSizeSignals();
    mInLayout = false;
}

// Reports the current height and width after each completed pass, whether or not they changed. A
// signal that isn't registered, or whose stored type differs, is skipped.
void Flex::EmitSizeSignals()
{
    for (const auto& [name, value] : {std::pair<const char*, int>{"HeightChanged", getHeight()},
                                      std::pair<const char*, int>{"WidthChanged", getWidth()}})
    {
        DeclarativeUI::SSignalSlotEntry entry;
        if (!GetSignal(name, entry))
            continue;
        if (auto* const* signal = boost::any_cast<boost::signals2::signal<void(int)>*>(&entry.value); signal && *signal)
            (**signal)(value);
    }
}

// Reads the bounds the children got in the pass just made, so it has to follow performLayout. With
// nothing laid out the length is 1, not 0.
int Flex::MeasureContentLength() const
{
    if (mBox.items.isEmpty())
        return 1;
    const bool vertical = mGrowth.verticalGrowth;
    if (mBox.flexWrap == juce::FlexBox::Wrap::noWrap)
    {
        // On a single line one item marks the end: the last in forward order, the first in
        // reversed order. A bottom edge at 120 with a margin of 8 gives 120 + 8 + 1 = 129.
        const auto& item = mGrowth.forwardOrder ? mBox.items.getLast() : mBox.items.getFirst();
        const auto* child = item.associatedComponent;
        if (!child)
            return 1;
        const auto bounds = child->getBounds();
        const int margin = static_cast<int>(vertical ? item.margin.bottom : item.margin.right);
        return (vertical ? bounds.getBottom() : bounds.getRight()) + margin + 1;
    }
    // With several lines the furthest edge may belong to a child anywhere in the list, so all that
    // take part are compared.
    int largest = 0;
    for (const auto& record : GetRelativeChildren())
    {
        const SmartComponent* child = record.child.get();
        if (!child || !IsLaidOut(*child))
            continue;
        const auto bounds = child->getBounds();
        const auto& item = child->GetFlexItem();
        const int end = vertical ? bounds.getBottom() + item.marginBottom : bounds.getRight() + item.marginRight;
        largest = std::max(largest, end);
    }
    return 1 + largest;
}

// Sets the length on the growing axis, first in the nearest SmartComponent ancestor's record of
// this child, then on the component itself.
void Flex::ApplyLength(int length)
{
    if (auto* ancestor = findParentComponentOfClass<SmartComponent>())
    {
        if (mGrowth.verticalGrowth)
            ancestor->SetRelativeChildHeight(this, length);
        else
            ancestor->SetRelativeChildWidth(this, length);
    }
    // Our own resize would re-enter the pass that is measuring.
    const bool was = mInLayout;
    mInLayout = true;
    if (mGrowth.verticalGrowth)
        SetHeight(length);
    else
        SetWidth(length);
    // Restores the earlier value instead of clearing it, because this is called both from inside a
    // pass, which must stay guarded, and from the timer.
    mInLayout = was;
}

// One timer tick: only the container's own length moves, while the children stay where they are. A
// tick that arrives after the animation was stopped just ends the timer.
void Flex::StepResizeAnimation()
{
    if (!mAnimation.animating)
    {
        stopTimer();
        return;
    }
    const int value = mAnimation.Step(mClock(), mEasingType);
    // The children keep the places of the pass that started the animation.
    const bool wasAnimating = true;
    // Step clears the flag when it returns the final length. It is set again so that PerformLayout
    // stays blocked while ApplyLength notifies the ancestor, which happens before the pass flag is
    // raised.
    mAnimation.animating = wasAnimating;
    ApplyLength(value);
    const bool growing = mAnimation.growing;
    // Because the flag was set again above, the end is tested here once more: growing to 300, a
    // value of 299 goes on and 300 stops the timer.
    if (!((growing && value < mAnimation.target) || (!growing && value > mAnimation.target)))
    {
        mAnimation.animating = false;
        stopTimer();
    }
}

}  // namespace Quarvin::JuceQuarvinLib::Controls
