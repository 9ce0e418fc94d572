#pragma once

#include "xml_tools.h"

#include <memory>
#include <string>

namespace Quarvin
{

// Opens, reads and parses one XML file and finds its "rootnode" element.
// Closed (with a log line in category "gui") when the file is missing, empty
// or has no "rootnode"; a malformed file throws CException from the
// constructor. Nodes live as long as the reader.
class XMLReader
{
public:
    explicit XMLReader(const std::string& path);
    virtual ~XMLReader();

    bool IsOpen() const { return mOpen; }
    xml_tools::Node* GetRootNode() const { return mRootNode; }

private:
    XMLReader(const XMLReader&) = delete;
    XMLReader& operator=(const XMLReader&) = delete;

    bool mOpen = false;
    std::unique_ptr<xml_tools::Document> mDocument;
    std::string mBuffer;
    xml_tools::Node* mRootNode = nullptr;
};

}  // namespace Quarvin
