/*
 * Holds a zoom window as start and end fractions, turns drags into new windows through DragZoom
 * and paints the ticks that MakeTicks returns for it. Press has to come before DragTo, since it
 * sets the last point and the anchor that a drag step is measured from. Mouse changes go out
 * through ZoomChanged as width and start. A window that arrives by the NewZoom slot is stored and
 * repainted but not sent on, so a ruler and a viewer wired both ways do not echo each other.
 */
#include "UISamples/Ruler/ZoomRuler.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CLog.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Samples
{
using namespace DeclarativeUI;

// The shortest window is the inverse of the zoom factor: 512 gives 1/512 of the range. A factor
// that is zero, negative or not a number counts as 1.
ZoomRuler::ZoomRuler(const std::string& name, float maxValue, double maxZoomFactor, bool displayMouse)
    : SmartComponent(name), mMaxValue(maxValue), mShortest(1.0 / (maxZoomFactor > 0.0 ? maxZoomFactor : 1.0)),
      mDisplayMouse(displayMouse), mZoomChanged(std::make_unique<boost::signals2::signal<void(double, double)>>())
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    RegisterSignal("ZoomChanged", e_void_double_double, mZoomChanged.get());
    RegisterSlot<void()>("ResetZoom", e_void_void, [this] { ResetZoom(); });
    RegisterSlot<void(double, double)>("NewZoom", e_void_double_double,
                                       [this](double width, double start) { SetZoom(width, start); });
    // A value that is not finite leaves the old scale in place.
    RegisterSlot<void(double)>("SetMaxValue", e_void_double, [this](double value) {
        if (std::isfinite(value))
            mMaxValue = float(value);
        repaint();
    });
}

ZoomRuler::~ZoomRuler()
{
    // The slots capture this, so incoming connections are cut while the members still exist.
    DisconnectAllIncoming();
}

ZoomRuler* ZoomRuler::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    const xml_tools::Node* style = StyleAttributes::GetPredefinedStyle(node, context);
    const double maxValue = UIBuilderUtils::GetAttributeDouble("max-value", node, style, 10.0, shared.numericConstants);
    const double factor =
        UIBuilderUtils::GetAttributeDouble("max-zoom-factor", node, style, 512.0, shared.numericConstants);
    bool displayMouse = false;
    if (const auto* attribute = UIBuilderUtils::GetAttribute("display-mouse", node, style))
        displayMouse = xml_tools::GetBoolAttributeWithConstants(attribute, UIBuilderUtils::NodeName(node),
                                                                 shared.numericConstants);
    return new ZoomRuler(name, float(maxValue), factor, displayMouse);
}

// Both values pass through float before they are sent, so listeners get single precision in a
// double.
void ZoomRuler::Emit()
{
    (*mZoomChanged)(double(float(mWindow.Width())), double(float(mWindow.start)));
}

void ZoomRuler::ResetZoom()
{
    mWindow = {};
    (*mZoomChanged)(1.0, 0.0);
    repaint();
}

void ZoomRuler::SetZoom(double width, double start)
{
    if (!std::isfinite(width) || !std::isfinite(start))
        return;
    mWindow = {start, start + width};
    // The anchor of the last press belonged to the old window; until the next press it is the left
    // edge.
    mAnchor = 0.0;
    repaint();
}

void ZoomRuler::UpdateAfterChildrenLoading()
{
    ResetZoom();
}

void ZoomRuler::InitAfterAllGUILoaded(SmartComponent*)
{
    Emit();
    repaint();
}

void ZoomRuler::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    repaint();
}

// mLast follows the drag step by step, while mPress stays put so that mouseUp can return the
// pointer there. The anchor is the pressed fraction of the width: x 100 in a ruler 400 wide gives
// 0.25.
void ZoomRuler::Press(juce::Point<int> at)
{
    mLast = at;
    mPress = at;
    mAnchor = getWidth() > 0 ? double(at.x) / double(getWidth()) : 0.0;
}

void ZoomRuler::DragTo(juce::Point<int> at)
{
    // dx is positive when the pointer moves left and dy when it moves down: from (100, 50) to (90,
    // 55) gives dx 10 and dy 5.
    const int dx = mLast.x - at.x;
    const int dy = at.y - mLast.y;
    // Moved on before the result is known, so a step that DragZoom turns down is not added to the
    // next one.
    mLast = at;
    const auto next = DragZoom(mWindow, dx, dy, double(getWidth()), mAnchor, mShortest);
    if (!next)
        return;
    mWindow = *next;
    Emit();
    repaint();
}

void ZoomRuler::mouseDown(const juce::MouseEvent& event)
{
    Press(event.position.roundToInt());
    // Unbounded movement lets a drag go on past the screen edge; the false hides the pointer at
    // once.
    if (!mDisplayMouse)
        event.source.enableUnboundedMouseMovement(true, false);
}

void ZoomRuler::mouseDrag(const juce::MouseEvent& event)
{
    DragTo(event.position.roundToInt());
}

void ZoomRuler::mouseUp(const juce::MouseEvent& event)
{
    if (mDisplayMouse)
        return;
    try
    {
        event.source.enableUnboundedMouseMovement(false, true);
        // Put the pointer back where the drag began: it was hidden while moving.
        // setMousePosition applies the desktop scale itself, so the point stays logical.
        juce::Desktop::setMousePosition(localPointToGlobal(mPress));
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "ZoomRuler: ", e.what());
    }
}

void ZoomRuler::mouseDoubleClick(const juce::MouseEvent&)
{
    ResetZoom();
}

// One width serves all labels. It is measured on the maximum plus 0.25 with six decimals, so 10 is
// measured as 10.250000, and rounded up to a whole pixel.
double ZoomRuler::LabelWidth() const
{
    const juce::Font font = GetCurrentFont();
    return std::ceil(font.getStringWidthFloat(juce::String(double(mMaxValue) + 0.25, 6)));
}

void ZoomRuler::PaintSmartComponent(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.setColour(juce::Colour(GetBackgroundColour()));
    g.fillRect(getLocalBounds());
    // A zero maximum has no scale to show, so just the background is painted.
    if (mMaxValue == 0.0f)
        return;
    g.setColour(juce::Colour(GetForegroundColour()));
    const juce::Font font = GetCurrentFont();
    g.setFont(font);
    // The top quarter holds the marks and the labels start below it. A height of 30 gives labelled
    // marks of 7 pixels and small ones of int(4.2), which is 4.
    const int f = h / 4;
    const double labelWidth = LabelWidth();
    const int boxHeight = std::min(h - f, int(1.5f * font.getHeight()));
    for (const STick& tick : MakeTicks(mWindow, double(mMaxValue), double(w), labelWidth))
    {
        const float x = float(tick.x);
        if (tick.labelled)
        {
            const int left = LabelLeft(tick.x, int(labelWidth));
            g.drawFittedText(TickLabel(tick.value), left, f, int(labelWidth), boxHeight,
                             juce::Justification::centred, 1);
            if (h >= 4)
                g.fillRect(x, 0.0f, 1.0f, float(f));
        }
        else
        {
            // Rounds down to nothing when f is 0 or 1, so a ruler lower than 8 pixels has no small
            // marks.
            const int small = int(0.6 * f);
            if (small > 0)
                g.fillRect(x, 0.0f, 1.0f, float(small));
        }
    }
}

}  // namespace Quarvin::JuceQuarvinLib::Samples
