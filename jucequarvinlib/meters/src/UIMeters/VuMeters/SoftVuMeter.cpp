/*
 * Builds and paints a level bar out of coloured segments. InitFromXML reads the look of the bar
 * and turns decibel thresholds into positions that painting compares directly with the level.
 * PaintSmartComponent walks those thresholds upwards, hands each stretch to DrawSegment and then
 * lays the peak marker on top. Level and peak come from the inherited ballistics, which painting
 * reads but does not change. NeedsRepaint filters out changes too small to show.
 */
#include "UIMeters/VuMeters/SoftVuMeter.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "UIMeters/VuMeters/VuLevelModel.h"

#include "CException.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Meters
{

namespace Utils = UIBuilderUtils;

namespace
{
// Children of the node by name, else those of its style node.
std::vector<xml_tools::Node*> ChildrenOrStyles(xml_tools::Node* node, const xml_tools::Node* style,
                                               const char* name)
{
    // The node's own children replace those of the style as a whole: a single child in the node
    // hides the style's entire list, the two are not merged.
    std::vector<xml_tools::Node*> found;
    for (auto* child = node->first_node(name); child; child = child->next_sibling(name))
        found.push_back(child);
    if (found.empty() && style)
        for (auto* child = style->first_node(name); child; child = child->next_sibling(name))
            found.push_back(child);
    return found;
}

int Truncate(float value)
{
    // Converting a float that does not fit an int is undefined in C++, so odd values become 0 and
    // huge ones are limited before the cast.
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(value, -1.0e8f, 1.0e8f));
}
}  // namespace

SoftVuMeter* SoftVuMeter::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    // The unique_ptr frees the meter if InitFromXML throws, for instance over a missing colour.
    // Only a fully read meter is released, and the caller then owns it.
    auto meter = std::make_unique<SoftVuMeter>(name, shared.generator, record.paramId);
    meter->InitFromXML(node, shared);
    return meter.release();
}

float SoftVuMeter::MapDecibels(float db)
{
    // 0.1660964 is log2(10) / 20, so the power equals 10^(db / 20): 0 dB gives amplitude 1 and -20
    // dB gives 0.1. MapValue then takes the amplitude to the meter's scale.
    return MapValue(std::pow(2.0f, db * 0.1660964f));
}

void SoftVuMeter::InitFromXML(xml_tools::Node* node, SShared& shared)
{
    IVuMeter::InitFromXML(node, shared);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto number = [&](const char* name, double fallback) {
        return static_cast<float>(Utils::GetAttributeDouble(name, node, style, fallback, shared.numericConstants));
    };
    mBacklight = number("backlight", 0.0);
    mGlow = number("glow", 0.0);
    mSeparationThickness = number("separation-thickness", 1.0);

    const auto context = StyleAttributes::StyleContextOf(shared);
    const auto readStep = [&](xml_tools::Node* child) {
        const auto* colour = child->first_attribute("color");
        // The colour is mandatory for ordinary steps and for the clipping step alike, while a
        // missing threshold stands for 0 dB.
        if (!colour)
            throw CException("Attribute (color) required not defined", "AColour", __LINE__);
        ColourStep step;
        step.colour = AColour::GetColourFromAttribute(colour, context).getARGB();
        const float db = child->first_attribute("threshold")
                             ? static_cast<float>(Utils::EvaluateAttribute(child->first_attribute("threshold"),
                                                                           shared.numericConstants))
                             : 0.0f;
        step.threshold = MapDecibels(db);
        return step;
    };
    // Starting from an empty list keeps a second initialisation from adding its steps to the
    // earlier ones. Steps stay in document order, which is the order in which painting walks them.
    mColourSteps.clear();
    for (auto* child : ChildrenOrStyles(node, style, "optionnalcolor"))
        mColourSteps.push_back(readStep(child));
    const auto clipping = ChildrenOrStyles(node, style, "optionnalclippingcolor");
    if (clipping.empty())
    {
        // The unset colour is what switches clipping off: painting tests it together with the
        // threshold, so a peak of 1 changes nothing here.
        mClipThreshold = 1.0f;
        mClipColour = DeclarativeUI::kColourNotSet;
    }
    else
    {
        // Just the first clipping entry counts; further ones are ignored.
        const ColourStep step = readStep(clipping.front());
        mClipThreshold = step.threshold;
        mClipColour = step.colour;
    }
}

bool SoftVuMeter::NeedsRepaint(bool, float oldValue, float newValue)
{
    // A fall to exactly zero is drawn even when it stays within one pixel. At length 100, going
    // from 0.004 to 0 repaints, while 0.501 to 0.509 stays on pixel 50 and does not.
    if (oldValue != 0.0f && newValue == 0.0f)
        return true;
    // Drawing limits to 0..1, so further changes show nothing.
    return MovesAPixel(oldValue, newValue, GetLength()) && std::fabs(oldValue - newValue) > 0.00001f;
}

