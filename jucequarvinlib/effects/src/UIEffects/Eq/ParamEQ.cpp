/*
 * Draws a parametric equaliser's curve with one draggable point per band and writes mouse moves
 * back as normalised parameter values. Create reads and checks the attributes, and the constructor
 * sets up the bands and points. UpdateViewFromModel is the common way to a new picture: it rereads
 * the bands from their parameters, places the points and rebuilds mPaths, which painting then
 * strokes and fills. A drag goes the same way, writing the parameters first and refreshing from
 * them. One more parameter after the bound ones can hold the selected band, shown as a ring on its
 * point.
 */
#include "UIEffects/Eq/ParamEQ.h"

#include "DeclarativeUI/ParametersAttributes.h"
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
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::Effects
{

namespace
{
constexpr int kParamEqLowest = 12;
constexpr int kParamEqHighest = 20000;
// Decibels on either side of zero, so the grid covers -30 .. 30.
constexpr int kParamEqGainRange = 30;
// Margins around the plot, in pixels.
constexpr int kParamEqLeft = 0, kParamEqBottom = 0, kParamEqRight = 1, kParamEqTop = 1;
using ParamEq::kMaxGridLines;
using ParamEq::kMaxPointSize;

constexpr const char* kParamEqScreen = "ParamEQ";

void DashedLine(juce::Graphics& g, float x1, float y1, float x2, float y2, float s)
{
    const float dashes[] = {5.0f * s, 2.0f * s};
    g.drawDashedLine(juce::Line<float>(x1, y1, x2, y2), dashes, 2, s);
}
}  // namespace

// The checks come before the object is built because painting relies on them: it divides by the
// frequency line count. The caller owns the result.
ParamEQ* ParamEQ::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    // More ids are accepted; the constructor takes the next one as the selection parameter.
    if (record.paramIds.size() < static_cast<std::size_t>(kBoundParameters))
        throw CException("[" + name + "] param-eq needs 18 parameters, " + std::to_string(record.paramIds.size()) +
                             " given.",
                         "ParamEQEditor", __LINE__);
    // Looks in the node and its predefined style. An empty result means the attribute is absent,
    // and the default in Options stays.
    const auto text = [&](const char* attribute) -> std::optional<std::string> {
        const auto* found = UIBuilderUtils::GetAttribute(attribute, node, style);
        if (found == nullptr)
            return std::nullopt;
        return UIBuilderUtils::AttributeText(found);
    };
    Options options;
    if (const auto* colour = UIBuilderUtils::GetAttribute("color", node, style))
        options.colour = AColour::GetColourFromAttribute(colour, StyleAttributes::StyleContextOf(shared)).getARGB();
    if (auto v = text("point-size"))
        options.pointSize = LeadingInt(*v);
    if (auto v = text("dB-lines"))
        options.dbLines = LeadingInt(*v);
    if (auto v = text("freq-lines"))
        options.freqLines = LeadingInt(*v);
    // Only the exact text 1 switches this and the next two flags on; a value of true switches them
    // off.
    if (auto v = text("draw-grid"))
        options.drawGrid = *v == "1";
    if (auto v = text("draw-glow"))
        options.drawGlow = *v == "1";
    if (auto v = text("inverted-q"))
        options.invertedQ = *v == "1";
    if (auto v = text("pin-image"))
    {
        // Constants are replaced before the search, since the name may be built from them. If
        // nothing is left, no image is looked for and the constructor loads none.
        options.pinImage = ReplaceConstants(*v, shared.stringConstants);
        std::string located;
        if (!options.pinImage.empty() &&
            !QuarvinImageManager::GetInstance()->FindImageFile(options.pinImage, located, false, false))
            throw CException("Can't find image " + options.pinImage + " for param-eq ", "GetParamEQAttribute", 0);
    }
    if (options.freqLines < 1)
        throw std::runtime_error("mNumGridLines must be greater than 0. ParamEQEditor");
    if (options.freqLines > kMaxGridLines)
        throw CException("[" + name + "] freq-lines must not exceed " + std::to_string(kMaxGridLines) + ".",
                         "ParamEQEditor", __LINE__);
    // The dB step divides by the line count.
    if (options.dbLines == 0)
        throw CException("[" + name + "] dB-lines must not be 0.", "ParamEQEditor", __LINE__);
    // A negative count passes, and painting then draws no dB lines at all.
    if (options.dbLines < -kMaxGridLines || options.dbLines > kMaxGridLines)
        throw CException("[" + name + "] dB-lines must lie within -" + std::to_string(kMaxGridLines) + " .. " +
                             std::to_string(kMaxGridLines) + ".",
                         "ParamEQEditor", __LINE__);
    if (options.pointSize < 0 || options.pointSize > kMaxPointSize)
        throw CException("[" + name + "] point-size must lie within 0 .. " + std::to_string(kMaxPointSize) + ".",
                         "ParamEQEditor", __LINE__);
    return new ParamEQ(name, shared.generator, record.paramIds, options);
}

