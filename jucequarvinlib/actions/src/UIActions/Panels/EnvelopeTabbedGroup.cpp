/*
 * Opens the envelope page that a tab parameter chooses and closes the others. Create checks the
 * parameter count and collects pages in document order, which fixes their numbers.
 * UpdateViewFromModel handles both parameters: the tab picks a page, and the optional sync switch
 * picks between pages 2 and 3 for the third tab. The sync state is remembered even while another
 * tab is shown.
 */
#include "UIActions/Panels/EnvelopeTabbedGroup.h"

#include "CException.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "actions/ActionXml.h"
#include "math/ExpressionEvaluator.h"

#include <memory>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace ActionXml = WrapperLib::ActionXml;

EnvelopeTabbedGroup::EnvelopeTabbedGroup(const std::string& name, IParameterControllerGenerator* generator,
                                         const std::vector<uint32_t>& ids, bool hasSync)
    : IViewControlled(generator, ids, nullptr), ISmartComponentListener(name), mIds(ids), mHasSync(hasSync)
{
}

ISmartComponentListener* EnvelopeTabbedGroup::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const auto record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> ids = record.paramIds;
    if (ids.empty() && record.paramId != kNoParam)
        ids.push_back(record.paramId);
    // Without the attribute the group expects a sync parameter.
    bool hasSync = true;
    if (const auto* attribute = node->first_attribute("synced-param"))
        hasSync = xml_tools::ParseBool(std::string_view(attribute->value(), attribute->value_size()),
                                       ActionXml::NodeName(node), "synced-param");
    auto group = std::make_unique<EnvelopeTabbedGroup>(name, shared.generator, ids, hasSync);
    // The order matters as well as the count: the tab id comes first, the sync id second.
    const std::size_t expected = hasSync ? 2 : 1;
    if (ids.size() != expected)
        throw CException("[Envelope tabbed group] Wrong number of parameters, expected : " + std::to_string(expected) +
                             ", actual : " + std::to_string(ids.size()),
                         __FILE__, __LINE__);
    for (auto* child = node->first_node(); child; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element || ActionXml::NodeName(child) != "envelope")
            continue;
        const std::string page = ActionXml::RequiredText(child, "component", shared, name);
        auto* component = shared.rootComponent ? shared.rootComponent->FindChild(page, true) : nullptr;
        if (!component)
            throw CException("[EnvTabbedGroup] Component " + page + " does not exist.", __FILE__, __LINE__);
        group->AddPage(component);
    }
    return group.release();
}

void EnvelopeTabbedGroup::AddPage(SmartComponent* page)
{
    // Pages after the fourth are dropped without an error.
    if (mPages.size() < kMaxPages)
        mPages.emplace_back(page);
}

void EnvelopeTabbedGroup::OpenPage(std::size_t page, bool open)
{
    if (page < mPages.size() && mPages[page] != nullptr)
        mPages[page]->OpenOrClose(open ? 1 : 0);
}

void EnvelopeTabbedGroup::UpdateViewFromModel(uint32_t paramId)
{
    if (!mIds.empty() && paramId == mIds[0])
    {
        const int32_t tab = GetParameterController(paramId)->GetDiscreteIndex();
        // Here tab and page numbers are the same. With sync, tab 1 opens page 1 and closes 0, 2
        // and 3, so both variants of the third tab go away.
        if (tab < kSyncedTab || !mHasSync)
        {
            const std::size_t last = mHasSync ? 3 : 2;
            for (std::size_t i = 0; i <= last; ++i)
                OpenPage(i, static_cast<int32_t>(i) == tab);
            mShownTab = tab;
        }
        else if (tab == kSyncedTab)
        {
            for (std::size_t i = 0; i < 2; ++i)
                if (i < mPages.size() && mPages[i] != nullptr)
                    mPages[i]->CloseComponent({});
            OpenPage(2, !mSyncOn);
            OpenPage(3, mSyncOn);
            // Holds the page number, so either variant of the third tab is at least kSyncedTab.
            mShownTab = mSyncOn ? 3 : 2;
        }
    }
    else if (mHasSync && mIds.size() > 1 && paramId == mIds[1])
    {
        // Stored before the check below, so that a switch made on another tab takes effect when
        // the third tab is opened.
        mSyncOn = GetParameterController(paramId)->GetValue() >= 0.5f;
        if (mShownTab < kSyncedTab)
            return;
        OpenPage(2, !mSyncOn);
        OpenPage(3, mSyncOn);
    }
}

void EnvelopeTabbedGroup::onAllGUILoaded()
{
    // Sync goes first so that mSyncOn is already right when the tab update chooses between pages 2
    // and 3.
    if (mHasSync && mIds.size() > 1)
        UpdateViewFromModel(mIds[1]);
    if (!mIds.empty())
        UpdateViewFromModel(mIds[0]);
}

}  // namespace Quarvin::JuceQuarvinLib
