#pragma once
// "positionner": named layouts of components (positions as fractions of each
// component's parent, and visibility), one applied on "UseLayout" or, bound
// to a discrete parameter, by its value. "relative-positionner": keeps a
// component against a side of a reference component.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class Positionner : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::Slots
{
public:
    struct SLayoutEntry
    {
        std::string name;
        // Safe: a layout may outlive a component that a list removed.
        juce::Component::SafePointer<DeclarativeUI::SmartComponent> component;
        float x = 0.0f;  // fraction of the component's parent's width
        float y = 0.0f;
        bool visible = true;
    };
    struct SLayout
    {
        std::string name;
        std::vector<SLayoutEntry> entries;
    };

    Positionner(const std::string& name, std::vector<SLayout> layouts, std::vector<std::string> layoutNames,
                DeclarativeUI::SmartComponent* parent);

    // Does nothing for an index outside the layout list.
    void ApplyLayout(int32_t index);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    // "UseLayout" exists once something asks for it.
    bool RegisterSlotImpl(const std::string& name) override;

    const std::vector<SLayout>& GetLayouts() const { return mLayouts; }

protected:
    DeclarativeUI::SmartComponent* GetParent() const { return mParent; }

private:
    std::vector<SLayout> mLayouts;
    std::vector<std::string> mLayoutNames;
    DeclarativeUI::SmartComponent* mParent;
};

class PositionnerControlled : public Positionner, public DeclarativeUI::IViewControlled
{
public:
    // A PositionnerControlled with "param", else a plain Positionner.
    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* element, const std::string& name,
                                                          SShared& shared);

    PositionnerControlled(const std::string& name, std::vector<SLayout> layouts, std::vector<std::string> layoutNames,
                          DeclarativeUI::SmartComponent* parent,
                          DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);

    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    void onAllGUILoaded() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    bool RegisterSlotImpl(const std::string&) override { return false; }

private:
    void ApplyParameterLayout();
};

class RelativePositionner : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::Slots
{
public:
    enum EDirection : int32_t
    {
        kTop = 0,
        kBottom = 1,
        kLeft = 2,
        kRight = 3,
    };
    struct SRelativePositionnerInfo
    {
        DeclarativeUI::SmartComponent* referenceComponent = nullptr;
        int32_t direction = kTop;
        float offset = 0.0f;  // fraction of the moved component's own size
        bool adaptSize = false;
        bool adaptVisibility = true;
        DeclarativeUI::SmartComponent* conditionComponent = nullptr;
    };

    static RelativePositionner* Create(xml_tools::Node* element, const std::string& name, SShared& shared);
    static void GetInfo(SRelativePositionnerInfo& info, xml_tools::Node* element, const std::string& name,
                        const SShared& shared);

    RelativePositionner(const std::string& name, DeclarativeUI::SmartComponent* component,
                        std::vector<SRelativePositionnerInfo> rules);

    // Applies one rule; false when it does not apply.
    bool UpdatePosition(const SRelativePositionnerInfo& rule);
    // The first rule that applies wins.
    void Reposition();

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentResized(DeclarativeUI::SmartComponent*) override { Reposition(); }
    void onSmartComponentMoved(DeclarativeUI::SmartComponent*) override { Reposition(); }
    void onSmartComponentShowingChanged(DeclarativeUI::SmartComponent*, bool) override { Reposition(); }
    void onAllGUILoaded() override { Reposition(); }
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent*) override;
    bool RegisterSlotImpl(const std::string&) override { return false; }

private:
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mComponent;
    std::vector<SRelativePositionnerInfo> mInfos;
    bool mIsBeingDeleted = false;
    // Moving the component may notify again (a reference that is its child).
    bool mRunning = false;
};

}  // namespace Quarvin::JuceQuarvinLib
