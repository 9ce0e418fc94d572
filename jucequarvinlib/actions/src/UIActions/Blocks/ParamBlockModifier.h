#pragma once
// Whole-block edits of repeated parameters: reset a block to its defaults,
// copy or move one block onto another, swap two. Per-kind ignore lists keep
// chosen parameters out of copies or swaps.

#include "UIActions/Blocks/BlockDefinitions.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class ParamBlockModifier : public DeclarativeUI::ISmartComponentListener,
                           public DeclarativeUI::IViewControlled,
                           public DeclarativeUI::Slots,
                           public DeclarativeUI::Signals
{
public:
    struct Block
    {
        uint32_t first = 0;
        int32_t size = 1;
        // Ids of the first block, sorted.
        std::vector<uint32_t> copyIgnore;
        std::vector<uint32_t> swapIgnore;
    };

    ParamBlockModifier(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       std::vector<uint32_t> paramIds, std::vector<Block> blocks);
    ~ParamBlockModifier() override;

    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void UpdateViewFromModel(uint32_t) override {}
    bool RegisterSignalImpl(const std::string& name) override;

    void ResetBlock(int32_t block);
    void CutPasteBlock(int32_t source, int32_t destination);
    void CopyPasteBlock(int32_t source, int32_t destination);
    void SwapBlock(int32_t left, int32_t right);

    void SetLimits(int32_t maxIndex, int32_t blockSize)
    {
        mMaxIndex = maxIndex;
        mBlockSize = blockSize;
    }

private:
    bool CheckIndex(int32_t index) const;
    bool CheckPair(int32_t a, int32_t b, const char* leftName, const char* rightName) const;
    int32_t HandledCount(const Block& block) const;
    static uint32_t IdOf(const Block& block, int32_t index, int32_t position);
    DeclarativeUI::IParameterController* Controller(uint32_t id);
    void Reset(uint32_t id);
    void Copy(uint32_t from, uint32_t to);
    // Copies src onto dst; with reset, every position of src is reset after.
    void Transfer(int32_t source, int32_t destination, bool resetSource);

    std::vector<Block> mBlocks;
    int32_t mMaxIndex = -1;
    int32_t mBlockSize = -1;
    std::unique_ptr<boost::signals2::signal<void()>> mBeforePaste;
    std::unique_ptr<boost::signals2::signal<void()>> mAfterPaste;
};

}  // namespace Quarvin::JuceQuarvinLib
