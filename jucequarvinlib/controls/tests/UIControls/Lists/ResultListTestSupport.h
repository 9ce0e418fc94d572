/*
 * Lets tests drive a two-column result list without a real model, real waiting or a real user. A
 * test fills the rows, builds the list on them, adds the recorder and then compares what was
 * recorded. The list reads the same rows object throughout, so the rows must outlive it. Time
 * stands still until a test advances it, which makes double-click timing exact.
 */
#pragma once
// A result list over plain text rows, its settings open to the tests, and a
// listener that records what the list reports.

#include "UIControls/Lists/ResultList.h"

#include <chrono>
#include <string>
#include <vector>

namespace ResultListTests
{

using namespace Quarvin::JuceQuarvinLib::Controls;

struct TextRow
{
    std::string first;
    std::string second;
    std::string GetText(int column) const { return column == 0 ? first : second; }
};

class TextRows : public SRows<TextRow>
{
public:
    // Replaces the rows without telling the list, so a list that is already laid out keeps its old
    // height until RowsChanged is called on it.
    void Fill(int count)
    {
        mRows.clear();
        for (int i = 0; i < count; ++i)
            mRows.push_back({"Row " + std::to_string(i), "Detail " + std::to_string(i)});
    }
    // The row must already exist; call Fill first.
    void SetFirst(int row, const std::string& text) { mRows[static_cast<std::size_t>(row)].first = text; }
    void OnRowsChanged() override {}
};

// Hover and active backgrounds differ, so a single pixel shows which band was painted. The row
// height must match the one the tests compute positions with.
inline SResultListInfos TestStyle()
{
    SResultListInfos style;
    style.font = "Inter-Regular.otf";
    style.fontSize = 12.0f;
    style.rowHeight = 20.0f;
    style.bgHoverColour = juce::Colour(0xFF303030u);
    style.bgActiveColour = juce::Colour(0xFF2060C0u);
    style.textHoverColour = juce::Colour(0xFFFFFFFFu);
    style.textActiveColour = juce::Colour(0xFFFFFFFFu);
    style.textGreyColour = juce::Colour(0xFF909090u);
    style.barColour = juce::Colour(0xFF505050u);
    return style;
}

class OpenList : public ResultList
{
public:
    explicit OpenList(ISRows& rows) : ResultList("List", TestStyle(), rows)
    {
        SResultListColumn first;
        first.widthRatio = 0.5f;
        SResultListColumn second;
        second.widthRatio = 0.5f;
        // The columns must be in place before the layout below; each takes half of the 200 pixels.
        mColumns = {first, second};
        // The lambda reads `now` afresh at each call, so Advance takes effect at once.
        SetClock([this] { return now; });
        setBounds(0, 0, 200, 100);
        UpdateAfterChildrenLoading();
        UpdateLayout();
    }
    void Advance(int ms) { now += std::chrono::milliseconds(ms); }
    bool IsRowSelectable(int row) const override
    {
        return std::find(unselectable.begin(), unselectable.end(), row) == unselectable.end();
    }

    using ResultList::mDoubleClickEnabled;
    using ResultList::mExtraRows;
    using ResultList::mMultipleSelection;
    using ResultList::mPopupClickAsClick;
    using ResultList::mScrollOverflowingText;
    std::chrono::system_clock::time_point now{std::chrono::seconds(1000)};
    std::vector<int> unselectable;
};

struct Recorder : ResultList::IListener
{
    void OnResultListRowClicked(int row, int kind) override { clicks.push_back({row, kind}); }
    // Keeps the last request only, unlike the click and hover lists, which grow.
    void OnResultListDeleteRequested(std::vector<int>& rows) override { deleted = rows; }
    void OnResultListSelectionChanged(std::vector<int>&) override { ++selectionChanges; }
    void OnResultListRowHovered(int row) override { hovered.push_back(row); }

    std::vector<std::pair<int, int>> clicks;
    std::vector<int> deleted;
    std::vector<int> hovered;
    int selectionChanges = 0;
};

}  // namespace ResultListTests
