/*
 * Declares a header that listens to its own child components and passes the results on through a
 * listener interface of its own. Setup goes through GetColumns() first, then
 * UpdateAfterChildrenLoading; from then on clicks, menu results and SetSortOrder all meet in
 * SelectColumn and the two Notify methods.
 */
#pragma once
// The column header above a result list: an optional title line, one title
// per column, the sort direction on a button and a column whose content can
// be switched through a menu.

#include "DeclarativeUI/SmartComponent.h"
#include "UIControls/Lists/ResultListStyle.h"

#include <set>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Controls
{

class ResultListHeader : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnResultListHeaderChoiceChanged(int column, int choice, bool flag) = 0;
        // choice is the column's current choice index, and order is false for sort order 0 and
        // true otherwise.
        virtual void OnResultListHeaderSortChanged(int column, int choice, bool order) = 0;
    };

    ResultListHeader(const std::string& name, const SResultListInfos& style);
    ~ResultListHeader() override;

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateLayout() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    void AddListener(IListener* listener) { mListeners.insert(listener); }
    void RemoveListener(IListener* listener) { mListeners.erase(listener); }
    void SelectColumn(std::size_t column);
    void SetColumnChoice(std::size_t column, std::size_t choice);
    uint64_t GetColumnChoice(std::size_t column) const;
    void SetSortOrder(std::size_t column, uint8_t order);
    // The menu result of a select button: choice index result - 1, 0 = dismissed.
    void ApplyMenuChoice(std::size_t column, int result);

    // Only stores the text; the caller has to trigger the repaint. An empty title also removes the
    // band reserved above the columns.
    void SetTitle(const std::string& title) { mTitle = title; }
    void SetSubtitle(const std::string& subtitle) { mSubtitle = subtitle; }
    // Gives out the live vector. Columns added after UpdateAfterChildrenLoading have no parts
    // looked up and no listener attached.
    std::vector<SResultListColumn>& GetColumns() { return mColumns; }
    std::size_t GetSelectedColumn() const { return mSelectedColumn; }

protected:
    void NotifySortChanged(std::size_t column);
    void NotifyChoiceChanged(std::size_t column, int choice);
    void ShowSortGlyph(SResultListColumn& column);
    juce::Colour ColumnColour(std::size_t column) const;

    // Not owned: a listener has to remove itself before it is destroyed. Adding one twice has no
    // effect, and the call order follows pointer values, not registration.
    std::set<IListener*> mListeners;
    bool mInitialised = false;
    std::string mTitle;
    std::string mSubtitle;
    bool mDisplayTitle;
    juce::Colour mTitleColour;
    juce::Colour mHeaderColour;
    juce::Colour mBarColour;
    juce::Colour mTextActiveColour;
    juce::Colour mTextGreyColour;
    std::string mTitleFontName;
    std::string mFontName;
    // Both font sizes start as the style's values and become fractions of the width in
    // UpdateAfterChildrenLoading.
    float mTitleFontSize;
    float mFontSize;
    float mScrollbarWidth;
    float mHorizontalMargin;
    float mWidthAtLoad = 0.0f;
    // Stays 0 while there are no columns, so check it against mColumns.size() before indexing.
    std::size_t mSelectedColumn = 0;
    std::vector<SResultListColumn> mColumns;
};

}  // namespace Quarvin::JuceQuarvinLib::Controls
