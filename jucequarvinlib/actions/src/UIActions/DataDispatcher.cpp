/*
 * Keeps parameters in step with a source parameter that carries either packed bytes or a single
 * value. Create reads the mode, blocks and options from XML, and the constructor binds the source
 * and the targets, so that their changes reach UpdateViewFromModel. A change of the source runs
 * Forward in block mode or FollowSource in simple mode; a change of a target runs Rebuild if the
 * options ask for it. These three share mBlocks, whose order fixes the byte layout, and mUpdating
 * keeps one of them from starting another.
 */
#include "UIActions/DataDispatcher.h"

#include "UIActions/ActionAttributes.h"
#include "UIActions/ActionSupport.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeUI/ParametersAttributes.h"
#include "NumberText.h"
#include "actions/ActionXml.h"
#include "math/SaturatingCast.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Xml = WrapperLib::ActionXml;

namespace
{

std::vector<uint32_t> BindingList(uint32_t source, const std::vector<DataDispatcher::SBlock>& blocks)
{
    // The source comes first, then the parameter of each block; skipped ranges have nothing to
    // bind.
    std::vector<uint32_t> ids{source};
    for (const auto& block : blocks)
        if (block.paramId != IViewControlled::kNoParam)
            ids.push_back(block.paramId);
    return ids;
}

// A number attribute; a text that is not a number is refused at build.
float FloatAttribute(const xml_tools::Node* node, const char* name, const SShared& shared, float fallback)
{
    const auto text = Xml::Text(node, name, shared);
    if (!text)
        return fallback;
    std::size_t used = 0;
    const float value = ReadFloat(*text, &used);
    if (used == 0 || !std::isfinite(value))
        throw CException("[DATA DISPATCHER] " + std::string(name) + " is not a number: " + *text, __FILE__, __LINE__);
    return value;
}

uint32_t ForwardTarget(xml_tools::Node* node, const std::string& title, SShared& shared)
{
    auto* attribute = node->first_attribute("forward_to");
    if (!attribute)
        throw CException("No parameter attribute for node " + Xml::NodeName(node), __FILE__, __LINE__);
    return ParametersAttributes::ReadParameter(node, title, attribute, shared).paramId;
}

// A normalised value from outside (bytes of a preset): finite, within 0 .. 1.
bool ToNormalised(float raw, float& value)
{
    // Clamping alone would not do, since std::clamp passes NaN through. On false, value is left
    // untouched.
    if (!std::isfinite(raw))
        return false;
    value = std::clamp(raw, 0.0f, 1.0f);
    return true;
}

bool HasChildElement(const xml_tools::Node* node)
{
    // Text and comments do not count, so a node with only whitespace inside still runs in simple
    // mode.
    for (auto* child = node->first_node(); child; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            return true;
    return false;
}

}  // namespace

// BindingList can still read blocks here because base classes are initialised before the member
// that moves from it.
DataDispatcher::DataDispatcher(const std::string& name, IParameterControllerGenerator* generator,
                               uint32_t sourceParamId, std::vector<SBlock> blocks, const SOptions& options)
    : IViewControlled(generator, BindingList(sourceParamId, blocks), nullptr), ISmartComponentListener(name),
      mSourceParamId(sourceParamId), mBlocks(std::move(blocks)), mOptions(options)
{
}

DataDispatcher::~DataDispatcher() = default;

std::vector<DataDispatcher::SBlock> DataDispatcher::ReadBlocks(xml_tools::Node* node, const std::string& name,
                                                               SShared& shared)
{
    std::vector<SBlock> blocks;
    Xml::ForEachChild(node, shared, [&](xml_tools::Node* child) {
        const std::string element = Xml::NodeName(child);
        // Passed over instead of being refused as unknown; they add no block and no bytes to the
        // layout.
        if (element == "params" || element == "multiple_params")
            return;
        if (element != "data_block")
            throw CException("[DATA DISPATCHER] Unknown node " + element, __FILE__, __LINE__);
        SBlock block;
        // A skip block keeps kNoParam and only moves the byte position on. Any other block must
        // name a forward_to parameter, and its size defaults to the four bytes of a float.
        if (child->first_attribute("skip"))
            block.size = Actions::LeadingIntAttribute(child, "skip", shared, 0);
        else
        {
            block.paramId = ForwardTarget(child, name, shared);
            block.size = Actions::LeadingIntAttribute(child, "block_size", shared, 4);
        }
        blocks.push_back(block);
    });
    return blocks;
}

ISmartComponentListener* DataDispatcher::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const uint32_t source = ParametersAttributes::GetParameterAttribute(node, name, shared).paramId;
    SOptions options;
    auto blocks = ReadBlocks(node, name, shared);
    // Any child element means block mode, even one that expands to no block.
    options.hasBlocks = HasChildElement(node);
    // Simple mode is stored as one block, which is what lets FollowSource take mBlocks.front()
    // without a test. The size of 4 plays no part there.
    if (!options.hasBlocks)
        blocks.push_back({ForwardTarget(node, name, shared), 4});
    options.ifDestEquals = FloatAttribute(node, "if_dest_equals", shared, -1.0f);
    options.destOffset = SaturatingCast<int32_t>(FloatAttribute(node, "dest_offset", shared, 0.0f));
    options.buildDataWhenChildrenChanged = Xml::Bool(node, "build_data_when_children_changed", shared, false);
    return new DataDispatcher(name, shared.generator, source, std::move(blocks), options);
}

