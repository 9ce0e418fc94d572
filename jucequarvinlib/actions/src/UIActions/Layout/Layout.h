#pragma once
// Places the direct children of a container one after the other in a row or
// a column: fitting (the container's length is shared out) and packing (the
// items keep their lengths and the container grows or shrinks to hold them).
// Message thread only.

#include "DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class TabbedGroup;

class Layout : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::Slots
{
public:
    using SmartComponent = DeclarativeUI::SmartComponent;

    struct LayoutItem
    {
        SmartComponent* component = nullptr;
        bool fixed = false;
        bool keepRatio = false;
        bool forceUpdate = false;
        bool neverResize = false;
        int32_t minLength = 0;
        int32_t maxLength = std::numeric_limits<int32_t>::max();
        float length = 0.0f;
    };

    struct LayoutAttribute
    {
        SmartComponent* container = nullptr;
        std::vector<LayoutItem> items;
        TabbedGroup* tabbedGroup = nullptr;
        bool horizontal = false;
        bool listenComps = true;
        bool fitToScreen = false;
        int32_t fixedHeight = -1;
        int32_t fixedWidth = -1;
    };

    // Reads the element's attributes and its "smartcomponent" items; throws CException.
    static LayoutAttribute GetLayoutAttribute(xml_tools::Node* node, const std::string& name, SShared& shared);
    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);

    Layout(const std::string& name, const LayoutAttribute& record);
    ~Layout() override;

    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentResized(SmartComponent* component) override;
    bool onSmartComponentVisibilityChanging(SmartComponent* component, bool visible) override;
    void onSmartComponentBeingDeleted(SmartComponent* component) override;
    void onAllGUILoaded() override;

    // Fitting: fixed and keep-ratio items take their own length, the others
    // share what is left in proportion to their lengths.
    virtual void ApplyLayout(bool stretchThickness);
    // Packing: the items end to end, the container resized to hold them.
    virtual void ResizeLayout(SmartComponent* component);
    virtual void SetItemBounds(SmartComponent* component, int x, int y, int w, int h);
    virtual void SetLayoutSize(int w, int h);
    virtual int32_t GetLayoutHeight();
    virtual int32_t GetLayoutWidth();

    const std::vector<LayoutItem>& GetItems() const { return mItems; }
    SmartComponent* GetContainer() const { return mContainer; }
    bool IsHorizontal() const { return mHorizontal; }
    int32_t GetFixedWidth() const { return mFixedWidth; }
    int32_t GetFixedHeight() const { return mFixedHeight; }
    // The visibility last asked of the component (before listeners may veto it).
    bool IsShown(const SmartComponent* component) const;

protected:
    int AxisLength(const juce::Component& c) const { return mHorizontal ? c.getWidth() : c.getHeight(); }
    int Thickness(const juce::Component& c) const { return mHorizontal ? c.getHeight() : c.getWidth(); }
    // Length along the axis at scale 1 times the component's scale.
    float ScaledBaseLength(SmartComponent* component) const;
    void RecordRelative(SmartComponent* component, int position, int length, int thickness);
    void NoteVisibilityRequest(SmartComponent* component, bool visible) { mRequested[component] = visible; }
    int32_t ItemIndexByName(const SmartComponent* component) const;
    void ForgetComponents();

    bool mLoading = false;
    bool mHorizontal = false;
    int32_t mFixedHeight = -1;
    int32_t mFixedWidth = -1;
    bool mListenComps = true;
    bool mFitting = false;
    bool mResizing = false;
    bool mFitToScreen = false;
    SmartComponent* mContainer = nullptr;
    std::vector<LayoutItem> mItems;
    TabbedGroup* mTabbedGroup = nullptr;

private:
    std::map<const SmartComponent*, bool> mRequested;
};

}  // namespace Quarvin::JuceQuarvinLib
