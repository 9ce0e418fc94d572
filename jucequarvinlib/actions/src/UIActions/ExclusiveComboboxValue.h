#pragma once
// Keeps a group of discrete parameters from choosing the same item: the item
// a parameter moves to is greyed out in the group's comboboxes
// (except in the combobox whose current item it is). Shareable items can be
// declared. No parameter is changed.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class Combobox;

class ExclusiveComboboxValue : public DeclarativeUI::IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    ExclusiveComboboxValue(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds);

    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    void AddCombobox(Combobox* combobox);
    void AddNonExclusiveValue(int32_t item) { mNonExclusiveValues.insert(item); }

private:
    void Move(int32_t oldItem, int32_t newItem);

    std::map<uint32_t, int32_t> mIndexByParam;
    std::vector<Combobox*> mComboboxes;
    std::set<int32_t> mNonExclusiveValues;
    int32_t mItemCount = 0;
};

}  // namespace Quarvin::JuceQuarvinLib
