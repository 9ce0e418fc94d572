/*
 * Creates the message area and the tooltip managers from two shared elements, publishes pointers
 * to them in SShared, and registers built widgets with them. BuildSharedComponent fills the shared
 * pointers that OnComponentBuilt reads, so a widget is registered there only if the managers
 * already exist. OnComponentsBuilt then attaches the area to a named parent and finishes its
 * setup. This class owns the objects and SShared borrows them, so the pointers are cleared before
 * the managers are freed.
 */
#include "UIControls/Messages/MessageBuilderExtension.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "UIControls/Messages/MessageManager.h"
#include "UIControls/Messages/Tooltip.h"
#include "UIControls/Messages/TooltipManagers.h"

#include "CException.h"
#include "math/ExpressionEvaluator.h"

namespace Quarvin::JuceQuarvinLib
{
using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

namespace
{
constexpr const char* kDefaultAreaName = "Message Manager";
}

MessageBuilderExtension::MessageBuilderExtension() = default;

MessageBuilderExtension::~MessageBuilderExtension()
{
    // A null mShared means neither build method ran, so nothing was published. Otherwise SShared
    // must still be alive, because DropAll writes to it.
    if (mShared != nullptr)
        DropAll(*mShared);
}

void MessageBuilderExtension::DropAll(SShared& shared)
{
    // The shared pointers go first, so that nothing can reach a manager through them while it is
    // being destroyed.
    shared.textTooltipManager = nullptr;
    shared.paramTooltipManager = nullptr;
    shared.messageManager = nullptr;
    mTextManager.reset();
    mParamManager.reset();
    mBubble.reset();
    mArea.reset();
}

bool MessageBuilderExtension::BuildSharedComponent(xml_tools::Node* element, UIBuilder& builder)
{
    const std::string name = UIBuilderUtils::NodeName(element);
    if (name == "messagemanager")
        BuildMessageArea(element, builder);
    else if (name == "text_tooltip")
        BuildTextTooltip(builder);
    else
        return false;
    return true;
}

void MessageBuilderExtension::BuildMessageArea(xml_tools::Node* element, UIBuilder& builder)
{
    SShared& shared = builder.GetShared();
    mShared = &shared;
    if (shared.textTooltipManager != nullptr)
        throw CException("Can't have both \"text_tooltip\" and \"messagemanager\".", __FILE__, __LINE__);
    std::string title = kDefaultAreaName;
    if (const auto* attribute = element->first_attribute("title"))
        title = ReplaceConstants(UIBuilderUtils::AttributeText(attribute), shared.stringConstants);
    // Created before DropAll: if Create throws, the present objects and shared pointers stay as
    // they were.
    std::unique_ptr<MessageManager> area(MessageManagerControlled::Create(element, title, shared));
    DropAll(shared);
    mArea = std::move(area);
    shared.namedComponents.emplace(title, mArea.get());
    mParentName.clear();
    // A named parent may not be built yet, so only its name is kept and OnComponentsBuilt attaches
    // the area. Without the attribute the root takes it at once.
    if (const auto* parent = element->first_attribute("parent"))
        mParentName = ReplaceConstants(UIBuilderUtils::AttributeText(parent), shared.stringConstants);
    else if (shared.rootComponent != nullptr)
    {
        mArea->setVisible(true);
        shared.rootComponent->addAndMakeVisible(mArea.get());
    }
    mParamManager = std::make_unique<ParamTooltipManager>(mArea.get());
    mTextManager = std::make_unique<TextTooltipManager>(mArea.get());
    // Null when the element names no parameters, since Create then returns a plain MessageManager.
    shared.messageManager = dynamic_cast<MessageManagerControlled*>(mArea.get());
    shared.paramTooltipManager = mParamManager.get();
    shared.paramTooltipRegistrar = &Registrar();
    shared.textTooltipManager = mTextManager.get();
}

void MessageBuilderExtension::BuildTextTooltip(UIBuilder& builder)
{
    SShared& shared = builder.GetShared();
    mShared = &shared;
    // The old manager goes before the bubble it was given is replaced below.
    shared.textTooltipManager = nullptr;
    mTextManager.reset();
    mBubble = std::make_unique<Tooltip>();
    mTextManager = std::make_unique<TextTooltipManager>(mBubble.get());
    shared.textTooltipManager = mTextManager.get();
}

namespace
{
class Registrar final : public DeclarativeUI::IParamTooltipRegistrar
{
public:
    void RegisterParamTooltip(SmartComponent* component, DeclarativeUI::IViewControlled* view, xml_tools::Node* node,
                              SShared& shared) override
    {
        MessageBuilderExtension::RegisterParamTooltip(component, view, node, shared);
    }
};
}  // namespace

DeclarativeUI::IParamTooltipRegistrar& MessageBuilderExtension::Registrar()
{
    // The word "class" is needed: inside this method the plain name finds the method itself, not
    // the type.
    static class Registrar registrar;
    return registrar;
}

void MessageBuilderExtension::RegisterParamTooltip(SmartComponent* component, DeclarativeUI::IViewControlled* view,
                                                   xml_tools::Node* node, SShared& shared)
{
    // Creators that register while they build are not registered twice.
    if (shared.paramTooltipManager == nullptr || component == nullptr || view == nullptr ||
        shared.paramTooltipManager->IsRegistered(component))
        return;
    SParameterAttribute record;
    ParametersAttributes::ReadTooltipAttributes(node, shared, record);
    if (!record.showTooltip)
        return;
    // A value of 2 leaves the widget's own popup setting alone; 1 turns it on and other values
    // turn it off.
    if (record.tooltipPopup != 2)
        view->SetTooltipPopup(record.tooltipPopup == 1);
    shared.paramTooltipManager->AddComponent(component, view);
}

void MessageBuilderExtension::OnComponentBuilt(SmartComponent* component, xml_tools::Node* node, UIBuilder& builder)
{
    SShared& shared = builder.GetShared();
    if (shared.textTooltipManager != nullptr && !component->GetTooltipText().empty())
        shared.textTooltipManager->AddComponent(component, component);
    if (auto* view = dynamic_cast<DeclarativeUI::IViewControlled*>(component); view != nullptr && view->GetBindingCount() > 0)
        RegisterParamTooltip(component, view, node, shared);
}

void MessageBuilderExtension::OnComponentsBuilt(UIBuilder& builder)
{
    if (!mArea)
        return;
    if (!mParentName.empty())
    {
        SmartComponent* parent = builder.FindWidget(mParentName);
        if (parent == nullptr)
            throw CException("Couldn't find component " + mParentName + " (parent of messagemanager)", __FILE__,
                             __LINE__);
        mArea->setVisible(true);
        parent->addAndMakeVisible(mArea.get());
    }
    // Must follow the attachment, because the area throws here if its parent is not a
    // SmartComponent.
    mArea->UpdateAfterChildrenLoading();
}

}  // namespace Quarvin::JuceQuarvinLib
