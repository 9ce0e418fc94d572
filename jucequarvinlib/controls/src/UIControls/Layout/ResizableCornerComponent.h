#pragma once
// A handle in the bottom-right corner of its parent that resizes the parent
// within scaled limits, optionally keeping its aspect or one dimension. With
// "snap-to-resolutions" it resizes by the interface's sizes instead: a drag
// asks for the listed size nearest to it ("ResolutionAsked").

#include "UIControls/Layout/CornerModel.h"

#include "DeclarativeUI/SmartComponent.h"

#include <memory>
#include <string>
#include <vector>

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
    // The sizes a drag snaps to: names ("125%") and their scales of the
    // interface's width at 100 %; none resizes the parent freely.
    void SetSnapSizes(std::vector<std::string> names, std::vector<double> scales, int unitWidth);
    // The room below the parent's top edge on the screens (tests set it).
    void SetRoomOverride(int room) { mRoomOverride = room; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;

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
    std::vector<std::string> mSnapNames;
    std::vector<double> mSnapScales;
    int mUnitWidth = 0;
    // Where the press was and the parent's size and scale on the screen then.
    juce::Point<int> mStartScreen;
    CornerModel::SSize mStartScreenSize;
    double mStartScale = 0.0;
    int mAsked = -1;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mResolutionAsked;
};

}  // namespace Quarvin::JuceQuarvinLib
