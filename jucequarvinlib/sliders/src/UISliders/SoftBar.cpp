/*
 * Draws a slider as a filled bar with an optional second bar beside it, and tracks which of the
 * two the pointer is over. Sizes are first read as written, in pixels or fractions, and turned
 * into fractions once the component has its size, so the attributes must be set before
 * UpdateAfterChildrenLoading runs. From then on painting, hit testing, thumb, markers and spans
 * all take their rectangles from Layout(), which keeps them aligned. The mouse handlers store the
 * hovered part in mHoverPart, and the next paint picks its colours from it.
 */
#include "UISliders/SoftBar.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CException.h"
#include "xml_tools.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib::Sliders
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

// ---- Geometry -----------------------------------------------------------------------------

float InnerFraction(float value, float length)
{
    // Without a length, pixels cannot be converted, so anything outside 0..1 becomes the full
    // size.
    if (length <= 0.0f)
        return value > 1.0f || value < 0.0f ? 1.0f : value;
    // A negative value is a margin in pixels, and the rest of the length is kept: -20 of 200 gives
    // 180, which the division below makes 0.9. Since the bar is centred, that margin is the total
    // of both sides. The addition has to come first, so that its result is divided too.
    if (value < 0.0f)
        value += length;
    // Exactly 1 counts as the full length, not as one pixel.
    if (value > 1.0f)
        value /= length;
    return value;
}

// Centres the inner area in the component, then cuts the feature bar and its margin off one long
// side of it. A horizontal bar 40 high with thickness 0.25 and margin 0.05 loses 12 pixels: 10 for
// the feature bar, 2 for the gap, leaving 28 for the main bar.
SBarLayout ComputeBarLayout(const SBarGeometry& geometry, float width, float height)
{
    const float iw = geometry.innerWidth * width;
    const float ih = geometry.innerHeight * height;
    const float x0 = (width - iw) / 2.0f;
    const float y0 = (height - ih) / 2.0f;
    SBarLayout layout;
    layout.mainBar = {x0, y0, iw, ih};
    const float t = geometry.featureBarThickness;
    // Written as a negation so that NaN is caught along with zero and negative thickness; the
    // feature bar then stays empty and the main bar keeps the whole inner area.
    if (!(t > 0.0f))
        return layout;
    const float s = t + geometry.featureBarMargin;
    const bool first = geometry.featureBarFirst;
    if (geometry.horizontal)
    {
        // Capped at the inner height so that the main bar can shrink to nothing but not to a
        // negative size.
        const float shift = std::min(s * height, ih);
        layout.mainBar = first ? juce::Rectangle<float>(x0, y0 + shift, iw, ih - shift)
                               : juce::Rectangle<float>(x0, y0, iw, ih - shift);
        const float f = std::min(t * height, ih);
        layout.featureBar = first ? juce::Rectangle<float>(x0, y0, iw, f) : juce::Rectangle<float>(x0, y0 + ih - f, iw, f);
    }
    else
    {
        const float shift = std::min(s * width, iw);
        layout.mainBar = first ? juce::Rectangle<float>(x0 + shift, y0, iw - shift, ih)
                               : juce::Rectangle<float>(x0, y0, iw - shift, ih);
        const float f = std::min(t * width, iw);
        layout.featureBar = first ? juce::Rectangle<float>(x0, y0, f, ih) : juce::Rectangle<float>(x0 + iw - f, y0, f, ih);
    }
    return layout;
}

// The filled part of the bar for a value in 0..1. A bipolar span starts at the middle of the
// component, which is also the middle of the main bar along its axis, because the feature bar
// takes space only across that axis.
juce::Rectangle<float> BarValueSpan(juce::Rectangle<float> bar, bool horizontal, bool bipolar, float width,
                                    float height, float value)
{
    if (horizontal)
    {
        if (!bipolar)
            return {bar.getX(), bar.getY(), value * bar.getWidth(), bar.getHeight()};
        // In a bar 200 wide that fills the component, 0.25 gives d = 50 and a span from 50 to 100;
        // 0.75 gives 100 to 150.
        const float d = std::fabs(value - 0.5f) * bar.getWidth();
        return {value <= 0.5f ? width / 2.0f - d : width / 2.0f, bar.getY(), d, bar.getHeight()};
    }
    // y grows downwards, so the span is measured up from the bottom edge.
    if (!bipolar)
        return {bar.getX(), bar.getY() + bar.getHeight() - value * bar.getHeight(), bar.getWidth(),
                value * bar.getHeight()};
    const float d = std::fabs(value - 0.5f) * bar.getHeight();
    return {bar.getX(), value <= 0.5f ? height / 2.0f : height / 2.0f - d, bar.getWidth(), d};
}

