// The host tests' main: JUCE's GUI set up once, X errors of a virtual
// display logged instead of ending the process.
#include "HeadlessHost.h"
#include "X11Capture.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    Quarvin::Tools::InstallLenientX11ErrorHandler();
    return RUN_ALL_TESTS();
}
