/*
 * Works out where repeated parameter blocks start and how large they are, from names containing a
 * block number macro. ReadBlockDefinitions fills in two consecutive numbers, looks both names up,
 * and takes the difference of the ids as the block size. The macro lives in the shared string
 * constants only during the substitution. Bad input throws, so a caller never receives a partial
 * list.
 */
#include "UIActions/Blocks/BlockDefinitions.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "math/ExpressionEvaluator.h"

#include <charconv>

namespace Quarvin::JuceQuarvinLib::Blocks
{

// The lookup comes first, with 0xFFFFFFFF meaning not found. After that, the whole name must be a
// decimal id: "120" gives 120, while "120a", an empty name or a number beyond 32 bits throws.
uint32_t LookUpParamId(const std::string& context, const std::string& name, SShared& shared)
{
    // The lookup's flag asks for (and reports) an internal parameter.
    bool internal = false;
    if (shared.paramIdLookup)
    {
        const uint32_t id = shared.paramIdLookup(context, name, internal);
        if (id != 0xFFFFFFFFu)
            return id;
    }
    uint32_t id = 0;
    const auto parsed = std::from_chars(name.data(), name.data() + name.size(), id);
    if (parsed.ec == std::errc() && parsed.ptr == name.data() + name.size())
        return id;
    throw CException(context + ": parameter not found " + name, __FILE__, __LINE__);
}

// The number must be 0 to 9 to give a digit. Any existing value is overwritten.
void SetBlockMacro(SShared& shared, int32_t number)
{
    shared.stringConstants[kBlockMacro] = std::string(1, static_cast<char>('0' + number));
}

void ClearBlockMacro(SShared& shared)
{
    shared.stringConstants.erase(kBlockMacro);
}

// The start value stops at 8 because the number after it is substituted too and must also be one
// digit.
std::vector<SBlockKind> ReadBlockDefinitions(const std::string& actionName, const xml_tools::Node* node,
                                             int32_t startValue, SShared& shared, bool requireOne)
{
    // The macro is one character: block numbers are single digits.
    if (startValue < 0 || startValue > 8)
        throw CException(actionName + ": start-value must be between 0 and 8", __FILE__, __LINE__);
    std::vector<SBlockKind> blocks;
    for (UIBuilderUtils::XmlAttributeIterator it(node, "block-start-param"); it; ++it)
    {
        const std::string text = UIBuilderUtils::AttributeText(it.Get());
        const auto at = text.find(kBlockMacro);
        if (at == std::string::npos)
            throw CException(actionName +
                                 ": block-start-param attribute MUST contain the BLOCK_IDX macro. It's required to "
                                 "compute the block size.",
                             __FILE__, __LINE__);
        if (text.find(kBlockMacro, at + 1) != std::string::npos)
            throw CException(actionName + ": block-start-param attribute must contain the BLOCK_IDX macro ONLY ONCE.",
                             __FILE__, __LINE__);
        // An outer definition would be overwritten by SetBlockMacro and then lost in
        // ClearBlockMacro, so it is refused.
        if (shared.stringConstants.count(kBlockMacro))
            throw CException(actionName + ": macro BLOCK_IDX is already defined. Can't use param_block_selector :(",
                             __FILE__, __LINE__);
        std::string name0, name1;
        try
        {
            SetBlockMacro(shared, startValue);
            name0 = ReplaceConstants(text, shared.stringConstants);
            SetBlockMacro(shared, startValue + 1);
            name1 = ReplaceConstants(text, shared.stringConstants);
        }
        catch (...)
        {
            ClearBlockMacro(shared);
            throw;
        }
        // Clearing before the lookups means that a lookup that throws leaves no macro behind.
        ClearBlockMacro(shared);
        const uint32_t id0 = LookUpParamId(actionName, name0, shared);
        const uint32_t id1 = LookUpParamId(actionName, name1, shared);
        // Increasing ids also keep the unsigned subtraction below from wrapping.
        if (id1 <= id0)
            throw CException(actionName + ": bad parameter. '" + name0 + "' is greater than '" + name1 + "'",
                             __FILE__, __LINE__);
        // Sizes beyond 32 bits are refused by the block size check of the caller.
        const uint32_t size = id1 - id0;
        // The size is stored as int32_t, so this is the largest value that fits.
        if (size > 0x7FFFFFFFu)
            throw CException(actionName + ": Block size is way too big, there must be a problem in the parameters you gave.",
                             __FILE__, __LINE__);
        // With start value 1 and ids 100 and 140, the entry is first id 100 and size 40. The text
        // keeps its macro unreplaced.
        blocks.push_back({id0, static_cast<int32_t>(size), text});
    }
    if (requireOne)
        RequireOneBlock(actionName, blocks.size());
    return blocks;
}

// Taking a count lets a caller that passed requireOne as false apply the same check to its own
// total.
void RequireOneBlock(const std::string& actionName, std::size_t count)
{
    if (count == 0)
        throw CException(actionName + ": param_block_selector needs at least one block-start-param attribute.",
                         __FILE__, __LINE__);
}

}  // namespace Quarvin::JuceQuarvinLib::Blocks
