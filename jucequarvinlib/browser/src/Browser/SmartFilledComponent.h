#pragma once
// A filter view driven by one filter controller of the browser model: the
// controller holds the names, the chosen ones and the ones that still lead
// to presets; the view shows them (with counts when asked) and hands
// clicks back. Unbound it behaves as the plain view.

#include "Browser/SimpleFilledComponent.h"

#include "PresetDB/FilterControllers.h"
#include "PresetDB/PresetQuery.h"

#include <juce_events/juce_events.h>

#include <optional>
#include <utility>

namespace Quarvin::JuceQuarvinLib
{
class PresetBrowserModel;
}

namespace Quarvin::JuceQuarvinLib::Browser
{

class SmartFilledComponent : public SimpleFilledComponent, public IFilterItemView, private juce::Timer
{
public:
    static constexpr int kDescriptionDelayMs = 500;

    SmartFilledComponent(const std::string& name, const SmartFilledAttributes& attributes);
    ~SmartFilledComponent() override;

    // "smartfilledcomponent"; "filter" names the filter it is bound to by
    // the panel (types, subtypes, characteristics, variations, designers,
    // banks, tags).
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    // "filter" and "hover-panel" of any view of the family.
    static void ReadBinding(SmartFilledComponent& view, xml_tools::Node* node, SShared& shared);
    // "types" ... "tags" -> kind; empty for an unknown word.
    static std::optional<FilterKind> ParseFilterKind(const std::string& word);

    // Binds the view (once) and registers it with the controller, which fills it.
    void Bind(SmartFilledController& controller, PresetBrowserModel* model);
    void Unbind();
    // Binds the view to the subtypes of one type (a types view's nested view)
    // and fills it with them.
    void BindTypeView(FilterSubtypesController& subtypes, PresetBrowserModel* model, const std::string& type);
    SmartFilledController* GetController() const { return mController; }
    PresetBrowserModel* GetModel() const { return mModel; }
    std::optional<FilterKind> GetFilterKind() const { return mKind; }
    void SetFilterKind(FilterKind kind) { mKind = kind; }
    // A view out of sight keeps the names its controller fills it with and
    // makes its items when the hold ends; highlight and scroll wait too.
    void HoldFills();
    void ReleaseFills();
    bool IsHoldingFills() const { return mHolding; }

    // ---- IFilterItemView
    void Fill(const std::vector<std::string>& names) override;
    void HighlightItem(int index, bool value) override;
    void ScrollToItem(int index) override;
    void UpdateItem(int index) override;
    std::string GetItemImagePath(const std::string& name) override;
    bool HasOwnItemImage(const std::string& name) override;
    std::string GetImageFolder() override;
    std::string GetViewName() const override { return getName().toStdString(); }
    bool IsOnScreen() const override { return isShowing(); }
    void ApplyOpenState(bool open, bool hasSelection) override;
    // Leaves the component holding it; that component no longer owns it.
    void RemoveFromParent() override;

    // ---- SimpleFilledComponent
    using SimpleFilledComponent::Fill;
    using SimpleFilledComponent::HighlightItem;
    std::vector<std::string> GetSelectedNames() const override;
    std::vector<std::string> GetNames() const override;
    bool IsNameMatching(const std::string& name) const override;
    bool IsNameSelected(const std::string& name) const override;
    void AddName(const std::string& name) override;
    void AddOrRemoveName(bool add, const std::string& name, bool multiple, bool notify) override;
    void AddNames(const std::vector<std::string>& names, bool multiple, bool notify) override;
    void ClearSelection() override;
    juce::Colour GetItemBgColour(size_t index, bool selected) const override;
    void SetUpItem(EditableButton& item, const std::string& name, bool selected, bool matching) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;

    // Reads the counts under the current query and shows them.
    void RefreshCountBadges();
    // Counts of the last fill, by name (shown when "show-counts" is set).
    int64_t GetCount(const std::string& name) const;
    bool IsDescriptionTimerRunning() const { return isTimerRunning(); }
    // The description tick, called by the timer.
    void ShowHoveredDescription();
    bool mHoverPanel = false;

private:
    void timerCallback() override;
    void RefreshCounts();

    SmartFilledController* mController = nullptr;
    PresetBrowserModel* mModel = nullptr;
    std::optional<FilterKind> mKind;
    EditableButton* mHoveredItem = nullptr;
    std::map<std::string, int64_t> mCounts;
    bool mHolding = false;
    std::optional<std::vector<std::string>> mHeldNames;
    std::optional<std::pair<int, bool>> mHeldHighlight;
    int mHeldScroll = -1;
};

} // namespace Quarvin::JuceQuarvinLib::Browser
