/*
 * Draws a scale of tick marks with value labels along a widget, vertically or horizontally. Create
 * turns XML attributes into a mapping, taken from a parameter or from mapping attributes, and a
 * Settings record. Compute turns these and a pixel length into a list of positions and labels,
 * which the layout calls refresh and painting only reads. The size recorded after loading is the
 * reference for Scale, which enlarges padding, font and vertical marks as the widget grows.
 */
#include "UICurves/Graduation/GraduationComponent.h"

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "NumberText.h"
#include "math/ExpressionEvaluator.h"
#include "math/mapping/PotardMappingUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;
using MappingTools::PotardMappingVariant;

namespace
{

// More ticks than any screen holds: a tiny step cannot hang the layout.
constexpr int kMaxTicks = 10000;

// On a non-linear scale Map already gives the value; otherwise it gives a share of the range,
// which is stretched from mMin to mMax. mFlipped is not applied here, so Compute swaps the ends
// itself.
float ValueAt(const PotardMappingVariant& m, float x)
{
    const float y = m.mMappingPtr->Map(x);
    return m.mMappingPtr->IsNonLinearScale() ? y : m.mMin + (m.mMax - m.mMin) * y;
}

// Inverse of ValueAt, but with the flip applied: where Unmap leaves its input unchanged, 2.5 in
// 0..10 gives 0.25, or 0.75 when flipped. The result stays in 0..1, and one that is not finite
// becomes 0.
float PositionOf(const PotardMappingVariant& m, float v)
{
    float u;
    if (m.mMappingPtr->IsNonLinearScale())
        u = m.mMappingPtr->Unmap(v);
    else if (m.mMax == m.mMin)
        u = m.mMappingPtr->Unmap(v);
    else
    {
        // mMin may be above mMax, so the limits are sorted for the clamp; the division keeps their
        // direction.
        const float lo = std::min(m.mMin, m.mMax);
        const float hi = std::max(m.mMin, m.mMax);
        u = m.mMappingPtr->Unmap((std::clamp(v, lo, hi) - m.mMin) / (m.mMax - m.mMin));
    }
    if (m.mFlipped)
        u = 1.0f - u;
    return std::isfinite(u) ? std::clamp(u, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

// Places a tick at the start, at multiples of the step that are far enough apart, and at the end.
// The factor changes the labels only; step and positions stay in the mapping's own units.
std::vector<GraduationComponent::Graduation> GraduationComponent::Compute(const PotardMappingVariant& mapping,
                                                                          const Settings& settings, float length,
                                                                          float pad)
{
    std::vector<Graduation> ticks;
    const bool forward = settings.style == kTopToBottom || settings.style == kLeftToRight;
    // Position 0 lies at the near edge for the forward styles and at the far edge for the others,
    // from where pixels count down.
    const float p0 = forward ? pad : pad + length;
    const auto pixel = [&](float u) { return forward ? p0 + u * length : p0 - u * length; };
    const float vStart = ValueAt(mapping, mapping.mFlipped ? 1.0f : 0.0f);
    const float vEnd = ValueAt(mapping, mapping.mFlipped ? 0.0f : 1.0f);
    ticks.push_back({p0, settings.factor * vStart});
    float step = settings.step;
    // The negated test also catches a NaN step. With no usable step or range, only the two ends
    // are shown.
    if (!(step > 0.0f) || !std::isfinite(step) || !std::isfinite(vStart) || !std::isfinite(vEnd))
    {
        ticks.push_back({pixel(1.0f), settings.factor * vEnd});
        return ticks;
    }
    if (vEnd < vStart)
        step = -step;
    const float low = std::min(vStart, vEnd);
    const float high = std::max(vStart, vEnd);
    // Finds the first multiple of the step past the start. From 3 to 20 by 5, trunc(0.6) gives 0,
    // whose clamped position is 0, so the origin is 5. From -12 to 12, trunc(-2.4) gives -10,
    // which is already inside and is kept.
    const float first = std::trunc(vStart / step) * step;
    const float origin = PositionOf(mapping, first) > 0.0f ? first : first + step;
    float v = origin;
    // Counted from the first tick so that float error does not pile up.
    for (int k = 1; low < v && v < high && k < kMaxTicks; ++k)
    {
        const float p = pixel(PositionOf(mapping, v));
        // Ticks too close to the last kept one are skipped. For 0..1 by 0.1 over 100 pixels, with
        // a distance of 15 and a linear mapping, 0, 20, 40, 60 and 80 stay, and the end follows at
        // 100.
        if (ticks.empty() || std::abs(ticks.back().mPixel - p) > static_cast<float>(settings.minDistance))
            ticks.push_back({p, settings.factor * v});
        v = origin + static_cast<float>(k) * step;
    }
    // A v that has stepped past the range is clamped by PositionOf to the end of the scale. The
    // end label takes precedence: a tick too close to it is removed, but the start tick is kept.
    const float end = pixel(PositionOf(mapping, v));
    if (ticks.size() >= 2 && std::abs(ticks.back().mPixel - end) < static_cast<float>(settings.minDistance))
        ticks.pop_back();
    ticks.push_back({end, settings.factor * vEnd});
    return ticks;
}

GraduationComponent::GraduationComponent(const std::string& name, const PotardMappingVariant& mapping,
                                         const Settings& settings)
    : SmartComponent(name), mMapping(mapping), mSettings(settings)
{
}

GraduationComponent* GraduationComponent::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto& constants = shared.numericConstants;
    const auto has = [&](const char* attribute) { return Utils::GetAttribute(attribute, node, style) != nullptr; };
    // The limit of 1e9 lies inside the int range, so the casts to int below cannot overflow.
    const auto number = [&](const char* attribute, double fallback) {
        return std::clamp(Utils::GetAttributeDouble(attribute, node, style, fallback, constants, 1.0e12), -1.0e9,
                          1.0e9);
    };
    const auto integer = [&](const char* attribute, int fallback) {
        const auto* found = Utils::GetAttribute(attribute, node, style);
        if (!found)
            return fallback;
        // atoi's leading integer, without its overflow.
        return static_cast<int>(std::clamp<int64_t>(ReadLeadingInteger(Utils::AttributeText(found)),
                                                    std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };

    Settings settings;
    settings.padding = static_cast<int>(number("padding", 0.0));
    PotardMappingVariant mapping;
    const bool hasParam = has("param");
    if (hasParam)
    {
        const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
        // The controller is made just to read its mapping and is freed at the end of the block.
        // Without a generator or a controller the default mapping stays.
        if (shared.generator)
        {
            std::unique_ptr<IParameterController> controller(
                shared.generator->CreateParameterController(record.paramId, nullptr, nullptr));
            if (controller)
                mapping = controller->GetMapping();
        }
    }
    // The mapping has a single source, so these attributes are refused next to param. Those left
    // out fall back to a linear mapping over 0..1.
    if (has("mapping-type") || has("mapping-min") || has("mapping-max"))
    {
        if (hasParam)
            throw CException("Graduation component " + name +
                                 ": can't define mapping-type, mapping-min or mapping-max if param is defined.",
                             "widgets/GraduationComponent", __LINE__);
        const std::string tag = has("mapping-type") ? ReplaceConstants(Utils::AttributeText(Utils::GetAttribute(
                                                                           "mapping-type", node, style)),
                                                                       shared.stringConstants)
                                                    : std::string("linear");
        mapping = MappingTools::ParseMappingTag(tag, -1, static_cast<float>(number("mapping-min", 0.0)),
                                                static_cast<float>(number("mapping-max", 1.0)));
    }
    // Comes after both sources, so it overrides the precision of either one; painting uses it to
    // format the labels.
    if (has("mapping-precision"))
    {
        mapping.mPrecision = static_cast<int>(number("mapping-precision", -1.0));
        mapping.mPrecisionFinetune = mapping.mPrecision;
    }
    settings.step = static_cast<float>(number("graduation-step", 0.1));
    if (!(settings.step > 0.0f))
        throw CException("Graduation component " + name + ": graduation-step must be above 0.",
                         "widgets/GraduationComponent", __LINE__);
    settings.minDistance = static_cast<int>(number("min-distance", 15.0));
    settings.factor = static_cast<float>(number("factor", 1.0));
    if (has("style"))
    {
        const std::string text =
            ReplaceConstants(Utils::AttributeText(Utils::GetAttribute("style", node, style)), shared.stringConstants);
        // The index found becomes the style number, so this order must match the style constants
        // that Compute compares with.
        static const char* kStyles[] = {"bottom-to-top", "top-to-bottom", "left-to-right", "right-to-left"};
        const auto it = std::find(std::begin(kStyles), std::end(kStyles), text);
        if (it == std::end(kStyles))
            throw CException("Graduation component " + name + ": unknown style '" + text + "'.",
                             "widgets/GraduationComponent", __LINE__);
        settings.style = static_cast<int>(it - std::begin(kStyles));
    }
    settings.drawText = integer("draw-text", 1) > 0;
    settings.lineWidth = static_cast<float>(number("graduation-line-width", 8.0));
    // The caller takes ownership of the new component.
    return new GraduationComponent(name, mapping, settings);
}

// Growth since loading, along the axis of the scale: 200 pixels at loading and 300 now give 1.5. A
// missing reference or a size of 0 gives 1, so the font height is never multiplied by 0.
float GraduationComponent::Scale() const
{
    if (mReferenceHeight == 0 || mReferenceWidth == 0)
        return 1.0f;
    const float k = Vertical() ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight)
                               : static_cast<float>(getWidth()) / static_cast<float>(mReferenceWidth);
    return k == 0.0f ? 1.0f : k;
}

// Padding grows with the widget and is taken off both ends: 10 at a scale of 1.5 gives 15, which
// leaves 270 of 300 pixels. The minimum distance is not scaled, so a larger widget can show more
// ticks.
void GraduationComponent::CalculateGraduations()
{
    const float k = Scale();
    const float pad = static_cast<float>(mSettings.padding) * k;
    const float length = static_cast<float>(Vertical() ? getHeight() : getWidth()) - 2.0f * pad;
    mGraduations = Compute(mMapping, mSettings, length, pad);
}

// Records the present size as the reference; Scale gives 1 until the widget is resized.
void GraduationComponent::UpdateAfterChildrenLoading()
{
    CalculateGraduations();
    mReferenceHeight = getHeight();
    mReferenceWidth = getWidth();
}

void GraduationComponent::UpdateLayout()
{
    CalculateGraduations();
}

void GraduationComponent::PaintSmartComponent(juce::Graphics& g)
{
    SmartComponent::PaintSmartComponent(g);
    g.setColour(mTextColour);
    const float k = Scale();
    const juce::Font base = GetCurrentFont();
    const float f = base.getHeight();
    g.setFont(base.withHeight(f * k));
    const int w = getWidth();
    const int h = getHeight();
    const juce::Justification justification(mJustification);
    const int precision = mMapping.mPrecision;
    for (const auto& tick : mGraduations)
    {
        const std::string text = Utils::FloatToString(precision, tick.mValue);
        if (Vertical())
        {
            // lineWidth is the length of the mark across the widget; its thickness is one pixel.
            // Text starts one and a half lengths in: a mark of 8 puts it at 12 and leaves w - 12
            // for it.
            const int t = static_cast<int>(std::floor(mSettings.lineWidth * k));
            const int p = static_cast<int>(tick.mPixel);
            int x = 0;
            int width = w;
            if (justification.testFlags(juce::Justification::left))
            {
                g.fillRect(0, p, t, 1);
                x = static_cast<int>(1.5f * static_cast<float>(t));
                width = w - x;
            }
            else if (justification.testFlags(juce::Justification::right))
            {
                g.fillRect(w - t, p, t, 1);
                width = w - static_cast<int>(1.5f * static_cast<float>(t));
            }
            else
            {
                // With neither side chosen, marks go on both edges and the text gets the full
                // width between them.
                g.fillRect(0, p, t, 1);
                g.fillRect(w - t, p, t, 1);
            }
            // Centred on its tick, but kept whole inside the scale at its ends.
            const int textHeight = static_cast<int>(f * k);
            // With a text height of 12, a tick at 0 would put the top at -6, so it is moved to 0.
            // The inner max keeps the upper limit from falling below the lower one, which
            // std::clamp does not allow.
            const int top = std::clamp(static_cast<int>(tick.mPixel - f * k / 2.0f), 0, std::max(0, h - textHeight));
            if (mSettings.drawText)
                g.drawText(text, x, top, width, textHeight, justification, false);
        }
        else
        {
            const int p = static_cast<int>(tick.mPixel);
            g.fillRect(p, 0, 1, 2);
            const int tw = static_cast<int>(std::ceil(base.getStringWidthFloat(text)));
            // The label is centred on the tick and pushed inwards at the ends, as in the vertical
            // case.
            const int left = std::clamp(static_cast<int>(tick.mPixel - static_cast<float>(tw / 2)), 0, std::max(0, w - tw));
            if (mSettings.drawText)
                g.drawText(text, left, 0, tw, h, justification, false);
        }
    }
}

}  // namespace Quarvin::JuceQuarvinLib
