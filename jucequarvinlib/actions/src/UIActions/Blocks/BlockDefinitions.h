#pragma once
// Repeated parameter blocks as the interface declares them: the name of the
// first parameter of a block with the macro BLOCK_IDX where the block number
// stands. Blocks of one kind have one size and follow each other.

#include "DeclarativeXml/SShared.h"
#include "xml_tools.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Blocks
{

inline constexpr const char* kBlockMacro = "BLOCK_IDX";

struct SBlockKind
{
    uint32_t first = 0;
    int32_t size = 1;
    // The attribute's text as written, for the ignore lists that name a kind.
    std::string text;
};

// Reads every "block-start-param" of the node in document order; startValue
// is the number the macro stands for in the first block. Throws CException
// with the action's name in front of each text. Without requireOne an empty
// list is returned, for a caller that reads more of the node first and then
// calls RequireOneBlock.
std::vector<SBlockKind> ReadBlockDefinitions(const std::string& actionName, const xml_tools::Node* node,
                                             int32_t startValue, SShared& shared, bool requireOne = true);
void RequireOneBlock(const std::string& actionName, std::size_t count);

// The parameter id of a name through the build's lookup; numeric names are ids.
uint32_t LookUpParamId(const std::string& context, const std::string& name, SShared& shared);

// Defines or removes the one-character macro (digit zero + number).
void SetBlockMacro(SShared& shared, int32_t number);
void ClearBlockMacro(SShared& shared);

// Whether the id lies in [first, first + size) with unsigned arithmetic.
inline bool Contains(const SBlockKind& block, uint32_t id)
{
    return id >= block.first && static_cast<uint64_t>(id) < static_cast<uint64_t>(block.first) + static_cast<uint64_t>(block.size);
}

}  // namespace Quarvin::JuceQuarvinLib::Blocks
