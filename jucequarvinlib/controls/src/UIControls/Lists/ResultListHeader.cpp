/*
 * Turns clicks on column titles, sort buttons and select buttons into column selection, sort flips
 * and menu choices, and paints the title line, the plain column titles and the rules around them.
 * The shared state is mColumns plus mSelectedColumn: handlers change an entry there first, and
 * then tell the listeners. The columns have to be filled before UpdateAfterChildrenLoading, which
 * looks up their child components by name and starts listening to them. UpdateLayout works out the
 * column positions that painting reads, so it has to run before a paint and again after a width
 * change.
 */
#include "UIControls/Lists/ResultListHeader.h"

#include "Widgets/Button.h"

#include "CLog.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quarvin::JuceQuarvinLib::Controls
{

using DeclarativeUI::SmartComponent;

ResultListHeader::ResultListHeader(const std::string& name, const SResultListInfos& style)
    : SmartComponent(name),
      mDisplayTitle(style.displayTitle),
      mTitleColour(style.titleColour),
      mHeaderColour(style.headerColour),
      mBarColour(style.barColour),
      mTextActiveColour(style.textActiveColour),
      mTextGreyColour(style.textGreyColour),
      mTitleFontName(style.titleFont),
      mFontName(style.font),
      mTitleFontSize(style.titleFontSize),
      mFontSize(style.fontSize),
      mScrollbarWidth(style.scrollbarWidth),
      mHorizontalMargin(style.paddingX)
{
    // Both slots capture this and parse with ParseListSlotColour, so text that is no hex number
    // sets transparent white and does not keep the old colour.
    RegisterSlot<void(const std::string&)>("SetTitleColor", DeclarativeUI::e_void_string,
                                           [this](const std::string& text) {
                                               mTitleColour = ParseListSlotColour(text);
                                               repaint();
                                           });
    // In this class only the subtitle is drawn in this colour; the selected column takes
    // GetTextColour().
    RegisterSlot<void(const std::string&)>("SetTextActiveColor", DeclarativeUI::e_void_string,
                                           [this](const std::string& text) {
                                               mTextActiveColour = ParseListSlotColour(text);
                                               repaint();
                                           });
}

ResultListHeader::~ResultListHeader()
{
    // The slots registered in the constructor capture this, so incoming connections are dropped
    // before the members they write to go away.
    DisconnectAllIncoming();
    for (auto& column : mColumns)
    {
        // The parts hold this header as a raw listener pointer and would call a destroyed object
        // if it stayed registered. The column pointers are raw too, so the parts must still exist
        // at this point.
        if (column.sortButton)
            column.sortButton->RemoveListener(this);
        if (column.selectButton)
            column.selectButton->RemoveListener(this);
        if (column.headerComponent)
            column.headerComponent->RemoveListener(this);
    }
}

void ResultListHeader::UpdateAfterChildrenLoading()
{
    // Turns the font sizes from the style into fractions of the current width, which painting
    // multiplies by the width again: size 16 at width 400 becomes 0.04 and draws at 32 when the
    // header is 800 wide. A second call would divide twice.
    if (getWidth() > 0)
    {
        mTitleFontSize /= static_cast<float>(getWidth());
        mFontSize /= static_cast<float>(getWidth());
    }
    const std::string name = getName().toStdString();
    // Child names count from 1 while the vector counts from 0: in a header named "Hits", column 0
    // looks for "Hits Sort Button 1", "Hits Sel Button 1" and "Hits Header Component 1". A part
    // that isn't found, or is no Button where one is needed, stays null, hence the null checks
    // elsewhere.
    for (std::size_t k = 0; k < mColumns.size(); ++k)
    {
        auto& column = mColumns[k];
        const std::string number = std::to_string(k + 1);
        column.sortButton = dynamic_cast<Button*>(FindChild(name + " Sort Button " + number, true));
        column.selectButton = dynamic_cast<Button*>(FindChild(name + " Sel Button " + number, true));
        column.headerComponent = FindChild(name + " Header Component " + number, true);
        // The casts give the braced list a single element type; without them the loop would not
        // compile.
        for (SmartComponent* part : {static_cast<SmartComponent*>(column.sortButton),
                                     static_cast<SmartComponent*>(column.selectButton), column.headerComponent})
            if (part)
                part->AddListener(this);
    }
    // Sets the starting colours and button visibility without telling listeners. Painting does
    // nothing until the flag below is set.
    SelectColumn(0);
    mInitialised = true;
}

void ResultListHeader::InitAfterAllGUILoaded(SmartComponent*)
{
    mWidthAtLoad = static_cast<float>(getWidth());
}

void ResultListHeader::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    for (auto& column : mColumns)
    {
        if (column.sortButton)
            column.sortButton->UpdateLayout();
        if (column.selectButton)
            column.selectButton->UpdateLayout();
    }
    // Fills x, width, textX and textWidth of each column, which PaintSmartComponent uses as they
    // are.
    LayoutResultListColumns(mColumns, getWidth(), mHorizontalMargin);
}

