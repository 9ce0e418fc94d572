/*
 * Shows an undo system in two ways, as buttons with tooltips and as a list of states, and sends
 * clicks back to it. Both classes register as its listeners, so a history change arrives in
 * UndoHistoryChanged and refreshes buttons or rows. The undo system is not owned and may be null,
 * in which case the buttons are left alone and the list shows one initial row. In the list the row
 * index equals the transaction number, which is what lets a selected row be passed to
 * GoToTransaction.
 */
#include "UIControls/Lists/UndoSystemDisplay.h"

#include "DeclarativeUI/UIBuilder.h"
#include "DeclarativeXml/SShared.h"
#include "Preset/IPresetManager.h"
#include "UIControls/Layout/ZoomableComponent.h"
#include "Widgets/Button.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib::Controls
{

using DeclarativeUI::SmartComponent;

namespace
{
constexpr std::size_t kMaxTooltip = 150;

// A text of 150 characters or more is cut to 147 and gets three dots, so the result is never
// longer than 150.
std::string Quoted(const char* verb, const std::string& name)
{
    std::string text = std::string(verb) + " \"" + name + "\"";
    if (text.size() >= kMaxTooltip)
        text = text.substr(0, kMaxTooltip - 3) + "...";
    return text;
}
}  // namespace

// Gives null as soon as one link is missing: a generator that is not a UIBuilder, no preset
// manager, or no undo system.
IUndoSystem* FindUndoSystem(const SShared& shared)
{
    auto* builder = dynamic_cast<DeclarativeUI::UIBuilder*>(shared.generator);
    IPresetManager* presets = builder ? builder->GetPresetManager() : nullptr;
    return presets ? presets->GetUndoSystem() : nullptr;
}

std::string UndoTooltip(const IUndoSystem& undo)
{
    if (!undo.CanUndo())
        return "Undo";
    const int32_t current = undo.GetCurrentTransactionNumber();
    // The current transaction is the one Undo takes back. A negative number is raised to 0 first,
    // since the cast to unsigned would turn it into a huge one.
    return Quoted("Undo", undo.GetTransactionName(static_cast<uint32_t>(std::max(current, 0))));
}

std::string RedoTooltip(const IUndoSystem& undo)
{
    if (!undo.CanRedo())
        return "Redo";
    const int32_t current = undo.GetCurrentTransactionNumber();
    // Redo names the transaction after the current one: with 4 current, it is number 5.
    return Quoted("Redo", undo.GetTransactionName(static_cast<uint32_t>(std::max(current, 0)) + 1));
}

UndoSystemDisplay::UndoSystemDisplay(const std::string& name, IUndoSystem* undo) : SmartComponent(name), mUndo(undo) {}

// The undo system has to outlive this panel, as it is still called here. mRegistered is false if
// the children were never loaded, and then there is nothing to remove.
UndoSystemDisplay::~UndoSystemDisplay()
{
    if (mUndo && mRegistered)
        mUndo->RemoveListener(this);
    for (auto* button : {mUndoButton, mRedoButton, mHistoryButton})
        if (button)
            button->RemoveListener(this);
}

SmartComponent* UndoSystemDisplay::Create(xml_tools::Node*, const std::string& name, SShared& shared)
{
    return new UndoSystemDisplay(name, FindUndoSystem(shared));
}

void UndoSystemDisplay::UpdateAfterChildrenLoading()
{
    // The flag keeps a second call from registering twice. A change reported before the buttons
    // are found is harmless, because UpdateButtons returns while they are null.
    if (mUndo && !mRegistered)
    {
        mUndo->AddListener(this);
        mRegistered = true;
    }
    // A child that is missing or is not a Button throws, so a successful load leaves the three
    // pointers set.
    const auto find = [this](const char* childName) {
        auto* button = dynamic_cast<Button*>(FindChild(childName));
        if (!button)
            throw CException(std::string("Mandatory component ") + childName + " not found", __FILE__, __LINE__);
        button->AddListener(this);
        return button;
    };
    mUndoButton = find("Undo");
    mRedoButton = find("Redo");
    mHistoryButton = find("ShowHistory");
    UpdateButtons();
}

void UndoSystemDisplay::UpdateButtons()
{
    if (!mUndo || !mUndoButton || !mRedoButton)
        return;
    mUndoButton->setEnabled(mUndo->CanUndo());
    mRedoButton->setEnabled(mUndo->CanRedo());
    mUndoButton->SetTooltipText(UndoTooltip(*mUndo));
    mRedoButton->SetTooltipText(RedoTooltip(*mUndo));
}

// The history button is listened to but ignored here. Tooltips and enabled states are not updated
// in this method; that is left to UndoHistoryChanged.
void UndoSystemDisplay::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    try
    {
        if (!mUndo || component == nullptr)
            return;
        if (component == mUndoButton)
            mUndo->Undo();
        else if (component == mRedoButton)
            mUndo->Redo();
        else
            return;
        // The cast holds because the component was just matched with one of the two buttons.
        static_cast<Button*>(component)->SetToggleState(false);
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "UndoSystemDisplay click: ", e.what());
    }
}

