#pragma once
// What the sample browser's bank and sample lists share: the rows and their
// style, selection by click or by name, the folder a list shows, and the
// question asked in the interface's message popup before a row's file or
// folder is removed.

#include "UISamples/Browser/SampleBrowserItem.h"

#include "DeclarativeXml/SShared.h"
#include "xml_tools.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class MessagePopup;
namespace Controls
{
class ZoomableComponent;
}
}  // namespace Quarvin::JuceQuarvinLib

namespace Quarvin::JuceQuarvinLib::Samples
{

// Posted by the browser panel to itself after a removal, so that its lists
// are rebuilt once the popup's callback has returned.
class SampleBrowserMessage : public juce::Message
{
public:
    static constexpr int kBankRemoved = 0;
    static constexpr int kSampleRemoved = 1;
    explicit SampleBrowserMessage(int kind) : mKind(kind) {}
    int GetKind() const { return mKind; }

private:
    int mKind;
};

class SampleBrowserList : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public SampleBrowserItem::Container
{
public:
    using ItemStyle = SampleBrowserItemStyle;

    explicit SampleBrowserList(const std::string& name);
    ~SampleBrowserList() override;

    // "text-color-selected" and "border-color-selected", on the node or its predefined style.
    void ReadSelectionColours(xml_tools::Node* node, SShared& shared);

    void UpdateAfterChildrenLoading() override;
    // Throws std::runtime_error without a "MessagePopup" or a zoomable parent.
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void UpdateLayout() override;
    void PaintSmartComponent(juce::Graphics&) override {}

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onItemRemoved(SampleBrowserItem* item) override;

    // Fills the list from folder (when it exists, and it changed or force).
    void ShowFolder(const std::string& folder, bool force, bool isProtected, bool withDefaultItem);
    // Highlights the rows shown as name; an empty name clears the selection.
    void SelectItemByName(const std::string& name);
    void ClearSelection();
    // Selects row index as a click would (the owner is told).
    void SelectIndex(int index);

    virtual int LayoutItems() = 0;
    virtual void RemoveItem(const std::string& name) = 0;
    virtual void SelectItem(SampleBrowserItem* item) = 0;
    virtual std::string GetRemoveConfirmationText(const std::string& name) = 0;

    const std::string& GetFolder() const { return mFolder; }
    const std::string& GetSelectedName() const { return mSelectedName; }
    int64_t GetSelectedIndex() const { return mSelectedIndex; }
    void SetSelectedIndex(int64_t index) { mSelectedIndex = index; }
    std::size_t GetItemCount() const { return mItems.size(); }
    SampleBrowserItem* GetItem(std::size_t index) const { return index < mItems.size() ? mItems[index].get() : nullptr; }
    const ItemStyle& GetItemStyle() const { return mItemStyle; }
    const std::string& GetSampleType() const { return mSampleType; }
    // GetSoundDesignModeFlags of the build, handed to every new row.
    void SetSoundDesignFlags(int32_t flags) { mSoundDesignFlags = flags; }
    int32_t GetSoundDesignFlags() const { return mSoundDesignFlags; }

protected:
    virtual void ReloadItems(bool isProtected, bool withDefaultItem) = 0;
    // Appends (or inserts at position) a row, shown, as a child, listened to.
    SampleBrowserItem* AddItem(std::unique_ptr<SampleBrowserItem> item, std::size_t position = std::size_t(-1));
    void RemoveAllItems();
    void ScrollToItem(SampleBrowserItem* item);
    void ReadStyleFromList();
    void ReadSizeDependentStyle();

    std::string mFolder;
    std::string mSelectedName;
    int64_t mSelectedIndex = -1;
    std::vector<std::unique_ptr<SampleBrowserItem>> mItems;
    std::string mSampleType;
    Controls::ZoomableComponent* mZoomableParent = nullptr;
    ItemStyle mItemStyle;
    // The rows' text height at scale 1, taken from the list as built (0: the
    // list's font as it is).
    float mRowFontHeight = 0.0f;
    bool mLayoutBusy = false;
    MessagePopup* mPopup = nullptr;
    int32_t mSoundDesignFlags = 0;
};

}  // namespace Quarvin::JuceQuarvinLib::Samples
