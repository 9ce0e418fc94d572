#pragma once
// Three tools on top of a multi-segment editor T: regeneration towards
// random levels ("Regen On", "Regen Amount"), a drawing tool that stamps a
// shape of four points into each grid column a drag crosses ("Drawing
// Tool"), and a right-button drag that erases the points of a range.

#include "UICurves/Mseg/BasicMultiPointEnvelopEditor.h"
#include "UICurves/Mseg/LoopableMultipointEnvelopEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <random>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

template <typename T>
class MsegRegenDrawingFeature : public T, public IMultiPointEnvelopeEditor::EnvelopeListener
{
public:
    enum DrawingMode : int
    {
        kOff = 0,
        kFlat = 1,
        kRampUp = 2,
        kRampDown = 3
    };
    static constexpr int kCursorSize = 30;

    MsegRegenDrawingFeature(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                            const std::vector<uint32_t>& ids);

    static MsegRegenDrawingFeature* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void RebuildPoints(bool sendLastPoint) override;
    void PaintOverlay(juce::Graphics& g) override;
    using T::SetSpecificAttributes;
    void SetSpecificAttributes(const std::vector<std::string>& names, xml_tools::Node* node, SShared& shared) override;
    void UpdateViewFromModel(uint32_t paramId) override;

    void InsertPointCentre(int i);
    bool RemovePointCentre(int i);
    void UpdatePointCentre(int i);

    void OnEnvelopePointAdded(int index) override { InsertPointCentre(index); }
    bool CanRemoveEnvelopePoint(int index) override { return RemovePointCentre(index); }
    void OnEnvelopePointMoved(DraggablePoint*, int index) override { UpdatePointCentre(index); }

    int GetDrawingMode() const { return mDrawingMode; }
    bool IsRegenOn() const { return mRegenOn; }
    const std::vector<float>& GetRegenTargets() const { return mRegenTarget; }
    const std::vector<juce::Point<int>>& GetPointCentres() const { return mPointCentres; }
    juce::Rectangle<int> GetEraseRect() const { return mEraseRect; }

private:
    void DrawInColumn(const juce::MouseEvent& e);
    // The curve's level at pixel x on the segment that holds it; fallback when none does.
    float LevelAt(float x, bool leftOpen, float fallback, int* firstIndex);
    void RescanColumn(int x0, int x1);
    // While RANDOM is on: the levels of the points a change of the parameter at
    // position altered become their bases.
    void TakeNewBase(int position, int countBefore);
    void UseDrawingCursor();
    static juce::Image CursorImage(bool eraser);

    int mRegenOnParam = -1;
    int mRegenAmountParam = -1;
    int mDrawingToolParam = -1;
    bool mRegenOn = false;
    float mLastRegenAmount = 0.0f;
    bool mRegenWriting = false;
    std::vector<float> mRegenBase;
    std::vector<float> mRegenTarget;
    // The standard default seed: targets repeat from one run to the next.
    std::mt19937 mRandom;
    int mDrawingMode = kOff;
    std::vector<juce::Point<int>> mPointCentres;
    int mLastColumn = -1;
    std::vector<int> mColumnPoints;
    juce::Rectangle<int> mEraseRect;
    juce::MouseCursor mDrawCursor;
    juce::MouseCursor mEraseCursor;
    juce::Image mDrawCursorImage;
    juce::Image mEraseCursorImage;
};

extern template class MsegRegenDrawingFeature<BasicMultiPointEnvelopEditor>;
extern template class MsegRegenDrawingFeature<LoopableMultipointEnvelopEditor>;

}  // namespace Quarvin::JuceQuarvinLib
