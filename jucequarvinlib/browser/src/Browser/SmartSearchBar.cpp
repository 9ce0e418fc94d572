/*
 * Provides a search field that waits for a pause before it searches, and a preset browser version
 * that drives a dialog of result chips. An edit or a clear restarts a timer; when it fires,
 * ApplySearch runs first and then the search signals go out. In the preset browser version,
 * ApplySearch opens the dialog under the field or hides it when the text is empty. Keys typed in
 * the editor reach keyPressed, which moves the chip selection, validates a chip or hands the focus
 * to the list. InitAfterAllGUILoaded must have found the dialog before these keys have any effect.
 */
#include "Browser/SmartSearchBar.h"

#include "Browser/BrowserLook.h"
#include "Browser/BrowserModelAccess.h"
#include "Browser/PresetBrowser.h"
#include "Browser/PresetBrowserResultList.h"
#include "Browser/SearchResultDialog.h"

#include "CLog.h"
#include "DeclarativeXml/SShared.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Names/TextTables.h"
#include "PresetDB/PresetBrowserModel.h"

#include <cctype>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::Browser
{

namespace
{

TextBox::STextBoxAttribute EditableAttributes(xml_tools::Node* node, SShared& shared, const std::string& name)
{
    TextBox::STextBoxAttribute attributes = TextBox::GetTextBoxAttribute(node, shared, name);
    // A search field is always editable.
    attributes.editable = true;
    return attributes;
}

void ReadDelay(SmartSearchBar& bar, xml_tools::Node* node)
{
    // Only the element's own attribute counts, not a predefined style.
    if (const auto* attribute = UIBuilderUtils::GetAttribute("refresh-delay", node, nullptr))
        bar.SetRefreshDelay(SmartSearchBar::ParseDelay(attribute->value()));
}

bool NoModifier(const juce::KeyPress& key)
{
    return !key.getModifiers().isAnyModifierKeyDown();
}

} // namespace

// ---- SmartSearchBar

SmartSearchBar::SmartSearchBar(const std::string& name, const STextBoxAttribute& attributes)
    : TextBox(name, attributes)
{
    RegisterSignal("SearchChanged", DeclarativeUI::e_void_void, &mSearchChanged);
    RegisterSignal("SearchChangedString", DeclarativeUI::e_void_string, &mSearchChangedString);
    RegisterSignal("IsEmpty", DeclarativeUI::e_void_int, &mIsEmpty);
    RegisterSlot<void()>("ClearSearchBar", DeclarativeUI::e_void_void,
                         [this] { Guarded("ClearSearchBar", [this] { ClearSearchBar(); }); });
    // The inner editor receives the keys, so the bar listens there to see them before the editor
    // acts on them.
    GetEditor().addKeyListener(this);
    SetInputRestriction(kMaxLength, ValidNameCharacters);
}

SmartSearchBar::~SmartSearchBar()
{
    // The timer is stopped and the listener removed before anything is torn down, so that neither
    // calls into a bar that is partly destroyed.
    stopTimer();
    DisconnectAllIncoming();
    GetEditor().removeKeyListener(this);
}

DeclarativeUI::SmartComponent* SmartSearchBar::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    auto bar = std::make_unique<SmartSearchBar>(name, EditableAttributes(node, shared, name));
    ReadDelay(*bar, node);
    return bar.release();
}

// Reads a leading whole number and ignores what follows: " 250ms" gives 250, "-12" gives -12, and
// text without digits gives 0.
int SmartSearchBar::ParseDelay(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    long long value = 0;
    // Capping at 2 to the power 31 after each digit keeps the product within range however many
    // digits follow. The cap lies one above the largest int so that the lowest int, -2147483648,
    // can still be read.
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        value = std::min<long long>(value * 10 + (text[at] - '0'), 1LL << 31);
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, -2147483647LL - 1, 2147483647LL));
}

void SmartSearchBar::EmitIsEmpty(bool empty)
{
    mIsEmpty(empty ? 1 : 0);
}

