/*
 * Offers a menu of the other blocks and turns the choice into two signals, first the copy request
 * and then the plain notice that an item was clicked. The menu runs asynchronously, so mouseDown
 * returns before OnChosen is called. When an undo system is there and not already grouping, both
 * signals run inside one transaction. Block numbers count from 1 in the attributes, menu and
 * labels, and from 0 in the signal.
 */
#include "UISpecial/Copy/CopyBlockComponent.h"

#include "DeclarativeUI/UIBuilder.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "Interfaces/IUndoSystem.h"
#include "Preset/IPresetManager.h"

#include "CException.h"
#include "CLog.h"
#include "xml_tools.h"

#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Special
{

namespace Utils = UIBuilderUtils;
using namespace DeclarativeUI;

namespace CopyBlockModel
{
std::string Label(int number, bool letters)
{
    // Number 3 gives 'A' + 3 - 1, which is 'C', or "3" without letters.
    if (letters)
        return std::string(1, number >= 1 && number <= 26 ? static_cast<char>('A' + number - 1) : '0');
    return std::to_string(number).substr(0, 1);
}

std::vector<std::pair<int, std::string>> MenuItems(const std::string& blockName, int index, int blocks, bool letters)
{
    // The id is the block number itself, which starts at 1 because a JUCE menu reports 0 when
    // dismissed. Index 2 of 4 blocks yields the ids 1, 3 and 4.
    std::vector<std::pair<int, std::string>> items;
    for (int i = 1; i <= blocks; ++i)
        if (i != index)
            items.emplace_back(i, "Copy to " + blockName + " " + Label(i, letters));
    return items;
}

std::string TransactionName(const std::string& blockName, int index, int target, bool letters)
{
    return "Copy " + blockName + " " + Label(index, letters) + " into " + blockName + " " + Label(target, letters);
}
}  // namespace CopyBlockModel

CopyBlockComponent::CopyBlockComponent(const std::string& name, const std::string& blockName, int index, int blocks,
                                       bool letters, IPresetManager* presets)
    : SmartComponent(name), mBlockName(blockName), mIndex(index), mBlocks(blocks), mLetters(letters),
      mPresets(presets)
{
    // A new index counts from the next use on: the menu, the signal and the transaction name read
    // mIndex when they run.
    RegisterSlot<void(int)>("SetIndex", e_void_int, [this](int value) { mIndex = value; });
    RegisterSignal("PerformCopyPaste", e_void_int_int, &mPerformCopyPaste);
    RegisterSignal("CopyItemClickedVoid", e_void_void, &mCopyItemClicked);
}

CopyBlockComponent::~CopyBlockComponent()
{
    mPerformCopyPaste.disconnect_all_slots();
    mCopyItemClicked.disconnect_all_slots();
}

CopyBlockComponent* CopyBlockComponent::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const std::string blockName = Utils::GetMandatoryAttributeString(name, "block-name", node, nullptr, shared);
    const auto integer = [&](const char* attribute) {
        // The range is checked before the cast, since converting a double that does not fit an int
        // is undefined. A fraction is cut off, so 2.9 becomes 2.
        const double value = Utils::GetMandatoryAttributeDouble(name, attribute, node, nullptr, shared.numericConstants);
        if (!std::isfinite(value) || std::abs(value) > 1.0e6)
            throw CException(name + ": " + attribute + " out of range", "jucequarvinlib/src/widgets/CopyBlockComponent",
                             __LINE__);
        return static_cast<int>(value);
    };
    const int index = integer("index");
    const int blocks = integer("nb-blocks");
    bool letters = false;
    if (const auto* attribute = Utils::GetAttribute("use-letters", node))
        letters = xml_tools::GetBoolAttributeWithConstants(attribute, Utils::NodeName(node), shared.numericConstants);
    // With a generator that is not a UIBuilder there is no preset manager, and the copy then runs
    // without an undo transaction.
    auto* builder = dynamic_cast<UIBuilder*>(shared.generator);
    auto component = std::make_unique<CopyBlockComponent>(name, blockName, index, blocks, letters,
                                                          builder ? builder->GetPresetManager() : nullptr);
    return component.release();
}

juce::PopupMenu CopyBlockComponent::BuildMenu() const
{
    juce::PopupMenu menu;
    for (const auto& [id, text] : CopyBlockModel::MenuItems(mBlockName, mIndex, mBlocks, mLetters))
        menu.addItem(id, text, true, false);
    return menu;
}

void CopyBlockComponent::mouseDown(const juce::MouseEvent&)
{
    if (!isEnabled())
        return;
    juce::PopupMenu menu = BuildMenu();
    menu.setLookAndFeel(&getLookAndFeel());
    // No modal loop here: the choice arrives later, if this component still exists.
    juce::Component::SafePointer<CopyBlockComponent> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this), [self](int chosen) {
        if (self == nullptr)
            return;
        // The menu callback is called from JUCE's message loop, so a receiver's exception is
        // logged here instead of escaping into it.
        try
        {
            self->OnChosen(chosen);
        }
        catch (const std::exception& e)
        {
            CLog::Log("gui", CLog::kError, "CopyBlockComponent: ", e.what());
        }
    });
}

void CopyBlockComponent::OnChosen(int chosen)
{
    if (chosen <= 0)
        return;
    // With no undo system, or one that is already grouping, no transaction is opened here, and so
    // none is closed.
    IUndoSystem* undo = mPresets != nullptr ? mPresets->GetUndoSystem() : nullptr;
    const bool opened = undo != nullptr && !undo->IsGrouping();
    if (!opened)
    {
        // Both numbers turn zero-based: copying block 1 to block 3 sends (0, 2).
        mPerformCopyPaste(mIndex - 1, chosen - 1);
        mCopyItemClicked();
        return;
    }
    // Begun before the closing guard exists, so a begin that throws is not followed by an end.
    undo->BeginTransaction(CopyBlockModel::TransactionName(mBlockName, mIndex, chosen, mLetters), false);
    // A receiver that fails must not leave the transaction open: every later edit would join it.
    struct TransactionClose
    {
        IUndoSystem* undo;
        ~TransactionClose()
        {
            // A destructor is noexcept by default: an exception leaving it would end the program.
            try
            {
                undo->EndTransaction(true);
            }
            catch (const std::exception& e)
            {
                CLog::Log("gui", CLog::kError, "CopyBlockComponent: closing the copy failed: ", e.what());
            }
        }
    } const close{undo};
    // The guard closes the transaction after both signals have run, or when one of them throws.
    mPerformCopyPaste(mIndex - 1, chosen - 1);
    mCopyItemClicked();
}

}  // namespace Quarvin::JuceQuarvinLib::Special
