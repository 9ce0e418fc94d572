/*
 * Turns horizontal drags into parameter values and draws an indicator that hides itself after a
 * while. mouseDown stores the press position, mouseDrag sends a value through RibbonModel and
 * mouseUp sends the rest value 0.5. UpdateViewFromModel shows the indicator and starts the timer,
 * PaintSmartComponent places it from the same press position, and timerCallback hides it and
 * forgets the press.
 */
#include "UIControls/Keyboards/Ribbon.h"

#include "UIControls/Keyboards/RibbonModel.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "math/ExpressionEvaluator.h"
#include "xml_tools.h"

#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

namespace
{
constexpr const char* kImage = "image";
}

Ribbon::Ribbon(const std::string& name, IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
}

Ribbon::~Ribbon()
{
    stopTimer();
}

SmartComponent* Ribbon::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParameterAttribute(node, name, shared);
    xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto* attribute = Utils::GetAttribute("image", node, style);
    ThrowRequiredAttributeMissing(attribute, __FILE__, __LINE__, "image", name);
    const std::string image = ReplaceConstants(Utils::AttributeText(attribute), shared.stringConstants);
    auto ribbon = std::make_unique<Ribbon>(name, shared.generator, parameters.paramId);
    // An empty image text is accepted and gives a ribbon without an indicator; a text that fails
    // to load throws, and the unique_ptr then frees the ribbon.
    if (!image.empty() && !ribbon->LoadImage(kImage, image, true))
        throw CException("Can't find image " + image + " for ribbon " + name, "Create", __LINE__);
    return ribbon.release();
}

int Ribbon::GetTravel() const
{
    int imageWidth = 0;
    int imageHeight = 0;
    if (!HasImage(kImage) || !GetImageSize(kImage, imageWidth, imageHeight))
        imageWidth = 0;
    return RibbonModel::Travel(getWidth(), imageWidth);
}

void Ribbon::mouseDown(const juce::MouseEvent& event)
{
    mPressX = juce::roundToInt(event.position.x);
}

void Ribbon::mouseDrag(const juce::MouseEvent& event)
{
    const int travel = GetTravel();
    SetValueOnAll(true, RibbonModel::ValueForDrag(travel, RibbonModel::Reference(mPressX, travel), event.position.x));
}

void Ribbon::mouseUp(const juce::MouseEvent&)
{
    // mPressX stays set until timerCallback clears it, so an indicator drawn for 0.5 in the
    // meantime returns to the press point rather than the middle.
    SetValueOnAll(true, 0.5f);
}

void Ribbon::UpdateViewFromModel(uint32_t)
{
    mIndicatorShown = true;
    // Starting a running JUCE timer restarts its countdown, so a stream of changes keeps the
    // indicator visible until kIndicatorMs after the last one.
    startTimer(kIndicatorMs);
    repaint();
}

void Ribbon::timerCallback()
{
    stopTimer();
    mIndicatorShown = false;
    mPressX = -1;
    repaint();
}

void Ribbon::PaintSmartComponent(juce::Graphics& g)
{
    SmartComponent::PaintSmartComponent(g);
    if (!mIndicatorShown || !HasImage(kImage))
        return;
    const juce::Image& image = GetImage(kImage);
    if (!image.isValid())
        return;
    const int travel = GetTravel();
    const float value = GetParameterController(kNoParam)->GetValue();
    const int x = RibbonModel::IndicatorX(travel, RibbonModel::Reference(mPressX, travel), value);
    g.drawImage(image, x, 0, image.getWidth(), getHeight(), 0, 0, image.getWidth(), image.getHeight());
}

}  // namespace Quarvin::JuceQuarvinLib