// Colour for sort buttons and header components. Titles painted directly differ: unselected ones
// use mHeaderColour, not the grey.
juce::Colour ResultListHeader::ColumnColour(std::size_t column) const
{
    return column == mSelectedColumn ? juce::Colour(GetTextColour()) : mTextGreyColour;
}

// Moves the selection and refreshes the parts of every column, since the old and the new column
// both change colour. An index out of range keeps the selection but still refreshes. Listeners are
// not told here; callers do that themselves.
void ResultListHeader::SelectColumn(std::size_t column)
{
    if (column < mColumns.size())
        mSelectedColumn = column;
    for (std::size_t i = 0; i < mColumns.size(); ++i)
    {
        auto& entry = mColumns[i];
        const uint32_t colour = ColumnColour(i).getARGB();
        if (entry.sortButton)
        {
            entry.sortButton->SetTextColours(colour, colour, DeclarativeUI::kColourNotSet);
            entry.sortButton->UpdateText();
            // Only a column with a header component hides its sort button while unselected,
            // because the component itself can still be clicked to select it. Without one, the
            // button is left visible.
            if (entry.headerComponent)
                entry.sortButton->setVisible(i == mSelectedColumn);
            entry.sortButton->repaint();
        }
    }
    for (std::size_t i = 0; i < mColumns.size(); ++i)
        if (auto* header = mColumns[i].headerComponent)
        {
            header->SetTextColour(ColumnColour(i));
            header->repaint();
        }
}

void ResultListHeader::ShowSortGlyph(SResultListColumn& column)
{
    if (column.sortButton)
    {
        column.sortButton->SetText(std::string(SortGlyph(column.sortOrder)));
        column.sortButton->UpdateText();
        column.sortButton->repaint();
    }
}

// Expects a valid index, which callers check beforehand. Listeners get the order as a bool: 0 is
// false, anything else true.
void ResultListHeader::NotifySortChanged(std::size_t column)
{
    const auto& entry = mColumns[column];
    for (auto* listener : mListeners)
        listener->OnResultListHeaderSortChanged(static_cast<int>(column), static_cast<int>(entry.choiceIndex),
                                                entry.sortOrder != 0);
}

void ResultListHeader::NotifyChoiceChanged(std::size_t column, int choice)
{
    for (auto* listener : mListeners)
        listener->OnResultListHeaderChoiceChanged(static_cast<int>(column), choice, true);
}

// Finds the column that owns the clicked part and acts by its kind. A first click on another
// column only selects it and keeps its stored order; a click on the selected column flips the
// order between 0 and 1.
void ResultListHeader::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // A null component would otherwise compare equal to the missing, null part of some column.
    if (!component)
        return;
    for (std::size_t k = 0; k < mColumns.size(); ++k)
    {
        auto& column = mColumns[k];
        if (component == column.sortButton)
        {
            // Compared before SelectColumn runs; afterwards k would always be the selected column
            // and each click would flip. Listeners are also told before the selection moves, so
            // GetSelectedColumn() still returns the previous column during that call.
            if (k == mSelectedColumn)
                column.sortOrder = column.sortOrder == 0 ? 1 : 0;
            ShowSortGlyph(column);
            NotifySortChanged(k);
            SelectColumn(k);
            return;
        }
        if (component == column.selectButton)
        {
            // With one choice or none there is nothing to switch, so no menu opens.
            if (column.choices.size() <= 1)
                return;
            juce::PopupMenu menu;
            // Item ids start at 1 because JUCE reports 0 for a dismissed menu; ApplyMenuChoice
            // takes the 1 off again.
            for (std::size_t i = 0; i < column.choices.size(); ++i)
                menu.addItem(static_cast<int>(i) + 1, juce::String::fromUTF8(column.choices[i].c_str()), true,
                             i == column.choiceIndex);
            // The menu answers after this method has returned, and the header may be gone by then;
            // the SafePointer turns null in that case and the result is dropped.
            juce::Component::SafePointer<ResultListHeader> safe(this);
            menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(column.selectButton),
                               [safe, k](int result) {
                                   if (safe)
                                       safe->ApplyMenuChoice(k, result);
                               });
            return;
        }
        if (component == column.headerComponent)
        {
            if (k == mSelectedColumn)
            {
                column.sortOrder = column.sortOrder == 0 ? 1 : 0;
                ShowSortGlyph(column);
            }
            else
            {
                // Unlike the sort button, a header component moves the selection first and reports
                // choice 0 before the sort change, so listeners already see the new column.
                SelectColumn(k);
                NotifyChoiceChanged(k, 0);
            }
            NotifySortChanged(k);
            repaint();
            return;
        }
    }
}

// Range checks are repeated here because the columns or choices may have changed while the menu
// was open. With three choices, result 3 picks index 2 and result 4 is ignored. The entry is
// updated before listeners hear of it, and a sort change follows only if the column was not
// selected yet. Exceptions, including those from listeners, end in the log and don't reach the
// menu callback.
void ResultListHeader::ApplyMenuChoice(std::size_t column, int result)
{
    try
    {
        if (result <= 0 || column >= mColumns.size())
            return;
        auto& entry = mColumns[column];
        const auto choice = static_cast<std::size_t>(result - 1);
        if (choice >= entry.choices.size())
            return;
        entry.choiceIndex = choice;
        entry.choiceText = entry.choices[choice];
        NotifyChoiceChanged(column, result - 1);
        if (column != mSelectedColumn)
        {
            SelectColumn(column);
            NotifySortChanged(column);
        }
        // A header component receives the new choiceText during painting, so this repaint is what
        // brings it up to date.
        repaint();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "ResultListHeader menu: ", e.what());
    }
}

