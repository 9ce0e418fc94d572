/*
 * Keeps named preference values in memory and moves them to and from one XML file. Parameter
 * numbers and parameter byte blocks sit in lists that keep their order, while GUI numbers and GUI
 * strings are looked up by name. SetFolder has to run before Load or Save, since both work on the
 * path it builds. Load replaces the memory contents, ForEachStoredValue then matches the parameter
 * entries against a descriptor table, and Save writes all four stores back in the form Load
 * expects.
 */
#include "Params/Preferences.h"

#include "CLog.h"
#include "LogAssert.h"
#include "NumberText.h"
#include "PathUtils.h"
#include "Params/ParameterDescriptors.h"
#include "SharedXmlFile.h"
#include "math/SaturatingCast.h"

#include <juce_core/juce_core.h>

#include <filesystem>
#include <system_error>

namespace Quarvin::WrapperLib
{

namespace
{
// "%f" whatever the process locale: the file is read back the same way.
std::string FormatFloat(float value)
{
    // Six decimals: 0.1f is written as 0.100000, and a magnitude below 0.0000005 reads back as
    // zero.
    return FormatFixed(value, 6);
}

// The caller passes its own __LINE__, because the macro used in here would give this function's
// line in each message.
std::string Origin(int line, const char* method)
{
    return std::string(SourceBaseName(__FILE__)) + ":" + std::to_string(line) + " [ " + method + " ] ";
}
} // namespace

xml_tools::Node* AppendNodeWithAttribute(xml_tools::Document& document, const std::string& elementName,
                                         xml_tools::Node* parent, const std::string& firstName,
                                         const std::string& firstValue, const std::string& secondName,
                                         const std::string& secondValue)
{
    xml_tools::Node* node = xml_tools::AppendNode(document, elementName, parent);
    xml_tools::AppendAttribute(document, node, firstName, firstValue);
    xml_tools::AppendAttribute(document, node, secondName, secondValue);
    return node;
}

void Preferences::SetFolder(const std::string& folder)
{
    // The file goes in a tmp folder beside the given folder, not inside it: when the parent is /a,
    // the path is /a/tmp/plugin.pref.xml.
    mPath = GetParentFolder(folder) + "/tmp/plugin.pref.xml";
}

void Preferences::Clear()
{
    mParamValues.clear();
    mParamData.clear();
    mFloatValues.clear();
    mStringValues.clear();
}

bool Preferences::Load()
{
    // Parameter entries are appended below, so loading twice without this would hold each of them
    // twice. It also means a load that fails leaves nothing from the previous one.
    Clear();
    try
    {
        // Every instance reads the same file: parsed once per version of it.
        const std::shared_ptr<const xml_tools::XmlFileDocument> shared = xml_tools::LoadSharedXmlFile(mPath);
        if (!shared)
        {
            // A missing file is a normal first start and gets only a notice; a file that exists
            // but gave no document falls through to the error below. The error_code overload does
            // not throw, and a failed check counts as missing.
            std::error_code error;
            if (!std::filesystem::exists(mPath, error))
            {
                CLog::Log("gui", CLog::kNotice, Origin(__LINE__, "Load"), " xml pref file not found : ", mPath);
                return false;
            }
        }
        const xml_tools::Node* root = shared ? shared->document.first_node("rootnode") : nullptr;
        if (!root)
        {
            CLog::Log("gui", CLog::kError, Origin(__LINE__, "Load"), " Error on opening preferences XML file : ",
                      mPath);
            return false;
        }
        for (xml_tools::Node* child = root->first_node(); child; child = child->next_sibling())
        {
            // Comments and text nodes carry no attributes, so they have to be passed over before a
            // name is required.
            if (child->type() != rapidxml::node_element)
                continue;
            const auto* nameAttr = child->first_attribute("name");
            ThrowRequiredAttributeMissing(nameAttr, __FILE__, __LINE__, "name");
            // rapidxml strings need not end in a zero, hence the explicit sizes.
            const std::string name(nameAttr->value(), nameAttr->value_size());
            const std::string element(child->name(), child->name_size());
            // Save writes numbers and byte blocks both as "param" elements, so the attribute
            // present, not the element name, tells them apart.
            if (const auto* dataAttr = child->first_attribute("data"))
            {
                juce::MemoryOutputStream bytes;
                const juce::String text = juce::String::fromUTF8(dataAttr->value(), static_cast<int>(dataAttr->value_size()));
                if (!juce::Base64::convertFromBase64(bytes, text))
                    CLog::Log("Preferences ", CLog::kError, Origin(__LINE__, "Load"),
                              " Error while reading preference (bad data for data pref ", name, ")");
                const auto* begin = static_cast<const uint8_t*>(bytes.getData());
                mParamData.emplace_back(name, std::vector<uint8_t>(begin, begin + bytes.getDataSize()));
                continue;
            }
            const auto* valueAttr = child->first_attribute("value");
            ThrowRequiredAttributeMissing(valueAttr, __FILE__, __LINE__, "value");
            const std::string value(valueAttr->value(), valueAttr->value_size());
            // Strings leave before the number conversion, as their text need not be numeric.
            if (element == "guiStr")
            {
                mStringValues[name] = value;
                continue;
            }
            const auto number = static_cast<float>(ReadDouble(value));
            // Elements of another name are ignored, though they too need both attributes. A
            // repeated "param" name gives two entries, whereas for "gui" the last one wins.
            if (element == "param")
                mParamValues.emplace_back(name, number);
            else if (element == "gui")
                mFloatValues[name] = number;
        }
        return true;
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "[XML] Error on parse preferences file ", mPath, " : ", e.what());
    }
    catch (...)
    {
        CLog::Log("gui", CLog::kError, "[XML] Error on parse preferences file ", mPath);
    }
    return false;
}

