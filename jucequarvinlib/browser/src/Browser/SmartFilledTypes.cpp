/*
 * Gives the titled items of a types filter a nested view listing the subtypes of their type.
 * SetUpItem creates, reuses or drops the nested view when an item gets its name, and binds it to
 * the model's subtypes filter once this view has a controller and a model. The layout methods then
 * place the nested views against their items and bring their visibility in line. mNested runs
 * parallel to mItems, and an empty slot stands for an item without subtypes.
 */
#include "Browser/SmartFilledTypes.h"

#include "PresetDB/PresetBrowserModel.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib::Browser
{

struct SmartFilledTypes::Nested
{
    std::string mType;
    // The last matching state given to SetUpItem, kept so that a later layout can work out the
    // visibility again without a new setup.
    bool mMatching = true;
    // Declared first so that the view goes before the box that holds it.
    std::unique_ptr<juce::Component> mContainer;
    std::unique_ptr<SmartFilledComponent> mView;

    // The view is unbound while it is still whole, then destroyed before its container, of which
    // it is a child.
    ~Nested()
    {
        if (mView)
            mView->Unbind();
        mView.reset();
    }
};

// Starts from a copy of the outer view's attributes, so whatever is not overridden here, colours
// for instance, is inherited by the nested views.
SmartFilledAttributes SmartFilledTypes::NestedAttributes(const SmartFilledAttributes& types)
{
    SmartFilledAttributes nested = types;
    nested.mElemByRow = 0;
    nested.mPadding = 6;
    nested.mBottomPadding = false;
    nested.mItemHeight = 40;
    nested.mDisplayTitleOutOfElement = false;
    nested.mElementResize = false;
    // Subtypes are drawn at a fixed text height, centred, on rounded items.
    nested.mFontSize = 29.f;
    nested.mItemJustification = juce::Justification::centred;
    nested.mItemCornerSize = 4.f;
    nested.mShowCounts = false;
    return nested;
}

DeclarativeUI::SmartComponent* SmartFilledTypes::Create(xml_tools::Node* node, const std::string& name,
                                                        SShared& shared)
{
    auto view = std::make_unique<SmartFilledTypes>(name, ReadAttributes(node, shared));
    ReadBinding(*view, node, shared);
    return view.release();
}

SmartFilledTypes::SmartFilledTypes(const std::string& name, const SmartFilledAttributes& attributes)
    : SmartFilledComponent(name, attributes), mNestedAttributes(NestedAttributes(attributes))
{
}

SmartFilledTypes::~SmartFilledTypes()
{
    // The nested views unbind and go here, while the items and the base view still exist.
    mNested.clear();
}

// Finds the item by address, since SetUpItem is handed a reference and no index. The result is -1
// for an item that is not in mItems.
int SmartFilledTypes::IndexOfItem(const EditableButton& item) const
{
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].get() == &item)
            return static_cast<int>(i);
    return -1;
}

SmartFilledComponent* SmartFilledTypes::GetSubtypesView(size_t index) const
{
    return index < mNested.size() && mNested[index] ? mNested[index]->mView.get() : nullptr;
}

juce::Component* SmartFilledTypes::GetSubtypesContainer(size_t index) const
{
    return index < mNested.size() && mNested[index] ? mNested[index]->mContainer.get() : nullptr;
}

void SmartFilledTypes::RemoveNested(size_t index)
{
    if (index < mNested.size())
        mNested[index].reset();
}

