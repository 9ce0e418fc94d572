/*
 * Draws one parameter's value as light. Create reads the parameter id and an optional image from
 * an XML node; UpdateViewFromModel then marks the value as known and asks for a repaint, without
 * storing the value itself. PaintSmartComponent reads the value from the controller at each paint,
 * so nothing shows before the first update.
 */
#include "UIControls/Indicators/Led.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "math/ExpressionEvaluator.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

Led::Led(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
}

Led::~Led() = default;

Led* Led::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::string image;
    if (const auto* attribute = node->first_attribute("image"))
        image = ReplaceConstants(UIBuilderUtils::AttributeText(attribute), shared.stringConstants);
    // Held by unique_ptr so that the throw below frees it; release() then hands ownership to the
    // caller.
    auto led = std::make_unique<Led>(name, shared.generator, record.paramId);
    if (!image.empty() && !led->LoadImage("image", image, true))
        throw CException("Can't find image " + image + " for Led " + name, "Create", __LINE__);
    return led.release();
}

void Led::UpdateViewFromModel(uint32_t)
{
    mValueKnown = true;
    repaint();
}

uint8_t Led::InnerAlpha(float value)
{
    // Written as a negated test so that NaN also ends here instead of reaching lround.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    // Rounds to nearest: 0.5 gives 127.5 and so 128.
    return static_cast<uint8_t>(std::lround(value * 255.0f));
}

void Led::PaintSmartComponent(juce::Graphics& g)
{
    if (!mValueKnown)
        return;
    float value = 0.0f;
    try
    {
        value = GetParameterController(kNoParam)->GetValue();
    }
    catch (const std::exception&)
    {
        return;
    }
    if (HasImage("image") && GetImage("image").isValid())
    {
        SmartComponent::PaintSmartComponent(g);
        // std::clamp would let NaN through, so a value that is not finite is drawn fully
        // transparent.
        g.setOpacity(std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f);
        g.drawImage(GetImage("image"), getLocalBounds().toFloat());
        return;
    }
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    g.setColour(mBackgroundColour);
    g.fillEllipse(0.0f, 0.0f, w, h);
    g.setColour(juce::Colour(GetForegroundColour()).withAlpha(InnerAlpha(value)));
    // The margin is 0.15 of the width on all four sides: a 100 by 60 lamp gets an inner ellipse of
    // 70 by 30 at (15, 15).
    g.fillEllipse(0.15f * w, 0.15f * w, 0.7f * w, h - 0.3f * w);
}

}  // namespace Quarvin::JuceQuarvinLib
