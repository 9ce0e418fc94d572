#pragma once
// The spectrum of one or more engine display streams, pulled on a timer and
// drawn as curves over a frequency grid in the OpenGL pass, with the axis
// labels in the ordinary paint. Derived widgets (the EQ view) reuse the
// analysis through the protected members.

#include "UIMeters/Spectrum/SpectrumAnalysis.h"
#include "UIMeters/Spectrum/SpectrumGrid.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace Quarvin::WrapperLib
{
struct SpinLockedFloatBuffer;
}

namespace Quarvin::JuceQuarvinLib::Meters
{

class Spectrum : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    enum DisplayMode
    {
        kCurve = 0,
        kGradient = 1,
        kPlainCurve = 2,
        kCurveGradient = 3,
        kPlainCurveOutlined = 4
    };
    struct Display
    {
        int mode = kCurve;
        int dbInterval = 12;
        float minDb = -160.0f;
        float maxDb = 0.0f;
        bool autoDb = false;
        bool frequencyLabels = true;
        bool amplitudeLabels = true;
        bool labelsOnTop = true;
        bool flip = false;
        bool clip = true;
        bool expAlpha = false;
        float thickness = 4.0f;
        uint32_t gridColour = 0xFF4F4F4Fu;
        uint32_t gridHighlightColour = 0xFF717171u;
    };
    // One stream's drawing, rebuilt before each draw; y upwards in pixels.
    struct Geometry
    {
        std::vector<float> points;  // x, y per column
        std::vector<float> alphas;  // per column, 0 .. 1
        std::vector<float> polygon;  // points, then (M, 0) and (0, 0)
        std::vector<float> strip;  // the thick curve as a triangle strip
    };
    static constexpr int kIdlePollMs = 100;
    // Used when the text font has no usable height.
    static constexpr float kFontHeight = 11.0f;

    // Throws CException unless every id names a data parameter.
    Spectrum(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
             std::vector<uint32_t>&& ids, float alphaMappingOrder);
    ~Spectrum() override;

    // The builder's entry: binding, alpha order, construction and attributes.
    static Spectrum* InitStreamMapping(xml_tools::Node* node, const std::string& name, SShared& shared);
    virtual void SetSpecificAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                                       std::size_t streams);

    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(SmartComponent* root) override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void RenderOpenGLWithinParentContext() override;
    // Inside an editor the grid and curves are painted with the component
    // (its software layer covers the OpenGL pass); alone, through OpenGL.
    bool PaintsLayersInSoftware();
    void PaintLayers(juce::Graphics& g);
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override;
    // One pull of the shown widget: analyse, repaint when a curve moved, and
    // choose the pull or the rest period. Tests drive it directly.
    void Pull();
    bool RegisterSlotImpl(const std::string& name) override;

    // The slots.
    void SetSpectrumColour(const std::string& text);
    void DisplaySpectrum(int index, int show);
    void SetDbScale(int minDb, int maxDb);

    void BuildCurveGeometry(std::size_t stream);
    template <typename Painter>
    void DrawLayers(const Painter& painter);

    const SpectrumAnalysis& GetAnalysis() const { return mAnalysis; }
    const Display& GetDisplay() const { return mDisplay; }
    const SpectrumGrid& GetGrid() const { return mGrid; }
    const Geometry& GetGeometry(std::size_t stream) const { return mGeometry.at(stream); }
    const std::vector<uint32_t>& GetColours() const { return mColours; }
    bool HasSources() const;
    // Pulling at the pull period; at rest only a slow poll for sound runs.
    bool IsPulling() const { return isTimerRunning() && getTimerInterval() == std::max(1, mPullMs); }
    bool IsResting() const { return isTimerRunning() && getTimerInterval() == kIdlePollMs; }
    // No visible curve left above silence.
    bool AtRest() const;
    void OnShowingChanged(bool showing) override;
    float GetAlphaOrder() const { return mAlphaOrder; }

protected:
    // Drains every stream into the analysis; true when a frame completed.
    bool AnalyseStreams();
    void SetSampleRate(float sampleRate);

    SpectrumSettings mSettings;
    SpectrumAnalysis mAnalysis;
    Display mDisplay;
    SpectrumGrid mGrid;
    std::vector<uint32_t> mStreamIds;
    std::vector<WrapperLib::SpinLockedFloatBuffer*> mSources;
    std::vector<uint32_t> mColours;
    std::vector<uint32_t> mOutlineColours;
    std::vector<Geometry> mGeometry;
    int mPullMs = 10;
    float mAlphaOrder = 4.0f;

private:
    void StartPulling();
    void DropWaitingSamples();
    void Rebuild();
    float FontHeight() const;

    std::vector<float> mScratch;
};

}  // namespace Quarvin::JuceQuarvinLib::Meters
