/*
 * Adds three things to an envelope editor T: blending its levels towards random targets, drawing
 * shapes column by column, and erasing points with a right-button drag. Parameter changes arrive
 * in UpdateViewFromModel, which handles the regen and tool parameters itself and passes the rest
 * to T. Mouse gestures run from mouseDown through mouseDrag to mouseUp, which removes the points
 * marked for erasing and ends the edit. mPointCentres mirrors the positions of T's points and has
 * to stay in step with them index for index, as erasing, LevelAt and RescanColumn search it.
 */
#include "UICurves/Mseg/MsegRegenDrawingFeature.h"

#include "UICurves/Mseg/MsegMath.h"

#include "DeclarativeUI/ParametersAttributes.h"

#include "CLog.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;

template <typename T>
MsegRegenDrawingFeature<T>::MsegRegenDrawingFeature(const std::string& name, IParameterControllerGenerator* generator,
                                                    const std::vector<uint32_t>& ids)
    : T(name, generator, ids)
{
}

template <typename T>
MsegRegenDrawingFeature<T>* MsegRegenDrawingFeature<T>::Create(xml_tools::Node* node, const std::string& name,
                                                               SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    // Held by a unique_ptr until release, so an exception while the attributes are read frees the
    // editor.
    auto editor = std::make_unique<MsegRegenDrawingFeature<T>>(name, shared.generator, record.paramIds);
    editor->SetSpecificAttributes(record.paramNames, node, shared);
    return editor.release();
}

template <typename T>
void MsegRegenDrawingFeature<T>::SetSpecificAttributes(const std::vector<std::string>& givenNames,
                                                       xml_tools::Node* node, SShared& shared)
{
    T::SetSpecificAttributes(givenNames, node, shared);
    const auto names = this->ResolveNames(givenNames);
    for (std::size_t p = 0; p < names.size(); ++p)
    {
        const auto position = static_cast<int>(p);
        if (names[p] == "Regen On")
            mRegenOnParam = position;
        else if (names[p].find("Regen Amount") != std::string::npos)
            mRegenAmountParam = position;
        else if (names[p] == "Drawing Tool")
            mDrawingToolParam = position;
    }
    this->AddEnvelopeListener(this);
}

template <typename T>
juce::Image MsegRegenDrawingFeature<T>::CursorImage(bool eraser)
{
    juce::Image image(juce::Image::ARGB, kCursorSize, kCursorSize, true);
    juce::Graphics g(image);
    g.setColour(juce::Colours::white);
    // A pen or an eraser leaning right, its tip on the hot spot (0, 29).
    juce::Path body;
    // The eraser is drawn level and then turned 0.6 radians counter-clockwise about the hot spot;
    // the pen's outline starts on the hot spot itself.
    if (eraser)
        body.addRoundedRectangle(4.0f, 17.0f, 24.0f, 10.0f, 2.0f);
    else
    {
        body.startNewSubPath(0.0f, 29.0f);
        body.lineTo(4.0f, 19.0f);
        body.lineTo(21.0f, 2.0f);
        body.lineTo(27.0f, 8.0f);
        body.lineTo(10.0f, 25.0f);
        body.closeSubPath();
    }
    if (eraser)
        body.applyTransform(juce::AffineTransform::rotation(-0.6f, 0.0f, 29.0f));
    g.fillPath(body);
    return image;
}

template <typename T>
void MsegRegenDrawingFeature<T>::RebuildPoints(bool sendLastPoint)
{
    // The base rebuilds its points first; the centres are then read back so that entry i belongs
    // to point i.
    T::RebuildPoints(sendLastPoint);
    mPointCentres.clear();
    for (int i = 0; i < this->mNumPoints; ++i)
        mPointCentres.push_back(this->GetPointCentre(i));
}

template <typename T>
void MsegRegenDrawingFeature<T>::UpdateAfterChildrenLoading()
{
    T::UpdateAfterChildrenLoading();
    mDrawCursorImage = CursorImage(false);
    mEraseCursorImage = CursorImage(true);
    mDrawCursor = juce::MouseCursor(mDrawCursorImage, 0, kCursorSize - 1);
    mEraseCursor = juce::MouseCursor(mEraseCursorImage, 0, kCursorSize - 1);
    UseDrawingCursor();
}

template <typename T>
void MsegRegenDrawingFeature<T>::UseDrawingCursor()
{
    this->setMouseCursor(mDrawingMode != kOff ? mDrawCursor : juce::MouseCursor(juce::MouseCursor::CrosshairCursor));
}

