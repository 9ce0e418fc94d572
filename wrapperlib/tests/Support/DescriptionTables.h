#pragma once
// Tests that throw the process-wide description tables away start from
// empty ones; the descriptions read before (by controllers of other tests)
// are then read again into the new tables.

#include "MultiThreadLoader.h"
#include "Params/ParameterDescriptors.h"
#include "QuarvinProcessor/ProcessorDescriptors.h"

namespace Quarvin::WrapperLib::Testing
{

inline void ResetDescriptionTables()
{
    ProcessorDescriptors::DestroyInstance();
    InstrumentParamDescArray::DestroyInstance();
    MultiThreadLoader::ForgetOutcomes();
}

} // namespace Quarvin::WrapperLib::Testing
