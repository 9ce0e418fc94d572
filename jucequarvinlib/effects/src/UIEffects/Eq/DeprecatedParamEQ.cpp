/*
 * Draws a multi-band equaliser curve with draggable points and turns mouse gestures into parameter
 * edits. Create reads and checks the attributes before constructing the screen, since the drawing
 * divides by several of them. Parameter values flow through UpdateViewFromModel into mBands and
 * from there into the paths that painting strokes and fills. A gesture runs Press, Drag, Release:
 * Press picks a band and begins the edits, Drag writes values, and Release ends the edits. Mouse
 * code and painting both place points through GetAxis, so what is grabbed matches what is drawn.
 */
#include "UIEffects/Eq/DeprecatedParamEQ.h"

#include "UICurves/Points/DraggablePoint.h"
#include "DeclarativeUI/IParamTooltipRegistrar.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeUI/UIBuilder.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Images/QuarvinImageManager.h"
#include "LookAndFeel/ALookAndFeel.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "math/ExpressionEvaluator.h"

#include "UIEffects/Cables/CableInput.h"
#include "UIEffects/Eq/EqGuarded.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Quarvin::JuceQuarvinLib::Effects
{

namespace
{
// Decibels either side of zero, so the plot spans -40 to 40.
constexpr int kGainRange = 40;
constexpr const char* kSource = "jucequarvinlib/src/widgets/kordev1/DeprecatedParamEQ";
using ParamEq::kMaxGridLines;
using ParamEq::kMaxPointSize;

constexpr const char* kDeprecatedEqScreen = "DeprecatedParamEQ";

}  // namespace

DeprecatedParamEQ* DeprecatedParamEQ::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    // Gives nullopt for an absent attribute, so the callers below leave the default in Options
    // untouched.
    const auto text = [&](const std::string& attribute) -> std::optional<std::string> {
        const auto* found = UIBuilderUtils::GetAttribute(attribute.c_str(), node, style);
        if (found == nullptr)
            return std::nullopt;
        return UIBuilderUtils::AttributeText(found);
    };
    Options options;
    if (const auto* colour = UIBuilderUtils::GetAttribute("color", node, style))
        options.colour = AColour::GetColourFromAttribute(colour, StyleAttributes::StyleContextOf(shared)).getARGB();
    if (auto v = text("point-size"))
        options.pointSize = LeadingInt(*v);
    const auto minFreq = text("min-freq");
    const auto maxFreq = text("max-freq");
    // The two limits come as a pair; one alone would be mixed with a default for the other.
    if (minFreq.has_value() != maxFreq.has_value())
        throw CException("One of the attributes (freq-min or freq-max) is not defined", kSource, __LINE__);
    if (minFreq)
    {
        options.minFreq = LeadingInt(*minFreq);
        options.maxFreq = LeadingInt(*maxFreq);
    }
    if (auto v = text("dB-lines"))
        options.dbLines = LeadingInt(*v);
    if (auto v = text("freq-lines"))
        options.freqLines = LeadingInt(*v);
    // Only the exact text 1 turns the grid on; another value, such as true, turns it off.
    // draw-glow follows the same rule.
    if (auto v = text("draw-grid"))
        options.drawGrid = *v == "1";
    if (auto v = text("draw-glow"))
        options.drawGlow = *v == "1";
    if (auto v = text("pin-image"))
    {
        // Constants are replaced before the lookup, so the name checked here is the one the
        // constructor loads. An empty result skips both, and the points are drawn as discs.
        options.pinImage = ReplaceConstants(*v, shared.stringConstants);
        std::string located;
        if (!options.pinImage.empty() &&
            !QuarvinImageManager::GetInstance()->FindImageFile(options.pinImage, located, false, false))
            throw CException("Can't find image " + options.pinImage + " for param-eq ", "GetParamEQAttribute", 0);
    }
    // Attribute numbers start at 1 and array indices at 0: min1 and max1 belong to band 0.
    for (int b = 0; b < kBands; ++b)
    {
        if (auto v = text("min" + std::to_string(b + 1)))
            options.customLow[static_cast<std::size_t>(b)] = LeadingInt(*v);
        if (auto v = text("max" + std::to_string(b + 1)))
            options.customHigh[static_cast<std::size_t>(b)] = LeadingInt(*v);
    }
    // Axes and lists the screen cannot draw are refused rather than divided by.
    if (record.paramIds.size() < static_cast<std::size_t>(kBoundParameters))
        throw CException("[" + name + "] param-eq needs 14 parameters, " + std::to_string(record.paramIds.size()) +
                             " given.",
                         kSource, __LINE__);
    // The low limit is tested first, which keeps the division from dividing by zero. The division
    // is between integers, so 20 to 39 gives 1 and is refused, while 20 to 40 gives 2 and passes.
    if (options.minFreq <= 0 || options.maxFreq / options.minFreq <= 1)
        throw CException("[" + name + "] param-eq needs 0 < min-freq and max-freq at least twice min-freq.", kSource,
                         __LINE__);
    // Negative dB-lines pass this test; painting then draws no dB lines or labels.
    if (options.freqLines < 1 || options.dbLines == 0)
        throw CException("[" + name + "] param-eq needs freq-lines of at least 1 and dB-lines other than 0.",
                         kSource, __LINE__);
    if (options.freqLines > kMaxGridLines || options.dbLines < -kMaxGridLines || options.dbLines > kMaxGridLines)
        throw CException("[" + name + "] param-eq needs freq-lines and dB-lines within " +
                             std::to_string(kMaxGridLines) + " either way.",
                         kSource, __LINE__);
    if (options.pointSize < 0 || options.pointSize > kMaxPointSize)
        throw CException("[" + name + "] param-eq needs point-size within 0 .. " + std::to_string(kMaxPointSize) + ".",
                         kSource, __LINE__);
    auto* screen = new DeprecatedParamEQ(name, shared.generator, record.paramIds, options);
    if (shared.paramTooltipRegistrar != nullptr && record.showTooltip)
        shared.paramTooltipRegistrar->RegisterParamTooltip(screen, screen, node, shared);
    // A value of 2 leaves the screen's own setting alone; otherwise 1 turns the popup on and
    // anything else turns it off.
    if (record.tooltipPopup != 2)
        screen->SetTooltipPopup(record.tooltipPopup == 1);
    return screen;
}

