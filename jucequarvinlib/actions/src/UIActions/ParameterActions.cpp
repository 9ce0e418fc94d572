/*
 * Registers six element names of the actions node with UIBuilder, each paired with the function
 * that creates its listener from the XML node, the name and the shared state.
 */
#include "UIActions/ParameterActions.h"

#include "UIActions/DataDispatcher.h"
#include "UIActions/ExclusiveComboboxValue.h"
#include "UIActions/LinkedComponentParamDispatcher.h"
#include "UIActions/ParamCopier.h"
#include "UIActions/ViewLinked.h"

#include "DeclarativeUI/UIBuilder.h"

namespace Quarvin::JuceQuarvinLib::Actions
{

void RegisterParameterActions()
{
    using DeclarativeUI::UIBuilder;
    UIBuilder::RegisterActionCreator("param_copier", ParamCopier::Create);
    UIBuilder::RegisterActionCreator("data_dispatcher", DataDispatcher::Create);
    UIBuilder::RegisterActionCreator("exclusive_combobox", ExclusiveComboboxValue::Create);
    UIBuilder::RegisterActionCreator("linkedcompparamdispatcher", LinkedComponentParamDispatcher::Create);
    // Both view_linked names go through CreateVL and differ only in its last argument, true for
    // the controlled form. The lambdas supply that fourth argument, which the creator signature
    // has no place for.
    UIBuilder::RegisterActionCreator("view_linked", [](xml_tools::Node* node, const std::string& name, SShared& shared) {
        return ViewLinked::CreateVL(node, name, shared, false);
    });
    UIBuilder::RegisterActionCreator("view_linked_controlled",
                                     [](xml_tools::Node* node, const std::string& name, SShared& shared) {
                                         return ViewLinked::CreateVL(node, name, shared, true);
                                     });
}

}  // namespace Quarvin::JuceQuarvinLib::Actions
