#pragma once
// The message family's part in a build: the shared elements
// "messagemanager" and "text_tooltip", the tooltip registration of every
// built widget, and the message area's attachment once all is built.

#include "DeclarativeUI/IParamTooltipRegistrar.h"
#include "DeclarativeUI/UIBuilder.h"

#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib
{
class MessageManager;
class ParamTooltipManager;
class TextTooltipManager;
class Tooltip;

class MessageBuilderExtension : public DeclarativeUI::IBuilderExtension
{
public:
    MessageBuilderExtension();
    ~MessageBuilderExtension() override;

    bool BuildSharedComponent(xml_tools::Node* element, DeclarativeUI::UIBuilder& builder) override;
    void OnComponentBuilt(DeclarativeUI::SmartComponent* component, xml_tools::Node* node,
                          DeclarativeUI::UIBuilder& builder) override;
    void OnComponentsBuilt(DeclarativeUI::UIBuilder& builder) override;

    // Registers a parameter-bound widget by its element's "param-tooltip"
    // and "param-tooltip-popup" (the bars do this in their creation too).
    static void RegisterParamTooltip(DeclarativeUI::SmartComponent* component, DeclarativeUI::IViewControlled* view,
                                     xml_tools::Node* node, SShared& shared);
    // The same registration for creators that register while they build.
    static DeclarativeUI::IParamTooltipRegistrar& Registrar();

private:
    void BuildMessageArea(xml_tools::Node* element, DeclarativeUI::UIBuilder& builder);
    void BuildTextTooltip(DeclarativeUI::UIBuilder& builder);
    // In the order a builder drops them: text manager, parameter manager, area.
    void DropAll(SShared& shared);

    // Destroyed in reverse: the managers before their targets.
    std::unique_ptr<MessageManager> mArea;
    std::unique_ptr<Tooltip> mBubble;
    std::unique_ptr<ParamTooltipManager> mParamManager;
    std::unique_ptr<TextTooltipManager> mTextManager;
    std::string mParentName;
    SShared* mShared = nullptr;
};

}  // namespace Quarvin::JuceQuarvinLib