template <typename T>
void MsegRegenDrawingFeature<T>::PaintOverlay(juce::Graphics& g)
{
    T::PaintOverlay(g);
    if (mEraseRect.getWidth() >= 1)
    {
        g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(0x26)));
        g.fillRect(mEraseRect);
    }
}

template <typename T>
void MsegRegenDrawingFeature<T>::InsertPointCentre(int i)
{
    if (i < 0)
        return;
    const auto centre = this->GetPointCentre(i);
    if (static_cast<std::size_t>(i) < mPointCentres.size())
        mPointCentres.insert(mPointCentres.begin() + i, centre);
    else
        mPointCentres.push_back(centre);
}

template <typename T>
bool MsegRegenDrawingFeature<T>::RemovePointCentre(int i)
{
    if (i < 0 || static_cast<std::size_t>(i) >= mPointCentres.size())
        return false;
    mPointCentres.erase(mPointCentres.begin() + i);
    return true;
}

template <typename T>
void MsegRegenDrawingFeature<T>::UpdatePointCentre(int i)
{
    if (i >= 0 && static_cast<std::size_t>(i) < mPointCentres.size())
        mPointCentres[static_cast<std::size_t>(i)] = this->GetPointCentre(i);
}

template <typename T>
void MsegRegenDrawingFeature<T>::UpdateViewFromModel(uint32_t paramId)
{
    const int position = this->PositionOf(paramId);
    if (position < 0)
        return;
    if (position == mRegenOnParam)
    {
        if (!this->isVisible())
            return;
        const bool on = this->ValueAt(mRegenOnParam) > 0.5f;
        // Levels are captured on the change from off to on. A repeated on keeps the base, which
        // would otherwise take in levels that AMOUNT has already blended.
        if (on && !mRegenOn)
        {
            const auto n = static_cast<std::size_t>(this->mNumPoints);
            mRegenBase.resize(n);
            mRegenTarget.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                mRegenBase[i] = this->mPointY[i];
            for (std::size_t i = 0; i < n; ++i)
            {
                // With r at 0.25, a level of 0.6 gets the target -0.15. Targets may lie below 0
                // because the blend is clamped later: AMOUNT 0.5 gives 0.225 and AMOUNT 1 gives 0.
                const float r = static_cast<float>(mRandom()) * 0x1p-31f;
                mRegenTarget[i] = i + 1 == n && this->mLinkFirstLast ? mRegenBase[0] : this->mPointY[i] - 1.0f + r;
            }
        }
        mRegenOn = on;
    }
    else if (position == mRegenAmountParam)
    {
        if (!mRegenOn || !this->isVisible())
            return;
        const float amount = this->ValueAt(mRegenAmountParam);
        if (amount != mLastRegenAmount)
        {
            const int n = std::min(this->mNumPoints, static_cast<int>(mRegenBase.size()));
            for (int i = 0; i < n; ++i)
            {
                const auto k = static_cast<std::size_t>(i);
                float y = std::clamp(mRegenBase[k] + (mRegenTarget[k] - mRegenBase[k]) * amount, 0.0f, 1.0f);
                // Point 0 was updated earlier in this loop, so a linked last point copies its new
                // level; a loop running backwards would copy the old one.
                if (i == this->mNumPoints - 1 && this->mLinkFirstLast)
                    y = this->mPointY[0];
                this->mPointY[k] = y;
                // Sending may come back to UpdateViewFromModel as a point change. The flag keeps
                // TakeNewBase from adopting the blended level as the base, which would make later
                // AMOUNT changes start from a shifted level.
                mRegenWriting = true;
                this->SendPointToModel(i);
                mRegenWriting = false;
            }
            for (int i = 0; i < this->mNumPoints; ++i)
                this->UpdatePointPosition(i);
            for (int i = 0; i + 1 < this->mNumPoints; ++i)
                this->PositionSegmentHandle(i);
        }
        mLastRegenAmount = amount;
    }
    else if (position == mDrawingToolParam)
    {
        mDrawingMode = this->DiscreteAt(mDrawingToolParam);
        UseDrawingCursor();
    }
    else
    {
        // Read before the base class handles the change, as that can alter mNumPoints.
        const int countBefore = this->mNumPoints;
        T::UpdateViewFromModel(paramId);
        if (mRegenOn && !mRegenWriting)
            TakeNewBase(position, countBefore);
    }
}

