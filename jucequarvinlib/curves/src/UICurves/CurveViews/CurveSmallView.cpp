/*
 * Keeps ready-made paths of a curve, its position trails and its tracking gradient, and strokes
 * them on paint. The constructor assigns parameter ids to roles, and UpdateAfterChildrenLoading
 * then fixes the value count and the sizes derived from it. That must happen before
 * UpdateViewFromModel, as ReadCurve refuses data while the count is 0. Each model update rebuilds
 * the paths from the parameter blocks, and painting uses just what the last update stored.
 */
#include "UICurves/CurveViews/CurveSmallView.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{
juce::Colour CurveLightColour(juce::Colour c)
{
    // Shrinks each channel's distance to 255 to five sevenths: 0 becomes 72, while 255 stays.
    // Alpha is kept.
    const auto up = [](juce::uint8 v) { return static_cast<juce::uint8>(255.0f - (255.0f - v) * 0.71428573f); };
    return juce::Colour(up(c.getRed()), up(c.getGreen()), up(c.getBlue()), c.getAlpha());
}
}  // namespace

CurveSmallView::CurveSmallView(const std::string& name, const std::vector<uint32_t>& ids,
                               const std::vector<std::string>& titles, juce::Colour colour,
                               IParameterControllerGenerator* generator)
    : SmartComponent(name), IViewControlled(generator, ids, this), mCurveColour(colour), mLightColour(CurveLightColour(colour))
{
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        // A missing title counts as empty and is logged like an unknown one. If a title occurs
        // twice, the later id wins.
        const std::string title = i < titles.size() ? titles[i] : std::string();
        if (title == "Curve")
            mCurveParamId = ids[i];
        else if (title == "Remanence")
            mRemanenceParamId = ids[i];
        else if (title == "Quantization")
            mQuantizationParamId = ids[i];
        else if (title == "Tracking")
            mTrackingParamId = ids[i];
        else if (title == "Active")
            mActiveParamId = ids[i];
        else
            CLog::Log("parameters", CLog::kError, "CurveSmallView [ CurveSmallView ] Invalid param name for curve view ",
                      title);
    }
}

CurveSmallView::~CurveSmallView() = default;

SmartComponent* CurveSmallView::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    // Opaque white when neither the node nor its style gives a colour.
    juce::Colour colour(0xFFFFFFFFu);
    if (const auto* found = Utils::GetAttribute("color", node, Utils::GetPredefinedStyle(node, shared)))
        colour = AColour::GetColourFromAttribute(found, StyleAttributes::StyleContextOf(shared));
    return new CurveSmallView(name, record.paramIds, record.paramNames, colour, shared.generator);
}

void CurveSmallView::UpdateAfterChildrenLoading()
{
    if (mCurveParamId == kNoParam)
        throw CException("Not curve param id for curve-small-view " + getName().toStdString(), "CurveSmallView",
                         __LINE__);
    const auto* curve = GetParameterController(mCurveParamId);
    // Four bytes per float, so a block of 404 bytes is 101 values. The count is fixed here, and
    // ReadCurve later rejects blocks of another size.
    mValueCount = curve ? static_cast<int>(curve->GetValueData().size() / 4) : 0;
    // Turns positions -1 to 1 into indices 0 to N - 1 in IndexOf; 101 values give 50.
    mHalfRange = static_cast<float>(mValueCount - 1) * 0.5f;
    // 0.0078125 is 1 / 128, the bytes in one column of 32 rows of floats. A block of 1280 bytes
    // has 10 columns.
    if (mRemanenceParamId != kNoParam)
        if (const auto* remanence = GetParameterController(mRemanenceParamId))
            mRemanenceColumns = static_cast<int>(static_cast<double>(remanence->GetValueData().size()) * 0.0078125);
    if (mTrackingParamId != kNoParam)
    {
        // One age per curve value, because the tracking gradient is built from fractions of this
        // length.
        mTracking.ages.assign(static_cast<std::size_t>(std::max(0, mValueCount)), 0);
        mTracking.index = 0;
    }
    // Dot sizes are meant for this height and scale with later changes of it.
    mReferenceHeight = getHeight();
}

