/*
 * Watches a group of discrete parameters and marks the item each one moves to as excluded in the
 * group's comboboxes, unless the item is declared shareable. Create collects the parameters, the
 * comboboxes and the shareable items. After that UpdateViewFromModel turns a changed value into an
 * item index, and Move frees the item the parameter held before and excludes the new one.
 * mIndexByParam remembers the held item per parameter, and a combobox being deleted is dropped
 * from the group.
 */
#include "UIActions/ExclusiveComboboxValue.h"

#include "UIActions/TabMaths.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "Widgets/Combobox.h"
#include "actions/ActionXml.h"

#include <algorithm>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Xml = WrapperLib::ActionXml;

// paramIds must not be empty, since front() gives the count the others are compared with; Create
// throws before it gets here with none.
ExclusiveComboboxValue::ExclusiveComboboxValue(const std::string& name, IParameterControllerGenerator* generator,
                                               const std::vector<uint32_t>& paramIds)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(name)
{
    mItemCount = GetParamNbDiscreteValues(paramIds.front());
    for (uint32_t id : paramIds)
    {
        if (GetParamNbDiscreteValues(id) != mItemCount)
            throw CException("[ExclusiveComboboxValue] Not all the parameters have the same number of items",
                             __FILE__, __LINE__);
        // -1 means no item held yet, so the first Move has nothing to free.
        mIndexByParam[id] = -1;
    }
}

ISmartComponentListener* ExclusiveComboboxValue::Create(xml_tools::Node* node, const std::string& name,
                                                        SShared& shared)
{
    const auto record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> ids = record.paramIds;
    if (ids.empty() && record.paramId != kNoParam)
        ids.push_back(record.paramId);
    if (ids.empty())
        throw CException("Init failed, no param id defined for component" + name, __FILE__, __LINE__);
    auto action = std::make_unique<ExclusiveComboboxValue>(name, shared.generator, ids);
    Xml::ForEachChild(node, shared, [&](xml_tools::Node* child) {
        const std::string element = Xml::NodeName(child);
        if (element == "multiple_params" || element == "params")
            return;
        if (element != "combobox")
            throw CException("[ExclusiveComboboxValue] Unknown node " + element, __FILE__, __LINE__);
        const std::string title = Xml::RequiredText(child, "title", shared, name);
        const auto it = shared.namedComponents.find(title);
        if (it == shared.namedComponents.end() || !it->second)
            throw CException("The ExclusiveComboboxValue target component " + title + " has not been found.",
                             __FILE__, __LINE__);
        // A missing component is an error, but one that exists and is not a Combobox is passed
        // over.
        if (auto* combobox = dynamic_cast<Combobox*>(it->second))
            action->AddCombobox(combobox);
    });
    if (const auto text = Xml::Text(node, "non-excl-values", shared))
    {
        std::size_t start = 0;
        // With "2,5" the passes read 0 to 1 and 2 to 3, then start is 4, past the size of 3.
        // Without a further comma find returns npos, which min cuts to the size.
        while (start <= text->size())
        {
            const std::size_t end = std::min(text->find(',', start), text->size());
            const long long item = Xml::LeadingInteger(std::string_view(*text).substr(start, end - start));
            action->AddNonExclusiveValue(static_cast<int32_t>(std::clamp<long long>(item, INT32_MIN, INT32_MAX)));
            start = end + 1;
        }
    }
    return action.release();
}

void ExclusiveComboboxValue::AddCombobox(Combobox* combobox)
{
    // Listening is what brings onSmartComponentBeingDeleted, which clears the pointer stored
    // below.
    combobox->AddListener(this);
    mComboboxes.push_back(combobox);
}

void ExclusiveComboboxValue::UpdateViewFromModel(uint32_t paramId)
{
    const auto it = mIndexByParam.find(paramId);
    if (it == mIndexByParam.end())
        return;
    try
    {
        const int32_t item = Tabs::IndexFromValue(GetParamValue(paramId), mItemCount);
        // Move needs the old index, so it is overwritten only afterwards; if Move throws, the old
        // one stays.
        Move(it->second, item);
        it->second = item;
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "[ExclusiveComboboxValue ", GetListenerName(), "] ", error.what());
    }
}

// Only the changed parameter's old item is freed, even when another parameter still
// holds it: the group trusts the user not to have loaded a clash.
void ExclusiveComboboxValue::Move(int32_t oldItem, int32_t newItem)
{
    for (auto* combobox : mComboboxes)
    {
        if (!combobox)
            continue;
        const int32_t flags = combobox->GetExclusionCount();
        // Freeing comes first so that an unchanged item can end up excluded. Going from 2 to 4
        // clears 2 and sets 4, or clears 4 too if it is shareable.
        if (oldItem >= 0 && oldItem < flags)
            combobox->SetExcluded(oldItem, false);
        if (newItem >= 0 && newItem < flags)
            combobox->SetExcluded(newItem, !mNonExclusiveValues.count(newItem));
    }
}

// The entry is nulled, not erased; Move skips such entries.
void ExclusiveComboboxValue::onSmartComponentBeingDeleted(SmartComponent* component)
{
    // Compared as components: the combobox part is already gone here.
    for (auto*& combobox : mComboboxes)
        if (combobox && static_cast<SmartComponent*>(combobox) == component)
            combobox = nullptr;
}

}  // namespace Quarvin::JuceQuarvinLib