// Holds the size to its limits again because the constructor accepts Options that did not go
// through Create. A scale that is not finite gives 0, as converting NaN to int is undefined. A
// size of 10 at scale 1.5 gives 15.
int ParamEQ::ScaledPointSize()
{
    const float size = static_cast<float>(std::clamp(mOptions.pointSize, 0, kMaxPointSize)) * GetGlobalScale();
    return std::isfinite(size) ? static_cast<int>(std::clamp(size, 0.0f, 16.0f * kMaxPointSize)) : 0;
}

// The first band takes three places in the id list and the following ones four, so bands 0 .. 4
// start at 0, 3, 7, 11 and 15.
int ParamEQ::FreqPosition(std::size_t band)
{
    return band == 0 ? 0 : 3 + 4 * (static_cast<int>(band) - 1);
}

ParamEQ::ParamEQ(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& ids, const Options& options)
    : SmartComponent(name), IViewControlled(generator, ids, this), mIds(ids), mOptions(options), mBands(kBands)
{
    SetClickOnMouseDown(true);
    // The two ends are shelves; the kind decides later whether a Q is read and can be dragged.
    mBands[0].kind = ParamEq::BandKind::LowShelf;
    mBands[4].kind = ParamEq::BandKind::HighShelf;
    for (std::size_t b = 0; b < mBands.size(); ++b)
    {
        mBands[b].invertQ = options.invertedQ;
        auto* controller = GetParameterController(Id(FreqPosition(b)));
        if (controller == nullptr)
            continue;
        const auto& mapping = controller->GetMapping();
        // A mapping of exactly 0 .. 1 counts as having no range of its own: the first band then
        // gets 20 .. 20000 and the others keep their defaults. A mapping of 30 .. 3000 would be
        // taken as the band's range.
        if (mapping.mMin != 0.0f || mapping.mMax != 1.0f)
        {
            mBands[b].customLow = mapping.mMin;
            mBands[b].customHigh = mapping.mMax;
        }
        else if (b == 0)
        {
            mBands[b].customLow = 20.0f;
            mBands[b].customHigh = 20000.0f;
        }
    }
    const int size = ScaledPointSize();
    // Point b has to belong to band b, because the index given here comes back in the mouse
    // callbacks. The component only gets a plain pointer; mPoints is the owner.
    for (int b = 0; b < kBands; ++b)
    {
        auto point = std::make_unique<DraggablePoint>("Point " + std::to_string(b), this, b, juce::Point<int>(0, 0));
        point->setSize(size, size);
        point->SetColour(juce::Colour(options.colour));
        addAndMakeVisible(point.get());
        mPoints.push_back(std::move(point));
    }
    if (ids.size() > static_cast<std::size_t>(kBoundParameters))
        mSelectionId = ids[static_cast<std::size_t>(kBoundParameters)];
    if (!options.pinImage.empty())
        LoadImage("pin-image", options.pinImage, true);
    // The points' colour with its own alpha replaced by 0x33, one fifth: 0xFF3366CC becomes
    // 0x333366CC.
    mGridColour = (options.colour & 0x00FFFFFFu) | 0x33000000u;
    // Comes last because Refresh leaves the bands alone until all the points exist.
    UpdateViewFromModel(kNoParam);
}

// Detaches the points while they still exist, since the child list does not own them.
ParamEQ::~ParamEQ()
{
    for (auto& point : mPoints)
        removeChildComponent(point.get());
}

