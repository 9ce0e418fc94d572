/*
 * Exercises the XML helpers from file to tree and back: loading, sharing parsed documents between
 * readers, refusing deep nesting, reading typed attributes, and building, copying and saving.
 * Input comes from fixture files, from text written to a temporary folder, or from literals parsed
 * in place. Parsed nodes point into the text they came from, so the tests keep that buffer alive
 * next to its document. Errors are checked through ThrownText, mostly by prefix, because many
 * messages end in a source position that may move.
 */
#include "CException.h"
#include "LogTestSupport.h"
#include "Resources.h"
#include "ThrownText.h"
#include "SharedXmlFile.h"
#include "XMLReader.h"
#include "XmlLimits.h"
#include "xml_tools.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <stdexcept>

using namespace LogTestSupport;

namespace
{

// Composes the path without looking at the disk, so it also serves for files that are meant to be
// absent.
std::string Fixture(const char* name)
{
    return (std::filesystem::path(SOLVANE_TEST_DIR) / "data" / name).string();
}

std::string Attr(const xml_tools::Node* node, const char* name)
{
    const auto* a = node->first_attribute(name);
    return a ? a->value() : "<none>";
}

TEST(XmlLoadTest, GoodFileAndItsRootNode)
{
    auto doc = std::make_unique<xml_tools::Document>();
    std::string buffer;
    xml_tools::Node* root = xml_tools::LoadXmlFileRootNode(Fixture("xml_good.xml"), doc, buffer);
    ASSERT_NE(root, nullptr);
    // The lines are joined as the file is read, so the parsed text holds no line breaks.
    EXPECT_EQ(buffer.find('\n'), std::string::npos);
    EXPECT_EQ(Attr(root, "version"), "1.2.3");
    // Declaration and comment are not nodes.
    EXPECT_EQ(doc->first_node(), root);

    int major = 0, minor = 0, patch = 0;
    EXPECT_TRUE(xml_tools::GetVersionAttribute(root, major, minor, patch));
    EXPECT_EQ(std::tie(major, minor, patch), std::make_tuple(1, 2, 3));

    EXPECT_EQ(xml_tools::GetRequiredChildValue(root->first_node("item"), "path"), "inner text");
    // An empty child is a valid value; the throw below is for a child that does not exist.
    EXPECT_EQ(xml_tools::GetRequiredChildValue(root, "empty"), "");
    // rfind with position 0 can match at the very start alone, so a result of 0 means "begins
    // with". The tests below use this form again and again.
    EXPECT_EQ(ThrownText([&] { xml_tools::GetRequiredChildValue(root, "missing"); })
                  .rfind("Attribute (missing) required not defined(basictools/xml_tools:", 0),
              0u);

    std::vector<std::string> ids;
    for (auto* item : Quarvin::XmlChildIterator(root, "item"))
        ids.push_back(Attr(item, "id"));
    EXPECT_EQ(ids, (std::vector<std::string>{"7", "8"}));
    int all = 0;
    // An empty name selects children whatever they are called: four here, two of them items.
    for (auto* child : Quarvin::XmlChildIterator(root, ""))
        all += child != nullptr;
    EXPECT_EQ(all, 4);
    // Names are compared whole, so the prefix "ite" finds nothing. An iterator with nothing to
    // visit tests false, and a null parent is allowed.
    EXPECT_FALSE(Quarvin::XmlChildIterator(root, "ite"));
    EXPECT_FALSE(Quarvin::XmlChildIterator(nullptr, "item"));
}

TEST(XmlLoadTest, LinesAreJoinedWithNothingBetween)
{
    auto doc = std::make_unique<xml_tools::Document>();
    std::string buffer;
    xml_tools::Node* root = xml_tools::LoadXmlFileRootNode(Fixture("xml_joined.xml"), doc, buffer);
    ASSERT_NE(root, nullptr);
    // Nothing takes the place of a line break, so a word cut by one comes back whole, while two
    // words parted by nothing else run together.
    EXPECT_EQ(Attr(root->first_node("item"), "name"), "continued");
    EXPECT_EQ(Attr(root->first_node("item"), "note"), "onetwo");

    // A name at a line end glued to an attribute at the next line's start:
    // the attribute is gone.
    auto other = std::make_unique<xml_tools::Document>();
    std::string otherBuffer;
    xml_tools::Node* glued = xml_tools::LoadXmlFileRootNode(Fixture("xml_broken_join.xml"), other, otherBuffer);
    ASSERT_NE(glued, nullptr);
    // The element is still there but has lost its name "item", since the glued text became part of
    // the name. It can be reached only by asking for the first node without a name.
    EXPECT_EQ(glued->first_node("item"), nullptr);
    ASSERT_NE(glued->first_node(), nullptr);
    EXPECT_EQ(glued->first_node()->first_attribute(), nullptr);
}

TEST(XmlLoadTest, MissingEmptyAndMalformedFiles)
{
    for (const char* name : {"absent.xml", "xml_empty.xml"})
    {
        auto doc = std::make_unique<xml_tools::Document>();
        std::string buffer;
        // A missing file and an empty one are both reported by the return value; exceptions are
        // kept for text that cannot be parsed.
        EXPECT_FALSE(xml_tools::LoadXmlFile(Fixture(name), doc, buffer)) << name;
        EXPECT_EQ(xml_tools::LoadXmlFileRootNode(Fixture(name), doc, buffer), nullptr);

        // The raw pointer is remembered to show that a failed load leaves the caller's document in
        // place and does not swap in an empty one.
        auto kept = std::make_unique<xml_tools::XmlFileDocument>();
        auto* previous = kept.get();
        EXPECT_FALSE(xml_tools::LoadXmlFile(Fixture(name), kept));
        EXPECT_EQ(kept.get(), previous);
    }

    // No "rootnode" at the top: loads, but no root.
    auto doc = std::make_unique<xml_tools::Document>();
    std::string buffer;
    EXPECT_TRUE(xml_tools::LoadXmlFile(Fixture("xml_no_rootnode.xml"), doc, buffer));
    EXPECT_EQ(doc->first_node("rootnode"), nullptr);

    // The second form reports "<string>" and keeps the caller's document.
    auto kept = std::make_unique<xml_tools::XmlFileDocument>();
    auto* previous = kept.get();
    const std::string text = ThrownText([&] { xml_tools::LoadXmlFile(Fixture("xml_malformed.xml"), kept); });
    EXPECT_EQ(text.rfind("Failed to parse file: <string>\nwith message: \"", 0), 0u) << text;
    EXPECT_EQ(kept.get(), previous);

    // Starts out null: this form supplies the document itself when the load succeeds.
    std::unique_ptr<xml_tools::XmlFileDocument> loaded;
    ASSERT_TRUE(xml_tools::LoadXmlFile(Fixture("xml_good.xml"), loaded));
    ASSERT_NE(loaded->firstNode, nullptr);
    EXPECT_STREQ(loaded->firstNode->name(), "rootnode");
}

std::string Nested(std::size_t depth)
{
    std::string text = "<rootnode>\n";
    for (std::size_t i = 1; i < depth; ++i)
        text += "<a>";
    text += "\n";
    for (std::size_t i = 1; i < depth; ++i)
        text += "</a>";
    return text + "</rootnode>\n";
}

TEST(XmlDepthTest, DeepFilesAreRefusedBeforeParsingWithTheirLine)
{
    TempFolder folder;
    // 50,000 levels overflowed the parser's stack.
    for (std::size_t depth : {std::size_t(50000), xml_tools::kMaxXmlDepth + 1})
    {
        // The second depth, one past the limit, is the smallest that must be refused; the limit
        // itself still loads at the end of this test.
        const std::string path = folder.Write("deep.xml", Nested(depth));
        auto doc = std::make_unique<xml_tools::Document>();
        std::string buffer;
        const std::string text = ThrownText([&] { xml_tools::LoadXmlFile(path, doc, buffer); });
        EXPECT_EQ(text.rfind("Failed to parse file: " + path + " (line 2)\nwith message: \"elements nested deeper than 256\"", 0),
                  0u)
            << text.substr(0, 200);
        // The form that owns its text applies the same limit.
        std::unique_ptr<xml_tools::XmlFileDocument> loaded;
        EXPECT_NE(ThrownText([&] { xml_tools::LoadXmlFile(path, loaded); }).find("nested deeper"), std::string::npos);
    }
    const std::string path = folder.Write("limit.xml", Nested(xml_tools::kMaxXmlDepth));
    auto doc = std::make_unique<xml_tools::Document>();
    std::string buffer;
    EXPECT_NE(xml_tools::LoadXmlFileRootNode(path, doc, buffer), nullptr);
}

// One parsed document for every reader of the file until the file changes;
// a malformed file throws each time and is never kept.
TEST(XmlSharedLoadTest, OneDocumentUntilTheFileChanges)
{
    TempFolder folder;
    const std::string path = folder.Write("shared.xml", "<rootnode><a v=\"1\"/></rootnode>\n");
    const auto first = xml_tools::LoadSharedXmlFile(path);
    ASSERT_NE(first, nullptr);
    // Comparing shared pointers compares addresses, so this asks for the very same document, not
    // for one with equal content.
    EXPECT_EQ(xml_tools::LoadSharedXmlFile(path), first);
    ASSERT_NE(first->firstNode, nullptr);
    EXPECT_STREQ(first->firstNode->first_node("a")->first_attribute("v")->value(), "1");

    // The new value is one character longer, so the size of the file changes even if its time
    // stamp does not.
    folder.Write("shared.xml", "<rootnode><a v=\"22\"/></rootnode>\n");
    const auto changed = xml_tools::LoadSharedXmlFile(path);
    ASSERT_NE(changed, nullptr);
    EXPECT_NE(changed, first);
    EXPECT_STREQ(changed->firstNode->first_node("a")->first_attribute("v")->value(), "22");
    // A reader still holding the old document keeps it whole.
    EXPECT_STREQ(first->firstNode->first_node("a")->first_attribute("v")->value(), "1");

    folder.Write("shared.xml", "<rootnode><a></rootnode>\n");
    EXPECT_NE(ThrownText([&] { xml_tools::LoadSharedXmlFile(path); }).find(path), std::string::npos);
    EXPECT_NE(ThrownText([&] { xml_tools::LoadSharedXmlFile(path); }).find(path), std::string::npos);
    // An empty or missing file gives a null pointer, whereas the malformed one above throws.
    EXPECT_EQ(xml_tools::LoadSharedXmlFile(folder.Write("empty.xml", "")), nullptr);
    EXPECT_EQ(xml_tools::LoadSharedXmlFile(path + ".missing"), nullptr);
}

// A rewrite of the same size that the file system stamps with the same time
// (a coarse clock tick) is still read: a recent file's text is compared.
TEST(XmlSharedLoadTest, ASameSizeRewriteWithinOneClockTickIsRead)
{
    TempFolder folder;
    const std::string path = folder.Write("tick.xml", "<rootnode><a v=\"1\"/></rootnode>\n");
    // A time ahead of the clock stays recent however slowly the test runs.
    timespec ahead{};
    ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &ahead), 0);
    ahead.tv_sec += 60;
    // utimensat takes the access time first and the modification time second; both get the same
    // value.
    const timespec times[2] = {ahead, ahead};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    struct stat before{};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const auto first = xml_tools::LoadSharedXmlFile(path);
    ASSERT_NE(first, nullptr);
    // The counter covers the whole process, so its value is taken here as a baseline and only the
    // difference is checked.
    const size_t parses = xml_tools::SharedXmlFileParses();
    EXPECT_EQ(xml_tools::LoadSharedXmlFile(path), first);
    EXPECT_EQ(xml_tools::SharedXmlFileParses(), parses) << "unchanged text is not parsed again";

    // One digit replaces another, so the size stays the same, and the next step puts the earlier
    // time stamp back.
    folder.Write("tick.xml", "<rootnode><a v=\"2\"/></rootnode>\n");
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    struct stat after{};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // These two checks guard the test itself: with another inode or size the change could be
    // noticed without comparing the text, and the final expectation would show nothing about that
    // comparison.
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);

    const auto changed = xml_tools::LoadSharedXmlFile(path);
    ASSERT_NE(changed, nullptr);
    EXPECT_STREQ(changed->firstNode->first_node("a")->first_attribute("v")->value(), "2");
}

