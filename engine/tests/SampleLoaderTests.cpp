// The sample loaders of every part of every instance share one thread of the
// process, and each still gets its own samples.
#include "../src/SamplePlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using Solvane::Engine::SampleData;
using Solvane::Engine::SampleLoader;

namespace
{

long ThreadCount()
{
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"), {});
}

bool WaitForLoads(const SampleLoader& loader, uint32_t loads)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (loader.LoadsDone() < loads && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return loader.LoadsDone() >= loads;
}

} // namespace

TEST(SampleLoader, LoadersShareOneThreadAndEachGetsItsOwnResult)
{
    auto first = std::make_unique<SampleLoader>(); // the shared thread may start here
    const long threads = ThreadCount();
    std::vector<std::unique_ptr<SampleLoader>> loaders;
    for (int i = 0; i < 5; ++i)
        loaders.push_back(std::make_unique<SampleLoader>());
    EXPECT_EQ(ThreadCount(), threads);

    // A path that is no file decodes to an empty sample: "play nothing".
    for (std::size_t i = 0; i < loaders.size(); ++i)
    {
        const std::string path = "/nonexistent/sample-" + std::to_string(i) + ".wav";
        loaders[i]->Request(path.c_str(), path.size());
    }
    // One goes while the others may still be served.
    loaders[2].reset();
    for (auto& loader : loaders)
    {
        if (!loader)
            continue;
        ASSERT_TRUE(WaitForLoads(*loader, 1));
        std::unique_ptr<SampleData> loaded(loader->TakeLoaded());
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->mFrames, 0u);
        EXPECT_EQ(loader->TakeLoaded(), nullptr);
    }
    EXPECT_EQ(first->LoadsDone(), 0u) << "nothing asked of it";
}
