#pragma once
// Tab groups that also resize one other component, the base component, to
// the shown page plus a fixed margin.

#include "UIActions/TabbedGroup.h"

namespace Quarvin::JuceQuarvinLib
{

class ResizableTabbedGroupBase
{
public:
    static constexpr int32_t kFollowWidth = 1;
    static constexpr int32_t kFollowHeight = 2;

    explicit ResizableTabbedGroupBase(DeclarativeUI::ISmartComponentListener* owner) : mOwner(owner) {}
    virtual ~ResizableTabbedGroupBase() = default;

    // Width or height of 0 or less takes the component's current size.
    virtual void SetBaseComponent(DeclarativeUI::SmartComponent* component, int32_t width, int32_t height);
    void ReadBaseAttributes(xml_tools::Node* node, SShared& shared);

    DeclarativeUI::SmartComponent* GetBaseComponent() const { return mBaseComponent; }
    DeclarativeUI::SmartComponent* GetSizeSource() const { return mSizeSource; }

protected:
    // Stores the source and fits the base component to it.
    void FitTo(DeclarativeUI::SmartComponent* source);
    // The source of a selection: the tab's first page; in a one-tab group the
    // page when on and the off component when off.
    void FitToTab(const TabbedGroup& group, int32_t index);
    void FitToToggle(const TabbedGroup& group, bool on);
    void OnResized(const TabbedGroup& group, DeclarativeUI::SmartComponent* component);
    // True when the component was the base component (now forgotten).
    bool ForgetIfBase(DeclarativeUI::SmartComponent* component);

    DeclarativeUI::ISmartComponentListener* mOwner;
    DeclarativeUI::SmartComponent* mBaseComponent = nullptr;
    int32_t mBaseW = 0;
    int32_t mBaseH = 0;
    int32_t mResizeFlags = kFollowHeight;
    DeclarativeUI::SmartComponent* mSizeSource = nullptr;
};

class ResizableTabbedGroup : public TabbedGroup, public ResizableTabbedGroupBase
{
public:
    explicit ResizableTabbedGroup(const std::string& name);
    ~ResizableTabbedGroup() override;

    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void onAllGUILoaded() override;
    void SelectTab(int32_t index, bool byClick) override;
    void SetToggleTabState(bool on) override;
    void ReadAttributes(xml_tools::Node* node, SShared& shared) override;
};

class ResizableTabbedGroupControlled : public TabbedGroupControlled, public ResizableTabbedGroupBase
{
public:
    ResizableTabbedGroupControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                   uint32_t paramId);
    ~ResizableTabbedGroupControlled() override;

    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void ReadAttributes(xml_tools::Node* node, SShared& shared) override;
    void SelectTabFromParameter() override;
    void SetToggleTabState(bool on) override;
    void UpdateViewFromModel(uint32_t paramId) override;
};

}  // namespace Quarvin::JuceQuarvinLib
