/*
 * Edits a velocity curve whose points are held by their centres inside PlotArea, and mirrors it to
 * parameters. UpdateViewFromModel carries parameter values to points and indicators, while the
 * mouse handlers let the base class edit the points and then call SendCurveToParameters, which
 * rounds positions to steps of 1/kSteps. Gestures bracket the writes and may span several mouse
 * events, so mGesture and mAddedPointIndex decide who opens and who closes one. The timer fades
 * the indicators that painting places on the curve through IndicatorBar.
 */
#include "UICurves/Velocity/VelocityCurveEditor.h"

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
// Keeps a std::exception from leaving the update or send that raised it and logs it under the
// component's name. A return in the lambda skips just the rest of body.
template <typename F>
void GuardedCurveEditor(const juce::Component& component, const char* what, F&& body)
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "VelocityCurveEditor ", component.getName().toStdString(), " ", what, ": ",
                  e.what());
    }
}

// Called while the bases are being initialised, so a wrong list never gets as far as
// IViewControlled. Returning the same reference lets the check sit inside the argument. The part
// after the indicators and the count must be even: 133 ids leave 4, which is two pairs.
const std::vector<uint32_t>& CheckedCurveIds(const std::vector<uint32_t>& ids)
{
    if (ids.size() < VelocityCurveEditor::kIndicatorCount + 1)
        throw CException("Velocity curve editor - Wrong number of parameters", "widgets/VelocityCurveEditor",
                         __LINE__);
    if ((ids.size() - VelocityCurveEditor::kIndicatorCount - 1) % 2 != 0)
        throw CException("Velocity curve editor - Wrong number of curve parameters", "widgets/VelocityCurveEditor",
                         32);
    return ids;
}

// The finite test comes first because std::clamp passes NaN through, and casting that to int later
// would be undefined. Infinity also becomes 0, not 1.
float Clamp01(float value) { return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f; }

// Nearest of 0..127, halves away from zero.
float Quantised(double value) { return static_cast<float>(std::round(value)) / VelocityCurveEditor::kSteps; }
}  // namespace

VelocityCurveEditor::VelocityCurveEditor(const std::string& name, IParameterControllerGenerator* generator,
                                         const std::vector<uint32_t>& ids)
    : BasicCurveEditor(name), IViewControlled(generator, CheckedCurveIds(ids), this)
{
    // Pair k is read from ids 129 + 2k and 130 + 2k, right after the indicators and the count.
    mVelocityParams.assign(ids.begin(), ids.begin() + kIndicatorCount);
    mPointCountParam = ids[kIndicatorCount];
    for (std::size_t i = kIndicatorCount + 1; i + 1 < ids.size(); i += 2)
        mCurveParams.emplace_back(ids[i], ids[i + 1]);
    // PointCountFromModel caps at this number, which keeps its result usable as a bound for
    // mCurveParams.
    mMaxPoints = static_cast<int>(mCurveParams.size());
}

VelocityCurveEditor::~VelocityCurveEditor()
{
    // Destruction can come in the middle of a drag, so the open gesture is ended here as well as
    // on release.
    stopTimer();
    EndGesture();
}

SmartComponent* VelocityCurveEditor::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> ids = record.paramIds;
    if (ids.empty() && record.paramId != kNoParam)
        ids.push_back(record.paramId);
    // Ownership stays with the unique_ptr until the attributes are read, so an exception there
    // leaks nothing.
    auto editor = std::make_unique<VelocityCurveEditor>(name, shared.generator, ids);
    editor->ReadCurveAttributes(node, shared);
    return editor.release();
}

void VelocityCurveEditor::UpdateAfterChildrenLoading()
{
    BasicCurveEditor::UpdateAfterChildrenLoading();
    // A changed count rebuilds the points from their pairs. The loop after it matters when the
    // count already matched and only positions differ.
    UpdateViewFromModel(mPointCountParam);
    for (const auto& pair : mCurveParams)
    {
        UpdateViewFromModel(pair.first);
        UpdateViewFromModel(pair.second);
    }
}

// Turns the normalised count into a number of points. With 17 discrete values the scale is 16, so
// 0.5 gives 8; nearbyint absorbs small float errors around whole counts. The caller rules out
// kNoParam.
int VelocityCurveEditor::PointCountFromModel()
{
    const float value = GetParamValue(mPointCountParam);
    const int steps = GetParamNbDiscreteValues(mPointCountParam);
    const float scale = steps > 1 ? static_cast<float>(steps - 1) : static_cast<float>(mMaxPoints);
    const float count = std::nearbyint(Clamp01(value) * scale);
    // A count beyond the pairs would have points without parameters.
    return std::min(static_cast<int>(count), mMaxPoints);
}

