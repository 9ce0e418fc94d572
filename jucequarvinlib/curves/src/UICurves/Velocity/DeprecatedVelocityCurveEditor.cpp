/*
 * Keeps a draggable velocity curve and a set of plugin parameters in step, in both directions.
 * Parameter changes enter through UpdateViewFromModel, which lights an indicator, moves one point
 * or rebuilds the points for a new count. Mouse edits and LoadPoints first change the points
 * through the base class, then SendCurveToParameters writes the whole curve back. Those writes
 * belong between BeginGesture and EndGesture, which share mGesture. Indicator ages are set by the
 * model side, counted down by the timer and read when painting, where IndicatorBar finds the
 * height of the curve.
 */
#include "UICurves/Velocity/DeprecatedVelocityCurveEditor.h"

#include "UICurves/Velocity/VelocityEditorShared.h"

#include "DeclarativeUI/ParametersAttributes.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;

namespace
{
// Runs body and turns a std::exception into a log line naming the component and the operation.
// Work done before the throw stays done. A return inside the lambda leaves only the body, not the
// calling method.
template <typename F>
void GuardedVelocityEditor(const juce::Component& component, const char* what, F&& body)
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "DeprecatedVelocityCurveEditor ", component.getName().toStdString(), " ",
                  what, ": ", e.what());
    }
}

// Checks the list inside the constructor's initialiser list, so a bad one throws before
// IViewControlled receives it. 129 ids pass with no pairs, 130 throw for half a pair, 131 give one
// pair.
const std::vector<uint32_t>& CheckedIds(const std::vector<uint32_t>& ids)
{
    if (ids.size() < DeprecatedVelocityCurveEditor::kIndicatorCount + 1)
        throw CException("Velocity curve editor - Wrong number of parameters", "DeprecatedVelocityCurveEditor",
                         __LINE__);
    if ((ids.size() - DeprecatedVelocityCurveEditor::kIndicatorCount - 1) % 2 != 0)
        throw CException("Velocity curve editor - Wrong number of curve parameters", "DeprecatedVelocityCurveEditor",
                         __LINE__);
    return ids;
}
}  // namespace

DeprecatedVelocityCurveEditor::DeprecatedVelocityCurveEditor(const std::string& name,
                                                             IParameterControllerGenerator* generator,
                                                             const std::vector<uint32_t>& ids)
    : DeprecatedBasicCurveEditor(name), IViewControlled(generator, CheckedIds(ids), this)
{
    // With 133 ids, 0 to 127 are indicators, 128 is the count, and 129/130 and 131/132 become two
    // x/y pairs.
    mVelocityParams.assign(ids.begin(), ids.begin() + kIndicatorCount);
    mPointCountParam = ids[kIndicatorCount];
    for (std::size_t i = kIndicatorCount + 1; i + 1 < ids.size(); i += 2)
        mCurveParams.emplace_back(ids[i], ids[i + 1]);
    // The limit follows the pairs, so that each point has parameters to be stored in.
    mMaxPoints = static_cast<int>(mCurveParams.size());
}

DeprecatedVelocityCurveEditor::~DeprecatedVelocityCurveEditor()
{
    // Ticks stop before the members they use go away, and a gesture still open from an unfinished
    // drag is closed.
    stopTimer();
    EndGesture();
}

SmartComponent* DeprecatedVelocityCurveEditor::Create(xml_tools::Node* node, const std::string& name,
                                                      SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> ids = record.paramIds;
    if (ids.empty() && record.paramId != kNoParam)
        ids.push_back(record.paramId);
    // The unique_ptr frees the editor if reading the attributes throws; after release the caller
    // holds the raw pointer.
    auto editor = std::make_unique<DeprecatedVelocityCurveEditor>(name, shared.generator, ids);
    editor->ReadCurveAttributes(node, shared);
    return editor.release();
}

void DeprecatedVelocityCurveEditor::UpdateAfterChildrenLoading()
{
    DeprecatedBasicCurveEditor::UpdateAfterChildrenLoading();
    // The count goes first because it can rebuild the points; a pair whose point does not exist
    // yet would be skipped.
    UpdateViewFromModel(mPointCountParam);
    for (const auto& pair : mCurveParams)
    {
        UpdateViewFromModel(pair.first);
        UpdateViewFromModel(pair.second);
    }
}

