/*
 * Suggests parameter names in a popup that is a desktop window of its own. A press fetches the
 * names from the preset manager and shows those that match; typing filters the names already
 * fetched. Since the popup is no child of the field, a global mouse listener, the focus and a
 * timer together decide when it closes. Picking a row writes the name into the field and lets the
 * popup go. On the Utilities tab a state change may also load the pack's first preset.
 */
#include "SoundDesign/TypeaheadEditor.h"

#include "CLog.h"
#include "SoundDesign/NameText.h"
#include "SoundDesign/HandlerErrors.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

namespace
{
// Takes a copy and lowers it byte by byte; MatchingNames applies it to both sides of the
// comparison.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), NameText::ToLower);
    return text;
}
}  // namespace

TypeaheadPopupMenu::TypeaheadPopupMenu()
{
    setAlwaysOnTop(true);
    // The list's background is transparent, so the rows have to cover the window: paintListBoxItem
    // fills its row, and ShowMenu sizes the popup to whole rows.
    setOpaque(true);
    mListBox.setModel(this);
    mListBox.setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible(mListBox);
}

TypeaheadPopupMenu::~TypeaheadPopupMenu()
{
    mListBox.setModel(nullptr);
}

void TypeaheadPopupMenu::resized()
{
    mListBox.setBounds(getLocalBounds());
}

int TypeaheadPopupMenu::getNumRows()
{
    return static_cast<int>(mItems.size());
}

void TypeaheadPopupMenu::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A ListBox may ask for rows beyond the last item.
    if (row < 0 || row >= getNumRows())
        return;
    g.fillAll(selected ? juce::Colours::white : juce::Colours::black);
    g.setColour(selected ? juce::Colours::black : juce::Colours::white);
    g.drawText(juce::String::fromUTF8(mItems[static_cast<std::size_t>(row)].c_str()), 0, 0, width, height,
               juce::Justification::centredLeft, true);
}

void TypeaheadPopupMenu::listBoxItemClicked(int row, const juce::MouseEvent& /*event*/)
{
    ClickRow(row);
}

// The callback gets a reference into mItems, so the popup must survive the call; DiscardPopup
// delays the deletion for that.
void TypeaheadPopupMenu::ClickRow(int row)
{
    if (mOnSelect && row >= 0 && row < getNumRows() && mItems[static_cast<std::size_t>(row)] != mIgnoredItem)
        mOnSelect(mItems[static_cast<std::size_t>(row)]);
}

void TypeaheadPopupMenu::returnKeyPressed(int row)
{
    if (mOnSelect && row >= 0 && row < getNumRows())
        mOnSelect(mItems[static_cast<std::size_t>(row)]);
}

TypeaheadEditor::TypeaheadEditor(SoundDesignerModeController& controller) : mController(controller)
{
    mTextBox.setTextToShowWhenEmpty("Parameters", juce::Colours::white);
    addAndMakeVisible(mTextBox);
    mTextBox.addListener(this);
    // Presses in the text box go to that child, so the field has to listen to it to get them in
    // mouseDown.
    mTextBox.addMouseListener(this, true);
    mTextBox.addKeyListener(this);
    mController.AddObserver(this);
}

// Does not need to know whether a popup is open: removing a listener that is not registered and
// stopping an idle timer have no effect.
TypeaheadEditor::~TypeaheadEditor()
{
    mController.RemoveObserver(this);
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    stopTimer();
    mPopup.reset();
}

// An empty text matches everything. "ay" picks "Delay" and "Decay" out of "Attack", "Delay",
// "Decay".
std::vector<std::string> TypeaheadEditor::MatchingNames(const std::vector<std::string>& names, const std::string& text)
{
    const std::string typed = Lower(text);
    std::vector<std::string> matches;
    for (const std::string& name : names)
        if (typed.empty() || Lower(name).find(typed) != std::string::npos)
            matches.push_back(name);
    return matches;
}

void TypeaheadEditor::resized()
{
    mTextBox.setBounds(getLocalBounds());
}

void TypeaheadEditor::Refetch()
{
    // Without the flag no names are fetched: the hint joins the candidates, the status shows it,
    // and the menu is not opened from here.
    if (mController.mAllPresetsSameInstrument)
    {
        mController.SetStatus("Retrieving parameters", StatusWarning);
        // Drops the earlier names and a hint added before. If the fetch then throws, mouseDown
        // reports it.
        mParameterNames.clear();
        IPresetManager& manager = mController.GetPresetManager();
        for (const uint32_t id : manager.GetParameterIds(static_cast<uint32_t>(mProcessorSlot)))
            mParameterNames.push_back(manager.GetParameterName(id));
        ShowMenu();
    }
    else
    {
        mParameterNames.push_back(mCheckHint);
        mController.SetStatus(mCheckHint, StatusError);
        mController.NotifyStateChanged();
    }
}

void TypeaheadEditor::mouseDown(const juce::MouseEvent& event)
{
    try
    {
        Refetch();
    }
    catch (const std::exception& e)
    {
        ShowHandlerError(mController, "Parameter field: ", e);
    }
    // While a popup is open, presses elsewhere in the application arrive here too, and one in the
    // popup's window counts as outside. Closing comes after Refetch, which could otherwise open
    // the popup again.
    if (event.eventComponent == nullptr || !(event.eventComponent == this || isParentOf(event.eventComponent)))
        ClosePopup();
}

