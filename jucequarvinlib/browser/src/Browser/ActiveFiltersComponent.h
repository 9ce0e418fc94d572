#pragma once
// Every filter value that restricts the result list, each with a cross:
// a click on an item takes its value out of its filter. An optional last
// element clears them all.

#include "Browser/SimpleFilledComponent.h"

namespace Quarvin::JuceQuarvinLib
{
class ActiveFiltersModel;
}

namespace Quarvin::JuceQuarvinLib::Browser
{

class ActiveFiltersComponent : public SimpleFilledComponent
{
public:
    // The glyph of the cross (the icon font's delete mark when loaded).
    static constexpr const char* kCrossGlyph = "\xC3\x97";

    ActiveFiltersComponent(const std::string& name, const SmartFilledAttributes& attributes);
    ~ActiveFiltersComponent() override;

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // The model fills the view on each change; null unbinds.
    void SetModel(ActiveFiltersModel* model);
    ActiveFiltersModel* GetModel() const { return mModel; }

    bool IsNameSelected(const std::string& name) const override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void SetUpItem(EditableButton& item, const std::string& name, bool selected, bool matching) override;

    // The click on item index (its cross or its body).
    void RemoveItemAt(size_t index);

private:
    ActiveFiltersModel* mModel = nullptr;
};

} // namespace Quarvin::JuceQuarvinLib::Browser
