#pragma once
// A response curve drawn as one quadratic Bezier from input 0 to input 1:
// its start level, control point and end level are four parameters, edited
// through three handles.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class ModulationCurve : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    enum Handle : int
    {
        kNone = -1,
        kStart = 1,
        kControl = 2,
        kEnd = 3
    };
    // Squared model distance within which a press takes a handle.
    static constexpr float kReach = 0.02f;

    ModulationCurve(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& ids);
    ~ModulationCurve() override;

    static ModulationCurve* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateViewFromModel(uint32_t paramId) override;

    // Model to pixels and mouse to model, over the margin around 0..1.
    juce::Point<int> ToPixels(float x, float y) const;
    juce::Point<float> ToModel(juce::Point<float> mouse) const;
    // The handle a press at a model position takes.
    int HandleAt(juce::Point<float> model) const;

    int GetSelectedPoint() const { return mSelectedPoint; }
    float GetStartLevel() const { return mStartLevel; }
    float GetControlX() const { return mControlX; }
    float GetControlY() const { return mControlY; }
    float GetEndLevel() const { return mEndLevel; }

    juce::Colour mLineColour;
    juce::Colour mArrowColour;
    juce::Colour mBackgroundFill;

private:
    // The parameters a handle writes: indices into the bound list.
    std::vector<int> IndicesOf(int handle) const;
    DeclarativeUI::IParameterController* ControllerAt(int index);
    float ValueAt(int index);
    void Write(int index, float value);
    void ReadValues();

    float mDragStartX = 0.0f;
    float mDragStartY = 0.0f;
    float mDragStartValueX = 0.0f;
    float mDragStartValueY = 0.0f;
    float mStartLevel = 0.0f;
    float mControlX = 0.0f;
    float mControlY = 0.0f;
    float mEndLevel = 0.0f;
    int mSelectedPoint = kNone;
    float mMinX = -0.055f;
    float mMaxX = 1.045f;
    float mMinY = -0.1f;
    float mMaxY = 1.1f;
    float mRangeX = mMaxX - mMinX;
    float mRangeY = mMaxY - mMinY;
};

}  // namespace Quarvin::JuceQuarvinLib
