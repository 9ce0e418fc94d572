/*
 * Lets presets be reordered, copied, removed and loaded from list rows. A row starts the drag with
 * itself as the source; the list under the pointer tracks the position, draws an insertion bar and
 * on the drop edits its preset vector through MovePreset. That vector belongs to the owner and is
 * shared by list, model and rows, and the rows hold plain indices into it, so a change has to be
 * followed by a refresh. Return loads through the model, which then polls on a timer until the
 * load is done.
 */
#include "SoundDesign/DraggableListBox.h"

#include "CLog.h"
#include "SoundDesign/HandlerErrors.h"

#include <algorithm>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

// The value of to is the index of the row to land after, so -1 means the top; indices outside the
// allowed ranges leave the list as it is. A row moving down ends at index to, one moving up at to
// + 1, because taking it out shifts the rows between. With A B C D, from 0 to 2 gives B C A D, and
// from 3 to 0 gives A D B C.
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

int InsertLineTop(const InsertGeometry& geometry, int dragY)
{
    const int rowHeight = std::max(1, geometry.mRowHeight);
    const int rows = std::max(0, geometry.mRows);
    const int y = std::clamp(dragY, 0, rowHeight * rows);
    // Rounds up to the next boundary, then steps back when that is more than half a row away. With
    // 35-pixel rows, y = 50 gives 70, which is 20 away, so 35; y = 53 is 17 away and stays at 70.
    int boundary = (y % rowHeight == 0) ? y : (y / rowHeight + 1) * rowHeight;
    if (boundary - y > rowHeight / 2)
        boundary -= rowHeight;
    int scrolled = 0;
    const int scrollRange = geometry.mContentHeight - geometry.mViewportHeight;
    if (scrollRange > 0)
    {
        const double fraction = static_cast<double>(geometry.mViewY) / scrollRange;
        scrolled = static_cast<int>((rowHeight * rows - geometry.mListHeight) * fraction) % rowHeight;
    }
    // The bar is 5 pixels high in paint(), so 2 pixels up centres it on the boundary.
    return boundary - scrolled - 2;
}

int DropBoundary(const InsertGeometry& geometry, int dragY, int viewportY)
{
    const int rowHeight = std::max(1, geometry.mRowHeight);
    // Adding half a row before the division rounds to the nearest boundary. With 35-pixel rows, no
    // scroll and viewportY 0, dragY 52 gives 69 / 35 = 1 and 53 gives 70 / 35 = 2.
    return std::clamp((geometry.mViewY + dragY + rowHeight / 2 - viewportY) / rowHeight, 0,
                      std::max(0, geometry.mRows));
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
    // The first position after an exit or a drop becomes the start point. The bar stays hidden
    // while the pointer is within half a row of it, so a slight move shows no bar.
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

InsertGeometry DraggableListBox::Geometry() const
{
    InsertGeometry geometry;
    geometry.mRowHeight = getRowHeight();
    geometry.mRows = static_cast<int>(mPresets.size());
    geometry.mListHeight = getHeight();
    if (auto* viewport = getViewport())
    {
        geometry.mViewY = viewport->getViewPositionY();
        geometry.mViewportHeight = viewport->getHeight();
        if (auto* content = viewport->getViewedComponent())
            geometry.mContentHeight = content->getHeight();
    }
    return geometry;
}

int DraggableListBox::InsertLineY() const
{
    return InsertLineTop(Geometry(), mDragY);
}

void DraggableListBox::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF27272D));
    if (!mShowInsertLine)
        return;
    g.setColour(juce::Colours::white);
    g.fillRect(0, InsertLineY(), getWidth(), 5);
}

void DraggableListBox::EndDrag()
{
    mNewDrag = true;
    mShowInsertLine = false;
    repaint();
}

