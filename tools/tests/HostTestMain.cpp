// The host tests' main: JUCE's GUI set up once, X errors of a virtual
// display logged instead of ending the process.
#include "EditorFixture.h"
#include "HeadlessHost.h"
#include "X11Capture.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The editor tests read back what OpenGL draws, on a software rasterizer too.
    ::setenv("SOLVANE_FORCE_OPENGL", "1", 0);
    // Each test process keeps its preferences, presets and databases in a data
    // folder of its own, as a fresh machine would: nothing is left from another run.
    const juce::File data = juce::File::createTempFile("solvane-host-tests");
    data.createDirectory();
    ::setenv("XDG_DATA_HOME", data.getFullPathName().toRawUTF8(), 1);
    Quarvin::Tools::StoreTourAlreadyOffered();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        Quarvin::Tools::InstallLenientX11ErrorHandler();
        result = RUN_ALL_TESTS();
    }
    data.deleteRecursively();
    return result;
}
