/*
 * Writes two kinds of fixed error report to category "internal", each through a single CLog::Log
 * call.
 */
#include "LogLines.h"

namespace Quarvin
{

void LogTerminateFailure(const std::exception* failure)
{
    if (failure)
        CLog::Log("internal", CLog::kError, "could not terminate with exception : ", failure->what());
    else
        CLog::Log("internal", CLog::kError, "could not terminate");
}

void LogParamNotFound(uint32_t paramId, std::size_t internalParameterCount, std::size_t hostParameterCount)
{
    // The index is the id without its top bit, so id 0x80000005 is reported with index 5.
    CLog::Log("internal", CLog::kError, "Param not found (wrong id) ",
              "\n[LOG] ## inParamId = ", paramId,
              "\n[LOG] ## InternalParamIds::GetParamIndex(inParamId) = ", paramId & 0x7FFFFFFFu,
              "\n[LOG] ## mSlots[0].mInternalParameters.size() = ", internalParameterCount,
              "\n[LOG] ## parameters.getParameterCount() = ", hostParameterCount);
}

}  // namespace Quarvin
