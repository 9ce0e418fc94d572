#pragma once
// A handle in the bottom-right corner of its parent that resizes the parent
// within scaled limits, optionally keeping its aspect or one dimension.

#include "UIControls/Layout/CornerModel.h"

#include "DeclarativeUI/SmartComponent.h"

namespace Quarvin::JuceQuarvinLib
{

class ResizableCornerComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    ResizableCornerComponent(const std::string& name, CornerModel::EMode mode, int minWidth, int minHeight,
                             int maxHeight);
    ~ResizableCornerComponent() override;

    // The XML factory of "resizablecornercomponent".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    const CornerModel::SSizeLimits& GetLimits() const { return mLimits; }
    // The room below the parent's top edge on the screens (tests set it).
    void SetRoomOverride(int room) { mRoomOverride = room; }

private:
    DeclarativeUI::SmartComponent* SmartParent() const;
    int RoomBelowParentTop(DeclarativeUI::SmartComponent& parent) const;

    juce::Rectangle<int> mStartBounds;
    CornerModel::EMode mMode;
    int mMinWidth;
    int mMinHeight;
    int mMaxHeight;
    CornerModel::SSizeLimits mLimits;
    int mRoomOverride = -1;
    DeclarativeUI::SmartComponent* mWatched = nullptr;
};

}  // namespace Quarvin::JuceQuarvinLib
