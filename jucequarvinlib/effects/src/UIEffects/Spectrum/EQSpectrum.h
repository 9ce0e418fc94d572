#pragma once
// The FFT spectrum with response curves over it on a dB scale of their own:
// curves the engine sends (one data parameter per curve), or one curve
// worked out here from three EQ bands or from a low pass and a high pass,
// whose handles edit the bands. Curves and fills fade in when shown.

#include "UIEffects/Model/ColourFade.h"
#include "UIMeters/Spectrum/Spectrum.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects
{

class EQSpectrum : public Meters::Spectrum
{
public:
    enum class CurveMode : int32_t { FromFeedback = 0, ForceEq = 1, ForceFilter = 2 };
    enum ForceEqParam
    {
        kLowShelfFreq, kLowShelfGain, kLowShelfCurve,
        kBellFreq, kBellGain, kBellQ,
        kHighShelfFreq, kHighShelfGain, kHighShelfCurve,
        kForceEqCount
    };
    enum ForceFilterParam { kLowPassFreq, kLowPassRes, kHighPassFreq, kHighPassRes, kForceFilterCount };
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    // The element's parameter names in the force modes.
    static const std::array<const char*, kForceEqCount>& ForceEqLabels();
    static const std::array<const char*, kForceFilterCount>& ForceFilterLabels();

    // Null for an unknown "filter-curve-type"; CException for a bad binding.
    static EQSpectrum* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    EQSpectrum(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
               std::vector<uint32_t>&& streams, CurveMode mode, const std::vector<uint32_t>& curveIds,
               uint32_t widthId);
    ~EQSpectrum() override;

    void SetSpecificAttributes(xml_tools::Node* node, const std::string& name, SShared& shared,
                               std::size_t streams) override;

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void PaintSmartComponent(juce::Graphics& g) override;
    // Curves, fills and handles over the base's spectrum, when the spectrum
    // itself is drawn through OpenGL.
    void RenderOpenGLWithinParentContext() override;
    void UpdateLayout() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override;
    bool RegisterSlotImpl(const std::string& name) override;

    // The slots.
    void DisplayFilter(int curve, int show);
    void SetFilterMinDb(int db);
    void SetFilterMaxDb(int db);
    void FillBetweenFilters(const std::string& pair, int enable);
    void SetFillBetweenFiltersColour(const std::string& text);
    void SetFilterColour(const std::string& text, int curve);

    // The handle's place: x in columns, y in pixels up from the bottom.
    juce::Point<float> GetHandlePosition(int handle);
    int HandleCount() const;
    int HandleAt(juce::Point<int> mouse);
    // The force modes' curve, worked out from the band parameters.
    void ComputeForcedCurve();
    // Column edge frequencies, one more than the columns: the spectrum's own
    // once it knows its rate, the settings' axis before.
    std::vector<float> ColumnEdges() const;

    CurveMode GetMode() const { return mCurveMode; }
    const std::vector<std::vector<float>>& GetCurveValues() const { return mCurveValues; }
    const std::vector<uint32_t>& GetCurveColours() const { return mCurveColours; }
    const std::vector<std::pair<std::size_t, std::size_t>>& GetFillPairs() const { return mFillPairs; }
    const ColourFade& GetCurveFade(std::size_t curve) const { return mCurveFades.at(curve); }
    const ColourFade& GetFillFade() const { return mFillFade; }
    bool IsCurveDisplayed(std::size_t curve) const { return mDisplayedCurves.at(curve); }
    bool IsCurveActive(std::size_t curve) const { return mActiveCurves.at(curve); }
    bool CurvesDirty() const { return mCurvesDirty; }
    float GetFilterMinDb() const { return mFilterMinDb; }
    float GetFilterMaxDb() const { return mFilterMaxDb; }
    int GetSelectedHandle() const { return mSelectedHandle; }
    const std::vector<uint32_t>& GetFeedbackIds() const { return mFeedbackParamIds; }
    uint32_t GetWidthParamId() const { return mWidthParamId; }
    // The curves as drawn: one point per column, y in pixels up from the bottom.
    void CurvePoints(std::size_t curve, std::vector<juce::Point<float>>& out) const;
    // Room the drawing pass has for a curve's points and strip floats.
    std::size_t CurvePointRoom(std::size_t curve) const { return mCurvePoints.at(curve).capacity(); }
    std::size_t CurveStripRoom(std::size_t curve) const { return mCurveStrips.at(curve).capacity(); }
    // Advances every running fade by one drawn frame, as a paint does.
    void AdvanceFades();

private:
    void SizeCurves(std::size_t count);
    // Force modes: marks the curve for recomputing once the spectrum's rate changed.
    void NoteSampleRate();
    void PaintDbLabels(juce::Graphics& g);
    // The band value in its own units, through its parameter's mapping.
    float BandValue(uint32_t id);
    float Normalized(uint32_t id);
    void SetFrequency(uint32_t id, float hz);
    void ResetParam(uint32_t id);
    uint32_t HandleFreqId(int handle) const;
    uint32_t HandleVerticalId(int handle) const;
    uint32_t HandleThirdId(int handle) const;
    bool IsFilterOn(int handle);
    bool EditsDisabled() const;

    std::vector<uint32_t> mFeedbackParamIds;
    uint32_t mWidthParamId = kNone;
    std::vector<std::vector<float>> mCurveValues;
    std::vector<uint32_t> mCurveColours;
    std::vector<bool> mDisplayedCurves;
    std::vector<bool> mActiveCurves;
    float mFilterMinDb = 0.0f;
    float mFilterMaxDb = 0.0f;
    std::vector<float> mCurveThickness;
    uint32_t mLegendColour = 0xFFFFE4C4u;
    std::vector<std::pair<std::size_t, std::size_t>> mFillPairs;
    uint32_t mFillColour = 0xFFFFE4C4u;
    CurveMode mCurveMode = CurveMode::FromFeedback;
    std::array<uint32_t, kForceEqCount> mForceEqParamIds{};
    std::array<uint32_t, kForceFilterCount> mForceFilterParamIds{};
    bool mCurvesDirty = false;
    std::vector<ColourFade> mCurveFades;
    // The OpenGL pass's vertices; their capacity stays across frames.
    std::vector<std::vector<juce::Point<float>>> mCurvePoints;
    std::vector<std::vector<float>> mCurveStrips;
    std::vector<uint8_t> mDrawable;
    float mCurveSampleRate = 0.0f;
    ColourFade mFillFade;
    bool mRightClickControl = false;
    juce::Point<int> mMousePosition{-100, -100};
    int mSelectedHandle = -1;
};

}  // namespace Quarvin::JuceQuarvinLib::Effects