// Handles an indicator, one point's pair or the count, depending on what the id matches. Points
// are set directly, without passing through the drag handler that sends values back.
void VelocityCurveEditor::UpdateViewFromModel(uint32_t paramId)
{
    GuardedCurveEditor(*this, "UpdateViewFromModel", [&] {
        const auto indicator = std::find(mVelocityParams.begin(), mVelocityParams.end(), paramId);
        if (indicator != mVelocityParams.end())
        {
            const float v = GetParamValue(paramId);
            // NaN fails this test as well as 0 and values above 1, so mVelocityValue holds only
            // heights that can be drawn.
            if (!(v > 0.0f && v <= 1.0f))
                return;
            const auto p = static_cast<std::size_t>(indicator - mVelocityParams.begin());
            // Age and value share the index of the parameter in the list, and the timer runs only
            // while some age is left.
            mVelocityAge[p] = kIndicatorLife;
            mVelocityValue[p] = v;
            startTimer(kIndicatorTickMs);
            repaint();
        }
        const juce::Rectangle<int> area = PlotArea();
        const auto left = static_cast<float>(area.getX());
        const auto top = static_cast<float>(area.getY());
        const auto width = static_cast<float>(area.getWidth());
        const auto height = static_cast<float>(area.getHeight());
        for (std::size_t k = 0; k < mCurveParams.size(); ++k)
        {
            if (mCurveParams[k].first != paramId && mCurveParams[k].second != paramId)
                continue;
            // A pair beyond the current points has nothing to move; its value is picked up when a
            // larger count rebuilds the curve.
            if (k >= mPoints.size())
                break;
            // The ends stay on the edges whatever their parameters say.
            float x = Clamp01(GetParamValue(mCurveParams[k].first));
            // The last point is found by the current number of points, not of pairs: with 4 points
            // and 16 pairs, k = 3 is the one held at 1.
            if (k == 0)
                x = 0.0f;
            else if (k + 1 == mPoints.size())
                x = 1.0f;
            const float y = Clamp01(GetParamValue(mCurveParams[k].second));
            // In an area at (10, 10) of 200 by 100, x 0.5 and y 0.25 give the centre (110, 85).
            // The cast drops fractions of a pixel.
            const juce::Point<int> target(static_cast<int>(left + width * x), static_cast<int>(top + height * (1.0f - y)));
            // Comparing whole pixels skips the path rebuild when a change is too small to move the
            // point.
            if (Centre(k) != target)
            {
                mPoints[k]->SetCentre(target);
                UpdateCurve();
            }
            break;
        }
        if (paramId == mPointCountParam && paramId != kNoParam)
        {
            const int n = PointCountFromModel();
            // Fewer than two points make no curve, and an unchanged count keeps the points as they
            // are.
            if (n < 2 || n == static_cast<int>(mPoints.size()))
                return;
            // All points are built anew from the parameters, so existing ones also take their
            // stored positions. The count is capped at mMaxPoints, which the constructor sets to
            // the number of pairs.
            DeleteAllPoints();
            for (int k = 0; k < n; ++k)
            {
                const auto& pair = mCurveParams[static_cast<std::size_t>(k)];
                // AddPoint takes pixels here, cut to whole numbers in the same way as the target
                // of a single point above.
                AddPoint(static_cast<float>(static_cast<int>(left + width * Clamp01(GetParamValue(pair.first)))),
                         static_cast<float>(
                             static_cast<int>(top + height * (1.0f - Clamp01(GetParamValue(pair.second))))));
            }
            // Runs once after the loop, when each point has both its neighbours, and before the
            // path is drawn from them.
            ConstrainAll();
            UpdateCurve();
        }
    });
}

// Counts the ages down and stops itself when none is left. The repaint comes after the stop on
// purpose: a bar going from 1 to 0 still needs one more frame.
void VelocityCurveEditor::timerCallback()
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

// Works on centres, so only the area's left edge is added to the scaled value: for left 10, width
// 200 and value 0.5, x is 110.
juce::Point<float> VelocityCurveEditor::IndicatorBar(float value) const
{
    const juce::Rectangle<int> area = PlotArea();
    const int n = static_cast<int>(mPoints.size());
    const float x = static_cast<float>(static_cast<int>(static_cast<float>(area.getWidth()) * value) + area.getX());
    if (n < 2)
        return {x, static_cast<float>(getHeight())};
    // Starts from the last segment so that an x not left of any later centre still has one. The
    // strict comparison gives an x exactly on an inner point to the segment on its right.
    int k = n - 2;
    for (int i = 0; i <= n - 2; ++i)
        if (static_cast<float>(Centre(static_cast<std::size_t>(i + 1)).x) > x)
        {
            k = i;
            break;
        }
    const auto p = Centre(static_cast<std::size_t>(k)).toFloat();
    const auto q = Centre(static_cast<std::size_t>(k + 1)).toFloat();
    // A vertical segment has no slope and takes the left height. Between (10, 110) and (210, 10),
    // x 110 gives 110 - 100 * 100 / 200 = 60.
    const float y = q.x == p.x ? p.y : p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x);
    return {x, y};
}

