#pragma once

#include "Params/ParamValue.h"
#include "xml_tools.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::WrapperLib
{

class InstrumentParamDesc;

// One slot's preferences file: parameter values kept between sessions and
// named settings of the interface. Message thread only.
class Preferences
{
public:
    Preferences() = default;
    virtual ~Preferences() = default;

    // The file is "tmp/plugin.pref.xml" beside the given folder.
    void SetFolder(const std::string& folder);
    const std::string& GetPath() const { return mPath; }
    bool Load();
    bool Save();

    bool GetFloatValue(const std::string& name, float& value) const;
    // The stored float truncated toward zero, clamped to the int range (NaN reads 0).
    bool GetIntValue(const std::string& name, int32_t& value) const;
    bool GetStringValue(const std::string& name, std::string& value) const;
    void SetFloatValue(const std::string& name, float value) { mFloatValues[name] = value; }
    void SetStringValue(const std::string& name, const std::string& value) { mStringValues[name] = value; }
    void SetParamValue(const std::string& paramName, float value);
    void SetParamData(const std::string& paramName, const void* data, size_t size);

    // The stored values of the table's parameters flagged SavedInPrefFile,
    // by table id. The file is read before the contents file; call this once
    // the parameters exist. Names the table does not know are skipped.
    void ForEachStoredValue(const InstrumentParamDesc& table,
                            const std::function<void(uint32_t tableId, const ParamValue& value)>& apply) const;

    std::vector<std::pair<std::string, float>> mParamValues;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> mParamData;
    std::map<std::string, float> mFloatValues;
    std::map<std::string, std::string> mStringValues;

private:
    void Clear();
    std::string mPath;
};

// Appends a child element with two attributes, names and values copied
// into the document.
xml_tools::Node* AppendNodeWithAttribute(xml_tools::Document& document, const std::string& elementName,
                                         xml_tools::Node* parent, const std::string& firstName,
                                         const std::string& firstValue, const std::string& secondName,
                                         const std::string& secondValue);

} // namespace Quarvin::WrapperLib
