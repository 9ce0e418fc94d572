/*
 * Draws and hit-tests a rotary control: a ring whose arc shows the value, an optional centre disc
 * with a pointer line, and feature overlays on the ring. SetSpecificAttributes loads sizes as
 * fractions of BaseRadius, and CurrentFactors turns the resting and hover sizes into the ones in
 * force, which painting, hit tests and repaint areas share. PaintSmartComponent builds the picture
 * from back to front, mostly through PaintArc, which maps value fractions to angles. mouseMove
 * stores the zone under the pointer in mPointerZone, and the hover colours, RedirectCenter and
 * IsValueIndicatorShown read it from there.
 */
#include "UISliders/SoftKnob.h"

#include "DeclarativeUI/RootViews.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/ALookAndFeel.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "math/SaturatingCast.h"
#include "xml_tools.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace Quarvin::JuceQuarvinLib::Sliders
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{

constexpr float kPi = 3.14159265358979f;


}  // namespace

// ---- Geometry ------------------------------------------------------------------------------

void CompleteKnobSizes(float& centreSize, float& ringThickness)
{
    // Zero stands for "not given". With both at zero the ring becomes 0.4 and the centre 0.54; a
    // centre of 0.6 alone gives a ring of 0.34. The sum of 0.94 leaves a gap of 0.06 of the radius
    // between disc and ring. Two nonzero sizes are kept as they are.
    if (centreSize == 0.0f)
    {
        if (ringThickness == 0.0f)
            ringThickness = 0.4f;
        centreSize = 0.94f - ringThickness;
    }
    else if (ringThickness == 0.0f)
        ringThickness = 0.94f - centreSize;
}

// dx and dy are measured from the knob's centre in screen direction, with y growing downwards;
// halfRange is the sweep to one side of twelve o'clock, in radians.
int32_t KnobZoneAt(float dx, float dy, float baseRadius, const SKnobFactors& factors, float halfRange)
{
    const float distance = std::hypot(dx, dy);
    const float outer = baseRadius * factors.radius;
    // The border lies midway between the ring's inner edge and the disc's edge. With an outer
    // radius of 100, ring 0.4 and centre 0.54 that is (60 + 54) / 2 = 57.
    if (distance < (outer * (1.0f - factors.ring) + outer * factors.centre) / 2.0f)
        return SoftKnob::kCentreZone;
    // Swapping the arguments and negating dy puts angle 0 at twelve o'clock, growing clockwise.
    // The extra 0.1 radians lets the pointer overshoot the sweep's ends a little. There is no
    // outer limit, so a point beyond the ring still counts as on it.
    if (std::fabs(std::atan2(dx, -dy)) <= halfRange + 0.1f)
        return SoftKnob::kRingZone;
    // What remains is the opening between the sweep's ends: straight below the centre the angle is
    // about 3.14, past 2.67 + 0.1.
    return SoftKnob::kCentreZone;
}

// ---- The view ------------------------------------------------------------------------------

SoftKnob::SoftKnob(const std::string& name, const ISliderAttribute& record, IParameterControllerGenerator* generator,
                   const std::vector<uint32_t>& ids)
    : ISlider(name, record, generator, ids)
{
}

void SoftKnob::SetCenterColours(juce::Colour centre, juce::Colour hover, juce::Colour value)
{
    mCenterColour = centre;
    mCenterHoverColour = hover;
    mCenterValueColour = value;
    // One set colour is enough, as the pointer line can be shown without a disc. mouseMove divides
    // the knob into zones only when this flag is true.
    mCenterVisible = IsColourSet(centre) || IsColourSet(hover) || IsColourSet(value);
}

const AttributesMap& SoftKnob::GetAttributesMap() const
{
    using C = SoftKnob;
    // Built by the first call and shared by later ones from other knobs, so what the lambda reads
    // from this object is read just that once.
    static const AttributesMap map = [this] {
        AttributesMap m("softknob", ISlider::GetAttributesMap());
        const juce::Colour none(kColourNotSet);
        m.DefReadWrite<C>("angle", &C::mAngle, AttributeValue(2.6703539f));
        m.DefReadWrite<C>("radius", &C::mRadius, AttributeValue(1.0f));
        m.DefReadWrite<C>("ring-thickness", &C::mRingThickness, AttributeValue(0.4f));
        m.DefReadWrite<C>("inner-ring-thickness", &C::mInnerRingThickness, AttributeValue(0.133f));
        m.DefReadWrite<C>("show-span-outline", &C::mShowSpanOutline, AttributeValue(false));
        m.DefReadWrite<C>("span-glow", &C::mSpanGlow, AttributeValue(0.0f));
        m.DefReadWrite<C>("span-hover-glow", &C::mSpanHoverGlow, AttributeValue(0.0f));
        m.DefReadWrite<C>("bipolar", &C::mBipolar, AttributeValue(false));
        m.DefReadWrite<C>("center-size", &C::mCenterSize, AttributeValue(0.0f));
        // The three centre colours use accessors instead of plain members: each setter passes the
        // other two on unchanged, so SetCenterColours can work out mCenterVisible again.
        m.DefAccessors<C>(
            "center-color", [](const C& c) { return c.mCenterColour; },
            [](C& c, juce::Colour v) { c.SetCenterColours(v, c.mCenterHoverColour, c.mCenterValueColour); }, none);
        m.DefAccessors<C>(
            "center-hover-color", [](const C& c) { return c.mCenterHoverColour; },
            [](C& c, juce::Colour v) { c.SetCenterColours(c.mCenterColour, v, c.mCenterValueColour); }, none);
        m.DefAccessors<C>(
            "center-value-color", [](const C& c) { return c.mCenterValueColour; },
            [](C& c, juce::Colour v) { c.SetCenterColours(c.mCenterColour, c.mCenterHoverColour, v); }, none);
        m.DefReadWrite<C>("center-value-min-color", &C::mCenterValueMinColour, AttributeValue(none));
        m.DefReadWrite<C>("center-gradient", &C::mCenterGradient, AttributeValue(false));
        m.DefReadWrite<C>("center-gradient-color", &C::mCenterGradientColour, AttributeValue(mCenterColour));
        m.DefReadWrite<C>("center-gradient-stretch-factor", &C::mCenterGradientStretchFactor, AttributeValue(1.0f));
        m.DefReadWrite<C>("center-value-max-color", &C::mCenterValueMaxColour, AttributeValue(none));
        m.DefReadWrite<C>("center-value-thickness", &C::mCenterValueThickness, AttributeValue(0.2f));
        m.DefReadWrite<C>("center-value-width", &C::mCenterValueWidth, AttributeValue(0.6f));
        m.DefReadWrite<C>("center-value-start", &C::mCenterValueStart, AttributeValue(0.0f));
        m.DefReadWrite<C>("rounded-center-value", &C::mRoundedCenterValue, AttributeValue(false));
        m.DefReadWrite<C>("center-shadow", &C::mCenterShadow, AttributeValue(false));
        m.DefReadWrite<C>("center-hover-shadow", &C::mCenterHoverShadow, AttributeValue(false));
        m.DefReadWrite<C>("center-outline", &C::mCenterOutline, AttributeValue(0.0f));
        m.DefReadWrite<C>("center-outline-contrast", &C::mCenterOutlineContrast, AttributeValue(0.1f));
        m.DefReadWrite<C>("center-outline-gradient", &C::mCenterOutlineGradient, AttributeValue(true));
        m.DefReadWrite<C>("center-outline-color", &C::mCenterOutlineColour, AttributeValue(none));
        m.DefReadWrite<C>("center-outline-hover-color", &C::mCenterOutlineHoverColour, AttributeValue(none));
        m.DefReadWrite<C>("border-hover-color", &C::mBorderHoverColour, AttributeValue(none));
        m.DefReadWrite<C>("hover-color-on-ring", &C::mHoverColourOnRing, AttributeValue(true));
        m.DefReadWrite<C>("max-angle-color", &C::mMaxAngleColour, AttributeValue(none));
        m.DefReadWrite<C>("shadow-color", &C::mShadowColour, AttributeValue(juce::Colour(0x90000000u)));
        m.DefReadWrite<C>("shadow-offset-x-factor", &C::mShadowOffsetXFactor, AttributeValue(4.0f));
        m.DefReadWrite<C>("shadow-offset-y-factor", &C::mShadowOffsetYFactor, AttributeValue(4.0f));
        m.DefReadWrite<C>("shadow-hover-color", &C::mShadowHoverColour, AttributeValue(juce::Colour(0x90000000u)));
        return m;
    }();
    return map;
}