void DraggableListBox::itemDropped(const SourceDetails& details)
{
    // isInterestedInDragSource() accepts any source, so the cast also filters out components that
    // are not preset rows.
    auto* item = dynamic_cast<DraggableListBoxItem*>(details.sourceComponent.get());
    if (item == nullptr)
    {
        // The dragged row was deleted by a refresh: nothing moves, but the line goes.
        EndDrag();
        return;
    }
    const int viewportY = getViewport() != nullptr ? getViewport()->getY() : 0;
    // A boundary counts the rows above it, while MovePreset wants the index of the row to land
    // after, hence the - 1: boundary 0 becomes -1, the top.
    const int target = DropBoundary(Geometry(), mDragY, viewportY) - 1;
    const auto& sourcePresets = item->mList.Presets();
    // A row that went away since the drag began: the drag ends, nothing moves.
    if (item->mRow < 0 || item->mRow >= static_cast<int>(sourcePresets.size()))
    {
        EndDrag();
        return;
    }
    // Component IDs tell a move within one list from a copy between two, so lists that exchange
    // rows need different IDs.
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
            // Appended first, then moved into place. The target was worked out with the old row
            // count and still holds: dropping below the last of 3 rows gives target 2, and the new
            // row at index 3 stays there.
            mPresets.push_back(id);
            mController.SetStatus("Added " + id.mName, StatusInfo);
            if (mInfo != nullptr)
                mInfo->Count(id, 1);
            resized();
            MovePreset(mPresets, static_cast<int>(mPresets.size()) - 1, target);
        }
    }
    else
        MovePreset(mPresets, item->mRow, target);
    // The rows are refreshed later from the message loop, once this callback has returned, since a
    // refresh may delete row components.
    triggerAsyncUpdate();
    EndDrag();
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

std::string DraggableListBox::SelectedPresetPath()
{
    if (!mController.Presets().HasBrowser())
        throw std::runtime_error(kNoBrowserMessage);
    const int row = getSelectedRow();
    if (row < 0 || row >= static_cast<int>(mPresets.size()))
        return {};
    return mController.Presets().GetPresetFilePath(mPresets[static_cast<std::size_t>(row)], true);
}

bool DraggableListBox::LoadPath(const std::string& path)
{
    if (path.empty())
        return false;
    return mController.Presets().LoadPreset(path);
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
    // mLookAndFeel is declared after the button and so is destroyed before it; the button must let
    // go of it first.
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
    // Selecting comes first because SelectedPresetPath() reads the list's selection, not this
    // row's index.
    mList.selectRow(mRow);
    if (event.getNumberOfClicks() != 2)
        return;
    try
    {
        mList.LoadPath(mList.SelectedPresetPath());
    }
    catch (const std::exception& e)
    {
        ShowHandlerError(mList.Controller(), "Featured list: ", e);
    }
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
    // The button takes the upper half of the right edge, 17 of 35 pixels in a 35-pixel row, and
    // leaves the lower half to the type text.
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
    // A copy, since after erase() a reference to this record would no longer be valid.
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
    // The list box hands over ownership of the existing component, so it is either returned for
    // reuse or deleted. A reused item needs just its new index and a repaint, since it reads its
    // record from the vector when painting.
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
    try
    {
        LoadSelectedAndWait();
    }
    catch (const std::exception& e)
    {
        // A timer from an earlier load may still run when SelectedPresetPath() throws, before
        // LoadSelectedAndWait() reaches its own stopTimer().
        stopTimer();
        ShowHandlerError(mList.Controller(), "Featured list: ", e);
    }
}

void DraggableListBoxModel::LoadSelectedAndWait()
{
    SoundDesignerModeController& controller = mList.Controller();
    const std::string path = mList.SelectedPresetPath();
    controller.SetStatus("Loading Preset", StatusWarning);
    controller.NotifyStateChanged();
    stopTimer();
    if (!mList.LoadPath(path))
    {
        const int row = mList.getSelectedRow();
        const auto& presets = mList.Presets();
        const std::string name =
            row >= 0 && row < static_cast<int>(presets.size()) ? presets[static_cast<std::size_t>(row)].mName : "";
        const std::string text = "Could not load the preset";
        controller.SetStatus(name.empty() ? text : text + " " + name, StatusError);
        controller.NotifyStateChanged();
        return;
    }
    // The plug-in may still be applying it: "Loaded" once it is done.
    startTimer(kLoadPollMilliseconds);
}

void DraggableListBoxModel::timerCallback()
{
    SoundDesignerModeController& controller = mList.Controller();
    try
    {
        // Returning leaves the timer running, so the question is asked again about 33 ms later.
        if (controller.GetPresetManager().IsPresetLoading())
            return;
        stopTimer();
        juce::Component::unfocusAllComponents();
        mList.grabKeyboardFocus();
        controller.SetStatus("Preset Loaded", StatusInfo);
        controller.NotifyStateChanged();
    }
    catch (const std::exception& e)
    {
        // Otherwise the same error could come up again at the next tick.
        stopTimer();
        ShowHandlerError(controller, "Featured list: ", e);
    }
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
