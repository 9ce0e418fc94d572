#pragma once
// The zoomed content of a time-based editor, as the time ruler is its own:
// inside a parent that clips it, the view is as wide as its place times a
// ruler's zoom and moves left to the part the ruler shows ("NewZoom" with
// the visible fraction and where it begins). Its children keep their places
// relative to it, so an editor filling it spans the whole zoomed time, and
// one as wide as its ruler scrolls with it pixel for pixel. A multi-point
// editor keeps its points' time line inside fixed side insets: only that
// line zooms, so a ruler spanning it keeps its ticks on the editor's grid.

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <string>

namespace Quarvin::JuceQuarvinLib
{

class TimeZoomView : public DeclarativeUI::SmartComponent
{
public:
    // Deepest zoom kept: beyond it the children's widths would leave int.
    static constexpr double kMinFraction = 1.0 / 4096.0;

    explicit TimeZoomView(const std::string& name);
    ~TimeZoomView() override;

    static TimeZoomView* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // The view's bounds for its unzoomed place, shown zoomed: the width
    // between the side insets zooms, the insets do not.
    static juce::Rectangle<int> ZoomedBounds(juce::Rectangle<int> place, double fraction, double start,
                                             int inset = 0);

    // Fraction outside (0, 1] or not finite: ignored; the start is kept
    // where the fraction fits.
    void NewZoom(double fraction, double start);
    double GetVisibleFraction() const { return mFraction; }
    double GetStart() const { return mStart; }
    juce::Rectangle<int> GetPlace() const { return mPlace; }

    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;

private:
    void ApplyZoom();
    // The side inset of the time line of the editor the view holds.
    int TimeLineInset() const;

    double mFraction = 1.0;
    double mStart = 0.0;
    // Where the view sits unzoomed; taken again when its parent lays it out.
    juce::Rectangle<int> mPlace;
    juce::Rectangle<int> mZoomed;
    bool mApplying = false;
};

}  // namespace Quarvin::JuceQuarvinLib
