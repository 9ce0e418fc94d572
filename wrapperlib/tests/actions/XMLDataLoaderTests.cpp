/*
 * Checks that an XMLDataLoader picks one of several XML files by the value of its source
 * parameter, turns the routing pairs in it into a bit field and writes that to a data parameter.
 * The fixture makes a temporary folder with one small file per source item, and Written returns
 * the bytes of the last write. A file that cannot be used leaves the destination alone, while a
 * wrong setup is refused when the loader is created.
 */
#include "actions/XMLDataLoader.h"

#include "ActionTestHost.h"
#include "Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace ActionTests;

namespace
{

class DataLoaderTest : public ::testing::Test
{
protected:
    DataLoaderTest()
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder, which the destructor deletes.
        folder = std::filesystem::temp_directory_path() / ("xml_data_loader_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        algorithm = host.Add("Algorithm", 100, Items(4));
        routing = host.AddData("Routing", 101, 6);
        for (int k = 0; k < 4; ++k)
            Write("algo" + std::to_string(k) + ".xml", "<rootnode><dest id=\"" + std::to_string(k) +
                                                           "\"><src id=\"1\"/></dest></rootnode>");
    }
    ~DataLoaderTest() override { std::filesystem::remove_all(folder); }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // loader opens it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }
    std::string Path(const std::string& name) { return (folder / name).string(); }
    std::unique_ptr<XMLDataLoader> Create(int children = 4)
    {
        std::string text = R"(<xml_data_loader src="Algorithm" dest="Routing">)";
        for (int k = 0; k < children; ++k)
            text += "<child path=\"" + Path("algo" + std::to_string(k) + ".xml") + "\"/>";
        Xml xml(text + "</xml_data_loader>");
        return XMLDataLoader::Create(xml.node, "xml_data_loader", host.NameToId(), &host, shared);
    }
    std::vector<uint8_t> Written()
    {
        const auto edits = host.EditsOf(routing);
        if (edits.empty())
            return {};
        const ParamValue& value = edits.back().value;
        return std::vector<uint8_t>(value.GetData(), value.GetData() + value.GetSize());
    }

    TestHost host;
    Quarvin::JuceQuarvinLib::SShared shared;
    std::filesystem::path folder;
    uint32_t algorithm, routing;
};

TEST_F(DataLoaderTest, SelectorValuePicksTheFileAndSameValueReadsOnce)
{
    auto loader = Create();
    host.Set(algorithm, 0.25f);
    EXPECT_EQ(Written(), (std::vector<uint8_t>{0x40, 0, 0, 0, 0, 0}));  // dest 1, src 1: bit 6
    host.Set(algorithm, 1.f);
    EXPECT_EQ(Written(), (std::vector<uint8_t>{0, 0, 0x04, 0, 0, 0}));  // dest 3, src 1: bit 18
    host.Set(algorithm, 1.f);
    EXPECT_EQ(host.EditsOf(routing).size(), 2u);
}

// Each destination owns six bits, so a pair sets bit dest * 6 + src - 1, with sources counted from
// 1 and bit 0 lowest in the first byte. Here that is bits 1, 2 and 6: 0x02 + 0x04 + 0x40 = 0x46.
TEST_F(DataLoaderTest, RoutingBitsFollowDestAndSourceIds)
{
    Write("pairs.xml", R"(<rootnode><dest id="0"><src id="2"/><src id="3"/></dest><dest id="1"><src id="1"/></dest></rootnode>)");
    const auto bits = XMLDataLoader::ReadRouting(Path("pairs.xml"));
    ASSERT_TRUE(bits);
    EXPECT_EQ(std::vector<uint8_t>(bits->begin(), bits->end()), (std::vector<uint8_t>{0x46, 0, 0, 0, 0, 0}));
}

TEST_F(DataLoaderTest, PairsOutsideTheFieldAreSkippedNotWritten)
{
    // Six bytes hold 48 bits, thus destinations 0 to 7. Destination 8 would start at bit 48,
    // source 0 would come before the first bit of its group, and the huge id is skipped like the
    // others rather than raising an error.
    Write("wide.xml", R"(<rootnode><dest id="8"><src id="1"/></dest><dest id="0"><src id="0"/><src id="1"/></dest>
                         <dest id="-1"><src id="1"/></dest><dest id="99999999999999"><src id="1"/></dest></rootnode>)");
    const auto bits = XMLDataLoader::ReadRouting(Path("wide.xml"));
    ASSERT_TRUE(bits);
    EXPECT_EQ(std::vector<uint8_t>(bits->begin(), bits->end()), (std::vector<uint8_t>{0x01, 0, 0, 0, 0, 0}));
}

TEST_F(DataLoaderTest, BadFilesWriteNothing)
{
    Write("algo0.xml", "<rootnode><dest id=\"0\"><src");
    Write("algo1.xml", "<rootnode><dest><src id=\"1\"/></dest></rootnode>");
    Write("algo2.xml", "<other/>");
    auto loader = Create();
    for (float value : {0.f, 0.25f, 0.5f})
        host.Set(algorithm, value);
    // Removed after creation, and still nothing is written, so the file is opened on selection and
    // not when the loader is built.
    std::filesystem::remove(Path("algo3.xml"));
    host.Set(algorithm, 1.f);
    EXPECT_TRUE(host.EditsOf(routing).empty());
}

TEST_F(DataLoaderTest, CreationErrors)
{
    EXPECT_NE(ErrorOf([&] { Create(3); }).find("[XMLDataLoader] Number of child:  3 != Numbers of param values: 4"),
              std::string::npos);
    Xml unknown(R"(<xml_data_loader src="Algorithm" dest="Routing"><kid/></xml_data_loader>)");
    EXPECT_NE(ErrorOf([&] { XMLDataLoader::Create(unknown.node, "x", host.NameToId(), &host, shared); })
                  .find("[XMLDataLoader] Unknown node kid"),
              std::string::npos);
    Xml continuous(R"(<xml_data_loader src="Routing" dest="Routing"/>)");
    EXPECT_NE(ErrorOf([&] { XMLDataLoader::Create(continuous.node, "x", host.NameToId(), &host, shared); })
                  .find("[XMLDataLoader] SrcParam must be discrete: Routing"),
              std::string::npos);
}

} // namespace

namespace
{

TEST_F(DataLoaderTest, IdThatIsNoNumberWritesNothing)
{
    Write("algo2.xml", R"(<rootnode><dest id="x"><src id="1"/></dest></rootnode>)");
    auto loader = Create();
    host.Set(algorithm, 0.5f);
    EXPECT_TRUE(host.EditsOf(routing).empty());
    // Called directly, the reader throws on an id that is no number; behind host.Set that same
    // failure ends as no write.
    EXPECT_THROW(XMLDataLoader::ReadRouting(Path("algo2.xml")), std::exception);
}

} // namespace
