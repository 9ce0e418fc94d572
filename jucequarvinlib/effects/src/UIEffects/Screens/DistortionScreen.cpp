/*
 * Shows one bound parameter as a curve over panels. Create checks the binding and builds the
 * component. The constructor and UpdateViewFromModel copy the controller's value into mValue, and
 * PaintSmartComponent works from that copy, so painting does not ask the model. mLineWidth,
 * rescaled by UpdateLayout, sets both the stroke and the gap between the panels.
 */
#include "UIEffects/Screens/DistortionScreen.h"

#include "UIEffects/Model/EffectPictures.h"

#include "DeclarativeUI/ParametersAttributes.h"

#include "CException.h"
#include "CLog.h"

#include <cmath>

namespace Quarvin::JuceQuarvinLib::Effects
{

DistortionScreen* DistortionScreen::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    // The id may come alone or as a list; the first list entry is used, and a list of two or more
    // is refused below.
    const uint32_t id = record.paramIds.empty() ? record.paramId : record.paramIds.front();
    // One parameter, the drive.
    if (id == kNoParam || record.paramIds.size() > 1)
        throw CException(name + ": the distortion screen shows one parameter.", "DistortionScreen", __LINE__);
    return new DistortionScreen(name, shared.generator, id);
}

DistortionScreen::DistortionScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                   uint32_t id)
    : SmartComponent(name), IViewControlled(generator, id, this), mParam(id)
{
    setRepaintsOnMouseActivity(false);
    if (auto* controller = GetParameterController(mParam))
        mValue = controller->GetValue();
    repaint();
}

void DistortionScreen::UpdateViewFromModel(uint32_t)
{
    if (auto* controller = GetParameterController(mParam))
        mValue = controller->GetValue();
    repaint();
}

void DistortionScreen::UpdateLayout()
{
    // Only under a root view; elsewhere the width keeps its value.
    if (FindRenderContext() != nullptr)
        mLineWidth = 3.0f * GetGlobalScale();
}

void DistortionScreen::PaintSmartComponent(juce::Graphics& g)
{
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    const float m = mLineWidth;
    g.setColour(juce::Colour(GetBackgroundColour()));
    // The gap m is taken out of the middle: with W = 203 and m = 3 the left panel covers 0 to 100
    // and the right one 103 to 203.
    const float pw = (W - m) / 2.0f, ph = (H - m) / 2.0f;
    g.fillRect(0.0f, 0.0f, pw, ph);
    g.fillRect((W + m) / 2.0f, 0.0f, pw, ph);
    g.fillRect((W + m) / 2.0f, (H + m) / 2.0f, pw, ph);
    g.fillRect(0.0f, (H + m) / 2.0f, pw, ph);
    const std::vector<float> ys = Pictures::DriveCurveY(Pictures::Drive(mValue), getWidth(), getHeight(), m);
    if (ys.empty())
        return;
    juce::Path path;
    // The index into ys is the pixel column.
    path.startNewSubPath(0.0f, ys[0]);
    for (std::size_t x = 1; x < ys.size(); ++x)
        path.lineTo(static_cast<float>(x), ys[x]);
    g.setColour(juce::Colour(GetForegroundColour()));
    g.strokePath(path, juce::PathStrokeType(m, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
