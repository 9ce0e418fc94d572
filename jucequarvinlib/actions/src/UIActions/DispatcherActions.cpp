/*
 * Ties element names to the Create functions that build their objects, by handing the builder one
 * small function per name. Each of them passes the element, its title and the shared state
 * straight on; only the group voice manager needs something more, a preset manager taken from the
 * builder. Nothing is created here: the functions run when the builder calls them.
 */
#include "UIActions/DispatcherActions.h"

#include "UIActions/DiscreteConverters.h"
#include "UIActions/DiscreteParamConverter.h"
#include "UIActions/GroupVoiceManager.h"
#include "UIActions/MouseDispatcher.h"
#include "UIActions/Positionners.h"
#include "UIActions/SignalDispatcher.h"

#include "DeclarativeUI/UIBuilder.h"

namespace Quarvin::JuceQuarvinLib::Actions
{

// The strings are lookup keys and must be kept as spelled, including the mix of underscores,
// hyphens and none: a changed letter leaves elements written with the old name without a creator.
void RegisterDispatchers()
{
    using DeclarativeUI::UIBuilder;
    UIBuilder::RegisterActionCreator("signal_dispatcher",
                                     [](xml_tools::Node* element, const std::string& title, SShared& shared) {
                                         return SignalDispatcher::Create(element, title, shared);
                                     });
    UIBuilder::RegisterActionCreator("discrete_signal_converter",
                                     [](xml_tools::Node* element, const std::string& title, SShared& shared) {
                                         return DiscreteSignalConverter::Create(element, title, shared);
                                     });
    // The class in front of Create matters. This converter and the parameter one derive from
    // DiscreteSignalConverter, so if either lost its own static Create, the call would still
    // compile and build the base kind.
    UIBuilder::RegisterActionCreator("discrete_constant_converter",
                                     [](xml_tools::Node* element, const std::string& title, SShared& shared) {
                                         return DiscreteConstantConverter::Create(element, title, shared);
                                     });
    UIBuilder::RegisterActionCreator("discrete_param_converter",
                                     [](xml_tools::Node* element, const std::string& title, SShared& shared) {
                                         return DiscreteParamConverter::Create(element, title, shared);
                                     });
    UIBuilder::RegisterActionCreator("positionner",
                                     [](xml_tools::Node* element, const std::string& title, SShared& shared) {
                                         return PositionnerControlled::Create(element, title, shared);
                                     });
    UIBuilder::RegisterActionCreator("relative-positionner",
                                     [](xml_tools::Node* element, const std::string& title, SShared& shared) {
                                         return RelativePositionner::Create(element, title, shared);
                                     });
    UIBuilder::RegisterActionCreator("mouse_dispatcher",
                                     [](xml_tools::Node* element, const std::string& title, SShared& shared) {
                                         return MouseDispatcher::Create(element, title, shared);
                                     });
    UIBuilder::RegisterActionCreator("multicomponentlistener",
                                     [](xml_tools::Node* element, const std::string& title, SShared& shared) {
                                         return MultiComponentListener::Create(element, title, shared);
                                     });
    UIBuilder::RegisterActionCreator(
        "groupvoicemanager", [](xml_tools::Node* element, const std::string& title, SShared& shared) {
            // The generator is held by its interface, so the cast finds out whether it is a
            // UIBuilder. If it is not, or is null, the manager is created with a null preset
            // manager.
            auto* builder = dynamic_cast<UIBuilder*>(shared.generator);
            return GroupVoiceManager::Create(element, title, builder ? builder->GetPresetManager() : nullptr, shared);
        });
}

}  // namespace Quarvin::JuceQuarvinLib::Actions