// A resource found by name hands its stat to the shared load: the same
// document as a plain load while the file stays, the new text once rewritten.
TEST(XmlSharedLoadTest, TheStatOfTheFindKeysTheSharedLoad)
{
    TempFolder folder;
    // The trailing slash matters, as the folder handed back in at is joined to the file name below
    // without adding one.
    const std::string base = folder.Path().string() + "/";
    const std::string path = folder.Write("found.xml", "<rootnode><a v=\"1\"/></rootnode>\n");
    // The repeated "1" makes the second round meet an unchanged file. The third writes a longer
    // value, so the stat differs by size at least.
    const char* const texts[] = {"1", "1", "333"};
    std::shared_ptr<const xml_tools::XmlFileDocument> last;
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        if (std::string(text) != "1")
            folder.Write("found.xml", std::string("<rootnode><a v=\"") + text + "\"/></rootnode>\n");
        struct stat found{};
        std::string at;
        // Fills in both the folder and the stat of the file found, so the load that follows can be
        // given that stat.
        ASSERT_TRUE(Quarvin::Resources::FindFileInFolders("found.xml", at, false, base, {}, &found));
        const auto document = xml_tools::LoadSharedXmlFile(at + "found.xml", found);
        ASSERT_NE(document, nullptr);
        // Loading by path alone has to reach the same document, so both ways in share what has
        // been parsed.
        EXPECT_EQ(document, xml_tools::LoadSharedXmlFile(path));
        EXPECT_STREQ(document->firstNode->first_node("a")->first_attribute("v")->value(), text);
        // last is still null in the first round, so the comparison starts with the second.
        if (last && std::string(text) == "1")
            EXPECT_EQ(document, last) << "an unchanged file is not parsed again";
        last = document;
    }
}