void ResultListHeader::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    for (auto& column : mColumns)
        if (component != nullptr && component == column.headerComponent)
        {
            component->SetTextColour(juce::Colour(GetTextColour()));
            component->repaint();
        }
}

// Undoes the hover colour by asking ColumnColour again, so a column selected while hovered keeps
// the selected colour.
void ResultListHeader::onSmartComponentMouseExit(SmartComponent* component, const juce::MouseEvent&)
{
    for (std::size_t k = 0; k < mColumns.size(); ++k)
        if (component != nullptr && component == mColumns[k].headerComponent)
        {
            component->SetTextColour(ColumnColour(k));
            component->repaint();
        }
}

void ResultListHeader::SetColumnChoice(std::size_t column, std::size_t choice)
{
    if (column >= mColumns.size())
        return;
    auto& entry = mColumns[column];
    entry.choiceIndex = 0;
    if (choice < entry.choices.size())
    {
        entry.choiceIndex = choice;
        entry.choiceText = entry.choices[choice];
    }
}

// An unknown column gives 0, the same as the first choice.
uint64_t ResultListHeader::GetColumnChoice(std::size_t column) const
{
    return column < mColumns.size() ? mColumns[column].choiceIndex : 0;
}

// Selects the column as well and notifies even when the order is unchanged, so a listener that
// calls this from its own sort callback would recurse.
void ResultListHeader::SetSortOrder(std::size_t column, uint8_t order)
{
    if (column >= mColumns.size())
        return;
    mColumns[column].sortOrder = order;
    ShowSortGlyph(mColumns[column]);
    SelectColumn(column);
    NotifySortChanged(column);
}

void ResultListHeader::PaintSmartComponent(juce::Graphics& g)
{
    if (!mInitialised)
        return;
    const int w = getWidth();
    const int h = getHeight();
    const float s = GetGlobalScale();
    const int pad = static_cast<int>(w * mHorizontalMargin);
    // Height kept for the title line, rounded down to whole quarters: h = 43 gives 2 * 10 = 20,
    // with the title in y 10 to 20 and the column titles in 20 to 43. Without a title the columns
    // get the full height.
    const int band = mTitle.empty() ? 0 : 2 * (h / 4);
    const juce::Colour background(GetBackgroundColour());
    const juce::Colour textColour(GetTextColour());
    g.fillAll(background);
    if (mDisplayTitle)
    {
        const juce::Font titleFont = ListFont(mTitleFontName, mTitleFontSize * w);
        if (!mTitle.empty())
        {
            g.setFont(titleFont);
            g.setColour(mTitleColour);
            g.drawText(juce::String::fromUTF8(mTitle.c_str()), pad, h / 4, w - 2 * pad, band - h / 4,
                       juce::Justification::centredLeft, false);
        }
        if (!mSubtitle.empty())
        {
            g.setFont(ListFont(mFontName, mTitleFontSize * w));
            g.setColour(mTextActiveColour);
            const int q = static_cast<int>((w - 2 * pad) * 0.25);
            g.drawText(juce::String::fromUTF8(mSubtitle.c_str()), q, h / 4, (w - 2 * pad) - q, band - h / 4,
                       juce::Justification::centredLeft, false);
        }
    }
    g.setFont(ListFont(mFontName, mFontSize * w));
    for (std::size_t k = 0; k < mColumns.size(); ++k)
    {
        auto& column = mColumns[k];
        if (column.headerComponent)
        {
            // Header components draw their own text, so painting only hands over a changed title
            // and skips the drawing below.
            if (column.headerComponent->GetText() != column.choiceText)
                column.headerComponent->SetText(column.choiceText);
            continue;
        }
        g.setColour(k == mSelectedColumn ? textColour : mHeaderColour);
        g.drawText(juce::String::fromUTF8(column.choiceText.c_str()), column.textX, band, column.textWidth, h - band,
                   juce::Justification(column.justification), false);
    }
    // One-pixel gaps at the column edges, drawn over the titles in the background colour; they
    // start at column 1 because the first has no left neighbour.
    g.setColour(background);
    for (std::size_t k = 1; k < mColumns.size(); ++k)
        if (band < h)
            g.fillRect(mColumns[k].x, band, 1, h - band);
    if (pad < w)
    {
        g.setColour(mBarColour);
        // The distance from the bottom follows the global scale: h = 40 and s = 1.5 put the line
        // at y = 34.
        g.fillRect(pad, static_cast<int>(h - 4 * s), w - pad, 1);
        g.fillRect(pad, h, w - pad, 1);
    }
}

}  // namespace Quarvin::JuceQuarvinLib::Controls