// The order of the reads matters: many attributes fall back to one read just before, mostly a
// hover variant to its resting value.
void SoftKnob::SetSpecificAttributes(const xml_tools::Node* node, const SShared& shared)
{
    RegisterSlot<void(const std::string&)>("SetBorderHoverColor", e_void_string, [this](const std::string& text) {
        mBorderHoverColour = juce::Colour(ParseHexColour(text));
        repaint();
    });
    // Setting the middle, minimum and maximum colours together gives the pointer line one colour
    // over the whole range, since PaintCenterValue then blends between equal colours.
    RegisterSlot<void(const std::string&)>("SetCenterValueColor", e_void_string, [this](const std::string& text) {
        mCenterValueColour = mCenterValueMinColour = mCenterValueMaxColour = juce::Colour(ParseHexColour(text));
        repaint();
    });
    RegisterSlot<void(int)>("ShowSpanOutline", e_void_int, [this](int value) {
        mShowSpanOutline = value != 0;
        repaint();
    });

    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto& constants = shared.numericConstants;
    const auto readFloat = [&](const char* name, float fallback) {
        return static_cast<float>(Utils::GetAttributeDouble(name, node, style, fallback, constants,
                                                            std::numeric_limits<float>::max()));
    };
    const auto readBool = [&](const char* name, bool fallback) {
        const auto* found = Utils::GetAttribute(name, node, style);
        return found ? xml_tools::GetBoolAttributeWithConstants(found, Utils::NodeName(node), constants) : fallback;
    };
    const auto readColour = [&](const char* name, juce::Colour fallback) {
        const auto* found = Utils::GetAttribute(name, node, style);
        return found ? AColour::GetColourFromAttribute(found, StyleAttributes::StyleContextOf(shared)) : fallback;
    };

    // The member's present value is the fallback, so a missing attribute leaves it as it was.
    mAngle = readFloat("angle", mAngle);
    mRadius = readFloat("radius", mRadius);
    // Falls back to the radius read on the line before, so a knob without hover sizes keeps its
    // size under the pointer.
    mHoverRadius = readFloat("hover-radius", mRadius);
    mRingThickness = readFloat("ring-thickness", mRingThickness);
    mHoverRingThickness = readFloat("hover-ring-thickness", mRingThickness);
    mInnerRingThickness = readFloat("inner-ring-thickness", mInnerRingThickness);
    mBipolar = readBool("bipolar", false);
    mShowSpanOutline = readBool("show-span-outline", false);
    mSpanGlow = readFloat("span-glow", 0.0f);
    mSpanHoverGlow = readFloat("span-hover-glow", mSpanGlow);
    mCenterColour = readColour("center-color", mCenterColour);
    mCenterGradient = readBool("center-gradient", false);
    // Without a colour of its own the gradient ends in the centre colour, which gives a flat disc.
    mCenterGradientColour = readColour("center-gradient-color", mCenterColour);
    mCenterGradientStretchFactor = readFloat("center-gradient-stretch-factor", mCenterGradientStretchFactor);
    mCenterHoverColour = readColour("center-hover-color", mCenterHoverColour);
    // PaintCenter takes the hover colour while the centre is hovered, so an unset one has to
    // become the resting colour to keep the disc's look.
    if (!IsColourSet(mCenterHoverColour))
        mCenterHoverColour = mCenterColour;
    mCenterValueColour = readColour("center-value-color", mCenterValueColour);
    // Both ends fall back to the middle colour, so a pointer given one colour does not change with
    // the value.
    mCenterValueMinColour = readColour("center-value-min-color", mCenterValueColour);
    mCenterValueMaxColour = readColour("center-value-max-color", mCenterValueColour);
    mCenterValueThickness = readFloat("center-value-thickness", mCenterValueThickness);
    mCenterValueWidth = readFloat("center-value-width", mCenterValueWidth);
    mCenterValueStart = readFloat("center-value-start", mCenterValueStart);
    mRoundedCenterValue = readBool("rounded-center-value", mRoundedCenterValue);
    // The fallback is zero, not the member, because CompleteKnobSizes takes zero as the sign that
    // the size must be derived.
    mCenterSize = readFloat("center-size", 0.0f);
    mHoverCenterSize = readFloat("hover-center-size", mCenterSize);
    // The colours were written straight to the members here, so the flag is worked out again as
    // SetCenterColours does it.
    mCenterVisible = IsColourSet(mCenterColour) || IsColourSet(mCenterHoverColour) || IsColourSet(mCenterValueColour);
    // This has to come after the hover sizes are read. They fell back to the resting sizes as
    // given, zeros included, so without hover attributes both pairs are completed from the same
    // numbers and come out equal.
    CompleteKnobSizes(mCenterSize, mRingThickness);
    CompleteKnobSizes(mHoverCenterSize, mHoverRingThickness);
    mCenterOutline = readFloat("center-outline", mCenterOutline);
    mCenterOutlineContrast = readFloat("center-outline-contrast", mCenterOutlineContrast);
    mCenterOutlineGradient = readBool("center-outline-gradient", true);
    mCenterOutlineColour = readColour("center-outline-color", mCenterOutlineColour);
    mCenterOutlineHoverColour = readColour("center-outline-hover-color", mCenterOutlineColour);
    mCenterShadow = readBool("center-shadow", false);
    mCenterHoverShadow = readBool("center-hover-shadow", mCenterShadow);
    mShadowColour = readColour("shadow-color", mShadowColour);
    mShadowOffsetXFactor = readFloat("shadow-offset-x-factor", mShadowOffsetXFactor);
    mShadowOffsetYFactor = readFloat("shadow-offset-y-factor", mShadowOffsetYFactor);
    // Falls back to the resting shadow colour, so it must be read after it.
    mShadowHoverColour = readColour("shadow-hover-color", mShadowColour);
    mBorderHoverColour = readColour("border-hover-color", mBorderHoverColour);
    mHoverColourOnRing = readBool("hover-color-on-ring", mHoverColourOnRing);
    mMaxAngleColour = readColour("max-angle-color", mMaxAngleColour);
    mFeaturesInterceptCenter = readBool("features-intercept-center", false);
}

