/*
 * Maps a row of copy icons onto bound parameters and a two-state phase. Binding 0 holds the
 * selected slot, the next ones hold an on/off value per icon, and those past slotCount feed mFlags
 * through UpdateViewFromModel. Click writes the selection in both phases, then either emits
 * TrigCopy and turns to paste, or opens an undo transaction and emits TrigPaste. The phase goes
 * back to copy in PasteDone alone, so whatever carries out the paste has to call that slot. Slots
 * count from 1, and slot 0 lights no icon.
 */
#include "UIActions/Blocks/CopySelector.h"

#include "UIActions/ActionLookup.h"
#include "UIActions/ActionSupport.h"

#include "CException.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "Interfaces/IUndoSystem.h"
#include "actions/ActionXml.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace ActionXml = WrapperLib::ActionXml;

std::string CopySelector::TransactionName(const std::string& name, std::size_t slot, const std::string& fallback)
{
    if (name.empty())
        return fallback;
    std::string result = name;
    // One occurrence is replaced: "Copy @ to @" with slot 3 gives "Copy 3 to @".
    if (const auto at = result.find('@'); at != std::string::npos)
        result.replace(at, 1, std::to_string(slot));
    return result;
}

CopySelector::CopySelector(const std::string& name, IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& ids, SOptions options)
    : ISmartComponentListener(name), IViewControlled(generator, ids, nullptr), mIds(ids), mOptions(std::move(options)),
      mFlags(mOptions.slotCount, false)
{
    RegisterSlot<void()>("PasteDone", e_void_void, Actions::Guarded<void()>("CopySelector " + name, [this] { PasteDone(); }));
    RegisterSignal("TrigCopy", e_void_void, &mTrigCopy);
    RegisterSignal("TrigPaste", e_void_void, &mTrigPaste);
}

CopySelector::~CopySelector()
{
    // Incoming connections go first because the PasteDone slot captures this. The loop walks
    // mListened, not mIcons, since mIcons may have been emptied while surviving icons still hold
    // this listener.
    DisconnectAllIncoming();
    for (auto* icon : mListened)
        icon->RemoveListener(this);
}

// The selector stays in a unique_ptr while the children are read: a bad component element throws,
// and the destructor then unhooks the icons already added. On success release() hands it to the
// caller.
ISmartComponentListener* CopySelector::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const auto record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> ids = record.paramIds;
    // The selection may arrive as a list or as a single id. At least one id must remain, because
    // SelectSlot reads mIds[0] unchecked.
    if (ids.empty() && record.paramId != kNoParam)
        ids.push_back(record.paramId);
    if (ids.empty())
        throw CException("[Copy Selector] " + name + " needs a selection parameter.", __FILE__, __LINE__);
    SOptions options;
    // The clamp bounds the size of mFlags: -3 becomes 0 and 10000 becomes 4096. The count also
    // decides at which binding the flags begin, and it is not compared with the number of
    // component elements.
    if (const auto count = ActionXml::RawText(node, "nb-components"))
        options.slotCount = static_cast<std::size_t>(std::clamp<long long>(ActionXml::LeadingInteger(*count), 0, 4096));
    options.showOnCopy = ActionXml::LeadingInteger(ActionXml::RawText(node, "show-on-copy").value_or("0")) == 1;
    options.transactionName = ActionXml::RawText(node, "transaction_name").value_or("");
    const auto copy = ActionXml::RawText(node, "copy-text");
    const auto copied = ActionXml::RawText(node, "copied-text");
    const auto paste = ActionXml::RawText(node, "paste-text");
    // The texts are taken as a set: if one attribute is absent, all three stay empty.
    if (copy && copied && paste)
    {
        options.copyText = *copy;
        options.copiedText = *copied;
        options.pasteText = *paste;
    }
    auto selector = std::make_unique<CopySelector>(name, shared.generator, ids, options);
    for (auto* child = node->first_node(); child; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element || ActionXml::NodeName(child) != "component")
            continue;
        const auto iconName = ActionXml::RawText(child, "name");
        if (!iconName)
            throw CException("[Copy Selector] a component element has no name.", __FILE__, __LINE__);
        auto* component = Actions::FindComponent(shared, *iconName);
        if (!component)
            throw CException("[Copy Selector] Component " + *iconName + " does not exist.", __FILE__, __LINE__);
        if (!dynamic_cast<ICopyIcon*>(component))
            throw CException("[Copy Selector] Component " + *iconName + " is not an CopyIcon.", __FILE__, __LINE__);
        selector->AddIcon(component);
    }
    selector->mOptions.resetToFirst = ActionXml::Bool(node, "reset-to-first-index", shared, true);
    return selector.release();
}

// Icons have to be added in slot order: SelectSlot and PasteDone treat mIcons[i] as slot i + 1,
// whereas clicks and texts go by GetSlotNumber.
void CopySelector::AddIcon(SmartComponent* icon)
{
    mIcons.push_back(icon);
    mListened.push_back(icon);
    icon->AddListener(this);
    icon->SetText(mOptions.copyText);
}

void CopySelector::SetAt(std::size_t position, float value)
{
    // Positions the XML did not bind are skipped.
    if (position < mIds.size())
        SetValue(mIds[position], true, value);
}

