#pragma once
// A selector whose items are fixed settings of a group of targets, plus a
// last "custom" item that brings back the user's own setting. Editing a
// target by hand stores the custom setting and moves the selector there.

#include "actions/IActionHost.h"
#include "actions/IParamAction.h"
#include "DeclarativeXml/SShared.h"
#include "xml_tools.h"

#include <memory>
#include <string>
#include <vector>

namespace Quarvin::WrapperLib
{

class CustomablePresetParam : public IParamAction
{
public:
    static std::unique_ptr<CustomablePresetParam> Create(const xml_tools::Node* element,
                                                         const std::string& elementName,
                                                         const NameToIdFunction& nameToId, IActionHost* host,
                                                         const JuceQuarvinLib::SShared& shared);

    void OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin origin) override;
    const std::vector<float>& GetCustomValues() const { return mCustomValues; }

private:
    CustomablePresetParam() = default;
    uint64_t SelectorIndex();
    void WriteTargets(const std::vector<float>& values);

    uint32_t mSelectorId = kInvalidParamId;
    std::vector<uint32_t> mTargets;
    uint64_t mItemCount = 1;
    IActionHost* mHost = nullptr;
    std::vector<float> mCustomValues;
    std::vector<std::vector<float>> mPresets;
    bool mNoRecall = false;
    bool mBusy = false;
};

} // namespace Quarvin::WrapperLib
