/*
 * Widens and shifts a view so that its parent's clip shows one part of the time. NewZoom stores
 * the fraction and start, and ApplyZoom computes bounds from them and the unzoomed mPlace.
 * UpdateLayout tells the parent's placement from the view's own zoomed bounds, then zooms again.
 */
#include "UICurves/Rulers/TimeZoomView.h"

#include "UICurves/Mseg/IMultiPointEnvelopeEditor.h"

#include "CLog.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;

namespace
{
int RoundToInt(double value)
{
    // Halves round up, also below zero: -2.5 gives -2. Clamping first keeps the cast within int.
    return static_cast<int>(std::floor(std::clamp(value, -1.0e9, 1.0e9) + 0.5));
}
}  // namespace

TimeZoomView::TimeZoomView(const std::string& name) : SmartComponent(name)
{
    RegisterSlot<void(double, double)>("NewZoom", e_void_double_double, [this](double f, double s) {
        try
        {
            NewZoom(f, s);
        }
        catch (const std::exception& e)
        {
            CLog::Log("gui", CLog::kError, "TimeZoomView ", getName().toStdString(), " NewZoom: ", e.what());
        }
    });
}

TimeZoomView::~TimeZoomView()
{
    DisconnectAllIncoming();
}

TimeZoomView* TimeZoomView::Create(xml_tools::Node*, const std::string& name, SShared&)
{
    return new TimeZoomView(name);
}

juce::Rectangle<int> TimeZoomView::ZoomedBounds(juce::Rectangle<int> place, double fraction, double start,
                                                 int inset)
{
    // A place 420 wide at x 10, with fraction 0.25, start 0.5 and inset 10, has a line of 400 /
    // 0.25 = 1600, so x is -790 and the width 1620.
    inset = std::clamp(inset, 0, std::max(0, place.getWidth() / 4));
    const int line = RoundToInt(static_cast<double>(place.getWidth() - 2 * inset) / fraction);
    return {place.getX() - RoundToInt(start * static_cast<double>(line)), place.getY(), line + 2 * inset,
            place.getHeight()};
}

void TimeZoomView::NewZoom(double fraction, double start)
{
    if (!std::isfinite(fraction) || fraction <= 0.0)
        return;
    // Fractions above 1 count as 1. The start is limited so the visible part ends within the time:
    // 0.9 with fraction 0.25 becomes 0.75.
    mFraction = std::clamp(fraction, kMinFraction, 1.0);
    mStart = std::isfinite(start) ? std::clamp(start, 0.0, 1.0 - mFraction) : 0.0;
    ApplyZoom();
}

void TimeZoomView::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    mPlace = getBounds();
}

void TimeZoomView::UpdateLayout()
{
    // Bounds other than the zoomed ones come from the parent's layout: the
    // new unzoomed place.
    if (!mApplying && getBounds() != mZoomed)
        mPlace = getBounds();
    SmartComponent::UpdateLayout();
    if (!mApplying)
        ApplyZoom();
}

void TimeZoomView::ApplyZoom()
{
    if (mPlace.isEmpty())
        mPlace = getBounds();
    mZoomed = ZoomedBounds(mPlace, mFraction, mStart, TimeLineInset());
    if (getBounds() == mZoomed)
        return;
    // setBounds can lead back into UpdateLayout, which must then neither take a new place nor zoom
    // again.
    mApplying = true;
    setBounds(mZoomed);
    mApplying = false;
}

int TimeZoomView::TimeLineInset() const
{
    // The envelope editor's time is not a line (its sustain keeps a fixed
    // width) and its strip shows no ticks: it zooms whole.
    for (auto* child : getChildren())
        if (auto* editor = dynamic_cast<IMultiPointEnvelopeEditor*>(child))
            return editor->EdgeInsetX();
    return 0;
}

}  // namespace Quarvin::JuceQuarvinLib
