#include "SoundDesign/DraggableListBox.h"

#include "CLog.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

void MovePreset(std::vector<PresetDataId>& presets, int from, int to)
{
    const int size = static_cast<int>(presets.size());
    if (from == to || from < 0 || from >= size || to < -1 || to >= size)
        return;
    const auto at = [&presets](int i) { return presets.begin() + i; };
    if (to > from)
        std::rotate(at(from), at(from + 1), at(to + 1));
    else
        std::rotate(at(to + 1), at(from), at(from + 1));
}

DraggableListBox::DraggableListBox(SoundDesignerModeController& controller, InfoFeatured* info,
                                   std::vector<PresetDataId>& presets)
    : juce::ListBox({}, nullptr), mController(controller), mInfo(info), mPresets(presets)
{
    setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
}

void DraggableListBox::TrackDrag(const SourceDetails& details)
{
    mShowInsertLine = false;
    const int y = details.localPosition.y;
    if (mNewDrag)
    {
        mDragStartY = y;
        mNewDrag = false;
    }
    mDragY = y;
    const int half = getRowHeight() / 2;
    if (y > mDragStartY + half || y < mDragStartY - half)
        mShowInsertLine = true;
    repaint();
}

void DraggableListBox::itemDragEnter(const SourceDetails& details)
{
    TrackDrag(details);
}

void DraggableListBox::itemDragMove(const SourceDetails& details)
{
    TrackDrag(details);
}

void DraggableListBox::itemDragExit(const SourceDetails&)
{
    mNewDrag = true;
    repaint();
}

void DraggableListBox::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF27272D));
    if (!mShowInsertLine)
        return;
    const int rowHeight = std::max(1, getRowHeight());
    const int count = static_cast<int>(mPresets.size());
    const int y = std::min(mDragY, rowHeight * count);
    int boundary = (y % rowHeight == 0) ? y : (y / rowHeight + 1) * rowHeight;
    if (boundary - y > rowHeight / 2)
        boundary -= rowHeight;
    int scrolled = 0;
    if (auto* viewport = getViewport())
    {
        const int content = viewport->getViewedComponent() != nullptr ? viewport->getViewedComponent()->getHeight() : 0;
        if (content > viewport->getHeight())
        {
            const double f = static_cast<double>(viewport->getViewPositionY()) / (content - viewport->getHeight());
            scrolled = static_cast<int>((rowHeight * count - getHeight()) * f) % rowHeight;
        }
    }
    g.setColour(juce::Colours::white);
    g.fillRect(0, boundary - scrolled - 2, getWidth(), 5);
}

void DraggableListBox::itemDropped(const SourceDetails& details)
{
    auto* item = dynamic_cast<DraggableListBoxItem*>(details.sourceComponent.get());
    if (item == nullptr)
        return;
    const int rowHeight = std::max(1, getRowHeight());
    const int viewY = getViewport() != nullptr ? getViewport()->getViewPositionY() : 0;
    const int viewportY = getViewport() != nullptr ? getViewport()->getY() : 0;
    const int rows = static_cast<int>(mPresets.size());
    const int boundary = std::clamp((viewY + mDragY + rowHeight / 2 - viewportY) / rowHeight, 0, rows);
    const int target = boundary - 1;
    const auto& sourcePresets = item->mList.Presets();
    if (item->mRow < 0 || item->mRow >= static_cast<int>(sourcePresets.size()))
        return;
    if (item->mList.getComponentID() != getComponentID())
    {
        const PresetDataId id = sourcePresets[static_cast<std::size_t>(item->mRow)];
        if (std::find(mPresets.begin(), mPresets.end(), id) != mPresets.end())
        {
            mController.SetStatus(id.mName + " is already in list", StatusError);
            mController.NotifyStateChanged();
        }
        else
        {
            mPresets.push_back(id);
            mController.SetStatus("Added " + id.mName, StatusInfo);
            if (mInfo != nullptr)
                mInfo->Count(id, 1);
            MovePreset(mPresets, static_cast<int>(mPresets.size()) - 1, target);
        }
    }
    else
        MovePreset(mPresets, item->mRow, target);
    triggerAsyncUpdate();
    mNewDrag = true;
    mShowInsertLine = false;
    repaint();
}

void DraggableListBox::handleAsyncUpdate()
{
    updateContent();
    repaint();
}

void DraggableListBox::OnItemRemoved(const PresetDataId& id)
{
    mController.SetStatus("Removed " + id.mName, StatusInfo);
    if (mInfo != nullptr)
        mInfo->Count(id, -1);
}