void SmartSearchBar::EncodeText()
{
    TextBox::EncodeText();
    stopTimer();
    // Restarting the countdown at each call joins a burst of edits into one search after the last
    // of them. A delay of 0 or less is raised to 1 millisecond.
    startTimer(std::max(1, mRefreshDelay));
    EmitIsEmpty(GetText().empty());
}

// Empties the stored text and the editor without a change message from the editor. The timer is
// left alone, so callers decide when the search follows: ClearSearchBar waits for the delay,
// ValidateResult runs it at once.
void SmartSearchBar::ClearText()
{
    SetText(std::string());
    GetEditor().setText({}, false);
    GetEditor().setCaretPosition(0);
    SetEmptyText(std::string());
    EmitIsEmpty(true);
}

void SmartSearchBar::ClearSearchBar()
{
    ClearText();
    stopTimer();
    startTimer(std::max(1, mRefreshDelay));
}

void SmartSearchBar::timerCallback()
{
    // The timer would repeat by itself; stopping it first makes it fire once per countdown.
    stopTimer();
    Guarded("SmartSearchBar search", [this] {
        ApplySearch();
        mSearchChanged();
        mSearchChangedString(GetText());
    });
}

// The listener entry passes on to the virtual overload with one argument, where subclasses put
// their key handling. The key counts as not consumed unless that call returns true.
bool SmartSearchBar::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    bool consumed = false;
    Guarded("SmartSearchBar key", [&] { consumed = keyPressed(key); });
    return consumed;
}

// ---- SmartSearchBarPresetBrowser

SmartSearchBarPresetBrowser::SmartSearchBarPresetBrowser(const std::string& name,
                                                         const STextBoxAttribute& attributes,
                                                         IPresetManager* presetManager)
    : SmartSearchBar(name, attributes), mPresetManager(presetManager)
{
    RegisterSignal("FilterValidatedVoid", DeclarativeUI::e_void_void, &mFilterValidatedVoid);
    RegisterSignal("FilterValidated", DeclarativeUI::e_void_int, &mFilterValidated);
}

SmartSearchBarPresetBrowser::~SmartSearchBarPresetBrowser()
{
    // The dialog was given a pointer to this bar in InitAfterAllGUILoaded, and it must not outlive
    // the bar.
    if (mDialog != nullptr)
        mDialog->SetSearchBar(nullptr);
}

DeclarativeUI::SmartComponent* SmartSearchBarPresetBrowser::Create(xml_tools::Node* node, const std::string& name,
                                                                   SShared& shared)
{
    auto bar = std::make_unique<SmartSearchBarPresetBrowser>(name, EditableAttributes(node, shared, name),
                                                             FindPresetManager(shared));
    ReadDelay(*bar, node);
    return bar.release();
}

PresetBrowserModel* SmartSearchBarPresetBrowser::GetModel() const
{
    // Without a model of its own the bar looks one up at each call, so the result can be null at
    // one time and set later.
    return mModel != nullptr ? mModel : FindBrowserModel(mPresetManager);
}

PresetBrowser* SmartSearchBarPresetBrowser::GetPanel() const
{
    PresetBrowserModel* model = GetModel();
    return model != nullptr ? dynamic_cast<PresetBrowser*>(model->GetBrowserPanel()) : nullptr;
}

void SmartSearchBarPresetBrowser::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    TextBox::InitAfterAllGUILoaded(root);
    mRoot = root;
    auto* dialog = root != nullptr ? dynamic_cast<SearchResultDialog*>(root->FindChild("SearchResultDialog", true))
                                   : nullptr;
    // A null root ends here as well, so root can be used below without another test.
    if (dialog == nullptr)
        throw std::runtime_error("Mandatory component SearchResultDialog not found.");
    mDialog = dialog;
    // The chips float above the whole interface.
    const bool visible = dialog->isVisible();
    // As a child of the root, the dialog is positioned in the root's coordinates, which is why
    // OpenResults converts its corner. The visibility noted above is put back after the move.
    root->addChildComponent(dialog);
    dialog->toFront(false);
    dialog->setVisible(visible);
    dialog->SetSearchBar(this);
    UpdateLayout();
}

