#pragma once
// The multi-segment editor with a sustain point and an optional loop: with
// the loop off the sustain point is marked on its point; with it on, two
// pins stand on the loop's first and last point and jump from point to
// point when dragged.

#include "UICurves/Mseg/BasicMultiPointEnvelopEditor.h"

#include <array>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

class LoopableMultipointEnvelopEditor : public BasicMultiPointEnvelopEditor
{
public:
    class LooperPin : public DeclarativeUI::SmartComponent
    {
    public:
        enum Kind : int
        {
            kStart = 0,
            kEnd = 1
        };
        LooperPin(const std::string& name, int kind, LoopableMultipointEnvelopEditor* editor);
        void PaintSmartComponent(juce::Graphics&) override {}
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseDrag(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;

        int mKind;
        LoopableMultipointEnvelopEditor* mEditor;
        int mXAtMouseDown = 0;
    };

    LoopableMultipointEnvelopEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                    const std::vector<uint32_t>& ids);
    ~LoopableMultipointEnvelopEditor() override;

    static LoopableMultipointEnvelopEditor* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void PaintOverlay(juce::Graphics& g) override;
    void UpdateLayout() override;
    void OnPointDoubleClicked(DraggablePoint* point, int index, const juce::MouseEvent& event) override;
    int AddPoint(int x, int y, bool notify, float curveBefore, float curveAfter) override;
    void RemovePoint(int i, bool notify) override;
    void SyncPointsFromModel(int count) override;
    void EmitPointMoved(int i) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void SetStatus(int status) override;
    using BasicMultiPointEnvelopEditor::SetSpecificAttributes;
    void SetSpecificAttributes(const std::vector<std::string>& names, xml_tools::Node* node, SShared& shared) override;

    virtual void OnSustainPointParamChanged();
    virtual void SetSustainPoint(int i, bool notify);
    void SetLoopActive(bool active);

    int GetLoopStart() const { return mLoop[0]; }
    int GetLoopEnd() const { return mLoop[1]; }
    bool IsLoopActive() const { return mLoopActive; }
    LooperPin* GetStartPin() const { return mStartPin.get(); }
    LooperPin* GetEndPin() const { return mEndPin.get(); }
    // The pin drag moved a pin of that kind to the point nearest x.
    void DragPin(int kind, int x);
    // The pin being dragged: -1 for none.
    int mDraggedPin = -1;

private:
    int CentreX(int i) const;
    int PinSide() const;
    int DiscreteOf(uint32_t id);
    void WriteIndex(uint32_t id, int index);
    void PlaceStartPin();
    void PlaceEndPin();
    void SetMark(int i, bool marked);

    std::unique_ptr<LooperPin> mStartPin;
    std::unique_ptr<LooperPin> mEndPin;
    uint32_t mLoopStartParamId = kNoParam;
    uint32_t mSustainPointParamId = kNoParam;
    uint32_t mLoopActiveParamId = kNoParam;
    // Loop start and sustain point (the loop end): a pin of kind k addresses element k.
    std::array<int, 2> mLoop{0, 1};
    bool mLoopActive = false;
    bool mSupportEmptyLoop = false;
    float mPinSize = 0.07f;
    juce::Colour mPinColour;
    juce::Colour mLoopColour;
};

}  // namespace Quarvin::JuceQuarvinLib
