#pragma once
// The XY pad: one round handle edits two parameters (X across, Y up), kept
// inside the circle inscribed in the pad; its "xyparameterpin" children each
// show and edit another pair and may glide to a new position.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects
{

namespace XYPadMaths
{
struct Point
{
    float x = 0.0f;
    float y = 0.0f;
};
struct IntPoint
{
    int x = 0;
    int y = 0;
    bool operator==(const IntPoint& o) const { return x == o.x && y == o.y; }
};
// Handle position (0..1 across, 0..1 down) for the mouse at (mx, my), pulled
// onto the inscribed circle; none for an empty pad.
std::optional<Point> DragTarget(int mx, int my, int w, int h);
struct Handle
{
    float scale = 1.0f;
    float size = 24.0f;
    Point topLeft;
    Point centre;
    float radius = 0.0f;
};
// Reference height 0 draws at scale 1.
Handle HandleGeometry(float x, float y, int w, int h, int referenceHeight);
// Pin top-left in a pad of (pw, ph) for values (xv up from the left, yv up from the bottom).
IntPoint PinTarget(int pw, int ph, int w, int h, float xv, float yv);
// Pin values for its top-left n; an axis with no room to move keeps its value.
Point PinValues(IntPoint n, int pw, int ph, int w, int h, Point current);
// Glide position after `elapsedMs` of `durationMs` (> 0); the target once over.
IntPoint GlideAt(IntPoint start, IntPoint target, long long elapsedMs, int durationMs);
}  // namespace XYPadMaths

class VocalFilterComponentXY : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // CException unless the binding holds X and Y.
    static VocalFilterComponentXY* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    VocalFilterComponentXY(const std::string& name, const std::vector<uint32_t>& ids,
                           DeclarativeUI::IParameterControllerGenerator* generator);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    // Also catches up when a window holding the pad opens.
    void OnShowingChanged(bool showing) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void ResetAllToDefault(bool notify) override;

    // The "initcurrentxy" slot's work.
    void InitCurrentXY();
    float X() const { return mX; }
    float Y() const { return mY; }
    int ReferenceHeight() const { return mReferenceHeight; }

protected:
    bool RegisterSlotImpl(const std::string& name) override;

private:
    std::vector<uint32_t> mIds;
    float mX = 0.5f;
    float mY = 0.5f;
    bool mPressed = false;
    int mReferenceHeight = 0;
};

class XYParameterPin;

class XYParameterPinTimer : public juce::Timer
{
public:
    explicit XYParameterPinTimer(XYParameterPin* pin) : mPin(pin) {}
    ~XYParameterPinTimer() override { stopTimer(); }
    void timerCallback() override;

private:
    XYParameterPin* mPin;
};

class XYParameterPin : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // CException unless the binding holds X and Y, or when "time-ms" is not a decimal integer.
    static XYParameterPin* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    XYParameterPin(const std::string& name, const std::vector<uint32_t>& ids,
                   DeclarativeUI::IParameterControllerGenerator* generator);
    ~XYParameterPin() override;

    void SetDuration(int ms);
    int Duration() const { return mDuration; }
    bool IsGliding() const { return mTimer && mTimer->isTimerRunning(); }

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void parentSizeChanged() override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;

    void Place(bool glide);
    // One glide step at `now`; the timer calls it every 20 ms.
    void StepGlide(std::chrono::steady_clock::time_point now);
    // A drag to top-left n, as from the mouse.
    void DragTo(XYPadMaths::IntPoint n);
    XYPadMaths::Point Values() const { return {mXValue, mYValue}; }

private:
    SmartComponent* Pad();
    float Read(std::size_t axis, float fallback);

    std::unique_ptr<XYParameterPinTimer> mTimer;
    SmartComponent* mPad = nullptr;
    bool mPadLooked = false;
    std::vector<uint32_t> mIds;
    float mXValue = 0.0f;
    float mYValue = 0.0f;
    int mDuration = 0;
    XYPadMaths::IntPoint mGlideStart, mGlideTarget;
    std::chrono::steady_clock::time_point mGlideStartTime;
    bool mPlaced = false;
    XYPadMaths::IntPoint mDragOrigin;
};

}  // namespace Quarvin::JuceQuarvinLib::Effects