// ---- The view ------------------------------------------------------------------------------

SoftBar::SoftBar(const std::string& name, const ISliderAttribute& record, IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& ids)
    : ISlider(name, record, generator, ids)
{
}

const AttributesMap& SoftBar::GetAttributesMap() const
{
    using C = SoftBar;
    // Built once, on the first call, and shared by all instances afterwards. That works because
    // the entries hold member pointers and defaults, not values of the instance that happened to
    // call first.
    static const AttributesMap map = [this] {
        AttributesMap m("softbar", ISlider::GetAttributesMap());
        m.DefReadWrite<C>("inner-width", &C::mInnerWidth, AttributeValue(1.0f));
        m.DefReadWrite<C>("inner-height", &C::mInnerHeight, AttributeValue(1.0f));
        m.DefReadWrite<C>("bipolar", &C::mBipolar, AttributeValue(false));
        m.DefReadWrite<C>("bipolar-equal-thickness", &C::mBipolarEqualThickness, AttributeValue(false));
        m.DefReadWrite<C>("center-color", &C::mCenterColour, AttributeValue(juce::Colour(kColourNotSet)));
        m.DefReadWrite<C>("inner-center", &C::mInnerCenter, AttributeValue(false));
        m.DefReadWrite<C>("full-position", &C::mFullPosition, AttributeValue(true));
        m.DefReadWrite<C>("span-thickness", &C::mSpanThickness, AttributeValue(1.0f));
        m.DefReadWrite<C>("border-hover-color", &C::mBorderHoverColour, AttributeValue(juce::Colour(kColourNotSet)));
        m.DefReadWrite<C>("feature-bar-thickness", &C::mFeatureBarThickness, AttributeValue(0.0f));
        m.DefReadWrite<C>("feature-bar-margin", &C::mFeatureBarMargin, AttributeValue(0.0f));
        m.DefReadWrite<C>("rounded-corners-size", &C::mRoundedCornersSize, AttributeValue(0.0f));
        m.DefReadWrite<C>("is-feature-bar-first", &C::mFeatureBarFirst, AttributeValue(false));
        m.DefReadWrite<C>("hover-behavior", &C::mHoverBehavior, AttributeValue(int32_t{0}));
        return m;
    }();
    return map;
}

