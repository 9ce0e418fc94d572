#pragma once
// The list of tutorials ("tuto-list"), grouped by category under a main
// title; a click on a title launches that tutorial. It also holds the step
// box of the tutorial screen (counter, Close, Next, Prev) and turns its
// clicks into the tutorial action's close, next and previous steps.

#include "Tutorials/List/TutoTextStyle.h"
#include "Tutorials/TutorialViews.h"

#include "DeclarativeUI/SmartComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class Button;
class TutorialAction;
}  // namespace Quarvin::JuceQuarvinLib

namespace Quarvin::JuceQuarvinLib::Tutorials
{

class TutoListComponent : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public ITutoListView
{
public:
    static constexpr const char* kRoutingHelp = "Routing Help";

    TutoListComponent(const std::string& name, SShared* shared, const TutoTextStyles& styles);
    ~TutoListComponent() override;

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void UpdateLayout() override { LayoutList(); }
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    // ---- ITutoListView
    void FillCategory(const std::string& category, const std::vector<std::string>& names, bool refill) override;
    void LayoutList() override;
    void RefreshRoutingHelp() override;
    void SetNextLabel(bool last) override;
    void SetNextVisible(bool visible) override;
    void SetPrevVisible(bool visible) override;
    void SetStepsText(const std::string& text) override;
    void SetStepBoxVisible(bool visible) override;

    void FillAllCategories();
    // The tutorial names listed under each category, in order (tests, editor).
    std::vector<std::pair<std::string, std::vector<std::string>>> GetListed() const;
    DeclarativeUI::SmartComponent* GetTitle() const { return mTitle.get(); }
    const TutoTextStyles& GetStyles() const { return mStyles; }

private:
    struct Group
    {
        std::unique_ptr<DeclarativeUI::SmartComponent> header;
        std::vector<std::unique_ptr<Button>> items;
    };
    void AddTutorialButton(Group& group, const std::string& name);
    void RemoveGroup(std::size_t index);
    void UpdateCloseBox();

    std::vector<Group> mGroups;
    SShared* mShared;
    DeclarativeUI::SmartComponent* mStepBox = nullptr;
    DeclarativeUI::SmartComponent* mNextBox = nullptr;
    DeclarativeUI::SmartComponent* mPrevBox = nullptr;
    DeclarativeUI::SmartComponent* mCloseBox = nullptr;
    DeclarativeUI::SmartComponent* mStepsBox = nullptr;
    std::unique_ptr<DeclarativeUI::SmartComponent> mTitle;
    std::string mNextLabel;
    bool mLastStep = false;
    TutorialAction* mAction = nullptr;
    TutoTextStyles mStyles;
};

}  // namespace Quarvin::JuceQuarvinLib::Tutorials
