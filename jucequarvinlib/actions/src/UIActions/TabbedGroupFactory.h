#pragma once
// The actions-node elements of the tab groups: "tabbed_group",
// "sliding_tabbed_group" and "resizable_tabbed_group".

#include "DeclarativeXml/SShared.h"
#include "xml_tools.h"

namespace Quarvin::JuceQuarvinLib
{
class TabbedGroup;

namespace Actions
{

void RegisterTabbedGroups();
// Reads the "controller" and "default" children into the group, then runs
// its consistency check. A bad default index is refused here, at build time.
void BuildTabbedGroupActions(xml_tools::Node* node, TabbedGroup& group, SShared& shared);

}  // namespace Actions
}  // namespace Quarvin::JuceQuarvinLib
