/*
 * Turns a samples manager's XML node into plain settings whose parameters are still names.
 * ReadSamplesManagerNode takes the attributes first, then lets ExpandActionChildren hand each
 * child to ReadChild together with the string constants that apply to it. The sample lists of the
 * result are parallel, so one index describes one sample. GetSampleExportHelperFromXML keeps the
 * settings alone and adds the samples folder. A missing node, an unknown child or a missing
 * parameter name throws CException, so no partial result comes back.
 */
#include "Samples/SampleExportHelper.h"

#include "Interfaces/ISamplesManager.h"
#include "Samples/SamplesFolders.h"
#include "VST3/ActionsNodeBuilder.h"

#include "CException.h"
#include "DeclarativeXml/SShared.h"
#include "math/ExpressionEvaluator.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace Quarvin::WrapperLib
{
namespace
{
std::string Name(const xml_tools::Node* node)
{
    return std::string(node->name(), node->name_size());
}

// The first attribute of that name, or null.
const char* FirstValue(const xml_tools::Node* node, const char* name)
{
    const auto* attribute = node->first_attribute(name);
    return attribute ? attribute->value() : nullptr;
}

void Append(std::vector<std::string>& list, const std::string& value)
{
    for (auto& piece : SplitSampleList(value))
        list.push_back(std::move(piece));
}

void ReadChild(xml_tools::Node* child, const JuceQuarvinLib::SShared& shared, SamplesManagerNode& out,
               bool& extensionRead)
{
    const std::string name = Name(child);
    if (name == "indexer")
    {
        const char* param = FirstValue(child, "param");
        if (!param)
            throw CException("[SAMPLES MANAGER] missing param id for indexer " + name, "operator()", __LINE__);
        out.mSettings.mIndexerParams.emplace_back(param);
        // The first indexer with an extension attribute sets the list for the whole manager; the
        // attribute is ignored on later ones.
        if (const char* extensions = FirstValue(child, "extension"); extensions && !extensionRead)
        {
            Append(out.mExtensions, extensions);
            extensionRead = true;
        }
    }
    else if (name == "sample")
    {
        const char* param = FirstValue(child, "param");
        const char* processor = FirstValue(child, "processor_param");
        if (!param || !processor)
            throw CException("[SAMPLES MANAGER] missing param id for sample and/or processor path " + name,
                             "operator()", __LINE__);
        const char* subfolder = FirstValue(child, "export-subfolder");
        // A sample inside "for" or "with" names its parameters with the loop's constants.
        const auto& constants = shared.stringConstants;
        // The three pushes belong together: entry k of each list describes the same sample
        // element, so a missing subfolder is stored as an empty string instead of being skipped.
        out.mSettings.mSampleParams.push_back(ReplaceConstants(param, constants));
        out.mSettings.mProcessorParams.push_back(ReplaceConstants(processor, constants));
        out.mSettings.mExportSubfolders.push_back(subfolder ? ReplaceConstants(subfolder, constants) : std::string());
    }
    else
        throw CException("[SAMPLES MANAGER] unknown tag name " + name, "operator()", __LINE__);
}
} // namespace

// With "a;;b;" the pieces are "a", "" and "b"; start then equals the size and the loop ends. An
// empty value gives an empty list.
std::vector<std::string> SplitSampleList(const std::string& value)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < value.size())
    {
        const size_t end = value.find(';', start);
        if (end == std::string::npos)
        {
            pieces.push_back(value.substr(start));
            break;
        }
        pieces.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

SamplesManagerNode ReadSamplesManagerNode(xml_tools::Node* node, const char* sourceFile)
{
    if (node == nullptr)
        throw CException("No samplesmanager node.", sourceFile, __LINE__);
    SamplesManagerNode out;
    for (const auto* a = node->first_attribute(); a != nullptr; a = a->next_attribute())
    {
        const std::string_view name(a->name(), a->name_size());
        if (name == "ignore-export-ext")
            Append(out.mSettings.mIgnoredExportExtensions, a->value());
        else if (name == "ignore-export-folders")
            Append(out.mSettings.mIgnoredExportFolders, a->value());
        else if (name == "full-inapp-export")
        {
            // Text that does not start with a number leaves the flag at 0, so "true" reads as off
            // and "1" as on.
            long flag = 0;
            const char* text = a->value();
            std::from_chars(text, text + std::strlen(text), flag);
            out.mSettings.mFullInAppExport = flag > 0;
        }
    }
    bool extensionRead = false;
    ExpandActionChildren(node, [&](xml_tools::Node* child, const JuceQuarvinLib::SShared& shared) {
        ReadChild(child, shared, out, extensionRead);
    });
    return out;
}

SampleExportHelper SampleExportHelper::GetSampleExportHelperFromXML(xml_tools::Node* node, int32_t instrumentId)
{
    // The accepted extensions are dropped here, and mUserSamplesFolder stays empty because the
    // node does not name it.
    SampleExportHelper settings = ReadSamplesManagerNode(node, "SampleExportHelper").mSettings;
    settings.mSamplesFolder = JuceQuarvinLib::ISamplesManager::GetSamplesFolder(GetSamplesInstrumentName(instrumentId));
    return settings;
}

} // namespace Quarvin::WrapperLib
