/*
 * Keeps a column of rows for the files or folders of one place and manages their style, selection
 * and removal, while a derived list decides what the rows are and where they go. ShowFolder
 * empties the list, has ReloadItems create the rows, then takes the height from LayoutItems as its
 * own. A click goes to SelectItem, whereas a removal waits for the popup's Ok button before
 * RemoveItem runs. Colours are read at load, and fonts and measures again at each layout, all into
 * mItemStyle, which the rows receive. InitAfterAllGUILoaded must have found the popup and the
 * zoomable parent before removal questions and scrolling have an effect.
 */
#include "UISamples/Browser/SampleBrowserList.h"

#include "UIControls/Layout/ZoomableComponent.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "Widgets/MessagePopup.h"

#include "CLog.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace Quarvin::JuceQuarvinLib::Samples
{
using namespace DeclarativeUI;

SampleBrowserList::SampleBrowserList(const std::string& name) : SmartComponent(name), ISmartComponentListener(name)
{
}

SampleBrowserList::~SampleBrowserList()
{
    // The rows are detached here, while the list is still complete as their parent and listener.
    RemoveAllItems();
}

// An attribute missing from both the node and its style leaves the colour in mItemStyle as it was.
void SampleBrowserList::ReadSelectionColours(xml_tools::Node* node, SShared& shared)
{
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    const xml_tools::Node* style = StyleAttributes::GetPredefinedStyle(node, context);
    if (const auto* attribute = UIBuilderUtils::GetAttribute("text-color-selected", node, style))
        mItemStyle.selectedTextColour = AColour::GetColourFromAttribute(attribute, context);
    if (const auto* attribute = UIBuilderUtils::GetAttribute("border-color-selected", node, style))
        mItemStyle.selectedBorderColour = AColour::GetColourFromAttribute(attribute, context);
}

// These values don't depend on the size, so they are read once after loading and not at every
// layout.
void SampleBrowserList::ReadStyleFromList()
{
    mItemStyle.justification = mJustification;
    mItemStyle.textColour = juce::Colour(GetTextColour());
    mItemStyle.hoverColour = GetHoverBackgroundColour();
    mItemStyle.borderColour = juce::Colour(GetBorderColour());
}

// Runs before each layout because zooming changes all of these values. Rows pick them up only when
// a style is applied to them afterwards.
void SampleBrowserList::ReadSizeDependentStyle()
{
    const float scale = GetGlobalScale();
    const juce::Font font = GetCurrentFont();
    // A stored height of 14 at scale 1.5 gives a 21 pixel font. With no stored height or an
    // unusable scale, the rows take the list's current font.
    mItemStyle.font =
        mRowFontHeight > 0.0f && std::isfinite(scale) && scale > 0.0f ? font.withHeight(mRowFontHeight * scale) : font;
    mItemStyle.textInset = GetTextXPixels();
    mItemStyle.borderThickness = IsBorderShown() ? GetBorderThickness() : 0.0f;
    mItemStyle.cornerRadius = GetRoundedCornersSize();
}

void SampleBrowserList::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    ReadStyleFromList();
    // The list's own font follows its height, and its height follows its
    // rows once they are shown: the rows keep the text height of the list's
    // font as built, at the zoom of the rows.
    const float scale = GetGlobalScale();
    // Dividing by the scale undoes the zoom in force at load: a 21 pixel font at scale 1.5 is
    // stored as 14. A list without a height stores nothing, so mRowFontHeight stays 0.
    if (getHeight() > 0 && std::isfinite(scale) && scale > 0.0f)
        mRowFontHeight = GetCurrentFont().getHeight() / scale;
    ReadSizeDependentStyle();
}

void SampleBrowserList::InitAfterAllGUILoaded(SmartComponent* root)
{
    SmartComponent::InitAfterAllGUILoaded(root);
    mPopup = root ? dynamic_cast<MessagePopup*>(root->FindChild("MessagePopup", true)) : nullptr;
    if (mPopup == nullptr)
        throw std::runtime_error("Mandatory component MessagePopup not found");
    SmartComponent* smartParent = nullptr;
    // Plain JUCE components in between are skipped, and the search ends at the nearest
    // SmartComponent. That one must itself be the zoomable component; one further up does not
    // count.
    for (auto* parent = getParentComponent(); parent != nullptr && smartParent == nullptr;
         parent = parent->getParentComponent())
        smartParent = dynamic_cast<SmartComponent*>(parent);
    mZoomableParent = dynamic_cast<Controls::ZoomableComponent*>(smartParent);
    if (mZoomableParent == nullptr)
        throw std::runtime_error("Parent of SampleBrowserList \"" + getName().toStdString() +
                                 "\" should be a zoomablecomponent");
}

void SampleBrowserList::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    // ShowFolder has already placed the rows when it resizes the list, so a layout call caused by
    // that resize ends here.
    if (mLayoutBusy)
        return;
    ReadSizeDependentStyle();
    LayoutItems();
}

void SampleBrowserList::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    auto* item = dynamic_cast<SampleBrowserItem*>(component);
    if (item == nullptr || item->getName().toStdString() == mSelectedName)
        return;
    // Selecting runs code of the derived list and its owner; a standard exception from there is
    // logged instead of passing into mouse handling.
    try
    {
        SelectItem(item);
    }
    catch (const std::exception& e)
    {
        CLog::Log("sample", CLog::kError, "[SAMPLE BROWSER] ", e.what());
    }
}

