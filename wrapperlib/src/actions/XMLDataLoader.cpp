/*
 * Turns the selected item of a discrete parameter into a routing bit field read from an XML file.
 * Create resolves one file per item and starts listening to the source. On a new value,
 * OnParamChanged picks the file by item index, ReadRouting sets one bit per dest and src pair, and
 * the bytes go to the destination parameter. When a file cannot be read, the destination is not
 * written.
 */
#include "actions/XMLDataLoader.h"

#include "actions/ActionXml.h"
#include "CException.h"
#include "CLog.h"
#include "Params/ParameterDescriptors.h"
#include "Resources.h"

#include <cmath>
#include <filesystem>

namespace Quarvin::WrapperLib
{
namespace
{
constexpr const char* kXMLDataLoaderLocation = "wrapperlib/src/actions/XMLDataLoader";
constexpr long long kRoutingBits = XMLDataLoader::kRoutingBytes * 8;

// A decimal id as string-to-int conversion reads it; a text without digits is refused.
long long Id(const std::string& text)
{
    bool digits = false;
    const long long value = ActionXml::LeadingInteger(text, &digits);
    if (!digits)
        throw CException("id is not a number: " + text, kXMLDataLoaderLocation, __LINE__);
    return value;
}
}

std::unique_ptr<XMLDataLoader> XMLDataLoader::Create(const xml_tools::Node* element,
                                                     const std::string& /*elementName*/,
                                                     const NameToIdFunction& nameToId, IActionHost* host,
                                                     const JuceQuarvinLib::SShared& shared)
{
    std::unique_ptr<XMLDataLoader> loader(new XMLDataLoader());
    loader->mHost = host;
    loader->mSourceId = nameToId(ActionXml::RequiredText(element, "src", shared, "xml_data_loader"));
    loader->mDestId = nameToId(ActionXml::RequiredText(element, "dest", shared, "xml_data_loader"));
    const ParamDescriptor& source = host->GetDescriptor(loader->mSourceId);
    if (!IsDiscreteDescriptor(source))
        throw CException("[XMLDataLoader] SrcParam must be discrete: " + source.mName, kXMLDataLoaderLocation, __LINE__);
    ActionXml::ForEachChild(element, shared, [&](xml_tools::Node* child) {
        const std::string name = ActionXml::NodeName(child);
        if (name != "child")
            throw CException("[XMLDataLoader] Unknown node " + name, kXMLDataLoaderLocation, __LINE__);
        const auto path = ActionXml::RawText(child, "path");
        ThrowRequiredAttributeMissing(path ? &*path : nullptr, __FILE__, __LINE__, "path");
        std::string found;
        // A file that is not found adds no path, so with four items and four children, one missing
        // file makes the count check below throw. The order of the children decides which item
        // loads which file.
        if (Resources::GetInstance()->FindFile(*path, found, true))
            loader->mPaths.push_back(found);
    });
    const size_t items = source.GetItems().size();
    if (loader->mPaths.size() != items)
        throw CException("[XMLDataLoader] Number of child:  " + std::to_string(loader->mPaths.size()) +
                             " != Numbers of param values: " + std::to_string(items),
                         kXMLDataLoaderLocation, __LINE__);
    // Differs from any normalised value, so the first notification loads a file.
    loader->mLastValue = -1.f;
    host->GetParamOrThrow(loader->mSourceId).AddListener(loader.get());
    return loader;
}

// Each dest id owns six consecutive bits, and src ids count from 1 within them. Dest 2 with src 3
// gives bit 2 * 6 + 3 - 1 = 14, which is bit 6 of byte 1.
std::optional<XMLDataLoader::Routing> XMLDataLoader::ReadRouting(const std::string& path)
{
    std::unique_ptr<xml_tools::XmlFileDocument> document;
    xml_tools::Node* root = nullptr;
    if (xml_tools::LoadXmlFile(path, document) && document)
        root = document->document.first_node("rootnode");
    if (!root)
    {
        CLog::Log("midi", CLog::kError, " Error on opening XML file : algorithm = ", path);
        return std::nullopt;
    }
    // Starts with zeros, so pairs the file does not list stay off.
    Routing routing{};
    for (const xml_tools::Node* dest = root->first_node("dest"); dest; dest = dest->next_sibling("dest"))
    {
        const auto destId = ActionXml::RawText(dest, "id");
        // A missing id discards the whole routing, unlike a pair out of range, which is skipped
        // alone.
        if (!destId)
            return std::nullopt;
        const long long d = Id(*destId);
        for (const xml_tools::Node* src = dest->first_node("src"); src; src = src->next_sibling("src"))
        {
            const auto srcId = ActionXml::RawText(src, "id");
            if (!srcId)
                return std::nullopt;
            const long long s = Id(*srcId);
            // A pair outside the field would write past it: skip it.
            const bool small = d >= 0 && d <= kRoutingBits && s >= -kRoutingBits * 6 && s <= kRoutingBits * 6;
            // The ids are bounded before the multiplication, so a huge number cannot overflow it.
            // Dest 0 with src 0 also comes out as -1 and is refused below.
            const long long bit = small ? d * 6 + s - 1 : -1;
            if (bit < 0 || bit >= kRoutingBits)
            {
                CLog::Log("description", CLog::kError, " [ ReadRouting ] ", "pair out of range in ", path,
                          ": dest ", d, " src ", s);
                continue;
            }
            // Setting the bit with OR keeps its neighbours in the byte, and a repeated pair
            // changes nothing.
            routing[static_cast<size_t>(bit / 8)] |= static_cast<uint8_t>(1u << (bit % 8));
        }
    }
    return routing;
}

void XMLDataLoader::OnParamChanged(uint32_t paramId, const ParamValue& value, ParamChangeOrigin /*origin*/)
{
    if (paramId != mSourceId)
        return;
    const float x = value.GetFloat();
    // A repeated value returns here, which avoids reading the file again. NaN compares unequal to
    // everything, so it needs its own test.
    if (!(x != mLastValue) || std::isnan(x) || std::isnan(mLastValue))
        return;
    // Stored before the file is read, so a file that failed is not tried again until the source
    // takes another value.
    mLastValue = x;
    if (mPaths.empty())
        return;
    const std::string& path = mPaths[ItemIndexOf(x, static_cast<uint32_t>(mPaths.size()))];
    std::error_code error;
    // With an error code, a file system failure comes back as false instead of an exception, which
    // matters because this check stands outside the try block.
    if (!std::filesystem::exists(path, error))
    {
        CLog::Log("description", CLog::kError, " [ ParamChangedNotification ] ",
                  "[XML] Error on parse algorithm file ", path);
        return;
    }
    // Id throws on text that is not a number. Catching it here, with anything else thrown by the
    // read or the edit, keeps it from reaching the code that changed the parameter.
    try
    {
        const auto routing = ReadRouting(path);
        if (!routing)
            return;
        // The edit receives a pointer and a size, and the member keeps those bytes alive after the
        // local routing is gone.
        mRouting.assign(routing->begin(), routing->end());
        mHost->PerformEdit(kOriginInternal, mDestId, ParamValue(mRouting.data(), mRouting.size()));
    }
    catch (const std::exception& e)
    {
        CLog::Log("description", CLog::kError, "[XML] Error on parse XML data file ", path, " : ", e.what());
    }
    catch (...)
    {
        CLog::Log("description", CLog::kError, "[XML] Error on parse XML data file ", path);
    }
}

} // namespace Quarvin::WrapperLib