void SoftBar::SetSpecificAttributes(const xml_tools::Node* node, const SShared& shared)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto& constants = shared.numericConstants;
    const std::string name = getName().toStdString();
    // The read helpers look in the node and its predefined style and resolve named constants; an
    // absent attribute yields the fallback.
    const auto readInt = [&](const char* attribute, int32_t fallback) {
        return GetBoundedAttribute<int32_t>(attribute, node, style, fallback, constants,
                                            std::numeric_limits<int32_t>::max());
    };
    const auto readFloat = [&](const char* attribute, float fallback) {
        return static_cast<float>(Utils::GetAttributeDouble(attribute, node, style, fallback, constants,
                                                            std::numeric_limits<float>::max()));
    };
    const auto readBool = [&](const char* attribute, bool fallback) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found ? xml_tools::GetBoolAttributeWithConstants(found, Utils::NodeName(node), constants) : fallback;
    };
    const auto readColour = [&](const char* attribute, juce::Colour fallback) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        return found ? AColour::GetColourFromAttribute(found, StyleAttributes::StyleContextOf(shared)) : fallback;
    };
    // Stores a size as positive and a margin as negative, the form InnerFraction expects:
    // margin-width 20 becomes -20. Zero counts as not given, so the field then keeps its earlier
    // value, and a pair with one zero is not a conflict.
    const auto readInner = [&](const char* innerName, const char* marginName, float& field) {
        const int32_t inner = readInt(innerName, 0);
        const int32_t margin = readInt(marginName, 0);
        if (inner != 0 && margin != 0)
            throw CException(std::string("Can't have both ") + innerName + " and " + marginName + " for slider " + name,
                             __FILE__, __LINE__);
        if (inner != 0)
            field = static_cast<float>(inner);
        else if (margin != 0)
            field = -static_cast<float>(margin);
    };
    readInner("inner-width", "margin-width", mInnerWidth);
    readInner("inner-height", "margin-height", mInnerHeight);
    // A field passed as its own fallback keeps its present value when the attribute is absent;
    // those with a literal fallback are reset to it.
    mSpanThickness = readFloat("span-thickness", mSpanThickness);
    mBipolar = readBool("bipolar", false);
    mBipolarEqualThickness = readBool("bipolar-equal-thickness", false);
    mFullPosition = readBool("full-position", true);
    mInnerCenter = readBool("inner-center", false);
    mCenterColour = readColour("center-color", mCenterColour);
    mBorderHoverColour = readColour("border-hover-color", mBorderHoverColour);
    mHoverBehavior = readInt("hover-behavior", 0);
    mRoundedCornersSize = readFloat("rounded-corners-size", 0.0f);
    mFeatureBarThickness = readFloat("feature-bar-thickness", mFeatureBarThickness);
    mFeatureBarMargin = readFloat("feature-bar-margin", mFeatureBarMargin);
    // Both values are still as written here, which is enough, since the test only asks whether
    // they are zero.
    if (mFeatureBarMargin != 0.0f && mFeatureBarThickness == 0.0f)
        throw CException("Can't have feature-bar-margin if feature-bar-thickness is zero (no feature bar) for slider " +
                             name,
                         __FILE__, __LINE__);
    mFeatureBarFirst = readBool("is-feature-bar-first", mFeatureBarFirst);
    // The new colour shows only after a paint, hence the repaint. Text that does not parse sets
    // transparent white and does not throw.
    RegisterSlot<void(const std::string&)>("SetBorderHoverColor", e_void_string, [this](const std::string& text) {
        mBorderHoverColour = juce::Colour(ParseHexColour(text));
        repaint();
    });
}

void SoftBar::UpdateAfterChildrenLoading()
{
    ISlider::UpdateAfterChildrenLoading();
    // The size must be final enough to convert pixels by now, as this is the one place where they
    // become fractions. Later resizes scale the bars in proportion, and a repeated call leaves
    // values already in 0..1 unchanged.
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    mInnerWidth = InnerFraction(mInnerWidth, w);
    mInnerHeight = InnerFraction(mInnerHeight, h);
    // Both feature-bar sizes are fractions of the width, whatever the orientation.
    if (mFeatureBarThickness > 1.0f)
        mFeatureBarThickness = InnerFraction(mFeatureBarThickness, w);
    if (mFeatureBarMargin > 1.0f)
        mFeatureBarMargin = InnerFraction(mFeatureBarMargin, w);
    RegisterSlot<void(const std::string&)>("SetCenterColor", e_void_string, [this](const std::string& text) {
        mCenterColour = juce::Colour(ParseHexColour(text));
        repaint();
    });
}

