#pragma once
// A component that reports, through signals, when a dragged item enters or
// leaves it. Drops are not consumed.

#include "DeclarativeUI/SmartComponent.h"

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

class DropComponentMouseGroup : public SmartComponent, public juce::DragAndDropTarget
{
public:
    using SmartComponent::SmartComponent;

    bool RegisterSignalImpl(const std::string& name) override;
    void InitAfterAllGUILoaded(SmartComponent* root) override;

    bool isInterestedInDragSource(const SourceDetails&) override { return true; }
    void itemDropped(const SourceDetails&) override {}
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    bool IsDragOver() const { return mDragOver; }

private:
    bool mDragOver = false;
    std::unique_ptr<boost::signals2::signal<void()>> mEnter;
    std::unique_ptr<boost::signals2::signal<void()>> mExit;
    std::unique_ptr<boost::signals2::signal<void(int)>> mIsOver;
};

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
