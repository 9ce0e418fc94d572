#pragma once

#include <rapidxml/rapidxml.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace xml_tools
{

using Document = rapidxml::xml_document<char>;
using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;
using Constants = std::map<std::string, double>;
using Macros = std::map<std::string, std::string>;

// A parsed file: rapidxml parses in place, so the buffer lives with the
// document.
struct XmlFileDocument
{
    Document document;
    std::string buffer;
    Node* firstNode = nullptr;
};

// Reads the file with its line breaks removed into buffer (appending) and
// parses it in place into document. False when the file cannot be read or is
// empty (or there is no document); a parse error throws CException. Only the
// default parse flags (0) are supported.
bool LoadXmlFile(const std::string& path, std::unique_ptr<Document>& document, std::string& buffer,
                 int parseFlags = 0);

// Same, into a fresh XmlFileDocument; the caller's pointer is replaced only
// on success.
bool LoadXmlFile(const std::string& path, std::unique_ptr<XmlFileDocument>& document);

// The 1-based line of the file at path where node begins, for a node of a
// document LoadXmlFile parsed from that file into an empty buffer; 0 when
// unknown. Reads the file again: meant for messages.
int LineOfNode(const std::string& path, const std::string& buffer, const Node* node);

// The first top-level "rootnode" element, or null (also when unreadable).
Node* LoadXmlFileRootNode(const std::string& path, std::unique_ptr<Document>& document, std::string& buffer);

[[noreturn]] void ThrowParseError(const rapidxml::parse_error& error, const std::string& buffer,
                                  const std::string& name);

// Appends an XML declaration and a "rootnode" element; returns that element
// (null without a document).
Node* CreateXmlDocument(std::unique_ptr<Document>& document);

// Saves the document as the whole file, unless the file already holds exactly
// that text. The text goes beside it ("<path>.tmp") and then replaces it, so a
// save cut off at any point leaves the previous file whole; a symbolic link at
// path is refused. The forms without error log why a save failed.
bool SaveXmlFile(const std::string& path, const std::unique_ptr<Document>& document);
bool SaveXmlFile(const std::string& path, const Document* document);
bool SaveXmlFileReplacing(const std::string& path, const Document* document);
bool SaveXmlFileReplacing(const std::string& path, const Document* document, std::string& error);

// Names and values are copied into the document's pool.
Node* AppendNode(Document& document, std::string_view name, Node* parent);
Attribute* AppendAttribute(Document& document, Node* node, std::string_view name, std::string_view value);

// Copies the element tree of source (attributes and child elements, no text)
// as a new element `name` under newParent; attribute values go through the
// macros when there are any.
Node* CopyNodeTree(Document& document, std::string_view name, Node* newParent, const Node* source,
                   const Macros& macros);

// Throws CException "[context: ]Node (<name>) required not defined " with the
// caller's file and line when node is null.
void CheckNodeDefined(const Node* node, const char* file, int line, const std::string& name,
                      const std::string& context = {});

// Only "0" and "1" are truth values.
bool ParseBool(std::string_view value, std::string_view nodeName, std::string_view attributeName);
bool GetBoolAttribute(const Attribute* attribute, std::string_view nodeName);
bool GetBoolAttributeWithConstants(const Attribute* attribute, std::string_view nodeName, const Constants& constants);
bool GetBoolAttributeWithMacros(const Attribute* attribute, std::string_view nodeName, const Constants& constants,
                                const Macros& macros);

// Text of the first child element of that name; throws when there is none.
std::string GetRequiredChildValue(const Node* node, const std::string& name);

// Reads the "version" attribute "major.minor.patch". Throws CException when it
// is missing or lacks a dot, std::invalid_argument / std::out_of_range for a
// piece that is not a number.
bool GetVersionAttribute(const Node* node, int& major, int& minor, int& patch);

// 0 "item", 1 "path", 2 "id", 3 "name"; throws otherwise.
const char* GetAttributeName(int id);

}  // namespace xml_tools

namespace Quarvin
{

using xml_tools::XmlFileDocument;

// Throws CException "[context: ]Attribute (<name>) required not defined" with
// the given file and line.
[[noreturn]] void ThrowAttributeMissing(const char* file, int line, const std::string& name,
                                        const std::string& context = {});

// Returns when the attribute (or node) was found, throws when it is absent.
template <typename T>
void ThrowRequiredAttributeMissing(const T* found, const char* file, int line, const std::string& name,
                                   const std::string& context = {})
{
    if (!found)
        ThrowAttributeMissing(file, line, name, context);
}

// Walks the children of a node that bear a name (any child when the name is
// empty): for (auto* child : XmlChildIterator(node, "item")) ...
class XmlChildIterator
{
public:
    XmlChildIterator() = default;
    XmlChildIterator(const xml_tools::Node* node, std::string_view name);

    xml_tools::Node* Get() const { return mCurrent; }
    xml_tools::Node* operator*() const { return mCurrent; }
    xml_tools::Node* operator->() const { return mCurrent; }
    explicit operator bool() const { return mCurrent != nullptr; }
    XmlChildIterator& operator++();

    XmlChildIterator begin() const { return *this; }
    XmlChildIterator end() const { return {}; }
    bool operator==(const XmlChildIterator& other) const { return mCurrent == other.mCurrent; }

private:
    xml_tools::Node* mCurrent = nullptr;
    std::string mName;
};

}  // namespace Quarvin
