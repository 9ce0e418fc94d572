/*
 * A filter list whose last shown item doubles as an input for new names. Create reads the edit
 * width and the binding, OnItemEditStarted widens that item for typing, and OnItemCommitted hands
 * a new name to AddName and places the items again. Both callbacks do nothing while mUpdatingItem
 * is set.
 */
#include "Browser/EditableSmartFilledComponent.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Browser
{

EditableSmartFilledComponent::EditableSmartFilledComponent(const std::string& name,
                                                           const SmartFilledAttributes& attributes, int editWidth)
    : SmartFilledComponent(name, attributes), mEditWidth(editWidth)
{
    mModifierSelection = false;
}

DeclarativeUI::SmartComponent* EditableSmartFilledComponent::Create(xml_tools::Node* node, const std::string& name,
                                                                    SShared& shared)
{
    int editWidth = kDefaultEditWidth;
    if (const auto* attribute = UIBuilderUtils::GetAttribute("edit-width", node, nullptr))
    {
        // Tested before the cast, because turning a double that int cannot hold into an int is
        // undefined.
        const double value = UIBuilderUtils::EvaluateAttribute(attribute, shared.numericConstants);
        if (!std::isfinite(value) || value < 0.0 || value > 1e5)
            throw CException("Attribute edit-width out of range", __FILE__, __LINE__);
        editWidth = static_cast<int>(value);
    }
    auto view = std::make_unique<EditableSmartFilledComponent>(name, ReadAttributes(node, shared), editWidth);
    ReadBinding(*view, node, shared);
    return view.release();
}

bool EditableSmartFilledComponent::IsAddElement(const EditableButton& item) const
{
    // The add element is the last shown item, while mItems may hold more; a count of 0 is refused
    // before 1 is taken from it.
    return mShownCount > 0 && mShownCount <= mItems.size() && mItems[mShownCount - 1].get() == &item;
}

void EditableSmartFilledComponent::OnItemEditStarted(EditableButton& item)
{
    if (mUpdatingItem || !IsAddElement(item))
        return;
    // A width of 100 at scale 1.5 gives 150 pixels; the items after it must then move.
    item.setSize(static_cast<int>(static_cast<float>(mEditWidth) * mScale), item.getHeight());
    LayoutItems();
}

void EditableSmartFilledComponent::OnItemCommitted(EditableButton& item, const std::string& typed)
{
    if (mUpdatingItem)
        return;
    // An empty text puts the add element's own name back, and that name typed unchanged adds
    // nothing.
    if (typed.empty())
        item.SetText(GetAddElementName());
    else if (typed != GetAddElementName())
    {
        // A bound view is refilled by AddName, which ends the recording: its state counts from before.
        const bool recording = mRecordChanges;
        AddName(typed);
        if (recording)
        {
            // A name already pending is turned into an addition, so it does not get a second
            // entry.
            auto it = std::find_if(mPendingChanges.begin(), mPendingChanges.end(),
                                   [&](const PendingChange& change) { return change.mName == typed; });
            if (it != mPendingChanges.end())
                it->mAdded = true;
            else
                mPendingChanges.push_back({typed, true});
        }
    }
    LayoutItems();
}

} // namespace Quarvin::JuceQuarvinLib::Browser