bool CurveSmallView::ReadCurve(std::vector<float>& values)
{
    // Cleared first, so each failing exit leaves the caller an empty vector.
    values.clear();
    auto* controller = mCurveParamId != kNoParam ? GetParameterController(mCurveParamId) : nullptr;
    if (!controller)
        return false;
    const std::vector<uint8_t> data = controller->GetValueData();
    if (data.empty())
    {
        CLog::Log("parameters", CLog::kError, "CurveSmallView [ IsCurveParamDataValid ] Data not found for parameter");
        return false;
    }
    // The exact size match is what keeps the copy below within both buffers.
    if (data.size() < 4 || mValueCount <= 0 || data.size() != static_cast<std::size_t>(mValueCount) * 4)
    {
        CLog::Log("parameters", CLog::kError, "CurveSmallView [ IsCurveParamDataValid ] Data number incorrect ",
                  controller->GetName());
        return false;
    }
    values.resize(static_cast<std::size_t>(mValueCount));
    std::memcpy(values.data(), data.data(), data.size());
    for (float& v : values)
        v = CurveMath::SanitizeValue(v);
    return true;
}

void CurveSmallView::ReadQuantization()
{
    // Without a quantisation parameter or its controller the step count keeps its former value.
    if (mQuantizationParamId == kNoParam)
        return;
    if (auto* controller = GetParameterController(mQuantizationParamId))
        mQuantizeSteps = CurveMath::QuantizeSteps(controller->GetDiscreteIndex());
}

float CurveSmallView::Quantised(const std::vector<float>& values, int i) const
{
    // QuantizedIndex answers 0 for a count of 0, which is no valid subscript in an empty vector.
    if (values.empty())
        return 0.0f;
    return values[static_cast<std::size_t>(CurveMath::QuantizedIndex(i, mQuantizeSteps, static_cast<int>(values.size())))];
}

float CurveSmallView::XOf(int index) const
{
    return mValueCount > 0 ? static_cast<float>(index) * static_cast<float>(getWidth()) / static_cast<float>(mValueCount)
                           : 0.0f;
}

void CurveSmallView::UpdateViewFromModel(uint32_t)
{
    try
    {
        // Comes before the path is built, since Quantised uses the step count read here.
        ReadQuantization();
        mCurvePath.clear();
        std::vector<float> values;
        if (!ReadCurve(values))
            return;
        const int h = getHeight();
        // ReadCurve succeeded, so there is at least one value and mValueCount can be divided by
        // below.
        mCurvePath.startNewSubPath(0.0f, static_cast<float>(CurveMath::ValueY(values[0], h)));
        for (int i = 0; i < mValueCount; ++i)
            mCurvePath.lineTo(static_cast<float>(i), static_cast<float>(CurveMath::ValueY(Quantised(values, i), h)));
        // The path is built in index units and stretched once. With 101 values and width 202 the
        // scale is 2, and the last value lands at x = 200.
        mCurvePath.applyTransform(
            juce::AffineTransform::scale(static_cast<float>(getWidth()) / static_cast<float>(mValueCount), 1.0f));
        UpdateRemanence();
        if (mTrackingParamId != kNoParam)
        {
            if (mActiveParamId != kNoParam)
            {
                // While inactive the trail is frozen: ages don't advance, and painting leaves the
                // curve out.
                mTrackingActive = GetParamValue(mActiveParamId) > 0.0f;
                if (!mTrackingActive)
                {
                    repaint();
                    return;
                }
            }
            // The trail ages one step per update, whichever parameter caused it. The stops must be
            // rebuilt afterwards.
            CurveMath::UpdateTracking(mTracking, GetParamValue(mTrackingParamId), mHalfRange);
            mTrackingStops = CurveMath::TrackingStops(mTracking);
        }
        repaint();
    }
    catch (const std::exception& e)
    {
        // Exceptions derived from std::exception end here and don't reach the caller of the
        // update.
        CLog::Log("gui", CLog::kError, "CurveSmallView ", getName().toStdString(), " UpdateViewFromModel: ", e.what());
    }
}

