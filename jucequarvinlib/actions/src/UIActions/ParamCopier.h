#pragma once
// Copies and pastes blocks of parameters: several identical blocks (the
// settings of two oscillators, of several envelopes), a selector parameter
// per block saying which are copied, and a target parameter naming the block
// to paste into. The copy lives in memory only, until the next copy.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

namespace Copier
{
// The binding list of a copier: the S selectors, then the N parameters of
// each block b from first + b * (N + jump), then the target. bound holds the
// S selectors, the first and last parameter of block 0 and the target.
// Empty when bound does not hold S + 3 ids or the last is before the first.
std::vector<uint32_t> ExpandParamIds(const std::vector<uint32_t>& bound, int32_t selectors, int32_t jump);
// The undo step's name: the first "@" becomes targetBlock + 1; an empty name
// gives the fallback.
std::string TransactionName(const std::string& name, int32_t targetBlock, const std::string& fallback);
}  // namespace Copier

class ParamCopier : public DeclarativeUI::IViewControlled,
                    public DeclarativeUI::ISmartComponentListener,
                    public DeclarativeUI::Signals,
                    public DeclarativeUI::Slots
{
public:
    static constexpr std::size_t kMaxDataBytes = 1280;
    // Parameters in all blocks together: a binding whose first block spans
    // most of the id range would otherwise expand into billions of ids.
    static constexpr int64_t kMaxBlockParams = 1 << 16;

    struct SOptions
    {
        int32_t selectors = 0;
        int32_t blockSize = 0;
        bool isData = false;
        bool copyAsReset = false;
        bool pasteInSelected = false;
        bool notEmpty = false;
        std::string transactionName;
    };

    // paramIds is the expanded list (Copier::ExpandParamIds).
    ParamCopier(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                const std::vector<uint32_t>& paramIds, const SOptions& options);
    ~ParamCopier() override;

    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);

    void UpdateViewFromModel(uint32_t) override {}
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    // Empties the copy first; a block outside the blocks is refused with a log line.
    void CopyBlock(int32_t block, bool useDefault);
    // Copies every block whose selector is exactly 1.
    void CopySelected(bool useDefault);
    // Pastes from block on (or into every selected block); nothing until a
    // whole block has been copied.
    void PasteAtIndex(int32_t block, bool emitVoid);
    void Paste();
    void PasteFirst();
    void PasteLast();

    int32_t GetTargetBlock();
    int32_t GetCopiedCount() const { return mCopiedCount; }

private:
    // Appends block's values to the copy; false when it stopped early.
    bool CopyAtIndex(int32_t block, bool useDefault, bool emitVoid);
    uint32_t IdAt(int32_t index) const;
    DeclarativeUI::IParameterController* ControllerAt(int32_t index);
    void PasteBlock(int32_t block, int32_t sourceBlock);

    SOptions mOptions;
    std::vector<uint32_t> mParamIds;
    std::vector<float> mCopiedValues;
    std::vector<std::vector<uint8_t>> mCopiedData;
    int32_t mCopiedCount = 0;

    boost::signals2::signal<void(int)> mCopySignal;
    boost::signals2::signal<void(int)> mPasteSignal;
    boost::signals2::signal<void()> mCopySignalVoid;
    boost::signals2::signal<void()> mPasteSignalVoid;
};

}  // namespace Quarvin::JuceQuarvinLib