void CopySelector::SelectSlot(std::size_t slot)
{
    const int32_t n = GetParamNbDiscreteValues(mIds[0]);
    // The slot is normalised over the discrete steps: slot 3 of 7 values gives 3 / 6 = 0.5. With
    // one value or none the divisor would be zero or negative, so 0 is written.
    SetAt(0, n <= 1 ? 0.0f : static_cast<float>(static_cast<double>(slot) / static_cast<double>(n - 1)));
    mSelected = slot;
    for (std::size_t i = 1; i <= mIcons.size(); ++i)
    {
        bool on = i == slot;
        // Pasting onto a flagged slot lights the whole flagged set. With slots 1 and 3 flagged, a
        // paste click on 3 lights both, while one on 2 lights slot 2 alone.
        if (mPhase == Phase::paste && Flag(slot))
            on = Flag(i);
        SetAt(i, on ? 1.0f : 0.0f);
    }
}

void CopySelector::UpdateTexts()
{
    for (std::size_t i = 0; i < mIcons.size(); ++i)
    {
        auto* icon = Icon(i);
        if (mPhase == Phase::paste)
        {
            icon->SetCopyPasteMode(1);
            // Click calls this right after a copy, so in the paste phase mSelected is still the
            // source slot, and its icon gets the copied text.
            mIcons[i]->SetText(static_cast<std::size_t>(std::max(icon->GetSlotNumber(), 0)) == mSelected
                                   ? mOptions.copiedText
                                   : mOptions.pasteText);
        }
        else
        {
            icon->SetCopyPasteMode(0);
            mIcons[i]->SetText(mOptions.copyText);
        }
        mIcons[i]->repaint();
    }
}

void CopySelector::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (auto* icon = dynamic_cast<ICopyIcon*>(component))
        Click(icon->GetSlotNumber(), std::find(mIcons.begin(), mIcons.end(), component) != mIcons.end() ? icon : nullptr);
}

void CopySelector::Click(int32_t slot, ICopyIcon* clicked)
{
    const auto x = static_cast<std::size_t>(std::max(slot, 0));
    // The selection is written before either signal, so receivers can already read the slot from
    // the parameters. It also runs before the phase changes, which keeps a copy click from
    // lighting the flagged set.
    SelectSlot(x);
    if (mPhase == Phase::copy)
    {
        mTrigCopy();
        mPhase = Phase::paste;
        if (mOptions.showOnCopy)
            for (auto* icon : mIcons)
                icon->setVisible(true);
        if (clicked)
            clicked->Blink();
        UpdateTexts();
        return;
    }
    // A second paste click before PasteDone finds mTransactionOpened set and goes on in the same
    // transaction.
    if (auto* undo = GetUndoSystem(); undo && !mTransactionOpened)
    {
        // A transaction someone else holds open is left alone.
        mTransactionOpened = !undo->IsGrouping();
        if (mTransactionOpened)
            undo->BeginTransaction(TransactionName(mOptions.transactionName, x, GetListenerName()), true);
    }
    mTrigPaste();
}

void CopySelector::PasteDone()
{
    if (auto* undo = GetUndoSystem(); undo && mTransactionOpened)
        undo->EndTransaction(false);
    mTransactionOpened = false;
    const std::size_t m = mSelected;
    for (std::size_t i = 0; i < mIcons.size(); ++i)
    {
        // This mirrors the rule in SelectSlot: a flagged destination makes every flagged icon
        // blink, otherwise just the selected one does. The others are hidden again if showOnCopy
        // revealed them.
        const bool target = Flag(m) ? Flag(i + 1) : i + 1 == m;
        if (target)
            Icon(i)->Blink();
        else if (mOptions.showOnCopy && Icon(i)->GetDisplayState() != ICopyIcon::kAlwaysShownState)
            mIcons[i]->setVisible(false);
    }
    // The phase has to change before UpdateTexts, which would otherwise put the paste texts back.
    mPhase = Phase::copy;
    if (mOptions.resetToFirst)
        SelectSlot(0);
    UpdateTexts();
}

void CopySelector::onSmartComponentBeingDeleted(SmartComponent* deleted)
{
    // The selector forgets the whole row, but the icons still standing keep
    // reporting their clicks (selection and signals go on without texts).
    mListened.erase(std::remove(mListened.begin(), mListened.end(), deleted), mListened.end());
    mIcons.clear();
}

void CopySelector::UpdateViewFromModel(uint32_t paramId)
{
    const auto it = std::find(mIds.begin(), mIds.end(), paramId);
    if (it == mIds.end())
        return;
    const auto position = static_cast<std::size_t>(it - mIds.begin());
    const std::size_t slots = mOptions.slotCount;
    // With slotCount 6, positions 7 to 12 set mFlags[0] to mFlags[5], the flags of slots 1 to 6.
    // Lower positions are the selection and the icon values and are ignored here.
    if (position > slots && position - slots <= mFlags.size())
        mFlags[position - slots - 1] = GetParameterController(paramId)->GetValue() > 0.0f;
}

}  // namespace Quarvin::JuceQuarvinLib