UndoSystemDisplayList::UndoSystemDisplayList(const std::string& name, IUndoSystem* undo,
                                             const SResultListInfos& style)
    : ResultList(name, style, *this), mUndo(undo)
{
    // A placeholder only: RefreshFromUndoSystem at the end of the constructor replaces the rows.
    mRows.push_back({});
    if (mUndo)
        mUndo->AddListener(this);
    SResultListColumn column;
    column.widthRatio = 1.0f;
    column.indentRatio = 0.005f;
    column.justification = juce::Justification::centredLeft;
    mColumns.push_back(column);
    mDoubleClickEnabled = false;
    mExtraRows = 0;
    mScrollOverflowingText = true;
    RefreshFromUndoSystem();
}

UndoSystemDisplayList::~UndoSystemDisplayList()
{
    if (mUndo)
        mUndo->RemoveListener(this);
}

SmartComponent* UndoSystemDisplayList::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    SResultListInfos style;
    ReadResultListStyle(style, node, name, shared);
    return new UndoSystemDisplayList(name, FindUndoSystem(shared), style);
}

// Rebuilds all rows from scratch. State 0 has a row too, so 3 transactions give rows 0 to 3.
void UndoSystemDisplayList::RefreshFromUndoSystem()
{
    mRows.clear();
    int current = 0;
    if (mUndo)
    {
        current = std::max(0, static_cast<int>(mUndo->GetCurrentTransactionNumber()));
        const std::size_t steps = mUndo->GetTransactionCount();
        for (std::size_t k = 0; k <= steps; ++k)
            mRows.push_back({mUndo->GetTransactionName(static_cast<uint32_t>(k))});
    }
    else
        mRows.push_back({"Initial State"});
    SetSelection({current}, false);
    RowsChanged();
    if (auto* zoomable = GetZoomableParent())
    {
        // Two rows stay in view above the current one: with 7 current, the view starts at the top
        // of row 5; below 3 it starts at the top.
        const int top = current < 3 ? 0 : GetRowTop(current - 2);
        zoomable->SetViewPosition(0, top);
    }
}

// Only the first selected row counts; an empty selection or a negative row leaves the history
// where it is.
void UndoSystemDisplayList::NotifySelectionChanged(std::vector<int>& selection)
{
    ResultList::NotifySelectionChanged(selection);
    if (!selection.empty() && mUndo && selection.front() >= 0)
        mUndo->GoToTransaction(static_cast<uint32_t>(selection.front()));
}

void UndoSystemDisplayList::AdjustRowColours(juce::Colour& primary, juce::Colour&, int row)
{
    // Rows brighten from 0.6 at the top to 1.0 at the bottom: of 5 rows, row 2 gets 0.6 + 0.4 * 2
    // / 4 = 0.8. A single row takes 1.0, which also avoids dividing by zero.
    const int count = GetNumRows();
    const float factor = count > 1 ? 0.6f + 0.4f * static_cast<float>(row) / static_cast<float>(count - 1) : 1.0f;
    // Brightness multiplied then limited to 1.
    primary = primary.withBrightness(std::min(1.0f, primary.getBrightness() * factor));
}

}  // namespace Quarvin::JuceQuarvinLib::Controls
