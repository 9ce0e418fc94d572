#include "UIMidiViews/RegisterUIMidiViews.h"

#include "DeclarativeUI/UIBuilder.h"
#include "DeclarativeXml/SShared.h"
#include "UIMidiViews/Assignments/MidiAssignmentResultList.h"
#include "UIMidiViews/Macros/MacroContentPanel.h"
#include "UIMidiViews/Macros/ParamSelector.h"
#include "UIMidiViews/Toolbar/QuarvinToolbarMidiConfig.h"

namespace Quarvin::JuceQuarvinLib::MidiViews
{

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

void RegisterUIMidiViews()
{
    UIBuilder::RegisterComponentCreator("midiassignmentresultlist",
                                        [](xml_tools::Node* node, const std::string& title, SShared& shared,
                                           bool&) -> SmartComponent* {
                                            return MidiAssignmentResultList::Create(node, title, shared);
                                        });
    UIBuilder::RegisterComponentCreator("midiassignmentresultlistheader",
                                        [](xml_tools::Node* node, const std::string& title, SShared& shared,
                                           bool&) -> SmartComponent* {
                                            return MidiAssignmentResultListHeader::Create(node, title, shared);
                                        });
    UIBuilder::RegisterComponentCreator("toolbarmidiconfig",
                                        [](xml_tools::Node* node, const std::string& title, SShared& shared,
                                           bool&) -> SmartComponent* {
                                            return QuarvinToolbarMidiConfig::Create(node, title, shared);
                                        });
    // Without the plug-in's mapping manager both stand as plain components.
    UIBuilder::RegisterComponentCreator("param-selector",
                                        [](xml_tools::Node* node, const std::string& title, SShared& shared,
                                           bool&) -> SmartComponent* {
                                            if (shared.plainComponents || shared.mappingManager == nullptr)
                                                return new SmartComponent(title);
                                            return WrapperLib::ParamSelector::Create(node, title,
                                                                                     *shared.mappingManager, shared);
                                        });
    UIBuilder::RegisterComponentCreator("macro-content-panel",
                                        [](xml_tools::Node*, const std::string& title, SShared& shared,
                                           bool&) -> SmartComponent* {
                                            if (shared.plainComponents || shared.mappingManager == nullptr)
                                                return new SmartComponent(title);
                                            return new WrapperLib::MacroContentPanel(title, *shared.mappingManager);
                                        });
}

}  // namespace Quarvin::JuceQuarvinLib::MidiViews
