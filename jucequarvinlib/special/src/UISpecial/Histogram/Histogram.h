/*
 * Declares a component that is view, mouse editor and timer in one. The mouse handlers record a
 * press and feed Draw, SetBar writes single bars, and UpdateViewFromModel brings parameter changes
 * back. The per-bar vectors share one index and must keep mBars entries.
 */
#pragma once
// A row of parameters edited as vertical bars, typically the levels of an
// additive oscillator's harmonics: drawn with a pencil, a line, an eraser or
// by scaling, with bars locked by harmonic patterns, classic spectra loaded
// by slots and a grow animation.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Special
{

class Histogram : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    // Throws CException without bars.
    Histogram(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
              const std::vector<uint32_t>& ids, int bars, bool isSigned, float shift, bool feedbackMode);
    // Stops the timer and disconnects the signals' listeners.
    ~Histogram() override;

    static Histogram* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void PaintSmartComponent(juce::Graphics& g) override;

    void SetRestriction(int type);
    void SetBar(int bar, float value);
    void Draw(int x, int y, juce::ModifierKeys modifiers);
    void UpdateHoverText(int x);
    void Animate();

    int GetBarCount() const { return mBars; }
    // Returns the displayed height, which can differ from the parameter's value when a shift is
    // set; 0 outside the row.
    float GetValue(int bar) const { return bar >= 0 && bar < mBars ? mValues[static_cast<std::size_t>(bar)] : 0.0f; }
    bool IsLocked(int bar) const { return bar >= 0 && bar < mBars && mLocked[static_cast<std::size_t>(bar)]; }
    int GetTool() const { return mTool; }
    void SetHoverLabel(const std::string& label) { mHoverLabel = label.empty() ? "Level" : label; }

private:
    void LoadValues(const std::vector<float>& values);
    uint32_t IdOf(int bar) const { return mIds[static_cast<std::size_t>(bar)]; }

    std::vector<uint32_t> mIds;
    int mBars = 0;
    bool mSigned = false;
    // Height of an empty bar: 0.5 when signed, otherwise 0.
    float mZero = 0.0f;
    float mShift = 0.0f;
    bool mFeedbackMode = false;
    std::vector<float> mValues;
    // Unclamped heights that the scaling tool works on during a drag.
    std::vector<float> mScaleReferences;
    // Rebuilt by SetRestriction; SetBar refuses the bars flagged here.
    std::vector<bool> mLocked;
    bool mMouseDown = false;
    bool mDragged = false;
    // Bar where the press began, or -1 when no button is held.
    int mPressBar = -1;
    int mCurrentBar = -1;
    float mPressValue = 0.0f;
    float mCurrentValue = 0.0f;
    // Pointer height at the previous scaling step, so that each drag applies only the new
    // movement.
    float mLastY = 0.0f;
    int mTool = 0;
    int mRestriction = 0;
    // Heights the animation grows towards; meaningful only while the timer runs.
    std::vector<float> mTargets;
    // Ticks since the animation began or since a target last changed.
    int mStep = 0;
    std::string mHoverLabel = "Level";
    boost::signals2::signal<void()> mAnimationTriggered;
    boost::signals2::signal<void()> mDrawingStarted;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
