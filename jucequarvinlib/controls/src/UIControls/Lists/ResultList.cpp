/*
 * Shows rows from a model as a table and turns mouse, keyboard and timer events into selection
 * changes and listener calls. Cell texts are fetched from the model whenever they are measured or
 * painted, and one row height, scaled with the width, drives hit testing, scrolling and drawing. A
 * mouse release runs through RecordClick and ResolveClick to timerCallback, which works out the
 * kind of click and lets HandleRowClick report it; arrow keys join that path at ResolveClick. When
 * the model's rows change, RowsChanged has to follow so that height, columns and hover state match
 * again.
 */
#include "UIControls/Lists/ResultList.h"

#include "LookAndFeel/AFont.h"
#include "UIControls/Layout/ZoomableComponent.h"

#include "CLog.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Controls
{

using DeclarativeUI::SmartComponent;

namespace
{
// The cap matters for factors above 1: alpha 200 times 1.5 is 300, which would wrap to 44 in the
// 8-bit cast but becomes 255 here.
juce::Colour WithAlphaScaled(juce::Colour colour, float factor)
{
    const int alpha = std::min(255, juce::roundToInt(colour.getAlpha() * factor));
    return colour.withAlpha(static_cast<juce::uint8>(alpha));
}
}  // namespace

ResultList::ResultList(const std::string& name, const SResultListInfos& style, ISRows& rows)
    : SmartComponent(name),
      mModel(rows),
      mNow([] { return std::chrono::system_clock::now(); }),
      mLastClickTime(std::chrono::system_clock::now()),
      mTextHoverColour(style.textHoverColour),
      mTextActiveColour(style.textActiveColour),
      mTextGreyColour(style.textGreyColour),
      mBgHoverColour(style.bgHoverColour),
      mBgActiveColour(style.bgActiveColour),
      mBarColour(style.barColour),
      mFontName(style.font),
      mFontSizeRatio(style.fontSize),
      mRowHeight(style.rowHeight),
      mHorizontalMargin(style.paddingX),
      mNonClickableIcon(style.nonClickableIcon)
{
    setWantsKeyboardFocus(true);
    RegisterSignal("ListChanged", DeclarativeUI::e_void_void, &mListChanged);
    RegisterSignal("ListDoubleClicked", DeclarativeUI::e_void_void, &mListDoubleClicked);
    // Builds one setter per colour from a member pointer, so the slots below differ only in the
    // field they write. The setters capture this and must not run after the list is gone.
    const auto colourSlot = [this](juce::Colour ResultList::*member) {
        return std::function<void(const std::string&)>([this, member](const std::string& text) {
            this->*member = ParseListSlotColour(text);
            repaint();
        });
    };
    RegisterSlot<void(const std::string&)>("SetTextHoverColor", DeclarativeUI::e_void_string,
                                           colourSlot(&ResultList::mTextHoverColour));
    RegisterSlot<void(const std::string&)>("SetTextActiveColor", DeclarativeUI::e_void_string,
                                           colourSlot(&ResultList::mTextActiveColour));
    RegisterSlot<void(const std::string&)>("SetBgActiveColor", DeclarativeUI::e_void_string,
                                           colourSlot(&ResultList::mBgActiveColour));
}

// Incoming connections go first, so no slot that captured this can run while the rest is torn
// down.
ResultList::~ResultList()
{
    DisconnectAllIncoming();
    stopTimer(kClickTimer);
    stopTimer(kScrollTextTimer);
}

// The width the layout was written for. Without one, the current width takes its place and the
// scale used by GetRowHeight becomes 1.
int ResultList::DeclaredWidth() const
{
    const int declared = GetInitialBounds().getWidth();
    return declared > 0 ? declared : getWidth();
}

// Scales the declared row height with the width: 20 pixels declared at width 400 become 30 at
// width 600. Fractions are dropped, so width 410 still gives 20. The result stays between 1 and
// 1000000, which callers rely on when they divide by it.
int ResultList::GetRowHeight() const
{
    const int declared = DeclaredWidth();
    if (declared <= 0)
        return std::max(1, static_cast<int>(mRowHeight));
    const double height = static_cast<double>(getWidth()) * mRowHeight / declared;
    // A zero band would divide every row lookup by zero.
    if (!std::isfinite(height) || height < 1.0)
        return 1;
    // The limit is applied before the cast because converting a double that does not fit an int is
    // undefined.
    return height > 1.0e6 ? 1000000 : static_cast<int>(height);
}

// Relies on UpdateAfterChildrenLoading having turned the font size into a fraction of the width.
// Size 12 at width 400 is stored as 0.03 and gives 24 at width 800.
juce::Font ResultList::RowFont() const
{
    return ListFont(mFontName, getWidth() * mFontSizeRatio);
}

// Counts the extra rows as hits, so the result can equal or exceed the model's row count. Callers
// have to check or clamp it before using it as a model row.
int ResultList::GetRowAt(int y) const
{
    const int rowH = GetRowHeight();
    const int row = y / rowH;
    // The sign of y needs its own test, since integer division rounds towards zero: -5 / 20 is 0
    // and would pass for the first row.
    if (y < 0 || row < 0 || row >= mModel.GetNumRows() + mExtraRows)
        return -1;
    return row;
}

int ResultList::GetRowTop(int row) const
{
    if (row < 0 || row >= mModel.GetNumRows() + mExtraRows)
        return 0;
    return row * GetRowHeight();
}

bool ResultList::IsRowSelected(int row) const
{
    return std::find(mSelection.begin(), mSelection.end(), row) != mSelection.end();
}

// Listeners are not told; the same holds for the other direct selection setters.
void ResultList::ClearSelection()
{
    mSelection.clear();
    mHighlightedRow = -1;
    repaint();
}

// Rows are appended in the order they were selected, not sorted. The last entry therefore serves
// as the anchor for shift clicks and the starting point for the arrow keys. Duplicates and rows
// outside the model are ignored.
void ResultList::AddRowToSelection(int row)
{
    if (row < 0 || row >= mModel.GetNumRows() || IsRowSelected(row))
        return;
    mSelection.push_back(row);
    repaint();
}

void ResultList::RemoveRowFromSelection(int row)
{
    const auto it = std::find(mSelection.begin(), mSelection.end(), row);
    if (it == mSelection.end())
        return;
    mSelection.erase(it);
    repaint();
}

// autoScroll expects a point relative to the visible area, so the view position is subtracted. Row
// 30 at height 20 has its top at 600; with the view at 500 the point passed on is 100.
void ResultList::AutoScrollTowardsRow(int row, int border, int speed)
{
    if (!mZoomableParent)
        return;
    auto& viewport = mZoomableParent->GetViewport();
    const auto view = viewport.getViewPosition();
    viewport.autoScroll(-view.x, GetRowTop(row) - view.y, border, speed);
}

// Keeps a margin of three rows towards the edge, and the unlimited speed lets a single call cover
// the whole distance.
void ResultList::ScrollRowIntoView(int row)
{
    AutoScrollTowardsRow(row, 3 * GetRowHeight(), kUnlimitedSpeed);
}

// Starts one row above the view's top edge: with rows of 20 pixels and the view at y 100, the
// quotient is 5 and the result 4. Without a zoomable parent, painting starts at row 0.
int ResultList::GetFirstVisibleRow() const
{
    if (!mZoomableParent)
        return 0;
    const int rowH = GetRowHeight();
    const int quotient = mZoomableParent->GetViewArea().getY() / rowH;
    const int first = (quotient < 0 || quotient >= mModel.GetNumRows() + mExtraRows) ? 0 : quotient - 1;
    return std::clamp(first, 0, mModel.GetNumRows());
}

// The result is an exclusive end for the paint loop. A view at y 100 with height 200 ends on pixel
// 299, which lies in row 14, so the result is 15. Subtracting 1 keeps a row that begins exactly at
// the lower edge from being counted.
int ResultList::GetLastVisibleRow() const
{
    const int count = mModel.GetNumRows();
    if (!mZoomableParent)
        return count;
    const int rowH = GetRowHeight();
    const auto area = mZoomableParent->GetViewArea();
    const int quotient = (area.getY() + area.getHeight() - 1) / rowH;
    const int end = (quotient < 0 || quotient >= count + mExtraRows) ? 0 : quotient + 1;
    return std::clamp(end, 0, count);
}

// Looks for the zoomable container as direct parent first, then through a viewport. The viewport
// must show this very list, so a list nested deeper in the content does not take the container as
// its own.
void ResultList::parentHierarchyChanged()
{
    auto* zoomable = dynamic_cast<ZoomableComponent*>(getParentComponent());
    // Inside the zoomable's viewport the direct parent is the viewport's holder.
    if (!zoomable && getParentComponent() != nullptr)
        if (auto* viewport = getParentComponent()->findParentComponentOfClass<QuarvinViewport>();
            viewport && viewport->getViewedComponent() == this)
            zoomable = viewport->findParentComponentOfClass<ZoomableComponent>();
    // A container attached to some other child is not adopted, and mZoomableParent then keeps its
    // value.
    if (zoomable && zoomable->GetAttachedCompName() == getName().toStdString())
        mZoomableParent = zoomable;
}

// Turns the font size from pixels into a fraction of the width. It has to run once, as a second
// run would divide again. Painting waits for mInitialised because RowFont would multiply an
// unconverted size by the width.
void ResultList::UpdateAfterChildrenLoading()
{
    if (getWidth() > 0)
        mFontSizeRatio = mFontSizeRatio / static_cast<float>(getWidth());
    mInitialised = true;
}

// Repeats the parent search, because the list may have entered the hierarchy before the viewport
// had it as its viewed component.
void ResultList::InitAfterAllGUILoaded(SmartComponent*)
{
    parentHierarchyChanged();
}

// An empty list keeps the height of one row. The product is formed in 64 bits: 5000 rows of
// 1000000 pixels would overflow an int and are cut to 1 << 30 instead.
void ResultList::ResizeToRows()
{
    const int rows = std::max(1, mModel.GetNumRows() + mExtraRows);
    const long long height = static_cast<long long>(GetRowHeight()) * rows;
    setBounds(getX(), getY(), getWidth(), static_cast<int>(std::min<long long>(height, 1 << 30)));
}

// The height is set before scrolling, since the viewport can only reach rows that lie within the
// list's bounds.
void ResultList::UpdateLayout()
{
    ResizeToRows();
    SmartComponent::UpdateLayout();
    // RowsChanged sets mUpdating so that new data leaves the scroll position alone. Other layouts
    // bring the first selected row, or row 0, back into view.
    if (!mUpdating)
        ScrollRowIntoView(mSelection.empty() ? 0 : mSelection.front());
    LayoutResultListColumns(mColumns, getWidth(), mHorizontalMargin);
}

int ResultList::GetColumnTextWidth(std::size_t column) const
{
    return column < mColumns.size() ? mColumns[column].textWidth : 0;
}

// Leaves both colours as they are. PaintSmartComponent calls it before the selected and hovered
// colours are applied, so those override whatever is set here.
void ResultList::AdjustRowColours(juce::Colour&, juce::Colour&, int) {}

// Does nothing here, though mouseDrag has by then filled mDraggedRows and drawn the image.
void ResultList::StartRowsDrag(juce::DragAndDropContainer&, const juce::Image&, juce::Point<int>) {}

bool ResultList::IsRowSelectable(int) const
{
    return true;
}

// keyPressed passes mSelection itself, and the parameter is a reference, so the loop works on the
// live selection and not on a copy.
void ResultList::NotifyDeleteRequested(std::vector<int>& rows)
{
    for (auto* listener : mListeners)
        listener->OnResultListDeleteRequested(rows);
}

void ResultList::NotifyRowEvent(int a, int b, bool flag)
{
    for (auto* listener : mListeners)
        listener->OnResultListRowEvent(a, b, flag);
}

void ResultList::NotifyRowClicked(int row, int kind)
{
    for (auto* listener : mListeners)
        listener->OnResultListRowClicked(row, kind);
}

void ResultList::NotifySelectionChanged(std::vector<int>& selection)
{
    for (auto* listener : mListeners)
        listener->OnResultListSelectionChanged(selection);
}

void ResultList::NotifyRowHovered(int row)
{
    for (auto* listener : mListeners)
        listener->OnResultListRowHovered(row);
}

// Replaces the selection without notifying listeners. Scrolling happens for a single row that
// differs from the current selection; an empty selection returns to the top and keeps the
// horizontal position, and several rows leave the view where it is.
void ResultList::SetSelection(const std::vector<int>& rows, bool scrollToRow)
{
    if (scrollToRow && mZoomableParent)
    {
        if (rows.size() == 1 && rows != mSelection)
        {
            int row = std::max(0, rows.front());
            if (row >= mModel.GetNumRows() + mExtraRows)
                row = 0;
            ScrollRowIntoView(row);
        }
        else if (rows.empty())
            mZoomableParent->SetViewPosition(mZoomableParent->GetViewArea().getX(), 0);
    }
    // Assigned after the scrolling block, which compares the new rows with the old selection.
    mSelection = rows;
    if (!mSelection.empty())
        mHighlightedRow = -1;
    repaint();
}

// The highlighted row is painted like a hovered one and leaves the selection untouched. A negative
// row removes the highlight without scrolling.
void ResultList::SetHighlightedRow(int row)
{
    mHighlightedRow = row;
    if (row >= 0)
        ScrollRowIntoView(row);
    repaint();
}

// The hover index is dropped because it may now stand for different data. mListChanged fires last,
// so its receivers find the new height and columns in place.
void ResultList::RowsChanged()
{
    mHoveredRow = -1;
    mUpdating = true;
    UpdateLayout();
    mUpdating = false;
    repaint();
    mListChanged();
}

void ResultList::RepaintRow(int row)
{
    if (row >= 0)
        repaint(0, row * GetRowHeight(), getWidth(), GetRowHeight());
}

// Returns 0 when all texts fit, otherwise the largest shortfall as a negative number: a 130 pixel
// text in a 100 pixel column gives -30. HoverAt uses it as the distance to scroll.
int ResultList::TextOverflow(int row) const
{
    const juce::Font font = RowFont();
    int largest = 0;
    for (std::size_t k = 0; k < mColumns.size(); ++k)
    {
        const juce::String text = juce::String::fromUTF8(mModel.GetCellText(row, static_cast<int>(k)).c_str());
        const int needed = static_cast<int>(std::ceil(font.getStringWidthFloat(text)));
        largest = std::min(largest, GetColumnTextWidth(k) - needed);
    }
    return largest;
}

void ResultList::mouseMove(const juce::MouseEvent& event)
{
    HoverAt(event.y);
}

void ResultList::HoverAt(int y)
{
    const int row = GetRowAt(y);
    const int count = mModel.GetNumRows();
    // Two values are kept because painting and listeners differ: a y outside the rows makes hover
    // 0 for drawing but reports -1.
    const int hover = row == -1 ? 0 : std::min(row, count);
    const int reported = (row == -1 || row == count) ? -1 : row;
    // Movement within the same row ends here, so it does not restart the scrolling text.
    if (hover == mHoveredRow)
        return;
    stopTimer(kScrollTextTimer);
    // The offsets are stored per column and shared by whichever row is scrolling, so they are
    // reset for the old row before mScrollingRow moves on.
    UpdateScrollOffsets(mScrollingRow, 0);
    mScrollingRow = hover;
    RepaintRow(mHoveredRow);
    RepaintRow(hover);
    mHoveredRow = hover;
    mLargestOverflow = TextOverflow(hover);
    if (mLargestOverflow != 0)
    {
        mScrollTime = 0.0f;
        // The overflow is negative, hence the minus sign. At 20 ms per pixel, an overflow of -30
        // takes 600 ms.
        mScrollDuration = -mScrollMsPerPixel * static_cast<float>(mLargestOverflow);
        startTimer(kScrollTextTimer, static_cast<int>(mScrollStep));
    }
    NotifyRowHovered(reported);
}

void ResultList::mouseExit(const juce::MouseEvent&)
{
    if (mHoveredRow == -1)
        return;
    stopTimer(kScrollTextTimer);
    // Must come before mHoveredRow is cleared, because UpdateScrollOffsets repaints that row.
    UpdateScrollOffsets(mScrollingRow, 0);
    RepaintRow(mHoveredRow);
    mHoveredRow = -1;
    NotifyRowHovered(-1);
}

// Applies a common offset but stops each overflowing column at its own end. With offset -30, a
// column that is 12 pixels short stays at -12, and one that fits exactly stays at 0.
void ResultList::UpdateScrollOffsets(int row, int offset)
{
    if (row < 0 || !mScrollOverflowingText || row >= mModel.GetNumRows())
        return;
    mScrollOffsets.resize(mColumns.size(), 0);
    const juce::Font font = RowFont();
    for (std::size_t k = 0; k < mColumns.size(); ++k)
    {
        const juce::String text = juce::String::fromUTF8(mModel.GetCellText(row, static_cast<int>(k)).c_str());
        const int d = GetColumnTextWidth(k) - static_cast<int>(std::ceil(font.getStringWidthFloat(text)));
        if (d <= 0)
            mScrollOffsets[k] = std::max(d, offset);
    }
    RepaintRow(mHoveredRow);
}

// Ctrl counts as a popup click. On Windows and Linux JUCE treats Ctrl as the command key too, so
// there a Ctrl click sets both flags.
void ResultList::mouseUp(const juce::MouseEvent& event)
{
    const auto keys = juce::ModifierKeys::currentModifiers;
    RecordClick(event.x, event.y, event.mods.isPopupMenu() || event.mods.isCtrlDown(), keys.isCommandDown(),
                keys.isShiftDown());
}

// Command toggles one row; shift replaces the selection with the range between the last selected
// row and the clicked one. Anchor 5 and row 2 give 2, 3, 4, 5. The range is added in ascending
// order, so its highest row is the next anchor. modifierSelection tells the caller whether either
// case applied.
void ResultList::ApplyClickSelection(int row, bool command, bool shift, bool& modifierSelection)
{
    modifierSelection = false;
    if (mMultipleSelection && command)
    {
        if (IsRowSelected(row))
            RemoveRowFromSelection(row);
        else
            AddRowToSelection(row);
        modifierSelection = true;
    }
    else if (mMultipleSelection && shift && !mSelection.empty())
    {
        const int anchor = mSelection.back();
        mSelection.clear();
        for (int r = std::min(anchor, row); r <= std::max(anchor, row); ++r)
            AddRowToSelection(r);
        repaint();
        modifierSelection = true;
    }
}

void ResultList::RecordClick(int x, int y, bool popup, bool command, bool shift)
{
    // The release that ends a drag is used up here and does not count as a click.
    if (mDragging)
    {
        mDragging = false;
        return;
    }
    const int row = GetRowAt(y);
    const int count = mModel.GetNumRows();
    // A release dragged out above or below the list acts on the first row.
    const int clicked = row == -1 ? 0 : std::min(row, count);
    const auto now = mNow();
    // timerCallback sets mClickedRow back to -1, so a second click counts as double only while the
    // first is still pending. With double clicks enabled it returns at once and leaves the report
    // to the timer already running.
    if (now - mLastClickTime < std::chrono::microseconds(400000) && clicked == mClickedRow)
    {
        mDoubleClick = true;
        if (mDoubleClickEnabled)
            return;
    }
    // Covers clicks on the extra rows and on an empty list, where clicked and count are both 0.
    if (clicked >= count)
        return;
    mLastClickTime = now;
    mPopupClick = popup;
    mClickedRow = clicked;
    mClickX = x;
    mCommandHeld = command;
    mShiftHeld = shift;
    bool modifierSelection = false;
    ApplyClickSelection(clicked, command, shift, modifierSelection);
    // Selection changes are announced right away, before ResolveClick, so listeners hear of the
    // new selection ahead of the row click.
    if (modifierSelection)
        NotifySelectionChanged(mSelection);
    else if (IsRowSelectable(clicked))
    {
        if (mModel.GetCellText(clicked, 0).empty())
            return;
        mSelection = {clicked};
        mHighlightedRow = -1;
        repaint();
        NotifySelectionChanged(mSelection);
    }
    ResolveClick();
}

// A single click cannot be told from the first half of a double click until the wait is over.
// Without double clicks the handler runs directly, within the mouse release.
void ResultList::ResolveClick()
{
    if (mDoubleClickEnabled)
        startTimer(kClickTimer, kDoubleClickMs);
    else
        timerCallback(kClickTimer);
}

// Filters what listeners get to hear. Rows with an empty first cell are treated as blank, popup
// clicks need mPopupClickAsClick, and clicks with a modifier in a multiple selection are dropped
// because they have already changed the selection.
void ResultList::HandleRowClick(int kind)
{
    if (mModel.GetCellText(mClickedRow, 0).empty())
        return;
    if (kind == kDoubleClick)
    {
        if (IsRowSelectable(mClickedRow))
            NotifyRowClicked(mClickedRow, kDoubleClick);
        return;
    }
    if (kind == kPopupClick && !mPopupClickAsClick)
        return;
    if (mMultipleSelection && (mCommandHeld || (mShiftHeld && !mSelection.empty())))
        return;
    if (!IsRowSelectable(mClickedRow))
        return;
    mScrollTime = 0.0f;
    NotifyRowClicked(mClickedRow, kind);
}

void ResultList::timerCallback(int timerId)
{
    try
    {
        if (timerId == kClickTimer)
        {
            // Makes the repeating timer fire once per click.
            stopTimer(kClickTimer);
            const bool wasDouble = mDoubleClick;
            const int kind = mDoubleClick ? kDoubleClick : (mPopupClick ? kPopupClick : kSingleClick);
            HandleRowClick(kind);
            if (wasDouble)
                mListDoubleClicked();
            // The click state is cleared after the handlers, since HandleRowClick reads the row
            // and the modifier flags.
            mDoubleClick = mPopupClick = mCommandHeld = mShiftHeld = false;
            mClickedRow = -1;
            mClickX = 0;
        }
        else if (timerId == kScrollTextTimer)
        {
            // The text rests, moves, then rests again. With a delay of 1000, a duration of 600 and
            // an overflow of -30, the offset is 0 until 1000, -15 at 1300 and -30 from 1600; the
            // cycle restarts after 2600.
            float p = mScrollDuration > 0.0f ? (mScrollTime - mScrollDelay) / mScrollDuration : 0.0f;
            p = std::clamp(p, 0.0f, 1.0f);
            UpdateScrollOffsets(mScrollingRow, static_cast<int>(p * static_cast<float>(mLargestOverflow)));
            mScrollTime += mScrollStep;
            if (mScrollTime > 2.0f * mScrollDelay + mScrollDuration)
                mScrollTime = 0.0f;
        }
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "ResultList timer: ", e.what());
    }
}

