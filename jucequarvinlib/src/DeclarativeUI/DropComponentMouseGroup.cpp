#include "DeclarativeUI/DropComponentMouseGroup.h"

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

bool DropComponentMouseGroup::RegisterSignalImpl(const std::string& name)
{
    if (name == "ItemDragEnterVoid" || name == "ItemDragExitVoid")
    {
        auto& member = name == "ItemDragEnterVoid" ? mEnter : mExit;
        if (member)
            return true;
        member = std::make_unique<boost::signals2::signal<void()>>();
        RegisterSignal<void()>(name, e_void_void, member.get());
        return true;
    }
    if (name == "ItemDragIsOverGroup")
    {
        if (mIsOver)
            return true;
        mIsOver = std::make_unique<boost::signals2::signal<void(int)>>();
        RegisterSignal<void(int)>(name, e_void_int, mIsOver.get());
        return true;
    }
    return SmartComponent::RegisterSignalImpl(name);
}

void DropComponentMouseGroup::InitAfterAllGUILoaded(SmartComponent*)
{
    if (mIsOver)
        (*mIsOver)(0);
}

void DropComponentMouseGroup::itemDragEnter(const SourceDetails&)
{
    if (mDragOver)
        return;
    mDragOver = true;
    if (mEnter)
        (*mEnter)();
    if (mIsOver)
        (*mIsOver)(1);
}

void DropComponentMouseGroup::itemDragExit(const SourceDetails& details)
{
    // JUCE also reports an exit when the drag moves onto a child; only the
    // real exit carries no position.
    if (!mDragOver || details.localPosition != juce::Point<int>())
        return;
    mDragOver = false;
    if (mExit)
        (*mExit)();
    if (mIsOver)
        (*mIsOver)(0);
}

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