uint32_t SoftVuMeter::Brighten(uint32_t colour, float backlight)
{
    const auto channel = [backlight](uint32_t c) {
        // The distance to 255 is divided by backlight + 1. With backlight 1, channel 64 gives 255
        // - 191 / 2 = 159.5, cut to 159; backlight 0 leaves the channel as it is. Alpha is carried
        // over untouched.
        const float value = 255.0f - (255.0f - static_cast<float>(c)) / (backlight + 1.0f);
        return static_cast<uint32_t>(std::clamp(value, 0.0f, 255.0f));
    };
    return (colour & 0xFF000000u) | (channel((colour >> 16) & 0xFFu) << 16) | (channel((colour >> 8) & 0xFFu) << 8) |
           channel(colour & 0xFFu);
}

void SoftVuMeter::DrawSegment(juce::Graphics& g, uint32_t colour, bool first, float from, float to)
{
    const int w = getWidth();
    const int h = getHeight();
    float a = 0.0f;
    float b = 0.0f;
    // Here from and to are fractions along the scale, a and b fractions along the screen axis.
    // Screen y grows downwards, so an upright vertical bar has to flip them, whereas a horizontal
    // one flips them when inverted.
    if (mVertical)
    {
        a = mInvert ? from : 1.0f - from;
        b = mInvert ? to : 1.0f - to;
    }
    else
    {
        a = mInvert ? 1.0f - from : from;
        b = mInvert ? 1.0f - to : to;
    }
    // The glow takes its share on both sides of the bar: 40 pixels across with a glow of 0.25
    // leave a bar 20 thick at offset 10.
    const int thickness = Truncate((1.0f - 2.0f * mGlow) * static_cast<float>(mVertical ? w : h));
    const int offset = ((mVertical ? w : h) - thickness) / 2;
    const juce::Rectangle<int> bar =
        mVertical ? juce::Rectangle<int>(offset, 0, thickness, h) : juce::Rectangle<int>(0, offset, w, thickness);

    g.saveState();
    const float corner = GetRoundedCornersSize();
    if (corner > 0.0f)
    {
        // The clip follows the whole bar rather than the segment, so the ends of the bar are
        // rounded and the joints between colours stay straight. The saved state is restored before
        // the glow, which is wider than the bar.
        juce::Path clip;
        clip.addRoundedRectangle(bar.toFloat(), corner);
        g.reduceClipRegion(clip);
    }
    // The background covers the full bar, so filling it again for a later segment would wipe out
    // the earlier ones.
    if (first)
    {
        g.setColour(mBackgroundColour);
        g.fillRect(bar);
    }
    const float half = mSeparationThickness / 2.0f;
    const float length = static_cast<float>(mVertical ? h : w);
    // Half of the separation is taken off at each end. In an upright vertical meter 200 high with
    // separation 2, a first segment 0..0.5 covers rows 101 to 199 and the next, 0.5..0.75, covers
    // 51 to 98, leaving two rows free. The first segment of a vertical meter gets no such trim at
    // its starting end.
    const int p1 = Truncate(a * length - (mVertical && first ? 0.0f : half));
    const int p2 = Truncate(b * length + half);
    // Which end has the smaller coordinate depends on direction and inversion, so the two are
    // sorted before a rectangle is made.
    const int start = std::min(p1, p2);
    const int extent = std::max(0, std::max(p1, p2) - start);
    const juce::Rectangle<int> segment = mVertical ? juce::Rectangle<int>(offset, start, thickness, extent)
                                                   : juce::Rectangle<int>(start, offset, extent, thickness);
    if (mBacklight > 0.0f)
    {
        const juce::Colour edge(colour);
        const juce::Colour middle(Brighten(colour, mBacklight));
        const auto r = segment.toFloat();
        // The gradient runs across the bar's thickness, not along its length, with the brightened
        // colour in the middle.
        juce::ColourGradient gradient =
            mVertical ? juce::ColourGradient(edge, r.getX(), r.getBottom(), edge, r.getRight(), r.getBottom(), false)
                      : juce::ColourGradient(edge, r.getX(), r.getBottom(), edge, r.getX(), r.getY(), false);
        gradient.addColour(0.5, middle);
        g.setGradientFill(gradient);
    }
    else
        g.setColour(juce::Colour(colour));
    g.fillRect(segment);
    g.restoreState();

    if (mGlow > 0.0f)
    {
        const juce::Rectangle<int> glowArea =
            mVertical ? juce::Rectangle<int>(0, start, w, extent) : juce::Rectangle<int>(start, 0, extent, h);
        const juce::Colour base(colour);
        // The glow has a fifth of the colour's opacity: an opaque 255 becomes 51.
        const auto alpha = static_cast<uint8_t>(std::min(255L, std::lround(base.getAlpha() * 0.2f)));
        const juce::Colour glowColour = base.withAlpha(alpha);
        const auto r = glowArea.toFloat();
        juce::ColourGradient gradient =
            mVertical ? juce::ColourGradient(juce::Colour(0u), r.getX(), r.getBottom(), juce::Colour(0u), r.getRight(),
                                             r.getBottom(), false)
                      : juce::ColourGradient(juce::Colour(0u), r.getX(), r.getBottom(), juce::Colour(0u), r.getX(),
                                             r.getY(), false);
        // Transparent at the outer edges, the glow reaches full strength where the bar begins and
        // ends. For glow 0.25 over 40 pixels that is 10 and 30. Gradient positions have to lie
        // within 0..1, hence the limits.
        gradient.addColour(std::clamp(static_cast<double>(mGlow), 0.0, 1.0), glowColour);
        gradient.addColour(std::clamp(1.0 - mGlow, 0.0, 1.0), glowColour);
        g.setGradientFill(gradient);
        g.fillRect(glowArea);
    }
}