// Returning false leaves the key to other components. An enabled delete key is consumed even when
// nothing is selected.
bool ResultList::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::deleteKey)
    {
        if (!mDeleteKeyEnabled)
            return false;
        NotifyDeleteRequested(mSelection);
        return true;
    }
    if (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey)
        return MoveSelection(key == juce::KeyPress::upKey);
    return false;
}

// Moves from the most recently selected row and wraps at both ends; with no selection either key
// picks row 0. The outcome is a single selected row, reported like a mouse click.
bool ResultList::MoveSelection(bool up)
{
    const int count = mModel.GetNumRows();
    if (count == 0)
        return false;
    int row = 0;
    bool wrapped = false;
    if (!mSelection.empty())
    {
        row = mSelection.back() + (up ? -1 : 1);
        if (row < 0)
        {
            row = count - 1;
            wrapped = true;
        }
        else if (row >= count)
        {
            row = 0;
            wrapped = true;
        }
        if (mZoomableParent)
        {
            // A normal step may scroll by up to one and a half rows, 30 pixels at height 20. A
            // wrap has to cross the whole list, so its limit is the full row count. The cap keeps
            // the cast within int range.
            const double f = wrapped ? static_cast<double>(count) : 1.5;
            const double speed = std::min(f * GetRowHeight(), 2147483647.0);
            AutoScrollTowardsRow(row, 3 * GetRowHeight(), static_cast<int>(speed));
        }
    }
    mPopupClick = mCommandHeld = mShiftHeld = false;
    mClickX = 0;
    mClickedRow = row;
    mSelection = {row};
    mHighlightedRow = -1;
    repaint();
    NotifySelectionChanged(mSelection);
    // Stops the timer of an earlier click so that only the new row is resolved.
    stopTimer(kClickTimer);
    ResolveClick();
    repaint();
    return true;
}