// One id can be an indicator, half of a pair or the count, and the three cases are tested in that
// order. Exceptions end in the log instead of reaching the caller.
void DeprecatedVelocityCurveEditor::UpdateViewFromModel(uint32_t paramId)
{
    GuardedVelocityEditor(*this, "UpdateViewFromModel", [&] {
        const auto indicator = std::find(mVelocityParams.begin(), mVelocityParams.end(), paramId);
        if (indicator != mVelocityParams.end())
        {
            const float v = GetParamValue(paramId);
            // Written as a negated range so that NaN is rejected too. A value of 0 does not put a
            // lit bar out; it fades by age.
            if (!(v > 0.0f && v <= 1.0f))
                return;
            const auto p = static_cast<std::size_t>(indicator - mVelocityParams.begin());
            // A full life of 20 ticks at 60 ms lets a bar fade over about 1.2 seconds. A repeated
            // value starts that life again.
            mVelocityAge[p] = kIndicatorLife;
            mVelocityValue[p] = v;
            startTimer(kIndicatorTickMs);
            repaint();
        }
        const int a = PointSide();
        for (std::size_t k = 0; k < mCurveParams.size(); ++k)
        {
            // Either id of a pair leads here and both values are read, so one call settles x and y
            // together.
            if (mCurveParams[k].first != paramId && mCurveParams[k].second != paramId)
                continue;
            if (k >= mPoints.size())
                break;
            const float x = VelocityProfiles::Clamp01(GetParamValue(mCurveParams[k].first));
            const float y = VelocityProfiles::Clamp01(GetParamValue(mCurveParams[k].second));
            // Positions are top-left corners, so the point's side is taken off first, and y is
            // flipped because pixels grow downwards. In a 240 by 140 editor with side 40, x 0.5
            // and y 0.25 give (100, 75).
            const juce::Point<int> target(static_cast<int>(static_cast<float>(getWidth() - a) * x),
                                          static_cast<int>(static_cast<float>(getHeight() - a) * (1.0f - y)));
            if (mPoints[k]->getPosition() == target)
                break;
            mPoints[k]->setTopLeftPosition(target);
            // The whole curve is constrained again in index order, not just the moved point,
            // before the path is rebuilt from the result.
            for (std::size_t i = 0; i < mPoints.size(); ++i)
                ConstrainPoint(static_cast<int>(i), mPoints[i]->getX(), mPoints[i]->getY());
            UpdateCurve();
            break;
        }
        if (paramId == mPointCountParam && paramId != kNoParam)
        {
            // A discrete parameter with 33 values has scale 32, so 0.25 means 8 points; without
            // discrete values the scale is mMaxPoints. A value that is not finite becomes 0 before
            // the cast to int and is then turned down below.
            const float value = GetParamValue(paramId);
            const int steps = GetParamNbDiscreteValues(paramId);
            const float scale = steps > 1 ? static_cast<float>(steps - 1) : static_cast<float>(mMaxPoints);
            const float count = std::isfinite(value) ? std::nearbyint(std::clamp(value, 0.0f, 1.0f) * scale) : 0.0f;
            // A count beyond the pairs would have points without parameters.
            const int n = std::min(static_cast<int>(count), mMaxPoints);
            // A curve needs two points, so smaller counts leave the present one alone; an equal
            // count must not throw away its positions.
            if (n < 2 || n == static_cast<int>(mPoints.size()))
                return;
            // The loop starts at 2 and so relies on the reset leaving two points. The added ones
            // wait at the bottom right until updates of their pairs place them.
            ResetPoints();
            for (int i = 2; i < n; ++i)
                AddPoint(1.0f, 1.0f);
            UpdateCurve();
        }
    });
}

// Ages every lit bar by one tick. Once the ages sum to 0 the timer stops, but the repaint still
// runs so the final state gets drawn.
void DeprecatedVelocityCurveEditor::timerCallback()
{
    int sum = 0;
    for (int& age : mVelocityAge)
    {
        if (age >= 1 && age <= kIndicatorLife)
            --age;
        else if (age <= 0)
            age = 0;
        sum += age;
    }
    if (sum <= 0)
        stopTimer();
    repaint();
}

// Maps the value to the x of a point's centre, finds the segment around it and interpolates. With
// width 240, side 40 and value 0.5, x is 200 * 0.5 + 20 = 120.
juce::Point<float> DeprecatedVelocityCurveEditor::IndicatorBar(float value) const
{
    const int a = PointSide();
    const int n = static_cast<int>(mPoints.size());
    const float x = static_cast<float>(static_cast<int>(static_cast<float>(getWidth() - a) * value + a / 2));
    if (n < 2)
        return {x, static_cast<float>(getHeight())};
    const float half = static_cast<float>(a) * 0.5f;
    // The last segment is the fallback, for an x at or beyond the last centre.
    int k = n - 2;
    for (int i = 0; i <= n - 2; ++i)
        if (static_cast<float>(mPoints[static_cast<std::size_t>(i + 1)]->getX()) + half > x)
        {
            k = i;
            break;
        }
    const auto* p = mPoints[static_cast<std::size_t>(k)];
    const auto* q = mPoints[static_cast<std::size_t>(k + 1)];
    const float xk = static_cast<float>(p->getX());
    const float yk = static_cast<float>(p->getY());
    const float xk1 = static_cast<float>(q->getX());
    const float yk1 = static_cast<float>(q->getY());
    // Two points sharing an x would divide by zero, so the left one's height is used. For corners
    // (0, 100) and (200, 0), side 40 and x 120, y is 20 + 100 - 100 * 100 / 200 = 70.
    const float y = xk1 == xk ? half + yk : half + yk + (yk1 - yk) * (x - (half + xk)) / (xk1 - xk);
    return {x, y};
}

