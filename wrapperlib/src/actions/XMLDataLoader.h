#pragma once
// Turns a discrete selector into routing data: each item names an algorithm
// file whose (dest, src) pairs become bits of a 6-byte field written into a
// data parameter.

#include "actions/IActionHost.h"
#include "actions/IParamAction.h"
#include "DeclarativeXml/SShared.h"
#include "xml_tools.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quarvin::WrapperLib
{

class XMLDataLoader : public IParamAction
{
public:
    static constexpr size_t kRoutingBytes = 6;
    using Routing = std::array<uint8_t, kRoutingBytes>;

    static std::unique_ptr<XMLDataLoader> Create(const xml_tools::Node* element, const std::string& elementName,
                                                 const NameToIdFunction& nameToId, IActionHost* host,
                                                 const JuceQuarvinLib::SShared& shared);

    void OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin) override;

    // Reads an algorithm file's routing; nothing when an id is missing.
    // Pairs outside the 48 bits are logged and skipped. Throws on a parse error.
    static std::optional<Routing> ReadRouting(const std::string& path);

private:
    XMLDataLoader() = default;

    uint32_t mSourceId = kInvalidParamId;
    uint32_t mDestId = kInvalidParamId;
    std::vector<std::string> mPaths;
    IActionHost* mHost = nullptr;
    std::vector<uint8_t> mRouting;
    float mLastValue = -1.f;
};

} // namespace Quarvin::WrapperLib