void CurveSmallView::UpdateRemanence()
{
    if (mRemanenceParamId == kNoParam)
        return;
    // Emptied before the checks, so missing or bad data leaves no old trails on screen.
    mRemanenceTrails.clear();
    mRemanenceDots.clear();
    if (mRemanenceColumns <= 0)
        return;
    auto* controller = GetParameterController(mRemanenceParamId);
    const std::vector<uint8_t> data = controller ? controller->GetValueData() : std::vector<uint8_t>();
    if (data.empty())
    {
        CLog::Log("parameters", CLog::kError, "CurveSmallView [ UpdateRemanence ] Data not found for parameter");
        return;
    }
    std::vector<float> curve;
    if (!ReadCurve(curve))
        return;
    const std::size_t columns = static_cast<std::size_t>(mRemanenceColumns);
    // Cells are stored row by row. One beyond the end of the block reads as 0, and a non-finite
    // one becomes -2. The clamp keeps the cast to int in range, while both its limits still fail
    // the index checks.
    const auto cell = [&](std::size_t row, std::size_t column) {
        const std::size_t at = (row * columns + column) * 4;
        float v = 0.0f;
        if (at + 4 <= data.size())
            std::memcpy(&v, data.data() + at, 4);
        // Indices from the engine: anything outside the curve is dropped below.
        return std::isfinite(v) ? static_cast<int>(std::clamp(v, -2.0f, static_cast<float>(mValueCount))) : -2;
    };
    const int h = getHeight();
    // Dots are 16 pixels wide at the reference height; at half that height they are 8.
    const float s = mReferenceHeight > 0 ? static_cast<float>(h) / static_cast<float>(mReferenceHeight) : 1.0f;
    // Uses the quantised value, so trails and dots lie on the curve as it is drawn.
    const auto y = [&](int index) {
        return static_cast<float>(CurveMath::ValueY(Quantised(curve, std::clamp(index, 0, mValueCount - 1)), h));
    };
    // One path per column, not per row, because painting gives each column its own alpha. Path 0
    // stays empty.
    mRemanenceTrails.assign(columns, juce::Path());
    for (std::size_t r = 0; r < kRemanenceRows; ++r)
    {
        int j = cell(r, 0);
        // A first cell of 0 skips the row, although 0 is accepted as an index in later columns.
        if (j == 0 || j == -1 || j < 0 || j >= mValueCount)
            continue;
        // Uses XOf rather than the scaling at the end, which would stretch the circles into
        // ellipses.
        mRemanenceDots.addEllipse(XOf(j) - 8.0f * s, y(j) - 8.0f * s, 16.0f * s, 16.0f * s);
        for (std::size_t k = 1; k < columns; ++k)
        {
            const int c = cell(r, k);
            // The first index outside the curve ends the row; later columns are not looked at.
            if (c < 0 || c >= mValueCount)
                break;
            // Column k joins its position to that of column k - 1. From 12 to 9 it follows the
            // curve through 12, 11, 10 and 9. From 2 to 98 it draws no line, so a wrap leaves no
            // stroke across the view.
            if (j < c)
                mRemanenceTrails[k].startNewSubPath(static_cast<float>(c), y(c));
            else
            {
                mRemanenceTrails[k].startNewSubPath(static_cast<float>(j), y(j));
                for (int t = j; t >= c; --t)
                    mRemanenceTrails[k].lineTo(static_cast<float>(t), y(t));
            }
            j = c;
        }
    }
    const auto scale =
        juce::AffineTransform::scale(static_cast<float>(getWidth()) / static_cast<float>(mValueCount), 1.0f);
    for (auto& trail : mRemanenceTrails)
        trail.applyTransform(scale);
}

void CurveSmallView::PaintSmartComponent(juce::Graphics& g)
{
    if (mRemanenceParamId != kNoParam)
    {
        // Fades by a fifth per column: 255, 204, 163, 130 and so on. As path 0 is empty, the first
        // visible trail has 204.
        float alpha = 255.0f;
        for (const auto& trail : mRemanenceTrails)
        {
            // The cast selects the 0 to 255 form of withAlpha instead of the 0 to 1 float form.
            g.setColour(mLightColour.withAlpha(static_cast<juce::uint8>(std::min(255.0f, std::round(alpha)))));
            g.strokePath(trail, juce::PathStrokeType(1.5f));
            alpha = std::min(255.0f, std::round(alpha * 0.8f));
        }
    }
    if (mTrackingParamId == kNoParam)
    {
        g.setColour(mCurveColour);
        g.strokePath(mCurvePath, juce::PathStrokeType(1.0f));
    }
    else if (mTrackingActive)
    {
        juce::ColourGradient gradient;
        gradient.point1 = {0.0f, 0.0f};
        // Stop positions are index / count, and the path puts index i at i * width / count.
        // Spanning the full width makes the two line up.
        gradient.point2 = {static_cast<float>(getWidth()), 0.0f};
        gradient.isRadial = false;
        for (const auto& stop : mTrackingStops)
            gradient.addColour(std::clamp(static_cast<double>(stop.position), 0.0, 1.0),
                               mCurveColour.withAlpha(stop.alpha));
        g.setGradientFill(gradient);
        g.strokePath(mCurvePath, juce::PathStrokeType(1.0f));
    }
}

}  // namespace Quarvin::JuceQuarvinLib
