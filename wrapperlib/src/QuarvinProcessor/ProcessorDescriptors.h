#pragma once

#include "CSingleton.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::WrapperLib
{

// One engine processor declared by the processor contents file.
struct ProcessorDescriptor
{
    std::string mType;                  // library file, relative to the resource folders
    std::string mProcessorInstanceName; // parameters name their processor by it
    int32_t mProcessorId = -1;          // index in the table
    bool mIsMain = false;               // runs in slot 0
};

// The process-wide table of engine processors. Filled by the main slot's
// contents reader, read-only afterwards; failed lookups give the default
// descriptor (id -1) instead of throwing.
class ProcessorDescriptors : public CSingleton<ProcessorDescriptors>
{
public:
    ProcessorDescriptors() = default;
    ~ProcessorDescriptors() override = default;

    const ProcessorDescriptor& GetDescriptor(size_t index) const;
    const ProcessorDescriptor& GetMainProcessor() const;
    const ProcessorDescriptor& FindByFullName(const std::string& text) const;
    // First entry of that instance name; the default descriptor otherwise
    // (also for an empty name).
    const ProcessorDescriptor& FindByInstanceName(const std::string& instanceName) const;
    bool HasInstanceName(const std::string& instanceName) const;
    static void LogProcessorNotFound(const std::string& name);

    // Appends an entry whose id is its index; returns that id.
    int32_t Add(const std::string& type, const std::string& instanceName, bool isMain);
    size_t Size() const { return mDescriptors.size(); }
    const std::vector<ProcessorDescriptor>& GetDescriptors() const { return mDescriptors; }
    const ProcessorDescriptor& GetDefaultDescriptor() const { return mDefaultDescriptor; }
    // One line per descriptor, for error reports.
    std::string GetTableText() const;

private:
    std::vector<ProcessorDescriptor> mDescriptors;
    ProcessorDescriptor mDefaultDescriptor;
};

} // namespace Quarvin::WrapperLib