template <typename T>
void MsegRegenDrawingFeature<T>::TakeNewBase(int position, int countBefore)
{
    // A shape changed from elsewhere (automation, a load, the other editor):
    // the points it changed start AMOUNT's blend from their new levels, so
    // AMOUNT never writes the previous shape's levels back.
    int first = -1;
    int last = -1;
    // Going from 3 to 5 points gives first 2 and last 4, so the former end point is included.
    // Otherwise point parameters come in pairs: positions 6 and 7 both mean point 3.
    if (position == this->mLastActivePointParam)
    {
        first = std::max(std::min(countBefore, this->mNumPoints) - 1, 0);
        last = this->mNumPoints - 1;
    }
    else if (position >= 0 && position < static_cast<int>(this->mPointParamIndices.size()))
        first = last = position / 2;
    else if (position >= 0 && (position == this->mEditedXParam || position == this->mEditedYParam))
        first = last = this->mSelectedPoint;
    // When no case applied, last is still -1 and end is 0, so nothing is copied. The size of
    // mRegenBase limits the range too, as it is not grown here.
    const int end = std::min({last + 1, this->mNumPoints, static_cast<int>(mRegenBase.size())});
    for (int i = std::max(first, 0); i < end; ++i)
        mRegenBase[static_cast<std::size_t>(i)] = this->mPointY[static_cast<std::size_t>(i)];
}

template <typename T>
void MsegRegenDrawingFeature<T>::mouseDown(const juce::MouseEvent& e)
{
    const float downX = std::round(e.mouseDownPosition.x);
    // Starts with zero width, which mouseUp takes as nothing to erase. The checks come before the
    // cast because converting NaN or an out-of-range float to int is undefined.
    mEraseRect = {std::isfinite(downX) ? static_cast<int>(std::clamp(downX, -1.0e6f, 1.0e6f)) : 0, 0, 0,
                  this->getHeight()};
    // Opened for either button and closed at the end of mouseUp, so the changes of one gesture
    // fall between the two calls.
    this->BeginModelEdit();
    if (e.mods.isRightButtonDown())
    {
        this->setMouseCursor(mEraseCursor);
        return;
    }
    T::mouseDown(e);
}

template <typename T>
void MsegRegenDrawingFeature<T>::mouseDrag(const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        const int downX = mEraseRect.getX();
        const float travel = std::round(e.position.x - e.mouseDownPosition.x);
        const int width = std::isfinite(travel) ? static_cast<int>(std::min(std::abs(travel), 1.0e6f)) : 0;
        mEraseRect = {std::min(e.getPosition().x, downX), 0, width, this->getHeight()};
        this->repaint();
        return;
    }
    if (mDrawingMode == kOff)
    {
        T::mouseDrag(e);
        return;
    }
    if (DraggablePoint::IsDisabledInTree(*this))
        return;
    DrawInColumn(e);
}

template <typename T>
void MsegRegenDrawingFeature<T>::mouseUp(const juce::MouseEvent& e)
{
    if (mEraseRect.getWidth() < 1)
        T::mouseUp(e);
    else
    {
        // Indices are collected before anything is removed, then removed from the highest down,
        // since a removal shifts the points after it: 2, 3, 5 go as 5, 3, 2. Point 0 is kept.
        std::vector<int> inRange;
        for (std::size_t i = 0; i < mPointCentres.size(); ++i)
        {
            const int x = mPointCentres[i].x;
            if (x >= mEraseRect.getX() && x <= mEraseRect.getRight())
                inRange.push_back(static_cast<int>(i));
        }
        std::sort(inRange.begin(), inRange.end());
        for (auto it = inRange.rbegin(); it != inRange.rend(); ++it)
            if (*it > 0)
                this->RemovePoint(*it, true);
        mEraseRect = {};
        this->repaint();
    }
    this->EndModelEdit();
    // Forgetting the column makes the next stroke prepare its first column again, even if it is
    // the same one.
    mLastColumn = -1;
    UseDrawingCursor();
}

template <typename T>
float MsegRegenDrawingFeature<T>::LevelAt(float x, bool leftOpen, float fallback, int* firstIndex)
{
    for (std::size_t i = 0; i + 1 < mPointCentres.size(); ++i)
    {
        const auto a = mPointCentres[i].toFloat();
        const auto b = mPointCentres[i + 1].toFloat();
        // Where points share an x the level jumps, and leftOpen chooses the side: with points at
        // 0, 50, 50 and 100, x = 50 finds the segment from 0 to 50 when it is set and the one from
        // 50 to 100 when not. Vertical segments satisfy neither test.
        const bool holds = leftOpen ? (a.x < x && b.x >= x) : (a.x <= x && b.x > x);
        if (!holds)
            continue;
        if (firstIndex)
            *firstIndex = static_cast<int>(i);
        const int index = static_cast<int>(i);
        const float bend = index < this->mNumPoints ? this->GetSegmentBend(index) : 0.0f;
        return MsegMath::SegmentLevel(x, a.x, a.y, b.x, b.y, bend);
    }
    return fallback;
}