DeprecatedParamEQ::DeprecatedParamEQ(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                     const std::vector<uint32_t>& ids, const Options& options)
    : SmartComponent(name), IViewControlled(generator, ids, this), mIds(ids), mOptions(options), mBands(kBands)
{
    SetClickOnMouseDown(true);
    if (options.drawGrid)
    {
        // Margins for the grid's labels: dB values on the left, frequencies at the bottom. The
        // right and top follow the point size, so a size of 12 gives 12 and 6. Without a grid the
        // margins keep their initial values.
        mLeft = 35;
        mBottom = 14;
        mRight = std::clamp(options.pointSize, 0, kMaxPointSize);
        mTop = mRight / 2;
    }
    // The kind decides which parameters a band has: a shelf has frequency and gain, a peak also
    // has Q. UpdateBand and GrabbedPositions rely on this, so it is set before the first update
    // below.
    mBands[0].kind = ParamEq::BandKind::LowShelf;
    mBands[3].kind = ParamEq::BandKind::HighShelf;
    for (std::size_t b = 0; b < mBands.size(); ++b)
    {
        mBands[b].customLow = static_cast<float>(options.customLow[b]);
        mBands[b].customHigh = static_cast<float>(options.customHigh[b]);
    }
    if (!options.pinImage.empty())
        LoadImage("pin-image", options.pinImage, true);
    // Keeps the red, green and blue of the colour and replaces its alpha with about half:
    // 0xFFFF8800 becomes 0x80FF8800.
    mGridColour = (options.colour & 0x00FFFFFFu) | 0x80000000u;
    UpdateViewFromModel(0);
}

DeprecatedParamEQ::~DeprecatedParamEQ() = default;