bool Preferences::Save()
{
    try
    {
        std::unique_ptr<xml_tools::Document> document = std::make_unique<xml_tools::Document>();
        xml_tools::Node* root = xml_tools::CreateXmlDocument(document);
        if (!root)
        {
            CLog::Log("gui", CLog::kError, Origin(__LINE__, "Save"), " Error on opening XML document.");
            return false;
        }
        // The element and attribute names in these loops are the ones Load compares with, so a
        // change here needs the same change there.
        for (const auto& [name, value] : mParamValues)
            AppendNodeWithAttribute(*document, "param", root, "name", name, "value", FormatFloat(value));
        for (const auto& [name, value] : mFloatValues)
            AppendNodeWithAttribute(*document, "gui", root, "name", name, "value", FormatFloat(value));
        for (const auto& [name, value] : mStringValues)
            AppendNodeWithAttribute(*document, "guiStr", root, "name", name, "value", value);
        for (const auto& [name, bytes] : mParamData)
            AppendNodeWithAttribute(*document, "param", root, "name", name, "data",
                                    juce::Base64::toBase64(bytes.data(), bytes.size()).toStdString());
        // A failed write falls through to the log and the final false, the same result the
        // exceptions below lead to.
        if (xml_tools::SaveXmlFile(mPath, document))
            return true;
        CLog::Log("gui", CLog::kError, Origin(__LINE__, "Save"), " Failed to save preferences on file ", mPath);
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "[XML] Error on write preferences file ", mPath, " : ", e.what());
    }
    catch (...)
    {
        CLog::Log("gui", CLog::kError, "[XML] Error on write preferences file ", mPath);
    }
    return false;
}

// Looks only at the GUI numbers, not at the parameter values. An unknown name leaves the output
// untouched, so a caller can put its default there beforehand.
bool Preferences::GetFloatValue(const std::string& name, float& value) const
{
    auto it = mFloatValues.find(name);
    if (it == mFloatValues.end())
        return false;
    value = it->second;
    return true;
}

bool Preferences::GetIntValue(const std::string& name, int32_t& value) const
{
    float stored = 0.f;
    if (!GetFloatValue(name, stored))
        return false;
    // Integers share the float store, so they are exact only up to 16777216; 16777217 would come
    // back as 16777216. A plain cast of a float outside the int32_t range would be undefined.
    value = SaturatingCast<int32_t>(stored);
    return true;
}

bool Preferences::GetStringValue(const std::string& name, std::string& value) const
{
    auto it = mStringValues.find(name);
    if (it == mStringValues.end())
        return false;
    value = it->second;
    return true;
}

void Preferences::SetParamValue(const std::string& paramName, float value)
{
    // Replacing in place keeps the entry's position and adds no second one for the name. The
    // search is linear and stops at the first match.
    for (auto& entry : mParamValues)
    {
        if (entry.first == paramName)
        {
            entry.second = value;
            return;
        }
    }
    mParamValues.emplace_back(paramName, value);
}

void Preferences::SetParamData(const std::string& paramName, const void* data, size_t size)
{
    const auto* begin = static_cast<const uint8_t*>(data);
    // Null data gives an empty block whatever the size, without doing arithmetic on the null
    // pointer.
    std::vector<uint8_t> bytes(begin, begin ? begin + size : begin);
    for (auto& entry : mParamData)
    {
        if (entry.first == paramName)
        {
            entry.second = std::move(bytes);
            return;
        }
    }
    mParamData.emplace_back(paramName, std::move(bytes));
}

void Preferences::ForEachStoredValue(const InstrumentParamDesc& table,
                                     const std::function<void(uint32_t, const ParamValue&)>& apply) const
{
    // Entries are skipped when the table has no such name or its descriptor lacks
    // kSavedInPrefFile, so a file may hold names this table does not use.
    auto find = [&](const std::string& name) -> std::optional<uint32_t> {
        auto id = table.GetParamIndex(name);
        if (!id || !table.GetDescriptor(*id).HasFlag(kSavedInPrefFile))
            return std::nullopt;
        return id;
    };
    // Collected first: applying a value may store values here again.
    std::vector<std::pair<uint32_t, ParamValue>> found;
    for (const auto& [name, value] : mParamValues)
        if (auto id = find(name))
            found.emplace_back(*id, ParamValue(value));
    for (const auto& [name, bytes] : mParamData)
        if (auto id = find(name))
            found.emplace_back(*id, ParamValue(bytes.data(), bytes.size()));
    // Numbers come first, then byte blocks, each in stored order; a name present in both lists is
    // applied twice, with the bytes last. The ids are table ids, not global ones.
    for (const auto& [id, value] : found)
        apply(id, value);
}

} // namespace Quarvin::WrapperLib
