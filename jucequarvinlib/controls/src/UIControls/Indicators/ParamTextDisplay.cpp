/*
 * Keeps a label's text in step with its parameter: Create picks the id and fills the text once,
 * and each later UpdateViewFromModel call reads it again from the controller.
 */
#include "UIControls/Indicators/ParamTextDisplay.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "UIControls/ParamDataText.h"

#include "CLog.h"

#include <memory>

namespace Quarvin::JuceQuarvinLib
{

ParamTextDisplay::ParamTextDisplay(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                   uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
}

ParamTextDisplay::~ParamTextDisplay() = default;

ParamTextDisplay* ParamTextDisplay::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    // paramId wins when it is set; the front of the list is used only when paramId is kNoParam and
    // the list has entries.
    const uint32_t id = record.paramIds.empty() || record.paramId != kNoParam ? record.paramId : record.paramIds.front();
    auto display = std::make_unique<ParamTextDisplay>(name, shared.generator, id);
    display->UpdateViewFromModel(id);
    return display.release();
}

void ParamTextDisplay::UpdateViewFromModel(uint32_t)
{
    try
    {
        const auto* controller = GetParameterController(kNoParam);
        SetText(controller->IsDataParameter() ? ParamDataText(*controller) : controller->GetValueText());
        repaint();
    }
    catch (const std::exception& e)
    {
        // The old text stays on failure, and since the exception ends here, the first update
        // inside Create cannot abort the creation.
        CLog::Log("gui", CLog::kError, "ParamTextDisplay:", __LINE__, " [ UpdateViewFromModel ] ", e.what());
    }
}

}  // namespace Quarvin::JuceQuarvinLib
