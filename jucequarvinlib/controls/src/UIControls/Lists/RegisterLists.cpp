/*
 * Makes the list widgets available to the UI builder by pairing element names with functions that
 * create them.
 */
#include "UIControls/Lists/RegisterLists.h"

#include "DeclarativeUI/UIBuilder.h"
#include "UIControls/Lists/SCList.h"
#include "UIControls/Lists/UndoSystemDisplay.h"

namespace Quarvin::JuceQuarvinLib::Controls
{

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

// Each lambda captures nothing and passes the node, title and shared state straight to the
// widget's own Create, so registration builds no widget. The bool reference is left unnamed and
// unchanged. The strings are the lookup keys and must match the element names in use.
void RegisterListWidgets()
{
    UIBuilder::RegisterComponentCreator(
        "undosystemdisplay", [](xml_tools::Node* node, const std::string& title, SShared& shared,
                                bool&) -> SmartComponent* { return UndoSystemDisplay::Create(node, title, shared); });
    UIBuilder::RegisterComponentCreator("undosystemdisplaylist",
                                        [](xml_tools::Node* node, const std::string& title, SShared& shared,
                                           bool&) -> SmartComponent* {
                                            return UndoSystemDisplayList::Create(node, title, shared);
                                        });
    UIBuilder::RegisterComponentCreator(
        "sclist", [](xml_tools::Node* node, const std::string& title, SShared& shared,
                     bool&) -> SmartComponent* { return SCList::Create(node, title, shared); });
}

}  // namespace Quarvin::JuceQuarvinLib::Controls
