#pragma once
// What both engine libraries answer the shell about their parameters and
// their (absent) outputs.

#include <QuarvinProcessor/ProcessorInterface.h>

#include <cstdint>
#include <cstring>

namespace Solvane::Engine
{

// Fills one parameter's description (the name cut to the field, zero-padded).
inline bool Describe(uint32_t index, uint32_t* id, Quarvin::Processor::SParameterInfo* info, const char* name,
                     float min, float max, uint32_t items)
{
    *id = index;
    std::memset(info->mName, 0, sizeof(info->mName));
    std::strncpy(info->mName, name, sizeof(info->mName) - 1);
    info->mMinValue = min;
    info->mMaxValue = max;
    info->mValuesNb = items;
    return true;
}

// An empty list of output values, data or events.
template <class T>
bool NoOutput(T** list, uint32_t* count)
{
    if (!list || !count) return false;
    *list = nullptr;
    *count = 0;
    return true;
}

} // namespace Solvane::Engine