TEST(XmlDepthTest, ParseErrorsNameTheirLine)
{
    TempFolder folder;
    // The unquoted value in y=2 stands on the third line. The text given to the parser has no line
    // breaks left, so the number must be worked out from the lines of the file as it was read.
    const std::string path = folder.Write("bad.xml", "<rootnode>\n<a x=\"1\">\n<b y=2/>\n</a></rootnode>\n");
    auto doc = std::make_unique<xml_tools::Document>();
    std::string buffer;
    const std::string text = ThrownText([&] { xml_tools::LoadXmlFile(path, doc, buffer); });
    EXPECT_EQ(text.rfind("Failed to parse file: " + path + " (line 3)\n", 0), 0u) << text;
}

// One scan: the text, the name shown for the test, and where nesting first goes beyond two levels,
// as an offset into the text.
struct DepthCase
{
    const char* name;
    const char* text;
    std::size_t beyondTwoAt;  // npos when within two levels
};

class XmlDepthScanTest : public ::testing::TestWithParam<DepthCase>
{
};

TEST_P(XmlDepthScanTest, CountsOnlyElements)
{
    EXPECT_EQ(xml_tools::XmlDepthBeyond(GetParam().text, 2), GetParam().beyondTwoAt);
}

// The result expected when nesting stays within the limit.
constexpr std::size_t kNone = std::string_view::npos;