void DeprecatedVelocityCurveEditor::PaintSmartComponent(juce::Graphics& g)
{
    // The base paints first so that the bars lie over the curve.
    DeprecatedBasicCurveEditor::PaintSmartComponent(g);
    if (mPoints.size() < 2)
        return;
    VelocityEditorShared::PaintIndicators(g, mVelocityAge, mVelocityValue, getHeight(),
                                          [this](float value) { return IndicatorBar(value); });
}

void DeprecatedVelocityCurveEditor::BeginGesture()
{
    // The count and all pairs are passed, since a single edit rewrites them together.
    VelocityEditorShared::BeginGesture(*this, mGesture, mPointCountParam, mCurveParams);
}

void DeprecatedVelocityCurveEditor::EndGesture()
{
    VelocityEditorShared::EndGesture(*this, mGesture);
}

// Writes the count and then the pairs that have a point; later pairs keep their old values.
// Callers open the gesture beforehand.
void DeprecatedVelocityCurveEditor::SendCurveToParameters()
{
    GuardedVelocityEditor(*this, "SendCurveToParameters", [&] {
        if (mPointCountParam != kNoParam)
            SetValue(mPointCountParam, false,
                     mMaxPoints > 0 ? static_cast<float>(mPoints.size()) / static_cast<float>(mMaxPoints) : 0.0f);
        // These fractions already measure y from the bottom, as the parameters do, so no flip is
        // needed here.
        const auto fractions = GetPointFractions();
        for (std::size_t k = 0; k < fractions.size() && k < mCurveParams.size(); ++k)
        {
            SetValue(mCurveParams[k].first, false, VelocityProfiles::Clamp01(fractions[k].first));
            SetValue(mCurveParams[k].second, false, VelocityProfiles::Clamp01(fractions[k].second));
        }
    });
}

void DeprecatedVelocityCurveEditor::OnPointDragged(int index, juce::Point<int> topLeft)
{
    // The base has to move the point first, because the values sent are read back from the points.
    // The gesture was opened by the press.
    DeprecatedBasicCurveEditor::OnPointDragged(index, topLeft);
    SendCurveToParameters();
}

// A left press only opens the gesture, which stays open through the drag until OnPointReleased. A
// right or control press is a complete edit: the base handles it, the result is sent and the
// gesture closes at once.
void DeprecatedVelocityCurveEditor::OnPointPressed(int index, const juce::MouseEvent& event)
{
    BeginGesture();
    if (event.mods.isRightButtonDown() || event.mods.isCtrlDown())
    {
        DeprecatedBasicCurveEditor::OnPointPressed(index, event);
        SendCurveToParameters();
        // A removed point never sees its release.
        EndGesture();
    }
}

void DeprecatedVelocityCurveEditor::OnPointReleased(int) { EndGesture(); }

void DeprecatedVelocityCurveEditor::mouseDown(const juce::MouseEvent& event)
{
    // The base changes the points before the gesture opens; that is early enough, as parameters
    // are written only by the send below.
    DeprecatedBasicCurveEditor::mouseDown(event);
    if (!event.mods.isLeftButtonDown())
        return;
    BeginGesture();
    SendCurveToParameters();
    EndGesture();
}

// Unlike the parameter updates, this lets its exception reach the caller. The size is checked
// before anything is deleted, so a list that is too long leaves the current curve as it was.
void DeprecatedVelocityCurveEditor::LoadPoints(const std::vector<VelocityProfiles::Point>& points)
{
    if (static_cast<std::size_t>(std::max(0, mMaxPoints)) < points.size())
        throw CException("Velocity curve editor - Trying to load too many points", "LoadPoints", __LINE__);
    DeleteAllPoints();
    // Stored points measure y from the bottom and AddPoint from the top, so 0.25 is passed as
    // 0.75.
    for (const auto& point : points)
        AddPoint(VelocityProfiles::Clamp01(point.x), 1.0f - VelocityProfiles::Clamp01(point.y));
    // Constraining waits until all points exist, so none is judged against a half-built curve.
    for (std::size_t i = 0; i < mPoints.size(); ++i)
        ConstrainPoint(static_cast<int>(i), mPoints[i]->getX(), mPoints[i]->getY());
    UpdateCurve();
    // The loaded curve is what the instrument plays from now on.
    BeginGesture();
    SendCurveToParameters();
    EndGesture();
}

}  // namespace Quarvin::JuceQuarvinLib
