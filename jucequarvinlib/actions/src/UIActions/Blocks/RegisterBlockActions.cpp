/*
 * Fills the UIBuilder registry with the creators of one family of UI actions, pairing each name
 * with the static Create function that builds the action from its XML node. RegisterBlockActions
 * keeps no state of its own and only makes these calls.
 */
#include "UIActions/Blocks/RegisterBlockActions.h"

#include "UIActions/Blocks/CopySelector.h"
#include "UIActions/Blocks/ParamBlockModifier.h"
#include "UIActions/Blocks/ParamBlockSelector.h"
#include "UIActions/Groups/GroupDispatcher.h"
#include "UIActions/Groups/ViewLinkedGroup.h"
#include "UIActions/Panels/EnvelopePanelManagers.h"
#include "UIActions/Panels/EnvelopeScrolling.h"
#include "UIActions/Panels/EnvelopeTabbedGroup.h"
#include "UIActions/States/ABComparison.h"
#include "UIActions/Voices/UnisonPolyConstrainer.h"

#include "DeclarativeUI/UIBuilder.h"

namespace Quarvin::JuceQuarvinLib::Actions
{

void RegisterBlockActions()
{
    using DeclarativeUI::UIBuilder;
    // The string is the key a creator is registered under, and the spellings follow no single
    // pattern (copyselector has no underscore, param_block_selector has two). Copy a key exactly
    // when moving or extending the list; a class can be renamed without touching its key.
    UIBuilder::RegisterActionCreator("param_block_selector", ParamBlockSelector::Create);
    UIBuilder::RegisterActionCreator("param_block_modifier", ParamBlockModifier::Create);
    UIBuilder::RegisterActionCreator("copyselector", CopySelector::Create);
    UIBuilder::RegisterActionCreator("abcomparison", ABComparison::Create);
    UIBuilder::RegisterActionCreator("group_dispatcher", GroupDispatcher::Create);
    UIBuilder::RegisterActionCreator("view_linked_group", ViewLinkedGroup::Create);
    UIBuilder::RegisterActionCreator("envelopepanelmanager", EnvelopePanelManager::Create);
    UIBuilder::RegisterActionCreator("msegpanelmanager", MsegPanelManager::Create);
    UIBuilder::RegisterActionCreator("env_tabbed_group", EnvelopeTabbedGroup::Create);
    UIBuilder::RegisterActionCreator("mouseboundsscroll", MouseBoundsScroll::Create);
    UIBuilder::RegisterActionCreator("multienvautozoom", MultiEnvAutoZoom::Create);
    UIBuilder::RegisterActionCreator("unisonpolyconstrainer", UnisonPolyConstrainer::Create);
}

}  // namespace Quarvin::JuceQuarvinLib::Actions