void DraggableListBox::LoadSelected()
{
    const int row = getSelectedRow();
    if (row < 0 || row >= static_cast<int>(mPresets.size()))
        return;
    try
    {
        const std::string path = mController.Presets().GetPresetFilePath(mPresets[static_cast<std::size_t>(row)], true);
        if (!path.empty())
            mController.Presets().LoadPreset(path);
    }
    catch (const std::exception& e)
    {
        CLog::Log("common", CLog::kError, "Featured list: ", e.what());
    }
}

DraggableListBoxItem::DraggableListBoxItem(DraggableListBox& list, int row) : mList(list), mRow(row)
{
    mRemoveButton.setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    mRemoveButton.setColour(juce::TextButton::buttonOnColourId, juce::Colours::white);
    mRemoveButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    mRemoveButton.setColour(juce::TextButton::textColourOnId, juce::Colour(0xFF47464D));
    mRemoveButton.addListener(this);
    mRemoveButton.setLookAndFeel(&mLookAndFeel);
    mRemoveButton.setWantsKeyboardFocus(false);
    addAndMakeVisible(mRemoveButton);
}

DraggableListBoxItem::~DraggableListBoxItem()
{
    mRemoveButton.setLookAndFeel(nullptr);
}

void DraggableListBoxItem::mouseEnter(const juce::MouseEvent&)
{
    mSavedCursor = getMouseCursor();
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

void DraggableListBoxItem::mouseExit(const juce::MouseEvent&)
{
    setMouseCursor(mSavedCursor);
}

void DraggableListBoxItem::mouseDown(const juce::MouseEvent& event)
{
    mList.selectRow(mRow);
    if (event.getNumberOfClicks() == 2)
        mList.LoadSelected();
}

void DraggableListBoxItem::mouseDrag(const juce::MouseEvent&)
{
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this))
        container->startDragging("DraggableListBoxItem", this);
}

void DraggableListBoxItem::paint(juce::Graphics& g)
{
    const auto& presets = mList.Presets();
    if (mRow < 0 || mRow >= static_cast<int>(presets.size()))
        return;
    const PresetDataId& id = presets[static_cast<std::size_t>(mRow)];
    const int w = std::max(0, getWidth() - 6);
    const int h = std::max(0, getHeight() - 6);
    g.setColour(juce::Colour(0xFF555555));
    g.drawRect(3, 3, w, h, 1);
    g.setColour(juce::Colours::white);
    g.drawText(juce::String::fromUTF8(id.mName.c_str()), 6, 3, w, h, juce::Justification::topLeft, true);
    g.drawText(juce::String::fromUTF8(id.mType.c_str()), 6, 3, w, h, juce::Justification::bottomRight, true);
}

void DraggableListBoxItem::resized()
{
    mRemoveButton.setBounds(getWidth() - 20, 0, 20, getHeight() / 2);
}

void DraggableListBoxItem::buttonClicked(juce::Button* button)
{
    if (button != &mRemoveButton)
        return;
    auto& presets = mList.Presets();
    if (mRow < 0 || mRow >= static_cast<int>(presets.size()))
        return;
    DraggableListBox& list = mList;
    const PresetDataId id = presets[static_cast<std::size_t>(mRow)];
    list.OnItemRemoved(id);
    presets.erase(presets.begin() + mRow);
    // Refreshing may delete this item: nothing of it is used after.
    list.handleAsyncUpdate();
}

void DraggableListBoxModel::paintListBoxItem(int /*row*/, juce::Graphics& g, int /*width*/, int /*height*/,
                                             bool selected)
{
    if (selected)
        g.fillAll(juce::Colour(0xFF47464D));
}

juce::Component* DraggableListBoxModel::refreshComponentForRow(int row, bool /*selected*/, juce::Component* existing)
{
    if (row < 0 || row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }
    if (auto* item = dynamic_cast<DraggableListBoxItem*>(existing))
    {
        item->mRow = row;
        item->repaint();
        return item;
    }
    delete existing;
    return new DraggableListBoxItem(mList, row);
}

void DraggableListBoxModel::returnKeyPressed(int /*row*/)
{
    mList.Controller().SetStatus("Loading Preset", StatusWarning);
    mList.Controller().NotifyStateChanged();
    mList.LoadSelected();
    // The load is done when it returns: the focus goes back to the list.
    mList.grabKeyboardFocus();
    mList.Controller().SetStatus("Preset Loaded", StatusInfo);
    mList.Controller().NotifyStateChanged();
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