void SoftVuMeter::PaintSmartComponent(juce::Graphics& g)
{
    const float peak = std::clamp(mBallistics.peak, 0.0f, 1.0f);
    const float level = std::clamp(mBallistics.level, 0.0f, 1.0f);
    const bool clipActive = peak >= mClipThreshold && mClipColour != DeclarativeUI::kColourNotSet;
    const uint32_t barColour = clipActive ? mClipColour : GetForegroundColour();

    // Below the first threshold the foreground colour, between thresholds k
    // and k+1 the colour of step k.
    std::size_t next = 0;
    float from = 0.0f;
    uint32_t colour = barColour;
    bool first = true;
    while (true)
    {
        // With thresholds 0.5 and 0.7, level 0.8 gives three segments: 0..0.5 in the foreground
        // colour, 0.5..0.7 in the first step's and 0.7..0.8 in the second's. At level 0 one call
        // is still made, and it paints the background.
        const bool toThreshold = next < mColourSteps.size() && level > mColourSteps[next].threshold;
        const float to = toThreshold ? mColourSteps[next].threshold : level;
        DrawSegment(g, colour, first, from, to);
        first = false;
        if (!toThreshold)
            break;
        colour = clipActive ? mClipColour : mColourSteps[next].colour;
        from = to;
        ++next;
    }

    // The raw values are compared, not the limited ones, and the negated test also skips the
    // marker when either is not a number.
    if (!mBallistics.peakEnabled || !(mBallistics.peak > mBallistics.level))
        return;
    uint32_t peakColour = barColour;
    // The last step in the list below the peak gives the marker its colour.
    if (!mColourSteps.empty() && peak > mColourSteps.front().threshold)
        for (const auto& step : mColourSteps)
            if (step.threshold < peak)
                peakColour = step.colour;
    const int w = getWidth();
    const int h = getHeight();
    juce::Rectangle<int> marker;
    if (mVertical)
    {
        const int size = Truncate(static_cast<float>(h) * mPeakCursorFraction);
        const int barWidth = Truncate((1.0f - 2.0f * mGlow) * static_cast<float>(w));
        const float position = mInvert ? peak : 1.0f - peak;
        // The marker is centred on the peak. Upright and 200 high, peak 0.75 lies at row 50, so a
        // marker of size 4 starts at row 48.
        marker = {(w - barWidth) / 2, Truncate(position * static_cast<float>(h)) - size / 2, barWidth, size};
    }
    else
    {
        const int size = Truncate(static_cast<float>(w) * mPeakCursorFraction);
        const int barHeight = Truncate((1.0f - 2.0f * mGlow) * static_cast<float>(h));
        const float position = mInvert ? 1.0f - peak : peak;
        marker = {Truncate(position * static_cast<float>(w)) - size / 2, (h - barHeight) / 2, size, barHeight};
    }
    if (mBacklight > 0.0f)
    {
        const juce::Colour edge(peakColour);
        const auto r = marker.toFloat();
        juce::ColourGradient gradient =
            mVertical ? juce::ColourGradient(edge, r.getX(), r.getBottom(), edge, r.getRight(), r.getBottom(), false)
                      : juce::ColourGradient(edge, r.getX(), r.getBottom(), edge, r.getX(), r.getY(), false);
        gradient.addColour(0.5, juce::Colour(Brighten(peakColour, mBacklight)));
        g.setGradientFill(gradient);
    }
    else
        g.setColour(juce::Colour(peakColour));
    g.fillRect(marker);
}

}  // namespace Quarvin::JuceQuarvinLib::Meters
