/*
 * Paints a wireframe box in perspective from two bound parameters. Create reads the binding and
 * the colour and registers a tooltip when one is wanted. UpdateViewFromModel caches both values,
 * and PaintSmartComponent builds a single path from them, which it fills with FillAlpha's
 * transparency and then outlines in the full colour.
 */
#include "UIEffects/Screens/ReverbScreen.h"

#include "UIEffects/Model/EffectPictures.h"

#include "DeclarativeUI/IParamTooltipRegistrar.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CException.h"

#include <cmath>

namespace Quarvin::JuceQuarvinLib::Effects
{

ReverbScreen* ReverbScreen::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    if (record.paramIds.size() < 2)
        throw CException(name + ": the reverb screen needs a size and a fill parameter.", "ReverbScreen", __LINE__);
    uint32_t colour = 0xFF808080u;
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    if (const auto* found = UIBuilderUtils::GetAttribute("color", node, style))
        colour = AColour::GetColourFromAttribute(found, StyleAttributes::StyleContextOf(shared)).getARGB();
    // Built only after the count check above, because mParams.at(1) throws when there are fewer
    // than two ids.
    auto* screen = new ReverbScreen(name, shared.generator, record.paramIds, colour);
    if (shared.paramTooltipRegistrar != nullptr && record.showTooltip)
        shared.paramTooltipRegistrar->RegisterParamTooltip(screen, screen, node, shared);
    return screen;
}

ReverbScreen::ReverbScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& ids, uint32_t colour)
    : SmartComponent(name), IViewControlled(generator, ids, this), mParams(ids), mColour(colour)
{
    SetClickOnMouseDown(true);
    // The handler ignores the id and reads both parameters again, so kNoParam is enough to load
    // the starting values.
    UpdateViewFromModel(kNoParam);
}

void ReverbScreen::UpdateViewFromModel(uint32_t)
{
    if (auto* size = GetParameterController(mParams.at(0)))
        mSize = size->GetValue();
    if (auto* fill = GetParameterController(mParams.at(1)))
        mFill = fill->GetValue();
    repaint();
}

uint8_t ReverbScreen::FillAlpha() const
{
    const float b = mFill;
    // Written as a negated comparison so that NaN also ends here and never reaches the conversion
    // to a byte.
    if (!(b > 0.0f))
        return 0;
    if (b >= 1.0f)
        return 255;
    // A fill value of 0.5 gives 63.75, which rounds to 64.
    return static_cast<uint8_t>(std::nearbyint(b * 127.5f));
}

void ReverbScreen::PaintSmartComponent(juce::Graphics& g)
{
    const Pictures::Box b = Pictures::RoomBox(mSize, getWidth(), getHeight());
    const int fw = b.bw - b.dx, fh = b.bh - b.dy;
    juce::Path path;
    path.addRectangle(static_cast<float>(b.x0), static_cast<float>(b.y0 + b.dy), static_cast<float>(fw),
                      static_cast<float>(fh));
    path.addRectangle(static_cast<float>(b.x1), static_cast<float>(b.y0), static_cast<float>(b.w1),
                      static_cast<float>(b.h1));
    // Joins a front corner to a back corner. The line is added as a shape 0.5 thick, so it has an
    // area to fill as well as an outline to stroke.
    const auto edge = [&path](int ax, int ay, int bx, int by) {
        path.addLineSegment(juce::Line<float>(float(ax), float(ay), float(bx), float(by)), 0.5f);
    };
    edge(b.x0, b.y0 + b.dy, b.x1, b.y0);
    edge(b.x0 + fw, b.y0 + b.dy, b.x1 + b.w1, b.y0);
    edge(b.x0, b.y0 + b.bh, b.x1, b.y0 + b.h1);
    edge(b.x0 + fw, b.y0 + b.bh, b.x1 + b.w1, b.y0 + b.h1);
    const juce::Colour colour(mColour);
    g.setColour(colour.withAlpha(FillAlpha()));
    g.fillPath(path);
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
