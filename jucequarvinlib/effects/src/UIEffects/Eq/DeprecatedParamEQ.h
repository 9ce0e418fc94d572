#pragma once
// The older four-band parametric EQ screen (low shelf, two peaks, high
// shelf), kept for one legacy instrument's part pages: it draws its points
// itself, a press grabs the nearest band and moves it to the mouse inside
// edit gestures, and the axis limits and band ranges come from attributes.

#include "UIEffects/Eq/ParamEqPaths.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <array>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects
{

class DeprecatedParamEQ : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr int kBands = 4;
    // Frequency, gain, (Q,) on per band, in band order.
    static constexpr int kBoundParameters = 14;

    struct Options
    {
        uint32_t colour = 0;
        int pointSize = 10;
        int dbLines = 2;
        int freqLines = 11;
        bool drawGrid = true;
        bool drawGlow = false;
        int minFreq = 12;
        int maxFreq = 20000;
        std::array<int, kBands> customLow{-1, -1, -1, -1};
        std::array<int, kBands> customHigh{-1, -1, -1, -1};
        std::string pinImage;
    };

    // Throws for only one of "min-freq" and "max-freq", a "pin-image" that
    // names no image, fewer than 14 parameters, axes it cannot draw, and
    // "point-size", "freq-lines" or "dB-lines" beyond 256.
    static DeprecatedParamEQ* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    DeprecatedParamEQ(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<uint32_t>& ids, const Options& options);
    ~DeprecatedParamEQ() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;

    // The mouse steps without events; popup: the right button or control key.
    void Press(juce::Point<float> position, bool popup);
    void Drag(juce::Point<float> position, bool popup, float dy);
    void Release();

    ParamEq::Axis GetAxis() const;
    const std::vector<ParamEq::Band>& Bands() const { return mBands; }
    const ParamEq::Paths& GetPaths() const { return mPaths; }
    // 1 .. 4 while a band is grabbed, -1 otherwise.
    int GrabbedBand() const { return mGrabbed; }
    // Dot or pin size at the current height.
    int PointDrawSize() const;

private:
    void UpdateBand(std::size_t band);
    void SetBandFromMouse(int grabbed, float value, bool popup, float freqValue);
    float GainFromY(float y) const;
    // The band's gain value held to the plot.
    float GainOf(std::size_t band) const;
    std::vector<int> GrabbedPositions() const;
    uint32_t Id(int position) const { return mIds.at(static_cast<std::size_t>(position)); }
    float Value(int position);
    static int FreqPosition(std::size_t band) { return band == 0 ? 0 : band == 3 ? 11 : 3 + 4 * (static_cast<int>(band) - 1); }
    static int OnPosition(std::size_t band) { return band == 0 ? 2 : band == 3 ? 13 : FreqPosition(band) + 3; }

    std::vector<uint32_t> mIds;
    Options mOptions;
    std::vector<ParamEq::Band> mBands;
    float mQAtPress = 0.0f;
    uint32_t mGridColour = 0;
    ParamEq::Paths mPaths;
    int mGrabbed = -1;
    int mLeft = 0, mBottom = 0, mRight = 1, mTop = 1;
    int mReferenceHeight = 0;
    int mPinHeight = 0;
};

}  // namespace Quarvin::JuceQuarvinLib::Effects
