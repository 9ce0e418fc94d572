#pragma once
// Tab groups of the actions node: a row of toggle buttons, each showing its
// pages. TabbedGroup is the plain form; TabbedGroupControlled follows and
// writes a discrete parameter of the instrument.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class Button;

class TabbedGroup : public DeclarativeUI::ISmartComponentListener,
                    public DeclarativeUI::Signals,
                    public DeclarativeUI::Slots
{
public:
    struct Tab
    {
        Button* button = nullptr;
        std::vector<DeclarativeUI::SmartComponent*> pages;
    };

    explicit TabbedGroup(const std::string& name);
    ~TabbedGroup() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    // Called by the builder once the tabs are wired; the bound form checks
    // its parameter here.
    virtual void CheckConsistency() {}
    // Selects a tab. An index outside the tabs is logged and ignored: it comes
    // from slots, clicks and parameter values at run time.
    virtual void SelectTab(int32_t index, bool byClick);
    // The "SetActivePage_" slots: the page asked for, whatever the group follows.
    virtual void ActivatePage(int32_t index);
    virtual void OnTabButtonActivated(DeclarativeUI::SmartComponent* component);
    // The one-tab form: the button shows its pages when on, the off component when off.
    virtual void SetToggleTabState(bool on);
    virtual void ReadAttributes(xml_tools::Node* node, SShared& shared);

    void AddConnection(Button* button, std::vector<DeclarativeUI::SmartComponent*> pages,
                       DeclarativeUI::SmartComponent* offComponent);
    // The "default" child naming a component: the one-tab form turns on
    // unless it names the off component; otherwise every tab holding it is
    // selected when set-active-on-show is on.
    void SelectDefaultComponent(DeclarativeUI::SmartComponent* component);
    void HidePage(int32_t index);
    void ShowPage(int32_t index);

    const std::string& GetName() const { return GetListenerName(); }
    const std::vector<Tab>& GetTabs() const { return mTabs; }
    DeclarativeUI::SmartComponent* GetOffComponent() const { return mOffComponent; }
    int32_t GetPreviousIndex() const { return mPreviousIndex; }
    bool HasTab(int32_t index) const { return index >= 0 && static_cast<std::size_t>(index) < mTabs.size(); }
    bool GetSetActiveOnShow() const { return mSetActiveOnShow; }

protected:
    // The selection proper; the variants call it directly.
    void SelectTabBase(int32_t index, bool byClick);
    // Whether any tab holds more than one page.
    bool HasTabWithSeveralPages() const;

    boost::signals2::signal<void(int)> mSwitchVisible;
    boost::signals2::signal<void(int)> mSwitchVisibleByClick;
    boost::signals2::signal<void()> mChangeFinished;
    boost::signals2::signal<void(int)> mChangeFinishedForComponent;

    std::vector<Tab> mTabs;
    DeclarativeUI::SmartComponent* mOffComponent = nullptr;
    bool mSelectOnMouseEntry = false;
    int32_t mAllOffIdx = -1;
    bool mSetActiveOnShow = true;
    int32_t mPreviousIndex = -1;
    // Selections running inside one another: a write of the group's own
    // parameter reselects once; buttons bound to that parameter would go on.
    int32_t mSelectDepth = 0;
    // Held by every selection; not entered past the cap (logged), then the selection is dropped.
    class SelectDepth
    {
    public:
        explicit SelectDepth(TabbedGroup& group);
        ~SelectDepth();
        SelectDepth(const SelectDepth&) = delete;
        SelectDepth& operator=(const SelectDepth&) = delete;
        bool Entered() const { return mEntered; }

    private:
        TabbedGroup& mGroup;
        bool mEntered = false;
    };

private:
    void Listen(DeclarativeUI::SmartComponent* component);
    void OpenOrCloseTab(int32_t index, bool open, const char* operation);
};

class TabbedGroupControlled : public TabbedGroup, public DeclarativeUI::IViewControlled
{
public:
    TabbedGroupControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                          uint32_t paramId);
    ~TabbedGroupControlled() override;

    void onAllGUILoaded() override;
    void CheckConsistency() override;
    void SelectTab(int32_t index, bool byClick) override;
    void ActivatePage(int32_t index) override;
    void OnTabButtonActivated(DeclarativeUI::SmartComponent* component) override;
    void ReadAttributes(xml_tools::Node* node, SShared& shared) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    virtual void SelectTabFromParameter();

    // The tab the parameter designates.
    int32_t IndexFromParameter();
    uint32_t GetBoundParamId() const { return mParamId; }

protected:
    bool IsFrozen() const { return mInitialised && mNoChangeAfterInit; }
    // One edit gesture writing the value of a tab index; an index outside the
    // parameter's values is logged and not written.
    bool WriteIndex(int32_t index);
    void WriteValue(float value);
    DeclarativeUI::IParameterController* Controller();

    uint32_t mParamId;
    bool mInitialised = false;
    bool mNoChangeAfterInit = false;
};

}  // namespace Quarvin::JuceQuarvinLib