// Gives the radius, ring and centre sizes in force now. Painting and hit tests both ask here, so
// the zones follow the knob while it grows or shrinks.
SKnobFactors SoftKnob::CurrentFactors() const
{
    SKnobFactors factors;
    if (mHoverAnimation)
    {
        // A linear blend: a radius of 0.9 with a hover radius of 1.0 gives 0.95 at an amount of
        // 0.5.
        const float a = mHoverAmount;
        factors.radius = mRadius + (mHoverRadius - mRadius) * a;
        factors.ring = mRingThickness + (mHoverRingThickness - mRingThickness) * a;
        factors.centre = mCenterSize + (mHoverCenterSize - mCenterSize) * a;
        return factors;
    }
    // Without the animation the sizes switch in one step with the active state.
    const bool active = IsActive();
    factors.radius = active ? mHoverRadius : mRadius;
    factors.ring = active ? mHoverRingThickness : mRingThickness;
    factors.centre = active ? mHoverCenterSize : mCenterSize;
    return factors;
}

float SoftKnob::BaseRadius() const
{
    // Whole-number halves: a width of 101 gives 50, while Centre() keeps the 50.5, so the circle
    // stays inside the component.
    return static_cast<float>(std::min(getWidth() / 2, getHeight() / 2));
}

juce::Point<float> SoftKnob::Centre() const
{
    return {getWidth() * 0.5f, getHeight() * 0.5f};
}

float SoftKnob::GlowScale() const
{
    return GetLengthScale();
}

juce::Colour SoftKnob::Disabled(juce::Colour colour) const
{
    // A fully transparent disable colour means that a disabled knob keeps its colours.
    if (isEnabled() || GetDisableColour().getAlpha() == 0)
        return colour;
    return Overlaid(colour, GetDisableColour());
}

// start and length are fractions of the value range, and a negative length runs backwards from
// start. radiusFactor is the arc's outer edge and thickness reaches inwards from it, both as
// fractions of the knob's current radius. strokeWidth counts only when fill is false, where the
// segment's outline is drawn.
void SoftKnob::PaintArc(juce::Graphics& g, juce::Colour colour, bool fill, bool clamp, float start, float length,
                        float radiusFactor, float thickness, float strokeWidth, float glow)
{
    if (colour.getAlpha() == 0 || radiusFactor <= 0.0f)
        return;
    // Turns a backward span into a forward one: start 0.5 with length -0.2 becomes 0.3 with length
    // 0.2.
    const float s = std::min(start, start + length);
    const float l = std::fabs(length);
    const float a = mAngle;
    // The sweep closes to a circle only when its half is pi, within 0.001, and the value wraps.
    // Such a knob has no ends to clamp at, so a span may run on across the seam.
    const bool fullCircle = mValueWrap && std::fabs(a - juce::MathConstants<float>::pi) < 0.001f;
    // Maps 0 to -a, 0.5 to twelve o'clock and 1 to a; with a = 2.67, 0.25 lands at -1.335 radians.
    float a1 = 2.0f * a * s - a;
    float a2 = 2.0f * a * (s + l) - a;
    if (clamp && !fullCircle)
    {
        a1 = std::clamp(a1, -a, a);
        a2 = std::clamp(a2, -a, a);
    }
    // A span wholly beyond one end is clamped to two equal angles and draws nothing.
    if (a1 != a2)
    {
        const float r = BaseRadius() * radiusFactor * CurrentFactors().radius;
        const auto centre = Centre();
        juce::Path path;
        // JUCE wants the hole as a share of the segment's own radius, not of the knob's: outer
        // edge 0.8 with thickness 0.2 gives 0.75. A thickness beyond the radius is held at 0, a
        // full pie slice.
        path.addPieSegment(centre.x - r, centre.y - r, 2.0f * r, 2.0f * r, a1, a2,
                           std::clamp(1.0f - thickness / radiusFactor, 0.0f, 1.0f));
        g.setColour(colour);
        auto* look = ALookAndFeel::GetInstance();
        if (fill)
        {
            if (glow > 0.0f)
                look->FillGlowingPath(g, path, colour, glow * GlowScale());
            else
                g.fillPath(path);
        }
        else if (glow > 0.0f)
            look->StrokeGlowingPath(g, path, colour, strokeWidth, glow * GlowScale());
        else
            g.strokePath(path, juce::PathStrokeType(strokeWidth, juce::PathStrokeType::mitered,
                                                    juce::PathStrokeType::butt));
    }
    // On a wrapping knob with an open sweep, the part that ran past one end is drawn again at the
    // other. Start -0.1 adds 0.9 to 1.0, and an end at 1.2 adds 0 to 0.2. The added part is filled
    // and has no glow.
    if (mValueWrap && !fullCircle)
    {
        if (s < 0.0f)
            PaintArc(g, colour, true, true, s + 1.0f, -s, radiusFactor, thickness, 1.0f, 0.0f);
        else if (s + l > 1.0f)
            PaintArc(g, colour, true, true, s + l - 1.0f, 1.0f - (s + l), radiusFactor, thickness, 1.0f, 0.0f);
    }
}

