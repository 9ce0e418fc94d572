#pragma once
// A types filter whose items each carry the subtypes of their type: a small
// subtypes view under the item's title, bound to the subtypes filter of the
// same browser model and filled with that type's subtypes only.

#include "Browser/SmartFilledComponent.h"

#include <memory>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Browser
{

class SmartFilledTypes : public SmartFilledComponent
{
public:
    SmartFilledTypes(const std::string& name, const SmartFilledAttributes& attributes);
    ~SmartFilledTypes() override;

    // "smartfilledtypes"
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    // The record every nested subtypes view is made from.
    static SmartFilledAttributes NestedAttributes(const SmartFilledAttributes& types);

    void SetUpItem(EditableButton& item, const std::string& name, bool selected, bool matching) override;
    void LayoutItem(size_t index) override;
    void LayoutItems() override;
    void HighlightItem(int index, float value) override;
    using SmartFilledComponent::HighlightItem;

    // The subtypes view of the item at index, and its container; null without.
    SmartFilledComponent* GetSubtypesView(size_t index) const;
    juce::Component* GetSubtypesContainer(size_t index) const;
    const SmartFilledAttributes& GetNestedAttributes() const { return mNestedAttributes; }

private:
    struct Nested;
    int IndexOfItem(const EditableButton& item) const;
    void RemoveNested(size_t index);
    void PlaceNested(size_t index);
    void SyncNestedVisibility();

    SmartFilledAttributes mNestedAttributes;
    std::vector<std::unique_ptr<Nested>> mNested;
};

} // namespace Quarvin::JuceQuarvinLib::Browser