void SmartFilledTypes::SetUpItem(EditableButton& item, const std::string& type, bool selected, bool matching)
{
    SmartFilledComponent::SetUpItem(item, type, selected, matching);
    const int found = IndexOfItem(item);
    if (found < 0)
        return;
    const auto index = static_cast<size_t>(found);
    // The slots grow to match the items and are not cut back here, so index is valid in mNested
    // from this point on.
    if (mNested.size() < mItems.size())
        mNested.resize(mItems.size());
    const std::string n = getName().toStdString();
    // Only an item with its own title carries subtypes.
    const EditableButton* title = GetItemTitle(index);
    // A title whose name was made for another type does not count, nor does the entry used for
    // adding an element.
    const bool titled =
        title != nullptr && title->getName().toStdString() == n + " title " + type && type != GetAddElementName();
    // The title names a type that carries subtypes: the item's own label would sit under them.
    auto look = item.GetLook();
    // At least 1, so that a titled item of height 0 still differs from the 0 given to untitled
    // ones.
    look.mTextTop = titled ? std::max(1, item.getHeight()) : 0;
    item.SetLook(look);
    if (!titled)
    {
        RemoveNested(index);
        return;
    }
    auto& nested = mNested[index];
    // An item reused for another type drops the old type's subtypes.
    if (nested && nested->mType != type)
        nested.reset();
    if (!nested)
    {
        nested = std::make_unique<Nested>();
        nested->mType = type;
        nested->mContainer = std::make_unique<juce::Component>(
            juce::String::fromUTF8((n + " subtypes filter zoomable " + type).c_str()));
        nested->mView =
            std::make_unique<SmartFilledComponent>(n + " subtypes filter " + type, mNestedAttributes);
        auto& view = *nested->mView;
        // Provisional bounds, replaced by PlaceNested at the end of this setup.
        view.setBounds(0, 0, 200, 100);
        view.EnableLayout();
        nested->mContainer->addAndMakeVisible(view);
        addChildComponent(*nested->mContainer);
        nested->mContainer->toFront(false);
    }
    auto& view = *nested->mView;
    // Binding happens once per nested view. One created while this view was still unbound is bound
    // by a later setup of its item.
    if (GetController() != nullptr && GetModel() != nullptr && view.GetController() == nullptr)
        view.BindTypeView(GetModel()->GetSubtypesFilter(), GetModel(), type);
    nested->mMatching = matching;
    PlaceNested(index);
    nested->mContainer->setVisible(matching && item.isVisible());
}

void SmartFilledTypes::PlaceNested(size_t index)
{
    if (index >= mNested.size() || !mNested[index] || index >= mItems.size())
        return;
    const EditableButton* title = GetItemTitle(index);
    if (title == nullptr)
        return;
    const EditableButton& item = *mItems[index];
    auto& nested = *mNested[index];
    // The container starts at the item's middle and may reach below it. With the item at y 100, 60
    // high and 300 wide, at scale 1, it sits at y 130, 220 wide and 180 high, and the view inside
    // is 205 wide. The scale applies to the height but not to the 80 and 15 taken off the widths.
    nested.mContainer->setBounds(title->getX(), item.getY() + item.getHeight() / 2, std::max(0, item.getWidth() - 80),
                                 static_cast<int>(mScale * 180.f));
    nested.mView->setBounds(0, 0, std::max(0, nested.mContainer->getWidth() - 15), nested.mContainer->getHeight());
    nested.mView->UpdateLayout();
}

void SmartFilledTypes::LayoutItem(size_t index)
{
    SmartFilledComponent::LayoutItem(index);
    PlaceNested(index);
}

void SmartFilledTypes::LayoutItems()
{
    SmartFilledComponent::LayoutItems();
    // Containers are children of this view and not of the items, so they do not follow an item
    // being shown or hidden. Their visibility is set again once the items are laid out.
    SyncNestedVisibility();
}

void SmartFilledTypes::SyncNestedVisibility()
{
    for (size_t i = 0; i < mNested.size() && i < mItems.size(); ++i)
        if (mNested[i])
            mNested[i]->mContainer->setVisible(mNested[i]->mMatching && mItems[i]->isVisible());
}

void SmartFilledTypes::HighlightItem(int index, float value)
{
    // Read before the base call, which may replace the highlighted index. Without it the title
    // that loses the highlight could not be found.
    const int previous = mHasHighlight ? mHighlightedIndex : -1;
    SmartFilledComponent::HighlightItem(index, value);
    if (index < 0 || static_cast<size_t>(index) >= mItems.size())
        return;
    if (previous >= 0 && previous != index)
        if (EditableButton* title = GetItemTitle(static_cast<size_t>(previous)))
        {
            title->SetForcedHover(false);
            title->repaint();
        }
    if (EditableButton* title = GetItemTitle(static_cast<size_t>(index)))
    {
        title->SetForcedHover(true);
        title->repaint();
    }
}

} // namespace Quarvin::JuceQuarvinLib::Browser
