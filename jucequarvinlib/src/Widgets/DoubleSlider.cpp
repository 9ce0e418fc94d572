#include "Widgets/DoubleSlider.h"

#include "DeclarativeUI/ParametersAttributes.h"

#include "CException.h"
#include "CLog.h"

#include <memory>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;

DeclarativeUI::SmartComponent* DoubleSlider::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const SSliderAttribute record = GetSliderAttribute(node, shared);
    std::vector<uint32_t> ids = parameters.paramIds;
    if (ids.empty())
        ids.push_back(parameters.paramId);
    if (ids.size() < 2)
        throw CException("Mandatory component second parameter not found", __FILE__, __LINE__);
    auto slider = std::make_unique<DoubleSlider>(name, record, shared.generator, ids);
    if (!record.image.empty() && !slider->LoadImages())
        throw CException((record.imageCount >= 2 ? "Can't find image strip " : "Can't find image ") + record.image +
                             " for double slider " + name,
                         __FILE__, __LINE__);
    // Both parameters are checked here: a mouse handler must not throw.
    for (int index : {1, 0})
    {
        slider->SwitchParam(index);
        if (record.discreteValueOffset != 0 && slider->GetParameterController(kNoParam)->GetNbDiscreteValues() <= 0)
            throw CException("The slider attribute discrete-value-offset can be used only for discrete parameters.",
                             __FILE__, __LINE__);
    }
    slider->SelectParameter(0);
    slider->InitMidiOverlays(shared.midiAssignmentManager);
    return slider.release();
}

void DoubleSlider::SelectParameter(int index)
{
    SwitchParam(index);
    RefreshDiscreteSteps();
    if (mDiscreteSteps <= 0 && mDiscreteValueOffset != 0)
        CLog::Log("gui", CLog::kError, "DoubleSlider ", getName().toStdString(),
                  ": discrete-value-offset on a continuous parameter; it is treated as continuous");
    UpdateViewFromModel(GetParamIdFromIdx(index));
}

void DoubleSlider::SwitchForGesture(const juce::ModifierKeys& mods)
{
    if (mods.isCtrlDown() || mods.isRightButtonDown() || mods.isShiftDown())
        SelectParameter(1);
}

void DoubleSlider::mouseDown(const juce::MouseEvent& event)
{
    SwitchForGesture(event.mods);
    Slider::mouseDown(event);
}

void DoubleSlider::mouseUp(const juce::MouseEvent& event)
{
    SwitchForGesture(event.mods);
    Slider::mouseUp(event);
    SelectParameter(0);
}

void DoubleSlider::mouseDoubleClick(const juce::MouseEvent&)
{
    ResetAllToDefault(true);
}

float DoubleSlider::GetDragSensitivity(const juce::MouseEvent& event)
{
    if (!event.mods.isCtrlDown())
    {
        mFineMode = false;
        return kSensitivity;
    }
    return Slider::GetDragSensitivity(event);
}

}  // namespace Quarvin::JuceQuarvinLib
