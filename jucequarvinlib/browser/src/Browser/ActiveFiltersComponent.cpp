/*
 * Shows the names an ActiveFiltersModel reports and turns clicks on them into removals in that
 * model. The path is a loop: the model calls mOnChanged, Fill lays the names out, SetUpItem
 * dresses an item, and a click goes back to the model. The click code does not touch the items
 * itself, so what is shown follows from the model's next report.
 */
#include "Browser/ActiveFiltersComponent.h"

#include "Browser/BrowserLook.h"

#include "PresetDB/ActiveFiltersModel.h"

namespace Quarvin::JuceQuarvinLib::Browser
{

using DeclarativeUI::kColourNotSet;

ActiveFiltersComponent::ActiveFiltersComponent(const std::string& name, const SmartFilledAttributes& attributes)
    : SimpleFilledComponent(name, attributes)
{
}

ActiveFiltersComponent::~ActiveFiltersComponent()
{
    // Takes the callback out of the model, which would otherwise keep a pointer to a destroyed
    // view. The model must therefore still exist at this point, or have been unbound before.
    SetModel(nullptr);
}

DeclarativeUI::SmartComponent* ActiveFiltersComponent::Create(xml_tools::Node* node, const std::string& name,
                                                              SShared& shared)
{
    return new ActiveFiltersComponent(name, ReadAttributes(node, shared));
}

// A model has a single callback, so the view bound last is the one that hears of changes.
// Unbinding with null leaves the present items standing, because the method returns before Fill.
void ActiveFiltersComponent::SetModel(ActiveFiltersModel* model)
{
    if (mModel != nullptr && mModel != model)
        mModel->mOnChanged = nullptr;
    mModel = model;
    if (mModel == nullptr)
        return;
    mModel->mOnChanged = [this](const std::vector<std::string>& names) {
        Guarded("ActiveFiltersComponent fill", [&] { Fill(names, false, true); });
    };
    // The callback covers later changes only, so the current names are filled in here.
    Fill(mModel->GetNames(), false, true);
}

// A listed value is by nature an active filter, so the answer does not depend on the name.
bool ActiveFiltersComponent::IsNameSelected(const std::string&) const
{
    return true;
}

void ActiveFiltersComponent::RemoveItemAt(size_t index)
{
    // The item index is used as the filter index, so the items must stand in the order of the
    // model's names.
    if (mModel != nullptr)
        mModel->RemoveFilter(index, true);
}

void ActiveFiltersComponent::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                     const juce::MouseEvent&)
{
    Guarded("ActiveFiltersComponent click", [&] {
        const bool lastClicked = mShownCount > 0 && mShownCount <= mItems.size() &&
                                 (component == mItems[mShownCount - 1].get() ||
                                  (component == nullptr && mItems.size() < mShownCount));
        // The last element has to be handled before the search below, which would take it for a
        // filter value. A handler set for it replaces the model's RemoveAll.
        if (lastClicked && mAttributes.mLastElement)
        {
            if (mLastAdditionalElementClicked)
                (*mLastAdditionalElementClicked)();
            else if (mModel != nullptr)
                mModel->RemoveAll();
            return;
        }
        auto* button = dynamic_cast<EditableButton*>(component);
        if (button == nullptr || mItems.empty() || mModel == nullptr)
            return;
        // Equal names are told apart by where they sit.
        for (size_t i = 0; i < mShownCount && i < mItems.size(); ++i)
            if (mItems[i]->GetFullText() == button->GetFullText() &&
                mItems[i]->getPosition() == button->getPosition())
            {
                // Removing can refill the view and change mItems, so the loop must end here.
                RemoveItemAt(i);
                return;
            }
    });
}

void ActiveFiltersComponent::SetUpItem(EditableButton& item, const std::string&, bool, bool)
{
    item.SetToggleState(false);
    // This is a copy: changes to it take effect only through SetLook.
    auto look = item.GetLook();
    look.mTextHover = mTextActiveColour;
    // The shown count includes the extra element: with three filters it is 4, and item 3 is the
    // one that clears them.
    const bool isLast = mAttributes.mLastElement && mShownCount > 0 && &item == mItems[mShownCount - 1].get();
    if (isLast)
    {
        // "Remove all": a plain button in the view's own text colour.
        item.SetToggling(false);
        look.mText = TextColour().getARGB();
        look.mTextOn = look.mText;
        item.SetLook(look);
        // Alone it clears nothing: hidden, and kept out of the flow by its empty label.
        if (mShownCount == 1)
        {
            item.setVisible(false);
            item.SetText("");
        }
        return;
    }
    item.SetToggling(true);
    const uint32_t colour =
        mAttributes.mTitleTextColour != kColourNotSet ? mAttributes.mTitleTextColour : TextColour().getARGB();
    // On and off share one colour, so a click that toggles the item does not change its text
    // colour.
    look.mText = colour;
    look.mTextOn = colour;
    item.SetLook(look);
    // An item that already has its cross keeps it, so being set up again does not add a second
    // one.
    if (mAttributes.mCross && item.GetSideButton() == nullptr)
    {
        auto* cross = item.CreateSideButton(kCrossGlyph);
        // The cross only marks the item: a click anywhere on it removes the value.
        cross->setInterceptsMouseClicks(false, false);
        cross->setVisible(true);
    }
}

} // namespace Quarvin::JuceQuarvinLib::Browser