// In ThirdOpen the offset 6 is the "<" of <c>, after the three characters each of <a> and <b>. A
// self-closing element opens no level, so Third stays within two, while a tag cut off at the end
// of the text still counts. Markup inside quotes, comments, CDATA or a doctype is not an element,
// and a quoted ">" does not end its tag. The last argument turns the name field into the test
// name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Scans, XmlDepthScanTest,
    ::testing::Values(DepthCase{"Siblings", "<a><b/><b></b><b x='>'/></a>", kNone},
                      DepthCase{"Third", "<a><b><c/></b></a>", kNone},
                      DepthCase{"ThirdOpen", "<a><b><c></c></b></a>", 6},
                      DepthCase{"QuotedMarkup", "<a><b t=\"<c><d>\"></b></a>", kNone},
                      DepthCase{"Comment", "<?xml version='1.0'?><a><!-- <b><c><d> --><b></b></a>", kNone},
                      DepthCase{"Cdata", "<a><b><![CDATA[<c><d>]]></b></a>", kNone},
                      DepthCase{"Doctype", "<!DOCTYPE a [<!ENTITY e '<b>'>]><a><b></b></a>", kNone},
                      DepthCase{"Unclosed", "<a><b><c", 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmlParseErrorTest, LocationIsCut)
{
    struct Case
    {
        std::string buffer;
        std::size_t offset;
        std::string location;
    };
    // The location shown starts at the offset and stops at whichever comes first: 100 characters,
    // the first ">" (which is included), a zero byte or the end of the buffer. The explicit length
    // 5 is needed because the literal would otherwise end at its zero byte.
    const Case cases[] = {
        {std::string(300, 'a'), 10, std::string(100, 'a')},
        {"xx<tag attr>rest", 2, "<tag attr>"},
        {std::string("ab\0cd", 5), 0, "ab"},
        {"abc", 3, ""},
    };
    for (const auto& c : cases)
    {
        // parse_error stores a non-const pointer to the place of the error, so the case is copied
        // into a string that can be written to and that outlives the throw.
        std::string buffer = c.buffer;
        const rapidxml::parse_error error("expected >", buffer.data() + c.offset);
        const std::string text = ThrownText([&] { xml_tools::ThrowParseError(error, buffer, "n"); });
        const std::string expected = "Failed to parse file: n\nwith message: \"expected >\"\nat location: " + c.location + "(";
        EXPECT_EQ(text.rfind(expected, 0), 0u) << text;
    }
}

TEST(XmlBoolTest, OnlyZeroAndOneAreTruthValues)
{
    // The text must match exactly: nothing is trimmed and no number is parsed, so " 1" and "01"
    // are refused although both would read as 1.
    for (const char* bad : {" 1", "true", "01", "", "2"})
        EXPECT_EQ(ThrownText([&] { xml_tools::ParseBool(bad, "node", "attr"); }).rfind(
                      std::string("Invalid argument for attribute attr in node node: required 0 or 1 instead of : ") +
                          bad + "(basictools/xml_tools:",
                      0),
                  0u)
            << bad;
    EXPECT_FALSE(xml_tools::ParseBool("0", "n", "a"));
    EXPECT_TRUE(xml_tools::ParseBool("1", "n", "a"));

    xml_tools::Document doc;
    // An array and not a pointer to a literal, because rapidxml writes terminators into the text
    // as it parses.
    char text[] = R"(<n one="1" zero="0" c1="kOne" c06="kSix" c04="kFour" c2="kTwo" m="$X" bad="yes"/>)";
    doc.parse<0>(text);
    const auto* n = doc.first_node();
    // Constants are numbers, and a truth value comes out as if rounded to the nearest whole: 0.6
    // gives true, 0.4 gives false, and 2.0 is refused.
    const xml_tools::Constants constants{{"kOne", 1.0}, {"kSix", 0.6}, {"kFour", 0.4}, {"kTwo", 2.0}, {"kOn", 1.0}};
    // Takes two steps: the macro turns $X into the name kOn, and the constant kOn then gives 1.
    const xml_tools::Macros macros{{"$X", "kOn"}};

    EXPECT_TRUE(xml_tools::GetBoolAttribute(n->first_attribute("one"), "n"));
    EXPECT_EQ(ThrownText([&] { xml_tools::GetBoolAttribute(nullptr, "param"); }).rfind(
                  "Attribute empty for node param(basictools/xml_tools:", 0),
              0u);
    EXPECT_TRUE(xml_tools::GetBoolAttributeWithConstants(n->first_attribute("c1"), "n", constants));
    EXPECT_TRUE(xml_tools::GetBoolAttributeWithConstants(n->first_attribute("c06"), "n", constants));
    EXPECT_FALSE(xml_tools::GetBoolAttributeWithConstants(n->first_attribute("c04"), "n", constants));
    // A plain 0 or 1 is still accepted where a constant may stand.
    EXPECT_FALSE(xml_tools::GetBoolAttributeWithConstants(n->first_attribute("zero"), "n", constants));
    EXPECT_NE(ThrownText([&] { xml_tools::GetBoolAttributeWithConstants(n->first_attribute("c2"), "n", constants); })
                  .find("required 0 or 1 instead of : 2("),
              std::string::npos);
    EXPECT_TRUE(xml_tools::GetBoolAttributeWithMacros(n->first_attribute("m"), "n", constants, macros));
    EXPECT_FALSE(xml_tools::GetBoolAttributeWithMacros(n->first_attribute("zero"), "n", constants, macros));
    EXPECT_NE(ThrownText([&] { xml_tools::GetBoolAttributeWithMacros(n->first_attribute("bad"), "n", constants, macros); })
                  .find("instead of : yes("),
              std::string::npos);
}

TEST(XmlVersionTest, Forms)
{
    struct Case
    {
        const char* xml;
        std::string error;  // prefix of the thrown text, empty when it parses
        // Expected numbers, compared only in rows without an error text.
        int major, minor, patch;
    };
    // The first three parts are read and a fourth is ignored. Each part follows the rules of stoi:
    // leading space, a sign and trailing letters pass, so " -1.+2.3x" gives -1, 2 and 3, while "x"
    // and a number too large for int fail with the library's own text. Attribute names are
    // case-sensitive, so "Version" is not found.
    const Case cases[] = {
        {R"(<n version="1.2.3.4"/>)", "", 1, 2, 3},
        {R"(<n version=" -1.+2.3x"/>)", "", -1, 2, 3},
        {R"(<n version="1.2"/>)", "Version without 2 . : 1.2(", 0, 0, 0},
        {R"(<n version="12"/>)", "Version without . : 12(", 0, 0, 0},
        {R"(<n Version="1.2.3"/>)", "Attribute (version) required not defined(", 0, 0, 0},
        {R"(<n version="1.x.3"/>)", "stoi", 0, 0, 0},
        {R"(<n version="1.99999999999.3"/>)", "stoi", 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        xml_tools::Document doc;
        // Parsing changes the text in place, and a string literal must not be written to.
        std::string text = c.xml;
        doc.parse<0>(text.data());
        int major = 0, minor = 0, patch = 0;
        const std::string thrown = ThrownText([&] { xml_tools::GetVersionAttribute(doc.first_node(), major, minor, patch); });
        if (c.error.empty())
        {
            // ThrownText returns this marker when the call ends without an exception.
            EXPECT_EQ(thrown, "<no throw>") << c.xml;
            EXPECT_EQ(std::tie(major, minor, patch), std::tie(c.major, c.minor, c.patch)) << c.xml;
        }
        else
        {
            EXPECT_EQ(thrown.rfind(c.error, 0), 0u) << c.xml << " -> " << thrown;
        }
    }
    xml_tools::Document doc;
    char bad[] = R"(<n version="1.x.3"/>)";
    doc.parse<0>(bad);
    int a, b, c;
    // The exception from stoi reaches the caller with its own type and is not turned into another
    // one.
    EXPECT_THROW(xml_tools::GetVersionAttribute(doc.first_node(), a, b, c), std::invalid_argument);
}

TEST(XmlWriteTest, NewDocumentSavedWithDeclaration)
{
    TempFolder folder;
    auto doc = std::make_unique<xml_tools::Document>();
    xml_tools::Node* root = xml_tools::CreateXmlDocument(doc);
    ASSERT_NE(root, nullptr);
    const std::string path = (folder.Path() / "new.xml").string();
    ASSERT_TRUE(xml_tools::SaveXmlFile(path, doc));
    // The file is compared byte for byte, so the declaration, the tab indentation and the two
    // closing line breaks are all part of the expected format.
    EXPECT_EQ(ReadFile(path), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode/>\n\n");

    std::string name = "child";
    xml_tools::Node* child = xml_tools::AppendNode(*doc, name, root);
    xml_tools::AppendAttribute(*doc, child, "a", "1");
    name = "overwritten";  // the pool holds its own copy
    ASSERT_TRUE(xml_tools::SaveXmlFile(path, doc));
    EXPECT_EQ(ReadFile(path), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n\t<child a=\"1\"/>\n</rootnode>\n\n");

    // A null document is an ordinary failure here, reported as a null node or as false and not by
    // a throw.
    std::unique_ptr<xml_tools::Document> none;
    EXPECT_EQ(xml_tools::CreateXmlDocument(none), nullptr);
    EXPECT_FALSE(xml_tools::SaveXmlFile(path, none));
    // The folder "no" does not exist, so the file cannot be opened and the save returns false.
    EXPECT_FALSE(xml_tools::SaveXmlFile((folder.Path() / "no" / "dir.xml").string(), doc));
}

// Saving the text a file already holds leaves the file alone; any change is written.
TEST(XmlWriteTest, SavingTheTextTheFileHoldsWritesNothing)
{
    TempFolder folder;
    auto doc = std::make_unique<xml_tools::Document>();
    xml_tools::Node* root = xml_tools::CreateXmlDocument(doc);
    ASSERT_NE(root, nullptr);
    const std::string path = (folder.Path() / "same.xml").string();
    ASSERT_TRUE(xml_tools::SaveXmlFile(path, doc));
    // The time stamp is moved back a whole day, so a write would show even where the file system
    // keeps coarse times.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::filesystem::last_write_time(path, old);
    ASSERT_TRUE(xml_tools::SaveXmlFile(path, doc));
    EXPECT_EQ(std::filesystem::last_write_time(path), old);

    xml_tools::AppendAttribute(*doc, xml_tools::AppendNode(*doc, "child", root), "a", "1");
    ASSERT_TRUE(xml_tools::SaveXmlFile(path, doc));
    EXPECT_NE(std::filesystem::last_write_time(path), old);
    EXPECT_EQ(ReadFile(path), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n\t<child a=\"1\"/>\n</rootnode>\n\n");
    // Same length, other text: written.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << std::string(ReadFile(path).size(), 'x');
    std::filesystem::last_write_time(path, old);
    ASSERT_TRUE(xml_tools::SaveXmlFile(path, doc));
    EXPECT_EQ(ReadFile(path), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n\t<child a=\"1\"/>\n</rootnode>\n\n");
}

TEST(XmlWriteTest, CopyNodeTreeExpandsMacrosAndDropsText)
{
    xml_tools::Document source;
    // The cases sit together in one tree: a macro alone, a plain value, text to be dropped, a
    // macro inside a longer value, and a nested child.
    char text[] = R"(<src a="$A" b="plain">text<c x="$A-1"><d/></c></src>)";
    source.parse<0>(text);

    xml_tools::Document target;
    // Without a parent the node is created but not attached, so the next line adds it to the
    // document.
    xml_tools::Node* parent = xml_tools::AppendNode(target, "parent", nullptr);
    target.append_node(parent);
    // The copied root takes the new name, while the elements below it keep theirs.
    xml_tools::CopyNodeTree(target, "copy", parent, source.first_node(), {{"$A", "5"}});
    xml_tools::CopyNodeTree(target, "raw", parent, source.first_node(), {});

    const auto* copy = parent->first_node("copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Attr(copy, "a"), "5");
    EXPECT_EQ(Attr(copy, "b"), "plain");
    EXPECT_EQ(copy->value_size(), 0u);
    ASSERT_NE(copy->first_node("c"), nullptr);
    // Replacement works on text inside the value: "$A-1" becomes "5-1" and is not calculated to 4.
    EXPECT_EQ(Attr(copy->first_node("c"), "x"), "5-1");
    EXPECT_NE(copy->first_node("c")->first_node("d"), nullptr);
    // With no macros given, "$A" is copied as it stands.
    EXPECT_EQ(Attr(parent->first_node("raw"), "a"), "$A");
}

TEST(XmlRequiredTest, MissingNodesAndAttributes)
{
    EXPECT_EQ(ThrownText([] { xml_tools::CheckNodeDefined(nullptr, "f.cpp", 12, "vst"); }),
              "Node (vst) required not defined (f.cpp:12)");
    // The optional last argument is a context that goes in front of the message, followed by a
    // colon.
    EXPECT_EQ(ThrownText([] { xml_tools::CheckNodeDefined(nullptr, "f.cpp", 12, "vst", "ctx"); }),
              "ctx: Node (vst) required not defined (f.cpp:12)");
    xml_tools::Document doc;
    // In rapidxml a document is itself a node, so its address serves as a node that is not null.
    EXPECT_NO_THROW(xml_tools::CheckNodeDefined(&doc, "f", 1, "x"));

    const xml_tools::Attribute* none = nullptr;
    xml_tools::Attribute some;
    EXPECT_NO_THROW(Quarvin::ThrowRequiredAttributeMissing(&some, "f", 1, "name"));
    EXPECT_EQ(ThrownText([&] { Quarvin::ThrowRequiredAttributeMissing(none, "g.cpp", 3, "name"); }),
              "Attribute (name) required not defined(g.cpp:3)");
    EXPECT_EQ(ThrownText([&] { Quarvin::ThrowRequiredAttributeMissing(none, "g.cpp", 3, "name", "ctx"); }),
              "ctx: Attribute (name) required not defined(g.cpp:3)");

    // The position in this array is the id, so the order matters.
    const char* names[] = {"item", "path", "id", "name"};
    for (int id = 0; id < 4; ++id)
        EXPECT_STREQ(xml_tools::GetAttributeName(id), names[id]);
    // The ids just below and just above the valid range 0 to 3 both throw instead of returning a
    // null name.
    EXPECT_EQ(ThrownText([] { xml_tools::GetAttributeName(-1); }).rfind("Attribute name not defined for id -1(", 0), 0u);
    EXPECT_EQ(ThrownText([] { xml_tools::GetAttributeName(4); }).rfind("Attribute name not defined for id 4(", 0), 0u);
}

// Runs the reader against a new logger that writes to mSink, so that the tests can read what
// opening a file has logged.
class XmlReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the old instance goes first, then the settings are written, and the
        // next GetInstance creates the logger that gets the sink.
        CLog::DestroyInstance();
        Configure(mFolder, "LogInRelease 1\n");
        CLog::GetInstance()->mOutput = &mSink;
    }
    void TearDown() override
    {
        CLog::GetInstance()->mOutput = nullptr;
        CLog::DestroyInstance();
    }
    // Gives the text of the newest line after its level column, or an empty string when nothing
    // was logged. The newest line must be an error line, since the search is for that column.
    std::string LastMessage()
    {
        const auto lines = mSink.Lines();
        // 11 is the length of the marker "| error  | ", so the cut falls on the first character of
        // the message.
        return lines.empty() ? "" : lines.back().substr(lines.back().find("| error  | ") + 11);
    }

    CoutCapture mCout;
    TempFolder mFolder;
    Sink mSink;
};

TEST_F(XmlReaderTest, OpenOrClosedWithALogLine)
{
    Quarvin::XMLReader good(Fixture("xml_good.xml"));
    EXPECT_TRUE(good.IsOpen());
    ASSERT_NE(good.GetRootNode(), nullptr);
    EXPECT_STREQ(good.GetRootNode()->name(), "rootnode");
    // A successful open is silent.
    EXPECT_TRUE(mSink.Lines().empty());

    Quarvin::XMLReader missing(Fixture("absent.xml"));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.GetRootNode(), nullptr);
    const std::string notFound = LastMessage();
    // The part before this text is "XMLReader:" and a source line. That line moves with edits to
    // the reader, so the test finds the bracket and then checks that digits alone stand between,
    // starting at 10, the length of "XMLReader:".
    const auto bracket = notFound.find(" [ XMLReader ]  File not found : " + Fixture("absent.xml") + "\n");
    ASSERT_NE(bracket, std::string::npos) << notFound;
    EXPECT_EQ(notFound.rfind("XMLReader:", 0), 0u);
    EXPECT_TRUE(AllOf(notFound.substr(10, bracket - 10), "0123456789")) << notFound;

    // Files that exist but yield no root node get a different message from the one for an absent
    // file, and the reader stays closed.
    for (const char* name : {"xml_empty.xml", "xml_no_rootnode.xml"})
    {
        Quarvin::XMLReader reader(Fixture(name));
        EXPECT_FALSE(reader.IsOpen());
        EXPECT_EQ(reader.GetRootNode(), nullptr);
        EXPECT_NE(LastMessage().find(" [ XMLReader ]  Error on opening XML file : " + Fixture(name)), std::string::npos)
            << LastMessage();
    }

    // Malformed text is not handled by a closed reader: the constructor throws, so no object comes
    // into being.
    EXPECT_THROW(Quarvin::XMLReader(Fixture("xml_malformed.xml")), Quarvin::CException);
}

}  // namespace
