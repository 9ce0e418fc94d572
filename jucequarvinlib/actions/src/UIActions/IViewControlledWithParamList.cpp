/*
 * Keeps two parallel tables indexed by role, one of parameter ids and one of binding positions.
 * The constructor fills them by looking the paired names up in the role list; later id changes
 * arrive by position and are written back to the role holding that position. An id of kNoParam
 * marks an unfilled role, whose stored position then means nothing.
 */
#include "UIActions/IViewControlledWithParamList.h"

#include "CException.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

IViewControlledWithParamList::IViewControlledWithParamList(IParameterControllerGenerator* generator,
                                                           SmartComponent* component, uint32_t nameCount,
                                                           const std::vector<std::string>& roleNames,
                                                           const std::vector<uint32_t>& ids,
                                                           const std::vector<std::string>& givenNames)
    : IViewControlled(generator, ids, component)
{
    const std::string prefix =
        component ? component->getName().toStdString() : std::string("IViewControlledWithParamList");
    if (nameCount != roleNames.size())
        throw CException(prefix + " : param count and param name incompatible", "IViewControlledWithParamList",
                         __LINE__);
    mParamIdByName.assign(roleNames.size(), kNoParam);
    mControllerIdxByName.assign(roleNames.size(), 0);
    // Names beyond the ids would pair with nothing.
    const std::size_t paired = std::min(givenNames.size(), ids.size());
    for (std::size_t i = 0; i < paired; ++i)
    {
        const auto role = std::find(roleNames.begin(), roleNames.end(), givenNames[i]);
        if (role == roleNames.end())
            throw CException(prefix + " : unsupported parameter " + givenNames[i], "IViewControlledWithParamList",
                             __LINE__);
        // With roles {x, y}, names {y} and ids {7}, k is 1: the ids become {kNoParam, 7} and the
        // positions {0, 0}. A name given twice leaves only its later id and position.
        const auto k = static_cast<std::size_t>(role - roleNames.begin());
        mParamIdByName[k] = ids[i];
        mControllerIdxByName[k] = i;
    }
}

void IViewControlledWithParamList::CheckRequiredParameter(const std::string& prefix, std::size_t role) const
{
    if (role >= mParamIdByName.size() || mParamIdByName[role] == kNoParam)
        throw CException(prefix + ": Missing required parameter .", "IViewControlledWithParamList", __LINE__);
}

void IViewControlledWithParamList::OnParamIdChanged(int32_t position, uint32_t paramId)
{
    // A negative position would turn into a huge index in the cast, so it is dropped here.
    if (position >= 0)
        OnParameterValueChanged(static_cast<std::size_t>(position), paramId);
}

void IViewControlledWithParamList::OnParameterValueChanged(std::size_t position, uint32_t paramId)
{
    // Unfilled roles also hold position 0: only filled ones are keys.
    for (std::size_t k = 0; k < mParamIdByName.size(); ++k)
        if (mParamIdByName[k] != kNoParam && mControllerIdxByName[k] == position)
        {
            mParamIdByName[k] = paramId;
            // The constructor writes each position to one role at most, so no other role can
            // match.
            return;
        }
}

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