void SmartSearchBarPresetBrowser::OpenResults()
{
    if (mDialog == nullptr)
        return;
    if (mDialog->GetModel() == nullptr)
        mDialog->SetModel(GetModel());
    juce::Point<int> corner = getLocalBounds().getBottomLeft();
    // For a bar that is a direct child of the root at 300, 20 and is 30 high, the corner 0, 30
    // becomes 300, 50.
    if (mRoot != nullptr)
        corner = mRoot->getLocalPoint(this, corner);
    mDialog->Search(GetText(), corner.x, corner.y, getWidth());
}

void SmartSearchBarPresetBrowser::ApplySearch()
{
    if (!GetText().empty())
        OpenResults();
    else if (mDialog != nullptr)
        mDialog->HideResults();
}

void SmartSearchBarPresetBrowser::mouseDown(const juce::MouseEvent& event)
{
    Guarded("SmartSearchBarPresetBrowser click", [this] {
        // A click in a field that still holds text brings hidden results back without any edit.
        if (!GetText().empty())
            OpenResults();
    });
    TextBox::mouseDown(event);
}

void SmartSearchBarPresetBrowser::textEditorEscapeKeyPressed(juce::TextEditor& editor)
{
    if (mDialog != nullptr)
        mDialog->HideResults();
    TextBox::textEditorEscapeKeyPressed(editor);
}

void SmartSearchBarPresetBrowser::textEditorFocusLost(juce::TextEditor& editor)
{
    if (mDialog != nullptr)
        mDialog->HideResults();
    TextBox::textEditorFocusLost(editor);
}

void SmartSearchBarPresetBrowser::EmitValidated()
{
    // The value goes back to 0 after the 1, so that the next validation is again a change from 0
    // to 1.
    mFilterValidated(1);
    mFilterValidated(0);
    mFilterValidatedVoid();
}

void SmartSearchBarPresetBrowser::KeepFocusAtEnd()
{
    SetFocusState(true);
    if (IsEditable() && isEnabled())
        MoveCaretToEnd();
}

