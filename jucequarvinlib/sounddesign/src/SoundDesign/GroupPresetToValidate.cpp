/*
 * Shows the check results of one error type as a collapsible group that acts as the model of its
 * own list box. The constructor sets the first height from the number of results and the page
 * area; the toggle then switches between the expanded height and the bare header, and a callback
 * tells the owner that the size changed. Selecting a row asks the page to deselect the other
 * groups. Fix All works on copies, because the group may be destroyed before it returns.
 */
#include "SoundDesign/GroupPresetToValidate.h"

#include "CLog.h"
#include "SoundDesign/LinePresetToValidate.h"
#include "SoundDesign/PresetCheckFixes.h"
#include "SoundDesign/TabPresetValidator.h"
#include "SoundDesign/HandlerErrors.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

GroupPresetToValidate::GroupPresetToValidate(int errorType, std::vector<PresetCheckResult> results, bool fixable,
                                             SoundDesignerModeController& controller, TabPresetValidator* page,
                                             float width, float height)
    : mTab(page), mController(controller), mResults(std::move(results))
{
    mListBox.setModel(this);
    // Fixes only where the sound-design mode marker is present.
    mFixable = fixable && controller.GetPresetManager().IsSoundDesignMode();
    const int rows = static_cast<int>(mResults.size());
    // resized() repeats this test, so both must change together. The lines are given mFixable
    // whatever the row count.
    if (mFixable && rows >= 2)
    {
        mFixAllButton.setButtonText("Fix All");
        mFixAllButton.addListener(this);
        mFixAllButton.setColour(juce::TextButton::buttonColourId, juce::Colours::green);
        mFixAllButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
        mFixAllButton.setLookAndFeel(&mLookAndFeel);
        addAndMakeVisible(mFixAllButton);
    }
    mToggleButton.setLookAndFeel(&mLookAndFeel);
    mToggleButton.addListener(this);
    addAndMakeVisible(mToggleButton);
    mTitleLabel.setFont(juce::Font(20.f));
    mTitleLabel.setColour(juce::Label::textColourId, juce::Colours::white);
    mTitleLabel.setText(juce::String::fromUTF8(GetErrorTypeMessage(errorType).c_str()) + " (" + juce::String(rows) +
                            ") ",
                        juce::dontSendNotification);
    addAndMakeVisible(mTitleLabel);
    addAndMakeVisible(mListBox);
    mListBox.setColour(juce::ListBox::outlineColourId, juce::Colours::grey);
    mListBox.setColour(juce::ListBox::backgroundColourId, mListBackgroundColour);
    mListBox.setOutlineThickness(1);
    mListBox.setRowHeight(kRowHeight);
    mListBox.getViewport()->setScrollBarThickness(10);
    // This comes last because setSize() runs resized(), which reads mFixable, the results and the
    // list's visibility.
    setSize(static_cast<int>(width) - 20, GroupHeight(rows, height));
}

GroupPresetToValidate::~GroupPresetToValidate()
{
    mListBox.setModel(nullptr);
    mFixAllButton.setLookAndFeel(nullptr);
    mToggleButton.setLookAndFeel(nullptr);
}

int GroupPresetToValidate::GroupHeight(int rows, float height)
{
    // Rows that would fill the page area get half of it and scroll. For a height of 400, 15 rows
    // give 375 + 20 + 5 = 400, while 16 rows reach 400 and give 5 + 200 = 205.
    if (static_cast<float>(rows * kRowHeight) >= height)
        return kBottomMargin + static_cast<int>(height * 0.5f);
    return rows * kRowHeight + kHeaderHeight + kBottomMargin;
}

void GroupPresetToValidate::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int rows = getNumRows();
    mToggleButton.setBounds(0, 4, kIndent, kIndent);
    if (mFixable && rows >= 2)
        mFixAllButton.setBounds(w - kFixAllWidth, 0, kFixAllWidth, kHeaderHeight);
    mTitleLabel.setBounds(kIndent, 0, w - 80, kHeaderHeight);
    if (!mListBox.isVisible())
        return;
    // The 2 extra pixels make room for the 1-pixel outline above and below the rows.
    if (rows * kRowHeight < h - kHeaderHeight)
        mListBox.setBounds(kIndent, kHeaderHeight, w - kIndent, rows * kRowHeight + 2);
    else
        mListBox.setBounds(kIndent, kHeaderHeight, w - kIndent, h - kHeaderHeight);
}

int GroupPresetToValidate::getNumRows()
{
    return static_cast<int>(mResults.size());
}

void GroupPresetToValidate::paintListBoxItem(int /*row*/, juce::Graphics& g, int /*width*/, int /*height*/,
                                             bool selected)
{
    if (selected)
        g.fillAll(juce::Colours::white);
}

juce::Component* GroupPresetToValidate::refreshComponentForRow(int row, bool selected, juce::Component* existing)
{
    if (row < 0 || row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }
    const PresetCheckResult& result = mResults[static_cast<std::size_t>(row)];
    auto* line = dynamic_cast<LinePresetToValidate*>(existing);
    // The existing component is ours to return or delete. One of another kind, or none, is
    // replaced; deleting null does nothing.
    if (line == nullptr)
    {
        delete existing;
        line = new LinePresetToValidate(result, *this, mFixable, row);
    }
    line->Show(result, row, selected);
    // Runs when a selected row is refreshed, which is how a new selection here reaches the page.
    if (selected && mTab != nullptr)
        mTab->DeselectAllBut(this);
    return line;
}

void GroupPresetToValidate::buttonClicked(juce::Button* button)
{
    if (button == &mToggleButton)
    {
        const int w = getWidth();
        const int rows = getNumRows();
        if (mListBox.isVisible())
        {
            // Saved before the shrink, since expanding needs it. The list is hidden before
            // setSize() so that resized() leaves its empty bounds alone.
            mExpandedHeight = getHeight();
            mListBox.setVisible(false);
            mListBox.setBounds(kIndent, kHeaderHeight, 0, 0);
            setSize(w, kHeaderHeight);
        }
        else
        {
            mListBox.setVisible(true);
            // At the collapsed height of 20 the first test compares with -10 and fails, so the
            // saved height decides. A group of 10 rows saved at 275 goes back to 275, and
            // resized() then makes the list 252 high.
            if (rows * kRowHeight < getHeight() - 30 || mExpandedHeight == 0)
            {
                mListBox.setBounds(kIndent, kHeaderHeight, w - kIndent, rows * kRowHeight);
                setSize(w, rows * kRowHeight + 30);
            }
            else
            {
                mListBox.setBounds(kIndent, kHeaderHeight, w - kIndent, mExpandedHeight - 30);
                setSize(w, mExpandedHeight);
            }
        }
        // Called after setSize(), so the owner reads the new height.
        if (mOnSizeChanged)
            mOnSizeChanged();
        repaint();
        return;
    }
    if (button != &mFixAllButton)
        return;
    // The notification at the end rebuilds the page and destroys this group.
    SoundDesignerModeController& controller = mController;
    const std::vector<PresetCheckResult> results = mResults;
    try
    {
        FixAll(controller, results);
    }
    catch (const std::exception& e)
    {
        // Uses the local reference, since the group and its mController may be gone by now.
        ShowHandlerError(controller, "Fix All: ", e);
    }
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
