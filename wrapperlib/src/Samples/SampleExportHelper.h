#pragma once
// The sample settings that a preset export and import read from an
// instrument's "samplesmanager" node.

#include "xml_tools.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::WrapperLib
{

struct SampleExportHelper
{
    std::vector<std::string> mIndexerParams;
    std::vector<std::string> mSampleParams;
    std::vector<std::string> mProcessorParams;
    std::vector<std::string> mIgnoredExportExtensions;
    std::vector<std::string> mIgnoredExportFolders;
    std::vector<std::string> mExportSubfolders;
    std::string mSamplesFolder;
    // The user's own samples, kept apart from the shipped ones: a reference
    // that names no file of the samples folder may name one of these.
    std::string mUserSamplesFolder;
    bool mFullInAppExport = false;

    // The same record read from the node without a manager; throws CException.
    static SampleExportHelper GetSampleExportHelperFromXML(xml_tools::Node* node, int32_t instrumentId);
};

// What a "samplesmanager" node says, parameters still by name.
struct SamplesManagerNode
{
    SampleExportHelper mSettings; // without the samples folder
    std::vector<std::string> mExtensions;
};

// Reads the node's attributes and children; throws CException as the
// manager's creation does. The source names the thrower of "No
// samplesmanager node.".
SamplesManagerNode ReadSamplesManagerNode(xml_tools::Node* node, const char* sourceFile);

// Cuts a list attribute at each ";" (empty pieces kept, none after a final ";").
std::vector<std::string> SplitSampleList(const std::string& value);

} // namespace Quarvin::WrapperLib
