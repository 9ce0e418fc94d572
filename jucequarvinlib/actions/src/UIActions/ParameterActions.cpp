#include "UIActions/ParameterActions.h"

#include "UIActions/DataDispatcher.h"
#include "UIActions/ParamCopier.h"

#include "DeclarativeUI/UIBuilder.h"

namespace Quarvin::JuceQuarvinLib::Actions
{

void RegisterParameterActions()
{
    using DeclarativeUI::UIBuilder;
    UIBuilder::RegisterActionCreator("param_copier", ParamCopier::Create);
    UIBuilder::RegisterActionCreator("data_dispatcher", DataDispatcher::Create);
}

}  // namespace Quarvin::JuceQuarvinLib::Actions
