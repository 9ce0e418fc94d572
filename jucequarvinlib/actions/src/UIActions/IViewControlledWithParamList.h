#pragma once
// A parameter binding whose parameters fill named roles: each deriving class
// has a fixed list of role names, and the interface file says which
// parameter fills which role ("multiple_params" titles, or "multi-param").

#include "DeclarativeUI/IViewControlled.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

class IViewControlledWithParamList : public IViewControlled
{
public:
    // nameCount must equal roleNames.size(); givenNames pair with ids by
    // position (ids without a name fill no role).
    IViewControlledWithParamList(IParameterControllerGenerator* generator, SmartComponent* component,
                                 uint32_t nameCount, const std::vector<std::string>& roleNames,
                                 const std::vector<uint32_t>& ids, const std::vector<std::string>& givenNames);

    // Throws CException "<prefix>: Missing required parameter ." when role k is not filled.
    void CheckRequiredParameter(const std::string& prefix, std::size_t role) const;
    void OnParamIdChanged(int32_t position, uint32_t paramId) override;
    // The role bound at that position takes the id.
    void OnParameterValueChanged(std::size_t position, uint32_t paramId) override;

    // kNoParam and 0 for a role outside the list.
    uint32_t GetParamIdByName(std::size_t role) const
    {
        return role < mParamIdByName.size() ? mParamIdByName[role] : kNoParam;
    }
    std::size_t GetControllerIdxByName(std::size_t role) const
    {
        return role < mControllerIdxByName.size() ? mControllerIdxByName[role] : 0;
    }

protected:
    // Per role: the parameter that fills it (kNoParam when none) and its
    // position among the bindings (0 when none).
    std::vector<uint32_t> mParamIdByName;
    std::vector<std::size_t> mControllerIdxByName;
};

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