// Begins a drag once the pointer has moved 7 pixels. The modifier rules are applied to mSelection
// temporarily to find the rows to drag, then the saved selection is put back without notifying
// listeners.
void ResultList::mouseDrag(const juce::MouseEvent& event)
{
    if (!mDragEnabled || mDragging)
        return;
    if (juce::roundToInt(event.getDistanceFromDragStart()) < 7)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (!container)
        return;
    const int row = GetRowAt(event.y);
    const int count = mModel.GetNumRows();
    if (row < 0 || row >= count)
        return;
    // Set before the row limit is checked, so the release is swallowed by RecordClick even if too
    // many rows were selected.
    mDragging = true;
    const std::vector<int> saved = mSelection;
    const auto keys = juce::ModifierKeys::currentModifiers;
    bool modifierSelection = false;
    ApplyClickSelection(row, keys.isCommandDown(), keys.isShiftDown(), modifierSelection);
    if (!modifierSelection && !IsRowSelected(row))
    {
        mSelection = {row};
        mHighlightedRow = -1;
        repaint();
    }
    if (!mSelection.empty() && static_cast<int>(mSelection.size()) <= GetMaxDragRows() && count > 0)
    {
        mDraggedRows = mSelection;
        // Sorting puts the rows in the image in list order, whatever order they were selected in.
        std::sort(mDraggedRows.begin(), mDraggedRows.end());
        const int rowH = GetRowHeight();
        const int w = getWidth();
        const int margin = static_cast<int>(w * 0.025);
        const int n = static_cast<int>(mDraggedRows.size());
        juce::Image image(juce::Image::ARGB, std::max(1, w - margin), std::max(1, n * rowH), true);
        {
            juce::Graphics g(image);
            g.fillAll(mBgActiveColour.withMultipliedAlpha(0.5f));
            g.setFont(RowFont());
            g.setColour(mTextActiveColour.withMultipliedAlpha(0.6f));
            for (int i = 0; i < n; ++i)
            {
                const int dragged = mDraggedRows[static_cast<std::size_t>(i)];
                if (dragged < 0 || dragged >= count)
                    continue;
                g.drawText(juce::String::fromUTF8(mModel.GetCellText(dragged, 0).c_str()), margin, i * rowH,
                           w / 2 - margin, rowH, juce::Justification::centredLeft, false);
                g.drawText(juce::String::fromUTF8(mModel.GetCellText(dragged, 1).c_str()), w / 2, i * rowH,
                           w / 2 - margin, rowH, juce::Justification::centredLeft, false);
            }
        }
        const int downRow = GetRowAt(event.getMouseDownY());
        const int downIndex = downRow == -1 ? 0 : std::min(downRow, count);
        const auto it = std::find(mDraggedRows.begin(), mDraggedRows.end(), downIndex);
        // Position of the pressed row within the image; if that row is not being dragged, the last
        // one stands in.
        const int j = it == mDraggedRows.end() ? n - 1 : static_cast<int>(it - mDraggedRows.begin());
        // Places the middle of that row under the pointer. For height 20 and j = 2 the offset is
        // 10 - 60 = -50, and the third row's centre lies 50 pixels down the image.
        const juce::Point<int> offset(-juce::roundToInt(event.getMouseDownX()), rowH / 2 - (j + 1) * rowH);
        // Restored before the call, so StartRowsDrag must take the rows from mDraggedRows rather
        // than mSelection.
        mSelection = saved;
        StartRowsDrag(*container, image, offset);
        return;
    }
    mSelection = saved;
}

