#pragma once

#include "xml_tools.h"

#include <memory>
#include <string>

namespace DeclarativeXmlTests
{

// An XML text parsed in place; the first element is the node under test.
struct ParsedXml
{
    explicit ParsedXml(const std::string& text) : buffer(text)
    {
        buffer.push_back('\0');
        document = std::make_unique<xml_tools::Document>();
        document->parse<0>(buffer.data());
        node = document->first_node();
    }
    std::string buffer;
    std::unique_ptr<xml_tools::Document> document;
    xml_tools::Node* node = nullptr;
};

}  // namespace DeclarativeXmlTests
