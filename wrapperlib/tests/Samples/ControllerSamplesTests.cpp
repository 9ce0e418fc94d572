/*
 * Builds a pack folder on disk, installs a source function that names the current pack's folder,
 * and resolves the same sample reference while the answer of that function changes. The lookup has
 * to fail, succeed and fail again, which shows that the folder is asked for anew and no earlier
 * result is kept.
 */
#include "Samples/ControllerSamples.h"

#include "Samples/PackSamplesFolder.h"
#include "Samples/SamplesManager.h"
#include "../Controller/ControllerFixture.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace fs = std::filesystem;

// The controller's samples managers ask for the download folder of the pack
// chosen in the store at each lookup, not once when they are set up.
TEST(ControllerSamples, APacksDownloadFolderIsSearchedWhileItIsTheCurrentOne)
{
    using AudioSample = Quarvin::JuceQuarvinLib::ISamplesManager::AudioSample;
    ControllerPtr c = MakeController();
    SamplesManager* samples = FindSlotSamplesManager(*c, 1);
    ASSERT_NE(samples, nullptr);
    ASSERT_NE(c->GetPresetManager()->GetPresetBrowser(), nullptr);
    const fs::path packs = TestRoot() / ("packs-" + std::to_string(::getpid()));
    // The pack keeps its samples under a folder named like the last part of the user samples
    // folder, so the test takes the name from there.
    const std::string instrument = fs::path(samples->GetUserSamplesFolder()).filename().string();
    ASSERT_FALSE(instrument.empty());
    const fs::path sample = packs / "Alpha" / "Samples" / instrument / "Pads" / "air.wav";
    fs::create_directories(sample.parent_path());
    std::ofstream(sample) << "x";
    // Runs on a failed ASSERT too, which returns from the test early. The source refers to locals
    // of this test, so it is taken out again; the error code keeps remove_all from throwing in a
    // destructor.
    struct Cleanup
    {
        fs::path path;
        ~Cleanup()
        {
            SetPackDownloadFolderSource({});
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } cleanup{packs};

    std::string current;
    Quarvin::JuceQuarvinLib::PresetBrowserModel* asked = nullptr;
    SetPackDownloadFolderSource([&](Quarvin::JuceQuarvinLib::PresetBrowserModel* browser) {
        asked = browser;
        return current;
    });
    const AudioSample reference("Pads/air.wav", 0, 0);
    std::string path;
    EXPECT_NE(samples->ResolveSamplePath(reference, path), 0) << "no current pack";

    current = (packs / "Alpha").string();
    EXPECT_EQ(samples->ResolveSamplePath(reference, path), 0);
    // Both sides are made canonical, so a link or another spelling of the same path does not count
    // as a difference.
    EXPECT_EQ(fs::weakly_canonical(path), fs::weakly_canonical(sample));
    EXPECT_EQ(asked, c->GetPresetBrowser());

    // Beta is never created, while Alpha's file is still on disk: a remembered folder or path
    // would make this lookup succeed.
    current = (packs / "Beta").string();
    EXPECT_NE(samples->ResolveSamplePath(reference, path), 0);
}
