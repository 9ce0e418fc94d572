#pragma once
// Connects a data parameter (a block of bytes) to ordinary parameters. In
// block mode the bytes are cut into consecutive blocks, each forwarded to a
// parameter of its own (a float, a byte as byte / 255, or raw bytes), and
// optionally rebuilt from them when one changes. In simple mode one
// parameter follows another, with an optional condition and item offset.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class DataDispatcher : public DeclarativeUI::IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    struct SBlock
    {
        uint32_t paramId = kNoParam;  // kNoParam: bytes no parameter receives
        int32_t size = 4;
    };

    struct SOptions
    {
        bool hasBlocks = false;
        float ifDestEquals = -1.0f;  // -1: no condition
        int32_t destOffset = 0;
        bool buildDataWhenChildrenChanged = false;
    };

    DataDispatcher(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   uint32_t sourceParamId, std::vector<SBlock> blocks, const SOptions& options);
    ~DataDispatcher() override;

    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);
    // The "data_block" children, in document order after expansion.
    static std::vector<SBlock> ReadBlocks(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    const std::vector<SBlock>& GetBlocks() const { return mBlocks; }

private:
    void Forward();
    void FollowSource();
    void Rebuild();

    uint32_t mSourceParamId;
    std::vector<SBlock> mBlocks;
    SOptions mOptions;
    bool mUpdating = false;
};

}  // namespace Quarvin::JuceQuarvinLib