ParamEq::Axis DeprecatedParamEQ::GetAxis() const
{
    // Built anew on every call, so a changed size is picked up without a cached copy to refresh.
    ParamEq::Axis axis;
    axis.lowest = mOptions.minFreq;
    axis.highest = mOptions.maxFreq;
    axis.left = mLeft;
    axis.bottom = mBottom;
    axis.right = mRight;
    axis.top = mTop;
    axis.gainRange = kGainRange;
    axis.width = getWidth();
    axis.height = getHeight();
    return axis;
}

float DeprecatedParamEQ::Value(int position)
{
    // A missing controller or a value that is not finite reads as 0, which keeps NaN out of the
    // curve, the point positions and the Q arithmetic.
    auto* controller = GetParameterController(Id(position));
    const float v = controller ? controller->GetValue() : 0.0f;
    return std::isfinite(v) ? v : 0.0f;
}

void DeprecatedParamEQ::UpdateAfterChildrenLoading()
{
    // The height at loading is the scale's base: strokes and the pin image later grow by the
    // current height over this one. While it is 0, users of it take a fallback instead of
    // dividing.
    mReferenceHeight = getHeight();
    mPinHeight = GetImage("pin-image").isValid() ? GetImage("pin-image").getHeight() : 0;
}

void DeprecatedParamEQ::UpdateLayout()
{
    UpdateViewFromModel(0);
}

void DeprecatedParamEQ::UpdateBand(std::size_t b)
{
    ParamEq::Band& band = mBands[b];
    // A band's parameters sit side by side: frequency, gain, then Q for a peak only.
    band.freqValue = Value(FreqPosition(b));
    band.gainValue = Value(FreqPosition(b) + 1);
    if (band.kind == ParamEq::BandKind::Peak)
        band.qValue = Value(FreqPosition(b) + 2);
    // Refreshes the switches of all the bands, not just b. Rounding up makes any value above 0
    // count as on: 0.2 becomes 1, while 0 stays off.
    for (std::size_t other = 0; other < mBands.size(); ++other)
        mBands[other].on = std::ceil(Value(OnPosition(other))) != 0.0f;
}

void DeprecatedParamEQ::UpdateViewFromModel(uint32_t)
{
    Guarded(kDeprecatedEqScreen, "UpdateViewFromModel", [&] {
        // The bands must be read before RebuildCurve, which draws on them. The changed id is not
        // used; everything is read again.
        for (std::size_t b = 0; b < mBands.size(); ++b)
            UpdateBand(b);
        ParamEq::RebuildCurve(mBands, GetAxis(), mPaths);
        repaint();
    });
}

float DeprecatedParamEQ::GainOf(std::size_t band) const
{
    return std::clamp(mBands[band].gainValue, 0.0f, 1.0f);
}

float DeprecatedParamEQ::GainFromY(float y) const
{
    // The inverse of the height Press and painting use, top + (1 - gain) * plotH. With top 6 and a
    // plot height of 200, y = 56 gives (6 - 56) / 200 + 1 = 0.75. A plot without height gives the
    // middle, 0 dB.
    const int plotH = GetAxis().PlotHeight();
    if (plotH <= 0)
        return 0.5f;
    return std::clamp((static_cast<float>(mTop) - y) / static_cast<float>(plotH) + 1.0f, 0.0f, 1.0f);
}

std::vector<int> DeprecatedParamEQ::GrabbedPositions() const
{
    // Press and Release both take their list from here, so each BeginEdit is matched by an EndEdit
    // on the same parameters. With nothing grabbed the list is empty.
    if (mGrabbed < 1 || mGrabbed > kBands)
        return {};
    const auto b = static_cast<std::size_t>(mGrabbed - 1);
    const int f = FreqPosition(b);
    if (mBands[b].kind == ParamEq::BandKind::Peak)
        return {f, f + 1, f + 2};
    return {f, f + 1};
}

void DeprecatedParamEQ::mouseDown(const juce::MouseEvent& event)
{
    Guarded(kDeprecatedEqScreen, "mouseDown", [&] {
        if (DraggablePoint::IsDisabledInTree(*this))
            return;
        Press(event.position, event.mods.isPopupMenu());
        SmartComponent::mouseDown(event);
    });
}

