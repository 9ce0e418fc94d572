/*
 * Looks up engine processors in one table and appends to it. Each search walks the vector from the
 * front and returns a reference to the first match, or to mDefaultDescriptor when there is none,
 * so callers tell a miss by id -1 rather than by a null. A returned reference may point into the
 * vector, and a later Add can move the entries and leave it invalid.
 */
#include "QuarvinProcessor/ProcessorDescriptors.h"

#include "CLog.h"

namespace Quarvin::WrapperLib
{

const ProcessorDescriptor& ProcessorDescriptors::GetDescriptor(size_t index) const
{
    if (index < mDescriptors.size())
        return mDescriptors[index];
    CLog::Log("description", CLog::kError, "parameter not found");
    return mDefaultDescriptor;
}

const ProcessorDescriptor& ProcessorDescriptors::GetMainProcessor() const
{
    for (const auto& descriptor : mDescriptors)
        if (descriptor.mIsMain)
            return descriptor;
    CLog::Log("description", CLog::kError, "ProcessorDescriptors: main processor not found.");
    return mDefaultDescriptor;
}

const ProcessorDescriptor& ProcessorDescriptors::FindByFullName(const std::string& text) const
{
    // A substring test: the text "synth" matches a type "lib/synth.so". An empty text matches the
    // first entry, because find then gives 0.
    for (const auto& descriptor : mDescriptors)
        if (descriptor.mType.find(text) != std::string::npos)
            return descriptor;
    CLog::Log("description", CLog::kError, "The processor fullname has not been found in any libpath xml tags for ",
              text);
    return mDefaultDescriptor;
}

const ProcessorDescriptor& ProcessorDescriptors::FindByInstanceName(const std::string& instanceName) const
{
    // Without this test an empty name would match an entry that was added without one. A miss here
    // is not logged.
    if (!instanceName.empty())
        for (const auto& descriptor : mDescriptors)
            if (descriptor.mProcessorInstanceName == instanceName)
                return descriptor;
    return mDefaultDescriptor;
}

bool ProcessorDescriptors::HasInstanceName(const std::string& instanceName) const
{
    for (const auto& descriptor : mDescriptors)
        if (descriptor.mProcessorInstanceName == instanceName)
            return true;
    return false;
}

void ProcessorDescriptors::LogProcessorNotFound(const std::string& name)
{
    CLog::Log("description", CLog::kError, "ProcessorDescriptors: processor not found: ", name);
}

int32_t ProcessorDescriptors::Add(const std::string& type, const std::string& instanceName, bool isMain)
{
    ProcessorDescriptor descriptor;
    descriptor.mType = type;
    descriptor.mProcessorInstanceName = instanceName;
    // Taken before the push, so the size is the index the entry is about to get: 0 in an empty
    // table, 3 after three entries.
    descriptor.mProcessorId = static_cast<int32_t>(mDescriptors.size());
    descriptor.mIsMain = isMain;
    mDescriptors.push_back(std::move(descriptor));
    return mDescriptors.back().mProcessorId;
}

std::string ProcessorDescriptors::GetTableText() const
{
    std::string text;
    for (size_t i = 0; i < mDescriptors.size(); ++i)
    {
        const auto& d = mDescriptors[i];
        text += "ProcessorDescriptor idx" + std::to_string(i) + " Type:" + d.mType +
                " Name:" + d.mProcessorInstanceName + " Id:" + std::to_string(d.mProcessorId) + "\n";
    }
    return text;
}

} // namespace Quarvin::WrapperLib