// Computed anew from the current size on each call, so a resize leaves no stale rectangle behind.
// The inner sizes must already be fractions.
SBarLayout SoftBar::Layout() const
{
    SBarGeometry geometry;
    geometry.horizontal = IsHorizontal();
    geometry.innerWidth = mInnerWidth;
    geometry.innerHeight = mInnerHeight;
    geometry.featureBarThickness = mFeatureBarThickness;
    geometry.featureBarMargin = mFeatureBarMargin;
    geometry.featureBarFirst = mFeatureBarFirst;
    return ComputeBarLayout(geometry, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
}

// Runs from the full colour at the value's end to transparent at the bar's zero end, so the
// gradient stretches with the value.
juce::ColourGradient BarValueGradient(juce::Colour colour, float gradientSize, bool horizontal,
                                      juce::Rectangle<float> mainBar, float value)
{
    const float x = mainBar.getX();
    const float y = mainBar.getY();
    const float w = mainBar.getWidth();
    const float h = mainBar.getHeight();
    juce::ColourGradient gradient =
        horizontal ? juce::ColourGradient(colour, x + w * value, y, juce::Colours::transparentWhite, x, y, false)
                   : juce::ColourGradient(colour, x, y + h - h * value, juce::Colours::transparentWhite, x, y + h,
                                          false);
    // Sizes outside the open range 0..1 keep the plain linear fade between the two end colours.
    if (gradientSize > 0.0f && gradientSize < 1.0f)
    {
        // A smaller size makes the colour fall off faster: 0.5 gives k = 2 and an alpha of 0.25
        // halfway. The cap takes effect for sizes below 0.125.
        const float k = std::min(1.0f / gradientSize, 8.0f);
        for (int step = 9; step >= 1; --step)
        {
            const float position = static_cast<float>(step) / 10.0f;
            gradient.addColour(position, colour.withAlpha(std::pow(1.0f - position, k)));
        }
    }
    return gradient;
}

// The order of drawing is the stacking order: backgrounds, value, centre line, outlines, overlay
// and last the disabled tint, which therefore covers everything beneath it in both bars.
void SoftBar::PaintSmartComponent(juce::Graphics& g)
{
    const SBarLayout layout = Layout();
    const auto& bar = layout.mainBar;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float corner = mRoundedCornersSize;
    const juce::Colour background(GetBackgroundColour());
    const juce::Colour hover = GetHoverBackgroundColour();
    // Behaviour 0 lights the main bar while the pointer is on it, 1 while the pointer is on the
    // feature bar, and other values while the slider is hovered or dragged.
    const bool hovered = mHoverBehavior == 0   ? mHoverPart == 1
                         : mHoverBehavior == 1 ? mHoverPart == 2
                                               : IsHovered() || mIsDragging;
    g.setColour(hovered && IsColourSet(hover) ? hover : background);
    g.fillRoundedRectangle(bar, corner);
    const auto& feature = layout.featureBar;
    const bool hasFeatureBar = feature.getWidth() > 0.0f && feature.getHeight() > 0.0f;
    if (hasFeatureBar)
    {
        // The feature bar reacts to its own hover alone, whatever the hover behaviour. An unset
        // hover colour falls back to the background.
        g.setColour(mHoverPart == 2 && IsColourSet(hover) ? hover : background);
        g.fillRoundedRectangle(feature, corner);
    }
    const float value = GetNormalizedValue(GetParamIdToPaint());
    const juce::Colour foreground(GetForegroundColour());
    if (IsForegroundGradient())
        g.setGradientFill(BarValueGradient(foreground, mBackgroundGradient.size, IsHorizontal(), bar, value));
    else
        g.setColour(foreground);
    // This uses the gradient or plain colour chosen just above, so no other fill may be set in
    // between.
    g.fillRoundedRectangle(BarValueSpan(bar, IsHorizontal(), mBipolar, w, h, value), corner);
    g.setColour(mCenterColour);
    // A line one pixel thick, half a pixel to each side of the component's middle. It is drawn for
    // bars that are not bipolar too; mInnerCenter limits its length to the main bar instead of the
    // whole component.
    if (IsHorizontal())
        g.fillRoundedRectangle(mInnerCenter ? juce::Rectangle<float>(w / 2.0f - 0.5f, bar.getY(), 1.0f, bar.getHeight())
                                            : juce::Rectangle<float>(w / 2.0f - 0.5f, 0.0f, 1.0f, h),
                               corner);
    else
        g.fillRoundedRectangle(mInnerCenter ? juce::Rectangle<float>(bar.getX(), h / 2.0f - 0.5f, bar.getWidth(), 1.0f)
                                            : juce::Rectangle<float>(0.0f, h / 2.0f - 0.5f, w, 1.0f),
                               corner);
    const float thickness = IsBorderShown() ? GetEffectiveBorderThickness() : 0.0f;
    const juce::Colour border(GetBorderColour());
    if (thickness > 0.0f)
    {
        DrawOutline(g, mHoverPart == 1 && IsColourSet(mBorderHoverColour) ? mBorderHoverColour : border, thickness,
                    bar.getX(), bar.getY(), bar.getWidth(), bar.getHeight());
        if (hasFeatureBar)
            DrawOutline(g, mHoverPart == 2 && IsColourSet(mBorderHoverColour) ? mBorderHoverColour : border, thickness,
                        feature.getX(), feature.getY(), feature.getWidth(), feature.getHeight());
    }
    // fillRect paints with whatever fill g holds after PaintOverlay, so an overlay that answers
    // true determines the colour by setting it.
    if (auto* overlay = OverlayOf(GetParamIdToPaint()); overlay && overlay->PaintOverlay(g))
        g.fillRect(bar);
    if (!isEnabled() && IsColourSet(GetDisableColour()))
    {
        g.setColour(GetDisableColour());
        g.fillRect(bar);
        if (hasFeatureBar)
            g.fillRect(feature);
    }
}

juce::Rectangle<float> SoftBar::GetThumbBounds(int thumbSize, float value) const
{
    // The base class places the thumb unless full-position is off and the drag direction is
    // plainly horizontal or vertical.
    if (mFullPosition || (mDragDirection != kHorizontal && mDragDirection != kVertical))
        return ISlider::GetThumbBounds(thumbSize, value);
    const auto bar = Layout().mainBar;
    const auto size = static_cast<float>(thumbSize);
    // The travel is the bar's length less the thumb, so the thumb stays inside the bar: 200 wide
    // with a thumb of 10 puts value 1 at 190 from the bar's left edge.
    if (IsHorizontal())
        return {bar.getX() + (bar.getWidth() - size) * value, bar.getY(), size, bar.getHeight()};
    return {bar.getX(), bar.getY() + (bar.getHeight() - size) * (1.0f - value), bar.getWidth(), size};
}

juce::Rectangle<float> SoftBar::Target() const
{
    // A negative thickness survives loading, where only feature-bar sizes above 1 are converted,
    // and here it leaves markers and regions without a target.
    if (mFeatureBarThickness < 0.0f)
        return {};
    const auto layout = Layout();
    return mFeatureBarThickness > 0.0f ? layout.featureBar : layout.mainBar;
}

// The marker is one pixel thick and its travel one pixel shorter than the target, so value 1 in a
// width of 200 lies at 199, still inside. An empty target gives a rectangle without area, which
// makes fills and repaints do nothing.
juce::Rectangle<float> SoftBar::MarkerRect(float value) const
{
    const auto target = Target();
    value = std::clamp(value, 0.0f, 1.0f);
    if (IsHorizontal())
        return {target.getX() + (target.getWidth() - 1.0f) * value, target.getY(), 1.0f, target.getHeight()};
    return {target.getX(), target.getY() + (target.getHeight() - 1.0f) * (1.0f - value), target.getWidth(), 1.0f};
}

// Measured on the main bar even when markers go to the feature bar. The thickness is a fraction of
// the bar's cross size, centred on its axis.
juce::Rectangle<float> SoftBar::SpanRect(float start, float length, float thickness) const
{
    const auto bar = Layout().mainBar;
    // A negative length is folded into a positive one: start 0.6 with length -0.2 becomes 0.4 to
    // 0.6.
    const float s = length < 0.0f ? start + length : start;
    const float l = std::fabs(length);
    if (IsHorizontal())
    {
        const float t = thickness * bar.getHeight();
        // Both ends are clamped separately, so an overlong span is cut at the edge and not
        // shifted: 0.9 plus 0.3 in a width of 200 runs from 180 to 200.
        const float from = bar.getX() + std::clamp(bar.getWidth() * s, 0.0f, bar.getWidth());
        const float to = bar.getX() + std::clamp(bar.getWidth() * (s + l), 0.0f, bar.getWidth());
        return {from, bar.getCentreY() - t / 2.0f, to - from, t};
    }
    const float t = thickness * bar.getWidth();
    // The larger value gives the upper edge: 0.4 to 0.6 in a height of 100 runs from 40 to 60.
    const float top = bar.getY() + std::clamp((1.0f - s - l) * bar.getHeight(), 0.0f, bar.getHeight());
    const float bottom = bar.getY() + std::clamp((1.0f - s) * bar.getHeight(), 0.0f, bar.getHeight());
    return {bar.getCentreX() - t / 2.0f, top, t, bottom - top};
}

void SoftBar::PaintValueSpan(juce::Graphics& g, juce::Colour a, juce::Colour b, bool twoSided, float start,
                             float length)
{
    // A span of zero length would have no area and vanish, so a marker shows the position instead.
    // It needs no parameter id, as PaintValueMarker ignores it.
    if (length == 0.0f)
    {
        PaintValueMarker(g, a, b, kNoParam, start);
        return;
    }
    g.setColour(Overlaid(a, b));
    g.fillRect(SpanRect(start, length, mSpanThickness));
    // The negated length mirrors the span about start; the mirrored side is half as thick unless
    // equal thickness is asked for.
    if (twoSided)
        g.fillRect(SpanRect(start, -length, mBipolarEqualThickness ? mSpanThickness : mSpanThickness / 2.0f));
}

void SoftBar::PaintValueRegion(juce::Graphics& g, juce::Colour a, juce::Colour b, const bool[2], float from,
                               float to)
{
    // A reversed range draws nothing; the ends are not swapped. The test precedes the clamping and
    // so sees the caller's values.
    if (from > to)
        return;
    from = std::clamp(from, 0.0f, 1.0f);
    to = std::clamp(to, 0.0f, 1.0f);
    const auto target = Target();
    if (target.isEmpty())
        return;
    juce::Colour colour = Overlaid(a, b);
    if (!isEnabled())
        colour = Overlaid(colour, GetDisableColour());
    g.setColour(colour);
    // With no border thickness the outline is still one pixel, so that the region remains visible.
    const float thickness = GetEffectiveBorderThickness() > 0.0f ? GetEffectiveBorderThickness() : 1.0f;
    if (IsHorizontal())
        g.drawRect(juce::Rectangle<float>(target.getX() + from * target.getWidth(), target.getY(),
                                          (to - from) * target.getWidth(), target.getHeight()),
                   thickness);
    else
        g.drawRect(juce::Rectangle<float>(target.getX(), target.getY() + (1.0f - to) * target.getHeight(),
                                          target.getWidth(), (to - from) * target.getHeight()),
                   thickness);
}

void SoftBar::PaintValueMarker(juce::Graphics& g, juce::Colour a, juce::Colour b, uint32_t, float value)
{
    g.setColour(Overlaid(a, b));
    g.fillRect(MarkerRect(value));
}

// Invalidates just the marker strips at the old and the new value, so one is erased and the other
// drawn without painting the whole slider.
void SoftBar::RepaintValue(float oldValue, float newValue)
{
    for (const float value : {oldValue, newValue})
    {
        // Rounded outwards to whole pixels, because a marker may straddle two: at 99.5 it touches
        // pixels 99 and 100, and both must be refreshed.
        const auto area = MarkerRect(value).getSmallestIntegerContainer().getIntersection(getLocalBounds());
        if (!area.isEmpty())
            repaint(area);
    }
}

void SoftBar::mouseMove(const juce::MouseEvent& event)
{
    ISlider::mouseMove(event);
    const auto layout = Layout();
    const auto point = event.position;
    // Areas are widened to whole pixels so that a partly covered edge pixel counts as inside. An
    // absent feature bar is an empty rectangle and contains no point.
    const auto inside = [point](juce::Rectangle<float> area) {
        return area.getSmallestIntegerContainer().toFloat().contains(point);
    };
    // The main bar is tested first and wins where the widened areas overlap; the gap between the
    // bars gives 0.
    const int32_t part = inside(layout.mainBar) ? 1 : inside(layout.featureBar) ? 2 : 0;
    // Moves within one part end here, so cursor and repaint are touched only when the part
    // changes.
    if (part == mHoverPart)
        return;
    mHoverPart = part;
    setMouseCursor(part == 2 && isEnabled() ? juce::MouseCursor::UpDownLeftRightResizeCursor
                                            : juce::MouseCursor::NormalCursor);
    repaint();
}

void SoftBar::mouseExit(const juce::MouseEvent& event)
{
    ISlider::mouseExit(event);
    // Once the pointer has left, no further mouseMove arrives to clear the part, and its hover
    // colour would stay on.
    mHoverPart = 0;
    setMouseCursor(juce::MouseCursor::NormalCursor);
    repaint();
}

}  // namespace Quarvin::JuceQuarvinLib::Sliders
