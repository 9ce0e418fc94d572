#pragma once
// The plug-in's UI builder: resolves parameter names within its processor
// slot and creates one parameter controller per bound parameter.

#include "DeclarativeUI/UIBuilder.h"

#include <cstdint>
#include <ostream>
#include <string>

namespace Quarvin::WrapperLib
{

class IParamManager;
class InstrumentParamDescProxy;
struct ParamDescriptor;

class JucedUIBuilder : public JuceQuarvinLib::DeclarativeUI::UIBuilder
{
public:
    JucedUIBuilder(JuceQuarvinLib::IPresetManager* presetManager,
                   JuceQuarvinLib::IMidiAssignmentManager* midiManager,
                   JuceQuarvinLib::DeclarativeUI::SmartComponent* root, int32_t slotIndex, IParamManager* paramManager,
                   const InstrumentParamDescProxy* descriptors);

    JuceQuarvinLib::DeclarativeUI::IParameterController* CreateParameterController(
        uint32_t paramId, JuceQuarvinLib::DeclarativeUI::SmartComponent* component,
        JuceQuarvinLib::DeclarativeUI::IViewControlled* view) override;
    void SetParameterControllerId(JuceQuarvinLib::DeclarativeUI::IParameterController* controller,
                                  uint32_t paramId) override;
    uint32_t GetParamIdFromName(const std::string& context, const std::string& name, bool& internal) override;
    // Writes "param.txt" on the desktop: every parameter of the slot with its value and items.
    void WriteParameterInfos(int includeAll) override;
    void WriteParameterInfos(std::ostream& out, bool includeAll);
    // The main interface is zoomed, not laid out again: the root keeps its
    // units and the editor view scales it to the resolution's percentage.
    void UpdateRootCompSize() override;
    // A fault found after the build (a version mismatch): the root view
    // shows it when the editor opens.
    void SetLastError(const std::string& text) { mLastError = text; }
    // "param-selector" and "macro-content-panel": the macro widgets, over the
    // plug-in's mapping manager; null for any other element.
    JuceQuarvinLib::DeclarativeUI::SmartComponent* BuildCustomComponent(xml_tools::Node* node,
                                                                        const std::string& title) override;
    // "tuto_action": the tutorials, over the instance's preset manager.
    JuceQuarvinLib::DeclarativeUI::ISmartComponentListener* BuildCustomAction(xml_tools::Node* node,
                                                                          const std::string& title) override;

private:
    const ParamDescriptor* DescriptorOf(uint32_t paramId) const;

    IParamManager* mParamManager;
    const InstrumentParamDescProxy* mDescriptors;
};

}  // namespace Quarvin::WrapperLib