void ResultList::PaintSmartComponent(juce::Graphics& g)
{
    if (!mInitialised)
        return;
    g.fillAll(juce::Colour(GetBackgroundColour()));
    const int rowH = GetRowHeight();
    const int w = getWidth();
    const int pad = static_cast<int>(w * mHorizontalMargin);
    const int first = GetFirstVisibleRow();
    const int end = GetLastVisibleRow();
    const auto clip = g.getClipBounds();
    const juce::Colour textColour(GetTextColour());
    const juce::Colour separator = WithAlphaScaled(textColour, 0.1f);
    const juce::Font font = RowFont();
    const juce::Font iconFont = ListFont(FontNames::kIconFont, 1.3f * static_cast<float>(w) * mFontSizeRatio);
    const std::size_t columnCount = mColumns.size();
    for (int row = first; row < end; ++row)
    {
        const juce::Rectangle<int> band(pad, row * rowH, w, rowH);
        // The band is shifted to x 0 for this test because it starts at the margin; a dirty area
        // inside the left margin still counts as touching the row.
        if (!band.withX(0).intersects(clip))
            continue;
        const bool selected = IsRowSelected(row);
        const bool hovered = row == mHoveredRow || row == mHighlightedRow;
        if (selected)
            g.setColour(mBgActiveColour);
        else if (hovered)
            g.setColour(mBgHoverColour);
        if (selected || hovered)
            g.fillRect(band);
        g.setColour(separator);
        g.drawRect(pad, (row + 1) * rowH - 1, w, 1, 1);

        g.setFont(font);
        juce::Colour primary = textColour;
        juce::Colour secondary = mTextGreyColour;
        AdjustRowColours(primary, secondary, row);
        if (selected)
            primary = secondary = mTextActiveColour;
        else if (hovered)
            primary = secondary = mTextHoverColour;
        const bool selectable = IsRowSelectable(row);
        if (!selectable)
        {
            primary = WithAlphaScaled(primary, 0.5f);
            // Built from the primary colour that has just been halved, so alpha 200 gives 100 for
            // the first column and 50 for the others.
            secondary = WithAlphaScaled(primary, 0.5f);
            if (!mNonClickableIcon.empty() && columnCount > 0)
            {
                g.setColour(primary);
                g.setFont(iconFont);
                g.drawText(juce::String::fromUTF8(mNonClickableIcon.c_str()), mColumns[0].textX, row * rowH,
                           GetColumnTextWidth(0) - rowH / 2, rowH, juce::Justification::centredRight, false);
                g.setFont(font);
            }
        }
        for (std::size_t k = 0; k < columnCount; ++k)
        {
            const auto& column = mColumns[k];
            int textWidth = GetColumnTextWidth(k);
            // Leaves room for the icon at the right end of the first column.
            if (k == 0 && !selectable)
                textWidth -= rowH;
            g.setColour(k == 0 ? primary : secondary);
            const juce::String text = juce::String::fromUTF8(mModel.GetCellText(row, static_cast<int>(k)).c_str());
            const int offset =
                (row == mScrollingRow && k < mScrollOffsets.size()) ? mScrollOffsets[k] : 0;
            if (offset == 0)
            {
                g.drawText(text, column.textX, row * rowH, textWidth, rowH,
                           juce::Justification(column.justification), true);
                continue;
            }
            // The clip keeps shifted text inside its column, and the saved state lifts it again
            // for the next cell. For width 100 and offset -30, the text starts 30 pixels further
            // left in a box 130 wide, so its right edge stays on the column's.
            juce::Graphics::ScopedSaveState state(g);
            g.reduceClipRegion(column.textX, row * rowH, std::max(0, textWidth), rowH);
            g.drawText(text, column.textX + offset, row * rowH, std::max(0, textWidth - offset), rowH,
                       juce::Justification(column.justification), !mScrollOverflowingText);
        }
    }
}

}  // namespace Quarvin::JuceQuarvinLib::Controls
