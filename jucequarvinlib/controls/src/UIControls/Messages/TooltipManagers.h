#pragma once
// The two tooltip managers: text tooltips from a widget's "tooltip"
// attribute and parameter tooltips from a widget's bound parameters. Each
// watches its registered widgets and shows what it has to say in one
// target: the message area or a tooltip bubble.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <map>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class MessageManager;
class MessageManagerControlled;
class Tooltip;

template <typename T>
class TooltipManager : public juce::Timer, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr int kRefreshMs = 50;
    static constexpr int kHideDelayMs = 50;

    explicit TooltipManager(juce::Component* target);
    ~TooltipManager() override;

    // Watches the widget; a widget registered twice keeps its first entry.
    void AddComponent(DeclarativeUI::SmartComponent* widget, T* part);
    void HideTooltip(int delayMs);
    virtual void ShowTooltip(T* part) = 0;

    void timerCallback() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* widget, const juce::MouseEvent& event) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* widget, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* widget, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* widget, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* widget, const juce::MouseEvent& event) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* widget) override;

    bool IsRegistered(const DeclarativeUI::SmartComponent* widget) const;
    DeclarativeUI::SmartComponent* GetHovered() const { return mHovered; }
    juce::Component* GetTarget() const { return mTarget; }

protected:
    // What a mouse enter does once the manager's own steps are done.
    void Enter(DeclarativeUI::SmartComponent* widget);
    T* Find(const DeclarativeUI::SmartComponent* widget) const;
    MessageManager* Area() const;
    Tooltip* Bubble() const;

    juce::Component* mTarget;
    std::map<DeclarativeUI::SmartComponent*, T*> mWidgets;
    DeclarativeUI::SmartComponent* mHovered = nullptr;
};

class TextTooltipManager : public TooltipManager<DeclarativeUI::SmartComponent>
{
public:
    using TooltipManager::TooltipManager;
    ~TextTooltipManager() override;

    void ShowTooltip(DeclarativeUI::SmartComponent* widget) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* widget, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
};

class ParamTooltipManager : public TooltipManager<DeclarativeUI::IViewControlled>
{
public:
    using TooltipManager::TooltipManager;
    ~ParamTooltipManager() override;

    void ShowTooltip(DeclarativeUI::IViewControlled* widget) override;
    void timerCallback() override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* widget, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* widget, const juce::MouseEvent& event) override;
    void onSmartComponentMouseMove(DeclarativeUI::SmartComponent* widget, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* widget, const juce::MouseEvent& event) override;

    // The widget's parameter becomes the hovered one of a controlled area.
    void SetHoveredComponent(DeclarativeUI::SmartComponent* widget);

private:
    MessageManagerControlled* ControlledArea() const;
    DeclarativeUI::IViewControlled* ParamPart(DeclarativeUI::SmartComponent* widget) const;

    std::vector<DeclarativeUI::STooltipEntry> mEntries;
    std::vector<DeclarativeUI::STooltipEntry> mPopupEntries;
};

}  // namespace Quarvin::JuceQuarvinLib
