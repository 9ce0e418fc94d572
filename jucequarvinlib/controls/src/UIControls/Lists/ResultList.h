#pragma once
// The multi-column list the bigger views stand on. It draws rows that a row
// model supplies, tracks hover, selection and a highlighted row, and resolves
// releases into single, double and popup clicks; listeners and subclasses
// decide what they mean.

#include "DeclarativeUI/SmartComponent.h"
#include "UIControls/Lists/ResultListStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Controls
{

class ZoomableComponent;

// The rows of a result list.
class ISRows
{
public:
    virtual ~ISRows() = default;
    virtual int GetNumRows() const = 0;
    // Empty for a row outside [0, GetNumRows()).
    virtual std::string GetCellText(int row, int column) const = 0;
    // Called by the model after its rows changed.
    virtual void OnRowsChanged() = 0;
};

// A row model over a vector; Row::GetText(column) gives a cell.
template <typename Row>
class SRows : public ISRows
{
public:
    int GetNumRows() const override { return static_cast<int>(mRows.size()); }
    std::string GetCellText(int row, int column) const override
    {
        if (row < 0 || row >= GetNumRows())
            return {};
        return mRows[static_cast<std::size_t>(row)].GetText(column);
    }

protected:
    std::vector<Row> mRows;
};

class ResultList : public DeclarativeUI::SmartComponent, public juce::MultiTimer
{
public:
    enum EClickKind : int
    {
        kDoubleClick = 0,
        kSingleClick = 1,
        kPopupClick = 2,
    };
    static constexpr int kClickTimer = 0;
    static constexpr int kScrollTextTimer = 1;
    static constexpr int kDoubleClickMs = 400;
    static constexpr int kUnlimitedSpeed = 2147483647;

    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnResultListRowClicked(int row, int kind) = 0;
        virtual void OnResultListDeleteRequested(std::vector<int>& rows) = 0;
        virtual void OnResultListRowEvent(int, int, bool) {}
        virtual void OnResultListSelectionChanged(std::vector<int>& selection) = 0;
        virtual void OnResultListRowHovered(int row) = 0;
    };

    using Clock = std::function<std::chrono::system_clock::time_point()>;

    ResultList(const std::string& name, const SResultListInfos& style, ISRows& rows);
    ~ResultList() override;

    // juce::Component
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void parentHierarchyChanged() override;
    bool keyPressed(const juce::KeyPress& key) override;
    // SmartComponent
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateLayout() override;

    virtual void HandleRowClick(int kind);
    virtual bool IsRowSelectable(int row) const;
    virtual void NotifyDeleteRequested(std::vector<int>& rows);
    virtual void NotifyRowEvent(int a, int b, bool flag);
    virtual void NotifyRowClicked(int row, int kind);
    virtual void NotifySelectionChanged(std::vector<int>& selection);
    virtual void NotifyRowHovered(int row);
    void timerCallback(int timerId) override;
    virtual void SetSelection(const std::vector<int>& rows, bool scrollToRow);
    virtual void SetHighlightedRow(int row);
    virtual int GetColumnTextWidth(std::size_t column) const;
    virtual void AdjustRowColours(juce::Colour& primary, juce::Colour& secondary, int row);
    virtual void ResizeToRows();
    virtual int GetMaxDragRows() const { return 128; }
    virtual void StartRowsDrag(juce::DragAndDropContainer& container, const juce::Image& image,
                               juce::Point<int> offset);

    void AddListener(IListener* listener) { mListeners.insert(listener); }
    void RemoveListener(IListener* listener) { mListeners.erase(listener); }
    int GetRowHeight() const;
    int GetRowAt(int y) const;
    int GetRowTop(int row) const;
    bool IsRowSelected(int row) const;
    const std::vector<int>& GetSelection() const { return mSelection; }
    void ClearSelection();
    void AddRowToSelection(int row);
    void RemoveRowFromSelection(int row);
    int GetHighlightedRow() const { return mHighlightedRow; }
    int GetHoveredRow() const { return mHoveredRow; }
    void ScrollRowIntoView(int row);
    void AutoScrollTowardsRow(int row, int border, int speed);
    int GetFirstVisibleRow() const;
    int GetLastVisibleRow() const;
    void RowsChanged();
    ZoomableComponent* GetZoomableParent() const { return mZoomableParent; }
    const std::vector<SResultListColumn>& GetColumns() const { return mColumns; }
    const std::vector<int>& GetScrollOffsets() const { return mScrollOffsets; }
    bool IsInitialised() const { return mInitialised; }

    // The clock of click timing; tests replace it.
    void SetClock(Clock clock) { mNow = std::move(clock); }
    // Records a release at (x, y) with the given modifiers: the body of mouseUp.
    void RecordClick(int x, int y, bool popup, bool command, bool shift);
    // A hover at y: the body of mouseMove.
    void HoverAt(int y);
    // Moves the selection by the arrow keys: the body of keyPressed.
    bool MoveSelection(bool up);

protected:
    juce::Font RowFont() const;
    void UpdateScrollOffsets(int row, int offset);
    void ResolveClick();
    void RepaintRow(int row);
    int TextOverflow(int row) const;

    std::set<IListener*> mListeners;
    ISRows& mModel;
    bool mInitialised = false;
    Clock mNow;
    std::chrono::system_clock::time_point mLastClickTime;
    bool mPopupClick = false;
    bool mCommandHeld = false;
    bool mShiftHeld = false;
    int mClickedRow = -1;
    int mClickX = 0;
    bool mDoubleClick = false;
    juce::Colour mTextHoverColour;
    juce::Colour mTextActiveColour;
    juce::Colour mTextGreyColour;
    juce::Colour mBgHoverColour;
    juce::Colour mBgActiveColour;
    juce::Colour mBarColour;
    std::string mFontName;
    float mFontSizeRatio;
    float mRowHeight;
    float mHorizontalMargin;
    bool mMultipleSelection = true;
    bool mDeleteKeyEnabled = true;
    std::vector<int> mSelection;
    int mHoveredRow = -1;
    int mHighlightedRow = -1;
    int mExtraRows = 1;
    std::vector<SResultListColumn> mColumns;
    ZoomableComponent* mZoomableParent = nullptr;
    bool mUpdating = false;
    bool mScrollOverflowingText = false;
    float mScrollDelay = 500.0f;
    float mScrollStep = 30.0f;
    float mScrollMsPerPixel = 20.0f;
    float mScrollDuration = 0.0f;
    int mLargestOverflow = 0;
    int mScrollingRow = -1;
    float mScrollTime = 0.0f;
    std::vector<int> mScrollOffsets;
    std::string mNonClickableIcon;
    bool mDoubleClickEnabled = true;
    bool mPopupClickAsClick = false;
    std::vector<int> mDraggedRows;
    bool mDragging = false;
    bool mDragEnabled = false;
    boost::signals2::signal<void()> mListChanged;
    boost::signals2::signal<void()> mListDoubleClicked;

private:
    int DeclaredWidth() const;
    // The selection change of a click on row with the modifiers; true when
    // the change was a modifier (Command or Shift) selection.
    void ApplyClickSelection(int row, bool command, bool shift, bool& modifierSelection);
};

}  // namespace Quarvin::JuceQuarvinLib::Controls
