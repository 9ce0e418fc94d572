/*
 * Binds three component names to factory functions in UIBuilder, so that a view can be built from
 * its name alone. Each factory is a lambda without captures that hands node, title and shared
 * state to the view's own Create and leaves the bool reference untouched. The three registrations
 * do not depend on each other's order.
 */
#include "UIMidiViews/RegisterUIMidiViews.h"

#include "DeclarativeUI/UIBuilder.h"
#include "DeclarativeXml/SShared.h"
#include "UIMidiViews/Assignments/MidiAssignmentResultList.h"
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
                                            // The result can be a plain SmartComponent: Create
                                            // falls back to one when shared asks for plain
                                            // components or holds no assignment manager.
                                            return QuarvinToolbarMidiConfig::Create(node, title, shared);
                                        });
}

}  // namespace Quarvin::JuceQuarvinLib::MidiViews