void DeprecatedParamEQ::mouseDrag(const juce::MouseEvent& event)
{
    Guarded(kDeprecatedEqScreen, "mouseDrag", [&] {
        if (DraggablePoint::IsDisabledInTree(*this))
            return;
        Drag(event.position, event.mods.isPopupMenu(), static_cast<float>(event.getDistanceFromDragStartY()));
        SmartComponent::mouseDrag(event);
    });
}

void DeprecatedParamEQ::mouseUp(const juce::MouseEvent& event)
{
    Guarded(kDeprecatedEqScreen, "mouseUp", [&] {
        if (DraggablePoint::IsDisabledInTree(*this))
            return;
        Release();
        SmartComponent::mouseUp(event);
    });
}

void DeprecatedParamEQ::Press(juce::Point<float> position, bool popup)
{
    const ParamEq::Axis axis = GetAxis();
    const float plotH = static_cast<float>(axis.PlotHeight());
    // Cleared first, so a press that hits no point leaves the following drag and release without
    // effect.
    mGrabbed = -1;
    // The nearest band that is on; a tie keeps the lower band.
    int candidate = -1;
    // Distances stay squared, so this start value leaves out points more than about 316 pixels
    // away.
    double best = 100000.0;
    for (std::size_t b = 0; b < mBands.size(); ++b)
    {
        const double px = ParamEq::FreqValueToX(mBands[b], axis);
        const double py = static_cast<double>(mTop) + (1.0 - GainOf(b)) * plotH;
        const double d = (px - position.x) * (px - position.x) + (py - position.y) * (py - position.y);
        if (mBands[b].on && d < best)
        {
            candidate = static_cast<int>(b);
            best = d;
        }
    }
    if (candidate < 0)
        return;
    // Compared with a squared distance. Without a pin image a point size of 12 gives 36, a reach
    // of 6 pixels. With one, r is half the pin's scaled height: a 24 pixel pin at its original
    // scale gives r = 12 and a limit of 144.
    double limit = 0.0;
    if (mPinHeight < 1)
        limit = 3.0 * mOptions.pointSize;
    else
    {
        const double r = mReferenceHeight > 0 ? 0.5 * axis.height * mPinHeight / mReferenceHeight : 0.0;
        limit = static_cast<double>(static_cast<int64_t>(r * r));
    }
    if (best > limit)
        return;
    // Numbered from 1, with -1 for none. It has to be set before GrabbedPositions is called, which
    // would otherwise return an empty list and begin no edit.
    mGrabbed = candidate + 1;
    for (int position : GrabbedPositions())
        if (auto* controller = GetParameterController(Id(position)))
            controller->BeginEdit();
    const auto b = static_cast<std::size_t>(candidate);
    // A popup drag works out Q from this starting value and the whole distance moved, so repeated
    // drag events do not add up.
    if (mBands[b].kind == ParamEq::BandKind::Peak)
        mQAtPress = Value(FreqPosition(b) + 2);
    const float v = ParamEq::XToFreqValue(mBands[b], static_cast<int>(position.x), axis);
    // A popup press sends an offset of 0, leaving a peak's Q where it was. A plain press moves the
    // point to the pointer at once.
    SetBandFromMouse(mGrabbed, popup ? 0.0f : GainFromY(position.y), popup, v);
    UpdateViewFromModel(0);
}

void DeprecatedParamEQ::Drag(juce::Point<float> position, bool popup, float dy)
{
    if (mGrabbed < 1)
        return;
    const ParamEq::Axis axis = GetAxis();
    const auto b = static_cast<std::size_t>(mGrabbed - 1);
    const float v = ParamEq::XToFreqValue(mBands[b], static_cast<int>(position.x), axis);
    // At least 1, so that a plot without height does not divide by zero.
    const float plotH = static_cast<float>(std::max(axis.PlotHeight(), 1));
    // In a popup drag the value is an offset for Q, positive downwards: 50 pixels down on a plot
    // of 200 gives 0.25, taking a Q of 0.6 at the press to 0.35. Otherwise it is the gain under
    // the pointer.
    const float value = popup ? std::clamp(std::round(dy) / plotH, -1.0f, 1.0f) : GainFromY(position.y);
    SetBandFromMouse(mGrabbed, value, popup, v);
    UpdateViewFromModel(0);
}

