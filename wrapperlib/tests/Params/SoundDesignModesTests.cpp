/*
 * Follows the authoring mode markers through one folder: none, the validator marker alone, both
 * markers, then sound design switched off. Every reading looks at the disk afresh, and the steps
 * must keep their order because files written earlier stay in place.
 */
#include "Interfaces/SoundDesignModes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Quarvin::WrapperLib;
namespace fs = std::filesystem;

TEST(AuthoringModeMarkers, ReadAndWrite)
{
    const fs::path folder = fs::temp_directory_path() / "solvane-markers-test";
    // The folder name is fixed, so markers left by an interrupted run would break the first
    // expectation.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const auto write = [&](const char* name, const char* text) { std::ofstream(folder / name) << text; };

    auto markers = AuthoringModeMarkers::Read(folder.string());
    EXPECT_FALSE(markers.mSoundDesignAvailable || markers.mSoundDesignOn || markers.mValidatorMode);

    write("validatormode.txt", "");
    EXPECT_TRUE(AuthoringModeMarkers::Read(folder.string()).mValidatorMode);

    write("sounddesignmode.txt", ""); // empty counts as on
    markers = AuthoringModeMarkers::Read(folder.string());
    EXPECT_TRUE(markers.mSoundDesignAvailable && markers.mSoundDesignOn);
    EXPECT_FALSE(markers.mValidatorMode);

    ASSERT_TRUE(AuthoringModeMarkers::WriteSoundDesignMode(folder.string(), false));
    // Reading back shows that the off state is stored in the folder and not just held in memory.
    markers = AuthoringModeMarkers::Read(folder.string());
    EXPECT_TRUE(markers.mSoundDesignAvailable);
    EXPECT_FALSE(markers.mSoundDesignOn);
    fs::remove_all(folder);
}