void DataDispatcher::UpdateViewFromModel(uint32_t paramId)
{
    // The targets are bound as well, so a write made below may call back into this method. Without
    // the flag, Forward could set a target, which would start Rebuild, which would write the
    // source again.
    if (mUpdating)
        return;
    Actions::UpdatingScope scope(mUpdating);
    try
    {
        if (paramId == mSourceParamId)
            mOptions.hasBlocks ? Forward() : FollowSource();
        else if (mOptions.hasBlocks && mOptions.buildDataWhenChildrenChanged)
            Rebuild();
    }
    catch (const std::exception& error)
    {
        CLog::Log("parameters", CLog::kError, "[DataDispatcher ", GetListenerName(), "] ", error.what());
    }
}

void DataDispatcher::Forward()
{
    // Walks the blocks with a running byte position: sizes 4, 1 and 2 read byte 0 to 3, byte 4,
    // then bytes 5 and 6. When a block does not fit, the walk stops there, but the blocks before
    // it have already been forwarded.
    const auto data = GetParameterController(mSourceParamId)->GetValueData();
    std::size_t position = 0;
    for (const auto& block : mBlocks)
    {
        // A negative size fits nowhere: the walk never steps backwards.
        const auto size = static_cast<std::size_t>(std::max(block.size, 0));
        if (block.size < 0 || position + size > data.size())
        {
            CLog::Log("parameters", CLog::kError, "DataDispatcher:", __LINE__,
                      " [ UpdateViewFromModel ] Data Dispatcher : there is more target blocks than available data !");
            return;
        }
        if (block.paramId != kNoParam)
        {
            auto* controller = GetParameterController(block.paramId);
            if (size == 4)
            {
                // The bytes are taken as a float in the machine's own byte order. memcpy is needed
                // because position can be any offset, also one not aligned for a float.
                float raw = 0.0f;
                std::memcpy(&raw, data.data() + position, sizeof raw);
                float value = 0.0f;
                if (!ToNormalised(raw, value))
                    CLog::Log("parameters", CLog::kError, "Data Dispatcher : value at byte ", position,
                              " is not a number, ignored");
                else if (controller->GetValue() != value)
                    controller->SetValueFromGui(false, value);
            }
            else if (size == 1)
                SetValue(block.paramId, true, static_cast<float>(data[position]) / 255.0f);
            else
                controller->SetValueData(data.data() + position, size, false);
        }
        // Skipped ranges advance too, or the blocks after them would read the wrong bytes.
        position += size;
    }
}

void DataDispatcher::FollowSource()
{
    const uint32_t target = mBlocks.front().paramId;
    if (target == kNoParam)
        return;
    auto* source = GetParameterController(mSourceParamId);
    auto* controller = GetParameterController(target);
    const int32_t count = controller->GetNbDiscreteValues();
    // A target with discrete values follows by item index, not by value. With 5 items, source item
    // 2 and an offset of 1, item 3 is written as 3 / 4 = 0.75. A continuous target falls through
    // to the code below and ignores the offset.
    if (count > 0)
    {
        const int32_t current = controller->GetDiscreteIndex();
        // The condition is compared with the item index here, so 2 means the third item; for a
        // continuous target it is compared with the value itself.
        if (mOptions.ifDestEquals != -1.0f && mOptions.ifDestEquals != static_cast<float>(current))
            return;
        // Not clamped: an offset past the items writes a value outside 0 .. 1, which the
        // parameter itself bounds.
        const int64_t item = static_cast<int64_t>(source->GetDiscreteIndex()) + mOptions.destOffset;
        // A target with a single item has count - 1 equal to 0, so it gets 0 instead of a division
        // by zero. The sum is 64 bits wide and cannot overflow.
        if (item != current)
            controller->SetValueFromGui(false, count == 1 ? 0.0f
                                                          : static_cast<float>(static_cast<double>(item) / (count - 1)));
        return;
    }
    const float value = controller->GetValue();
    if (mOptions.ifDestEquals != -1.0f && mOptions.ifDestEquals != value)
        return;
    if (value != source->GetValue())
        controller->SetValueFromGui(false, source->GetValue());
}

void DataDispatcher::Rebuild()
{
    auto* source = GetParameterController(mSourceParamId);
    // Skipped ranges and blocks shorter than their size keep the current bytes.
    auto buffer = source->GetValueData();
    const std::size_t total = buffer.size();
    std::size_t position = 0;
    for (const auto& block : mBlocks)
    {
        const auto size = static_cast<std::size_t>(std::max(block.size, 0));
        if (block.size < 0 || position + size > total)
        {
            CLog::Log("parameters", CLog::kError, "DataDispatcher:", __LINE__,
                      " [ UpdateViewWhenChildrenChange ] Data Dispatcher : there is more target blocks than available "
                      "data !");
            // Leaves only the loop: the blocks gathered so far are still written to the source
            // below, while the bytes from here on stay as they were.
            break;
        }
        if (block.paramId != kNoParam)
        {
            auto* controller = GetParameterController(block.paramId);
            if (size == 4)
            {
                const float value = controller->GetValue();
                // Stores the value in the same byte order in which Forward reads it back.
                std::memcpy(buffer.data() + position, &value, sizeof value);
            }
            else
            {
                // Every other size, a single byte included, takes the parameter's own data bytes;
                // a value longer than its block is cut to the block.
                const auto bytes = controller->GetValueData();
                std::copy_n(bytes.begin(), std::min(bytes.size(), size), buffer.begin() + static_cast<std::ptrdiff_t>(position));
            }
        }
        position += size;
    }
    // Writes back as many bytes as were read, so a rebuild does not change the length of the data.
    source->SetValueData(buffer.data(), total, false);
}

}  // namespace Quarvin::JuceQuarvinLib
