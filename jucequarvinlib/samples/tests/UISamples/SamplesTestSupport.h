#pragma once
// Sample views built from gui files over fake parameters, and WAV fixtures.

#include "UISamples/RegisterUISamples.h"

#include "Samples/SndFileWriter.h"
#include "TestSupport.h"
#include "Widgets/FakeBuilder.h"
#include "Widgets/WidgetTestSupport.h"

#include "DeclarativeUI/UIBuilder.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <string>
#include <vector>

namespace SampleViewsTests
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

inline std::string DataFile(const std::string& name)
{
    return std::string(SOLVANE_TEST_DIR) + "/data/" + name;
}

using FakeBuilder = WidgetTests::FakeBuilder;

class BuiltInterface
{
public:
    BuiltInterface()
    {
        JuceTestSupport::UseRepoResources();
        Samples::RegisterUISamples();
    }
    bool Build(const std::string& file) { return builder.BuildUI(DataFile(file), "", false); }
    template <typename T>
    T* Find(const std::string& name)
    {
        return dynamic_cast<T*>(builder.FindWidget(name));
    }

    SmartComponent root{"View Component"};
    FakeBuilder builder{&root};
};

// A mono or stereo sine of that many periods, 16-bit WAV.
inline bool WriteSine(const std::string& path, int frames, int channels, double periods, int rate = 44100)
{
    std::vector<float> data(std::size_t(frames) * std::size_t(channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            // The second channel is inverted so a test can tell which one is shown.
            data[std::size_t(i * channels + c)] =
                float((c == 1 ? -0.9 : 0.9) * std::sin(2.0 * M_PI * periods * double(i) / double(frames)));
    SamplesTest::Writer writer;
    return writer.mOpen && writer.Write(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, rate, data);
}

}  // namespace SampleViewsTests
