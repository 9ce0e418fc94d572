/*
 * Reads the engine cache settings from an actions node into an object that only holds them. The
 * total is checked first, then each instrument child is resolved to a processor id and its lower
 * and upper counts are gathered. The object is created once all of that has succeeded, so a bad
 * node ends in an exception and no cache.
 */
#include "actions/EngineCache.h"

#include "actions/ActionXml.h"
#include "CException.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include <cmath>
#include <limits>

namespace Quarvin::WrapperLib
{
namespace EngineCacheUtils = JuceQuarvinLib::UIBuilderUtils;

std::unique_ptr<EngineCache> EngineCache::Create(const xml_tools::Node* element, IActionHost* host,
                                                 const JuceQuarvinLib::SShared& shared)
{
    const auto* maxCount = EngineCacheUtils::GetAttribute("max_count", element);
    if (!maxCount)
        throw CException("engine_cache: Attribute (max_count) required not defined",
                         "jucequarvinlib/src/DeclarativeUI/UIBuilderUtils", __LINE__);
    // Truncated before the range test, so 2147483647.9 still fits. The negated form of the test
    // also refuses NaN, and it must come before the cast, as converting an out-of-range double to
    // int32_t is undefined.
    const double evaluated = std::trunc(EngineCacheUtils::EvaluateAttribute(maxCount, shared.numericConstants));
    if (!(evaluated >= -2147483648.0 && evaluated <= 2147483647.0))
        throw CException("engine_cache: max_count out of range", "wrapperlib/src/actions/EngineCache", __LINE__);

    Limits limits;
    auto& mutableShared = const_cast<JuceQuarvinLib::SShared&>(shared);
    EngineCacheUtils::ProcessChildNodes(const_cast<xml_tools::Node*>(element), mutableShared, "instrument",
                             [&](xml_tools::Node* child) {
                                 const std::string name = EngineCacheUtils::GetMandatoryAttributeString(
                                     "instrument", "name", child, nullptr, shared);
                                 const int32_t processorId = host->FindProcessorIdByFullName(name);
                                 if (processorId == -1)
                                     throw CException("Instrument name '" + name +
                                                          "' not linked to an audio processor.",
                                                      "wrapperlib/src/actions/EngineCache", __LINE__);
                                 // Starts at 0 and 4. try_emplace keeps an existing entry, and its
                                 // values are passed on as defaults, so two instruments of one
                                 // processor share limits: min_count 2 on the first and max_count
                                 // 6 on the second give (2, 6).
                                 auto [entry, added] = limits.try_emplace(processorId, 0u, 4u);
                                 constexpr unsigned kMax = std::numeric_limits<unsigned>::max();
                                 entry->second.first = ActionXml::GetIntAttributeWithMax<unsigned>(
                                     "min_count", child, nullptr, entry->second.first, shared, kMax);
                                 entry->second.second = ActionXml::GetIntAttributeWithMax<unsigned>(
                                     "max_count", child, nullptr, entry->second.second, shared, kMax);
                             });

    std::unique_ptr<EngineCache> cache(new EngineCache());
    cache->mLimits = std::move(limits);
    cache->mMaxCount = static_cast<int32_t>(evaluated);
    cache->mSmoothTransition = ActionXml::Bool(element, "smooth_transition", shared, false);
    return cache;
}

} // namespace Quarvin::WrapperLib
