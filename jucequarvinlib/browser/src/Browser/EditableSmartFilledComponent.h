#pragma once
// A filter view whose add element takes typed names (tags): while the name
// is typed the element is "edit-width" wide; a typed name joins the filter's
// names and, when the view records its changes, counts as an addition.
// Clicks never extend the selection with the command key.

#include "Browser/SmartFilledComponent.h"

namespace Quarvin::JuceQuarvinLib::Browser
{

class EditableSmartFilledComponent : public SmartFilledComponent
{
public:
    static constexpr int kDefaultEditWidth = 100;

    EditableSmartFilledComponent(const std::string& name, const SmartFilledAttributes& attributes, int editWidth);

    // "editablesmartfilledcomponent"; "edit-width" from the element itself.
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void OnItemEditStarted(EditableButton& item) override;
    void OnItemCommitted(EditableButton& item, const std::string& typed) override;
    int GetEditWidth() const { return mEditWidth; }

private:
    bool IsAddElement(const EditableButton& item) const;

    int mEditWidth;
};

} // namespace Quarvin::JuceQuarvinLib::Browser