void DeprecatedParamEQ::Release()
{
    if (mGrabbed < 1)
        return;
    for (int position : GrabbedPositions())
        if (auto* controller = GetParameterController(Id(position)))
            controller->EndEdit();
    // Cleared last, since GrabbedPositions needs the band to list the edits to end.
    mGrabbed = -1;
}

void DeprecatedParamEQ::SetBandFromMouse(int grabbed, float value, bool popup, float freqValue)
{
    if (grabbed < 1 || grabbed > kBands)
        return;
    const auto b = static_cast<std::size_t>(grabbed - 1);
    const int f = FreqPosition(b);
    // A plain gesture writes frequency and gain, a popup gesture only Q. On a shelf, which has no
    // Q, the popup gesture changes nothing.
    if (!popup)
    {
        SetValue(Id(f), true, freqValue);
        SetValue(Id(f + 1), true, value);
    }
    else if (mBands[b].kind == ParamEq::BandKind::Peak)
        SetValue(Id(f + 2), true, std::clamp(mQAtPress - value, 0.0f, 1.0f));
}

int DeprecatedParamEQ::PointDrawSize() const
{
    // The pin keeps its proportion to the screen: 24 pixels at a reference height of 300 become 48
    // at 600. The product is taken in 64 bits so that it cannot overflow an int.
    if (GetImage("pin-image").isValid() && mReferenceHeight > 0)
        return static_cast<int>(static_cast<int64_t>(getHeight()) * mPinHeight / mReferenceHeight);
    return mOptions.pointSize;
}