template <typename T>
void MsegRegenDrawingFeature<T>::RescanColumn(int x0, int x1)
{
    mColumnPoints.clear();
    for (std::size_t i = 0; i < mPointCentres.size(); ++i)
        if (mPointCentres[i].x >= x0 && mPointCentres[i].x <= x1)
            mColumnPoints.push_back(static_cast<int>(i));
}

template <typename T>
void MsegRegenDrawingFeature<T>::DrawInColumn(const juce::MouseEvent& e)
{
    const int grid = this->mGridSizeX;
    // The columns divide the points' time line, inside the edge insets.
    const int inset = this->EdgeInsetX();
    const int width = this->getWidth() - 2 * inset;
    const int height = this->getHeight();
    // Drawing needs columns: without a grid the tool does nothing.
    if (grid < 1 || width <= 0)
        return;
    // With a width of 400, 8 columns and an inset of 10, a pointer at x 130 falls in column 2,
    // which runs from 110 to 160. A pointer outside the grid is held in the nearest edge column.
    const float cell = (1.0f / static_cast<float>(grid)) * static_cast<float>(width);
    const float scaled =
        std::floor((e.position.x - static_cast<float>(inset)) * static_cast<float>(grid) / static_cast<float>(width));
    const int column = std::isfinite(scaled) ? static_cast<int>(std::clamp(scaled, 0.0f, float(grid - 1))) : 0;
    const int x0 = inset + static_cast<int>(static_cast<float>(column) * cell);
    const int x1 = inset + static_cast<int>(static_cast<float>(column + 1) * cell);
    const float h = static_cast<float>(height);

    // Entering a column prepares it once to hold four points, two for each edge. The outer two
    // keep the curve's levels towards the neighbours, the inner two carry the tool's shape.
    if (column != mLastColumn)
    {
        mLastColumn = column;
        int kLeft = 0;
        // Both levels are read before points are added or removed, as that changes the curve. The
        // left edge takes the level arriving from the left, the right edge the one leaving to the
        // right.
        const float yStart = LevelAt(static_cast<float>(x0), true, h, &kLeft);
        const float yEnd = LevelAt(static_cast<float>(x1), false, h, nullptr);
        RescanColumn(x0, x1);
        while (mColumnPoints.size() < 4)
        {
            if (this->AddPoint(x0 + 1, 0, true, 0.5f, 0.5f) < 0)
                break;
            RescanColumn(x0, x1);
        }
        while (mColumnPoints.size() > 4)
        {
            const int count = this->mNumPoints;
            // Removes the last but one, so the column's last point survives with its index lowered
            // by one. Dropping the back entry mirrors that: 3 to 7 loses 6 and leaves 3 to 6.
            this->RemovePoint(mColumnPoints.back() - 1, true);
            if (this->mNumPoints == count)
                break;
            mColumnPoints.pop_back();
        }
        if (mColumnPoints.size() != 4)
        {
            CLog::Log("gui", CLog::kWarning, "MsegRegenDrawingFeature [ DrawInColumn ] column ", column,
                      " cannot hold four points");
            return;
        }
        const auto toInt = [](float v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)) : 0; };
        this->MovePoint(x0, column == 0 ? height : toInt(yStart), mColumnPoints.front(), true, false);
        if (column != grid - 1)
            this->MovePoint(x1, toInt(yEnd), mColumnPoints.back(), true, false);
    }
    // Also stops further drags in a column that could not be prepared: mLastColumn is already set,
    // so preparation is not tried again until the column changes.
    if (mColumnPoints.size() != 4)
        return;
    const int y = e.getPosition().y;
    // Both inner points default to the bottom edge, as y grows downwards. Ramp up runs from there
    // to the pointer, ramp down from the pointer to there, and an unlisted mode draws flat at the
    // bottom.
    int y1 = height;
    int y2 = height;
    switch (mDrawingMode)
    {
    case kFlat:
        y1 = y2 = y;
        break;
    case kRampUp:
        y2 = y;
        break;
    case kRampDown:
        y1 = y;
        break;
    default:
        break;
    }
    this->MovePoint(x0, y1, mColumnPoints[1], true, false);
    this->MovePoint(x1, y2, mColumnPoints[2], true, false);
}

// The member definitions are in a source file, so a base class used from elsewhere needs its
// instantiation here to link.
template class MsegRegenDrawingFeature<BasicMultiPointEnvelopEditor>;
template class MsegRegenDrawingFeature<LoopableMultipointEnvelopEditor>;

}  // namespace Quarvin::JuceQuarvinLib
