#pragma once
// The waveform of the sample file whose path a data parameter holds. The
// file is read on the message thread by a timer, never in the parameter
// update; the view draws with OpenGL inside the root's context, and in
// software with the same geometry when there is no context.

#include "UISamples/Waveform/WaveformModel.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "Samples/SampleFile.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Samples
{

class SampleWaveformViewer : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::IViewControlled,
                             public juce::MultiTimer
{
public:
    static constexpr int kLoadTimer = 0;
    static constexpr int kFadeTimer = 1;

    SampleWaveformViewer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         uint32_t paramId);
    ~SampleWaveformViewer() override;

    static SampleWaveformViewer* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback(int timerId) override;
    // Opens path for reading into file, closing what it held.
    virtual bool OpenSampleFile(const std::string& path, WrapperLib::SampleFile& file);
    // Reads the open file into samples (a stereo file by its second channel);
    // the number of values read, 0 when the read failed.
    virtual double ReadSamples(const std::string& path, WrapperLib::SampleFile& file, std::vector<float>& samples);
    // Reads the whole file; false leaves the view empty.
    virtual bool LoadSample(const std::string& path);

    void mouseDown(const juce::MouseEvent& event) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void UpdateLayout() override;
    void RenderOpenGLWithinParentContext() override;
    void PaintSmartComponent(juce::Graphics& g) override;

    void SetZoom(double width, double start);
    void SetColours(juce::Colour curve, juce::Colour glow)
    {
        mCurveColour = curve;
        mGlowColour = glow;
    }

    // Recomputes the reduction when the window or size changed.
    const SWaveformOutput& GetOutput();
    const std::vector<float>& GetSamples() const { return mSamples; }
    double GetLength() const { return mLength; }
    double GetSampleRate() const { return mSampleRate; }
    double GetZoomStart() const { return mZoomStart; }
    double GetZoomEnd() const { return mZoomEnd; }
    float GetFadeAlpha() const { return mFadeAlpha; }
    float GetFadeProgress() const { return mFadeProgress; }
    const std::string& GetRequestedPath() const { return mRequestedPath; }
    // Samples given directly (benchmarks, tests): as if a file was loaded.
    void SetSamples(std::vector<float> samples, double sampleRate);
    // Draws into g as the OpenGL path would, for a software frame.
    void PaintWaveform(juce::Graphics& g);

private:
    void EmitLengths();
    void ComputeWaveform();
    void RenderGL();

    WrapperLib::SampleFile mFile;
    std::string mRequestedPath;
    std::string mLoadedPath;
    std::vector<float> mSamples;
    double mZoomStart = 0.0;
    double mZoomEnd = 1.0;
    double mLength = 0.0;
    double mSampleRate = 0.0;
    float mFadeProgress = 1.0f;
    float mFadeAlpha = 1.0f;
    bool mZoomToReport = true;
    bool mDirty = true;
    SWaveformOutput mOutput;
    juce::Colour mCurveColour{0x00000000u};
    juce::Colour mGlowColour{0x00000000u};

    std::unique_ptr<boost::signals2::signal<void(double, double)>> mZoomChanged;
    std::unique_ptr<boost::signals2::signal<void(double)>> mLengthChanged;
    std::unique_ptr<boost::signals2::signal<void(int)>> mSampleLength;
    std::unique_ptr<boost::signals2::signal<void(double, double)>> mSampleLengthAndSR;
    std::unique_ptr<boost::signals2::signal<void(int)>> mEmptySample;
    std::unique_ptr<boost::signals2::signal<void()>> mClickOnEmpty;
};

}  // namespace Quarvin::JuceQuarvinLib::Samples
