// Test main of the interface library: JUCE's GUI layer for the whole run, and
// an X error handler, since JUCE installs its own only in a JUCE application
// and Xlib's default one ends the process on a harmless error.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <cstdlib>

namespace
{
int IgnoreXError(Display*, XErrorEvent*) { return 0; }
int IgnoreXIOError(Display*) { return 0; }
}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The tests read back what OpenGL draws, on a software rasterizer too.
    ::setenv("SOLVANE_FORCE_OPENGL", "1", 0);
    XSetErrorHandler(IgnoreXError);
    XSetIOErrorHandler(IgnoreXIOError);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
