/*
 * Checks two separate ways of choosing behaviour: a wrapper whose mode decides which parameters
 * take part, judged by their flags, and marker files whose presence and content switch authoring
 * modes. The wrapper is reused from mode to mode, so each setter must fully replace what the last
 * one left. The marker test builds its folder up step by step, and each reading depends on the
 * files written before it.
 */
#include "Interfaces/IPresetManager.h"
#include "Interfaces/PresetParamWrapper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Quarvin::WrapperLib;
namespace fs = std::filesystem;

TEST(PresetParamWrapper, ApplyModes)
{
    PresetParamWrapper wrapper;
    EXPECT_TRUE(wrapper.IsSelected(0)); // no mode: nothing filtered
    struct Case
    {
        void (PresetParamWrapper::*set)();
        ParamChangeOrigin origin;
        uint64_t mask;
    } cases[] = {{&PresetParamWrapper::SetModeState, kOriginState, kSavedInState},
                 {&PresetParamWrapper::SetModePresetLoad, kOriginPreset, kSavedInPreset},
                 {&PresetParamWrapper::SetModePresetSave, kOriginPreset, kSavedInPreset},
                 {&PresetParamWrapper::SetModeConversion, kOriginInternal, kSavedInPreset},
                 {&PresetParamWrapper::SetModeMidiAssignable, kOriginInternal, kMidiAssignable}};
    for (const auto& c : cases)
    {
        (wrapper.*c.set)();
        EXPECT_EQ(wrapper.GetApplyOrigin(), c.origin);
        EXPECT_EQ(wrapper.GetFlagMask(), c.mask);
        // One shared bit with the mask is enough: the extra flag does not exclude the parameter,
        // and that flag alone does not select it.
        EXPECT_TRUE(wrapper.IsSelected(c.mask | kIgnoreOnLoad));
        EXPECT_FALSE(wrapper.IsSelected(kIgnoreOnLoad));
    }
}

TEST(AuthoringModeMarkers, ReadAndWrite)
{
    const fs::path folder = fs::temp_directory_path() / "solvane-markers-test";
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
    // validatormode.txt is still in the folder, so the sound design marker takes precedence over
    // it.
    EXPECT_FALSE(markers.mValidatorMode);

    // Switching off keeps the mode available, so it can be switched on again later.
    ASSERT_TRUE(AuthoringModeMarkers::WriteSoundDesignMode(folder.string(), false));
    markers = AuthoringModeMarkers::Read(folder.string());
    EXPECT_TRUE(markers.mSoundDesignAvailable);
    EXPECT_FALSE(markers.mSoundDesignOn);
    fs::remove_all(folder);
}
