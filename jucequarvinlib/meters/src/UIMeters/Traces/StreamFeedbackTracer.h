#pragma once
// The recent past of engine feedback streams as traces scrolling to the
// left, newest at the right edge: audio streams as filled envelopes, value
// streams as lines. A timer pulls whole pixel columns from the streams'
// rings into fixed-length histories; the drawing recomputes only the new
// columns. Drawn through OpenGL, or with the component inside an editor
// (whose software-painted layer covers the OpenGL pass).

#include "UIMeters/Traces/StreamTraceModel.h"

#include "UIActions/IViewControlledWithParamList.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <juce_events/juce_events.h>

#include <string>
#include <vector>

namespace Quarvin::WrapperLib
{
struct SpinLockedFloatBuffer;
}

namespace Quarvin::JuceQuarvinLib::Meters
{

class StreamFeedbackTracer : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::IViewControlledWithParamList,
                             public juce::Timer
{
public:
    struct Stream
    {
        uint32_t colour = 0xFFFFE4C4u;
        uint32_t lineColour = 0x00FFFFFFu;  // audio streams: the outline
        float thickness = 2.0f;
        float defaultValue = 0.0f;
        bool invert = false;
        WrapperLib::SpinLockedFloatBuffer* source = nullptr;
        // Drained from the ring, not yet a whole column.
        std::vector<float> pending;
        TraceHistory history;
        std::vector<float> points;
        std::vector<float> geometry;
        std::vector<float> outline;
        // The envelope's fade as the component paints it, kept between paints.
        struct Fade
        {
            juce::Image image;
            uint32_t colour = 0;
            bool bipolar = false;
        };
        mutable Fade fade;
    };
    struct Settings
    {
        std::size_t audioStreams = 0;
        std::size_t valueStreams = 0;
        float seconds = 3.0f;
        bool bipolar = false;
        float padding = 0.05f;
        uint32_t gridColour = 0xFFFFE4C4u;
        float gridThickness = 1.0f;
        std::vector<float> xGridLines;
        std::vector<float> yGridLines;
    };
    static constexpr int kFirstPullMs = 100;
    static constexpr int kPullMs = 20;

    // Throws CException for no stream or a parameter that is not a data parameter.
    StreamFeedbackTracer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         const Settings& settings, const std::vector<uint32_t>& ids,
                         const std::vector<std::string>& names);
    ~StreamFeedbackTracer() override;

    static StreamFeedbackTracer* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    // "AudioStream0".., then "ValStream0"..
    static std::vector<std::string> Titles(std::size_t audio, std::size_t value);
    // Comma-separated floats; throws CException naming the attribute.
    static std::vector<float> ParseList(const std::string& text, const std::string& attribute);

    void UpdateAfterChildrenLoading() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void RenderOpenGLWithinParentContext() override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override;
    // Hidden, the trace stops its pull; shown again, it resumes.
    void OnShowingChanged(bool showing) override;

    // The pull step; returns the columns taken.
    std::size_t Pull();
    // Rebuilds the new columns' geometry and resets the new column count.
    void UpdateGeometry();

    const Settings& GetSettings() const { return mSettings; }
    const std::vector<Stream>& GetStreams() const { return mStreams; }
    std::vector<Stream>& GetStreams() { return mStreams; }
    float GetSampleRate() const { return mSampleRate; }
    std::size_t GetNewColumns() const { return mNewColumns; }
    const TraceMapping& GetMapping() const { return mMapping; }

private:
    bool IsAudio(std::size_t stream) const { return stream < mSettings.audioStreams; }
    bool HasAllSources() const;
    void SetSampleRate(float rate);
    template <typename Painter>
    void DrawTraces(const Painter& painter);
    void PaintGrid(juce::Graphics& g);

    Settings mSettings;
    std::vector<Stream> mStreams;
    float mSampleRate = 0.0f;
    std::size_t mNewColumns = 0;
    // The last repaint showed every trace flat.
    bool mFlatShown = false;
    TraceMapping mMapping;
    std::vector<float> mScratch;
};

}  // namespace Quarvin::JuceQuarvinLib::Meters
