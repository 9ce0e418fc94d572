/*
 * Turns the sample files of a folder into rows and reports what the user does with them to an
 * Owner. Create reads the settings from the XML node; later the base list's ShowFolder calls
 * ReloadItems and then LayoutItems. Selecting, double-clicking and confirmed removal only notify
 * the owner, and the list changes neither files nor highlighting itself. Painting relies on
 * mSelectedIndex and on the bounds set by the last layout.
 */
#include "UISamples/Browser/SampleList.h"
#include "UISamples/Browser/SoundDesignFlags.h"

#include "UISamples/Browser/BrowserFiles.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/StyleAttributes.h"

#include <cmath>

namespace Quarvin::JuceQuarvinLib::Samples
{

SampleList::SampleList(const std::string& name, float itemHeight, std::vector<std::string> extensions)
    : SampleBrowserList(name), mItemHeight(itemHeight), mExtensions(std::move(extensions))
{
    mSampleType = "sample";
    // Sample rows show their names without the extension.
    mItemStyle.showExtension = false;
}

SampleList* SampleList::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    const xml_tools::Node* style = StyleAttributes::GetPredefinedStyle(node, context);
    const double height = UIBuilderUtils::GetAttributeDouble("item-height", node, style, 30.0, shared.numericConstants);
    const std::string wildcard =
        UIBuilderUtils::GetAttributeString("wildcard", node, style, BrowserFiles::kDefaultWildcard, shared);
    // An infinite or NaN height would spoil the row positions, so it is replaced by the same 30
    // that applies when the attribute is missing.
    auto list = std::make_unique<SampleList>(name, std::isfinite(height) ? float(height) : 30.0f,
                                             BrowserFiles::ParseWildcard(wildcard));
    list->mSampleType = UIBuilderUtils::GetAttributeString("sample-type", node, style, "sample", shared);
    list->ReadSelectionColours(node, shared);
    list->SetSoundDesignFlags(GetSoundDesignModeFlags(shared));
    // The caller takes ownership. Until this point the unique_ptr frees the list if reading an
    // attribute throws.
    return list.release();
}

void SampleList::ReloadItems(bool isProtected, bool withDefaultItem)
{
    mItemStyle.showExtension = false;
    // The default row is protected and carries the owner flag, which SelectItem later passes on as
    // isDefaultItem. It gets no container, so it has no way to ask this list for a removal.
    if (withDefaultItem)
        AddItem(std::make_unique<SampleBrowserItem>(mDefaultSample, true, false, mItemStyle, true, mSoundDesignFlags));
    for (const std::string& path : BrowserFiles::ListSampleFiles(mFolder, mExtensions))
        AddItem(std::make_unique<SampleBrowserItem>(path, isProtected, false, mItemStyle, false, mSoundDesignFlags))->SetContainer(this);
}

int SampleList::LayoutItems()
{
    mItemStyle.showExtension = false;
    // Row i starts at i times the pitch, so a pitch of 32 puts the rows at 0, 32 and 64. The
    // returned total becomes the list's height in ShowFolder.
    const BrowserFiles::RowLayout rows =
        BrowserFiles::SampleRows(getWidth(), mItemHeight, GetGlobalScale(), int(mItems.size()));
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        mItems[i]->setBounds(0, int(i) * rows.pitch, rows.width, rows.height);
        mItems[i]->ApplyStyle(mItemStyle);
    }
    return rows.total;
}

void SampleList::PaintSmartComponent(juce::Graphics& g)
{
    if (mItems.empty())
        return;
    // Alpha 0x1A is 26 of 255, about a tenth opaque.
    const juce::Colour faint = mItemStyle.textColour.withAlpha(uint8_t(0x1A));
    const juce::Colour selected = mItemStyle.selectedTextColour;
    // Lines have whole pixel thickness: 1.8 draws 1 pixel, while 0.6 becomes 0 and draws nothing.
    const float thickness = IsBorderShown() ? std::trunc(GetEffectiveBorderThickness()) : 0.0f;
    if (thickness <= 0.0f)
        return;
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        // The line on top of row i also closes row i - 1. With row 2 selected, the lines at i = 2
        // and i = 3 take the selected colour and so frame it.
        const bool nearSelected = int64_t(i) == mSelectedIndex || int64_t(i) - 1 == mSelectedIndex;
        const auto bounds = mItems[i]->getBounds();
        g.setColour(nearSelected ? selected : faint);
        g.fillRect(juce::Rectangle<float>(float(bounds.getX()), float(bounds.getY()), float(bounds.getWidth()), thickness));
    }
    // The loop draws top edges only, so the last row's bottom edge is added here.
    const auto last = mItems.back()->getBounds();
    g.setColour(int64_t(mItems.size()) - 1 == mSelectedIndex ? selected : faint);
    g.fillRect(juce::Rectangle<float>(float(last.getX()), float(last.getBottom()), float(last.getWidth()), thickness));
}

void SampleList::RemoveItem(const std::string& name)
{
    if (mOwner)
        mOwner->OnSampleRemoved(name);
}

void SampleList::SelectItem(SampleBrowserItem* item)
{
    if (item == nullptr)
        return;
    // The owner receives the full name stored in the row, not the shortened text it displays.
    if (mOwner)
        mOwner->OnSampleSelected(item->getName().toStdString(), item->GetOwnerFlag());
    ScrollToItem(item);
}

std::string SampleList::GetRemoveConfirmationText(const std::string& name)
{
    return BrowserFiles::SampleRemovalQuestion(name, mSampleType);
}

void SampleList::onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    if (mOwner && component != nullptr)
        mOwner->OnSampleDoubleClicked(component->getName().toStdString());
}

}  // namespace Quarvin::JuceQuarvinLib::Samples
