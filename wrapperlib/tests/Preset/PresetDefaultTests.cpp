/*
 * Builds a small preset tree in a temporary folder and asks ReadDefaultPreset which preset a new
 * instance would start with. Preset files and the featured list are written first, then the read
 * is judged by its return value and by the name that lands in the output. The cases cover the
 * choice between listed and unlisted files, a listed path that leads out of the presets folder,
 * and a list that changes between reads. The last case also watches the parse counter of the
 * shared XML reader, so the order of its reads matters.
 */
#include "Preset/PresetArchive.h"
#include "Preset/PresetDefault.h"
#include "SharedXmlFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace Quarvin::JuceQuarvinLib;
namespace fs = std::filesystem;

namespace
{

// The process id in the folder name keeps test programs running side by side apart. The folder is
// cleared before as well as after each test, so leftovers of an aborted run cannot decide a
// result.
class DefaultPresetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = fs::temp_directory_path() / ("solvane-default-" + std::to_string(::getpid()));
        fs::remove_all(mRoot);
        fs::create_directories(mRoot / "presets" / "Solvane X3");
    }
    void TearDown() override { fs::remove_all(mRoot); }

    // The stored name is given apart from the path, so a test can tell from the preset read which
    // file was chosen.
    void Preset(const std::string& relative, const std::string& name)
    {
        PresetData preset;
        preset.mId.mName = name;
        preset.mId.mPackName = "Bank";
        const fs::path path = mRoot / "presets" / relative;
        fs::create_directories(path.parent_path());
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before anything reads it.
        std::ofstream(path, std::ios::binary) << WritePresetDataToString(preset);
    }
    // Replaces any earlier list. Paths are relative to the presets folder and go into the XML
    // unescaped, so they must hold no markup characters.
    void List(const std::vector<std::string>& paths)
    {
        std::ofstream out(mRoot / "presets" / "Solvane X3" / "presets.featured.xml");
        out << "<rootnode>";
        for (const auto& path : paths)
            out << "<item><path>" << path << "</path></item>";
        out << "</rootnode>";
    }
    std::string Folder() const { return (mRoot / "presets").string(); }

    fs::path mRoot;
};

} // namespace

TEST_F(DefaultPresetTest, FeaturedListThenFirstFactoryFile)
{
    PresetData out;
    EXPECT_FALSE(ReadDefaultPreset(Folder(), "Solvane X3", "Mono", out)) << "no list: no look at the folders";

    Preset("Solvane X3/Factory/Mono/Featured", "Featured");
    Preset("Solvane X3/Factory/Stereo/.hidden", "Hidden");
    Preset("Solvane X3/Factory/Stereo/Wide", "Wide");
    // The first item names another instrument and a file that was not created, so it has to be
    // passed over. No item is in the Stereo bank, so that bank falls back to its files, where
    // ".hidden" must not be taken.
    List({"Other/Factory/Mono/X", "Solvane X3/Factory/Mono/Featured"});
    ASSERT_TRUE(ReadDefaultPreset(Folder(), "Solvane X3", "Mono", out));
    EXPECT_EQ(out.mId.mName, "Featured");
    ASSERT_TRUE(ReadDefaultPreset(Folder(), "Solvane X3", "Stereo", out));
    EXPECT_EQ(out.mId.mName, "Wide");
    ASSERT_TRUE(ReadDefaultPreset(Folder(), "Solvane X3", "", out)) << "an empty bank takes the first item";
    EXPECT_EQ(out.mId.mName, "Featured");
}

TEST_F(DefaultPresetTest, ListedPathsStayInsideThePresetsFolder)
{
    PresetData outside;
    outside.mId.mName = "Outside";
    std::ofstream(mRoot / "outside") << WritePresetDataToString(outside);
    // From the presets folder this leads to the file "outside" just written. That file exists and
    // holds a preset, so the refusal has to come from the path.
    List({"Solvane X3/../../outside"});
    PresetData out;
    out.mId.mName = "Untouched";
    EXPECT_FALSE(ReadDefaultPreset(Folder(), "Solvane X3", "", out));
    EXPECT_EQ(out.mId.mName, "Untouched");
}

// Each new instance asks for the default preset: the list it reads is the
// file as it is then, rewritten to the same size, removed or broken.
TEST_F(DefaultPresetTest, EachReadFollowsTheListAsItIsNow)
{
    Preset("Solvane X3/Factory/Mono/One", "One");
    Preset("Solvane X3/Factory/Mono/Two", "Two");
    const fs::path list = mRoot / "presets" / "Solvane X3" / "presets.featured.xml";
    struct Step
    {
        std::string path; // empty: no list; "<": a list that does not parse
        std::string chosen;
    };
    // The paths of "One" and "Two" are equally long, so the lists naming them have the same size
    // and a size comparison alone would miss the change.
    const Step steps[] = {{"Solvane X3/Factory/Mono/One", "One"}, {"Solvane X3/Factory/Mono/One", "One"},
                          {"Solvane X3/Factory/Mono/Two", "Two"}, {"", ""},
                          {"Solvane X3/Factory/Mono/One", "One"}, {"<", ""},
                          {"Solvane X3/Factory/Mono/Two", "Two"}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.path);
        // Removing the list first gives the step with an empty path its missing file.
        fs::remove(list);
        if (step.path == "<")
            std::ofstream(list) << "<rootnode><item>";
        else if (!step.path.empty())
            List({step.path});
        PresetData out;
        bool read = false;
        try
        {
            read = ReadDefaultPreset(Folder(), "Solvane X3", "Mono", out);
        }
        catch (const std::exception&)
        {
            EXPECT_EQ(step.path, "<") << "only the broken list throws";
        }
        EXPECT_EQ(read, !step.chosen.empty());
        EXPECT_EQ(out.mId.mName, step.chosen);
    }
    // The list as it stands is read once for every instance after.
    const size_t parses = xml_tools::SharedXmlFileParses();
    PresetData again;
    EXPECT_TRUE(ReadDefaultPreset(Folder(), "Solvane X3", "Mono", again));
    EXPECT_EQ(again.mId.mName, "Two");
    EXPECT_EQ(xml_tools::SharedXmlFileParses(), parses);
}
