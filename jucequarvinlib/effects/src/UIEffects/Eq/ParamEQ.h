#pragma once
// A five-band parametric EQ screen (low shelf, three peaks, high shelf): the
// response of the bands that are on as a curve with a faint fill over a
// logarithmic axis, an optional grid, and a draggable point per band that
// sets its frequency and gain (a right-drag sets a peak's Q, a double click
// resets the gain). An optional parameter reflects the selected band.

#include "UIEffects/Eq/ParamEqPaths.h"

#include "UICurves/Points/DraggablePoint.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <array>
#include <memory>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects
{

class ParamEQ : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public DraggablePoint::Owner
{
public:
    static constexpr int kBands = 5;
    // Frequency, gain, (Q,) on per band, in band order.
    static constexpr int kBoundParameters = 18;

    struct Options
    {
        uint32_t colour = 0;
        int pointSize = 10;
        int dbLines = 2;
        int freqLines = 1;
        bool drawGrid = true;
        bool drawGlow = false;
        bool invertedQ = false;
        std::string pinImage;
    };

    // Throws for fewer than 18 parameters, "freq-lines" outside 1 .. 256,
    // "dB-lines" of 0 or beyond 256 either way, "point-size" outside 0 .. 256,
    // or a "pin-image" that names no image.
    static ParamEQ* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    ParamEQ(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
            const std::vector<uint32_t>& ids, const Options& options);
    ~ParamEQ() override;

    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void OnPointDragged(DraggablePoint* point, int index, juce::Point<int> position,
                        const juce::MouseEvent& event) override;
    void OnPointPressed(DraggablePoint* point, int index, juce::Point<int> position,
                        const juce::MouseEvent& event) override;
    void OnPointDoubleClicked(DraggablePoint* point, int index, const juce::MouseEvent& event) override;
    virtual void SelectBand(std::size_t band);

    // A drag of band's point to position; popup: the right button or control key,
    // dy: the vertical travel since the press.
    void DragPoint(int band, juce::Point<int> position, bool popup, int dy);
    void PressPoint(int band);
    void DoubleClickPoint(int band, bool popup);

    ParamEq::Axis GetAxis() const;
    const std::vector<ParamEq::Band>& Bands() const { return mBands; }
    const ParamEq::Paths& GetPaths() const { return mPaths; }
    DraggablePoint& Point(std::size_t band) { return *mPoints.at(band); }
    std::size_t SelectedBand() const { return mSelected; }

private:
    void UpdateBand(std::size_t band);
    void Refresh(uint32_t paramId);
    int ScaledPointSize();
    uint32_t Id(int position) const { return mIds.at(static_cast<std::size_t>(position)); }
    float Value(int position);
    static int FreqPosition(std::size_t band);
    static int GainPosition(std::size_t band) { return FreqPosition(band) + 1; }
    static int QPosition(std::size_t band) { return FreqPosition(band) + 2; }
    static int OnPosition(std::size_t band) { return band == 0 ? 2 : band == 4 ? 17 : FreqPosition(band) + 3; }

    std::vector<uint32_t> mIds;
    Options mOptions;
    std::vector<ParamEq::Band> mBands;
    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    uint32_t mSelectionId = kNoParam;
    std::size_t mSelected = 0;
    float mQAtPress = 0.0f;
    uint32_t mGridColour = 0;
    ParamEq::Paths mPaths;
    int mReferenceHeight = 0;
};

}  // namespace Quarvin::JuceQuarvinLib::Effects