// Built from the current size on each call, so no stored axis has to be renewed after a resize.
ParamEq::Axis ParamEQ::GetAxis() const
{
    ParamEq::Axis axis;
    axis.lowest = kParamEqLowest;
    axis.highest = kParamEqHighest;
    axis.left = kParamEqLeft;
    axis.bottom = kParamEqBottom;
    axis.right = kParamEqRight;
    axis.top = kParamEqTop;
    axis.gainRange = kParamEqGainRange;
    axis.width = getWidth();
    axis.height = getHeight();
    return axis;
}

// Position is a place in the id list. A missing controller or a value that is not finite counts as
// 0, which keeps NaN out of the pixel sums.
float ParamEQ::Value(int position)
{
    auto* controller = GetParameterController(Id(position));
    const float v = controller ? controller->GetValue() : 0.0f;
    return std::isfinite(v) ? v : 0.0f;
}

// The height at this moment becomes scale 1 for the curve, glow and dashes.
void ParamEQ::UpdateAfterChildrenLoading()
{
    mReferenceHeight = getHeight();
}

void ParamEQ::UpdateLayout()
{
    Guarded(kParamEqScreen, "UpdateLayout", [&] {
        SmartComponent::UpdateLayout();
        const int size = ScaledPointSize();
        for (auto& point : mPoints)
            point->setSize(size, size);
    });
    // Stands outside the guard above, so it runs even when resizing the points failed, and it has
    // a guard of its own. Point places and paths are in pixels and have to follow the new size.
    UpdateViewFromModel(kNoParam);
}

void ParamEQ::UpdateBand(std::size_t b)
{
    ParamEq::Band& band = mBands[b];
    band.freqValue = Value(FreqPosition(b));
    band.gainValue = Value(GainPosition(b));
    // Only peaks read a Q; a shelf's qValue is left as it is.
    if (band.kind == ParamEq::BandKind::Peak)
        band.qValue = Value(QPosition(b));
    // Rounding up makes anything above 0 count as on, 0.1 as well as 1.
    band.on = std::ceil(Value(OnPosition(b))) != 0.0f;
    const ParamEq::Axis axis = GetAxis();
    DraggablePoint& point = *mPoints[b];
    const int x = ParamEq::FreqValueToX(band, axis);
    // Gain 1 lies at the top margin and 0 at the bottom: with a plot 200 high and a margin of 1, a
    // gain of 0.5 gives y = 101. DragPoint holds the inverse, so the two must change together.
    const int y = static_cast<int>((1.0f - std::clamp(band.gainValue, 0.0f, 1.0f)) *
                                   static_cast<float>(axis.PlotHeight())) +
                  axis.top;
    const int w = point.getWidth(), h = point.getHeight();
    // Centres the point; half the width serves both directions because the points are square.
    point.setBounds(x - w / 2, y - w / 2, w, h);
    if (axis.width > 0 && axis.height > 0)
        point.SetRelativePosition({static_cast<float>(x) / static_cast<float>(axis.width),
                                   static_cast<float>(y) / static_cast<float>(axis.height)});
    point.setVisible(band.on);
}

void ParamEQ::UpdateViewFromModel(uint32_t paramId)
{
    Guarded(kParamEqScreen, "UpdateViewFromModel", [&] {
        Refresh(paramId);
    });
}

// The id matters only for the selection parameter. With any other, kNoParam included, all the
// bands are read again, since one band's change alters the whole curve.
void ParamEQ::Refresh(uint32_t paramId)
{
    // A full refresh passes kNoParam, which is also what mSelectionId holds without a selection
    // parameter; the first test keeps the two apart.
    if (mSelectionId != kNoParam && paramId == mSelectionId)
    {
        auto* controller = GetParameterController(mSelectionId);
        // A negative index becomes band 0. Cast directly it would be a huge size_t, which
        // SelectBand ignores.
        if (controller)
            SelectBand(static_cast<std::size_t>(std::max(controller->GetDiscreteIndex(), 0)));
        return;
    }
    // Holds while the constructor is still adding points, when UpdateBand would index past the end
    // of the list.
    if (mPoints.size() != static_cast<std::size_t>(kBands))
        return;
    for (std::size_t b = 0; b < mBands.size(); ++b)
        UpdateBand(b);
    ParamEq::RebuildCurve(mBands, GetAxis(), mPaths);
    repaint();
}