void SoftKnob::PaintBackgroundImage(juce::Graphics& g)
{
    // The image is stretched over the whole component, whatever its proportions.
    if (HasImage("bg-image"))
        g.drawImage(GetImage("bg-image"), getLocalBounds().toFloat());
}

void SoftKnob::PaintCenter(juce::Graphics& g, bool centreHover, bool enabled)
{
    const juce::Colour tint = LearnTint(GetParamIdToPaint());
    const juce::Colour base = centreHover ? mCenterHoverColour : mCenterColour;
    // A transparent disc also drops its shadow and outline, but the pointer line below is still
    // drawn.
    if (base.getAlpha() != 0)
    {
        // The learn tint goes on before the disable colour, so the latter lies on top.
        juce::Colour colour = Overlaid(base, tint);
        if (!enabled && GetDisableColour().getAlpha() != 0)
            colour = Overlaid(colour, GetDisableColour());
        const float r = BaseRadius() * CurrentFactors().radius * CurrentFactors().centre;
        const auto centre = Centre();
        const juce::Rectangle<float> disc(centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
        juce::Path discPath;
        discPath.addEllipse(disc);
        if (mCenterShadow || (centreHover && mCenterHoverShadow))
        {
            const float scale = GetGlobalScale();
            // The offsets follow the global scale and are rounded to whole pixels: a factor of 4
            // at scale 1.5 moves the shadow by 6.
            const int dx = SaturatingCast<int>(std::round(mShadowOffsetXFactor * scale));
            const int dy = SaturatingCast<int>(std::round(mShadowOffsetYFactor * scale));
            // Confines the clip region set below to the shadow; without it the disc itself would
            // be clipped away.
            juce::Graphics::ScopedSaveState state(g);
            if (!colour.isOpaque())
            {
                // The shadow must not show through a translucent disc.
                juce::Path outside;
                outside.addRectangle(getLocalBounds().toFloat());
                outside.addEllipse(disc);
                // With the even-odd rule the disc inside the rectangle becomes a hole, so the clip
                // keeps just the area around it.
                outside.setUsingNonZeroWinding(false);
                g.reduceClipRegion(outside);
            }
            // The blur radius is the mean of the two offsets, 4 for 4 and 4, and negative means
            // are held at 0.
            juce::DropShadow(centreHover ? mShadowHoverColour : mShadowColour, std::max((dx + dy) / 2, 0), {dx, dy})
                .drawForPath(g, discPath);
        }
        if (mCenterGradient)
        {
            const float s = mCenterGradientStretchFactor;
            // A radial gradient reaches as far as its two points are apart, here s * r in both
            // directions, or about 1.41 * r at a stretch of 1. The disc's edge then shows the
            // blend at about 71 percent, not the full end colour.
            g.setGradientFill(juce::ColourGradient(colour, centre.x, centre.y, mCenterGradientColour,
                                                   centre.x + s * r, centre.y + s * r, true));
        }
        else
            g.setColour(colour);
        g.fillEllipse(disc);
        if (mCenterOutline > 0.0f)
        {
            // The contrast shrinks each channel's distance to black for the dark tone and to white
            // for the light one. At 0.1, k is about 0.909, so a channel of 100 becomes 90 and 114;
            // at 0 both equal the disc's colour.
            const float k = 1.0f / (1.0f + mCenterOutlineContrast);
            const auto dark = juce::Colour::fromRGBA(static_cast<juce::uint8>(colour.getRed() * k),
                                                     static_cast<juce::uint8>(colour.getGreen() * k),
                                                     static_cast<juce::uint8>(colour.getBlue() * k), colour.getAlpha());
            const auto light = juce::Colour::fromRGBA(static_cast<juce::uint8>(255 - (255 - colour.getRed()) * k),
                                                      static_cast<juce::uint8>(255 - (255 - colour.getGreen()) * k),
                                                      static_cast<juce::uint8>(255 - (255 - colour.getBlue()) * k),
                                                      colour.getAlpha());
            // The gradient runs from dark at the bottom to light at the top. The outline colours
            // from the attributes take effect only when it is off.
            if (mCenterOutlineGradient)
                g.setGradientFill(juce::ColourGradient(dark, 0.0f, centre.y + r, light, 0.0f, centre.y - r, false));
            else
                g.setColour(centreHover ? mCenterOutlineHoverColour : mCenterOutlineColour);
            // The stroke is centred on the disc's edge, so half of its width lies outside the
            // disc.
            g.drawEllipse(disc, r * mCenterOutline);
        }
    }
    PaintCenterValue(g, tint);
}

void SoftKnob::PaintCenterValue(juce::Graphics& g, juce::Colour tint)
{
    if (!IsColourSet(mCenterValueColour))
        return;
    // Reads the value for kNoParam, whereas the ring uses GetParamIdToPaint(), so pointer and ring
    // can show different parameters while a feature is in hand.
    const float u = std::clamp(GetNormalizedValue(kNoParam), 0.0f, 1.0f);
    const auto factors = CurrentFactors();
    // The pointer's full reach is 5 percent beyond the disc's edge.
    const float length = factors.centre * 1.05f * BaseRadius() * factors.radius;
    const float theta = KnobAngle(u, mAngle);
    const auto centre = Centre();
    // Gives the point at distance d from the centre in the value's direction. Angle 0 points up,
    // hence the minus on the cosine, as y grows downwards.
    const auto at = [&](float d) {
        return juce::Point<float>(centre.x + std::sin(theta) * d, centre.y - std::cos(theta) * d);
    };
    // The middle colour holds at exactly 0.5 and fades to either side: 0.75 is halfway to the
    // maximum colour, 0.25 halfway to the minimum colour.
    juce::Colour colour = u >= 0.5f ? mCenterValueColour.interpolatedWith(mCenterValueMaxColour, 2.0f * u - 1.0f)
                                     : mCenterValueColour.interpolatedWith(mCenterValueMinColour, 1.0f - 2.0f * u);
    if (tint.getAlpha() != 0)
        colour = Overlaid(colour, tint);
    colour = Disabled(colour);
    juce::Path line;
    // Start and width are measured inwards from the tip: start 0 and width 0.6 draw the line from
    // 1.0 to 0.4 of the reach.
    line.startNewSubPath(at((1.0f - mCenterValueStart) * length));
    line.lineTo(at((1.0f - mCenterValueStart - mCenterValueWidth) * length));
    g.setColour(colour);
    g.strokePath(line, juce::PathStrokeType(length * mCenterValueThickness, juce::PathStrokeType::mitered,
                                            mRoundedCenterValue ? juce::PathStrokeType::rounded
                                                                : juce::PathStrokeType::butt));
}

// Later layers cover earlier ones: image, end marks, centre, ring background, border, value arc,
// then the tints over the ring.
void SoftKnob::PaintSmartComponent(juce::Graphics& g)
{
    const bool enabled = isEnabled();
    const bool active = IsActive();
    const float t = CurrentFactors().ring;
    PaintBackgroundImage(g);
    if (mMaxAngleColour.getAlpha() != 0)
    {
        // Small marks outside the ring at both ends of the sweep, 0.016 of the range long. Their
        // inner edge stays at 1.15 whatever the ring's thickness: with t = 0.4 they run from 1.15
        // to 1.75.
        PaintArc(g, mMaxAngleColour, true, false, 0.0f, 0.016f, 1.15f + 1.5f * t, 1.5f * t, 1.0f, 0.0f);
        PaintArc(g, mMaxAngleColour, true, false, 0.984f, 0.016f, 1.15f + 1.5f * t, 1.5f * t, 1.0f, 0.0f);
    }
    // Before the knob is divided into zones mPointerZone is kWholeKnob, which is why "not the
    // ring" is tested here and "not the centre" for the border: both light up together then.
    PaintCenter(g, enabled && active && mPointerZone != kRingZone, enabled);
    const float value = std::clamp(GetNormalizedValue(GetParamIdToPaint()), 0.0f, 1.0f);
    const juce::Colour background(GetBackgroundColour());
    const juce::Colour foreground(GetForegroundColour());
    PaintArc(g, background, true, true, 0.0f, 1.0f, 1.0f, t, 1.0f, 0.0f);
    if (IsBorderShown())
    {
        // If neither colour applies the border stays transparent and PaintArc returns without
        // drawing.
        juce::Colour border = juce::Colours::transparentBlack;
        if (enabled && active && mPointerZone != kCentreZone && IsColourSet(mBorderHoverColour))
            border = mBorderHoverColour;
        else if (juce::Colour(GetBorderColour()).getAlpha() != 0)
            border = juce::Colour(GetBorderColour());
        PaintArc(g, border, false, true, 0.0f, 1.0f, 1.0f, t, std::max(GetEffectiveBorderThickness(), 0.1f), 0.0f);
    }
    if (mValueDisplayState != 2)
    {
        // A bipolar arc grows from the middle: a value of 0.3 gives length -0.2 and covers 0.3 to
        // 0.5.
        if (mBipolar)
            PaintArc(g, foreground, true, true, 0.5f, value - 0.5f, 1.0f, t, 1.0f, 0.0f);
        else
            PaintArc(g, foreground, true, true, 0.0f, value, 1.0f, t, 1.0f, 0.0f);
    }
    juce::Colour overlay = LearnTint(GetParamIdToPaint());
    // The hover colour goes beneath the learn tint, and the disable colour below goes on top of
    // both.
    if (enabled && active && (mPointerZone == kWholeKnob || (mPointerZone == kRingZone && mHoverColourOnRing)))
        overlay = Overlaid(GetHoverBackgroundColour(), overlay);
    if (!enabled && GetDisableColour().getAlpha() != 0)
        overlay = Overlaid(overlay, GetDisableColour());
    // Where both ring colours are transparent there is no visible ring to tint, and the overlay
    // alone would make one appear.
    if (overlay.getAlpha() != 0 && (foreground.getAlpha() != 0 || background.getAlpha() != 0))
        PaintArc(g, overlay, true, true, 0.0f, 1.0f, 1.0f, t, 1.0f, 0.0f);
}

void SoftKnob::PaintValueSpan(juce::Graphics& g, juce::Colour a, juce::Colour b, bool twoSided, float start,
                              float length)
{
    const juce::Colour colour = Disabled(Overlaid(a, b));
    const float glow = isEnabled() && mPointerZone == kRingZone ? mSpanHoverGlow : mSpanGlow;
    const float t = CurrentFactors().ring;
    // Centres the band in the ring's thickness. With t = 0.4 and an inner thickness of 0.133 it
    // runs from 0.8665 in to 0.7335, around the ring's middle at 0.8.
    const float radius = 1.0f - (t - mInnerRingThickness) / 2.0f;
    if (length != 0.0f)
    {
        if (!twoSided)
            PaintArc(g, colour, true, true, start, length, radius, mInnerRingThickness, 1.0f, glow);
        else
        {
            // Two-sided spans leave a gap of 0.0125 on either side of the start and still end at
            // start plus and minus length. A length of 0.2 gives sides of 0.1875; very short spans
            // keep sides of 0.01 so that they remain visible.
            const float side = length > 0.0f ? std::max(length - 0.0125f, 0.01f) : std::min(length + 0.0125f, -0.01f);
            const float gap = length > 0.0f ? 0.0125f : -0.0125f;
            PaintArc(g, colour, true, true, start + gap, side, radius, mInnerRingThickness, 1.0f, glow);
            PaintArc(g, colour, true, true, start - gap, -side, radius, mInnerRingThickness, 1.0f, glow);
        }
    }
    // Not tied to the length: a span of zero still gets its outline, which marks the start as a
    // break in a thin line along the ring's middle.
    if (mShowSpanOutline)
    {
        const float r = (1.0f - t / 2.0f) * BaseRadius() * CurrentFactors().radius;
        const auto centre = Centre();
        const auto outline = [&](float from, float to) {
            juce::Path path;
            path.addCentredArc(centre.x, centre.y, r, r, 0.0f, std::clamp(KnobAngle(from, mAngle), -mAngle, mAngle),
                               std::clamp(KnobAngle(to, mAngle), -mAngle, mAngle), true);
            g.setColour(colour);
            if (glow > 0.0f)
                ALookAndFeel::GetInstance()->StrokeGlowingPath(g, path, colour, 1.0f, glow * GlowScale());
            else
                g.strokePath(path, juce::PathStrokeType(1.0f));
        };
        // Near an end of the range the piece on that side would be empty or reversed, so it is
        // left out.
        if (start > 0.0125f)
            outline(0.0f, start - 0.0125f);
        if (start < 0.9875f)
            outline(start + 0.0125f, 1.0f);
    }
}

void SoftKnob::PaintValueRegion(juce::Graphics& g, juce::Colour a, juce::Colour b, const bool flags[2], float from,
                                float to)
{
    // A reversed range draws nothing. With equal ends the band is empty, but the edge marks below
    // can still appear.
    if (from > to)
        return;
    const juce::Colour colour = Disabled(Overlaid(a, b));
    const auto factors = CurrentFactors();
    const float t = factors.ring;
    if (flags[1])
    {
        // d and v are the inner and outer limits of a wide glow, as factors of the current radius.
        // v stops at 1 / radius, where the component's edge is: for radius 0.8 and t = 0.4 they
        // are 0.2 and 1.25.
        const float d = 1.0f - 2.0f * t;
        const float v = std::min(1.0f + 2.0f * t, factors.radius > 0.0f ? 1.0f / factors.radius : 1.0f);
        const float glowPixels = (v - d) * BaseRadius() * factors.radius;
        const float scale = GlowScale();
        // The arc itself has no thickness and lies midway between the limits, so the glow alone
        // gives the width. PaintArc multiplies the glow by GlowScale(), hence the division here to
        // keep it in pixels.
        PaintArc(g, colour.withAlpha(static_cast<juce::uint8>(std::lround(colour.getAlpha() / 2.0))), true, true,
                 from, to - from, (d + v) / 2.0f, 0.0f, 0.0f, scale > 0.0f ? glowPixels / scale : glowPixels);
    }
    // With a centre the band takes half of the gap between ring and disc, 0.03 for 0.4 and 0.54;
    // without one it takes half of the ring's thickness.
    const float u = mCenterVisible ? (1.0f - t - factors.centre) / 2.0f : t / 2.0f;
    PaintArc(g, colour, true, true, from, to - from, 0.98f - t, u, 1.0f, 0.0f);
    // The edge marks start at 1.1, outside the ring, so they need a knob drawn smaller than the
    // component. They are not clamped: a mark at 0 runs from -0.01 to 0.01 and stays centred on
    // its edge.
    if (flags[0] && mRadius < 1.0f)
        for (const float edge : {from, to})
            PaintArc(g, colour, true, false, edge - 0.01f, 0.02f, 1.1f + 1.5f * u, 1.5f * u, 1.0f, 0.0f);
}

juce::Path SoftKnob::MarkerArc(float value) const
{
    const auto factors = CurrentFactors();
    const float r = (1.0f - factors.ring / 2.0f) * BaseRadius() * factors.radius;
    const auto centre = Centre();
    juce::Path path;
    // The arc covers 0.015 of the range on either side of the value, so 0.5 gives 0.485 to 0.515.
    // At the ends of the sweep the clamp cuts off the half that would stick out.
    path.addCentredArc(centre.x, centre.y, r, r, 0.0f,
                       std::clamp((2.0f * value - 0.03f) * mAngle - mAngle, -mAngle, mAngle),
                       std::clamp((2.0f * value + 0.03f) * mAngle - mAngle, -mAngle, mAngle), true);
    return path;
}

void SoftKnob::PaintValueMarker(juce::Graphics& g, juce::Colour a, juce::Colour b, uint32_t, float value)
{
    const auto factors = CurrentFactors();
    g.setColour(Disabled(Overlaid(a, b)));
    // MarkerArc runs along the ring's middle, so a stroke as wide as the ring fills it from edge
    // to edge.
    g.strokePath(MarkerArc(value), juce::PathStrokeType(BaseRadius() * factors.radius * factors.ring,
                                                        juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// Draws a marker at the mean, then lays the range from min to max over it. The range fades along
// the ring, which a JUCE gradient cannot do, so its colours are computed pixel by pixel into
// mZoneImage and filled through the arc's stroke.
void SoftKnob::PaintZone(juce::Graphics& g, const SZone& zone, juce::Colour a, juce::Colour b, uint32_t paramId)
{
    PaintValueMarker(g, a, b, paramId, zone.mean);
    const int width = getWidth();
    const int height = getHeight();
    // Written as a negation so that NaN limits are turned away as well; the mean's marker has been
    // drawn by then.
    if (!(zone.min <= zone.max) || width <= 0 || height <= 0)
        return;
    const auto factors = CurrentFactors();
    const float outer = BaseRadius() * factors.radius;
    const float thickness = factors.ring * outer;
    // One pixel more on the inside, and likewise on the outside below, so that the stroke's
    // smoothed edges find coloured pixels.
    const float inner = std::max((1.0f - factors.ring) * outer - 1.0f, 0.0f);
    const float innerSquared = inner * inner;
    const float outerSquared = (outer + 1.0f) * (outer + 1.0f);
    const auto angleOf = [this](float value) { return KnobAngle(std::clamp(value, 0.0f, 1.0f), mAngle); };
    const float from = angleOf(zone.min);
    const float to = angleOf(zone.max);
    // Held inside the range, since the fade below measures from this angle to both ends.
    const float value = std::clamp(angleOf(zone.mean), from, to);
    // A value that is not finite becomes 0, because std::clamp passes NaN through and std::lround
    // has no valid result for it.
    const auto alpha = [](float f) {
        return static_cast<uint8_t>(std::lround(std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) * 255.0f : 0.0f));
    };
    // Here minPos and maxPos serve as opacities at the two ends of the range, 0 to 1.
    const juce::Colour atFrom = a.withAlpha(alpha(zone.minPos));
    const juce::Colour atTo = a.withAlpha(alpha(zone.maxPos));
    const auto centre = Centre();

    juce::Path arc;
    const float radius = (1.0f - factors.ring / 2.0f) * outer;
    arc.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    // As strokePath makes it: the pixels it covers are all that is read of
    // the range's colours.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    juce::Path stroke;
    juce::PathStrokeType(thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath(stroke, arc, {}, scale);
    // Off whole pixels the colours are resampled: a margin for the neighbours read.
    const int margin = 1 + (scale > 0.0f && scale < 1.0f ? static_cast<int>(std::ceil(1.0f / scale)) : 1);
    // Only this part of the image gets colours, which keeps narrow ranges cheap. The margin is 2
    // pixels at scale 1 and above, and 1 + 2 = 3 at scale 0.5.
    juce::Rectangle<int> needed = stroke.getBounds()
                                      .getSmallestIntegerContainer()
                                      .expanded(margin)
                                      .getIntersection({0, 0, width, height});
    if (needed.isEmpty())
        return;
    // The picture fills as tiles: smoothing at one of its edges reads the
    // opposite one too.
    if (needed.getX() == 0 || needed.getRight() == width)
        needed.setHorizontalRange({0, width});
    if (needed.getY() == 0 || needed.getBottom() == height)
        needed.setVerticalRange({0, height});

    // The range fades from the alpha at its start to full at the value and on to the alpha at its end.
    if (mZoneImage.getWidth() != width || mZoneImage.getHeight() != height)
        mZoneImage = juce::Image(juce::Image::ARGB, width, height, true);
    {
        // The enclosing block ends the pixel access before the image is used as a fill.
        juce::Image::BitmapData pixels(mZoneImage, juce::Image::BitmapData::writeOnly);
        // The image is kept between paints and the loop below skips pixels off the ring, so old
        // colours would remain if the rows were not cleared first.
        const auto rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(pixels.pixelStride);
        for (int y = 0; y < height; ++y)
            std::memset(pixels.getLinePointer(y), 0, rowBytes);
        for (int y = needed.getY(); y < needed.getBottom(); ++y)
            for (int x = needed.getX(); x < needed.getRight(); ++x)
            {
                const float dx = static_cast<float>(x) - centre.x;
                // Flipped so that up is positive; atan2(dx, dy) below then gives the same
                // clockwise angle from twelve o'clock as angleOf.
                const float dy = centre.y - static_cast<float>(y);
                const float distance = dx * dx + dy * dy;
                // Compares squared distances, which spares a square root for every pixel.
                if (distance < innerSquared || distance > outerSquared)
                    continue;
                const float phi = std::atan2(dx, dy);
                juce::Colour colour;
                // Pixels just past the ends take the end colours, so smoothing there does not mix
                // in transparency. Inside, with the range from -1 to 1 and the value at 0, an
                // angle of -0.5 is halfway between the start's colour and the full one. The
                // conditions on value avoid a division by zero when it sits at an end.
                if (phi < from)
                    colour = atFrom;
                else if (phi > to)
                    colour = atTo;
                else if (phi <= value)
                    colour = value > from ? atFrom.interpolatedWith(a, (phi - from) / (value - from)) : a;
                else
                    colour = to > value ? a.interpolatedWith(atTo, (phi - value) / (to - value)) : a;
                pixels.setPixelColour(x, y, colour);
            }
    }
    // The identity transform lays image pixels on component pixels, matching the coordinates used
    // in the loop.
    g.setFillType(juce::FillType(mZoneImage, juce::AffineTransform()));
    g.fillPath(stroke);
}

void SoftKnob::RepaintValue(float oldValue, float newValue)
{
    const auto factors = CurrentFactors();
    // MarkerArc gives only the line along the ring's middle. The stroke reaches half a ring
    // thickness to either side, so growing by the full thickness covers it with room to spare.
    const float grow = BaseRadius() * factors.radius * factors.ring;
    // The old place has to be redrawn to remove the marker, the new one to show it.
    for (const float value : {oldValue, newValue})
    {
        const auto area =
            MarkerArc(value).getBounds().expanded(grow).getSmallestIntegerContainer().getIntersection(getLocalBounds());
        if (!area.isEmpty())
            repaint(area);
    }
}

// Finds the box around the ring's arc between two values, in component pixels but not yet clipped
// to the component.
juce::Rectangle<int> SoftKnob::GetArcRepaintBounds(const float* range) const
{
    // A reversed trace gives its range high end first.
    const float low = std::min(range[0], range[1]);
    const float high = std::max(range[0], range[1]);
    // Non-finite ends cannot be converted to pixels, and mAngle is a divisor below; the empty box
    // tells RepaintValueRanges to ignore this range.
    if (!std::isfinite(low) || !std::isfinite(high) || mAngle <= 0.0f)
        return {};
    const auto factors = CurrentFactors();
    const float outer = BaseRadius() * factors.radius;
    const float r = (1.0f - factors.ring / 2.0f) * outer;
    const auto centre = Centre();
    const auto pointAt = [&](float value) {
        const float theta = KnobAngle(value, mAngle);
        return juce::Point<float>(centre.x + std::sin(theta) * r, centre.y - std::cos(theta) * r);
    };
    juce::Rectangle<float> box(pointAt(low), pointAt(high));
    // The arc bulges past its ends where it crosses nine, twelve and three o'clock.
    const float halfPi = juce::MathConstants<float>::halfPi;
    // The value fractions at which the arc passes those three points; for mAngle = 2.67 they are
    // about 0.206, 0.5 and 0.794. Without them a range from 0.4 to 0.6 would lose its top.
    for (const float turn : {(mAngle - halfPi) / (2.0f * mAngle), 0.5f, (mAngle + halfPi) / (2.0f * mAngle)})
        if (turn >= low && turn <= high)
            box = box.getUnion(juce::Rectangle<float>(pointAt(turn), pointAt(turn)));
    // Half of the ring's thickness, as the points lie on its middle, plus a pixel for smoothed
    // edges.
    const float grow = factors.ring / 2.0f * outer + 1.0f;
    box = box.expanded(grow);
    // Rounded outwards so that partly covered pixels are included.
    const int x0 = static_cast<int>(std::floor(box.getX()));
    const int y0 = static_cast<int>(std::floor(box.getY()));
    const int x1 = static_cast<int>(std::ceil(box.getRight()));
    const int y1 = static_cast<int>(std::ceil(box.getBottom()));
    return {x0, y0, x1 - x0, y1 - y0};
}

void SoftKnob::RepaintValueRanges(const float* rangeA, const float* rangeB)
{
    const auto a = GetArcRepaintBounds(rangeA);
    const auto b = GetArcRepaintBounds(rangeB);
    // An empty box is left out of the union; when both are empty the area stays empty.
    const auto area = (a.isEmpty() ? b : b.isEmpty() ? a : a.getUnion(b)).getIntersection(getLocalBounds());
    DeclarativeUI::RepaintAtNextFrame(*this, area);
}

juce::Rectangle<float> SoftKnob::GetThumbBounds(int thumbSize, float value) const
{
    value = std::clamp(value, 0.0f, 1.0f);
    const float theta = KnobAngle(value, mAngle);
    // The thumb's centre sits at 0.8 of the current radius, the middle of a ring of thickness 0.4,
    // whatever the actual thickness.
    const float m = BaseRadius() * 0.8f * CurrentFactors().radius;
    const auto half = static_cast<float>(thumbSize / 2);
    return {getWidth() * 0.5f - half + std::sin(theta) * m, getHeight() * 0.5f - half - std::cos(theta) * m,
            static_cast<float>(thumbSize), static_cast<float>(thumbSize)};
}

// While the pointer is over the centre, events go to the knob's main parameter, even if a feature
// has claimed another one for the ring. paramId is left alone when the result is false.
bool SoftKnob::RedirectCenter(uint32_t& paramId)
{
    if (!mCenterVisible || mPointerZone != kCentreZone)
        return false;
    paramId = GetParameterController(kNoParam)->GetParamId();
    return true;
}

bool SoftKnob::HandleFeatureMouseEvent(int, const juce::MouseEvent&, uint32_t& paramId)
{
    // The result reaches the caller through paramId alone; the event itself is reported as not
    // handled even after a redirect.
    RedirectCenter(paramId);
    return false;
}

bool SoftKnob::IsValueIndicatorShown() const
{
    // The indicator is hidden only over a visible centre, and features-intercept-center keeps it
    // shown there too.
    return mFeaturesInterceptCenter || !mCenterVisible || mPointerZone != kCentreZone;
}

bool SoftKnob::IsHoverHighlighted() const
{
    return isEnabled() && mPointerZone == kRingZone;
}

void SoftKnob::mouseMove(const juce::MouseEvent& event)
{
    ISlider::mouseMove(event);
    // Without a centre there is nothing to tell apart, and mPointerZone is left as it is.
    if (!mCenterVisible)
        return;
    const uint32_t main = GetParameterController(kNoParam)->GetParamId();
    const int32_t saved = mPointerZone;
    // The zone is set to the whole knob during the query, otherwise RedirectCenter would put the
    // main parameter back while the pointer is over the centre and hide a feature's claim.
    mPointerZone = kWholeKnob;
    uint32_t claimed = main;
    HandleFeatureMouseEvent(kFeatureMove, event, claimed);
    // Restored so that the comparison further down sees the zone from before this move.
    mPointerZone = saved;
    int32_t zone = kWholeKnob;
    uint32_t current = main;
    // The knob is divided only while a feature claims a parameter other than the main one. The
    // ring then belongs to that parameter and the centre to the main one; otherwise the whole knob
    // acts as one.
    if (claimed != main)
    {
        const auto centre = Centre();
        zone = KnobZoneAt(event.position.x - centre.x, event.position.y - centre.y, BaseRadius(), CurrentFactors(),
                          mAngle);
        current = zone == kRingZone ? claimed : main;
    }
    // Stored before the early return, as the claimed parameter can change while the zone stays the
    // same.
    mCurrentParamId = current;
    if (zone == mPointerZone)
        return;
    mPointerZone = zone;
    setMouseCursor(zone == kRingZone && isEnabled() ? juce::MouseCursor::UpDownLeftRightResizeCursor
                                                    : juce::MouseCursor::NormalCursor);
    repaint();
}

void SoftKnob::mouseEnter(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    ISlider::mouseEnter(event);
    // Repaints only if the centre looks different under the pointer.
    if (mCenterVisible && (mCenterColour != mCenterHoverColour || mCenterShadow != mCenterHoverShadow ||
                           mShadowColour != mShadowHoverColour))
        repaint();
}

void SoftKnob::mouseExit(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    ISlider::mouseExit(event);
    if (mCenterVisible)
    {
        // Back to the undivided state, or the ring or centre would keep its zone after the pointer
        // has left.
        mPointerZone = kWholeKnob;
        setMouseCursor(juce::MouseCursor::NormalCursor);
        repaint();
    }
}

}  // namespace Quarvin::JuceQuarvinLib::Sliders
