/*
 * Checks that the path opens, parses it into a document the reader owns, and counts as open only
 * once the root element is found.
 */
#include "XMLReader.h"

#include "CLog.h"
#include "LogAssert.h"

#include <fstream>

namespace Quarvin
{

XMLReader::XMLReader(const std::string& path)
{
    if (!std::ifstream(path).is_open())
    {
        CLog::Log("gui", CLog::kError, SourceBaseName(__FILE__), ":", __LINE__, " [ ", "XMLReader", " ] ",
                  " File not found : ", path);
        return;
    }
    mDocument = std::make_unique<xml_tools::Document>();
    // A false return leaves mRootNode null and so ends in the same log line as a missing root.
    if (xml_tools::LoadXmlFile(path, mDocument, mBuffer))
        mRootNode = mDocument->first_node("rootnode");
    if (mRootNode)
    {
        mOpen = true;
        return;
    }
    CLog::Log("gui", CLog::kError, SourceBaseName(__FILE__), ":", __LINE__, " [ ", "XMLReader", " ] ",
              " Error on opening XML file : ", path);
}

XMLReader::~XMLReader() = default;

}  // namespace Quarvin