// Presses and changes of the selection parameter both come through here. The old ring goes before
// the new one is set; choosing the same band again takes its ring off and puts it back. Without a
// selection parameter no ring is shown.
void ParamEQ::SelectBand(std::size_t band)
{
    if (band >= static_cast<std::size_t>(kBands) || mSelectionId == kNoParam)
        return;
    if (mSelected < mPoints.size() && mPoints[mSelected]->GetStyle().mShowRing)
    {
        mPoints[mSelected]->SetShowRing(false);
        mPoints[mSelected]->repaint();
    }
    mSelected = band;
    if (!mPoints[band]->GetStyle().mShowRing)
    {
        mPoints[band]->SetShowRing(true);
        mPoints[band]->repaint();
    }
    // Five bands spread over 0 .. 1 in quarters: band 3 writes 0.75 and band 4 writes 1. Another
    // band count would need another factor.
    SetValue(mSelectionId, false, static_cast<float>(band) * 0.25f);
}

void ParamEQ::OnPointPressed(DraggablePoint*, int index, juce::Point<int>, const juce::MouseEvent&)
{
    Guarded(kParamEqScreen, "OnPointPressed", [&] {
        PressPoint(index);
    });
}

// A Q drag is measured from the value kept here, so the press has to come before the drag.
void ParamEQ::PressPoint(int index)
{
    if (index < 0 || index >= kBands)
        return;
    const auto b = static_cast<std::size_t>(index);
    SelectBand(b);
    if (mBands[b].kind == ParamEq::BandKind::Peak)
        mQAtPress = Value(QPosition(b));
}

void ParamEQ::OnPointDragged(DraggablePoint*, int index, juce::Point<int> position, const juce::MouseEvent& event)
{
    Guarded(kParamEqScreen, "OnPointDragged", [&] {
        DragPoint(index, position, event.mods.isPopupMenu(), event.getDistanceFromDragStartY());
    });
}

void ParamEQ::DragPoint(int index, juce::Point<int> position, bool popup, int dy)
{
    if (index < 0 || index >= kBands)
        return;
    const auto b = static_cast<std::size_t>(index);
    const ParamEq::Axis axis = GetAxis();
    const int plotH = axis.PlotHeight();
    // A plot without height would mean a division by zero; the refresh at the end still runs.
    if (plotH > 0)
    {
        const float frequency = ParamEq::XToFreqValue(mBands[b], position.x, axis);
        if (!popup)
        {
            // The inverse of the placing in UpdateBand: with a top margin of 1 and a plot 200
            // high, y = 51 gives 0.75. Beyond the plot the gain stays at 0 or 1.
            const float gain = std::clamp(
                static_cast<float>(axis.top - position.y) / static_cast<float>(plotH) + 1.0f, 0.0f, 1.0f);
            SetValue(Id(FreqPosition(b)), true, frequency);
            SetValue(Id(GainPosition(b)), true, gain);
        }
        else if (mBands[b].kind == ParamEq::BandKind::Peak)
        {
            // dy is the whole distance since the press and not a step, so rounding does not add up
            // over a long drag. Upwards is negative: -50 on a plot 200 high raises Q by 0.25.
            const float d = std::clamp(static_cast<float>(dy) / static_cast<float>(plotH), -1.0f, 1.0f);
            SetValue(Id(QPosition(b)), true, std::clamp(mQAtPress - d, 0.0f, 1.0f));
        }
    }
    UpdateViewFromModel(kNoParam);
}

void ParamEQ::OnPointDoubleClicked(DraggablePoint*, int index, const juce::MouseEvent& event)
{
    Guarded(kParamEqScreen, "OnPointDoubleClicked", [&] {
        DoubleClickPoint(index, event.mods.isPopupMenu());
    });
}

// Half of the gain range lies at the middle of the plot. Frequency and Q are not touched, and a
// popup click does nothing.
void ParamEQ::DoubleClickPoint(int index, bool popup)
{
    if (popup || index < 0 || index >= kBands)
        return;
    SetValue(Id(GainPosition(static_cast<std::size_t>(index))), true, 0.5f);
}