void SampleBrowserList::onItemRemoved(SampleBrowserItem* item)
{
    if (item == nullptr || mPopup == nullptr)
        return;
    // The name is copied because the answer comes later, when this row may already be destroyed.
    const std::string name = item->getName().toStdString();
    mPopup->Reset();
    mPopup->SetTitle("Warning");
    // The question may wrap: the message takes several lines instead of
    // squeezing one.
    const std::string messageName = mPopup->getName().toStdString() + " Message";
    if (SmartComponent* message = mPopup->FindChild(messageName, true))
    {
        message->SetMultiline(true);
        message->SetFitted(false);
    }
    mPopup->SetMessage(GetRemoveConfirmationText(name));
    // The popup can outlive the list. The safe pointer turns null when the list is deleted, and Ok
    // then removes nothing.
    juce::Component::SafePointer<SampleBrowserList> self(this);
    mPopup->SetButton(
        0, "Ok",
        [self, name] {
            try
            {
                if (self != nullptr)
                    self->RemoveItem(name);
            }
            catch (const std::exception& e)
            {
                CLog::Log("sample", CLog::kError, "[SAMPLE BROWSER] ", e.what());
            }
            return true;
        },
        true, true);
    mPopup->SetButton(1, "Cancel", [] { return true; }, true, true);
    mPopup->OpenComponent(std::string());
}

void SampleBrowserList::ShowFolder(const std::string& folder, bool force, bool isProtected, bool withDefaultItem)
{
    // With an error code, a failing file system query counts as a missing folder instead of
    // throwing. A missing or empty folder leaves the present rows in place.
    std::error_code error;
    if (folder.empty() || !std::filesystem::exists(folder, error))
        return;
    if (folder == mFolder && !force)
        return;
    // mFolder has to be set before ReloadItems, which takes no folder argument and can only read
    // it from the member.
    mFolder = folder;
    RemoveAllItems();
    ReloadItems(isProtected, withDefaultItem);
    mLayoutBusy = true;
    const int height = LayoutItems();
    setSize(getWidth(), height);
    UpdateScaledPosition();
    mLayoutBusy = false;
}

// Compares the text of each row, not its full name, and does not call SelectItem. Each matching
// row is highlighted and the last one gives the index: for rows Kick, Snare, Kick, the name Kick
// colours rows 0 and 2 and stores 2. Without a match the selection ends up empty, with index -1.
void SampleBrowserList::SelectItemByName(const std::string& name)
{
    if (name.empty())
    {
        ClearSelection();
        return;
    }
    mSelectedName.clear();
    mSelectedIndex = -1;
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        SampleBrowserItem& item = *mItems[i];
        if (item.GetText() == name)
        {
            mSelectedName = name;
            mSelectedIndex = int64_t(i);
            item.SetColours(mItemStyle.selectedTextColour, mItemStyle.selectedBorderColour);
        }
        else
            item.SetColours(mItemStyle.textColour, mItemStyle.borderColour);
        item.repaint();
    }
    repaint();
}

void SampleBrowserList::ClearSelection()
{
    // The index may be out of date, since refilling the list does not reset it, hence the check
    // against the row count.
    if (mSelectedIndex >= 0 && std::size_t(mSelectedIndex) < mItems.size())
        mItems[std::size_t(mSelectedIndex)]->SetColours(mItemStyle.textColour, mItemStyle.borderColour);
    for (auto& item : mItems)
        item->repaint();
    mSelectedIndex = -1;
    mSelectedName.clear();
    repaint();
}

void SampleBrowserList::SelectIndex(int index)
{
    if (index < 0 || std::size_t(index) >= mItems.size())
        return;
    SelectItem(mItems[std::size_t(index)].get());
    // Stored after SelectItem, so the requested row wins over an index set during that call, for
    // instance when several rows share a text.
    mSelectedIndex = index;
}

// The list takes ownership, and the returned pointer is valid until the rows are removed. The
// default position is the largest size_t, so it appends; position 0 puts the row first.
SampleBrowserItem* SampleBrowserList::AddItem(std::unique_ptr<SampleBrowserItem> item, std::size_t position)
{
    SampleBrowserItem* row = item.get();
    if (position >= mItems.size())
        mItems.push_back(std::move(item));
    else
        mItems.insert(mItems.begin() + std::ptrdiff_t(position), std::move(item));
    row->setVisible(true);
    addAndMakeVisible(row);
    row->AddListener(this);
    return row;
}

// Each row loses its listener and its parent before clear destroys it, so the destruction finds no
// link back to the list. The selection fields and mFolder are not touched.
void SampleBrowserList::RemoveAllItems()
{
    for (auto& item : mItems)
    {
        item->RemoveListener(this);
        removeChildComponent(item.get());
    }
    mItems.clear();
}

void SampleBrowserList::ScrollToItem(SampleBrowserItem* item)
{
    if (mZoomableParent == nullptr || item == nullptr)
        return;
    // AutoScroll wants the viewed component's coordinates; it takes the view
    // position off itself.
    const juce::Component* viewed = mZoomableParent->GetViewport().getViewedComponent();
    // The row's origin is converted into the viewed component's coordinates. Without a viewed
    // component, the list's position plus the row's position stands in.
    const juce::Point<int> inViewed =
        viewed != nullptr ? viewed->getLocalPoint(item, juce::Point<int>()) : getPosition() + item->getPosition();
    // The vertical arguments are the row's middle and half its height: a row at 120 that is 30
    // high passes 135 and 15.
    mZoomableParent->AutoScroll(inViewed.x, inViewed.y + item->getHeight() / 2, item->getHeight() / 2, getHeight());
}

}  // namespace Quarvin::JuceQuarvinLib::Samples
