/*
 * Reads XML files into rapidxml documents, builds and saves documents, and reads checked values
 * out of nodes. Loading joins the file's lines into one buffer, refuses text nested too deeply and
 * then parses in place, so nodes point into that buffer and it must outlive them unchanged. Shared
 * loads keep parsed documents in a table per path, guarded by one lock, and saving a changed file
 * drops its entry. Nodes and strings added later come from the document's own pool and go with it.
 * Broken input is mostly reported by exceptions, a file that cannot be read by false or null.
 */
#include "xml_tools.h"

#include "SharedXmlFile.h"

#include "XmlLimits.h"

#include "CException.h"
#include "CLog.h"
#include "SafePath.h"
#include "math/ExpressionEvaluator.h"

#include <rapidxml/rapidxml_print.hpp>

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace xml_tools
{

namespace XmlToolsDetail
{

constexpr const char* kSourceFile = "basictools/xml_tools";

[[noreturn]] void Throw(const std::string& message, int line)
{
    throw Quarvin::CException(message, kSourceFile, line);
}

// Declared ahead because the loaders call it before its definition further down.
[[noreturn]] void ThrowParseError(const rapidxml::parse_error& error, const std::string& buffer,
                                  const std::string& name, int line);

// Appends the file's lines without their line breaks; lineStarts receives
// the offset in buffer where each line begins, for messages.
bool ReadJoinedLines(const std::string& path, std::string& buffer, std::vector<std::size_t>& lineStarts)
{
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open())
        return false;
    std::string line;
    while (std::getline(file, line))
    {
        // Noted before the line is appended: a file with the lines <a> and </a> gives the starts 0
        // and 3. An empty line gets the same start as the line after it.
        lineStarts.push_back(buffer.size());
        buffer += line;
    }
    return true;
}

// The 1-based line of an offset of the joined buffer (0 when unknown).
int LineOf(const std::vector<std::size_t>& lineStarts, std::size_t offset)
{
    if (lineStarts.empty())
        return 0;
    const auto it = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
    return static_cast<int>(it - lineStarts.begin());
}

// Returns the text's size when the end mark is missing, which ends the caller's scan.
std::size_t SkipPast(std::string_view text, std::size_t from, std::string_view end)
{
    const auto found = text.find(end, from);
    return found == std::string_view::npos ? text.size() : found + end.size();
}

// rapidxml recurses once per nesting level: refuse deep files before
// parsing. The whole text is parsed; lines count from offset (this file).
void CheckDepth(std::string_view text, const std::string& name, const std::vector<std::size_t>& lineStarts,
                std::size_t offset)
{
    const std::size_t deep = XmlDepthBeyond(text, kMaxXmlDepth);
    if (deep == std::string_view::npos)
        return;
    // A position in text that stood in the buffer before this file has no line here, so the
    // message leaves the line out.
    const int line = deep >= offset ? LineOf(lineStarts, deep - offset) : 0;
    Throw("Failed to parse file: " + name + (line > 0 ? " (line " + std::to_string(line) + ")" : std::string()) +
              "\nwith message: \"elements nested deeper than " + std::to_string(kMaxXmlDepth) + "\"",
          __LINE__);
}

// Pool copies are zero-terminated so value() and name() stay usable as C strings.
char* PoolCopy(Document& document, std::string_view text)
{
    // A null source makes rapidxml only reserve the space. The memory belongs to the document's
    // pool and is freed with it, never by the caller.
    char* copy = document.allocate_string(nullptr, text.size() + 1);
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = '\0';
    return copy;
}

std::string RoundedText(double value)
{
    // The limit keeps llround inside the range of long long. 0.6 becomes "1" and -0.4 becomes "0",
    // while infinities, NaN and huge values are printed as they are, so ParseBool refuses them.
    if (std::isfinite(value) && std::fabs(value) < 1e18)
        return std::to_string(std::llround(value));
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace XmlToolsDetail

// Scans the tags without parsing and without recursion, and returns the offset of the first
// element that opens beyond maxDepth, or npos. Self-closing elements do not count: for
// "<a><b/><c>" and a limit of 1, a raises the depth to 1, b leaves it, and c makes it 2, so the
// result is 7.
std::size_t XmlDepthBeyond(std::string_view text, std::size_t maxDepth)
{
    using XmlToolsDetail::SkipPast;
    std::size_t depth = 0;
    std::size_t i = 0;
    while ((i = text.find('<', i)) != std::string_view::npos)
    {
        const std::string_view rest = text.substr(i);
        // Comments and CDATA are tested before the general "<!" because they begin the same way; a
        // '<' inside them must not count as an element.
        if (rest.rfind("<!--", 0) == 0)
            i = SkipPast(text, i + 4, "-->");
        else if (rest.rfind("<![CDATA[", 0) == 0)
            i = SkipPast(text, i + 9, "]]>");
        else if (rest.rfind("<?", 0) == 0)
            i = SkipPast(text, i + 2, "?>");
        else if (rest.rfind("<!", 0) == 0)
        {
            // A declaration, with the brackets of an internal subset.
            int brackets = 0;
            // In <!DOCTYPE a [<!ELEMENT b ANY>]> the first '>' lies inside the brackets and is
            // passed over; only the last one ends the declaration.
            for (i += 2; i < text.size(); ++i)
            {
                if (text[i] == '[')
                    ++brackets;
                else if (text[i] == ']')
                    --brackets;
                else if (text[i] == '>' && brackets <= 0)
                    break;
            }
            // Steps past the '>'. If none was found, i is now beyond the end, and the next find
            // returns npos and ends the loop.
            ++i;
        }
        else if (rest.rfind("</", 0) == 0)
        {
            // depth is unsigned, so a stray closing tag at depth 0 would otherwise wrap it to a
            // huge value.
            if (depth > 0)
                --depth;
            i = SkipPast(text, i + 2, ">");
        }
        else
        {
            const std::size_t start = i;
            // Holds the open quote character, so that a '>' or the other kind of quote inside an
            // attribute value does not end the tag, as in <a b="x>y">.
            char quote = 0;
            bool selfClosing = false;
            for (++i; i < text.size(); ++i)
            {
                const char c = text[i];
                if (quote)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                {
                    selfClosing = text[i - 1] == '/';
                    break;
                }
            }
            ++i;
            // The depth grows only when the tag is not self-closing, since the right side is not
            // evaluated otherwise.
            if (!selfClosing && ++depth > maxDepth)
                return start;
        }
    }
    return std::string_view::npos;
}

// Appends the file to buffer and parses the whole buffer, including what it held before. The nodes
// point into buffer, so the caller must keep it alive and unchanged as long as the document is
// used. Returns false for a null document, a file that does not open or an empty buffer; text
// nested too deeply or malformed throws.
bool LoadXmlFile(const std::string& path, std::unique_ptr<Document>& document, std::string& buffer, int parseFlags)
{
    if (parseFlags != 0)
        throw std::invalid_argument("xml_tools::LoadXmlFile: only the default parse flags are supported");
    if (!document)
        return false;
    const std::size_t offset = buffer.size();
    std::vector<std::size_t> lineStarts;
    if (!XmlToolsDetail::ReadJoinedLines(path, buffer, lineStarts))
        return false;
    if (buffer.empty())
        return false;
    // Offsets count from this file's text; earlier buffer contents are no lines of it.
    for (auto& start : lineStarts)
        start -= offset;
    XmlToolsDetail::CheckDepth(buffer, path, lineStarts, offset);
    try
    {
        // Parses in place, writing terminators into the buffer, and relies on the zero that
        // std::string keeps after its last character.
        document->parse<0>(buffer.data());
    }
    catch (const rapidxml::parse_error& error)
    {
        const char* where = error.where<char>();
        // An error in the earlier contents of the buffer is no line of this file and is reported
        // without one.
        const bool inside = where && where >= buffer.data() + offset && where < buffer.data() + buffer.size();
        XmlToolsDetail::ThrowParseError(error, buffer, path,
                        inside ? XmlToolsDetail::LineOf(lineStarts, static_cast<std::size_t>(where - buffer.data()) - offset)
                               : 0);
    }
    return true;
}

namespace
{
// Reads and parses a file into a document of its own; null when the file
// does not read or is empty. name is what errors call the file.
std::unique_ptr<XmlFileDocument> ReadAndParse(const std::string& path, const std::string& name,
                                              std::size_t* textHash = nullptr)
{
    std::vector<std::size_t> lineStarts;
    // Default-initialised: value-initialising would first zero the parser's
    // 64 KB static pool (and fault its pages in) on every read.
    std::unique_ptr<XmlFileDocument> fresh(new XmlFileDocument);
    // The text is read straight into the object that also holds the document, because the nodes
    // will point into it. Handing on the unique_ptr does not move the string, so those pointers
    // stay valid.
    if (!XmlToolsDetail::ReadJoinedLines(path, fresh->buffer, lineStarts) || fresh->buffer.empty())
        return nullptr;
    // Parsing writes into the buffer, so the text is hashed before.
    if (textHash)
        *textHash = std::hash<std::string_view>{}(fresh->buffer);
    XmlToolsDetail::CheckDepth(fresh->buffer, name, lineStarts, 0);
    try
    {
        fresh->document.parse<0>(fresh->buffer.data());
    }
    catch (const rapidxml::parse_error& error)
    {
        const char* where = error.where<char>();
        const char* begin = fresh->buffer.data();
        const bool inside = where && where >= begin && where < begin + fresh->buffer.size();
        XmlToolsDetail::ThrowParseError(error, fresh->buffer, name,
                        inside ? XmlToolsDetail::LineOf(lineStarts, static_cast<std::size_t>(where - begin)) : 0);
    }
    // With parse flags 0 rapidxml skips declarations and comments, so a leading XML declaration is
    // not the node found here.
    fresh->firstNode = fresh->document.first_node();
    return fresh;
}
} // namespace

// Errors call the file "<string>" instead of its path. The caller's document is replaced only
// after a successful parse; on false or an exception it keeps the old one.
bool LoadXmlFile(const std::string& path, std::unique_ptr<XmlFileDocument>& document)
{
    auto fresh = ReadAndParse(path, "<string>");
    if (!fresh)
        return false;
    document = std::move(fresh);
    return true;
}

namespace
{
// Size, time and inode describe the file as it was when its text was parsed. A file renamed into
// place has another inode and so is noticed even when size and time agree.
struct SharedEntry
{
    off_t size;
    timespec time;
    ino_t inode;
    // Holders share ownership, so a document in use survives the replacement or removal of its
    // entry.
    std::shared_ptr<const XmlFileDocument> document;
    // Written so recently that a rewrite of the same size could still carry the
    // same time (file times tick in milliseconds on some kernels): its text is
    // compared until the file's time lies well in the past.
    bool recent;
    std::size_t textHash;
};

// Works in whole seconds: at second 100 a file of second 99 is recent and one of second 98 is not.
// When the clock fails the answer is true, which costs only an extra comparison of the text. Times
// in the future count as recent too.
bool WrittenRecently(const timespec& fileTime)
{
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return true;
    return fileTime.tv_sec > now.tv_sec - 2;
}

struct SharedFiles
{
    // Guards both the table and the counter, and is held during reading and parsing as well.
    std::mutex lock;
    std::map<std::string, SharedEntry> files;
    size_t parses = 0;
};

SharedFiles& GetSharedFiles()
{
    // Never destroyed: instances closed while the library unloads may still ask.
    static auto* shared = new SharedFiles;
    return *shared;
}

// A file written here is parsed again at its next shared load even when its
// size and time look unchanged (a rewrite within the clock's granularity).
void ForgetSharedXmlFile(const std::string& path)
{
    SharedFiles& shared = GetSharedFiles();
    std::lock_guard<std::mutex> guard(shared.lock);
    shared.files.erase(path);
}
} // namespace

// Returns null when the file cannot be examined; otherwise the state taken here decides whether
// the kept document still fits.
std::shared_ptr<const XmlFileDocument> LoadSharedXmlFile(const std::string& path)
{
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0)
        return nullptr;
    return LoadSharedXmlFile(path, info);
}

// info must have been taken before the call: if the file is rewritten between that and the read,
// the entry carries the older state and the next load sees a difference. Because the lock stays
// held while parsing, two threads asking for the same new file parse it once, and the second gets
// the first one's document.
std::shared_ptr<const XmlFileDocument> LoadSharedXmlFile(const std::string& path, const struct stat& info)
{
    SharedFiles& shared = GetSharedFiles();
    std::lock_guard<std::mutex> guard(shared.lock);
    if (const auto found = shared.files.find(path); found != shared.files.end())
    {
        SharedEntry& e = found->second;
        if (e.size == info.st_size && e.inode == info.st_ino && e.time.tv_sec == info.st_mtim.tv_sec &&
            e.time.tv_nsec == info.st_mtim.tv_nsec)
        {
            if (!e.recent)
                return e.document;
            // Timed before the read, so a rewrite during it still counts as recent.
            const bool stillRecent = WrittenRecently(info.st_mtim);
            std::string text;
            std::vector<std::size_t> lineStarts;
            if (XmlToolsDetail::ReadJoinedLines(path, text, lineStarts) &&
                std::hash<std::string_view>{}(text) == e.textHash)
            {
                // Once the file's time was old enough at a matching comparison, later loads return
                // the document without reading the file.
                e.recent = stillRecent;
                return e.document;
            }
        }
    }
    // Counted before the attempt, so files that turn out unreadable, empty or malformed are
    // included.
    ++shared.parses;
    std::size_t textHash = 0;
    const bool recent = WrittenRecently(info.st_mtim);
    std::shared_ptr<const XmlFileDocument> fresh = ReadAndParse(path, path, &textHash);
    if (!fresh)
        return nullptr;
    // Reached only after a successful parse; a failed one leaves any earlier entry in the table.
    shared.files[path] = SharedEntry{info.st_size, info.st_mtim, info.st_ino, fresh, recent, textHash};
    return fresh;
}

size_t SharedXmlFileParses()
{
    SharedFiles& shared = GetSharedFiles();
    std::lock_guard<std::mutex> guard(shared.lock);
    return shared.parses;
}

// Finds a parsed node's line by where its name lies in buffer, reading the file again for the line
// starts. Nodes whose name lies elsewhere, such as those made by AppendNode, give 0.
int LineOfNode(const std::string& path, const std::string& buffer, const Node* node)
{
    if (!node || !node->name() || buffer.empty())
        return 0;
    const char* name = node->name();
    if (name < buffer.data() || name >= buffer.data() + buffer.size())
        return 0;
    std::string joined;
    std::vector<std::size_t> lineStarts;
    // Parsing has written into buffer, so only the lengths are compared. They differ when the file
    // has grown or shrunk, or when buffer also held other text before it, and then the line is
    // unknown.
    if (!XmlToolsDetail::ReadJoinedLines(path, joined, lineStarts) || joined.size() != buffer.size())
        return 0;
    return XmlToolsDetail::LineOf(lineStarts, static_cast<std::size_t>(name - buffer.data()));
}

// Null means either that LoadXmlFile returned false or that the document has no top-level node
// called "rootnode"; malformed text throws.
Node* LoadXmlFileRootNode(const std::string& path, std::unique_ptr<Document>& document, std::string& buffer)
{
    if (!LoadXmlFile(path, document, buffer))
        return nullptr;
    return document->first_node("rootnode");
}

// For callers without line starts: the message then names no line.
void ThrowParseError(const rapidxml::parse_error& error, const std::string& buffer, const std::string& name)
{
    XmlToolsDetail::ThrowParseError(error, buffer, name, 0);
}

namespace XmlToolsDetail
{

// line: 1-based line of the error in the file, 0 when unknown.
void ThrowParseError(const rapidxml::parse_error& error, const std::string& buffer, const std::string& name, int line)
{
    std::string location;
    const char* where = error.where<char>();
    const char* begin = buffer.data();
    const char* end = begin + buffer.size();
    if (where && where >= begin && where < end)
    {
        // Quotes the text from the error on, up to and including the next '>' and at most 100
        // characters. It also stops at a zero, since the parser may already have written
        // terminators into the buffer.
        for (const char* p = where; p < end && location.size() < 100; ++p)
        {
            if (*p == '\0' || *p == '\n')
                break;
            location += *p;
            if (*p == '>')
                break;
        }
    }
    std::string message = "Failed to parse file: " + name +
                          (line > 0 ? " (line " + std::to_string(line) + ")" : std::string()) +
                          "\nwith message: \"" + error.what() +
                          "\"\nat location: " + location;
    Throw(message, __LINE__);
}

}  // namespace XmlToolsDetail

// Adds the declaration and then an empty root, and returns the root for the caller to fill. The
// names and values are string literals, which outlive the document, so they need no copy in its
// pool.
Node* CreateXmlDocument(std::unique_ptr<Document>& document)
{
    if (!document)
        return nullptr;
    Node* declaration = document->allocate_node(rapidxml::node_declaration);
    declaration->append_attribute(document->allocate_attribute("version", "1.0"));
    declaration->append_attribute(document->allocate_attribute("encoding", "utf-8"));
    document->append_node(declaration);
    Node* root = document->allocate_node(rapidxml::node_element, "rootnode");
    document->append_node(root);
    return root;
}

bool SaveXmlFile(const std::string& path, const std::unique_ptr<Document>& document)
{
    return SaveXmlFile(path, document.get());
}

namespace
{
// The file already holds exactly this text.
bool FileHolds(const std::string& path, const std::string& text)
{
    struct stat info{};
    // The size is compared first, so a file of another length is not read at all. Only regular
    // files are opened.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != static_cast<off_t>(text.size()))
        return false;
    std::ifstream in(path, std::ios::binary);
    std::string held(text.size(), '\0');
    return in.read(held.data(), static_cast<std::streamsize>(held.size())) && held == text;
}
} // namespace

bool SaveXmlFile(const std::string& path, const Document* document)
{
    return SaveXmlFileReplacing(path, document);
}

// Turns the reason for a failure into a log line; callers that want to handle it themselves use
// the overload with the error parameter.
bool SaveXmlFileReplacing(const std::string& path, const Document* document)
{
    std::string error;
    if (SaveXmlFileReplacing(path, document, error))
        return true;
    CLog::Log("xml", CLog::kError, "Cannot save ", path, ": ", error);
    return false;
}

bool SaveXmlFileReplacing(const std::string& path, const Document* document, std::string& error)
{
    if (!document)
    {
        error = "no document";
        return false;
    }
    struct stat info{};
    // lstat looks at the link itself, where stat would follow it to its target. When the path does
    // not exist yet the call fails and saving goes on, so new files can be written.
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
    {
        error = path + " is a symbolic link: not written";
        return false;
    }
    std::string text;
    // The whole text is built in memory first, so the comparison and the write use the same
    // content.
    rapidxml::print(std::back_inserter(text), *document);
    // Nothing changed: nothing is written (start-up saves of unchanged lists write no file).
    if (FileHolds(path, text))
        return true;
    ForgetSharedXmlFile(path);
    const bool written = Quarvin::WriteFileReplacing(path, text, error);
    // Again once written: a reader between the two may have kept the old text.
    ForgetSharedXmlFile(path);
    return written;
}

// The name is copied into the document's pool, so the caller's text may go away afterwards.
// Without a parent the node stays detached until the caller attaches it; in both cases it lives
// only as long as document.
Node* AppendNode(Document& document, std::string_view name, Node* parent)
{
    char* pooledName = XmlToolsDetail::PoolCopy(document, name);
    Node* node = document.allocate_node(rapidxml::node_element, pooledName, nullptr, name.size());
    if (parent)
        parent->append_node(node);
    return node;
}

// Copies name and value into the pool, so temporary strings may be passed, as CopyNodeTree does
// with replaced values. Without a node the attribute is left unattached.
Attribute* AppendAttribute(Document& document, Node* node, std::string_view name, std::string_view value)
{
    char* pooledName = XmlToolsDetail::PoolCopy(document, name);
    char* pooledValue = XmlToolsDetail::PoolCopy(document, value);
    Attribute* attribute = document.allocate_attribute(pooledName, pooledValue, name.size(), value.size());
    if (node)
        node->append_attribute(attribute);
    return attribute;
}

// Copies elements and attributes but no text: <a x="1">t<b/></a> copied under the name c gives <c
// x="1"><b/></c>. The given name applies to the top node only; its descendants keep theirs.
// newParent must not lie within source, because the copy is attached before the children are
// walked and would be met as one of them.
Node* CopyNodeTree(Document& document, std::string_view name, Node* newParent, const Node* source,
                   const Macros& macros)
{
    Node* copy = AppendNode(document, name, newParent);
    // Without a source the result is an empty element with the given name.
    if (!source)
        return copy;
    for (const Attribute* a = source->first_attribute(); a; a = a->next_attribute())
    {
        const std::string_view value(a->value(), a->value_size());
        if (macros.empty())
            AppendAttribute(document, copy, std::string_view(a->name(), a->name_size()), value);
        else
            AppendAttribute(document, copy, std::string_view(a->name(), a->name_size()),
                            Quarvin::ReplaceConstants(std::string(value), macros));
    }
    for (const Node* child = source->first_node(); child; child = child->next_sibling())
    {
        if (child->type() == rapidxml::node_element)
            CopyNodeTree(document, std::string_view(child->name(), child->name_size()), copy, child, macros);
    }
    return copy;
}

// file and line are the caller's, so the exception points to the place that needed the node. A
// context is put in front of the message, followed by a colon.
void CheckNodeDefined(const Node* node, const char* file, int line, const std::string& name,
                      const std::string& context)
{
    if (node)
        return;
    std::string message = context.empty() ? std::string() : context + ": ";
    message += "Node (" + name + ") required not defined ";
    throw Quarvin::CException(message, file, line);
}

// Accepts exactly "0" and "1"; an empty value, "true" or " 1" throws.
bool ParseBool(std::string_view value, std::string_view nodeName, std::string_view attributeName)
{
    if (value == "0")
        return false;
    if (value == "1")
        return true;
    XmlToolsDetail::Throw("Invalid argument for attribute " + std::string(attributeName) + " in node " +
                              std::string(nodeName) + ": required 0 or 1 instead of : " + std::string(value),
                          __LINE__);
}

bool GetBoolAttribute(const Attribute* attribute, std::string_view nodeName)
{
    if (!attribute)
        XmlToolsDetail::Throw("Attribute empty for node " + std::string(nodeName), __LINE__);
    return ParseBool(std::string_view(attribute->value(), attribute->value_size()), nodeName,
                     std::string_view(attribute->name(), attribute->name_size()));
}

// The whole attribute text is looked up as the name of a constant before it is read as 0 or 1. The
// constant's value is rounded first, so 0.6 gives true, while 2 throws.
bool GetBoolAttributeWithConstants(const Attribute* attribute, std::string_view nodeName, const Constants& constants)
{
    if (!attribute)
        XmlToolsDetail::Throw("Attribute empty for node " + std::string(nodeName), __LINE__);
    const std::string text(attribute->value(), attribute->value_size());
    const std::string_view attributeName(attribute->name(), attribute->name_size());
    if (auto it = constants.find(text); it != constants.end())
        return ParseBool(XmlToolsDetail::RoundedText(it->second), nodeName, attributeName);
    return ParseBool(text, nodeName, attributeName);
}

bool GetBoolAttributeWithMacros(const Attribute* attribute, std::string_view nodeName, const Constants& constants,
                                const Macros& macros)
{
    if (!attribute)
        XmlToolsDetail::Throw("Attribute empty for node " + std::string(nodeName), __LINE__);
    const std::string text(attribute->value(), attribute->value_size());
    const std::string_view attributeName(attribute->name(), attribute->name_size());
    // The plain values are answered before macros or constants are consulted, so neither can
    // change their meaning.
    if (text == "0")
        return false;
    if (text == "1")
        return true;
    const std::string expanded = Quarvin::ReplaceConstants(text, macros);
    // Macros come first because their result can be the name of a constant: a text that expands to
    // a constant of value 1 gives true.
    if (auto it = constants.find(expanded); it != constants.end())
        return ParseBool(XmlToolsDetail::RoundedText(it->second), nodeName, attributeName);
    return ParseBool(text, nodeName, attributeName);
}

std::string GetRequiredChildValue(const Node* node, const std::string& name)
{
    const Node* child = nullptr;
    if (node)
    {
        for (const Node* n = node->first_node(); n; n = n->next_sibling())
        {
            // Text nodes are passed over, and the first element of that name wins. The comparison
            // uses the stored length, so it does not depend on a terminator.
            if (n->type() == rapidxml::node_element && std::string_view(n->name(), n->name_size()) == name)
            {
                child = n;
                break;
            }
        }
    }
    // The next line reads child, so this call must not return when it is null.
    Quarvin::ThrowRequiredAttributeMissing(child, XmlToolsDetail::kSourceFile, __LINE__, name);
    return std::string(child->value(), child->value_size());
}

// Splits the text at its first two dots: "1.12.3" gives 1, 12 and 3. A missing dot throws, and
// std::stoi throws for a part that does not begin with a number. The results are set one after
// another, so an exception in a later part leaves the earlier ones changed.
bool GetVersionAttribute(const Node* node, int& major, int& minor, int& patch)
{
    const Attribute* attribute = node ? node->first_attribute("version", 7) : nullptr;
    Quarvin::ThrowRequiredAttributeMissing(attribute, XmlToolsDetail::kSourceFile, __LINE__, "version");
    const std::string text(attribute->value(), attribute->value_size());
    const auto firstDot = text.find('.');
    if (firstDot == std::string::npos)
        XmlToolsDetail::Throw("Version without . : " + text, __LINE__);
    const auto secondDot = text.find('.', firstDot + 1);
    if (secondDot == std::string::npos)
        XmlToolsDetail::Throw("Version without 2 . : " + text, __LINE__);
    major = std::stoi(text.substr(0, firstDot));
    minor = std::stoi(text.substr(firstDot + 1, secondDot - firstDot - 1));
    patch = std::stoi(text.substr(secondDot + 1));
    return true;
}

// Knows the ids 0 to 3 and throws for others. The names are string literals, so callers neither
// free them nor depend on any object's lifetime.
const char* GetAttributeName(int id)
{
    switch (id)
    {
    case 0: return "item";
    case 1: return "path";
    case 2: return "id";
    case 3: return "name";
    default: break;
    }
    XmlToolsDetail::Throw("Attribute name not defined for id " + std::to_string(id), __LINE__);
}

}  // namespace xml_tools

namespace Quarvin
{

// Throws without any test of its own, so the caller has to find out first that the attribute is
// missing.
void ThrowAttributeMissing(const char* file, int line, const std::string& name, const std::string& context)
{
    std::string message = context.empty() ? std::string() : context + ": ";
    message += "Attribute (" + name + ") required not defined";
    throw CException(message, file, line);
}

XmlChildIterator::XmlChildIterator(const xml_tools::Node* node, std::string_view name)
    : mName(name)
{
    if (!node)
        return;
    // An empty name walks through all child nodes, including text nodes; otherwise only nodes of
    // that name are visited. With a null node or no match the iterator starts at its end, a null
    // mCurrent.
    mCurrent = mName.empty() ? node->first_node() : node->first_node(mName.data(), mName.size());
}

XmlChildIterator& XmlChildIterator::operator++()
{
    // Follows the sibling link of the current node, so that node must still be attached to its
    // parent when the iterator advances. At the end nothing happens, and further increments do no
    // harm.
    if (mCurrent)
        mCurrent = mName.empty() ? mCurrent->next_sibling() : mCurrent->next_sibling(mName.data(), mName.size());
    return *this;
}

}  // namespace Quarvin
