#pragma once
// A row of copy icons driven through a two-click copy and paste: the first
// click picks the source slot and announces a copy, the second picks the
// destination and announces a paste inside one undo transaction, ended by
// "PasteDone". The copying itself is done by the actions it signals.

#include "UIActions/Blocks/ICopyIcon.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class CopySelector : public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::IViewControlled,
                     public DeclarativeUI::Signals,
                     public DeclarativeUI::Slots
{
public:
    enum class Phase
    {
        copy,
        paste
    };

    struct SOptions
    {
        std::size_t slotCount = 6;
        bool showOnCopy = false;
        bool resetToFirst = true;
        std::string transactionName;
        std::string copyText, copiedText, pasteText;
    };

    CopySelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& ids, SOptions options);
    ~CopySelector() override;

    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);
    // The first "@" becomes the slot number; an empty name gives the fallback.
    static std::string TransactionName(const std::string& name, std::size_t slot, const std::string& fallback);

    void AddIcon(DeclarativeUI::SmartComponent* icon);
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent*) override;
    void UpdateViewFromModel(uint32_t paramId) override;

    // clicked: the icon to blink when a copy starts (may be null).
    void Click(int32_t slot, ICopyIcon* clicked = nullptr);
    void PasteDone();

    Phase GetPhase() const { return mPhase; }
    std::size_t GetSelectedSlot() const { return mSelected; }

private:
    void SelectSlot(std::size_t slot);
    void UpdateTexts();
    bool Flag(std::size_t slot) const { return slot >= 1 && slot <= mFlags.size() && mFlags[slot - 1]; }
    void SetAt(std::size_t position, float value);
    ICopyIcon* Icon(std::size_t i) const { return dynamic_cast<ICopyIcon*>(mIcons[i]); }

    std::vector<uint32_t> mIds;
    SOptions mOptions;
    std::vector<bool> mFlags;
    std::vector<DeclarativeUI::SmartComponent*> mIcons;
    // Every icon still alive that reports to the selector, even after mIcons was emptied.
    std::vector<DeclarativeUI::SmartComponent*> mListened;
    std::size_t mSelected = 0;
    Phase mPhase = Phase::copy;
    bool mTransactionOpened = false;
    boost::signals2::signal<void()> mTrigCopy;
    boost::signals2::signal<void()> mTrigPaste;
};

}  // namespace Quarvin::JuceQuarvinLib
