#pragma once
// A zoomable time axis above a time-based editor. The component is the
// scrolled content: its width is the visible width times the zoom, and it
// moves left inside a parent that clips it. A vertical drag in the strip
// zooms, a horizontal one scrolls.

#include "UIActions/Panels/EnvelopeEditorInterfaces.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class TimeRuler : public DeclarativeUI::SmartComponent, public ITimeRuler
{
public:
    static constexpr int kDefaultMaxZoom = 256;

    TimeRuler(const std::string& name, float maxTime, int rulerHeight, float defaultZoom);
    ~TimeRuler() override;

    // Throws CException for a missing or unreadable attribute.
    static TimeRuler* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // Labels of a time: "2", "2.50", "2.125".
    static std::string FormatTime(double t);
    // The first step whose double fits a label, and the step after it
    // (minor, major); (1, 1) when none fits.
    static std::pair<float, float> ChooseTickSteps(const std::vector<float>& steps, float pixelsPerUnit,
                                                   int labelWidth);
    // Comma-separated non-negative decimals; false (list kept) for any other text.
    static bool ParseTickSteps(const std::string& text, std::vector<float>& steps);

    void SetZoom(float zoom);
    void SetMaxTime(float time);
    void ResetZoom(float zoom);
    void EmitZoom();
    // The slots, callable directly.
    void AutoZoom(double visibleFraction);
    void NewZoom(double visibleFraction, double startFraction);

    float GetZoom() const { return mZoom; }
    int GetMaxZoom() const { return mMaxZoom; }
    float GetMaxTime() const { return mMaxTime; }
    int GetVisibleWidth() const { return mVisibleWidth; }
    int GetStripHeight() const;
    const std::vector<float>& GetTickSteps() const { return mTickSteps; }

    // Drag scrolling (ITimeRuler): x in content pixels.
    int GetScrollDelta(int x, float margin) const override;
    void ScrollBy(int delta) override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateLayout() override;

    bool mZoomReset = false;
    bool mAutoZoomReset = false;
    bool mDisplayMouse = true;
    float mMinTimeInterval = -1.0f;
    int mMaxZoom = kDefaultMaxZoom;
    std::vector<float> mTickSteps{0.125f, 0.25f, 0.5f, 1.0f, 5.0f, 10.0f, 20.0f, 100.0f, 500.0f, 1000.0f};

protected:
    // The plain axis over 0 to mMaxTime, for the rulers that derive.
    void PaintPlain(juce::Graphics& g);
    void PaintStrip(juce::Graphics& g);
    void SetScrollX(int x);

    float mMaxTime;
    int mRulerHeight;
    float mRulerHeightRatio = 1.0f;
    int mVisibleWidth = 0;
    float mZoom = 1.0f;
    float mAnchorRatio = 0.0f;
    int mAnchorX = 0;
    int mLastDragX = 0;
    int mLastDragY = 0;
    bool mZoomStarted = false;
    int mLastWidth = 0;
    int mLastHeight = 0;
    bool mMouseDownInStrip = false;
    float mDefaultZoom;
    bool mUpdatingWidth = false;
    juce::Point<int> mMouseDownScreen;

    boost::signals2::signal<void()> mAutoZoomResetSignal;
    boost::signals2::signal<void(double, double)> mZoomChanged;
};

}  // namespace Quarvin::JuceQuarvinLib