void ParamEQ::PaintSmartComponent(juce::Graphics& g)
{
    SmartComponent::PaintSmartComponent(g);
    const ParamEq::Axis axis = GetAxis();
    const int W = axis.width, H = axis.height, plotH = axis.PlotHeight();
    if (W <= 0 || H <= 0)
        return;
    // A reference height of 200 and a current one of 300 give 1.5, so the curve is 4.5 pixels
    // thick. Without a reference the scale is 1.
    const float s = mReferenceHeight > 0 ? static_cast<float>(H) / static_cast<float>(mReferenceHeight) : 1.0f;
    const double ratio = axis.Ratio();
    const double span = W - axis.left - axis.right;
    const juce::Colour colour(mOptions.colour);
    if (mOptions.drawGrid)
    {
        const juce::Font font = GetCurrentFont();
        const float lh = font.getHeight();
        g.setFont(font);
        g.setColour(juce::Colour(mGridColour));
        const int n = mOptions.freqLines;
        for (int i = 0; i <= n; ++i)
        {
            // Neighbouring lines differ by an equal factor, which makes them equally far apart: x
            // comes down to left + span * i / n. The first and last get a label but no line.
            const double f = axis.lowest * std::pow(ratio, static_cast<double>(i) / n);
            const int x = static_cast<int>(std::floor(axis.left + span * std::log(f / axis.lowest) / std::log(ratio)));
            std::string label;
            float left = 0.0f;
            if (i == 0)
                label = ParamEq::FormatValue(f) + "Hz";
            else if (i < n)
            {
                DashedLine(g, static_cast<float>(x), static_cast<float>(axis.top), static_cast<float>(x),
                           static_cast<float>(H - axis.bottom), s);
                label = ParamEq::FormatValue(f);
            }
            else
                label = ParamEq::FormatValue(axis.highest);
            const float wt = font.getStringWidthFloat(label);
            // The first label is centred on its column, those between sit 3 pixels further left,
            // and the last one 12, away from the right edge.
            left = i == 0 ? x - wt / 2.0f : i < n ? x - 3.0f - wt / 2.0f : x - 12.0f - wt / 2.0f;
            const int width = static_cast<int>(wt) + (i == n ? axis.right : 0);
            g.drawText(label, static_cast<int>(left), static_cast<int>(static_cast<float>(H) - lh),
                       width, static_cast<int>(lh), juce::Justification::centred, false);
        }
        g.setFont(juce::Font(8.0f));
        const int d = mOptions.dbLines;
        const int xEnd = static_cast<int>(ParamEq::CurveEndX(axis) - 0.5);
        // With d = 2 and a range of 30 the steps are -30, -15, 0, 15 and 30. The outer two get no
        // line, 0 a solid one and the others dashes.
        for (int j = -d; d > 0 && j <= d; ++j)
        {
            const double db = static_cast<double>(axis.gainRange) * j / d;
            const int y = static_cast<int>(
                std::floor((H - axis.bottom) - (axis.gainRange + db) * plotH / (2.0 * axis.gainRange)));
            // Set again on each pass because the label step below switches to the full colour.
            g.setColour(juce::Colour(mGridColour));
            if (std::abs(j) < d)
            {
                if (j == 0)
                    g.drawLine(static_cast<float>(axis.left), static_cast<float>(y), static_cast<float>(xEnd),
                               static_cast<float>(y), 1.0f);
                else
                    DashedLine(g, static_cast<float>(axis.left), static_cast<float>(y), static_cast<float>(xEnd),
                               static_cast<float>(y), s);
            }
            if (axis.left - 4 > 0)
            {
                g.setColour(colour);
                g.drawText(ParamEq::FormatValue(db) + " db", 0, y - 4, axis.left - 4, 8, juce::Justification::centred,
                           false);
            }
        }
    }
    // The glow is a method of ALookAndFeel; under a different look and feel the plain stroke is
    // used even when a glow was asked for.
    auto* lookAndFeel = dynamic_cast<ALookAndFeel*>(&getLookAndFeel());
    if (mOptions.drawGlow && lookAndFeel != nullptr)
        lookAndFeel->StrokeGlowingPath(g, mPaths.curve, colour, 3.0f * s, 30.0f * s);
    else
    {
        g.setColour(colour);
        g.strokePath(mPaths.curve,
                     juce::PathStrokeType(3.0f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    // The area gets a fifth of the colour's own alpha and is laid over the curve.
    g.setColour(colour.withMultipliedAlpha(0.2f));
    g.fillPath(mPaths.fill);
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
