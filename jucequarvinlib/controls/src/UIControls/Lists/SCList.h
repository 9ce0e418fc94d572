#pragma once
// A vertical list of existing smart components (found by name or inserted by
// code) with a single, range or toggled selection shown by recolouring the
// selected items, key navigation and restacking when items change size.

#include "DeclarativeUI/SmartComponent.h"
#include "xml_tools.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
struct SShared;
}

namespace Quarvin::JuceQuarvinLib::Controls
{

// The index a navigation key leads to from current (-1: nothing selected)
// over count items.
enum class ESCListKey
{
    Up,
    Down,
    PageUp,
    PageDown,
};
int SCListKeyTarget(ESCListKey key, int current, int count);

class SCList : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    struct SItem
    {
        bool included = true;
        DeclarativeUI::SmartComponent* component = nullptr;
        bool owned = false;
    };

    SCList(const std::string& name, bool wantsFocus);
    ~SCList() override;
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    bool keyPressed(const juce::KeyPress& key) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    bool onSmartComponentVisibilityChanging(DeclarativeUI::SmartComponent* component, bool visible) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    virtual void SetSelectedIndex(int index, bool notify);
    virtual void ClearSelection();

    // The click body with its modifiers (mouse handlers pass the event's).
    void ClickItem(DeclarativeUI::SmartComponent* component, bool command, bool shift);
    // A navigation key; false when the list has nothing to move in.
    bool Navigate(ESCListKey key);
    void InsertItem(DeclarativeUI::SmartComponent* component, bool visible);
    void ReorganizeToFit(int first);
    void ClearItems();
    DeclarativeUI::SmartComponent* GetItem(std::size_t index) const;
    std::size_t GetItemCount() const { return mItems.size(); }
    int GetCurrentIndex() const { return mCurrentIndex; }
    const std::vector<int>& GetSelection() const { return mSelection; }
    int64_t GetVisibleCount() const { return mVisibleCount; }
    void SetFitOnChildResize(bool on) { mFitOnChildResize = on; }
    // A list that scrolls its items inside a fixed band keeps its own height
    // when it restacks or grows, and stacks its items from the origin (a
    // negative origin is the scrolled-away part).
    void SetKeepHeight(bool on) { mKeepHeight = on; }
    void SetItemsOrigin(int y) { mItemsOrigin = y; }
    void SetAllowEmptySelection(bool on) { mAllowEmptySelection = on; }
    void SetAllowMultipleSelection(bool on) { mAllowMultipleSelection = on; }
    void SetFollowLast(int followLast) { mFollowLast = followLast; }
    void SetActiveColour(uint32_t colour)
    {
        mActiveColour = colour;
        mHighlight = colour != 0;
    }
    void SetSavedColour(uint32_t colour) { mSavedColour = colour; }

protected:
    DeclarativeUI::SmartComponent* FindCleanChild(DeclarativeUI::SmartComponent* item) const;
    void Recolour(int index, uint32_t colour);
    void EmitLastActive();

    int mCurrentIndex = -1;
    std::vector<int> mSelection;
    bool mFitOnChildResize = false;
    bool mReorganising = false;
    bool mKeepHeight = false;
    int mItemsOrigin = 0;
    uint32_t mActiveColour = 0;
    uint32_t mSavedColour = 0;
    int64_t mVisibleCount = 0;
    bool mHighlight = false;
    bool mAllowEmptySelection = true;
    bool mAllowMultipleSelection = true;
    int mFollowLast = 1;
    std::vector<SItem> mItems;
    boost::signals2::signal<void(const std::string&, int)> mLastActive;
    boost::signals2::signal<void(const std::string&, int)> mCleanItem;
};

}  // namespace Quarvin::JuceQuarvinLib::Controls