void TypeaheadEditor::ClosePopup()
{
    mPopup.reset();
    stopTimer();
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
}

void TypeaheadEditor::DiscardPopup()
{
    if (!mPopup)
        return;
    // Called from the popup's own list: it is hidden and let go at once, and
    // deleted once that call has returned.
    std::shared_ptr<TypeaheadPopupMenu> popup(mPopup.release());
    // mPopup is already empty, so a focus change caused by hiding cannot delete the popup through
    // focusLost.
    popup->setVisible(false);
    juce::MessageManager::callAsync([popup] {});
}

void TypeaheadEditor::ShowMenu()
{
    mMatches = MatchingNames(mParameterNames, mTextBox.getText().toStdString());
    if (mMatches.empty())
    {
        ClosePopup();
        return;
    }
    // An open popup is kept while typing goes on; just its bounds and items change below.
    if (!mPopup)
    {
        mPopup = std::make_unique<TypeaheadPopupMenu>();
        mPopup->mIgnoredItem = mCheckHint;
        mPopup->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        mPopup->setVisible(true);
        // The callback does nothing once the field is gone.
        juce::Component::SafePointer<TypeaheadEditor> self(this);
        mPopup->mOnSelect = [self](const std::string& name) {
            if (self == nullptr)
                return;
            // Sent without a change message; otherwise textEditorTextChanged would run ShowMenu
            // for the name just picked.
            self->mTextBox.setText(juce::String::fromUTF8(name.c_str()), false);
            self->DiscardPopup();
        };
        mPopup->addKeyListener(this);
        juce::Desktop::getInstance().addGlobalMouseListener(this);
        startTimer(200);
    }
    // Screen coordinates, because the popup sits on the desktop. Of 40 matches 15 rows show, 330
    // pixels at a row height of 22, and the rest is reached by scrolling.
    const auto topLeft = localPointToGlobal(juce::Point<int>(0, getHeight()));
    const int rows = std::min(static_cast<int>(mMatches.size()), kMaxVisibleRows);
    mPopup->setBounds(topLeft.x, topLeft.y, static_cast<int>(getWidth() * 2.5),
                      mPopup->mListBox.getRowHeight() * rows);
    // Before updateContent, which asks getNumRows for the new count.
    mPopup->mItems = mMatches;
    mPopup->mListBox.updateContent();
}

void TypeaheadEditor::textEditorTextChanged(juce::TextEditor& /*editor*/)
{
    ShowMenu();
}

bool TypeaheadEditor::keyPressed(const juce::KeyPress& key, juce::Component* origin)
{
    if (origin == &mTextBox)
    {
        // A plain down arrow moves into the list; other keys are left to the text box.
        if (key.getKeyCode() != juce::KeyPress::downKey || key.getModifiers().isAnyModifierKeyDown())
            return false;
        if (mPopup)
        {
            mPopup->toFront(true);
            mPopup->mListBox.selectRow(0);
            mPopup->mListBox.grabKeyboardFocus();
        }
        return true;
    }
    if (mPopup != nullptr && origin == mPopup.get())
    {
        // Keys the list has no use for reach the popup. They are passed to the text box, so typing
        // continues while the list has the focus.
        mTextBox.grabKeyboardFocus();
        return mTextBox.keyPressed(key);
    }
    return false;
}

void TypeaheadEditor::focusLost(FocusChangeType /*cause*/)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (mPopup && (focused == nullptr || !(focused == mPopup.get() || mPopup->isParentOf(focused))))
        mPopup.reset();
}

// Keeps the popup while the focus is in the field or the popup, and closes it when the focus is
// elsewhere or nowhere, or the application is in the background.
void TypeaheadEditor::timerCallback()
{
    if (!juce::Process::isForegroundProcess())
    {
        ClosePopup();
        return;
    }
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && (focused == this || isParentOf(focused)))
        return;
    if (mPopup && focused != nullptr && (focused == mPopup.get() || mPopup->isParentOf(focused)))
        return;
    ClosePopup();
}

void TypeaheadEditor::OnStateChanged(int currentTab)
{
    if (currentTab != 2 || !mController.mAllPresetsSameInstrument)
        return;
    try
    {
        const std::vector<PresetDataId> presets = mController.GetSelectedPackPresets();
        if (presets.empty())
            return;
        const PresetDataId& first = presets.front();
        const PresetDataId& current = mController.GetPresetManager().GetState().mPresetData.mId;
        // Already loaded: without this test every state notification on this tab would load the
        // preset again.
        if (current.mName == first.mName && current.mPackName == first.mPackName &&
            current.mInstrumentId == first.mInstrumentId)
            return;
        mController.Presets().LoadPreset(mController.Presets().GetPresetFilePath(first, true));
    }
    catch (const std::exception& e)
    {
        // Inside a state notification: shown once, so showing it does not come back here forever.
        ShowHandlerErrorOnce(mController, "Parameter field: ", e);
    }
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