void DeprecatedParamEQ::PaintSmartComponent(juce::Graphics& g)
{
    const ParamEq::Axis axis = GetAxis();
    const int W = axis.width, H = axis.height, plotH = axis.PlotHeight();
    if (W <= 0 || H <= 0)
        return;
    const float s = mReferenceHeight > 0 ? static_cast<float>(H) / static_cast<float>(mReferenceHeight) : 1.0f;
    const double ratio = axis.Ratio();
    const double span = W - axis.left - axis.right;
    const juce::Colour colour(mOptions.colour);
    const int xEnd = static_cast<int>(ParamEq::CurveEndX(axis) - 0.5);
    if (mOptions.drawGrid)
    {
        g.setFont(juce::Font(8.0f));
        const int n = mOptions.freqLines;
        const int lw = axis.left - 2;
        for (int i = 0; i <= n; ++i)
        {
            // Equal steps of the exponent give equal steps across the plot: with a lowest of 20, a
            // ratio of 1000 and n = 3, the labels are at 20, 200, 2000 and 20000, each a third of
            // the span apart.
            const double f = axis.lowest * std::pow(ratio, static_cast<double>(i) / n);
            const int x = static_cast<int>(std::floor(axis.left + span * std::log(f / axis.lowest) / std::log(ratio)));
            // The two ends get a label but no line, as the frame drawn afterwards marks them. Only
            // the first label carries the unit.
            if (i == 0)
            {
                g.setColour(colour);
                g.drawText(ParamEq::FormatValue(f) + "Hz", x - lw / 2, H - 8, lw, 8, juce::Justification::centred,
                           false);
            }
            else if (i < n)
            {
                g.setColour(juce::Colour(mGridColour));
                g.drawLine(static_cast<float>(x), static_cast<float>(axis.top), static_cast<float>(x),
                           static_cast<float>(H - axis.bottom), 1.0f);
                g.setColour(colour);
                g.drawText(ParamEq::FormatValue(f), x - 3 - lw / 2, H - 8, lw, 8, juce::Justification::centred,
                           false);
            }
            else
            {
                g.setColour(colour);
                g.drawText(ParamEq::FormatValue(axis.highest), x - 12 - lw / 2, H - 8, axis.right + lw, 8,
                           juce::Justification::centred, false);
            }
        }
        g.setFont(juce::Font(8.0f));
        const int d = mOptions.dbLines;
        // Runs over 2 * d + 1 levels: d = 2 gives -40, -20, 0, 20 and 40 dB. The d > 0 test stops
        // before db is divided by d.
        for (int j = -d; d > 0 && j <= d; ++j)
        {
            const double db = static_cast<double>(kGainRange) * j / d;
            // -40 dB lands on the plot's bottom edge, 40 dB a full plot height above it and 0 dB
            // halfway.
            const int y =
                static_cast<int>(std::floor((H - axis.bottom) - (kGainRange + db) * plotH / (2.0 * kGainRange)));
            // The outermost levels get only their label; the zero line is drawn in the full colour
            // to stand out.
            if (std::abs(j) < d)
            {
                g.setColour(j == 0 ? colour : juce::Colour(mGridColour));
                g.drawLine(static_cast<float>(axis.left), static_cast<float>(y), static_cast<float>(xEnd),
                           static_cast<float>(y), 1.0f);
            }
            g.setColour(colour);
            g.drawText(ParamEq::FormatValue(db) + " db", 0, y - 4, axis.left - 4, 8, juce::Justification::centred,
                       false);
        }
    }
    g.setColour(colour);
    if (mOptions.drawGrid)
        g.drawRoundedRectangle(static_cast<float>(axis.left), static_cast<float>(axis.top),
                               static_cast<float>(ParamEq::CurveEndX(axis)) - 0.5f - axis.left - 1.0f,
                               static_cast<float>(plotH - 1), 4.0f, 2.0f);
    // The glow needs the library's own look and feel; under another one the cast gives null and
    // the curve gets a plain stroke of the same width.
    auto* lookAndFeel = dynamic_cast<ALookAndFeel*>(&getLookAndFeel());
    if (mOptions.drawGlow && lookAndFeel != nullptr)
        lookAndFeel->StrokeGlowingPath(g, mPaths.curve, colour, 3.0f * s, 30.0f * s);
    else
        g.strokePath(mPaths.curve,
                     juce::PathStrokeType(3.0f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    const juce::Colour fg(GetForegroundColour());
    const juce::Colour edge = fg.withMultipliedAlpha(0.5f);
    juce::ColourGradient gradient(edge, 0.0f, 0.75f * static_cast<float>(H), edge, 0.0f, 0.25f * static_cast<float>(H),
                                  false);
    // The fill fades to nothing at half the height and is strongest from a quarter of the height
    // towards the top and bottom.
    gradient.addColour(0.5, fg.withAlpha(static_cast<uint8_t>(0)));
    g.setGradientFill(gradient);
    g.fillPath(mPaths.fill);
    g.setColour(colour);
    const bool pin = GetImage("pin-image").isValid();
    const int size = PointDrawSize();
    const int p = mOptions.pointSize;
    for (std::size_t b = 0; b < mBands.size(); ++b)
    {
        // Bands that are off get no point, just as Press does not let them be grabbed.
        if (!mBands[b].on)
            continue;
        const int x = ParamEq::FreqValueToX(mBands[b], axis);
        // The same position Press measures from, cut to whole pixels; the gain is clamped, so the
        // point stays within the plot's height.
        const int y = static_cast<int>((1.0f - GainOf(b)) * static_cast<float>(plotH)) + axis.top;
        if (pin)
            g.drawImage(GetImage("pin-image"),
                        juce::Rectangle<float>(static_cast<float>(x - size / 2), static_cast<float>(y - size / 2),
                                               static_cast<float>(size), static_cast<float>(size)));
        else
        {
            g.fillEllipse(static_cast<float>(x - p / 2), static_cast<float>(y - p / 2), static_cast<float>(p),
                          static_cast<float>(p));
            g.drawText(std::to_string(b + 1), x - p / 2, y + p / 2 + 2, p, 10, juce::Justification::centred, true);
        }
    }
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