// Returns true when the key is used up here and false when the editor should still handle it. In
// the dialog, a selection of -1 means that no chip is chosen.
bool SmartSearchBarPresetBrowser::keyPressed(const juce::KeyPress& key)
{
    PresetBrowserModel* model = GetModel();
    PresetBrowser* panel = GetPanel();
    if (model == nullptr || panel == nullptr || mDialog == nullptr)
    {
        CLog::Log("gui", CLog::kError, "Missing components in SmartSearchBarPresetBrowser::keyPressed.");
        return false;
    }
    juce::Component* list = panel->GetResultList() != nullptr ? static_cast<juce::Component*>(panel->GetResultList())
                                                               : &panel->GetList();
    SearchResultDialog& dialog = *mDialog;
    const int chipCount = static_cast<int>(dialog.GetChips().size());
    const int code = key.getKeyCode();
    const juce::ModifierKeys mods = key.getModifiers();

    // Tab is tested before the general modifier check because Shift+Tab must pass too. Both leave
    // the field for the list.
    if (code == juce::KeyPress::tabKey &&
        (!mods.isAnyModifierKeyDown() || mods == juce::ModifierKeys(juce::ModifierKeys::shiftModifier)))
    {
        list->grabKeyboardFocus();
        dialog.HideResults();
        return true;
    }
    // Other combinations, such as Shift with an arrow to select text, stay with the editor.
    if (!NoModifier(key))
        return false;
    const int selection = dialog.GetSelection();
    if (code == juce::KeyPress::returnKey)
    {
        // With a chip chosen, Return validates that chip and stays in the field. Otherwise it
        // announces the validation, opens the first row of the model if there is one, and leaves
        // the key to the editor.
        if (dialog.IsShowingResults() && selection != -1)
        {
            if (selection >= 0 && selection < chipCount)
                ValidateResult(*dialog.GetChips()[static_cast<size_t>(selection)]);
            KeepFocusAtEnd();
            return true;
        }
        EmitValidated();
        if (!model->GetRows().empty())
            panel->OnRowClicked(0, false);
        return false;
    }
    if (code == juce::KeyPress::escapeKey)
    {
        // The first Escape closes the results and keeps the focus in the field. With no results
        // showing, Escape moves to the list and is passed on to it.
        if (dialog.IsShowingResults())
        {
            dialog.HideResults();
            KeepFocusAtEnd();
            return true;
        }
        list->grabKeyboardFocus();
        list->keyPressed(key);
        return true;
    }
    if (code == juce::KeyPress::upKey)
    {
        // With no chip chosen there is nothing above: Up does nothing.
        if (!dialog.IsShowingResults() || selection == -1)
            return true;
        // From the first row of chips, Up returns to the text field by clearing the selection.
        if (selection < chipCount && dialog.SectionOfChip(selection) == dialog.SectionOfChip(0))
        {
            dialog.SetSelection(-1);
            dialog.UpdateItemColours();
            KeepFocusAtEnd();
            return true;
        }
        const int from = dialog.SectionOfChip(selection);
        // Walks back to the row above, then to its first chip. With sections 0 0 1 1 1 2 and chip
        // 5 chosen, the walk stops at chip 4 and goes on back to chip 2. A selection past the end
        // starts just behind the last chip.
        int at = std::min(selection, chipCount);
        do
            --at;
        while (at >= 0 && dialog.SectionOfChip(at) == from);
        if (at < 0)
        {
            dialog.SetSelection(-1);
            KeepFocusAtEnd();
        }
        else
        {
            const int row = dialog.SectionOfChip(at);
            while (at > 0 && dialog.SectionOfChip(at - 1) == row)
                --at;
            dialog.SetSelection(at);
        }
        dialog.UpdateItemColours();
        return true;
    }
    if (code == juce::KeyPress::downKey)
    {
        dialog.SelectNextRow();
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        // With no chip chosen, Left and Right move the caret in the text as usual.
        if (selection == -1)
            return false;
        if (!dialog.IsShowingResults() || chipCount == 0)
            return true;
        const int step = code == juce::KeyPress::leftKey ? -1 : 1;
        // A selection outside the chips is brought to the nearest one instead of being stepped:
        // with 5 chips, a selection of 7 becomes 4.
        int at = std::clamp(selection, 0, chipCount - 1);
        if (selection >= 0 && selection < chipCount)
            at = selection + step;
        at = std::clamp(at, 0, chipCount - 1);
        // Chips cut by the dialog's right edge are stepped over.
        while (at > 0 && at < chipCount - 1 &&
               dialog.GetChips()[static_cast<size_t>(at)]->getRight() > dialog.getWidth())
            at += step;
        // The walk above ends at the first or last chip at the latest, so the index is valid here.
        dialog.SetSelection(at);
        dialog.UpdateItemColours();
        return true;
    }
    return false;
}

void SmartSearchBarPresetBrowser::ValidateResult(SearchResultComponent& chip)
{
    // A copy is taken, so nothing below depends on the chip still existing once the dialog is
    // changed and the result applied.
    const SearchResultData data = chip.GetData();
    if (mDialog != nullptr)
    {
        mDialog->SetSelection(-1);
        mDialog->UpdateItemColours();
        mDialog->HideResults();
    }
    EmitValidated();
    // The result is applied after the dialog is closed and the validation announced, and a chip
    // without an action is passed over.
    if (data.mApply)
        data.mApply(data.mText, data.mModel);
    ClearText();
    // Called directly to skip the delay: it cancels a pending countdown and sends the search
    // signals for the emptied field at once.
    timerCallback();
}

} // namespace Quarvin::JuceQuarvinLib::Browser
