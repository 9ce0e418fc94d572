// The builder makes a multi-sample memory of each "multi_sample_memory"
// element, bound to its path parameters and found by its memory index.
#include "DeclarativeUI/UIBuilder.h"
#include "Samples/MultiSampleMemory.h"

#include "../Widgets/WidgetTestSupport.h"
#include "Resources.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace SampleMemoryBindingTestsLocal
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

const std::string kFixtures = std::string(SOLVANE_TEST_DIR) + "/data/gui_xml/";
// The parameters known to the builder. "Path A" and "Path B" are the ones SetUp marks as data.
const std::map<std::string, uint32_t> kIds = {{"Path A", 1}, {"Gain", 2}, {"Path B", 3}};

// Builder with a fake parameter model: controllers come from the generator, which also keeps each
// parameter's data and the views bound to it. This lets a test change a parameter and notify its
// bindings without a plug-in behind them.
class MemoryBuilder : public UIBuilder
{
public:
    explicit MemoryBuilder(SmartComponent* root) : UIBuilder(nullptr, nullptr, root, 0) {}
    IParameterController* CreateParameterController(uint32_t id, SmartComponent* component,
                                                    IViewControlled* view) override
    {
        return generator.CreateParameterController(id, component, view);
    }
    void SetParameterControllerId(IParameterController*, uint32_t) override {}
    uint32_t GetParamIdFromName(const std::string&, const std::string& name, bool& found) override
    {
        // An unknown name is reported through found; the id returned with it is only a filler.
        const auto it = kIds.find(name);
        found = it != kIds.end();
        return found ? it->second : 0xFFFFFFFFu;
    }
    // A path parameter gets a new text; its bindings hear of it.
    void SetPath(uint32_t id, const std::string& path)
    {
        // The new text is stored before the views are told, so that a view reading the parameter
        // during its update gets the new path.
        generator.params[id].data.assign(path.begin(), path.end());
        for (auto* view : generator.params[id].views)
            view->UpdateViewFromModel(id);
    }
    WidgetTests::FakeGenerator generator;
};

// A mono 16-bit file of that many frames.
std::string WriteWave(const std::string& name, uint32_t rate, uint32_t frames)
{
    // The process id keeps test processes running side by side from sharing a file. The caller
    // removes it.
    const auto path = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name);
    std::ofstream out(path, std::ios::binary);
    // Writes the bytes in memory order, which matches the format's little-endian order on a
    // little-endian host.
    const auto put32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = frames * 2;
    out.write("RIFF", 4);
    // The size leaves out the first 8 bytes: 100 frames are 200 data bytes, so 236 is written for
    // a file of 244.
    put32(36 + bytes);
    out.write("WAVEfmt ", 8);
    // A 16-byte format chunk follows: PCM, one channel, the rate, bytes per second, 2 bytes per
    // frame and 16 bits.
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    out.write("data", 4);
    put32(bytes);
    for (uint32_t i = 0; i < frames; ++i)
        put16(8192);
    return path.string();
}

class SampleMemoryElement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Quarvin::Resources::GetInstance()->AddNewResourcesPath(kFixtures);
        // Must come before BuildUI, which refuses path parameters that aren't data.
        for (uint32_t id : {1u, 3u})
            builder.generator.params[id].isData = true;
    }
    // Declared before the builder, which takes its address.
    SmartComponent root{"View Component"};
    MemoryBuilder builder{&root};
};

TEST_F(SampleMemoryElement, IsBuiltBoundAndFoundByItsIndex)
{
    ASSERT_TRUE(builder.BuildUI(kFixtures + "sample_memory_gui.xml", "", true)) << builder.GetLastError();
    EXPECT_EQ(builder.FindSampleMemory(2), nullptr);
    MultiSampleMemory* memory = builder.FindSampleMemory(3);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->GetSlotCount(), 2u);
    // No component of that name: the element is not part of the tree.
    EXPECT_EQ(builder.FindWidget("Samples"), nullptr);

    const std::string path = WriteWave("memory-b.wav", 1000, 100);
    builder.SetPath(3, path);
    // "Path B" feeds slot 1, so slot 0 stays empty with no channels.
    EXPECT_EQ(memory->GetSample(1).mChannels, 1);
    EXPECT_EQ(memory->GetSample(1).mFrames, 100u);
    EXPECT_EQ(memory->GetSample(0).mChannels, 0);
    // An empty path unloads the slot.
    builder.SetPath(3, "");
    EXPECT_EQ(memory->GetSample(1).mChannels, 0);
    std::filesystem::remove(path);
}

// The shared components may hold one as well.
TEST_F(SampleMemoryElement, IsBuiltAmongTheSharedComponents)
{
    ASSERT_TRUE(builder.BuildUI(kFixtures + "sample_memory_shared_gui.xml", "", true)) << builder.GetLastError();
    MultiSampleMemory* memory = builder.FindSampleMemory(4);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->GetSlotCount(), 1u);
}

TEST_F(SampleMemoryElement, PathParameterWithoutDataRefusesTheBuild)
{
    // Undoes SetUp for one of the two paths; that is enough to refuse the build, and no memory can
    // be found afterwards.
    builder.generator.params[3].isData = false;
    EXPECT_FALSE(builder.BuildUI(kFixtures + "sample_memory_gui.xml", "", true));
    EXPECT_NE(builder.GetLastError().find("sample path parameters should all be data"), std::string::npos)
        << builder.GetLastError();
    EXPECT_EQ(builder.FindSampleMemory(3), nullptr);
}

}  // namespace

} // namespace SampleMemoryBindingTestsLocal