void VelocityCurveEditor::PaintSmartComponent(juce::Graphics& g)
{
    BasicCurveEditor::PaintSmartComponent(g);
    // Without a segment the bars have no curve to end on, so they are left out.
    if (mPoints.size() < 2)
        return;
    VelocityEditorShared::PaintIndicators(g, mVelocityAge, mVelocityValue, getHeight(),
                                          [this](float value) { return IndicatorBar(value); });
}

void VelocityCurveEditor::BeginGesture()
{
    VelocityEditorShared::BeginGesture(*this, mGesture, mPointCountParam, mCurveParams);
}

void VelocityCurveEditor::EndGesture()
{
    VelocityEditorShared::EndGesture(*this, mGesture);
}

// Sends the complete curve after each edit, because adding or removing a point shifts the pairs of
// those behind it. It opens no gesture itself.
void VelocityCurveEditor::SendCurveToParameters()
{
    GuardedCurveEditor(*this, "SendCurveToParameters", [&] {
        if (mPointCountParam != kNoParam)
            SetValue(mPointCountParam, false,
                     mMaxPoints > 0 ? static_cast<float>(mPoints.size()) / static_cast<float>(mMaxPoints) : 0.0f);
        const juce::Rectangle<int> area = PlotArea();
        const double width = area.getWidth();
        const double height = area.getHeight();
        // An empty area, as before the first layout, would divide by zero. The count has been sent
        // by then; the coordinates keep their values.
        if (!(width > 0.0) || !(height > 0.0))
            return;
        for (std::size_t k = 0; k < mPoints.size() && k < mCurveParams.size(); ++k)
        {
            // Taking off the area's origin makes the centre relative. With 127 steps, a centre
            // halfway across gives 63.5, rounds to 64 and is sent as 64 / 127, about 0.504.
            const auto centre = Centre(k) - area.getPosition();
            SetValue(mCurveParams[k].first, false, Clamp01(Quantised(centre.x * double(kSteps) / width)));
            SetValue(mCurveParams[k].second, false, Clamp01(Quantised(kSteps - centre.y * double(kSteps) / height)));
        }
    });
}

void VelocityCurveEditor::OnPointDragged(DraggablePoint* point, int index, juce::Point<int> position,
                                         const juce::MouseEvent& event)
{
    // Moves the point before sending, since the send reads the centres.
    BasicCurveEditor::OnPointDragged(point, index, position, event);
    SendCurveToParameters();
}

// Opens the gesture for any button, but only a right or control press goes on to the base and
// completes its edit here. A left press leaves the gesture open for the drag.
void VelocityCurveEditor::OnPointPressed(DraggablePoint* point, int index, juce::Point<int> position,
                                         const juce::MouseEvent& event)
{
    BeginGesture();
    if (event.mods.isRightButtonDown() || event.mods.isCtrlDown())
    {
        BasicCurveEditor::OnPointPressed(point, index, position, event);
        SendCurveToParameters();
        // A removed point never sees its release.
        EndGesture();
    }
}

void VelocityCurveEditor::OnPointReleased(DraggablePoint*, int, juce::Point<int>, const juce::MouseEvent&)
{
    EndGesture();
}

void VelocityCurveEditor::mouseDown(const juce::MouseEvent& event)
{
    // The base runs first because it sets mAddedPointIndex, which the rest of this method depends
    // on.
    BasicCurveEditor::mouseDown(event);
    if (!event.mods.isLeftButtonDown())
        return;
    // The press on a new point opened the gesture; without one it is a single edit.
    if (mAddedPointIndex < 0)
        BeginGesture();
    SendCurveToParameters();
    // With an added point the gesture stays open, so adding it and dragging it on in the same
    // press count as one edit, closed on mouse up.
    if (mAddedPointIndex < 0)
        EndGesture();
}

void VelocityCurveEditor::mouseUp(const juce::MouseEvent& event)
{
    BasicCurveEditor::mouseUp(event);
    // Closes the gesture an added point left open. After other clicks it has already been closed,
    // so EndGesture must cope with having none open.
    EndGesture();
}

}  // namespace Quarvin::JuceQuarvinLib
